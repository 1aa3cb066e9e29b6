/*
 * Takes sign-in, e-mail check, session check and sign-out through real requests to a backend
 * emulator, or to a bare HTTP server where a test needs an exact answer. A test sets up the
 * backend, runs a controller or repository task to its end, then compares the controller's state
 * and message with the stored preferences, the recorded requests and the navigation signals.
 * Preferences, gateway limits and the navigator are shared by the whole process, so init() and
 * cleanup() put the first two back around each test. Several tests also watch the log channels for
 * the password.
 */
#include "features/auth/logincontroller.h"
#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/apperror.h"
#include "core/backend/graphqlgateway.h"
#include "core/config/environment.h"
#include "core/storage/preferencesstore.h"
#include "fakeplatformfacts.h"
#include "features/auth/authrepository.h"
#include "messagecapture.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "ui/navigator.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The emulator and the folder live as long as the class, so the log file in the folder grows from
// test to test. m_facts is declared after m_dir and is therefore destroyed before the folder is
// removed.
class LoginControllerTest : public QObject
{
    Q_OBJECT

    BackendEmulator m_emulator;
    QTemporaryDir m_dir;
    std::unique_ptr<FakePlatformFacts> m_facts;

    // A failed QVERIFY here marks the test as failed but by default returns only from this helper,
    // so the caller carries on with its next line.
    void pointAt(const QString &apiUrl) { QVERIFY(BackendSetup::pointAt(m_dir.path(), apiUrl)); }

    // The fallback text tells a missing key from one stored as an empty string. The sign-in
    // without an avatar needs that difference: it expects an empty value, not "<absent>".
    static QString stored(const QString &key) { return PreferencesStore::instance().value(key, u"<absent>"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        // This comes first because nothing else can work without the emulator: a failure in
        // initTestCase() makes Qt Test skip all the test functions.
        QVERIFY2(m_emulator.start(), qPrintable(m_emulator.errorString()));
        m_facts = std::make_unique<FakePlatformFacts>();
        // The program's folder is the same one that pointAt() receives, which is why the tests
        // look for orvo_erro_log.txt in m_dir.
        m_facts->exeDir = m_dir.path();
        // Local log on, so the password check covers that channel too.
        QFile marker(m_dir.filePath(u"mostraloglocal"_s));
        // Opening for writing is enough to create the marker. It stays empty.
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }

    // Runs before every test and every data row, so a test that pointed the gateway at another
    // server needs no undo of its own.
    void init()
    {
        pointAt(m_emulator.graphqlUrl().toString());
        QVERIFY(BackendSetup::startClean(m_emulator));
    }

    // Runs after a failed test too. Otherwise the 300 ms deadline of the trickling test would stay
    // in force for the tests after it.
    void cleanup() { GraphQLGateway::setLimitsForTesting(GraphQLGateway::Limits()); }

    void emailCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fault"); // empty: none
        QTest::addColumn<bool>("verified");
        QTest::addColumn<QString>("message");

        // The typed text has blanks on both sides, while the request must carry the bare address.
        QTest::newRow("active, blanks around") << u"  ana.ribeiro@example.com "_s << QString() << true << QString();
        QTest::newRow("unknown e-mail")
            << u"ninguem@example.com"_s << QString() << false
            << u"Este e-mail não tem autorização para acessar o PDV. Verifique se foi digitado corretamente."_s;
        // Blanks alone get the same refusal as an unknown address. The shared check at the end of
        // emailCheck() expects the trimmed, empty text in the request.
        QTest::newRow("only blanks")
            << u"   "_s << QString() << false
            << u"Este e-mail não tem autorização para acessar o PDV. Verifique se foi digitado corretamente."_s;
        QTest::newRow("inactive") << u"rita.moraes@example.com"_s << QString() << false
                                  << u"Este e-mail não tem autorização para entrar no aplicativo de PDV"_s;
        // An answer that reports a GraphQL error gets a general message, unlike the HTTP 500 of
        // the next row, which is shown as a connection problem.
        QTest::newRow("graphql error") << u"ana.ribeiro@example.com"_s << u"graphqlError"_s << false
                                       << u"Erro ao checar e-mail"_s;
        QTest::newRow("unreachable") << u"ana.ribeiro@example.com"_s << u"http500"_s << false
                                     << u"Não foi possivel checar o e-mail. Verifique sua conexão."_s;
    }

