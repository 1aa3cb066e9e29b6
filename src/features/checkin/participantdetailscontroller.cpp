#include "participantdetailscontroller.h"

#include <algorithm>

#include "checkinfeedback.h"
#include "checkinmessages.h"
#include "core/apperror.h"
#include "core/attempt.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "core/zone.h"
#include "features/participants/participantdetailsservice.h"
#include "features/participants/participantsrepository.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// The page takes a change the backend made once. A participant of the page's lists gets the arrival
// there, which moves the count only when the presence changes: the lists' own reload after the
// action may have counted the arrival already, and a blind +1 on top would count one person twice.
// Anyone else moves the count by one.
void countOnPage(EventDataController *eventData, const QString &participationId,
                 const std::optional<QString> &arrivedAt)
{
    if (!eventData->applyLocalCheckin(participationId, arrivedAt))
        eventData->adjustPresentCount(arrivedAt ? +1 : -1);
}

} // namespace

ParticipantDetailsController::ParticipantDetailsController(QObject *parent) : QObject(parent) {}

void ParticipantDetailsController::setParticipationId(const QString &participationId)
{
    if (m_participationId == participationId)
        return;
    m_participationId = participationId;
    Q_EMIT inputChanged();
}

void ParticipantDetailsController::setFromLists(bool fromLists)
{
    if (m_fromLists == fromLists)
        return;
    m_fromLists = fromLists;
    Q_EMIT inputChanged();
}

void ParticipantDetailsController::setEventData(EventDataController *eventData)
{
    if (m_eventData == eventData)
        return;
    m_eventData = eventData;
    Q_EMIT inputChanged();
}

void ParticipantDetailsController::setLabelPrintStarter(CheckinService::LabelPrintStarter startLabelPrint)
{
    m_startLabelPrint = std::move(startLabelPrint);
}

QString ParticipantDetailsController::eventId() const
{
    return m_eventData ? m_eventData->eventId() : QString();
}

void ParticipantDetailsController::setState(State state, std::optional<Participant> participant,
                                            const QString &errorText)
{
    m_state = state;
    m_participant = std::move(participant);
    m_details =
        m_participant ? ParticipantDetailsView::describe(*m_participant, m_fromLists) : ParticipantDetailsView();
    m_errorText = errorText;
    Q_EMIT stateChanged();
}

bool ParticipantDetailsController::labelPrintingOn() const
{
    try {
        return PreferencesStore::instance().value(PreferenceKeys::PrintCheckin) == u"true"_s;
    } catch (const AppError &) {
        return false;
    }
}

QVariantList ParticipantDetailsController::labelOverrides(const QString &participationId) const
{
    return m_overrides.value(participationId).toVariantList();
}

void ParticipantDetailsController::setLabelOverrides(const QString &participationId, const QVariantList &overrides)
{
    m_overrides.insert(participationId, LabelOverrides::fromVariantList(overrides));
}

void ParticipantDetailsController::load()
{
    Zone::detach(loadTask());
}

void ParticipantDetailsController::checkIn()
{
    Zone::detach(checkInTask());
}

void ParticipantDetailsController::confirmedUndo()
{
    Zone::detach(confirmedUndoTask());
}

QCoro::Task<> ParticipantDetailsController::loadTask()
{
    QPointer<ParticipantDetailsController> self(this);
    const QString id = m_participationId;
    const bool fromLists = m_fromLists;
    setState(Loading);
    ParticipantDetailsService service;
    const Attempt<Participant> loaded = co_await attempt(service.load(id, fromLists));
    if (!self)
        co_return;
    if (loaded && loaded->id && !loaded->id->isEmpty()) {
        setState(Loaded, *loaded);
        co_return;
    }
    // Out of reach: the card shows what the event's kept lists know of the person.
    if (!loaded) {
        if (std::optional<Participant> kept = ParticipantsRepository::instance().keptParticipant(eventId(), id)) {
            setState(Loaded, *kept);
            co_return;
        }
    }
    setState(Error, std::nullopt, loaded ? NoDataText : operatorText(loaded.failureText()));
}

