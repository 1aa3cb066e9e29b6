/*
 * Runs the webhook reporter against a local HTTP server and checks the posts that arrive, the
 * local log file and the lines in the developer log. Every test starts with a new temporary
 * folder, fake platform facts pointing at it, a new server and a reset environment.
 * loadEnvironment() then writes a .env naming the server's addresses; tests call it before they
 * report, except the one that expects a report without it to fail. bodyIsExact() pins the JSON
 * byte for byte, so postsToTheWebhookOfTheKind() can use buildBody() for its expected value.
 * Reports still in flight are drained before the facts and the folder go away.
 */
#include "core/diagnostics/webhookreporter.h"
#include "awaittask.h"
#include "core/config/environment.h"
#include "core/diagnostics/activitytrail.h"
#include "core/diagnostics/redaction.h"
#include "fakeplatformfacts.h"
#include "messagecapture.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class WebhookReporterTest : public QObject
{
    Q_OBJECT

    void loadEnvironment(const QString &aviso, const QString &erro)
    {
        QFile file(m_dir->filePath(u".env"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An empty argument leaves a line with nothing after the equals sign, which is how a test
        // leaves one webhook unconfigured. The two-argument arg() fills both markers in one pass,
        // so a percent sign in an address is not taken for a marker.
        file.write(u"API_URL_PROD=\nDISCORD_WEBHOOK_AVISO=%1\nDISCORD_WEBHOOK_ERRO=%2\n"_s.arg(aviso, erro).toUtf8());
        // Closed before the load, so that the buffered text is on disk when the environment reads
        // it.
        file.close();
        Environment::instance().load(m_dir->path());
    }

    // Gives a null string when there is no log, so a check that something is absent also passes
    // without a file; pair it with a check that something is present.
    QString readLocalLog() const
    {
        QFile file(m_dir->filePath(u"orvo_erro_log.txt"_s));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Held by pointer so that init() can rebuild them for each test and cleanup() can destroy them
    // in an order of its own.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakePlatformFacts> m_facts;
    std::unique_ptr<TestHttpServer> m_server;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_facts = std::make_unique<FakePlatformFacts>();
        // The local log and the marker files that tests create live in this folder, and the
        // version below turns up in the posted body.
        m_facts->exeDir = m_dir->path();
        m_facts->version = u"2.4.0"_s;
        m_server = std::make_unique<TestHttpServer>();
        // The environment is shared by the whole process: without the reset, addresses from the
        // previous test would still be loaded.
        Environment::instance().resetForTesting();
    }

    void cleanup()
    {
        m_server.reset();
        // Posts still waiting on the server end with it; none may leak into the next test.
        QVERIFY(WebhookReporter::waitForPending(5s));
        // failedPostsAreLoggedWithoutTheAddress() shortens the limit and checks at the start of
        // each row that the full one is back.
        WebhookReporter::setTimeoutForTesting(WebhookReporter::Timeout);
        m_facts.reset();
        m_dir.reset();
    }

    // Compares bytes rather than parsed JSON, so the order of keys, the spacing and the escaping
    // are fixed too.
    void bodyIsExact()
    {
        // The message holds a line break and quotes to exercise the escaping, and the time has 5
        // ms, which must be padded to ".005Z".
        const QByteArray body = WebhookReporter::buildBody(
            u"⚠️ GraphQL Error: Carregar Evento"_s, u"linha 1\n\"aspas\""_s, LogType::Warning, u"Abriu o evento"_s,
            u"2.4.0"_s, QDateTime(QDate(2024, 3, 9), QTime(22, 30, 0, 5), Qt::UTC));
        const QByteArray expected =
            u"{\"username\":\"Check-in Logger\",\"embeds\":[{\"title\":\"⚠️ GraphQL Error: Carregar Evento\","
            "\"description\":\"linha 1\\n\\\"aspas\\\"\",\"color\":15844367,\"timestamp\":\"2024-03-09T22:30:00.005Z\","
            "\"fields\":[{\"name\":\"** Última Ação / Tela **\",\"value\":\"```\\nAbriu o "
            "evento\\n```\",\"inline\":false},"
            "{\"name\":\"🏷️ Versão\",\"value\":\"`2.4.0`\",\"inline\":true},"
            "{\"name\":\"💻 SO\",\"value\":\"`windows`\",\"inline\":true}],"
            "\"footer\":{\"text\":\"Check-in Logger\"}}]}"_s.toUtf8();
        QCOMPARE(body, expected);
    }

    void coloursByKind_data()
    {
        QTest::addColumn<LogType>("kind");
        QTest::addColumn<int>("colour");
        QTest::newRow("error") << LogType::Error << 15158332;
        QTest::newRow("warning") << LogType::Warning << 15844367;
        QTest::newRow("info") << LogType::Info << 20178;
    }

    void coloursByKind()
    {
        QFETCH(LogType, kind);
        QFETCH(int, colour);
        // A missing colour would read as 0, which no row expects, so it fails as well.
        const auto body = QJsonDocument::fromJson(
            WebhookReporter::buildBody(u"t"_s, u"m"_s, kind, u"a"_s, u"1"_s, QDateTime::currentDateTimeUtc()));
        QCOMPARE(body[u"embeds"_s][0][u"color"_s].toInt(), colour);
    }

    void descriptionCut_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expectedTail");
        // 1700 characters is the longest description sent whole; the next row is the shortest one
        // that is cut.
        QTest::newRow("exactly 1700 sent whole") << 1700 << u"x"_s;
        QTest::newRow("1701 cut") << 1701 << u"x...\n[Truncated]"_s;
        QTest::newRow("5000 cut") << 5000 << u"x...\n[Truncated]"_s;
    }

    void descriptionCut()
    {
        QFETCH(int, length);
        QFETCH(QString, expectedTail);
        const QString description = WebhookReporter::truncatedDescription(u"x"_s.repeated(length));
        // The mark "...\n[Truncated]" is 3 + 1 + 11 = 15 characters and comes on top of the 1700
        // kept: both 1701 and 5000 end up as 1715, while 1700 stays 1700.
        QCOMPARE(description.size(), qMin(length, 1700) + (length > 1700 ? 15 : 0));
        QVERIFY(description.endsWith(expectedTail));
    }

    void postsToTheWebhookOfTheKind()
    {
        loadEnvironment(m_server->url(u"/aviso"_s).toString(), m_server->url(u"/erro"_s).toString());
        ActivityTrail::noteAction(u"Fez check-in"_s);
        const QString longMessage = u"y"_s.repeated(5000);

        MessageCapture capture;
        // Awaited one after the other, so request 0 is the error and request 1 the notice.
        awaitTask(WebhookReporter::report(u"🔴 API Network Error: Carregar Evento"_s, longMessage, LogType::Error));
        awaitTask(WebhookReporter::report(u"aviso"_s, u"tudo certo"_s, LogType::Info));

        QCOMPARE(m_server->requests().size(), 2);
        const auto &error = m_server->requests().at(0);
        QCOMPARE(error.method, "POST");
        QCOMPARE(error.path, "/erro");
        QCOMPARE(error.headers.value("content-type"), "application/json");
        // Rebuild the expected body with the timestamp the reporter used: everything else is fixed.
        const QString timestamp = QJsonDocument::fromJson(error.body)[u"embeds"_s][0][u"timestamp"_s].toString();
        const QDateTime sentAt = QDateTime::fromString(timestamp, Qt::ISODateWithMs);
        QVERIFY(sentAt.isValid());
        // The action comes from the activity trail and the version from the platform facts;
        // neither is passed to report(). The message is given at full length because buildBody()
        // does the cutting.
        QCOMPARE(error.body,
                 WebhookReporter::buildBody(u"🔴 API Network Error: Carregar Evento"_s, longMessage, LogType::Error,
                                            u"Fez check-in"_s, u"2.4.0"_s, sentAt));
        QCOMPARE(m_server->requests().at(1).path, "/aviso");

        // The server's status is left at its default here, which must count as success and log
        // nothing.
        QVERIFY(!capture.contains(u"Discord retornou status"_s));
        QVERIFY(!capture.contains(m_server->url(u"/erro"_s).toString()));
    }

    void localLogHoldsTheWholeMessage()
    {
        loadEnvironment(m_server->url(u"/aviso"_s).toString(), m_server->url(u"/erro"_s).toString());
        // The tests that read the local log first create this marker, left empty, in the program's
        // folder.
        QFile marker(m_dir->filePath(u"mostraloglocal"_s));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        ActivityTrail::noteAction(u"Abriu o evento"_s);
        const QString stack = u"z"_s.repeated(5000);
        awaitTask(WebhookReporter::report(u"CRASH"_s, stack, LogType::Error));
        // The closing dashes directly after the 5000 characters show that the log keeps the
        // message uncut, while the same report is cut to 1700 for the webhook.
        QVERIFY(readLocalLog().contains(u"] [ERROR]:\nTítulo: CRASH\nÚltima Ação: Abriu o evento\nMensagem: "_s + stack
                                        + u"\n-----"_s));
        // value(0) gives an empty request when none arrived, so the comparison fails instead of
        // reading out of range.
        const auto sent = QJsonDocument::fromJson(m_server->requests().value(0).body);
        QCOMPARE(sent[u"embeds"_s][0][u"description"_s].toString(), u"z"_s.repeated(1700) + u"...\n[Truncated]"_s);
    }

    void emptyWebhookSendsNothing()
    {
        loadEnvironment(m_server->url(u"/aviso"_s).toString(), QString());
        MessageCapture capture;
        // An empty address ends the report normally with a logged line, and the error does not
        // fall back to the notice webhook.
        awaitTask(WebhookReporter::report(u"erro"_s, u"m"_s, LogType::Error));
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(capture.lines().contains(u"[Service] ❌ Erro: URL do Webhook não configurada no .env"_s));
        // Notices still go out on their own webhook.
        awaitTask(WebhookReporter::report(u"aviso"_s, u"m"_s, LogType::Warning));
        QCOMPARE(m_server->requests().size(), 1);
    }

    void statusOtherThan204IsLogged()
    {
        // A 200 is a success in HTTP, yet it is logged like other unexpected answers; the single
        // request shows that the post is not repeated.
        m_server->setStatus(200);
        loadEnvironment(m_server->url(u"/aviso"_s).toString(), QString());
        MessageCapture capture;
        awaitTask(WebhookReporter::report(u"aviso"_s, u"m"_s, LogType::Info));
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(capture.lines().contains(u"[Service] ⚠️ Discord retornou status: 200"_s));
    }

    void failedPostsAreLoggedWithoutTheAddress_data()
    {
        QTest::addColumn<QString>("server"); // "refused", "silent", "trickle" or "endless"
        QTest::addColumn<QString>("logged");
        const QString failed = u"[Service] ❌ Erro ao enviar log para o Discord: "_s;
        QTest::newRow("connection refused") << u"refused"_s << failed + u"Connection refused"_s;
        QTest::newRow("server that never answers") << u"silent"_s << failed + u"TimeoutException"_s;
        // Bytes keep coming, so only a limit on the whole post ends it.
        QTest::newRow("server that drips its answer") << u"trickle"_s << failed + u"TimeoutException"_s;
        // Bytes come faster than the limit ends the post: cut off at 64 KiB, not held to the end.
        QTest::newRow("answer that never ends")
            << u"endless"_s << failed + u"resposta acima de 64 KiB, envio interrompido"_s;
    }

    void failedPostsAreLoggedWithoutTheAddress()
    {
        QFETCH(QString, server);
        QFETCH(QString, logged);
        // Read before it is shortened, so the normal limit is checked as well.
        QCOMPARE(WebhookReporter::timeout(), 10s);
        WebhookReporter::setTimeoutForTesting(500ms);
        const QString secretPath = u"/api/webhooks/123/segredo"_s;
        // Nothing is expected to listen on port 1 of the local machine, so the connection is
        // refused at once.
        if (server == u"refused"_s) {
            loadEnvironment(u"http://127.0.0.1:1"_s + secretPath, QString());
        } else {
            if (server == u"silent"_s)
                m_server->setSilent(true);
            else if (server == u"endless"_s)
                m_server->setEndlessBody(true);
            else
                m_server->setTrickle(50);
            loadEnvironment(m_server->url(secretPath).toString(), QString());
        }
        MessageCapture capture;

        // Shared with the coroutine, which may still be running when a failed check leaves this
        // function and its locals.
        const auto finished = std::make_shared<bool>(false);
        // The flag is a parameter, not a capture: parameters are copied into the coroutine's
        // frame, while captures would die with this temporary lambda at the first suspension.
        [](std::shared_ptr<bool> finished) -> QCoro::Task<> {
            co_await WebhookReporter::report(u"aviso"_s, u"m"_s, LogType::Info);
            *finished = true;
        }(finished);
        // Polled with a limit instead of awaited, so a post that never ends fails the test rather
        // than hanging it.
        QTRY_VERIFY_WITH_TIMEOUT(*finished, 5000);

        QCOMPARE(m_server->requests().size(), server == u"refused"_s ? 0 : 1);
        QVERIFY2(capture.contains(logged), qPrintable(capture.joined()));
        QVERIFY(!capture.contains(u"Discord retornou status"_s));
        QVERIFY(!capture.contains(u"segredo"_s));
    }

    // A secret quoted by a caller (a backend error about a bad variable, a trail) never leaves: not in
    // the chat's embed and not in the local log.
    void secretsNeverLeaveInAReport()
    {
        loadEnvironment(QString(), m_server->url(u"/erro"_s).toString());
        QFile marker(m_dir->filePath(u"mostraloglocal"_s));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        const QString code = u"4/0AbcSegredo"_s;
        // The code is hidden because it was registered here. The password below is never
        // registered, so it has to be recognised from the text around it.
        Redaction::rememberSecret(code);
        ActivityTrail::noteAction(u"Google Login: código "_s + code);

        awaitTask(WebhookReporter::report(u"⚠️ GraphQL Error: "_s + code,
                                          u"Mensagem: Variable \"$input\" got invalid value "
                                          "{ email: \"a@b.c\", password: \"orvo1234\" }"_s,
                                          LogType::Error));

        QCOMPARE(m_server->requests().size(), 1);
        const QString sent = QString::fromUtf8(m_server->requests().first().body);
        const QString logged = readLocalLog();
        for (const QString &leaked : {code, u"orvo1234"_s}) {
            QVERIFY2(!sent.contains(leaked), qPrintable(sent));
            QVERIFY2(!logged.contains(leaked), qPrintable(logged));
        }
        // The quotes are escaped inside the JSON body, hence the backslashes. Finding the masked
        // text also proves that the secrets are missing because they were replaced, not because
        // the text was dropped.
        QVERIFY(sent.contains(u"password: \\\"***\\\""_s));
        QVERIFY(logged.contains(u"Última Ação: Google Login: código ***"_s));
    }

    void waitingForReportsInFlight_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered while waiting") << true;
        QTest::newRow("still unanswered at the limit") << false;
    }

    void waitingForReportsInFlight()
    {
        QFETCH(bool, answered);
        if (answered)
            m_server->setAnswerDelay(200);
        else
            m_server->setSilent(true);
        loadEnvironment(QString(), m_server->url(u"/erro"_s).toString());

        WebhookReporter::reportDetached(u"CRASH"_s, u"m"_s, LogType::Error);
        // True means that everything finished within the limit. In the silent row 300 ms runs out
        // long before the post's own 10 s, so the result is false and cleanup() ends the post by
        // closing the server.
        QCOMPARE(WebhookReporter::waitForPending(answered ? 5s : 300ms), answered);

        // Either way the post itself has left.
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().first().path, "/erro");
    }

    void reportBeforeTheEnvironmentFails()
    {
        QFile marker(m_dir->filePath(u"mostraloglocal.txt"_s));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        // init() has reset the environment and nothing loads it, so looking up the address throws,
        // and the exception reaches whoever awaits the report.
        QVERIFY_THROWS_EXCEPTION(EnvironmentError,
                                 awaitTask(WebhookReporter::report(u"t"_s, u"sem ambiente"_s, LogType::Error)));
        // The local log is written before the environment is needed, so the message survives even
        // when it cannot be sent.
        QVERIFY(readLocalLog().contains(u"Mensagem: sem ambiente"_s));
        QVERIFY(m_server->requests().isEmpty());
    }
};

// The posts need an event loop but no window system.
QTEST_GUILESS_MAIN(WebhookReporterTest)
#include "webhookreportertest.moc"