    void emailCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, fault);
        QFETCH(bool, verified);
        QFETCH(QString, message);
        // The fault is tied to this one operation and must be in place before the check sends its
        // request.
        if (!fault.isEmpty())
            QVERIFY(m_emulator.injectFault(fault, 1, {{u"operation"_s, u"CheckUserProvider"_s}}));

        LoginController controller;
        controller.setEmailField(typed);
        // The spy starts after setEmailField(), so a signal from filling in the field cannot count
        // towards the two expected below.
        QSignalSpy states(&controller, &LoginController::stateChanged);
        awaitTask(controller.checkEmailTask());

        QCOMPARE(controller.emailVerified(), verified);
        QCOMPARE(controller.state(), verified ? LoginController::EmailAccepted : LoginController::LoginFailed);
        QCOMPARE(controller.errorMessage(), message);
        QCOMPARE(states.size(), 2); // busy, then the outcome
        // The sent variable is compared as well as the outcome, because a correct state alone
        // would not show that the blanks were removed before sending.
        const QJsonObject sent = m_emulator.requests(u"CheckUserProvider"_s).last()[u"json"_s].toObject();
        QCOMPARE(sent[u"variables"_s][u"email"_s].toString(), typed.trimmed());
    }

    void signInPaths_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: success

        QTest::newRow("success") << u"ana.ribeiro@example.com"_s << u"orvo1234"_s << QString();
        // This account must succeed with an empty avatar stored; the other success row expects an
        // address that starts with http.
        QTest::newRow("no avatar") << u"joao@example.com"_s << u"orvo1234"_s << QString();
        QTest::newRow("wrong password") << u"ana.ribeiro@example.com"_s << u"errada"_s
                                        << u"E-mail ou senha inválidos."_s;
        // The "*" stands for some non-empty message: signInPaths() then leaves out the exact
        // comparison and keeps the general ones.
        QTest::newRow("inactive: validation errors") << u"rita.moraes@example.com"_s << u"orvo1234"_s << u"*"_s;
        // The credentials are good but the user data is incomplete. The sign-in must fail as a
        // whole, name the field and store no e-mail.
        QTest::newRow("missing last name")
            << u"pedro@example.com"_s << u"orvo1234"_s
            << u"Dados do usuário inválidos: o campo 'last_name' está ausente ou não é texto."_s;
    }

    void signInPaths()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);
        // Seeded with "false" so that both outcomes show: a success must turn it into "true", and
        // a failure must leave it alone.
        PreferencesStore::instance().setValue(u"print_checkin"_s, u"false"_s);
        PreferencesStore::instance().setValue(u"printer_model"_s, u"true"_s);
        QSignalSpy navigation(Navigator::appNavigatorKey(), &Navigator::replaceRequested);
        // Installed before the controller exists, so messages from the e-mail check are captured
        // along with those of the sign-in.
        MessageCapture capture;

        LoginController controller;
        controller.setEmailField(email);
        awaitTask(controller.checkEmailTask());
        // The value differs by row: true for the wrong password, false for the inactive account.
        // The failure branch therefore compares with this copy instead of a constant.
        const bool wasVerified = controller.emailVerified();
        awaitTask(controller.signInTask(email, password));

        // The password checks stand before the branch so that they cover successful and failed
        // sign-ins alike.
        QVERIFY(!capture.joined().contains(password));
        QFile localLog(m_dir.filePath(u"orvo_erro_log.txt"_s));
        // Opening read-only fails on a missing file, so this also proves that the local log is
        // really being written in this folder.
        QVERIFY(localLog.open(QIODevice::ReadOnly));
        QVERIFY(!QString::fromUtf8(localLog.readAll()).contains(password));
        if (message.isEmpty()) {
            QCOMPARE(controller.state(), LoginController::LoginSucceeded);
            const QJsonObject account = m_emulator.fixtures()[u"accounts"_s].toObject();
            QCOMPARE(stored(u"email"_s), email);
            // Both halves are needed, since the "<absent>" marker is itself a non-empty string.
            QVERIFY(!stored(u"id_user"_s).isEmpty() && stored(u"id_user"_s) != u"<absent>"_s);
            QCOMPARE(stored(u"print_checkin"_s), u"true"_s);
            QCOMPARE(stored(u"printer_model"_s), u"true"_s); // print settings survive a sign-in
            if (email.startsWith(u"joao"_s))
                QCOMPARE(stored(u"avatar"_s), u""_s);
            else
                QVERIFY(stored(u"avatar"_s).startsWith(u"http"_s));
            // Exactly one replace request is allowed; a second would mean the home page was opened
            // twice.
            QCOMPARE(navigation.size(), 1);
            QCOMPARE(navigation.first().first().toString(), u"HomePage"_s);
            return;
        }
        QCOMPARE(controller.state(), LoginController::LoginFailed);
        if (message != u"*"_s)
            QCOMPARE(controller.errorMessage(), message);
        // For the "*" row this is the only check that the operator is told something.
        QVERIFY(!controller.errorMessage().isEmpty());
        QVERIFY(!controller.errorMessage().contains(u"Exception"_s));
        QCOMPARE(controller.emailVerified(), wasVerified); // the password step stays open
        // The store was clean at the start, so any value here would mean that a failed sign-in had
        // saved part of the user.
        QCOMPARE(stored(u"email"_s), u"<absent>"_s);
        QCOMPARE(stored(u"print_checkin"_s), u"false"_s);
        QCOMPARE(navigation.size(), 0);
    }

    // Sign-in keeps the leading blank that the e-mail check would trim. Only the request is
    // examined here, not whether the backend accepted it.
    void signInSendsTheEmailAsTyped()
    {
        LoginController controller;
        awaitTask(controller.signInTask(u" ana.ribeiro@example.com"_s, u"orvo1234"_s));
        const QJsonObject sent = m_emulator.requests(u"signIn"_s).last()[u"json"_s].toObject();
        QCOMPARE(sent[u"variables"_s][u"input"_s][u"email"_s].toString(), u" ana.ribeiro@example.com"_s);
    }

    void signInAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A null user without an errors entry counts as bad credentials, although the HTTP status
        // is 200.
        QTest::newRow("no user") << QByteArray(R"({"data":{"sign_in":null}})") << 200
                                 << u"Dados de login inválidos. Verifique suas credenciais."_s;
        QTest::newRow("error without message")
            << QByteArray(R"({"errors":[{"path":["sign_in"]}]})") << 200 << u"Erro ao realizar login"_s;
        // The status outranks the body: with 502 the screen shows the connection message and
        // "boom" is not used.
        QTest::newRow("unreachable") << QByteArray(R"({"errors":[{"message":"boom"}]})") << 502
                                     << u"Falha de conexão ao tentar fazer login."_s;
    }

    void signInAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        TestHttpServer backend;
        backend.setStatus(status);
        backend.setBody(body);
        // From here the gateway talks to the local server. It is declared before the controller,
        // so it outlives the controller and the awaited task.
        pointAt(backend.url(u"/graphql"_s).toString());
        LoginController controller;
        awaitTask(controller.signInTask(u"ana@example.com"_s, u"x"_s));
        QCOMPARE(controller.state(), LoginController::LoginFailed);
        QCOMPARE(controller.errorMessage(), message);
    }

    // The backend's standard complaint about a bad variable quotes the variable's whole value, the
    // password included. The operator still reads the complaint; no log and no screen holds the password.
    void backendQuotingThePasswordLeaksItNowhere_data()
    {
        QTest::addColumn<QString>("quoted");  // the backend's message, %1 standing for the password
        QTest::addColumn<QString>("message"); // what the screen shows
        // Only the password is masked. The e-mail and the rest of the complaint must reach the
        // screen unchanged.
        QTest::newRow("GraphQL bad variable")
            << u"Variable \"$input\" got invalid value { email: \"ana.ribeiro@example.com\", password: \"%1\" }; "
               "Field \"extra\" is not defined by type \"SessionSignInInput\"."_s
            << u"Variable \"$input\" got invalid value { email: \"ana.ribeiro@example.com\", password: \"***\" }; "
               "Field \"extra\" is not defined by type \"SessionSignInInput\"."_s;
        // No field name stands next to the password here, so masking that looked for a "password:"
        // label would miss it; the value itself has to be found.
        QTest::newRow("in words of its own") << u"A senha %1 não confere"_s << u"A senha *** não confere"_s;
    }

    void backendQuotingThePasswordLeaksItNowhere()
    {
        QFETCH(QString, quoted);
        QFETCH(QString, message);
        const QString password = u"Tr0ca#2024"_s;
        // The password takes the place of %1 before the emulator gets the text, so the backend's
        // answer really contains it.
        QVERIFY(m_emulator.injectFault(u"graphqlError"_s, 1,
                                       {{u"operation"_s, u"signIn"_s}, {u"message"_s, quoted.arg(password)}}));
        QFile localLog(m_dir.filePath(u"orvo_erro_log.txt"_s));
        QVERIFY(localLog.open(QIODevice::ReadOnly));
        // Skips what earlier tests logged, so the readAll() below returns only what this sign-in
        // added.
        localLog.seek(localLog.size());
        MessageCapture capture;

        LoginController controller;
        awaitTask(controller.signInTask(u"ana.ribeiro@example.com"_s, password));

        QCOMPARE(controller.state(), LoginController::LoginFailed);
        QCOMPARE(controller.errorMessage(), message);
        // Proves that the failure was reported at all. Without it, an empty capture would pass the
        // password check that follows.
        QVERIFY2(capture.contains(u"[SignIn][Erro] "_s), qPrintable(capture.joined()));
        QVERIFY2(!capture.joined().contains(password), qPrintable(capture.joined()));
        const QString logged = QString::fromUtf8(localLog.readAll());
        // The same guard for the local log: the entry must exist before the missing password means
        // anything.
        QVERIFY(logged.contains(u"Erro no signIn:"_s));
        QVERIFY2(!logged.contains(password), qPrintable(logged));
    }

    void persistUserWritesNothingOnceTheScreenIsGone()
    {
        // Created on the heap so that it can be destroyed while the controller still refers to it,
        // like a screen closed during a sign-in.
        auto *screen = new QObject;
        LoginController controller;
        controller.setScreen(screen);
        delete screen;
        // The task must still run to its end; it just leaves the store untouched.
        awaitTask(controller.persistUser(u"1"_s, QString(), u"a@b.c"_s, u"A"_s, u"B"_s));
        QCOMPARE(stored(u"email"_s), u"<absent>"_s);
    }

    void validateSession()
    {
        const QString id = m_emulator.account(u"demo"_s)[u"id"_s].toString();
        // No one has signed in yet, so even a real account id is refused.
        QVERIFY(!awaitTask(AuthRepository::validateSession(id)));
        LoginController controller;
        awaitTask(controller.signInTask(u"ana.ribeiro@example.com"_s, u"orvo1234"_s));
        QVERIFY(awaitTask(AuthRepository::validateSession(id)));
        // The session is good, but it belongs to another id, so the answer is still no.
        QVERIFY(!awaitTask(AuthRepository::validateSession(u"outro"_s)));
        // The same id was accepted a moment ago, so the refusal below comes from the broken
        // connection. It must arrive as false and not as an exception.
        QVERIFY(m_emulator.injectFault(u"close"_s, 2));
        QVERIFY(!awaitTask(AuthRepository::validateSession(id)));
    }

    void endSessionClearsEverything()
    {
        LoginController controller;
        awaitTask(controller.signInTask(u"ana.ribeiro@example.com"_s, u"orvo1234"_s));
        // A key that has nothing to do with the user's identity, to show that the whole store is
        // emptied.
        PreferencesStore::instance().setValue(u"cache_evento"_s, u"{}"_s);
        QSignalSpy reset(Navigator::appNavigatorKey(), &Navigator::resetRequested);
        QObject screen;

        awaitTask(AuthRepository::endSession(&screen));

        QCOMPARE(m_emulator.requests(u"sign_out"_s).size(), 1);
        QVERIFY(!PreferencesStore::instance().contains(u"email"_s));
        QVERIFY(!PreferencesStore::instance().contains(u"cache_evento"_s));
        QVERIFY(!QDir(GraphQLGateway::cookieFolder()).exists());
        QCOMPARE(reset.size(), 1);
        const QString id = m_emulator.account(u"demo"_s)[u"id"_s].toString();
        QVERIFY(!awaitTask(AuthRepository::validateSession(id)));
        // Looks at the request the line above has just made: the session must be gone on the
        // client's side too, with no cookie left to send.
        QVERIFY(!m_emulator.requests(u"ValidateUser"_s).last()[u"headers"_s].toObject().contains(u"cookie"_s));
    }

    // A server that sends a byte now and then must not hold the busy cover (and the window's close
    // button under it) for ever: the sign-in ends at the request's deadline with the usual message.
    void tricklingServerEndsTheSignIn()
    {
        GraphQLGateway::Limits limits;
        limits.deadline = std::chrono::milliseconds(300);
        // Set before the sign-in so that its request runs under the short deadline.
        GraphQLGateway::setLimitsForTesting(limits);
        TestHttpServer endpoint;
        endpoint.setTrickle(50);
        pointAt(endpoint.url(u"/graphql"_s).toString());
        LoginController controller;

        // signIn() returns at once, unlike the awaited tasks elsewhere, and the busy state must
        // already be visible on the next line.
        controller.signIn(u"ana.ribeiro@example.com"_s, u"orvo1234"_s); // as the screen's button does
        QCOMPARE(controller.state(), LoginController::LoginBusy);
        // Ten seconds leave a slow machine ample room over the 300 ms deadline. The macro keeps
        // the event loop running, which the request needs.
        QTRY_COMPARE_WITH_TIMEOUT(controller.state(), LoginController::LoginFailed, 10'000);

        QCOMPARE(controller.errorMessage(), u"Falha de conexão ao tentar fazer login."_s);
        // A request that ran out of time must not be sent again.
        QCOMPARE(endpoint.requests().size(), 1);
        QCOMPARE(stored(u"email"_s), u"<absent>"_s);
    }

    void failedSignOutKeepsTheUser()
    {
        PreferencesStore::instance().setValue(u"email"_s, u"ana.ribeiro@example.com"_s);
        // Nothing is expected to listen on port 1, so the connection is refused without any server
        // being involved.
        pointAt(u"http://127.0.0.1:1/graphql"_s);
        // The error must reach the caller, and the stored user must still be there afterwards:
        // local data may go only once the backend has confirmed the sign-out.
        QVERIFY_THROWS_EXCEPTION(AppError, awaitTask(AuthRepository::endSession(nullptr)));
        QCOMPARE(stored(u"email"_s), u"ana.ribeiro@example.com"_s);
    }
};

// Runs on a QCoreApplication, which gives the tasks an event loop without needing a display.
QTEST_GUILESS_MAIN(LoginControllerTest)
#include "logincontrollertest.moc"
