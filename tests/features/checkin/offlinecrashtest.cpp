// The queue of check-ins taken without the backend under a program that dies at any moment: a child
// process (this binary in a worker mode) takes check-ins into the queue, or sends the queue to the
// backend emulator, and is killed with SIGKILL at a random moment, again and again. A check-in the
// child had reported as taken is never lost, none is taken twice, and once the queue has gone out
// every person is in at the backend with nothing refused: a check-in sent again after a lost answer
// counts as the one sent before.

#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/backend/backendreach.h"
#include "core/config/environment.h"
#include "core/storage/preferencesstore.h"
#include "features/checkin/offlinequeue.h"
#include "features/checkin/offlinesender.h"
#include "features/participants/participantsrepository.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

constexpr char ChildModeVariable[] = "ORVO_QUEUE_CHILD";
constexpr char HomeVariable[] = "ORVO_QUEUE_HOME";
constexpr char EnvDirVariable[] = "ORVO_QUEUE_ENV_DIR";
constexpr char IdsVariable[] = "ORVO_QUEUE_IDS";
constexpr char EventVariable[] = "ORVO_QUEUE_EVENT";
constexpr char ReportVariable[] = "ORVO_QUEUE_REPORT";
constexpr int People = 30;

// The ids the child reported as taken; a line cut by the kill is left out.
QStringList readReported(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    QStringList ids;
    for (const QByteArray &line : text.left(text.lastIndexOf('\n') + 1).split('\n')) {
        if (!line.isEmpty())
            ids.append(QString::fromUtf8(line));
    }
    return ids;
}

QStringList queuedIds()
{
    QStringList ids;
    for (const QueuedCheckin &checkin : OfflineQueue::instance().entries())
        ids.append(checkin.participationId);
    return ids;
}

// Takes each given check-in into the queue, reporting it once the queue has it.
int runTaker()
{
    QFile report(qEnvironmentVariable(ReportVariable));
    if (!report.open(QIODevice::Append))
        return 2;
    const QString eventId = qEnvironmentVariable(EventVariable);
    for (const QString &id : qEnvironmentVariable(IdsVariable).split(u',', Qt::SkipEmptyParts)) {
        QueuedCheckin checkin;
        checkin.participationId = id;
        checkin.eventId = eventId;
        checkin.takenAt = QDateTime::currentDateTimeUtc();
        checkin.participantName = u"Pessoa "_s + id.left(8);
        OfflineQueue::instance().enqueue(checkin);
        report.write(id.toUtf8() + '\n');
        report.flush();
    }
    return 0;
}

// Sends the queue, as the program does once the backend answers again.
int runSender()
{
    Environment::instance().load(qEnvironmentVariable(EnvDirVariable));
    QFile report(qEnvironmentVariable(ReportVariable));
    if (!report.open(QIODevice::Append))
        return 2;
    report.write("sending\n");
    report.flush();
    awaitTask(OfflineSender::instance().sendWaiting());
    return OfflineQueue::instance().isEmpty() ? 0 : 3;
}

} // namespace

class OfflineCrashTest : public QObject
{
    Q_OBJECT

    BackendEmulator m_emulator;
    QTemporaryDir m_dir;
    QRandomGenerator m_random;
    QString m_eventId;
    QStringList m_ids;

