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
#include "core/storage/unsentwork.h"
#include "core/zone.h"
#include "features/participants/participantsrepository.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString CheckedCode = u"checked"_s;

} // namespace

QString OfflineSender::reasonOf(const CheckinEntity &entity)
{
    // The backend's own texts, or the alert's words for its code when it sent none.
    const QStringList errors = entity.errors.value_or(QStringList());
    if (!errors.isEmpty())
        return errors.join(u' ');
    if (const auto *refused = std::get_if<CheckinOutcome::Refused>(&entity.outcome);
        refused && !refused->backendTexts.isEmpty())
        return refused->backendTexts.join(u' ');
    const OperatorMessage alert = CheckinMessages::alertFor(entity);
    return entity.checkinCode ? alert.title : alert.text;
}

OfflineSender::Outcome OfflineSender::outcomeOf(const CheckinEntity &entity, int attemptsBefore)
{
    return std::visit(Overloaded{
                          [](const CheckinOutcome::Done &) { return Outcome::Done; },
                          // A refusal of the backend's about this check-in: its code, its texts, or the participation
                          // it does not know. A send of it that began before may have reached the backend: "already
                          // checked in" is ours.
                          [&](const CheckinOutcome::Refused &) {
                              if (entity.checkinCode == CheckedCode)
                                  return attemptsBefore > 0 ? Outcome::Done : Outcome::Refused;
                              return Outcome::Refused;
                          },
                          [](const CheckinOutcome::SessionEnded &) { return Outcome::WaitForSignIn; },
                          [](const CheckinOutcome::NoAnswer &) { return Outcome::TryLater; },
                          [](const CheckinOutcome::FailedHere &) { return Outcome::TryLater; },
                          // An error that said nothing about the check-in.
                          [](const CheckinOutcome::BackendFailed &) { return Outcome::TryLater; },
                          // The door's own decisions are never the answer to a send; a code of theirs is taken as the
                          // backend's would be, our own refusal says nothing the backend decided.
                          [](const CheckinOutcome::StoredOffline &) { return Outcome::Refused; },
                          [](const CheckinOutcome::AlreadyInOffline &) { return Outcome::Refused; },
                          [](const CheckinOutcome::RefusedOffline &) { return Outcome::TryLater; },
                      },
                      entity.outcome);
}

OfflineSender::OfflineSender()
{
    m_retry.setInterval(RetryIntervalMs);
    // A new sign-in may bring the session the waiting check-ins need.
    connect(&UnsentWork::instance(), &UnsentWork::signedIn, this, [this] {
        setWaitingForSignIn(false);
        if (!m_started)
            return;
        updateTimer();
        if (hasSendable())
            trigger();
    });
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
        if (hasSendable())
            trigger();
    });
    connect(&BackendReach::instance(), &BackendReach::offlineChanged, this, &OfflineSender::updateTimer);
    connect(&OfflineQueue::instance(), &OfflineQueue::changed, this, &OfflineSender::updateTimer);
    updateTimer();
    if (hasSendable())
        trigger();
}

void OfflineSender::setRetryInterval(int milliseconds)
{
    m_retry.setInterval(milliseconds);
}

void OfflineSender::setWaitingForSignIn(bool waiting)
{
    if (m_waitingForSignIn == waiting)
        return;
    m_waitingForSignIn = waiting;
    updateTimer();
    Q_EMIT waitingForSignInChanged();
}

bool OfflineSender::hasSendable() const
{
    if (m_waitingForSignIn)
        return false;
    const QString user = UnsentWork::signedInUserId();
    return !user.isEmpty() && OfflineQueue::instance().countOf(user) > 0;
}

void OfflineSender::updateTimer()
{
    const bool needed = hasSendable() || BackendReach::instance().offline();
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
    if (!hasSendable()) {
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
    while (!m_waitingForSignIn) {
        // Only the signed-in account's check-ins go out, in the order they were taken; another
        // account's wait for its own sign-in.
        const QString user = UnsentWork::signedInUserId();
        if (user.isEmpty())
            break;
        const auto own = std::find_if(queue.entries().cbegin(), queue.entries().cend(),
                                      [&user](const QueuedCheckin &checkin) { return checkin.ownedBy(user); });
        if (own == queue.entries().cend())
            break;
        // A copy, not a reference into the queue: countAttempt() below raises the entry's count, while
        // the answer is judged by the attempts made before this one, and the queue may change entirely
        // while the check-in is on its way.
        const QueuedCheckin next = *own; // NOLINT(performance-unnecessary-copy-initialization)
        const int generation = queue.generation();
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
        // Let go or read again meanwhile (a sign-out): the check-in is no longer this pass's to settle.
        if (queue.generation() != generation) {
            DevLog::write(u"[Offline] Fila alterada durante o envio; envio interrompido."_s);
            break;
        }
        const Outcome outcome = outcomeOf(entity, next.attempts);
        if (outcome == Outcome::WaitForSignIn) {
            DevLog::write(u"[Offline] Sessão encerrada no servidor; check-ins aguardam novo login: "_s
                          + QString::number(queue.countOf(user)));
            setWaitingForSignIn(true);
            break;
        }
        if (outcome == Outcome::TryLater) {
            DevLog::write(u"[Offline] Envio sem resposta do servidor; nova tentativa mais tarde: "_s
                          + entity.message.value_or(QString()));
            break;
        }
        touched.insert(next.eventId);
        const bool done = outcome == Outcome::Done;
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
            refused.takenAt = next.takenAt;
            queue.addRefused(refused);
        }
    }
    m_sending = false;
    if (queue.countOf(UnsentWork::signedInUserId()) == 0) {
        for (const QString &eventId : std::as_const(touched))
            ParticipantsRepository::instance().reload(eventId);
    }
    if (m_again) {
        m_again = false;
        trigger();
    }
}
