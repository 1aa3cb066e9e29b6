/*
 * Loads a host's guests one by one, serves them to the view as rows, and checks a single guest in
 * or out on request. The identifiers and the event are set first and load() is called after them,
 * since the setters start nothing. Loading fills m_guests, toggling replaces one entry of it, and
 * m_busy holds the guests with a request pending. Rows are built from both at every read, so a
 * change to either is followed by guestsChanged to make the view read again.
 */
#include "guestscheckincontroller.h"

#include "checkinfeedback.h"
#include "checkinmessages.h"
#include "core/apperror.h"
#include "core/attempt.h"
#include "core/datedisplay.h"
#include "core/zone.h"
#include "features/participants/participantdetailsservice.h"
#include "features/participants/participantsrepository.h"

#include <QDateTime>
#include <QPointer>

#include <optional>

using namespace Qt::StringLiterals;

GuestsCheckinController::GuestsCheckinController(QObject *parent) : QObject(parent) {}

void GuestsCheckinController::setGuestsIds(const QStringList &guestsIds)
{
    // Setting an equal list emits nothing. A new list leaves the loaded guests as they are until
    // load() runs.
    if (m_guestsIds == guestsIds)
        return;
    m_guestsIds = guestsIds;
    Q_EMIT inputChanged();
}

void GuestsCheckinController::setEventId(const QString &eventId)
{
    if (m_eventId == eventId)
        return;
    m_eventId = eventId;
    Q_EMIT inputChanged();
}

void GuestsCheckinController::setLabelPrintStarter(CheckinService::LabelPrintStarter startLabelPrint)
{
    m_startLabelPrint = std::move(startLabelPrint);
}

GuestRow GuestsCheckinController::rowOf(const Participant &guest) const
{
    GuestRow row;
    row.id = guest.id.value_or(QString());
    // A guest without an id gets an empty one here.
    row.name = guest.name;
    row.addedAt = DateDisplay::format(guest.createdId.isEmpty() ? std::nullopt : std::optional(guest.createdId),
                                      DateDisplay::DayAndTimePattern);
    row.arrived = guest.isPresent();
    row.busy = m_busy.contains(row.id);
    return row;
}

QVariantList GuestsCheckinController::rows() const
{
    return rowsOf(All);
}

QVariantList GuestsCheckinController::rowsOf(int tab) const
{
    if (tab != Present && tab != Absent)
        tab = All;
    QVariantList rows;
    for (const Participant &guest : m_guests) {
        // All passes both tests; with Present, a guest who has not arrived is skipped, and with
        // Absent one who has.
        if ((tab == Present && !guest.isPresent()) || (tab == Absent && guest.isPresent()))
            continue;
        rows.append(QVariant::fromValue(rowOf(guest)));
    }
    return rows;
}

void GuestsCheckinController::load()
{
    Zone::detach(loadTask());
}

void GuestsCheckinController::toggle(const QString &guestId)
{
    Zone::detach(toggleTask(guestId));
}

QCoro::Task<> GuestsCheckinController::loadTask()
{
    QPointer<GuestsCheckinController> self(this);
    // A copy, because setGuestsIds may replace the member while a guest is awaited, in the middle
    // of the loop.
    const QStringList ids = m_guestsIds;
    QList<Participant> guests;
    QString failure;
    // One after the other, never in parallel. A guest that cannot be loaded ends the loading with its
    // failure shown, instead of leaving the view loading for ever.
    for (const QString &id : ids) {
        const Attempt<Participant> guest = co_await attempt(ParticipantDetailsService::loadInvitation(id));
        if (!self)
            co_return;
        if (guest) {
            guests.append(*guest);
            continue;
        }
        // Out of reach: the guest as the event's kept lists have it.
        if (std::optional<Participant> kept = ParticipantsRepository::instance().keptParticipant(m_eventId, id)) {
            guests.append(*kept);
            continue;
        }
        failure = guest.failureText();
        break;
    }
    if (!self)
        co_return;
    // The guests are taken over as a whole or not at all: if the second of three fails, the third
    // is not asked for, the first is dropped and m_guests keeps what it held.
    if (failure.isEmpty())
        m_guests = std::move(guests);
    else
        m_errorText = LoadFailedText + operatorText(failure);
    m_loading = false;
    Q_EMIT guestsChanged();
}

