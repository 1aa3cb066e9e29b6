/*
 * Checks the error log that is written beside the program only while a marker file lies in the
 * same folder. LocalLog's calls take no folder, so the tests steer it through FakePlatformFacts,
 * whose exeDir points at a temporary folder. That folder and the facts are rebuilt around every
 * test and every data row, so a marker or log from one never reaches the next. ActivityTrail is
 * covered too, since its actions end up in the same log.
 */
#include "core/diagnostics/locallog.h"
#include "core/diagnostics/activitytrail.h"
#include "fakeplatformfacts.h"
#include "messagecapture.h"
#include "testenvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class LocalLogTest : public QObject
{
    Q_OBJECT

    QString logPath() const { return m_dir->filePath(u"orvo_erro_log.txt"_s); }

    // Gives an empty string when the log cannot be opened, so a check for expected text then
    // fails.
    QString readLog() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

    // The marker stays empty: its name and presence are what count, not its content.
    void placeMarker(const QString &name)
    {
        QFile marker(m_dir->filePath(name));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }

    // Held by pointer so that init() can replace it for each test; the marker and the log both
    // live in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatformFacts> m_facts;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_facts = std::make_unique<FakePlatformFacts>();
        m_facts->exeDir = m_dir->path();
    }

    // Runs after failed tests too. The facts go first, as they hold the path of the folder that is
    // removed next.
    void cleanup()
    {
        m_facts.reset();
        m_dir.reset();
    }

    // Without a marker the message is dropped and no file is created; the only trace is the line
    // saying which two names were looked for.
    void noMarkerWritesNothing()
    {
        MessageCapture capture;
        QVERIFY(!LocalLog::isEnabled());
        LocalLog::write(u"falha qualquer"_s);
        QVERIFY(!QFile::exists(logPath()));
        QVERIFY(
            capture.lines().contains(u"Gatilho de log local não encontrado (mostraloglocal.txt ou mostraloglocal)."_s));
    }

    void eitherMarkerSwitchesItOn_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::newRow("with extension") << u"mostraloglocal.txt"_s;
        QTest::newRow("without extension") << u"mostraloglocal"_s;
    }

    void eitherMarkerSwitchesItOn()
    {
        QFETCH(QString, marker);
        placeMarker(marker);
        QVERIFY(LocalLog::isEnabled());
        MessageCapture capture;
        LocalLog::write(u"primeira"_s, u"WARNING"_s);
        // No level is given, so the entry must carry the default, ERRO.
        LocalLog::write(u"segunda"_s);
        const QString log = readLog();
        // The match starts at the bracket that closes the time stamp, as the time of writing is
        // not known here.
        QVERIFY(log.contains(u"] [WARNING]:\nprimeira\n----------------------------------------\n"_s));
        QVERIFY(log.contains(u"] [ERRO]:\nsegunda\n----------------------------------------\n"_s));
        // The second write must append: both entries are present, in the order they were written.
        QVERIFY(log.indexOf(u"primeira"_s) < log.indexOf(u"segunda"_s));
        QVERIFY(capture.lines().contains(u"Log local [WARNING] gravado pois arquivo de gatilho foi encontrado."_s));
        // Created for its owner only, whatever the process's umask allows.
        QCOMPARE(
            QFileInfo(logPath()).permissions()
                & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
            QFileDevice::Permissions());

        // The marker is looked up at every use: removing it stops the log at once.
        QVERIFY(QFile::remove(m_dir->filePath(marker)));
        LocalLog::write(u"terceira"_s);
        QVERIFY(!readLog().contains(u"terceira"_s));
    }

    void entryFormat()
    {
        // The hour, minute and second are single digits to show the zero padding, and the 120
        // milliseconds must not appear.
        const QDateTime when(QDate(2024, 3, 9), QTime(7, 5, 3, 120));
        QCOMPARE(LocalLog::formatEntry(when, u"TRAIL"_s, u"Abriu o evento"_s),
                 u"[2024-03-09 07:05:03] [TRAIL]:\nAbriu o evento\n----------------------------------------\n"_s);
    }

    void longMessageKeptWhole()
    {
        placeMarker(u"mostraloglocal.txt"_s);
        // 5003 characters, with "fim" at the end so that a cut tail would be noticed.
        const QString message = u"x"_s.repeated(5000) + u"fim"_s;
        LocalLog::write(message);
        QVERIFY(readLog().contains(u"]:\n"_s + message + u"\n---"_s));
    }

    void unwritableFolderIsOnlyALogLine()
    {
        placeMarker(u"mostraloglocal"_s);
        // Opening a folder for writing fails whatever the user's rights, which makes this steadier
        // than changing permissions.
        QVERIFY(QDir().mkpath(logPath())); // a folder where the file should be
        MessageCapture capture;
        LocalLog::write(u"nao cabe"_s);
        QVERIFY(capture.contains(u"Falha ao processar a verificação de log local: "_s));
    }

    // Each action replaces the one before as current(), and also goes out as a [Trail] line and,
    // with the marker in place, as a TRAIL entry in the log.
    void trailRecordsTheLastActionOnly()
    {
        placeMarker(u"mostraloglocal.txt"_s);
        MessageCapture capture;
        ActivityTrail::noteAction(u"Abriu a tela de login"_s);
        ActivityTrail::noteAction(u"Clicou em Entrar"_s);
        QCOMPARE(ActivityTrail::current(), u"Clicou em Entrar"_s);
        QVERIFY(capture.lines().contains(u"[Trail] Clicou em Entrar"_s));
        QVERIFY(readLog().contains(u"] [TRAIL]:\nClicou em Entrar\n"_s));
    }
};

QTEST_GUILESS_MAIN(LocalLogTest)
#include "locallogtest.moc"
