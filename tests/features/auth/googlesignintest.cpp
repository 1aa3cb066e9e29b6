/*
 * Runs the Google sign-in end to end without a real browser or Google: LoginController opens a
 * loopback server, a fake browser follows the consent URL to an emulated backend, and the redirect
 * comes back to the loopback port. The tests then check the answers the browser got, the stored
 * preferences, the navigation, the webhook reports and the log. The backend emulator, the
 * temporary directory and the fake browser are shared by all tests, so init() puts them in a known
 * state before each one. A test sets the browser's behaviour after that and before it starts the
 * sign-in, because the controller reaches the browser through UrlOpener.
 */
#include "features/auth/googlesignin.h"

#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/apperror.h"
#include "core/backend/graphqlgateway.h"
#include "core/config/environment.h"
#include "core/storage/preferencesstore.h"
#include "core/zone.h"
#include "fakebrowser.h"
#include "fakeplatformfacts.h"
#include "features/auth/logincontroller.h"
#include "features/auth/loopbackserver.h"
#include "messagecapture.h"
#include "rawhttp.h"
#include "testenvironment.h"
#include "ui/assets.h"
#include "ui/navigator.h"
#include "ui/urlopener.h"

#include <QCoroAbstractSocket>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Listening on port 0 makes the system choose an unused port. The probe closes when it goes out of
// scope, so the port can be bound again as soon as the caller has the number.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

using RawHttp::exchange;
using RawHttp::statusLine;

// Gives the title of the first embed of each post, in the order the emulator lists them. A post
// without that path yields an empty string rather than being skipped, so an unexpected post still
// shows up in a comparison.
QStringList webhookTitles(BackendEmulator &emulator)
{
    QStringList titles;
    for (const QJsonValue &post : emulator.webhooks())
        titles.append(post[u"body"_s][u"embeds"_s][0][u"title"_s].toString());
    return titles;
}

} // namespace

class GoogleSignInTest : public QObject
{
    Q_OBJECT

    BackendEmulator m_emulator;
    // Stands in for the program's directory: it holds the .env file, the diagnostics marker and
    // the local log. It outlives single tests, so what one test writes there stays until init() or
    // another test replaces it.
    QTemporaryDir m_dir;
    std::unique_ptr<FakePlatformFacts> m_facts;
    FakeBrowser m_browser;

    // .env with the endpoint, the webhooks and, when given, the consent endpoint.
    void writeEnvironment(const QString &authUrl)
    {
        // Truncating matters because the same file is rewritten for every test: a GOOGLE_AUTH_URL
        // line from an earlier call must not survive a call with an empty authUrl.
        QFile file(m_dir.filePath(u".env"_s));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The three-argument arg() fills the markers in a single pass, so a sequence such as %2
        // inside one of the URLs is not taken for a marker.
        QString text = u"API_URL_PROD=%1\nGOOGLE_CLIENT_ID_PROD=e2e-client.apps.googleusercontent.com\n"
                       "DISCORD_WEBHOOK_AVISO=%2\nDISCORD_WEBHOOK_ERRO=%3\n"_s.arg(
                           m_emulator.graphqlUrl().toString(), m_emulator.webhookUrl(u"aviso"_s).toString(),
                           m_emulator.webhookUrl(u"erro"_s).toString());
        // Leaving the line out, rather than writing an empty value, is what lets a test see the
        // default consent endpoint.
        if (!authUrl.isEmpty())
            text += u"GOOGLE_AUTH_URL="_s + authUrl + u'\n';
        // The file has to be closed before load() reads the directory, since the text may still
        // sit in the buffer until then. The gateways are reset last, so that none made under the
        // previous settings is kept.
        file.write(text.toUtf8());
        file.close();
        Environment::instance().load(m_dir.path());
        GraphQLGateway::resetAllForTesting();
    }

