#include "eventdatacontroller.h"

#include <algorithm>
#include <limits>

#include "core/apperror.h"
#include "core/attempt.h"
#include "core/diagnostics/devlog.h"
#include "core/zone.h"
#include "eventdataservice.h"
#include "features/participants/records/participantjson.h"
#include "participantsrepository.h"

using namespace Qt::StringLiterals;

EventDataController::EventDataController(QObject *parent) : QObject(parent)
{
    // Only the interval is set here; open starts the timer. A tick reloads the participants and
    // leaves the event data alone.
    m_refreshTimer.setInterval(RefreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { Zone::detach(loadParticipants()); });
}

EventDataController::~EventDataController()
{
    dispose();
}

void EventDataController::open(const QString &eventId)
{
    if (m_heldEventId != eventId) {
        if (!m_heldEventId.isEmpty())
            ParticipantsRepository::instance().pageClosed(m_heldEventId);
        m_heldEventId = eventId;
        ParticipantsRepository::instance().pageOpened(eventId);
    }
    if (m_eventId != eventId) {
        m_eventId = eventId;
        Q_EMIT eventIdChanged();
    }
    QObject::disconnect(m_recount);
    m_observable = ParticipantsRepository::instance().observe(eventId);
    m_recount = connect(m_observable, &EventListsObservable::changed, this, &EventDataController::recountFromLists);
    QObject::disconnect(m_refusal);
    m_toldRefusal = m_observable->refusal();
    m_refusal = connect(m_observable, &EventListsObservable::refusalChanged, this, &EventDataController::listsRefused);
    m_refreshTimer.start(); // a running timer starts over
    reloadAll();
}

void EventDataController::reloadAll()
{
    Zone::detach(reloadAllTask());
}

QCoro::Task<> EventDataController::reloadAllTask()
{
    QPointer<EventDataController> self(this);
    QCoro::Task<> event = loadEvent();
    co_await std::move(event);
    if (!self)
        co_return;
    // Shows counts from the summaries while the participants are still loading. It does nothing
    // after a failed event load, and the participants are loaded in either case.
    countsFromEventData();
    QCoro::Task<> participants = loadParticipants();
    co_await std::move(participants);
}

QCoro::Task<> EventDataController::loadEvent()
{
    QPointer<EventDataController> self(this);
    // A reload (F5) leaves the event on screen until the new answer replaces it: greying the page
    // for an answer that mostly says the same would cost the operator the view, and a processor that
    // draws the window a repaint of all of it.
    if (m_eventState != EventDataLoaded)
        setEventState(EventDataLoading);
    const Attempt<EventData> data = co_await attempt(EventDataService::fetch(m_eventId));
    if (!self)
        co_return;
    if (!data)
        setEventState(EventDataError, {}, data.failureText());
    else if (!data->tickets)
        setEventState(EventDataError, {}, u"Evento não encontrado"_s);
    else
        setEventState(EventDataLoaded, *data);
}

namespace {

// Counts are never below zero; a sum that would pass 64 bits stays at the most they hold.
void addCount(qint64 &sum, qint64 count)
{
    sum = movedCount(sum, std::max<qint64>(count, 0));
}

} // namespace

void EventDataController::countsFromEventData()
{
    if (m_eventState != EventDataLoaded || !m_eventData)
        return;
    qint64 total = 0;
    qint64 present = 0;
    for (const ListSummary &list : m_eventData->lists.value_or(QList<ListSummary>())) {
        if (list.isList) {
            addCount(total, list.participationsCount.value_or(0));
            addCount(present, list.presentCount.value_or(0));
        }
    }
    for (const ListSummary &ticket : m_eventData->tickets.value_or(QList<ListSummary>())) {
        if (!ticket.isList) {
            addCount(total, ticket.participationsCount.value_or(0));
            addCount(present, ticket.presentCount.value_or(0));
        }
    }
    setCounts(total, present);
}

void EventDataController::recountFromLists()
{
    if (!m_observable || !m_observable->value())
        return;
    const EventLists &lists = *m_observable->value();
    qint64 total = 0;
    qint64 present = 0;
    for (const GuestList &list : lists.lists) {
        addCount(total, list.participationsCount);
        addCount(present, list.presentCount);
    }
    for (const TicketType &ticket : lists.tickets) {
        addCount(total, ticket.participationsCount);
        addCount(present, ticket.presentCount);
    }
    setCounts(total, present);
}

void EventDataController::listsRefused()
{
    const QString refusal = m_observable ? m_observable->refusal() : QString();
    if (refusal.isEmpty() || refusal == m_toldRefusal) {
        m_toldRefusal = refusal;
        return;
    }
    m_toldRefusal = refusal;
    // Before the first lists the participants' error state says it; once they are shown, a notice
    // that leaves the keyboard to the scanner.
    if (m_participantsState == ParticipantsLoaded)
        Q_EMIT message(OperatorMessage::warning(u"Erro ao carregar participantes: "_s + refusal));
}