QCoro::Task<> GuestsCheckinController::toggleTask(QString guestId)
{
    QPointer<GuestsCheckinController> self(this);
    // The direction is fixed here, from the guest as last loaded, and holds for the whole task. An
    // id not among the guests stays false and so asks for a check-in.
    bool arrived = false;
    for (const Participant &guest : std::as_const(m_guests))
        if (guest.id == guestId)
            arrived = guest.isPresent();
    if (m_busy.contains(guestId))
        co_return;
    // Marked before the first await, so a second press for the same guest returns above; other
    // guests can still be toggled meanwhile.
    m_busy.insert(guestId);
    Q_EMIT guestsChanged();

    const int change = arrived ? -1 : +1;
    CheckinService service(m_startLabelPrint);
    bool changed = false;
    bool lagging = false;
    std::optional<OperatorMessage> offlineOutcome;
    if (arrived) {
        const Attempt<CheckinService::UndoDone> undone = co_await attempt(service.requestUndo(guestId, m_eventId));
        // A failed undo leaves changed false: no reload and no count, and the row returns to its
        // earlier state.
        changed = bool(undone);
        lagging = undone && undone->localCopyLagging;
    } else {
        // Guests are list invitations, hence the true for fromLists.
        const Attempt<CheckinEntity> sent = co_await attempt(service.requestCheckIn(guestId, m_eventId, true));
        if (sent) {
            lagging = sent->localCopyLagging();
            // Outcomes not named here, a backend refusal among them, leave changed false and bring
            // no message of their own.
            std::visit(
                Overloaded{
                    [&](const CheckinOutcome::Done &) { changed = true; },
                    [&](const CheckinOutcome::StoredOffline &) {
                        changed = true;
                        offlineOutcome = CheckinMessages::alertFor(*sent);
                    },
                    [&](const CheckinOutcome::AlreadyInOffline &) {
                        offlineOutcome = CheckinMessages::alertFor(*sent);
                    },
                    [&](const CheckinOutcome::RefusedOffline &) { offlineOutcome = CheckinMessages::alertFor(*sent); },
                    [](const auto &) {},
                },
                sent->outcome);
        }
    }
    // The row shows the guest as the backend has it now; a guest that cannot be reloaded counts as
    // not changed. Out of reach, the kept lists' guest with the change made here.
    std::optional<Participant> reloaded;
    if (changed) {
        const Attempt<Participant> guest = co_await attempt(ParticipantDetailsService::loadInvitation(guestId));
        if (guest) {
            reloaded = *guest;
        } else if (std::optional<Participant> kept =
                       ParticipantsRepository::instance().keptParticipant(m_eventId, guestId)) {
            // For a check-in arrived is false, so checked becomes true with the present time; for
            // an undo it becomes false with no time.
            kept->checked = !arrived;
            kept->arrivedAt =
                arrived ? std::nullopt : std::optional(QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
            reloaded = *kept;
        }
    }
    if (!self)
        co_return;
    // Decided without the backend: the outcome is told, the row alone cannot say it waits.
    if (offlineOutcome)
        Q_EMIT message(*offlineOutcome);
    if (lagging)
        Q_EMIT message(CheckinService::localCopyLaggingMessage());
    // An undo gives no feedback. A check-in is reported as CheckedIn only when there is a guest to
    // put in the row.
    if (!arrived)
        CheckinFeedback::instance()->report(reloaded ? CheckinFeedback::CheckedIn : CheckinFeedback::Refused);
    if (reloaded)
        Q_EMIT countChanged(change, guestId);
    // Released on success and failure alike; a guest left in the set could not be toggled again.
    m_busy.remove(guestId);
    if (reloaded) {
        // Looked up again by id, as a load finishing during the wait may have replaced the list.
        for (Participant &guest : m_guests) {
            if (guest.id == guestId) {
                guest = *reloaded;
                break;
            }
        }
    }
    Q_EMIT guestsChanged();
}
