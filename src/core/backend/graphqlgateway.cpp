#include "graphqlgateway.h"

#include "backendreach.h"
#include "boundedtransfer.h"
#include "core/apperror.h"
#include "core/config/environment.h"
#include "core/diagnostics/devlog.h"
#include "core/diagnostics/locallog.h"
#include "core/diagnostics/redaction.h"
#include "core/diagnostics/webhookreporter.h"
#include "core/jsontext.h"
#include "core/platform/platformfacts.h"
#include "persistentcookiejar.h"

#include <QCoroNetworkReply>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

std::map<GraphQLGateway::Kind, std::unique_ptr<GraphQLGateway>> &gateways()
{
    // Never destroyed at exit: the network stack's own statics may be gone by then.
    static auto *map = new std::map<GraphQLGateway::Kind, std::unique_ptr<GraphQLGateway>>;
    return *map;
}

GraphQLGateway::Limits &limitsSlot()
{
    static GraphQLGateway::Limits limits;
    return limits;
}

// Failures that stop a request before any of it could reach the backend.
bool neverLeft(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
        return true;
    default:
        return false;
    }
}

QString bodySnippet(const QByteArray &body)
{
    constexpr qsizetype Limit = 500;
    QString text = QString::fromUtf8(body.left(Limit));
    if (body.size() > Limit)
        text += u"…"_s;
    return text;
}

} // namespace

GraphQLGateway &GraphQLGateway::forKind(Kind kind)
{
    // operator[] adds an empty slot for a kind seen for the first time, which is filled here. The
    // gateway lives on the heap, so the returned reference holds until the map is cleared.
    auto &slot = gateways()[kind];
    if (!slot)
        slot = std::make_unique<GraphQLGateway>();
    return *slot;
}

void GraphQLGateway::resetAllForTesting()
{
    gateways().clear();
}

GraphQLGateway::Limits GraphQLGateway::limits()
{
    return limitsSlot();
}

void GraphQLGateway::setLimitsForTesting(Limits limits)
{
    limitsSlot() = limits;
}

// The address is read once, so the environment must be loaded before the first gateway of a kind
// is made.
GraphQLGateway::GraphQLGateway() : m_endpoint(Environment::instance().apiUrl()) {}

GraphQLGateway::~GraphQLGateway() = default;

QNetworkAccessManager &GraphQLGateway::network()
{
    // Never destroyed at exit, like the gateways that send through it.
    static auto *manager = [] {
        auto *created = new QNetworkAccessManager;
        created->setTransferTimeout(GraphQLGateway::TimeoutMs);
        return created;
    }();
    return *manager;
}

QString GraphQLGateway::cookieFolder()
{
    const QString documents = PlatformFacts::instance().documentsFolder();
    if (documents.isEmpty())
        throw AppError(u"Unable to get application documents directory"_s);
    return documents + u"/.cookies/"_s;
}

void GraphQLGateway::openCookies()
{
    const QString folder = cookieFolder();
    // A request in flight keeps the store it started with; the next one reads the folder afresh.
    auto jar = std::make_shared<PersistentCookieJar>(folder);
    jar->load();
    m_cookies = std::move(jar);
}

void GraphQLGateway::init()
{
    openCookies();
}

QByteArray GraphQLGateway::requestBody(const QString &document, const QJsonObject &variables)
{
    // Joining the text by hand keeps the members in this order, where a QJsonObject would sort
    // them by key. The document "{ me }" without variables gives
    // {"operationName":null,"variables":{},"query":"{ me }"}.
    return "{\"operationName\":null,\"variables\":" + QJsonDocument(variables).toJson(QJsonDocument::Compact)
        + ",\"query\":" + jsonStringLiteral(document) + "}";
}

namespace {

// The answer's cookies, repaired before they are read, into the jar, saved when they changed it.
void takeCookies(const QNetworkReply &reply, PersistentCookieJar &jar, const QUrl &endpoint)
{
    const QByteArray setCookie = reply.rawHeader("set-cookie");
    if (setCookie.isEmpty())
        return;
    QList<QNetworkCookie> received;
    // Qt joins several Set-Cookie headers into one value with line breaks, so each line is one
    // header and is repaired on its own.
    for (const QByteArray &line : setCookie.split('\n'))
        received += QNetworkCookie::parseCookies(PersistentCookieJar::repairSetCookie(line));
    if (!jar.setCookiesFromUrl(received, endpoint))
        return;
    // A save that fails with an AppError is only logged: the cookies stay in memory and the answer
    // is still used.
    try {
        jar.save();
    } catch (const AppError &e) {
        DevLog::write(u"[Gateway] "_s + e.message());
    }
}

} // namespace