QCoro::Task<> EventDataController::loadParticipants()
{
    QPointer<EventDataController> self(this);
    // Once lists are loaded, a refresh keeps the loaded state while it runs, so the page does not
    // fall back to its loading view.
    if (m_participantsState != ParticipantsLoaded)
        setParticipantsState(ParticipantsLoading);
    const Attempt<std::shared_ptr<EventLists>> lists =
        co_await attempt(ParticipantsRepository::instance().load(m_eventId));
    if (!self)
        co_return;
    if (lists) {
        // The counts are not set here: they follow the observable's changed signal through
        // recountFromLists.
        setParticipantsState(ParticipantsLoaded, *lists);
    } else if (m_participantsState == ParticipantsLoaded) {
        DevLog::write(u"Erro no background refresh de participantes ignorado para não piscar a tela: "_s
                      + lists.failureText());
    } else {
        setParticipantsState(ParticipantsError, {}, u"Erro ao carregar participantes: "_s + lists.failureText());
    }
}

bool EventDataController::applyLocalCheckin(const QString &participationId, const std::optional<QString> &arrivedAt)
{
    if (m_participantsState != ParticipantsLoaded || !m_lists)
        return false;
    // Edit the newest lists: a reload published since the last load (the check-in's own, say) must not
    // be replaced by the older ones.
    if (m_observable && m_observable->value())
        m_lists = m_observable->value();
    std::optional<QDateTime> arrival;
    if (arrivedAt)
        arrival = ParticipantJson::lenientDate(*arrivedAt);
    const bool nowPresent = arrivedAt.has_value();

    // Exact id, ticket types first; only the one entry and its holder's count change (no detach of
    // the list as long as the lists are not shared with a copy).
    auto apply = [&](QList<ParticipationEntry> &entries, qint64 &presentCount) {
        for (ParticipationEntry &entry : entries) {
            if (!entry.hasId(participationId))
                continue;
            const bool wasPresent = entry.isPresent();
            entry.setArrivedAt(arrival);
            presentCount = movedCount(presentCount, int(nowPresent) - int(wasPresent));
            return true;
        }
        return false;
    };
    bool found = false;
    for (TicketType &ticket : m_lists->tickets) {
        if ((found = apply(ticket.participations, ticket.presentCount)))
            break;
    }
    for (GuestList &list : m_lists->lists) {
        if (found || (found = apply(list.invitations, list.presentCount)))
            break;
    }
    std::shared_ptr<EventLists> lists = m_lists;
    if (m_observable)
        m_observable->publish(lists);
    setParticipantsState(ParticipantsInitial);
    setParticipantsState(ParticipantsLoaded, std::move(lists));
    return found;
}

void EventDataController::adjustPresentCount(int delta)
{
    // Kept within 0 and the total: a panel check-in of someone already counted must not push the
    // present count past everyone, nor an undo below nobody.
    setCounts(m_total, std::clamp<qint64>(m_present + delta, 0, std::max<qint64>(m_total, 0)));
}

std::optional<ParticipationEntry> EventDataController::listedEntry(const QString &participationId) const
{
    // The newest lists: a reload after a check-in publishes them before any later load completes.
    const std::shared_ptr<EventLists> lists = m_observable && m_observable->value() ? m_observable->value() : m_lists;
    if (!lists)
        return std::nullopt;
    const auto find = [&participationId](const QList<ParticipationEntry> &entries) -> const ParticipationEntry * {
        for (const ParticipationEntry &entry : entries) {
            if (entry.hasId(participationId))
                return &entry;
        }
        return nullptr;
    };
    for (const TicketType &ticket : lists->tickets) {
        if (const ParticipationEntry *found = find(ticket.participations))
            return *found;
    }
    for (const GuestList &list : lists->lists) {
        if (const ParticipationEntry *found = find(list.invitations))
            return *found;
    }
    return std::nullopt;
}

std::optional<bool> EventDataController::listedPresence(const QString &participationId) const
{
    const std::optional<ParticipationEntry> entry = listedEntry(participationId);
    return entry ? std::optional<bool>(entry->isPresent()) : std::nullopt;
}

std::optional<QString> EventDataController::listedName(const QString &participationId) const
{
    const std::optional<ParticipationEntry> entry = listedEntry(participationId);
    return entry ? std::optional<QString>(entry->participantName()) : std::nullopt;
}

void EventDataController::dispose()
{
    QObject::disconnect(m_recount);
    QObject::disconnect(m_refusal);
    m_observable.clear();
    m_refreshTimer.stop();
    // Nobody here looks at this event's lists any more; the next opening asks the backend anyway.
    if (!m_heldEventId.isEmpty())
        ParticipantsRepository::instance().pageClosed(m_heldEventId);
    m_heldEventId.clear();
}

void EventDataController::setRefreshInterval(int milliseconds)
{
    // A timer already running starts over with the new interval.
    m_refreshTimer.setInterval(milliseconds);
}

void EventDataController::setEventState(EventState state, std::optional<EventData> data, const QString &error)
{
    m_eventState = state;
    // Every state change replaces the data, so loading and error states drop the event loaded
    // before.
    m_eventData = std::move(data);
    m_eventError = error;
    Q_EMIT eventStateChanged();
}

void EventDataController::setParticipantsState(ParticipantsState state, std::shared_ptr<EventLists> lists,
                                               const QString &error)
{
    m_participantsState = state;
    // Other states keep the last lists, so listedPresence can still answer from them when nothing
    // has been published.
    if (state == ParticipantsLoaded)
        m_lists = std::move(lists);
    m_participantsError = error;
    Q_EMIT participantsStateChanged();
}

void EventDataController::setCounts(qint64 total, qint64 present)
{
    m_total = total;
    m_present = present;
    Q_EMIT countsChanged();
}