    // The switch is the mere presence of an empty marker file in the directory that
    // FakePlatformFacts reports as the executable's. Turning it off when the file is already
    // absent does nothing.
    void setDiagnostics(bool on)
    {
        const QString marker = m_dir.filePath(u"mostraloglocal"_s);
        if (on) {
            QFile file(marker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QFile::remove(marker);
        }
    }

    // Picks a new port on each call and gives the same number to the fake browser. Call it once
    // per test and pass that result on: a second call would leave the browser pointing at a port
    // the controller does not use. The waits are short so that a failing attempt ends quickly;
    // tests with other needs change the returned copy before handing it to the controller.
    GoogleSignIn::Loopback shortLoopback()
    {
        GoogleSignIn::Loopback loopback;
        loopback.port = freePort();
        loopback.wait = 3s;
        loopback.closePause = 50ms;
        m_browser.port = loopback.port;
        return loopback;
    }

    // The marker text tells a key that was never stored from one stored with an empty value.
    static QString stored(const QString &key) { return PreferencesStore::instance().value(key, u"<absent>"_s); }

private Q_SLOTS:
    // Runs once, before the first init(). The emulator has to be up by then, because init() writes
    // its URLs into the .env file.
    void initTestCase()
    {
        QVERIFY2(m_emulator.start(), qPrintable(m_emulator.errorString()));
        m_facts = std::make_unique<FakePlatformFacts>();
        m_facts->exeDir = m_dir.path();
        // The build's copy of the asset bundle, with the pages and their images.
        Assets::setDirForTesting(QCoreApplication::applicationDirPath() + u"/assets"_s);
        // UrlOpener gets the address of the member. init() assigns a new FakeBrowser into that
        // same object, so the registration holds for the whole run.
        UrlOpener::setBackend(&m_browser);
    }

    // The browser is a member of the test object, so the opener has to let go of it before that
    // object is destroyed.
    void cleanupTestCase() { UrlOpener::setBackend(nullptr); }

    // Qt Test calls this before each test function and before each data row, so rows of the same
    // table do not see one another's stored session, requests or browser settings.
    void init()
    {
        // Sends the consent step to the emulator. Without this setting the sign-in would build a
        // URL on Google's own endpoint.
        writeEnvironment(m_emulator.baseUrl().toString() + u"/o/oauth2/v2/auth"_s);
        QVERIFY(BackendSetup::startClean(m_emulator));
        setDiagnostics(false);
        m_browser = FakeBrowser();
    }

    // The expected URLs are compared whole, so the order of the parameters is fixed as well as
    // their encoding.
    void authorizationUrl_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("redirectUri");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("expected");

        QTest::newRow("production") << u"123-abc.apps.googleusercontent.com"_s << u"http://localhost:8080"_s
                                    << u"Zm9v-_x"_s
                                    << u"https://accounts.google.com/o/oauth2/v2/auth?client_id=123-abc.apps."
                                       "googleusercontent.com&redirect_uri=http%3A%2F%2Flocalhost%3A8080&response_"
                                       "type=code&scope=email+profile+openid&access_type=offline&prompt=consent&"
                                       "state=Zm9v-_x"_s;
        QTest::newRow("no client id")
            << QString() << u"http://localhost:8080"_s << u"s"_s
            << u"https://accounts.google.com/o/oauth2/v2/auth?client_id=&redirect_uri=http%3A%2F%2Flocalhost%3A8080&"
               "response_type=code&scope=email+profile+openid&access_type=offline&prompt=consent&state=s"_s;
        // Shows form-style encoding: "a b&c=d/é~" becomes "a+b%26c%3Dd%2F%C3%A9~". The space turns
        // into a plus, é into its two UTF-8 bytes, and the tilde stays as it is. An unescaped & or
        // = would split the client id into further parameters.
        QTest::newRow("characters that need encoding")
            << u"a b&c=d/é~"_s << u"http://localhost:8080"_s << u"s"_s
            << u"https://accounts.google.com/o/oauth2/v2/auth?client_id=a+b%26c%3Dd%2F%C3%A9~&redirect_uri=http%3A%"
               "2F%2Flocalhost%3A8080&response_type=code&scope=email+profile+openid&access_type=offline&prompt="
               "consent&state=s"_s;
    }

    void authorizationUrl()
    {
        QFETCH(QString, clientId);
        QFETCH(QString, redirectUri);
        QFETCH(QString, state);
        QFETCH(QString, expected);
        QCOMPARE(GoogleSignIn::authorizationUrl(QString::fromLatin1(GoogleSignIn::DefaultAuthEndpoint), clientId,
                                                redirectUri, state),
                 expected);
    }