QCoro::Task<> ParticipantDetailsController::checkInTask()
{
    QPointer<ParticipantDetailsController> self(this);
    const QPointer<EventDataController> eventData = m_eventData;
    const QString id = m_participationId;
    const LabelOverrides overrides = m_overrides.value(id);
    setState(Loading);
    // The outcome is not shown: the reloaded card tells the operator what happened. The page's count
    // moves only when the backend checked the person in; a refused or failed check-in counted there
    // would show one more person inside than there is.
    CheckinService service(m_startLabelPrint);
    const Attempt<CheckinEntity> sent = co_await attempt(service.requestCheckIn(id, eventId(), m_fromLists, overrides));
    bool checkedIn = false;
    bool decidedHere = false;
    if (sent) {
        std::visit(Overloaded{
                       [&](const CheckinOutcome::Done &) { checkedIn = true; },
                       [&](const CheckinOutcome::StoredOffline &) { checkedIn = decidedHere = true; },
                       [&](const CheckinOutcome::AlreadyInOffline &) { decidedHere = true; },
                       [&](const CheckinOutcome::RefusedOffline &) { decidedHere = true; },
                       [](const auto &) {},
                   },
                   sent->outcome);
    }
    // Decided without the backend, the outcome is told: the card can only show the kept lists.
    if (decidedHere && self)
        Q_EMIT self->message(CheckinMessages::alertFor(*sent));
    if (sent && sent->localCopyLagging() && self)
        Q_EMIT self->message(CheckinService::localCopyLaggingMessage());
    // Without the backend the reloaded card reads the kept lists, so the arrival goes there first.
    const bool countFirst = checkedIn && decidedHere;
    if (eventData && countFirst)
        countOnPage(eventData, id, QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    if (self) {
        QCoro::Task<> reloading = self->loadTask();
        co_await std::move(reloading);
    }
    if (eventData && checkedIn && !countFirst)
        countOnPage(eventData, id, QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
    if (self) {
        CheckinFeedback::instance()->report(checkedIn ? CheckinFeedback::CheckedIn : CheckinFeedback::Refused);
        Q_EMIT self->actionFinished();
    }
}

QCoro::Task<> ParticipantDetailsController::confirmedUndoTask()
{
    QPointer<ParticipantDetailsController> self(this);
    const QPointer<EventDataController> eventData = m_eventData;
    const QString id = m_participationId;
    setState(Loading);
    // As for the check-in, the count moves only for an undo the backend carried out.
    CheckinService service(m_startLabelPrint);
    const Attempt<CheckinService::UndoDone> undone = co_await attempt(service.requestUndo(id, eventId()));
    if (undone && undone->localCopyLagging && self)
        Q_EMIT self->message(CheckinService::localCopyLaggingMessage());
    if (self) {
        QCoro::Task<> reloading = self->loadTask();
        co_await std::move(reloading);
    }
    if (eventData && undone)
        countOnPage(eventData, id, std::nullopt);
    if (self)
        Q_EMIT self->actionFinished();
}

void ParticipantDetailsController::countGuest(const QString &guestId, bool arrived)
{
    // The host's own count of present guests moves with it, so the panel does not read "Presentes 0"
    // after its guests came in.
    if (m_participant) {
        int present = std::max(0, m_participant->guestPresentCount + (arrived ? 1 : -1));
        if (m_participant->guestCount > 0)
            present = std::min(present, m_participant->guestCount);
        m_participant->guestPresentCount = present;
        m_details = ParticipantDetailsView::describe(*m_participant, m_fromLists);
        Q_EMIT stateChanged();
    }
    if (m_eventData)
        countOnPage(m_eventData, guestId,
                    arrived ? std::optional(QDateTime::currentDateTime().toString(Qt::ISODateWithMs)) : std::nullopt);
}
