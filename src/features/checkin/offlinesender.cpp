#include "offlinesender.h"

#include "checkinmessages.h"
#include "checkinservice.h"
#include "offlinequeue.h"

#include "core/apperror.h"
#include "core/attempt.h"
#include "core/backend/backendreach.h"
#include "core/backend/graphqldocument.h"
#include "core/backend/graphqlgateway.h"
#include "core/diagnostics/devlog.h"
#include "core/zone.h"
#include "features/participants/participantsrepository.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const QString CheckedCode = u"checked"_s;

// What the operator reads of a refusal: the backend's own texts, or the alert's words for its code
// when it sent none.
QString reasonOf(const CheckinEntity &entity)
{
    const QStringList errors = entity.errors.value_or(QStringList());
    if (!errors.isEmpty())
        return errors.join(u' ');
    const CheckinMessages::Alert alert = CheckinMessages::alertFor(entity);
    return entity.checkinCode ? alert.title : alert.body;
}

} // namespace

OfflineSender::OfflineSender()
{
    m_retry.setInterval(RetryIntervalMs);
}

OfflineSender &OfflineSender::instance()
{
    static auto *sender = new OfflineSender;
    return *sender;
}

void OfflineSender::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&m_retry, &QTimer::timeout, this, &OfflineSender::trigger);
    connect(&BackendReach::instance(), &BackendReach::answered, this, [this] {
        if (!OfflineQueue::instance().isEmpty())
            trigger();
    });
    connect(&BackendReach::instance(), &BackendReach::offlineChanged, this, &OfflineSender::updateTimer);
    connect(&OfflineQueue::instance(), &OfflineQueue::changed, this, &OfflineSender::updateTimer);
    updateTimer();
    if (!OfflineQueue::instance().isEmpty())
        trigger();
}

void OfflineSender::setRetryInterval(int milliseconds)
{
    m_retry.setInterval(milliseconds);
}

void OfflineSender::updateTimer()
{
    const bool needed = !OfflineQueue::instance().isEmpty() || BackendReach::instance().offline();
    if (needed && !m_retry.isActive())
        m_retry.start();
    else if (!needed)
        m_retry.stop();
}

void OfflineSender::trigger()
{
    if (m_sending) {
        m_again = true;
        return;
    }
    if (OfflineQueue::instance().isEmpty()) {
        if (BackendReach::instance().offline())
            Zone::detach(probe());
        return;
    }
    Zone::detach(sendWaiting());
}

QCoro::Task<> OfflineSender::probe()
{
    // The smallest question the backend answers: its answer (or its absence) is all that counts, and
    // the gateway reports it to BackendReach.
    DataSource source(GraphQLGateway::Kind::Checkin);
    const Attempt<GraphQLResult> probed = co_await attempt([](DataSource source) -> QCoro::Task<GraphQLResult> {
        source.init();
        co_return co_await source.query(graphqlDocument(u"checkin/probe"_s));
    }(source));
    if (!probed)
        DevLog::write(u"[Offline] Falha ao testar a conexão: "_s + probed.failureText());
}

QCoro::Task<> OfflineSender::sendWaiting()
{
    if (m_sending) {
        m_again = true;
        co_return;
    }
    m_sending = true;
    QSet<QString> touched;
    OfflineQueue &queue = OfflineQueue::instance();
    while (!queue.isEmpty()) {
        const QueuedCheckin next = queue.entries().constFirst();
        try {
            queue.countAttempt(next.participationId);
        } catch (...) {
            // Sent without its count, a lost answer would later read as another door's check-in.
            DevLog::write(u"[Offline] Falha ao registrar o envio; o envio fica para depois: "_s,
                          describeException(std::current_exception()));
            break;
        }
        DevLog::write(u"[Offline] Enviando check-in guardado: "_s + next.participationId);
        const CheckinEntity entity = co_await CheckinService::sendCheckIn(next.participationId, next.eventId);
        if (entity.backendUnreachable || entity.failedHere()) {
            DevLog::write(u"[Offline] Envio sem resposta do servidor; nova tentativa mais tarde: "_s
                          + entity.message.value_or(QString()));
            break;
        }
        touched.insert(next.eventId);
        const bool ours = next.attempts > 0 && entity.checkinCode == CheckedCode;
        const bool done = !entity.isError || ours;
        // Undone at the door while it was on its way: the backend has it now, so it is undone there.
        const bool undoneMeanwhile = !queue.contains(next.participationId);
        if (undoneMeanwhile) {
            if (done) {
                CheckinService service;
                const Attempt<CheckinService::UndoDone> undone =
                    co_await attempt(service.requestUndo(next.participationId, next.eventId));
                if (!undone)
                    DevLog::write(u"[Offline] Falha ao desfazer check-in enviado: "_s + undone.failureText());
            }
            continue;
        }
        try {
            queue.remove(next.participationId);
        } catch (...) {
            // Sent again later, and then taken as done: the backend knows it as ours.
            DevLog::write(u"[Offline] Falha ao retirar check-in enviado da fila: "_s,
                          describeException(std::current_exception()));
            break;
        }
        if (!done) {
            DevLog::write(u"[Offline] Check-in guardado recusado pelo servidor: "_s + next.participationId + u' '
                          + entity.checkinCode.value_or(u"null"_s) + u' ' + entity.errorsText());
            RefusedCheckin refused;
            refused.participationId = next.participationId;
            refused.eventId = next.eventId;
            refused.participantName = next.participantName;
            refused.reason = reasonOf(entity);
            refused.refusedAt = QDateTime::currentDateTimeUtc();
            queue.addRefused(refused);
        }
    }
    m_sending = false;
    if (queue.isEmpty()) {
        for (const QString &eventId : std::as_const(touched))
            ParticipantsRepository::instance().reload(eventId);
    }
    Q_EMIT passFinished();
    if (m_again) {
        m_again = false;
        trigger();
    }
}