    // Two calls must differ, and the value must be 43 characters of the URL-safe Base64 alphabet
    // without padding, the length that 32 bytes take in that form. Such a value passes through a
    // query string without escaping.
    void stateIsFreshAndUnguessable()
    {
        const QString a = GoogleSignIn::newState();
        const QString b = GoogleSignIn::newState();
        QVERIFY(a != b);
        QVERIFY(QRegularExpression(u"^[A-Za-z0-9_-]{43}$"_s).match(a).hasMatch());
    }

    void theConsentEndpointIsASetting()
    {
        // Absent from the file: Google's own endpoint, with the redirect on the loopback port.
        writeEnvironment(QString());
        // The browser refuses to open, so nothing goes out to the real endpoint, yet the URL it
        // was asked for is still recorded in opened.
        m_browser.mode = FakeBrowser::CannotOpen;
        LoginController controller;
        controller.setGoogleLoopback(shortLoopback());
        awaitTask(controller.signInWithGoogleTask());
        QCOMPARE(m_browser.opened.size(), 1);
        // The fully encoded form keeps the percent escapes, which the comparison needs. With port
        // 50123, for instance, the redirect must read http%3A%2F%2Flocalhost%3A50123. The check
        // stops at "state=" because the value after it changes with each attempt.
        const QString url = m_browser.opened.first().toString(QUrl::FullyEncoded);
        const QString port = QString::number(m_browser.port);
        QVERIFY2(url.startsWith(u"https://accounts.google.com/o/oauth2/v2/auth?client_id=e2e-client.apps."
                                "googleusercontent.com&redirect_uri=http%3A%2F%2Flocalhost%3A"_s
                                + port
                                + u"&response_type=code&scope=email+profile+openid&access_type=offline&"
                                  "prompt=consent&state="_s),
                 qPrintable(url));
    }

    void pages()
    {
        // An address full of markup: the page has to show it as text, so <, >, & and the double
        // quotes must come out as entities.
        const QString email = uR"(<b onclick="x">ana</b>&co@example.com)"_s;
        const QString success = QString::fromUtf8(GoogleSignIn::page(GoogleSignIn::Page::Success, email));
        const QString error = QString::fromUtf8(GoogleSignIn::page(GoogleSignIn::Page::Error));
        QVERIFY(success.contains(u"&lt;b onclick=&quot;x&quot;&gt;ana&lt;/b&gt;&amp;co@example.com"_s));
        QVERIFY(!success.contains(u"<b onclick"_s));
        // A leftover "{{" would mean that a placeholder in the template was not filled in.
        QVERIFY(!success.contains(u"{{"_s) && !error.contains(u"{{"_s));

        // Collects the Base64 payload of each PNG embedded in a page, to be compared with the
        // asset files themselves.
        const auto inlined = [](const QString &page) {
            QStringList images;
            QRegularExpression dataUri(u"data:image/png;base64,([A-Za-z0-9+/=]+)"_s);
            for (const QRegularExpressionMatch &match : dataUri.globalMatch(page))
                images.append(match.captured(1));
            return images;
        };
        // Gives an empty string when the file cannot be read. The pattern above needs at least one
        // character, so an empty string is never among the collected images and a missing asset
        // makes the checks below fail.
        const auto encoded = [](const QString &name) {
            QFile file(QCoreApplication::applicationDirPath() + u"/assets/html/"_s + name);
            return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toBase64()) : QString();
        };
        const QStringList successImages = inlined(success);
        const QStringList errorImages = inlined(error);
        for (const QString &name : {u"success.png"_s, u"orvologo.png"_s, u"orvologorodape.png"_s, u"iconsuccess.png"_s,
                                    u"facebook.png"_s, u"instagram.png"_s, u"linkedin.png"_s, u"x.png"_s})
            QVERIFY2(successImages.contains(encoded(name)), qPrintable(name));
        for (const QString &name : {u"imgeerror.png"_s, u"error.png"_s, u"orvologo.png"_s, u"x.png"_s})
            QVERIFY2(errorImages.contains(encoded(name)), qPrintable(name));
        QVERIFY(!errorImages.contains(encoded(u"success.png"_s)));

