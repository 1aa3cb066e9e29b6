/*
 * Checks the GraphQL gateway from the outside: what it sends, how it sorts the answers into data,
 * backend errors and network failures, and how it keeps the session cookie on disk. Requests go
 * through a DataSource to a backend emulator, or to a small HTTP server where a test needs an
 * answer the emulator does not give. The tests then look at the GraphQLResult, at what the server
 * received, at the cookie folder and at the webhook posts. Gateways and cookies are shared by the
 * whole process, so init points everything back at the emulator and starts clean before each test
 * and data row.
 */
#include "core/backend/graphqlgateway.h"
#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/apperror.h"
#include "core/backend/persistentcookiejar.h"
#include "core/config/environment.h"
#include "fakeplatformfacts.h"
#include "messagecapture.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkCookie>
#include <QSet>
#include <QSslKey>
#include <QSslServer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// Files of this process may grow to a few bytes only while it lives, as on a full disk: a write past
// the limit fails (EFBIG) instead of raising a signal.
class FileSizeLimit
{
public:
    // Lowers only the soft limit and leaves the hard one as it was, since a process without
    // privileges could not raise that again afterwards. The limit holds for each file the process
    // writes, not just the cookie file, so the object should live for a few lines only.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the signal handler comes back. In the other order, a write
    // between the two calls could still go past the limit and end the process.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    // A copy would put the old limit and handler back a second time, perhaps while another limit
    // is in force.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

// One cookie as the jar writes it to its file.
QByteArray storedCookie(const QByteArray &name, const QByteArray &value)
{
    QNetworkCookie cookie(name, value);
    // The test servers answer on this host. With another domain the jar would not send the cookie
    // to them, and the checks on the request header would prove nothing.
    cookie.setDomain(u"127.0.0.1"_s);
    cookie.setPath(u"/"_s);
    return cookie.toRawForm(QNetworkCookie::Full) + '\n';
}

// The operation names in these three texts (CheckUserProvider, signIn, ValidateUser) are the ones
// the tests hand to requests() and injectFault(), so renaming one here means renaming it there
// too.
const QString CheckUserProvider = u"query CheckUserProvider($email: String!) {\n"
                                  "  user_email_check(email: $email) {\n    email\n    first_name\n    provider\n"
                                  "    account_status\n  }\n}"_s;
const QString SignIn = u"mutation signIn($input: SessionSignInInput!) {\n  sign_in(input: $input) {\n"
                       "    ... on User { id email first_name last_name }\n"
                       "    ... on ValidationErrors { errors }\n  }\n}"_s;
const QString ValidateUser = u"query ValidateUser($userID: String!) { user(id: $userID) { id __typename } }"_s;

} // namespace

// One emulator serves the whole run. The helpers below each build and initialise a new DataSource,
// as separate parts of the program would, so what carries over from call to call is the state of
// the gateways behind them and the cookie folder.
class GraphQLGatewayTest : public QObject
{
    Q_OBJECT

    BackendEmulator m_emulator;
    // Serves both as the folder of the executable, where the log and its marker file lie, and as
    // the one the environment is loaded from. It lasts for the whole run, so a test that leaves a
    // file here leaves it for the next.
    QTemporaryDir m_dir;
    std::unique_ptr<FakePlatformFacts> m_facts;

    // Only the API address changes. The webhooks stay with the emulator, so a report sent while a
    // test talks to another server can still be read there.
    void loadEnvironment(const QString &apiUrl)
    {
        QVERIFY(BackendSetup::pointAt(m_dir.path(), apiUrl, m_emulator.webhookUrl(u"aviso"_s).toString(),
                                      m_emulator.webhookUrl(u"erro"_s).toString()));
    }

    // Takes the e-mail and password from the emulator's own account, so they match what it
    // accepts. awaitTask blocks the test until the coroutine is done, and the result can be
    // checked on the next line.
    GraphQLResult signIn(const QString &account = u"demo"_s)
    {
        const QJsonObject user = m_emulator.account(account);
        DataSource source(GraphQLGateway::Kind::SignIn);
        source.init();
        return awaitTask(source.mutate(
            SignIn, {{u"input"_s, QJsonObject{{u"email"_s, user[u"email"_s]}, {u"password"_s, user[u"password"_s]}}}}));
    }

    // Goes through the same kind of gateway as signIn but as a query, which lets a test compare
    // how the two are sent.
    GraphQLResult checkUser()
    {
        DataSource source(GraphQLGateway::Kind::SignIn);
        source.init();
        const QJsonObject variables{{u"email"_s, m_emulator.account(u"demo"_s)[u"email"_s]}};
        return awaitTask(source.query(CheckUserProvider, variables));
    }

    // Uses another kind of gateway than signIn. A session cookie in this request therefore shows
    // that the cookie passes from one gateway to another.
    GraphQLResult validate()
    {
        DataSource source(GraphQLGateway::Kind::SessionValidation);
        source.init();
        return awaitTask(source.query(ValidateUser, {{u"userID"_s, m_emulator.account(u"demo"_s)[u"id"_s]}}));
    }

    // The embed of the webhook post with this title, once it has arrived.
    QJsonObject webhookEmbed(const QString &title)
    {
        for (const QJsonValue &post : m_emulator.webhooks()) {
            const QJsonObject embed = post[u"body"_s][u"embeds"_s][0].toObject();
            if (embed[u"title"_s].toString() == title)
                return embed;
        }
        // An empty object means "not there yet", so callers can ask again inside QTRY_VERIFY until
        // the post arrives.
        return {};
    }

    // The operation must have been received at least once, because last() has no entry to return
    // from an empty list. A request without cookies gives an empty text.
    QString lastCookieHeader(const QString &operation)
    {
        return m_emulator.requests(operation).last()[u"headers"_s][u"cookie"_s].toString();
    }

