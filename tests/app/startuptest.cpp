#include "app/startup.h"
#include "app/orvoapplication.h"
#include "core/apperror.h"
#include "core/config/environment.h"
#include "core/diagnostics/webhookreporter.h"
#include "core/storage/preferencesstore.h"
#include "core/zone.h"
#include "fakeplatformfacts.h"
#include "messagecapture.h"
#include "orvoqml.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "ui/assets.h"

#include <QCoroTimer>
#include <QFile>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class StartupTest : public QObject
{
    Q_OBJECT

    void writeEnv(const QByteArray &content)
    {
        QFile file(m_assets.filePath(u".env"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // A log that does not exist gives a null string, so a test that expects an entry fails on its
    // contains check and prints the empty log.
    QString readLocalLog() const
    {
        QFile file(m_exeDir.filePath(u"orvo_erro_log.txt"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_exeDir;
    QTemporaryDir m_assets;
    // A pointer, so that each test and each data row gets a new object from init and the values
    // set by one do not reach the next.
    std::unique_ptr<FakePlatformFacts> m_facts;

private Q_SLOTS:
    // Qt Test calls this before each test function and, for tests with data, before each row. The
    // folders live as long as the test object, so the .env of an earlier test has to be removed
    // here, and the stored preferences cleared.
    void init()
    {
        m_facts = std::make_unique<FakePlatformFacts>();
        m_facts->exeDir = m_exeDir.path();
        Assets::setDirForTesting(m_assets.path());
        Environment::instance().resetForTesting();
        QFile::remove(m_assets.filePath(u".env"_s));
        PreferencesStore::instance().clear();
    }

    void cleanup() { m_facts.reset(); }

    void startNoticeMessageIsExact()
    {
        StartFacts facts;
        facts.version = u"1.2.3"_s;
        facts.buildNumber = u"45"_s;
        facts.hostName = u"PORTARIA-01"_s;
        facts.osUser = u"operador"_s;
        facts.localIp = u"192.168.0.10"_s;
        facts.osVersion = u"Windows 10"_s;
        facts.architecture = u"6.4.2"_s;
        facts.processors = 8;
        facts.executable = u"C:\\Orvo\\orvo.exe"_s;
        facts.storedEmail = u"ana@exemplo.com"_s;
        facts.dateTime = u"2024-03-09 19:30:00"_s;
        // Each line of the notice is indented by 18 spaces, and after the last newline the indent
        // stands once more on its own. The comparison is exact, so a change to this white space
        // fails the test as well.
        const QString s(18, u' ');
        QCOMPARE(Startup::startNoticeTitle(), u" Check-in Desktop Iniciado"_s);
        QCOMPARE(Startup::startNoticeMessage(facts),
                 s + u"**Versão do App:** 1.2.3+45\n"_s + s + u"**Ambiente:** PRODUÇÃO\n"_s + s
                     + u"**Terminal:** PORTARIA-01\n"_s + s + u"**Usuário SO:** operador\n"_s + s
                     + u"**IP Local:** 192.168.0.10\n"_s + s + u"**Sistema Operacional:** windows (Windows 10)\n"_s + s
                     + u"**Arquitetura:** 6.4.2\n"_s + s + u"**Processadores:** 8\n"_s + s
                     + u"**Executável:** C:\\Orvo\\orvo.exe\n"_s + s
                     + u"**Login Automático:** Sim (ana@exemplo.com)\n"_s + s
                     + u"**Data/Hora:** 2024-03-09 19:30:00\n"_s + s);
    }

    void gatheredFacts_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("interfaces");
        QTest::addColumn<QString>("email"); // null: no entry stored
        QTest::addColumn<QString>("osUserLine");
        QTest::addColumn<QString>("ipLine");
        QTest::addColumn<QString>("loginLine");

        // Both names and two addresses are given here, so the row fixes the order of preference:
        // USERNAME before USER, and the first address of the list.
        QTest::newRow("USERNAME wins") << u"win"_s << u"unix"_s << QStringList{u"10.0.0.2"_s, u"10.0.0.3"_s}
                                       << u"ana@exemplo.com"_s << u"win"_s << u"10.0.0.2"_s
                                       << u"Sim (ana@exemplo.com)"_s;
        QTest::newRow("USER when USERNAME absent") << QString() << u"unix"_s << QStringList{} << QString() << u"unix"_s
                                                   << u"Desconhecido"_s << u"Não (Requer Login)"_s;
        // A list that holds one null address must read the same as the empty list of the row
        // above: unknown.
        QTest::newRow("neither set") << QString() << QString() << QStringList{QString()} << u""_s << u"Desconhecido"_s
                                     << u"Desconhecido"_s << u"Não (Requer Login)"_s;
    }

    void gatheredFacts()
    {
        QFETCH(QString, username);
        QFETCH(QString, user);
        QFETCH(QStringList, interfaces);
        QFETCH(QString, email);
        QFETCH(QString, osUserLine);
        QFETCH(QString, ipLine);
        QFETCH(QString, loginLine);
        // A null column inserts nothing, which leaves the variable absent rather than present and
        // empty. The stored e-mail below is handled in the same way.
        if (!username.isNull())
            m_facts->environment.insert("USERNAME", username);
        if (!user.isNull())
            m_facts->environment.insert("USER", user);
        m_facts->interfaces = interfaces;
        if (!email.isNull())
            PreferencesStore::instance().setValue(u"email"_s, email);

        const QString message = Startup::startNoticeMessage(StartFacts::gather());
        // The newline closes the value in each of these checks: without it, a line that went on
        // after "win" would pass too.
        QVERIFY2(message.contains(u"**Usuário SO:** "_s + osUserLine + u'\n'), qPrintable(message));
        QVERIFY2(message.contains(u"**IP Local:** "_s + ipLine + u'\n'), qPrintable(message));
        QVERIFY2(message.contains(u"**Login Automático:** "_s + loginLine + u'\n'), qPrintable(message));
        QVERIFY(message.contains(u"**Arquitetura:** 6.4.2\n"_s));
    }

    void softwareRendererOnlyWhereOpenGlDrawsOnTheProcessor_data()
    {
        QTest::addColumn<bool>("userChose");
        QTest::addColumn<bool>("openGlByDefault");
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<bool>("software");
        const QString llvmpipe = u"llvmpipe (LLVM 15.0.6, 256 bits)"_s;
        // The first five rows are names of drivers that draw on the processor. Each leaves the
        // user's choice open and has OpenGL as the default, so the name alone decides.
        QTest::newRow("Mesa llvmpipe") << false << true << llvmpipe << true;
        QTest::newRow("Mesa softpipe") << false << true << u"softpipe"_s << true;
        QTest::newRow("old Mesa swrast") << false << true << u"Software Rasterizer"_s << true;
        QTest::newRow("SwiftShader") << false << true << u"Google SwiftShader"_s << true;
        QTest::newRow("Windows without a driver") << false << true << u"GDI Generic"_s << true;
        // The word Mesa is not enough to choose the software renderer: this driver carries it too,
        // yet draws on a graphics card.
        QTest::newRow("Intel card") << false << true << u"Mesa Intel(R) UHD Graphics 620 (KBL GT2)"_s << false;
        QTest::newRow("NVIDIA card") << false << true << u"NVIDIA GeForce GTX 1050/PCIe/SSE2"_s << false;
        QTest::newRow("no OpenGL at all") << false << true << QString() << false;
        // This row and the next use the llvmpipe name that gives true in the first row, each with
        // one flag changed, so the false can only come from that flag.
        QTest::newRow("the user chose a backend") << true << true << llvmpipe << false;
        QTest::newRow("Direct3D by default") << false << false << llvmpipe << false;
    }
    void softwareRendererOnlyWhereOpenGlDrawsOnTheProcessor()
    {
        QFETCH(bool, userChose);
        QFETCH(bool, openGlByDefault);
        QFETCH(QString, renderer);
        QFETCH(bool, software);
        QCOMPARE(Startup::drawsWithSoftwareRenderer(userChose, openGlByDefault, renderer), software);
    }

    void missingEnvironmentStopsStartUp()
    {
        QFile marker(m_exeDir.filePath(u"mostraloglocal.txt"_s));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        MessageCapture capture;

        // init has removed .env, so the run stops while it reads the environment. It must return
        // no engine, leave no window behind, and name the cause both in the messages and in the
        // log file.
        const auto engine = Startup::run();

        QVERIFY(!engine);
        QVERIFY(QGuiApplication::topLevelWindows().isEmpty());
        QVERIFY(capture.lines().contains(u"Erro fatal capturado na Zone: FileNotFoundError: .env"_s));
        const QString log = readLocalLog();
        QVERIFY2(log.contains(u"] [ERROR]:\nTítulo: CRASH: Erro Fatal (C++ Zone)\n"_s), qPrintable(log));
        QVERIFY(log.contains(u"**Erro:** FileNotFoundError: .env"_s));
    }

    void emptyEnvironmentStopsStartUp()
    {
        // A file with nothing but a line break counts as empty, and is told apart from a missing
        // one by the name of the error.
        writeEnv("\n");
        MessageCapture capture;
        QVERIFY(!Startup::run());
        QVERIFY(capture.lines().contains(u"Erro fatal capturado na Zone: EmptyEnvFileError: .env"_s));
    }

    void failedStartLetsTheCrashReportLeave()
    {
        TestHttpServer webhook;
        // The answer takes 200 ms, so a process that ended straight after the error hook would
        // leave before the report had been through.
        webhook.setAnswerDelay(200);
        writeEnv("DISCORD_WEBHOOK_ERRO=" + webhook.url(u"/erro"_s).toEncoded() + "\n");
        Environment::instance().load(m_assets.path());
        // What start-up does when it stops after reading the environment.
        const auto failure = std::make_exception_ptr(AppError(u"A tela principal não pôde ser criada."_s));
        Startup::zoneErrorHook(failure, QString());

        // The request count below is compared at once, without QTRY, so this call must itself keep
        // the event loop going until the report is out. Its result is the exit code of the
        // process.
        QCOMPARE(Startup::exitAfterFailedStart(), 1);

        QCOMPARE(webhook.requests().size(), 1);
        const auto embed = QJsonDocument::fromJson(webhook.requests().first().body)[u"embeds"_s][0];
        QCOMPARE(embed[u"title"_s].toString(), u"CRASH: Erro Fatal (C++ Zone)"_s);
        QVERIFY(embed[u"description"_s].toString().contains(u"A tela principal não pôde ser criada."_s));
        // The answer came back too: nothing of the report was cut short.
        QVERIFY(WebhookReporter::waitForPending(std::chrono::milliseconds(0)));
    }

    void startsTheWindowAndSendsTheStartNotice()
    {
        TestHttpServer webhook;
        // The API address stays on this machine, so opening the window does not call on a real
        // backend.
        writeEnv("API_URL_PROD=http://127.0.0.1:1/graphql\nDISCORD_WEBHOOK_AVISO="
                 + webhook.url(u"/aviso"_s).toEncoded() + "\n");
        m_facts->environment.insert("USERNAME", u"operador"_s);
        PreferencesStore::instance().setValue(u"email"_s, u"ana@exemplo.com"_s);

        // The engine owns its root objects, the window among them, so it has to stay in scope for
        // as long as the window is used.
        const auto engine = Startup::run();
        QVERIFY(engine);
        auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        QVERIFY(window);
        QCOMPARE(window->title(), u"Orvo Desktop Check-in"_s);
        QVERIFY(window->flags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window->minimumSize(), QSize(800, 600));
        QTRY_VERIFY(window->isVisible());
        QVERIFY(window->width() >= 800 && window->height() >= 600);

        // The notice is posted while the event loop runs, so the test waits for it instead of
        // expecting it when run returns.
        QTRY_COMPARE(webhook.requests().size(), 1);
        const auto embed = QJsonDocument::fromJson(webhook.requests().first().body)[u"embeds"_s][0];
        QCOMPARE(embed[u"title"_s].toString(), u" Check-in Desktop Iniciado"_s);
        const QString description = embed[u"description"_s].toString();
        StartFacts facts = StartFacts::gather();
        // The moment of sending cannot be known beforehand, so it is cut out of the received text:
        // what follows the label, up to the next line break. With it put into freshly gathered
        // facts, the whole description can be compared exactly.
        facts.dateTime = description.section(u"**Data/Hora:** "_s, 1).section(u'\n', 0, 0);
        QCOMPARE(description, Startup::startNoticeMessage(facts));
        QVERIFY(description.contains(u"**Login Automático:** Sim (ana@exemplo.com)"_s));
        QCOMPARE(embed[u"color"_s].toInt(), 20178);
        window->close();
    }

    void escapingExceptionsReachTheZoneHook()
    {
        Zone::setHandler(&Startup::zoneErrorHook);
        MessageCapture capture;

        // The exception is thrown from the event loop that QTRY_VERIFY runs, as one from a slot
        // would be, and not from the test function. An AppError is reported with "Exception: "
        // before its message, the runtime_error below with its message alone.
        QTimer::singleShot(0, qApp, [] { throw AppError(u"falhou no slot"_s); });
        QTRY_VERIFY(capture.lines().contains(u"Erro fatal capturado na Zone: Exception: falhou no slot"_s));

        Zone::detach([]() -> QCoro::Task<> {
            // The short sleep suspends the task, so the throw comes after detach has returned and
            // no caller is left to catch it.
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error("falhou na tarefa");
        }());
        QTRY_VERIFY(capture.lines().contains(u"Erro fatal capturado na Zone: falhou na tarefa"_s));
    }
};

int main(int argc, char *argv[])
{
    // Written out in place of a QTEST macro because start-up needs the program's own application
    // class. It is declared before the test, so it exists when the test object is built and
    // outlives it.
    OrvoApplication app(argc, argv);
    StartupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "startuptest.moc"