        // The temporary directory has no page templates, so building a page must throw instead of
        // giving back an empty one. The real bundle is put back afterwards because the later tests
        // serve pages from it.
        Assets::setDirForTesting(m_dir.path());
        QVERIFY_THROWS_EXCEPTION(AppError, GoogleSignIn::page(GoogleSignIn::Page::Error));
        Assets::setDirForTesting(QCoreApplication::applicationDirPath() + u"/assets"_s);
    }

    // Each row sends the raw requests in "before", then the redirect altered as "bend" says.
    // oauthRequests tells how far the attempt got: 0 when the redirect itself was turned down, so
    // that its code was not exchanged, and 1 when the backend was asked.
    void redirects_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QList<QByteArray>>("before");
        QTest::addColumn<QList<QByteArray>>("beforeAnswers"); // status lines
        QTest::addColumn<QString>("bend");                    // how the redirect is changed
        QTest::addColumn<QString>("message");                 // empty: signed in
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<int>("oauthRequests");

        const QStringList none;
        const QStringList refused = {u"⚠️ Google Login: Resposta inválida do Google"_s,
                                     u"⚠️ Google Login: Cancelado pelo usuário"_s};
        const QString cancelled = u"Login cancelado pelo usuário."_s;
        QTest::newRow("code") << u"demo"_s << QList<QByteArray>() << QList<QByteArray>() << QString() << QString()
                              << none << 1;
        QTest::newRow("code and error: the code wins")
            << u"demo"_s << QList<QByteArray>() << QList<QByteArray>() << u"add error"_s << QString() << none << 1;
        QTest::newRow("favicon first") << u"demo"_s << QList<QByteArray>{"GET /favicon.ico HTTP/1.1\r\n\r\n"}
                                       << QList<QByteArray>{"HTTP/1.1 404 Not Found"} << QString() << QString() << none
                                       << 1;
        // The first request needs its explicit length of 4 because it ends in a zero byte, which
        // would otherwise end the string early. The second has a request line of 9017 bytes. Both
        // must get an error status and leave the server waiting for the real redirect.
        QTest::newRow("junk and an oversized line first")
            << u"demo"_s
            << QList<QByteArray>{QByteArray("\x16\x03\x01\x00", 4), "GET /?" + QByteArray(9000, 'x') + " HTTP/1.1\r\n"}
            << QList<QByteArray>{"HTTP/1.1 400 Bad Request", "HTTP/1.1 414 URI Too Long"} << QString() << QString()
            << none << 1;
        QTest::newRow("consent refused") << u"google-denied"_s << QList<QByteArray>() << QList<QByteArray>()
                                         << QString() << cancelled << refused << 0;
        QTest::newRow("neither code nor error")
            << u"demo"_s << QList<QByteArray>() << QList<QByteArray>() << u"drop code"_s << cancelled << refused << 0;
        QTest::newRow("code without state")
            << u"demo"_s << QList<QByteArray>() << QList<QByteArray>() << u"drop state"_s << cancelled << refused << 0;
        // A state other than the one this attempt generated is handled just like a missing one:
        // the user sees a cancelled login and the backend gets no oauthSignInMutation.
        QTest::newRow("code with another state")
            << u"demo"_s << QList<QByteArray>() << QList<QByteArray>() << u"forge state"_s << cancelled << refused << 0;
        // Here the state is right and the code is not, so the exchange does take place and it is
        // the backend that refuses. That is why the first report differs from the other refusals
        // and one request is counted.
        QTest::newRow("code refused by the backend")
            << u"demo"_s << QList<QByteArray>() << QList<QByteArray>() << u"forge code"_s << cancelled
            << QStringList{u"🔴 Google Login: Erro crítico no processamento local"_s,
                           u"⚠️ Google Login: Cancelado pelo usuário"_s}
            << 1;
    }

    void redirects()
    {
        QFETCH(QString, scenario);
        QFETCH(QList<QByteArray>, before);
        QFETCH(QList<QByteArray>, beforeAnswers);
        QFETCH(QString, bend);
        QFETCH(QString, message);
        QFETCH(QStringList, reports);
        QFETCH(int, oauthRequests);
        // init() has already started a clean backend; this second start selects the row's
        // scenario. The spy and the capture come after it, so they see the sign-in alone.
        QVERIFY(BackendSetup::startClean(m_emulator, scenario));
        QSignalSpy navigation(Navigator::appNavigatorKey(), &Navigator::replaceRequested);
        MessageCapture capture;

        LoginController controller;
        controller.setGoogleLoopback(shortLoopback());
        m_browser.before = before;
        QString sentCode;
        // Runs on the redirect's query just before the browser sends it. An empty or unknown bend
        // leaves the query as it was. The lambda refers to locals of this function, so it must not
        // run after the test returns; waiting for done below and the new browser from init() see
        // to that.
        m_browser.bend = [&](QUrlQuery &query) {
            sentCode = query.queryItemValue(u"code"_s);
            if (bend == u"add error"_s)
                query.addQueryItem(u"error"_s, u"access_denied"_s);
            else if (bend == u"drop code"_s)
                query.removeAllQueryItems(u"code"_s);
            else if (bend == u"drop state"_s)
                query.removeAllQueryItems(u"state"_s);
            else if (bend == u"forge state"_s) {
                query.removeAllQueryItems(u"state"_s);
                query.addQueryItem(u"state"_s, u"forjado"_s);
            } else if (bend == u"forge code"_s) {
                query.removeAllQueryItems(u"code"_s);
                query.addQueryItem(u"code"_s, u"4/inventado"_s);
                // The log check further down has to look for the code that was really sent, which
                // is now the invented one.
                sentCode = u"4/inventado"_s;
            }
        };
        // A typed address that differs from the Google account's. It must be gone from the field
        // after the attempt, whatever the outcome, and must not be the one shown or stored.
        controller.setEmailField(u"digitado@example.com"_s);
        awaitTask(controller.signInWithGoogleTask());
        // The controller's task and the browser's side end separately, so the browser may still be
        // reading the page when awaitTask() returns. The answers are complete once done is set.
        QTRY_VERIFY(m_browser.done);

        QCOMPARE(controller.emailField(), QString());
        // One answer for each earlier request plus one for the redirect. With the two junk
        // requests, for example, there must be three.
        QCOMPARE(m_browser.answers.size(), before.size() + 1);
        for (int i = 0; i < beforeAnswers.size(); ++i)
            QCOMPARE(statusLine(m_browser.answers.at(i)), beforeAnswers.at(i));
        const QByteArray page = m_browser.answers.last();
        // The browser gets status 200 for a failed login too; the outcome is told by the text of
        // the page.
        QCOMPARE(statusLine(page), QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(page.contains("content-type: text/html; charset=utf-8"));
        QCOMPARE(m_emulator.requests(u"oauthSignInMutation"_s).size(), oauthRequests);
        QCOMPARE(webhookTitles(m_emulator), reports);
        // The one-time code never reaches a log.
        QVERIFY(!sentCode.isEmpty() || bend == u"drop code"_s || scenario == u"google-denied"_s);
        if (!sentCode.isEmpty())
            QVERIFY(!capture.joined().contains(sentCode));
        QVERIFY(capture.contains(u"[AuthCode] Servidor fechado"_s));
        QCOMPARE(controller.callbackServer(), nullptr);

        // An empty message marks a row that must end signed in. The rest of the function is for
        // the failures, where nothing may be stored and no navigation may happen.
        if (message.isEmpty()) {
            QVERIFY(page.contains("Login concluído"));
            QVERIFY(page.contains("ana.ribeiro@example.com")); // the backend's address, not the typed one
            QCOMPARE(stored(u"email"_s), u"ana.ribeiro@example.com"_s);
            QCOMPARE(stored(u"print_checkin"_s), u"true"_s);
            QCOMPARE(navigation.size(), 1);
            QCOMPARE(navigation.first().first().toString(), u"HomePage"_s);
            QCOMPARE(controller.state(), LoginController::LoginIdle);
            return;
        }
        QVERIFY(page.contains("Login não concluído"));
        QCOMPARE(controller.state(), LoginController::LoginFailed);
        QCOMPARE(controller.errorMessage(), message);
        QCOMPARE(stored(u"email"_s), u"<absent>"_s);
        QCOMPARE(navigation.size(), 0);
    }

    // The consent page hands the code to whoever answers on the port: by the time the browser is sent
    // there, both loopback addresses are the program's.
    void theBrowserOpensOnlyOnceBothAddressesAreOurs()
    {
        LoginController controller;
        const GoogleSignIn::Loopback loopback = shortLoopback();
        controller.setGoogleLoopback(loopback);
        QSignalSpy navigation(Navigator::appNavigatorKey(), &Navigator::replaceRequested);
        QStringList freeAtOpen;
        // Called when the browser is asked to open the page. It tries to listen on the port at
        // each loopback address in turn; a successful listen means that the address was still
        // free, and its name goes into the list. The list must therefore end up empty.
        m_browser.atOpen = [&](const QUrl &) {
            for (const auto side : {QHostAddress::LocalHost, QHostAddress::LocalHostIPv6}) {
                QTcpServer intruder;
                if (intruder.listen(QHostAddress(side), loopback.port))
                    freeAtOpen.append(intruder.serverAddress().toString());
            }
        };
        awaitTask(controller.signInWithGoogleTask());
        QTRY_VERIFY(m_browser.done);
        QCOMPARE(m_browser.opened.size(), 1);
        QCOMPARE(freeAtOpen, QStringList());
        QCOMPARE(navigation.size(), 1);
    }

    void failuresBeforeTheRedirect_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<bool>("browserAsked");
        // Two reports are expected: one for the browser that did not open and one for the attempt
        // that failed because of it. browserAsked is still true, since the request to open it was
        // made.
        QTest::newRow("browser cannot be opened")
            << u"no browser"_s << u"Erro ao autenticar com o Google"_s
            << QStringList{u"🔴 Google Login: Falha ao abrir navegador"_s, u"🔴 Google Login: Erro inesperado"_s}
            << u"[GoogleLogin] Falha ao abrir o navegador"_s << true;
        // Another program on either side of the port would get the browser's redirect, code included:
        // the attempt ends before any browser is asked to go there.
        QTest::newRow("IPv4 side of the port taken")
            << u"IPv4 port taken"_s << u"Erro ao autenticar com o Google"_s
            << QStringList{u"🔴 Google Login: Erro inesperado"_s}
            << u"[GoogleLogin][Erro] Exception: Não foi possível iniciar o servidor local"_s << false;
        QTest::newRow("IPv6 side of the port taken")
            << u"IPv6 port taken"_s << u"Erro ao autenticar com o Google"_s
            << QStringList{u"🔴 Google Login: Erro inesperado"_s}
            << u"[GoogleLogin][Erro] Exception: Não foi possível iniciar o servidor local"_s << false;
        QTest::newRow("no request in time")
            << u"silent browser"_s << u"Login cancelado pelo usuário."_s
            << QStringList{u"⚠️ Google Login: Timeout de autenticação"_s,
                           u"⚠️ Google Login: Cancelado pelo usuário"_s}
            << u"[AuthCode] Tempo limite atingido. Login cancelado ou não concluído."_s << true;
    }

    void failuresBeforeTheRedirect()
    {
        QFETCH(QString, situation);
        QFETCH(QString, message);
        QFETCH(QStringList, reports);
        QFETCH(QString, logLine);
        QFETCH(bool, browserAsked);
        MessageCapture capture;
        LoginController controller;
        GoogleSignIn::Loopback loopback = shortLoopback();
        // The row with the silent browser has to run into the time limit, so the limit is cut from
        // 3 seconds to 300 milliseconds.
        loopback.wait = 300ms;
        controller.setGoogleLoopback(loopback);
        QSignalSpy noBrowser(&controller, &LoginController::browserNotOpened);
        // Must be listening before the sign-in starts, and stays in scope until the end so that
        // the port is held for the whole attempt. In the rows without a taken port it never
        // listens.
        QTcpServer occupant;
        if (situation == u"IPv4 port taken"_s)
            QVERIFY(occupant.listen(QHostAddress(QHostAddress::LocalHost), loopback.port));
        // The order of the conditions matters: listen() is called in the IPv6 row alone, and the
        // row is skipped if the address cannot be bound.
        if (situation == u"IPv6 port taken"_s
            && !occupant.listen(QHostAddress(QHostAddress::LocalHostIPv6), loopback.port))
            QSKIP("this machine has no IPv6 on loopback");
        // A browser asked to open follows the consent to the port, where an occupant would take it.
        m_browser.mode = situation == u"no browser"_s ? FakeBrowser::CannotOpen
            : situation == u"silent browser"_s        ? FakeBrowser::Nothing
                                                      : FakeBrowser::Follow;

        awaitTask(controller.signInWithGoogleTask());

        QCOMPARE(controller.state(), LoginController::LoginFailed);
        QCOMPARE(controller.errorMessage(), message);
        QCOMPARE(webhookTitles(m_emulator), reports);
        QVERIFY2(capture.contains(logLine), qPrintable(capture.joined()));
        QCOMPARE(controller.callbackServer(), nullptr);
        QCOMPARE(m_browser.opened.size(), browserAsked ? 1 : 0);
        // The waiting card goes when no browser shows the consent page.
        QCOMPARE(noBrowser.size(), situation == u"silent browser"_s ? 0 : 1);
        // A pending connection here would mean that a browser had been sent to the other program's
        // port.
        QVERIFY(!occupant.hasPendingConnections());
        // Where no occupant holds the port, the test binds it again to prove that the failed
        // attempt released it. With an occupant this would fail for a reason that has nothing to
        // do with the sign-in.
        if (!occupant.isListening()) {
            QTcpServer again; // the port was given back
            QVERIFY(again.listen(QHostAddress(QHostAddress::LocalHost), loopback.port));
        }
    }

    // Both attempts use the same port, so the first server has to release it before the second can
    // listen there.
    void secondAttemptClosesTheFirst()
    {
        MessageCapture capture;
        LoginController controller;
        const GoogleSignIn::Loopback loopback = shortLoopback();
        controller.setGoogleLoopback(loopback);
        QSignalSpy states(&controller, &LoginController::stateChanged);
        QSignalSpy navigation(Navigator::appNavigatorKey(), &Navigator::replaceRequested);

        m_browser.mode = FakeBrowser::Nothing;
        // Started without waiting for its end, because with a silent browser it would last until
        // the time limit. The test goes on as soon as the server exists.
        controller.signInWithGoogle();
        QTRY_VERIFY(controller.callbackServer());
        LoopbackServer *first = controller.callbackServer();

        // "Voltar", then the button again: the first server goes, the second one takes the redirect.
        m_browser.mode = FakeBrowser::Follow;
        controller.signInWithGoogle();
        // Checked right after the call, with no turn of the event loop between: the old server
        // must be closed and the new one in place by the time signInWithGoogle() returns.
        QVERIFY(
            capture.contains(u"[AuthCode] Fechando servidor anterior na porta "_s + QString::number(loopback.port)));
        QVERIFY(controller.callbackServer() && controller.callbackServer() != first);
        // The first attempt ends as a cancelled login and accounts for the one state change seen
        // here. It must not stop the second attempt, which goes on to store the account and
        // navigate.
        QTRY_COMPARE(states.size(), 1);
        QCOMPARE(controller.errorMessage(), u"Login cancelado pelo usuário."_s);
        QTRY_VERIFY(m_browser.done);
        QTRY_COMPARE(navigation.size(), 1);
        QCOMPARE(stored(u"email"_s), u"ana.ribeiro@example.com"_s);
        QCOMPARE(statusLine(m_browser.answers.last()), QByteArray("HTTP/1.1 200 OK"));
        QVERIFY(m_browser.answers.last().contains("Login concluído"));
        // One closing line for each of the two servers.
        QTRY_COMPARE(capture.lines().filter(u"[AuthCode] Servidor fechado"_s).size(), 2);
        QCOMPARE(controller.callbackServer(), nullptr);
    }

    void aFloodOfJunkDoesNotStopTheRedirect()
    {
        LoginController controller;
        GoogleSignIn::Loopback loopback = shortLoopback();
        // A thousand junk connections take time, so the limit is raised from 3 to 60 seconds; the
        // test is about the redirect getting through, not about speed.
        loopback.wait = 60s;
        controller.setGoogleLoopback(loopback);
        m_browser.junkConnections = 1000;
        QSignalSpy navigation(Navigator::appNavigatorKey(), &Navigator::replaceRequested);
        awaitTask(controller.signInWithGoogleTask());
        QTRY_VERIFY(m_browser.done);
        QVERIFY(m_browser.answers.last().contains("Login concluído"));
        QCOMPARE(navigation.size(), 1);
        QCOMPARE(stored(u"email"_s), u"ana.ribeiro@example.com"_s);
    }

    void diagnostics_data()
    {
        QTest::addColumn<bool>("switchOn");
        QTest::newRow("switch off") << false;
        QTest::newRow("switch on") << true;
    }

    void diagnostics()
    {
        QFETCH(bool, switchOn);
        setDiagnostics(switchOn);
        MessageCapture capture;
        LoginController controller;
        controller.setGoogleLoopback(shortLoopback());
        // Leaves the click in the trail. It is called apart from the sign-in, which does not go
        // through the button here.
        controller.googleButtonPressed();
        awaitTask(controller.signInWithGoogleTask());
        QTRY_VERIFY(m_browser.done);

        const QStringList expected = switchOn
            ? QStringList{u"✅ Google Login: Autenticação concluída"_s,
                          u"✅ Google Login: Navegação para HomePage executada"_s,
                          u"🌐 Google Login: Servidor Local Ativo"_s, u"🔄 Google Login: Fluxo Iniciado"_s}
            : QStringList();
        QStringList titles;
        // The posts may arrive in any order and after the task has ended, so the titles are
        // fetched and sorted anew on each poll until they match. The expected list is therefore
        // written in sorted order. With the switch off a successful login must have posted
        // nothing.
        if (switchOn)
            QTRY_COMPARE((titles = webhookTitles(m_emulator), titles.sort(), titles), expected);
        else
            QCOMPARE(webhookTitles(m_emulator), expected);
        QCOMPARE(capture.contains(u"[Trail] Clicou no botão Google Login"_s), switchOn);

        // The main path's developer-log lines, in order.
        const QStringList wanted = {
            u"[GoogleLogin] Iniciando processo de login com Google"_s,
            u"[GoogleLogin] DataSource inicializado"_s,
            u"[GoogleLogin] URL de autenticação montada: "_s + m_emulator.baseUrl().toString(),
            u"[AuthCode] Servidor iniciado em http://127.0.0.1:"_s,
            u"[GoogleLogin] Tentando abrir navegador..."_s,
            u"[GoogleLogin] Navegador aberto com sucesso"_s,
            u"[GoogleLogin] Aguardando código de autenticação..."_s,
            u"[AuthCode] Código recebido"_s,
            u"[AuthCode] Dados do usuário Google: "_s,
            u"[AuthCode] Página de sucesso enviada ao navegador ("_s,
            u"[AuthCode] Persistindo dados: id="_s,
            u"[PersistUser] Recebido: id_user="_s,
            u"[AuthCode] Servidor fechado"_s,
            u"Código recebido. Verificando appNavigatorKey..."_s,
            // No window in this test: the warning, and the sign-in goes on.
            u"[GoogleLogin] Aviso: não foi possível focar/maximizar a janela: "_s,
        };
        const QStringList lines = capture.lines();
        // Walks the log once, moving forward to the first line that contains each wanted text.
        // Other lines may lie between: with the log A, x, B and the wanted texts A and B, the
        // position goes from 0 to 2. A text that appears only before the current position counts
        // as missing.
        qsizetype at = 0;
        for (const QString &line : wanted) {
            while (at < lines.size() && !lines.at(at).contains(line))
                ++at;
            QVERIFY2(at < lines.size(), qPrintable(u"missing or out of order: "_s + line));
        }
        // The success line ends with the size of the page, which is not fixed here, so just its
        // ending is checked.
        QVERIFY(capture.contains(u" bytes)"_s));
        // The local log, when on, never holds the code either.
        QFile localLog(m_dir.filePath(u"orvo_erro_log.txt"_s));
        if (switchOn && localLog.open(QIODevice::ReadOnly))
            QVERIFY(!localLog.readAll().contains("code="));
    }
};

// Runs the tests under QCoreApplication, without a GUI. The event loop that the sockets and timers
// need is there, but there is no window, hence the expected warning about focusing it.
QTEST_GUILESS_MAIN(GoogleSignInTest)
#include "googlesignintest.moc"