    static QString cookieFile() { return GraphQLGateway::cookieFolder() + u"cookies.txt"_s; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_emulator.start(), qPrintable(m_emulator.errorString()));
        m_facts = std::make_unique<FakePlatformFacts>();
        m_facts->exeDir = m_dir.path();
    }

    // Runs after a failed test as well, so the short deadline of one row cannot cut off the
    // requests of the next test.
    void cleanup() { GraphQLGateway::setLimitsForTesting(GraphQLGateway::Limits()); }

    void init()
    {
        // One test empties this path to play a system without a documents folder. It has to be
        // back before the environment is loaded and the state is cleaned.
        m_facts->documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        loadEnvironment(m_emulator.graphqlUrl().toString());
        QVERIFY(BackendSetup::startClean(m_emulator));
    }

    void requestIsSentAsTheWireFormatSays()
    {
        DataSource source(GraphQLGateway::Kind::SignIn);
        source.init();
        const QJsonObject variables{{u"email"_s, u"ana.ribeiro@example.com"_s}};
        const GraphQLResult result = awaitTask(source.query(CheckUserProvider, variables));
        QVERIFY(!result.hasException());
        QCOMPARE(result.data[u"user_email_check"_s][u"account_status"_s].toString(), u"ACTIVE"_s);

        const QJsonObject received = m_emulator.requests().last().toObject();
        QCOMPARE(received[u"method"_s].toString(), u"POST"_s);
        QCOMPARE(received[u"path"_s].toString(), u"/graphql"_s);
        QCOMPARE(received[u"headers"_s][u"accept"_s].toString(), u"*/*"_s);
        QCOMPARE(received[u"headers"_s][u"content-type"_s].toString(), u"application/json"_s);
        // init left no cookies, so the header must be missing altogether and not merely empty.
        QVERIFY(!received[u"headers"_s].toObject().contains(u"cookie"_s));
        QCOMPARE(received[u"body"_s].toString().toUtf8(), GraphQLGateway::requestBody(CheckUserProvider, variables));
        // Compared as bytes, so the order of the members counts: operationName, variables, query.
        // A QJsonObject would sort its keys and put query before variables.
        QCOMPARE(GraphQLGateway::requestBody(u"{ x }"_s, {{u"a"_s, 1}}),
                 QByteArray(R"({"operationName":null,"variables":{"a":1},"query":"{ x }"})"));
    }

    void sessionCookieIsSharedAndSurvivesARestart()
    {
        QVERIFY(!signIn().hasException());
        QVERIFY(QFile::exists(cookieFile()));

        // The cookie came in through the sign-in gateway and goes out through the validation one,
        // both within the same process.
        GraphQLResult result = validate();
        QVERIFY(!result.hasException());
        QVERIFY(result.data[u"user"_s].isObject());
        QVERIFY(lastCookieHeader(u"ValidateUser"_s).contains(u"_orvo_session="_s));

        // A new process starts with fresh gateways that only have the cookie folder.
        GraphQLGateway::resetAllForTesting();
        // The cookie can only come from the file now, since the gateways that held it in memory
        // are gone.
        result = validate();
        QVERIFY(result.data[u"user"_s].isObject());
        QVERIFY(lastCookieHeader(u"ValidateUser"_s).contains(u"_orvo_session="_s));

        const QFileInfo folder(GraphQLGateway::cookieFolder());
        // The mask leaves just the read bits of group and others, and none may be set, for the
        // folder or for the file. The owner's bits are not checked.
        QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QCOMPARE(QFileInfo(cookieFile()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
    }

    void numericZoneDatesAreStoredAsGmt()
    {
        // Only the zone is rewritten: "-0000" becomes "GMT" and the rest stays byte for byte. A
        // cookie without an expiry date passes through unchanged.
        QCOMPARE(PersistentCookieJar::repairSetCookie("s=1; Expires=Wed, 30 Dec 2026 10:00:00 -0000; Path=/"),
                 QByteArray("s=1; Expires=Wed, 30 Dec 2026 10:00:00 GMT; Path=/"));
        QCOMPARE(PersistentCookieJar::repairSetCookie("s=1; Path=/"), QByteArray("s=1; Path=/"));

        // The fault is tied to one signIn request, so the validate call at the end gets an
        // ordinary answer.
        QVERIFY(m_emulator.injectFault(u"cookieMinus0000"_s, 1, {{u"operation"_s, u"signIn"_s}}));
        QVERIFY(!signIn().hasException());
        QVERIFY(m_emulator.requests(u"signIn"_s).size() == 1);
        QFile file(cookieFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        // The stored line must carry the repaired date, because the file is what the next start
        // reads.
        QVERIFY2(stored.contains("_orvo_session=") && stored.contains("GMT") && !stored.contains("-0000"),
                 stored.constData());
        QVERIFY(validate().data[u"user"_s].isObject());
    }

    void serverErrorIsANetworkFailure()
    {
        // No operation is named, so the fault strikes the next request, which is the one validate
        // sends.
        QVERIFY(m_emulator.injectFault(u"http500"_s));
        QFile marker(m_dir.filePath(u"mostraloglocal"_s));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        const GraphQLResult result = validate();
        QVERIFY(result.networkFailure);
        // A status of 500 is a failure of the transport: the error list stays empty, and
        // classifyFailure takes its network branch.
        QVERIFY(result.errors.isEmpty());

        try {
            classifyFailure(result, u"Carregar Evento"_s);
            // QFAIL returns from the test function, so the checks after the try block are reached
            // only when the expected exception came.
            QFAIL("a network failure must raise");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), u"Falha de conexão. Verifique sua internet."_s);
        }
        QFile log(m_dir.filePath(u"orvo_erro_log.txt"_s));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("ERRO DE REDE AO Carregar Evento:\nMotivo Técnico (LinkException):\n"));
        // The report travels on its own after classifyFailure has thrown, so its arrival has to be
        // waited for.
        QTRY_COMPARE(m_emulator.webhooks().size(), 1);
        const QJsonObject embed = m_emulator.webhooks().first()[u"body"_s][u"embeds"_s][0].toObject();
        QCOMPARE(embed[u"title"_s].toString(), u"🔴 API Network Error: Carregar Evento"_s);
        QCOMPARE(m_emulator.webhooks().first()[u"path"_s].toString(), u"/webhook/erro"_s);
        // The folder is shared by all the tests, and the marker would otherwise still lie there
        // for those that follow.
        QVERIFY(marker.remove());
    }

    void malformedAnswersAreNetworkFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("count");
        QTest::newRow("not JSON") << u"nonjson"_s << 1;
        // Qt sends a request again once when a kept-alive connection closes under it.
        QTest::newRow("closed connection") << u"close"_s << 2;
        QTest::newRow("neither data nor errors") << u"empty"_s << 1;
    }

    void malformedAnswersAreNetworkFailures()
    {
        QFETCH(QString, fault);
        QFETCH(int, count);
        // The fault has to last for as many requests as the gateway sends. With a count of 1, the
        // second try after a closed connection would be answered and the test would see a success.
        QVERIFY(m_emulator.injectFault(fault, count));
        const GraphQLResult result = validate();
        QVERIFY2(result.networkFailure, qPrintable(result.exceptionText()));
        QVERIFY_THROWS_EXCEPTION(AppError, classifyFailure(result, u"x"_s));
    }

    void closedConnectionBeforeTheAnswer_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("received");
        QTest::addColumn<bool>("fails");
        // The backend may have carried out a mutation whose answer was lost: sending it again would
        // check someone in twice, so the operator sees the failure instead.
        QTest::newRow("mutation: sent once, fails") << u"signIn"_s << 1 << true;
        // Queries keep Qt's quiet second try; this row also shows that the fault does provoke it.
        QTest::newRow("query: sent again, answered") << u"CheckUserProvider"_s << 2 << false;
    }

    void closedConnectionBeforeTheAnswer()
    {
        QFETCH(QString, operation);
        QFETCH(int, received);
        QFETCH(bool, fails);
        // Only the operation under test loses its connection. The validate call further down must
        // go through, as it is the proof that nothing is still on its way.
        QVERIFY(m_emulator.injectFault(u"close"_s, 1, {{u"operation"_s, operation}}));

        const GraphQLResult result = operation == u"signIn"_s ? signIn() : checkUser();

        // Traced for the two rows: signIn reaches the server once, loses its answer and ends as a
        // failure, so 1 is received. CheckUserProvider reaches it, loses the connection, is sent
        // again and answered, so 2 are received and no failure is left.
        QCOMPARE(bool(result.networkFailure), fails);
        if (fails) {
            try {
                classifyFailure(result, u"desfazer check-in"_s);
                QFAIL("a closed connection must raise");
            } catch (const AppError &e) {
                QCOMPARE(e.message(), u"Falha de conexão. Verifique sua internet."_s);
            }
        }
        // One more round trip first, so a late second copy would have arrived by now.
        QVERIFY(!validate().hasException());
        QCOMPARE(m_emulator.requests(operation).size(), received);
    }

    void redirectsAreNotFollowed_data()
    {
        QTest::addColumn<int>("status");
        // With 307 and 308 a client repeats the same method and body at the new address, so
        // following them would pass the password on. With 301, 302 and 303 clients commonly go on
        // with a GET, which would still carry matching cookies.
        QTest::newRow("301") << 301;
        QTest::newRow("302") << 302;
        QTest::newRow("303") << 303;
        QTest::newRow("307") << 307;
        QTest::newRow("308") << 308;
    }

    void redirectsAreNotFollowed()
    {
        QFETCH(int, status);
        TestHttpServer elsewhere;
        elsewhere.setStatus(200);
        // The other server would answer with a valid sign-in. A redirect that was followed would
        // then show up twice, as a result without a failure and as a request received there.
        elsewhere.setBody(R"({"data":{"sign_in":{"__typename":"User","id":"1"}}})");
        TestHttpServer endpoint;
        endpoint.setStatus(status);
        endpoint.setHeader("Location", elsewhere.url(u"/graphql"_s).toEncoded());
        loadEnvironment(endpoint.url(u"/graphql"_s).toString());

        const GraphQLResult result = signIn();

        // The status stands in the failure text, which shows that the redirect itself ended the
        // request and not a lost connection.
        QVERIFY2(result.networkFailure && result.networkFailure->contains(u"statusCode: %1"_s.arg(status)),
                 qPrintable(result.exceptionText()));
        QCOMPARE(endpoint.requests().size(), 1);
        // Makes sure that the request did hold a password, without which the check below would say
        // little.
        QVERIFY(endpoint.requests().first().body.contains("\"password\""));
        // Neither the password nor the cookies went anywhere else.
        QVERIFY(elsewhere.requests().isEmpty());
    }

    void dataAndErrorsTogetherAreABackendError()
    {
        // A session is needed first, so that validate has real data to return beside the injected
        // error.
        QVERIFY(!signIn().hasException());
        QVERIFY(m_emulator.injectFault(u"dataAndErrors"_s, 1, {{u"message"_s, u"Algo deu errado"_s}}));
        const GraphQLResult result = validate();
        QVERIFY(result.hasData);
        QCOMPARE(result.errors.size(), 1);
        // The three kinds of outcome stay apart: this answer has data and one error, and still
        // does not count as a network failure.
        QVERIFY(!result.networkFailure);
        try {
            classifyFailure(result, u"Sincronizar Lista de Participantes"_s);
            QFAIL("errors must raise");
        } catch (const AppError &e) {
            // For a structured error the operator sees the backend's own message, not the fixed
            // text about the connection.
            QCOMPARE(e.message(), u"Algo deu errado"_s);
        }
        QJsonObject embed;
        // The assignment inside the macro is evaluated again at each poll, so when the wait ends
        // embed holds the post that was found.
        QTRY_VERIFY(!(embed = webhookEmbed(u"⚠️ GraphQL Error: Sincronizar Lista de Participantes"_s)).isEmpty());
        // Only the beginning is compared. The detail goes on with the locations, path and
        // extensions of the error, whose text the rows of the next test fix.
        QVERIFY(embed[u"description"_s].toString().startsWith(
            u"Backend retornou um erro estruturado.\n\nMensagem: Algo deu errado\nDetalhe completo: [GraphQLError(message: Algo deu errado, "_s));
    }

    void errorListTextKeepsWhatTheBackendSent_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("text");
        // The extensions are chosen to show what a pass through QJsonObject would lose: zeta
        // before alpha, which it would sort, 2.0 written as sent, and a whole number of twenty
        // digits, which a double cannot hold exactly.
        QTest::newRow("member order and numbers as sent")
            << QByteArray(R"({"errors":[{"message":"Falhou","path":["node","lists",0],)"
                          R"("locations":[{"line":12,"column":3}],)"
                          R"("extensions":{"zeta":1234567,"alpha":1.5,"code":"x","whole":2.0,)"
                          R"("big":98765432109876543210,"nested":{"b":-7,"a":[true,null,"y"]}}}],)"
                          R"("data":null})")
            << u"[GraphQLError(message: Falhou, locations: [ErrorLocation(line: 12, column: 3)], "
               "path: [node, lists, 0], "
               "extensions: {zeta: 1234567, alpha: 1.5, code: x, whole: 2.0, big: 98765432109876543210, "
               "nested: {b: -7, a: [true, null, y]}})]"_s;
        // A part that was not sent prints as null, while an empty object that was sent prints as
        // {}. The second error has both cases side by side.
        QTest::newRow("absent parts")
            << QByteArray(R"({"errors":[{"message":"Só texto"},{"message":"Outro","extensions":{}}]})")
            << u"[GraphQLError(message: Só texto, locations: null, path: null, extensions: null), "
               "GraphQLError(message: Outro, locations: null, path: null, extensions: {})]"_s;
        // A string inside the data contains the text "errors", with quotes, a colon and a bracket.
        // Finding the list by searching for the word would stop there, so the reader has to follow
        // strings and nesting.
        QTest::newRow("errors after data")
            << QByteArray("{\"data\":{\"x\":{\"deep\":[1,{\"y\":\"} \\\"errors\\\": ]\"}]}}, "
                          "\"errors\" : [ {\"message\":\"m\",\"extensions\":{\"b\":1,\"a\":2}} ]}")
            << u"[GraphQLError(message: m, locations: null, path: null, extensions: {b: 1, a: 2})]"_s;
        // The gateway decides on the errors QJsonDocument read, which keeps the last of a repeated key;
        // the report prints those, not the first list.
        QTest::newRow("errors given twice")
            << QByteArray(R"({"errors":[{"message":"a"}],"data":null,"errors":[{"message":"b"},{"message":"c"}]})")
            << u"[GraphQLError(message: b, locations: null, path: null, extensions: null), "
               "GraphQLError(message: c, locations: null, path: null, extensions: null)]"_s;
        // Here too the last value counts, for the message (b) and for the path (x, 1), and each is
        // printed once in its fixed place.
        QTest::newRow("a member given twice in an error")
            << QByteArray(R"({"errors":[{"message":"a","path":["x",0],"message":"b","path":["x",1]}]})")
            << u"[GraphQLError(message: b, locations: null, path: [x, 1], extensions: null)]"_s;
        QTest::newRow("escaped texts")
            << QByteArray("{\"errors\":[{\"message\":\"Campo \\\"nome\\\"\\ninv\\u00e1lido "
                          "\\ud83d\\ude00 \\\\ \\/\",\"extensions\":{\"c\\u00f3digo\":\"\\t\"}}]}")
            << u"[GraphQLError(message: Campo \"nome\"\ninválido 😀 \\ /, locations: null, path: null, "
               "extensions: {código: \t})]"_s;
    }

    void errorListTextKeepsWhatTheBackendSent()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, text);
        TestHttpServer endpoint;
        endpoint.setStatus(200);
        endpoint.setBody(answer);
        loadEnvironment(endpoint.url(u"/graphql"_s).toString());

        const GraphQLResult result = validate();

        // A list of errors without data is still an answer the gateway understood. Were it taken
        // for a network failure, the error list would have nothing to compare.
        QVERIFY2(!result.networkFailure, qPrintable(result.exceptionText()));
        QCOMPARE(graphqlErrorListText(result.errors), text);
    }

    void errorsReadThroughQtJsonStillPrintWholeNumbers()
    {
        const auto value = OrderedJson::fromJsonValue(
            QJsonDocument::fromJson(R"({"n":1234567,"f":1.5,"l":[true,null,"x"],"o":{}})").object());
        // The order is now f, l, n, o, since QJsonObject sorts its keys and the order sent is lost
        // before the conversion. The number must still print as 1234567, without an exponent or
        // decimals.
        QCOMPARE(value.toString(), u"{f: 1.5, l: [true, null, x], n: 1234567, o: {}}"_s);
    }

    void noFailureClassifiesQuietly()
    {
        GraphQLResult ok;
        ok.hasData = true;
        // A result with data and no failure of any kind must return normally. An exception here
        // would leave the test function and fail it.
        classifyFailure(ok, u"x"_s);
        GraphQLResult other;
        other.otherFailure = u"FormatException: resposta estranha"_s;
        try {
            classifyFailure(other, u"desfazer check-in"_s);
            QFAIL("must raise");
        } catch (const AppError &e) {
            // A failure that is neither from the network nor from the backend's error list reaches
            // the operator with its own text.
            QCOMPARE(e.message(), u"FormatException: resposta estranha"_s);
        }
    }

    void clearCookiesEndsTheSessionForEveryone()
    {
        QVERIFY(!signIn().hasException());
        MessageCapture capture;
        GraphQLGateway fresh;
        // A gateway that has sent nothing clears the cookies here, yet the request of validate
        // below must go out without any. Clearing therefore works on the shared state and not just
        // on the gateway it is called on.
        fresh.clearCookies();
        QVERIFY(capture.lines().contains(u"passou no clearCookies "_s));
        QVERIFY(!QDir(GraphQLGateway::cookieFolder()).exists());

        const GraphQLResult result = validate();
        QVERIFY(!m_emulator.requests(u"ValidateUser"_s).last()[u"headers"_s].toObject().contains(u"cookie"_s));
        // Without its cookie the backend knows no user, so the answer is a valid one with a null
        // user rather than an error.
        QVERIFY(result.data[u"user"_s].isNull());
    }

    void clearCookiesWithoutADocumentsFolderGoesOn_data()
    {
        QTest::addColumn<bool>("gatewayInUse");
        QTest::newRow("sign-out's own gateway") << false;
        QTest::newRow("a gateway that already knows its folder") << true;
    }

    void clearCookiesWithoutADocumentsFolderGoesOn()
    {
        QFETCH(bool, gatewayInUse);
        QVERIFY(!signIn().hasException());
        // The path is noted while the documents folder still has a name; the check at the end
        // needs it after that name is gone.
        const QString folder = GraphQLGateway::cookieFolder();
        m_facts->documents.clear();
        MessageCapture capture;

        GraphQLGateway fresh;
        // One row uses a gateway made after the folder lost its name, the other the sign-in
        // gateway that has already stored a cookie and so knows its path.
        GraphQLGateway &gateway = gatewayInUse ? GraphQLGateway::forKind(GraphQLGateway::Kind::SignIn) : fresh;
        // Sign-out calls this just before it shows the start screen.
        QVERIFY_THROWS_NO_EXCEPTION(gateway.clearCookies());

        // The failure is written as a message and goes no further, in both rows, so signing out
        // continues.
        QVERIFY2(capture.lines().contains(
                     u"Erro ao limpar cookies: Exception: Unable to get application documents directory"_s),
                 qPrintable(capture.joined()));
        // A gateway that already had its folder still empties it.
        QCOMPARE(QDir(folder).exists(), !gatewayInUse);
        // Until the folder has a name again the backend is out of reach, and initialisation says so.
        DataSource source(GraphQLGateway::Kind::SignIn);
        QVERIFY_THROWS_EXCEPTION(AppError, source.init());
    }

    // A server that fills the jar, or a cookie with a control character, must not make every later
    // request one the backend refuses (431, or 400), the session check and the sign-out included.
    void cookiesCannotLockTheOperatorOut_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("stillSignedIn");
        // The session cookie is the oldest, yet the others give way to the flood: the operator stays in.
        QTest::newRow("three new cookies on every answer") << u"flood"_s << true;
        QTest::newRow("90 cookies in one answer") << u"floodOnce"_s << true;
        QTest::newRow("a file grown to 271 cookies before the bounds") << u"floodedFile"_s << true;
        QTest::newRow("a cookie with a carriage return") << u"carriageReturn"_s << true;
        QTest::newRow("a file line with a carriage return") << u"carriageReturnFile"_s << true;
    }

    void cookiesCannotLockTheOperatorOut()
    {
        QFETCH(QString, source);
        QFETCH(bool, stillSignedIn);
        QVERIFY(!signIn().hasException());
        // Three of the sources begin with "flood" (flood, floodOnce, floodedFile) and two end with
        // "File". The two tests together pick the branch: floodedFile is a flood written to the
        // file, carriageReturnFile a single bad line.
        const bool flood = source.startsWith(u"flood"_s);
        if (source.endsWith(u"File"_s)) {
            QFile file(cookieFile());
            QVERIFY(file.open(QIODevice::Append));
            // Appended after the line of the session cookie, which makes that the oldest. The
            // flood writes pref0 to pref270, the other row one cookie with a carriage return
            // inside its value.
            for (int i = 0; i < (flood ? 271 : 1); ++i)
                file.write(flood ? storedCookie("pref" + QByteArray::number(i), QByteArray(60, 'v'))
                                 : storedCookie("broken", "a\rb"));
            file.close();
            // The lines went into the file behind the jar's back. Fresh gateways have to read it
            // again, as at the next start of the program.
            GraphQLGateway::resetAllForTesting();
        } else {
            // Another server on the same host: cookies do not tell ports apart.
            TestHttpServer misbehaving;
            misbehaving.setStatus(200);
            misbehaving.setBody(R"({"data":{"user":null}})");
            int next = 0;
            const bool once = source == u"floodOnce"_s;
            misbehaving.setCookieSource([&next, flood, once] {
                QList<QByteArray> cookies;
                // The type is spelled out because both return statements of the lambda must have
                // the same one for it to be deduced.
                if (!flood)
                    return QList<QByteArray>{"broken=a\rb; Path=/"};
                // The counter lives outside the lambda and runs on from answer to answer, so each
                // cookie has a new name and none replaces another. Ninety answers of three give
                // pref0 to pref269; the single large answer gives pref0 to pref89.
                for (int i = 0; i < (once ? 90 : 3); ++i)
                    cookies.append("pref" + QByteArray::number(next++) + '=' + QByteArray(60, 'v') + "; Path=/");
                return cookies;
            });
            loadEnvironment(misbehaving.url(u"/graphql"_s).toString());
            const int answers = flood && !once ? 90 : 1;
            for (int i = 0; i < answers; ++i)
                validate();
            // Each validate must have reached this server exactly once, or fewer cookies would
            // have been set than the row claims.
            QCOMPARE(misbehaving.requests().size(), answers);
            // Only the address changes. The jar keeps what the other server put into it, and the
            // next request takes that to the emulator.
            loadEnvironment(m_emulator.graphqlUrl().toString());
        }

        const GraphQLResult result = validate();

        QVERIFY2(!result.hasException(), qPrintable(result.exceptionText()));
        QCOMPARE(result.data[u"user"_s].isObject(), stillSignedIn);
        const QString header = lastCookieHeader(u"ValidateUser"_s);
        // The limit on the jar matters because of this header: the server sees all the cookies of
        // the domain in one line and refuses the request when it grows too long.
        QVERIFY2(header.size() <= PersistentCookieJar::MaxBytesPerDomain, qPrintable(QString::number(header.size())));
        QVERIFY(!header.contains(u"broken"_s));
        if (flood)
            QVERIFY(header.contains(u"pref"_s)); // the newest are kept
        // A sign-in goes through as well, and the file stays within the bounds.
        QVERIFY(!signIn().hasException());
        QFile file(cookieFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        // The jar writes one cookie to a line and all of them belong to this host, so the line
        // breaks count the cookies.
        QVERIFY(stored.count('\n') <= PersistentCookieJar::MaxCookiesPerDomain);
        QVERIFY(!stored.contains('\r'));
    }

    void cookieBoundsKeepTheNewest_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("valueSize");
        QTest::addColumn<QStringList>("kept");  // first and last kept name
        QTest::addColumn<bool>("sessionFirst"); // the first cookie set is the session's
        // Sixty are set and the ten oldest, c0 to c9, give way, so c10 is the first that remains
        // and c59 the last.
        QTest::newRow("60 small cookies: 50 kept") << 60 << 10 << QStringList{u"c10"_s, u"c59"_s} << false;
        // Far below the limit on the number, but the values add up. Three of about 2,000 bytes
        // fit, c7 to c9, and a fourth would not.
        QTest::newRow("10 cookies of 2 KB: the size bound") << 10 << 2000 << QStringList{u"c7"_s, u"c9"_s} << false;
        // The jar is empty and has room, so this refusal comes from the size of the one cookie,
        // and nothing at all is sent.
        QTest::newRow("a cookie over 4 KB is refused") << 1 << 4100 << QStringList{} << false;
        // The same sixty as in the first row, except that the very first is the session's. By age
        // it would be the first to go; it stays, and a newer one has to make way for it.
        QTest::newRow("the session's cookie, oldest, stays")
            << 60 << 10 << QStringList{u"_orvo_session"_s, u"c59"_s} << true;
        QTest::newRow("the session's cookie stays under the size bound")
            << 10 << 2000 << QStringList{u"_orvo_session"_s, u"c9"_s} << true;
    }

    void cookieBoundsKeepTheNewest()
    {
        QFETCH(int, count);
        QFETCH(int, valueSize);
        QFETCH(QStringList, kept);
        QFETCH(bool, sessionFirst);
        QTemporaryDir dir;
        PersistentCookieJar jar(dir.path() + u"/.cookies/"_s);
        const QUrl url(u"https://api.exemplo.com/graphql"_s);
        for (int i = 0; i < count; ++i) {
            const QByteArray name = sessionFirst && i == 0 ? "_orvo_session" : "c" + QByteArray::number(i);
            // Set one at a time, so that the order of the calls is the order of age and the bounds
            // are applied to a jar that is already filling up.
            jar.setCookiesFromUrl({QNetworkCookie(name, QByteArray(valueSize, 'v'))}, url);
        }
        const QList<QNetworkCookie> sent = jar.cookiesForUrl(url);
        QStringList names;
        for (const QNetworkCookie &cookie : sent)
            names.append(QString::fromLatin1(cookie.name()));
        // Just the two ends are compared, which relies on the jar handing its cookies out oldest
        // first. The expected list is empty when nothing was kept.
        const QStringList ends = names.isEmpty() ? QStringList() : QStringList{names.first(), names.last()};
        QCOMPARE(ends, kept);
        QVERIFY(names.size() <= PersistentCookieJar::MaxCookiesPerDomain);
    }

    void savingOntoAFullDiskKeepsTheOldFile()
    {
        QVERIFY(!signIn().hasException());
        QFile stored(cookieFile());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The exact bytes are kept for comparison, since a file cut short could still contain the
        // name of the cookie.
        const QByteArray before = stored.readAll();
        stored.close();
        QVERIFY(before.contains("_orvo_session="));

        TestHttpServer endpoint;
        endpoint.setStatus(200);
        endpoint.setBody(R"({"data":{"user":null}})");
        // The value alone is 200 bytes long, more than the 64 a file may grow to below, so the jar
        // has something new to save and cannot succeed.
        endpoint.setCookieSource([] { return QList<QByteArray>{"extra=" + QByteArray(200, 'x') + "; Path=/"}; });
        loadEnvironment(endpoint.url(u"/graphql"_s).toString());
        MessageCapture capture;
        {
            // The inner block ends the limit as soon as the answer is in. The checks that follow,
            // and whatever else the process writes, are not held to 64 bytes.
            const FileSizeLimit full(64);
            validate();
        }
        QCOMPARE(endpoint.requests().size(), 1);

        QVERIFY2(capture.contains(u"[Gateway] Não foi possível gravar os cookies: "_s), qPrintable(capture.joined()));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // Neither shortened nor replaced: a new version has to be complete before it takes the
        // place of the old file.
        QCOMPARE(stored.readAll(), before);
        stored.close();
        // No temporary copy is left behind either.
        QCOMPARE(QDir(GraphQLGateway::cookieFolder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"cookies.txt"_s});
        // The next start still carries the session.
        loadEnvironment(m_emulator.graphqlUrl().toString());
        // The session cookie is still accepted after the failed save, so the operator need not
        // sign in again.
        QVERIFY(validate().data[u"user"_s].isObject());
    }

    void cookiesAreNeverHandledThroughALink_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fileLinked"); // the cookie file is the link, not the folder
        QTest::newRow("sign-out clears the cookies") << u"clear"_s << false;
        QTest::newRow("sign-in stores a cookie") << u"signIn"_s << false;
        QTest::newRow("sign-out, the file a link") << u"clear"_s << true;
        QTest::newRow("sign-in, the file a link") << u"signIn"_s << true;
    }

    void cookiesAreNeverHandledThroughALink()
    {
        QFETCH(QString, action);
        QFETCH(bool, fileLinked);
        // Someone else's folder, with a file of theirs.
        QTemporaryDir elsewhere;
        {
            QFile theirs(elsewhere.filePath(u"planilha.txt"_s));
            QVERIFY(theirs.open(QIODevice::WriteOnly));
            theirs.write("não é nosso");
        }
        // Read and enter rights for everyone are set on purpose. The jar keeps its own folder
        // private, so if it treated this one as its own the rights would change and the last check
        // would notice.
        const QFileDevice::Permissions theirPermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::ExeOther;
        QVERIFY(QFile::setPermissions(elsewhere.path(), theirPermissions));
        // The folder's name ends in a slash, with which a path leads through a link to its target.
        // cleanPath removes it, so that the link can be created under this name and isSymLink asks
        // about the link itself.
        const QString folder = QDir::cleanPath(GraphQLGateway::cookieFolder());
        // QFile::link does not replace what already exists, so the place must be free before the
        // link is made.
        QVERIFY(!QFileInfo::exists(folder));
        const QFileDevice::Permissions fileBefore = QFileInfo(elsewhere.filePath(u"planilha.txt"_s)).permissions();
        if (fileLinked) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::link(elsewhere.filePath(u"planilha.txt"_s), cookieFile()));
        } else {
            QVERIFY(QFile::link(elsewhere.path(), folder));
        }

        if (action == u"clear"_s) {
            GraphQLGateway fresh;
            fresh.clearCookies();
            // Both checks are needed: exists follows a link, so a link whose target is gone would
            // count as absent although it is still there.
            QVERIFY(!QFileInfo(folder).isSymLink());
            QVERIFY(!QFileInfo::exists(folder));
        } else {
            QVERIFY(!signIn().hasException());
            // Our own folder took the link's place, and the session lives there.
            QVERIFY(!QFileInfo(folder).isSymLink());
            QVERIFY(QFileInfo(folder).isDir());
            QVERIFY(QFile::exists(cookieFile()));
            // In the rows where only the file was a link, this is the check that matters: the
            // cookies must be in a real file of our own.
            QVERIFY(!QFileInfo(cookieFile()).isSymLink());
        }
        QCOMPARE(QFileInfo(elsewhere.filePath(u"planilha.txt"_s)).permissions(), fileBefore);

        // The listing covers hidden entries too, so it shows both that their file is still there
        // and that no cookie file or temporary copy was put beside it.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"planilha.txt"_s});
        QFile theirs(elsewhere.filePath(u"planilha.txt"_s));
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        QCOMPARE(theirs.readAll(), QByteArray("não é nosso"));
        // Owner, group and others as they were (the "user" bits only repeat the owner's for us).
        QCOMPARE(QFileInfo(elsewhere.path()).permissions() & ~QFileDevice::Permissions(0x0700), theirPermissions);
    }

    // Each request ends within its deadline counted from the start, and an answer stops at the size
    // limit; both end as network failures (short limits here, 180 s and 64 MB in the program).
    void transportLimitsHold_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<QString>("failure");
        // The deadline is a generous 20 seconds here, so that it is the size limit that ends the
        // request. The two rows after this one have half a second and little or no data, and end
        // by the deadline.
        QTest::newRow("a body that never ends")
            << u"endless"_s << 20'000 << u"ServerException(Resposta maior que 1048576 bytes)"_s;
        // Bytes keep coming, so no idle time-out ever fires: only the deadline ends it.
        QTest::newRow("a byte now and then")
            << u"trickle"_s << 500 << u"TimeoutException(a resposta não terminou em 500 ms)"_s;
        QTest::newRow("no answer at all")
            << u"silent"_s << 500 << u"TimeoutException(a resposta não terminou em 500 ms)"_s;
    }

    void transportLimitsHold()
    {
        QFETCH(QString, server);
        QFETCH(int, deadlineMs);
        QFETCH(QString, failure);
        GraphQLGateway::Limits limits;
        limits.deadline = std::chrono::milliseconds(deadlineMs);
        // One mebibyte, 1,048,576 bytes, is the number the expected text of the first row names,
        // so the two have to change together.
        limits.maxAnswerSize = 1024 * 1024;
        GraphQLGateway::setLimitsForTesting(limits);
        TestHttpServer endpoint;
        if (server == u"endless"_s)
            endpoint.setEndlessBody(true);
        else if (server == u"trickle"_s)
            endpoint.setTrickle(50);
        else
            endpoint.setSilent(true);
        loadEnvironment(endpoint.url(u"/graphql"_s).toString());

        QElapsedTimer clock;
        clock.start();
        const GraphQLResult result = validate();

        // Guards the first row above all: an endless body has to be stopped by its size, well
        // before its own deadline of 20,000 ms.
        QVERIFY2(clock.elapsed() < 20'000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(result.networkFailure.value_or(QString()), failure);
        // A request cut off at a limit must not be sent a second time.
        QCOMPARE(endpoint.requests().size(), 1);
        try {
            classifyFailure(result, u"Carregar Evento"_s);
            QFAIL("a breached limit must raise");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), u"Falha de conexão. Verifique sua internet."_s);
        }
    }

    // Every gateway sends through one network manager for the whole run: one connection carries the
    // requests of every data source, each initialised afresh (and so reading the cookie folder again),
    // and the session cookie one of them received still reaches the others.
    void oneConnectionCarriesEveryDataSource()
    {
        // The count at the end covers this test only, so what was received earlier has to go
        // first.
        QVERIFY(m_emulator.clearRequests());
        QVERIFY(!checkUser().hasException());
        QVERIFY(!signIn().hasException());
        for (int i = 0; i < 3; ++i) {
            QVERIFY(validate().data[u"user"_s].isObject());
            QVERIFY(lastCookieHeader(u"ValidateUser"_s).contains(u"_orvo_session="_s));
        }
        DataSource events(GraphQLGateway::Kind::Events);
        events.init();
        QVERIFY(!awaitTask(events.query(CheckUserProvider, {{u"email"_s, u"x@example.com"_s}})).hasException());

        QSet<int> connections;
        int sent = 0;
        for (const QJsonValue &request : m_emulator.requests()) {
            // The emulator also takes the webhook posts, which are no part of what is counted
            // here.
            if (request[u"path"_s].toString() != u"/graphql"_s)
                continue;
            ++sent;
            connections.insert(request[u"connection"_s].toInt());
        }
        // One checkUser, one signIn, three validate calls and one query through the events source
        // make six. A request that Qt had sent twice would show here as well.
        QCOMPARE(sent, 6);
        QCOMPARE(connections.size(), 1);
    }

    // Answers that come gzip-compressed are read as the bytes they inflate to, and the answer cap
    // holds for those bytes: a small body that inflates past it is refused as an answer too large. One
    // below the cap is read, however well it compressed.
    void compressedAnswersAreCappedWhenInflated_data()
    {
        QTest::addColumn<qint64>("inflated");
        QTest::addColumn<QString>("failure");
        // The cap of the program itself applies, as cleanup restores the default limits after each
        // test. The body is one mebibyte larger, enough to cross it whatever surrounds the
        // filling.
        QTest::newRow("past the cap") << GraphQLGateway::MaxAnswerSize
                + 1024 * 1024 << u"ServerException(Resposta maior que %1 bytes)"_s.arg(GraphQLGateway::MaxAnswerSize);
        // Twelve mebibytes at that rate travel as roughly twelve kilobytes. A strong compression
        // rate must not be a reason to refuse an answer whose size is within the cap.
        QTest::newRow("below the cap, 1000 to 1") << qint64(12 * 1024 * 1024) << QString();
    }

    void compressedAnswersAreCappedWhenInflated()
    {
        QFETCH(qint64, inflated);
        QFETCH(QString, failure);
        QVERIFY(m_emulator.setCompression(true));
        QVERIFY(m_emulator.clearRequests());
        // An ordinary answer comes first, to show that compressed bodies are read at all and that
        // the gateway offers gzip in its request.
        GraphQLResult plain = checkUser();
        QCOMPARE(plain.data[u"user_email_check"_s][u"account_status"_s].toString(), u"ACTIVE"_s);
        QVERIFY(m_emulator.requests().last()[u"headers"_s][u"accept-encoding"_s].toString().contains(u"gzip"_s));

        QVERIFY(m_emulator.injectFault(u"hugeBody"_s, 1, {{u"bytes"_s, inflated}, {u"gzip"_s, true}}));
        const GraphQLResult result = checkUser();
        // Less than one mebibyte crossed the wire, so a refusal cannot have come from counting the
        // compressed bytes.
        QVERIFY(m_emulator.traffic()[u"answerBytes"_s].toInteger() < 1024 * 1024);
        if (!failure.isEmpty()) {
            QCOMPARE(result.networkFailure.value_or(QString()), failure);
        } else {
            QVERIFY2(!result.networkFailure, qPrintable(result.exceptionText()));
            // The large body carries a backend error at this size. That its message can be read
            // shows the answer was inflated to the end and parsed.
            QCOMPARE(result.errors.size(), 1);
            QCOMPARE(result.errors.first().message, u"Resposta maior que o limite do cliente."_s);
        }
    }

    void emptyEndpointIsANetworkFailure()
    {
        // With no address there is no server to ask, and the result must still arrive as an
        // ordinary network failure instead of an exception or a wait without end.
        loadEnvironment(QString());
        const GraphQLResult result = validate();
        QVERIFY(result.networkFailure);
    }

    void untrustedCertificateIsANetworkFailure()
    {
        QFile certFile(QStringLiteral(ORVO_TEST_DATA_DIR "/tls/selfsigned.crt"));
        QFile keyFile(QStringLiteral(ORVO_TEST_DATA_DIR "/tls/selfsigned.key"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(certFile.readAll()));
        tls.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        QSslServer server;
        server.setSslConfiguration(tls);
        // Port 0 lets the system pick a free one, which is then put into the address below.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        // Counts the handshakes to prove that the client did reach the server. Otherwise a server
        // that could not be reached would give the same network failure, and the test would pass
        // without a certificate ever being looked at.
        int handshakes = 0;
        connect(&server, &QSslServer::startedEncryptionHandshake, this, [&] { ++handshakes; });

        loadEnvironment(u"https://127.0.0.1:%1/graphql"_s.arg(server.serverPort()));
        const GraphQLResult result = validate();
        QVERIFY(handshakes > 0);
        QVERIFY2(result.networkFailure, qPrintable(result.exceptionText()));
    }
};

// The guiless variant runs the tests with a QCoreApplication, so they need an event loop but no
// display.
QTEST_GUILESS_MAIN(GraphQLGatewayTest)
#include "graphqlgatewaytest.moc"
