/*
 * Runs a Node script as a child process, learns its address from the first line it prints, and
 * drives it over HTTP. start() has to succeed first: it sets the base URL that the endpoint
 * addresses and control requests are resolved against. The control methods choose a verb, path and
 * body and unpack the result, while call() does the sending, the waiting and the error handling
 * for them. start() and call() share m_error, and a control call that succeeds leaves the old text
 * there, so read it only after a failure.
 */
#include "backendemulator.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
// Applied twice in start(), once to launching the process and once to waiting for its first line,
// so a start can take up to 30 seconds to fail.
constexpr int StartTimeoutMs = 15000;
constexpr int ControlTimeoutMs = 30000; // a reset to a big scenario takes a few seconds

// The environment variable wins over the path compiled in, and one that is set but empty counts as
// unset. With neither, the result is empty and start() reports it.
QString emulatorScript()
{
    const QString fromEnvironment = qEnvironmentVariable("ORVO_EMULATOR_SCRIPT");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef ORVO_EMULATOR_SCRIPT
    return QStringLiteral(ORVO_EMULATOR_SCRIPT);
#else
    return {};
#endif
}
} // namespace

BackendEmulator::BackendEmulator(QObject *parent)
    : QObject(parent), m_process(new QProcess(this)), m_network(new QNetworkAccessManager(this))
{
    // The emulator is on loopback; a proxy from the environment must not get in between.
    m_network->setProxy(QNetworkProxy::NoProxy);
    // Its stderr carries only diagnostics: let them reach the test log.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

BackendEmulator::~BackendEmulator()
{
    // Must happen here, while m_process still exists: as a child object it is deleted only later,
    // by the QObject destructor.
    stop();
}

bool BackendEmulator::start(const QString &scenario)
{
    stop();
    m_error.clear();
    // Stays empty on every failure below, which makes call() refuse at once instead of addressing
    // an earlier run's port.
    m_baseUrl.clear();

    const QString node = QStandardPaths::findExecutable(u"node"_s);
    if (node.isEmpty()) {
        m_error = u"node was not found on PATH"_s;
        return false;
    }
    const QString script = emulatorScript();
    if (script.isEmpty()) {
        m_error = u"ORVO_EMULATOR_SCRIPT is not defined"_s;
        return false;
    }

    // Port 0 leaves the choice of a free port to the system, so the printed URL is the only way to
    // learn it.
    m_process->start(node, {script, u"--port"_s, u"0"_s, u"--scenario"_s, scenario});
    if (!m_process->waitForStarted(StartTimeoutMs)) {
        m_error = u"the emulator did not start: "_s + m_process->errorString();
        return false;
    }

    // The first line is the base URL; a process that ends before printing it failed to start.
    QDeadlineTimer deadline(StartTimeoutMs);
    // The buffer is checked before the process state, so a complete line still counts if the
    // process ended right after printing it.
    while (!m_process->canReadLine()) {
        if (m_process->state() != QProcess::Running || deadline.hasExpired()
            || !m_process->waitForReadyRead(int(deadline.remainingTime()))) {
            // A wait fails both on timeout and when the process ends; the state tells the two
            // apart. stop() leaves m_error alone, so the message set before it survives.
            if (m_process->state() == QProcess::Running) {
                m_error = u"the emulator printed no URL in time"_s;
                stop();
            } else {
                m_error = u"the emulator exited with status %1 before printing its URL"_s.arg(m_process->exitCode());
            }
            return false;
        }
    }
    const QUrl url(QString::fromUtf8(m_process->readLine()).trimmed());
    if (!url.isValid() || url.scheme() != u"http"_s || url.port() <= 0) {
        m_error = u"the emulator printed an unexpected first line: "_s + url.toString();
        stop();
        return false;
    }
    m_baseUrl = url;
    return true;
}

void BackendEmulator::stop()
{
    if (m_process->state() != QProcess::NotRunning) {
        // Asks the process to end and waits 5 seconds, then kills it and waits 2 more, so stopping
        // blocks for about 7 seconds at worst.
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
}

bool BackendEmulator::isRunning() const
{
    return m_process->state() == QProcess::Running;
}

QUrl BackendEmulator::graphqlUrl() const
{
    return m_baseUrl.resolved(QUrl(u"/graphql"_s));
}

QUrl BackendEmulator::webhookUrl(const QString &name) const
{
    // Encoding keeps the name a single path segment: "a/b" becomes "a%2Fb".
    return m_baseUrl.resolved(QUrl(u"/webhook/"_s + QString::fromUtf8(QUrl::toPercentEncoding(name))));
}

QJsonValue BackendEmulator::call(const QByteArray &verb, const QString &path, const QJsonObject &body, bool *ok)
{
    *ok = false;
    if (!m_baseUrl.isValid()) {
        m_error = u"the emulator is not running"_s;
        return {};
    }
    QNetworkRequest request(m_baseUrl.resolved(QUrl(u"/__control"_s + path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    request.setTransferTimeout(ControlTimeoutMs);
    const QByteArray payload = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    QNetworkReply *reply = m_network->sendCustomRequest(request, verb, payload);

    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply has already finished, its signal will not come again and the loop would never
    // quit.
    if (!reply->isFinished())
        loop.exec();

    const QByteArray answer = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString networkError = reply->errorString();
    const bool failed = reply->error() != QNetworkReply::NoError;
    reply->deleteLater();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &parseError);
    // The status is 0 when no HTTP answer came. For an error answer, the "error" text of its JSON
    // body is preferred to Qt's general message.
    if (failed || status < 200 || status > 299) {
        const QString detail = document.isObject() ? document.object().value(u"error"_s).toString() : QString();
        m_error = u"%1 %2 failed: %3"_s.arg(QString::fromLatin1(verb), path, detail.isEmpty() ? networkError : detail);
        return {};
    }
    // An empty body is not valid JSON either, so a 2xx answer without one fails, even for
    // callOk(), which ignores the value.
    if (parseError.error != QJsonParseError::NoError) {
        m_error = u"%1 %2 answered no JSON: %3"_s.arg(QString::fromLatin1(verb), path, parseError.errorString());
        return {};
    }
    *ok = true;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

bool BackendEmulator::callOk(const QByteArray &verb, const QString &path, const QJsonObject &body)
{
    bool ok = false;
    call(verb, path, body, &ok);
    return ok;
}

bool BackendEmulator::reset(const QString &scenario)
{
    // The process keeps running, so the base URL and addresses already handed out stay the same.
    return callOk("POST", u"/reset"_s, {{u"scenario"_s, scenario}});
}

bool BackendEmulator::injectFault(const QString &kind, int count, const QJsonObject &extra)
{
    QJsonObject body = extra;
    // Inserted after the copy of extra, so the arguments replace any "kind" or "count" in it.
    body.insert(u"kind"_s, kind);
    body.insert(u"count"_s, count);
    return callOk("POST", u"/fault"_s, body);
}

bool BackendEmulator::clearFaults()
{
    return callOk("DELETE", u"/faults"_s);
}

QJsonArray BackendEmulator::requests(const QString &operation)
{
    QString path = u"/requests"_s;
    if (!operation.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(u"operation"_s, operation);
        path += u'?' + query.toString(QUrl::FullyEncoded);
    }
    bool ok = false;
    // A failed call gives a null value and so an empty array, the same result as when nothing was
    // received.
    return call("GET", path, {}, &ok).toArray();
}

bool BackendEmulator::clearRequests()
{
    return callOk("DELETE", u"/requests"_s);
}

QJsonArray BackendEmulator::webhooks()
{
    bool ok = false;
    return call("GET", u"/webhooks"_s, {}, &ok).toArray();
}

bool BackendEmulator::clearWebhooks()
{
    return callOk("DELETE", u"/webhooks"_s);
}

bool BackendEmulator::expireSessions()
{
    return callOk("POST", u"/sessions/expire"_s);
}

void BackendEmulator::setReachable(bool reachable, const QString &mode)
{
    callOk("POST", u"/network"_s, {{u"reachable"_s, reachable}, {u"mode"_s, mode}});
}

int BackendEmulator::refusedWhileCut()
{
    bool ok = false;
    const QJsonObject network = call("GET", u"/network"_s, {}, &ok).toObject();
    // -1 keeps a failed call apart from a true count of zero.
    return ok ? network.value(u"refused"_s).toInt() : -1;
}

bool BackendEmulator::setCompression(bool gzip)
{
    return callOk("POST", u"/compression"_s, {{u"gzip"_s, gzip}});
}

QJsonObject BackendEmulator::traffic()
{
    bool ok = false;
    const QJsonObject traffic = call("GET", u"/traffic"_s, {}, &ok).toObject();
    return ok ? traffic : QJsonObject();
}

bool BackendEmulator::clearTraffic()
{
    return callOk("DELETE", u"/traffic"_s);
}

QJsonObject BackendEmulator::fixtures()
{
    bool ok = false;
    return call("GET", u"/fixtures"_s, {}, &ok).toObject();
}

QString BackendEmulator::fixture(const QString &name)
{
    // Asks the emulator afresh each time; an unknown name or a failed call falls through the empty
    // objects to an empty string.
    return fixtures().value(u"fixtures"_s).toObject().value(name).toString();
}

QJsonObject BackendEmulator::account(const QString &name)
{
    return fixtures().value(u"accounts"_s).toObject().value(name).toObject();
}

QJsonObject BackendEmulator::participation(const QString &id)
{
    bool ok = false;
    return call("GET", u"/participations/"_s + QString::fromUtf8(QUrl::toPercentEncoding(id)), {}, &ok).toObject();
}