QNetworkRequest GraphQLGateway::newRequest() const
{
    QNetworkRequest request(m_endpoint);
    request.setRawHeader("accept", "*/*");
    // The answer cap counts the decoded bytes (see boundTransfer); Qt's own guess at a compression
    // bomb, a ratio, would refuse an honest list that compresses well (names repeat) and say nothing
    // the cap does not.
    request.setDecompressedSafetyCheckThreshold(-1);
    request.setRawHeader("content-type", "application/json");
    // Cookies are attached and stored by hand, so the Set-Cookie repair runs before they are read.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A redirect would carry the cookies and the body (a password, for signIn) to wherever the answer
    // points; the gateway talks to its endpoint only, so a 3xx is a failure like any status above 299.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(TimeoutMs);
    const QList<QNetworkCookie> cookies = m_cookies->cookiesForUrl(m_endpoint);
    if (!cookies.isEmpty()) {
        QByteArrayList pairs;
        for (const QNetworkCookie &cookie : cookies)
            pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        request.setRawHeader("cookie", pairs.join("; "));
    }
    return request;
}

QCoro::Task<GraphQLResult> GraphQLGateway::run(QString document, QJsonObject variables, Operation operation,
                                               Answer answerForm, std::optional<std::chrono::milliseconds> deadline)
{
    GraphQLResult result = co_await send(std::move(document), std::move(variables), operation, answerForm, deadline);
    BackendReach::instance().note(result);
    co_return result;
}

QCoro::Task<GraphQLResult> GraphQLGateway::send(QString document, QJsonObject variables, Operation operation,
                                                Answer answerForm,
                                                std::optional<std::chrono::milliseconds> shorterDeadline)
{
    GraphQLResult result;
    if (!m_cookies)
        init();
    // A password or an authorisation code sent here may come back quoted in an error.
    Redaction::rememberSecrets(variables);

    QNetworkRequest request = newRequest();
    if (!m_endpoint.isValid() || m_endpoint.isRelative()) {
        result.networkFailure = u"ServerException(Endereço do servidor inválido: \"%1\")"_s.arg(m_endpoint.toString());
        result.mayHaveReachedBackend = false;
        co_return result;
    }

    // Keep the store alive for this request even if it is replaced meanwhile.
    const std::shared_ptr<PersistentCookieJar> jar = m_cookies;
    QNetworkAccessManager &network = GraphQLGateway::network();
    const QUrl endpoint = m_endpoint;
    const QByteArray body = requestBody(document, variables);
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply;
    if (operation == Operation::Mutation) {
        auto *upload = new SendOnceBody(body);
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        reply.reset(network.post(request, upload));
        upload->setParent(reply.get());
    } else {
        reply.reset(network.post(request, body));
    }

    Limits bounds = limits();
    if (shorterDeadline)
        bounds.deadline = std::min(bounds.deadline, *shorterDeadline);
    const auto transfer = std::make_shared<AnswerTransfer>();
    QTimer *deadline = boundTransfer(reply.get(), transfer, bounds.maxAnswerSize, bounds.deadline);
    co_await reply.get();
    deadline->stop();
    takeCookies(*reply, *jar, endpoint);

    if (transfer->timedOut) {
        result.networkFailure =
            u"TimeoutException(a resposta não terminou em %1 ms)"_s.arg(qint64(bounds.deadline.count()));
        co_return result;
    }
    if (!transfer->tooLarge && transfer->body.size() + reply->bytesAvailable() > bounds.maxAnswerSize)
        transfer->tooLarge = true;
    if (transfer->tooLarge) {
        result.networkFailure = u"ServerException(Resposta maior que %1 bytes)"_s.arg(bounds.maxAnswerSize);
        co_return result;
    }
    QByteArray answerBody = std::move(transfer->body);
    answerBody += reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        result.networkFailure = u"ServerException(%1)"_s.arg(reply->errorString());
        result.mayHaveReachedBackend = !neverLeft(reply->error());
        co_return result;
    }
    result.httpStatus = status.toInt();
    if (status.toInt() > 299) {
        result.networkFailure =
            u"ServerException(statusCode: %1, body: %2)"_s.arg(status.toInt()).arg(bodySnippet(answerBody));
        co_return result;
    }
    // A 2xx answer that broke off, or whose encoding did not decode: what arrived is not the answer.
    if (reply->error() != QNetworkReply::NoError) {
        result.networkFailure = u"ServerException(%1)"_s.arg(reply->errorString());
        co_return result;
    }
    if (answerForm == Answer::RawBody) {
        result.body = answerBody;
        co_return result;
    }
    readAnswer(answerBody, result);
    co_return result;
}

