#include "webhookreporter.h"

#include "activitytrail.h"
#include "core/apperror.h"
#include "core/config/environment.h"
#include "core/jsontext.h"
#include "core/platform/platformfacts.h"
#include "devlog.h"
#include "locallog.h"
#include "redaction.h"

#include <QCoroNetworkReply>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QNetworkAccessManager &network()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager;
    return *manager;
}

std::chrono::milliseconds &timeoutSlot()
{
    static std::chrono::milliseconds limit = WebhookReporter::Timeout;
    return limit;
}

struct PendingReports
{
    int count = 0;
    QPointer<QEventLoop> waiter;
};

PendingReports &pendingReports()
{
    static PendingReports pending;
    return pending;
}

// Counts one report as in flight for as long as it lives, however the report ends.
class InFlight
{
public:
    InFlight() { ++pendingReports().count; }
    ~InFlight()
    {
        PendingReports &pending = pendingReports();
        if (--pending.count == 0 && pending.waiter)
            pending.waiter->quit();
    }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;
};

int embedColour(LogType kind)
{
    switch (kind) {
    case LogType::Error:
        return 15158332;
    case LogType::Warning:
        return 15844367;
    case LogType::Info:
        break;
    }
    return 20178;
}

} // namespace

QString WebhookReporter::truncatedDescription(const QString &message)
{
    if (message.size() <= MaxDescriptionLength)
        return message;
    return message.left(MaxDescriptionLength) + u"...\n[Truncated]"_s;
}

QByteArray WebhookReporter::buildBody(const QString &title, const QString &message, LogType kind, const QString &trail,
                                      const QString &version, const QDateTime &utcNow)
{
    const QString timestamp = utcNow.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z';
    QByteArray embed;
    embed += "{\"title\":" + jsonStringLiteral(title);
    embed += ",\"description\":" + jsonStringLiteral(truncatedDescription(message));
    embed += ",\"color\":" + QByteArray::number(embedColour(kind));
    embed += ",\"timestamp\":" + jsonStringLiteral(timestamp);
    embed += ",\"fields\":[";
    embed += "{\"name\":" + jsonStringLiteral(u"** Última Ação / Tela **"_s)
        + ",\"value\":" + jsonStringLiteral(u"```\n"_s + trail + u"\n```"_s) + ",\"inline\":false},";
    embed += "{\"name\":" + jsonStringLiteral(u"🏷️ Versão"_s)
        + ",\"value\":" + jsonStringLiteral(u'`' + version + u'`') + ",\"inline\":true},";
    embed += "{\"name\":" + jsonStringLiteral(u"💻 SO"_s) + ",\"value\":" + jsonStringLiteral(u"`windows`"_s)
        + ",\"inline\":true}";
    embed += "],\"footer\":{\"text\":" + jsonStringLiteral(u"Check-in Logger"_s) + "}}";
    return "{\"username\":" + jsonStringLiteral(u"Check-in Logger"_s) + ",\"embeds\":[" + embed + "]}";
}

std::chrono::milliseconds WebhookReporter::timeout()
{
    return timeoutSlot();
}

void WebhookReporter::setTimeoutForTesting(std::chrono::milliseconds limit)
{
    timeoutSlot() = limit;
}

QCoro::Task<> WebhookReporter::report(QString title, QString message, LogType kind)
{
    const InFlight inFlight;
    // Nothing secret leaves for the chat or the local log, whatever a caller quoted.
    title = Redaction::redact(title);
    message = Redaction::redact(message);
    const QString trail = Redaction::redact(ActivityTrail::current());
    LocalLog::write(u"Título: "_s + title + u"\nÚltima Ação: "_s + trail + u"\nMensagem: "_s + message,
                    logTypeLevel(kind));

    const Environment &env = Environment::instance();
    const QString url = kind == LogType::Error ? env.discordWebhookErro() : env.discordWebhookAviso();
    if (url.isEmpty()) {
        DevLog::write(u"[Service] ❌ Erro: URL do Webhook não configurada no .env"_s);
        co_return;
    }

    try {
        QString version = PlatformFacts::instance().applicationVersion();
        if (version.isEmpty())
            version = u"Desconhecida"_s;
        const QByteArray body = buildBody(title, message, kind, trail, version, QDateTime::currentDateTimeUtc());

        QNetworkRequest request{QUrl(url)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(network().post(request, body));
        // A limit on the whole post, not on idle time: a server that drips its answer byte by byte
        // would otherwise hold a report open for as long as it likes.
        // The abort resumes this coroutine from inside the timer's signal, so the timer belongs to the
        // reply (deleted later) rather than to this frame.
        const std::chrono::milliseconds limit = timeout();
        const auto timedOut = std::make_shared<bool>(false);
        auto *deadline = new QTimer(reply.get());
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply.get(), [timedOut, sending = reply.get()] {
            *timedOut = true;
            sending->abort();
        });
        deadline->start(limit);
        // Nothing of the answer is used but its status: its bytes are dropped as they come, and an
        // answer longer than any a webhook gives is cut off, so an endless one cannot fill the memory.
        const auto oversized = std::make_shared<bool>(false);
        const auto received = std::make_shared<qint64>(0);
        reply->setReadBufferSize(MaxAnswerBytes);
        QObject::connect(reply.get(), &QIODevice::readyRead, reply.get(), [oversized, received, sending = reply.get()] {
            char scratch[16 * 1024];
            qint64 read = 0;
            while ((read = sending->read(scratch, sizeof scratch)) > 0)
                *received += read;
            if (*received > MaxAnswerBytes && !*oversized) {
                *oversized = true;
                sending->abort();
            }
        });
        co_await reply.get();
        deadline->stop();

        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (*oversized) {
            DevLog::write(u"[Service] ❌ Erro ao enviar log para o Discord: "_s
                          + u"resposta acima de %1 KiB, envio interrompido"_s.arg(MaxAnswerBytes / 1024));
        } else if (*timedOut) {
            DevLog::write(u"[Service] ❌ Erro ao enviar log para o Discord: "_s
                          + u"TimeoutException: o envio não terminou em %1 ms"_s.arg(limit.count()));
        } else if (status.isValid()) {
            if (status.toInt() != 204)
                DevLog::write(u"[Service] ⚠️ Discord retornou status: "_s + QString::number(status.toInt()));
        } else if (reply->error() != QNetworkReply::NoError) {
            // The address carries the webhook's secret; Qt's error texts may quote it.
            QString error = reply->errorString();
            error.replace(url, u"[webhook]"_s);
            DevLog::write(u"[Service] ❌ Erro ao enviar log para o Discord: "_s + error);
        }
    } catch (const std::exception &e) {
        DevLog::write(u"[Service] ❌ Erro ao enviar log para o Discord: "_s + QString::fromUtf8(e.what()));
    }
}

void WebhookReporter::reportDetached(const QString &title, const QString &message, LogType kind)
{
    // Not through the zone: a report made from the zone handler must never come back to it.
    [](QString title, QString message, LogType kind) -> QCoro::Task<> {
        try {
            co_await report(std::move(title), std::move(message), kind);
        } catch (...) {
            DevLog::write(u"[Service] ❌ Erro ao enviar log para o Discord: "_s
                          + describeException(std::current_exception()));
        }
    }(title, message, kind);
}

bool WebhookReporter::waitForPending(std::chrono::milliseconds limit)
{
    PendingReports &pending = pendingReports();
    if (pending.count == 0)
        return true;
    QEventLoop loop;
    pending.waiter = &loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    pending.waiter = nullptr;
    return pending.count == 0;
}