    // Starts this binary in a worker mode on this test's home and settings.
    void startChild(QProcess &child, const QString &mode, const QStringList &ids, const QString &report)
    {
        // No connection of ours stays open across the child's run.
        PreferencesStore::resetForTesting();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildModeVariable), mode);
        environment.insert(QString::fromLatin1(HomeVariable), TestEnvironment::home());
        environment.insert(QString::fromLatin1(EnvDirVariable), m_dir.path());
        environment.insert(QString::fromLatin1(IdsVariable), ids.join(u','));
        environment.insert(QString::fromLatin1(EventVariable), m_eventId);
        environment.insert(QString::fromLatin1(ReportVariable), report);
        child.setProcessEnvironment(environment);
        child.setStandardErrorFile(report + u".err"_s);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
    }

    // Once the child has begun its work (its first report line), lets it run for a random moment of
    // up to `spanUs` microseconds, then kills it (when it has not ended by itself).
    void killAtRandom(QProcess &child, const QString &report, qint64 spanUs)
    {
        QElapsedTimer waited;
        waited.start();
        while (readReported(report).isEmpty() && child.state() != QProcess::NotRunning && waited.elapsed() < 30'000)
            QThread::usleep(200);
        QThread::usleep(quint64(m_random.bounded(spanUs)));
        child.kill();
        child.waitForFinished(-1);
    }

    void reopen()
    {
        PreferencesStore::resetForTesting();
        OfflineQueue::resetForTesting();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("kill moments drawn with seed %u", seed);
        m_random.seed(seed);
        QVERIFY2(m_emulator.start(), qPrintable(m_emulator.errorString()));
        QVERIFY(BackendSetup::pointAt(m_dir.path(), m_emulator.graphqlUrl().toString()));
        QVERIFY(BackendSetup::startClean(m_emulator));
        QVERIFY(BackendSetup::signInDemo());
        m_eventId = m_emulator.fixture(u"mainEvent"_s);
        const std::shared_ptr<EventLists> lists = awaitTask(ParticipantsRepository::instance().fetch(m_eventId));
        for (const TicketType &ticket : lists->tickets)
            for (const ParticipationEntry &entry : ticket.participations)
                if (!entry.isPresent() && m_ids.size() < People)
                    m_ids.append(entry.id());
        QCOMPARE(m_ids.size(), People);
    }

    void nothingTakenIsLostNorSentTwice()
    {
        // Taking: a child is killed at a random moment while it takes the check-ins not yet queued.
        const QString taken = m_dir.filePath(u"taken-"_s);
        QStringList reported;
        int takersKilled = 0;
        for (int run = 0; run < 40 && queuedIds().size() < People; ++run) {
            QStringList rest;
            for (const QString &id : std::as_const(m_ids))
                if (!queuedIds().contains(id))
                    rest.append(id);
            const QString report = taken + QString::number(run);
            QProcess child;
            startChild(child, u"take"_s, rest, report);
            killAtRandom(child, report, 3'000);
            takersKilled += child.exitStatus() == QProcess::CrashExit ? 1 : 0;
            reopen();
            reported += readReported(report);
            const QStringList queued = queuedIds();
            for (const QString &id : std::as_const(reported))
                QVERIFY2(queued.contains(id), qPrintable(u"reported as taken but lost: "_s + id));
            QCOMPARE(QSet<QString>(queued.cbegin(), queued.cend()).size(), queued.size());
        }
        // Whatever the kills left, one last run without a kill takes the rest.
        if (queuedIds().size() < People) {
            QStringList rest;
            for (const QString &id : std::as_const(m_ids))
                if (!queuedIds().contains(id))
                    rest.append(id);
            QProcess child;
            startChild(child, u"take"_s, rest, taken + u"last"_s);
            QVERIFY(child.waitForFinished(60'000));
            reopen();
        }
        QCOMPARE(queuedIds().size(), People);
        QVERIFY2(takersKilled > 0, "no taker was killed while taking: the test proved nothing");
        // In the order they were taken.
        const QStringList order = queuedIds();
        QStringList expected = m_ids;
        std::sort(expected.begin(), expected.end(),
                  [&](const QString &a, const QString &b) { return order.indexOf(a) < order.indexOf(b); });
        QCOMPARE(order, expected);

        // Sending: a child is killed at a random moment while it sends, until the queue is empty.
        int kills = 0;
        for (int run = 0; run < 200 && !OfflineQueue::instance().isEmpty(); ++run) {
            const QString report = m_dir.filePath(u"sent-%1"_s.arg(run));
            QProcess child;
            startChild(child, u"send"_s, {}, report);
            killAtRandom(child, report, 60'000);
            kills += child.exitStatus() == QProcess::CrashExit ? 1 : 0;
            reopen();
        }
        QVERIFY2(OfflineQueue::instance().isEmpty(), qPrintable(queuedIds().join(u", "_s)));
        qInfo("%d senders killed", kills);
        QVERIFY2(kills > 0, "no sender was killed while sending: the test proved nothing");

        // Everybody is in at the backend, and nothing was refused: a check-in sent again after its
        // answer was lost (the backend then says "already checked in") counts as our own.
        QCOMPARE(OfflineQueue::instance().refused().size(), 0);
        for (const QString &id : std::as_const(m_ids)) {
            const QJsonObject state = m_emulator.participation(id);
            QVERIFY2(!state[u"arrived_at"_s].isNull(), qPrintable(u"never reached the backend: "_s + id));
        }
        // Each person's first request is in the order taken: no check-in overtook an earlier one.
        QStringList firstSent;
        for (const QJsonValue request : m_emulator.requests(u"v2_check_in"_s)) {
            const QString id = request[u"json"_s][u"variables"_s][u"id"_s].toString();
            if (!firstSent.contains(id))
                firstSent.append(id);
        }
        QCOMPARE(firstSent, order);
    }
};

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv(ChildModeVariable);
    if (!mode.isEmpty()) {
        // The child works on the parent's home (store, cookies), not on the one it made for itself.
        const QByteArray root = qgetenv(HomeVariable);
        qputenv("HOME", root);
        qputenv("XDG_DATA_HOME", root + "/.local/share");
        qputenv("XDG_CONFIG_HOME", root + "/.config");
        qputenv("XDG_CACHE_HOME", root + "/.cache");
        qputenv("XDG_DOCUMENTS_DIR", root + "/Documents");
        QCoreApplication app(argc, argv);
        BackendReach::instance().setOfflineForTesting(false);
        return mode == "take" ? runTaker() : runSender();
    }
    QCoreApplication app(argc, argv);
    OfflineCrashTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "offlinecrashtest.moc"