void GraphQLGateway::readAnswer(const QByteArray &answerBody, GraphQLResult &result)
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(answerBody, &parseError);
    const QJsonObject answer = json.object();
    // A usable answer is a JSON object with at least one of the two members: {"data":null} passes,
    // while [] or {"message":"x"} becomes a network failure.
    if (parseError.error != QJsonParseError::NoError || !json.isObject()
        || (!answer.contains(u"data"_s) && !answer.contains(u"errors"_s))) {
        result.networkFailure = u"ServerException(Resposta inválida do servidor: %1)"_s.arg(bodySnippet(answerBody));
        return;
    }
    // Null data leaves hasData unset here, while data that arrives beside errors is kept, so a
    // partial answer carries both.
    if (answer.value(u"data"_s).isObject()) {
        result.data = answer.value(u"data"_s).toObject();
        result.hasData = true;
    }
    const QJsonValue errors = answer.value(u"errors"_s);
    if (errors.isArray() && !errors.toArray().isEmpty()) {
        // Read again in the backend's own member order and number texts: the reports print them.
        const OrderedJson ordered =
            OrderedJson::topLevelMember(answerBody, u"errors").value_or(OrderedJson::fromJsonValue(errors));
        for (const OrderedJson &error : ordered.children())
            result.errors.append(GraphQLError::fromJson(error));
    }
}

void GraphQLGateway::clearCookies()
{
    DevLog::write(u"passou no clearCookies "_s);
    QString failure;
    try {
        if (!m_cookies)
            openCookies();
        m_cookies->clearAndRemoveFolder();
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    try {
        // Start over with an empty store in memory; the folder comes back with the next cookie. The
        // connections stay: they carry no cookie of their own.
        m_cookies = std::make_shared<PersistentCookieJar>(cookieFolder());
    } catch (...) {
        // No folder to start over in: drop the store, so the next initialisation meets the failure
        // again and reports it to whoever needs the backend then.
        m_cookies.reset();
        if (failure.isEmpty())
            failure = describeException(std::current_exception());
    }
    if (!failure.isEmpty())
        DevLog::write(u"Erro ao limpar cookies: "_s + failure);
}

void DataSource::init()
{
    GraphQLGateway::forKind(m_kind).init();
    // Set only after init() has returned: if it throws, the next call of this source tries again.
    m_initialised = true;
}

QCoro::Task<GraphQLResult> DataSource::query(QString document, QJsonObject variables)
{
    return send(std::move(document), std::move(variables), GraphQLGateway::Operation::Query,
                GraphQLGateway::Answer::Parsed);
}

QCoro::Task<GraphQLResult> DataSource::mutate(QString document, QJsonObject variables)
{
    return send(std::move(document), std::move(variables), GraphQLGateway::Operation::Mutation,
                GraphQLGateway::Answer::Parsed);
}

QCoro::Task<GraphQLResult> DataSource::queryRaw(QString document, QJsonObject variables)
{
    return send(std::move(document), std::move(variables), GraphQLGateway::Operation::Query,
                GraphQLGateway::Answer::RawBody);
}

QCoro::Task<GraphQLResult> DataSource::send(QString document, QJsonObject variables,
                                            GraphQLGateway::Operation operation, GraphQLGateway::Answer answer)
{
    if (!m_initialised)
        init();
    co_return co_await GraphQLGateway::forKind(m_kind).run(std::move(document), std::move(variables), operation, answer,
                                                           m_deadline);
}

namespace {
const QString ConnectionMessage = u"Falha de conexão. Verifique sua internet."_s;
} // namespace

// Follows the same precedence as classifyFailure() (network failure, first backend error,
// exception text), so the message returned here matches the one thrown there.
QString failureMessage(const GraphQLResult &result)
{
    if (result.networkFailure)
        return ConnectionMessage;
    if (!result.errors.isEmpty())
        return result.errors.first().message;
    return result.exceptionText();
}

// Returns only for a result without an exception and throws in all other cases, so code after the
// call can rely on having no failure to handle.
void classifyFailure(const GraphQLResult &result, const QString &operationLabel)
{
    if (!result.hasException())
        return;
    if (result.networkFailure) {
        const QString failure = *result.networkFailure;
        LocalLog::write(u"ERRO DE REDE AO "_s + operationLabel + u":\nMotivo Técnico (LinkException):\n"_s + failure);
        WebhookReporter::reportDetached(u"🔴 API Network Error: "_s + operationLabel,
                                        u"Falha de comunicação com o servidor.\n\nDetalhe técnico:\n"_s + failure,
                                        LogType::Error);
        // The technical reason goes to the local log and the report; the operator gets the fixed
        // sentence.
        throw AppError(ConnectionMessage);
    }
    if (!result.errors.isEmpty()) {
        const QString first = result.errors.first().message;
        WebhookReporter::reportDetached(u"⚠️ GraphQL Error: "_s + operationLabel,
                                        u"Backend retornou um erro estruturado.\n\nMensagem: "_s + first
                                            + u"\nDetalhe completo: "_s + graphqlErrorListText(result.errors),
                                        LogType::Warning);
        throw AppError(first);
    }
    const QString text = result.exceptionText();
    WebhookReporter::reportDetached(u"🔴 Unknown GraphQL Exception: "_s + operationLabel,
                                    u"Exceção pura capturada:\n\n"_s + text, LogType::Error);
    throw AppError(text);
}
