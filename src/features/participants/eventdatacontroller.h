#pragma once

#include "features/participants/records/eventdata.h"
#include "features/participants/records/eventlists.h"
#include "ui/dialogs.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

#include <memory>
#include <optional>

class EventListsObservable;

// The data of one opened event page: the event's header data, its participants (cached first, then
// fresh, refreshed every minute) and the attendance counts, plus the local effect of each check-in.
// Everything heavy happens on the participants worker; this object only swaps in finished results.
class EventDataController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString eventId READ eventId NOTIFY eventIdChanged)
    Q_PROPERTY(EventState eventState READ eventState NOTIFY eventStateChanged)
    Q_PROPERTY(QString eventErrorMessage READ eventErrorMessage NOTIFY eventStateChanged)
    Q_PROPERTY(ParticipantsState participantsState READ participantsState NOTIFY participantsStateChanged)
    Q_PROPERTY(QString participantsErrorMessage READ participantsErrorMessage NOTIFY participantsStateChanged)
    // Counts are 64-bit; QML reads them as numbers, exact up to 2^53.
    Q_PROPERTY(double total READ total NOTIFY countsChanged)
    Q_PROPERTY(double present READ present NOTIFY countsChanged)
    Q_PROPERTY(double absent READ absent NOTIFY countsChanged)

public:
    enum EventState { EventDataInitial, EventDataLoading, EventDataLoaded, EventDataError };
    Q_ENUM(EventState)
    enum ParticipantsState { ParticipantsInitial, ParticipantsLoading, ParticipantsLoaded, ParticipantsError };
    Q_ENUM(ParticipantsState)

    static constexpr int RefreshIntervalMs = 60'000;

    explicit EventDataController(QObject *parent = nullptr);
    ~EventDataController() override;

    QString eventId() const { return m_eventId; }
    EventState eventState() const { return m_eventState; }
    QString eventErrorMessage() const { return m_eventError; }
    const std::optional<EventData> &eventData() const { return m_eventData; }
    ParticipantsState participantsState() const { return m_participantsState; }
    QString participantsErrorMessage() const { return m_participantsError; }
    // The lists of the ParticipantsLoaded state (shared with the repository's observers).
    std::shared_ptr<EventLists> lists() const { return m_lists; }
    qint64 total() const { return m_total; }
    qint64 present() const { return m_present; }
    // Never below zero, even when lists say more came in than there are.
    qint64 absent() const { return std::max<qint64>(m_total - m_present, 0); }

    Q_INVOKABLE void open(const QString &eventId);
    // Event data, then its counts, then the participants; F5 on the event page. Loaded event data
    // stays until the new answer (or failure) replaces it.
    Q_INVOKABLE void reloadAll();
    Q_INVOKABLE void dispose();

    QCoro::Task<> reloadAllTask();
    QCoro::Task<> loadEvent();
    void countsFromEventData();
    QCoro::Task<> loadParticipants();
    // Sets the participant's arrival (none = undo) in the loaded lists, moves its holder's present
    // count when the participant's presence changes, and publishes the lists again. False when the
    // participant is not in the loaded lists (nothing changes then).
    bool applyLocalCheckin(const QString &participationId, const std::optional<QString> &arrivedAt);
    // The details panel's own check-ins move the counts by a delta.
    Q_INVOKABLE void adjustPresentCount(int delta);
    // Whether the loaded lists show the participant as arrived; none when the lists are not loaded or
    // do not hold that participant.
    std::optional<bool> listedPresence(const QString &participationId) const;
    // The participant's name as the loaded lists have it; none as for listedPresence.
    std::optional<QString> listedName(const QString &participationId) const;

    // The refresh period; a test shortens it.
    void setRefreshInterval(int milliseconds);

Q_SIGNALS:
    void eventIdChanged();
    void eventStateChanged();
    void participantsStateChanged();
    void countsChanged();
    // What the page is to tell the operator: the backend's lists were refused while older ones are
    // shown (told once, until an answer is read again).
    void message(const OperatorMessage &message);

private:
    // The participant's entry in the newest loaded lists.
    std::optional<ParticipationEntry> listedEntry(const QString &participationId) const;
    void recountFromLists();
    void setEventState(EventState state, std::optional<EventData> data = {}, const QString &error = {});
    void setParticipantsState(ParticipantsState state, std::shared_ptr<EventLists> lists = {},
                              const QString &error = {});
    void setCounts(qint64 total, qint64 present);
    void listsRefused();

    QString m_eventId;
    // The event this controller told the repository it shows, until dispose().
    QString m_heldEventId;
    EventState m_eventState = EventDataInitial;
    std::optional<EventData> m_eventData;
    QString m_eventError;
    ParticipantsState m_participantsState = ParticipantsInitial;
    std::shared_ptr<EventLists> m_lists;
    QString m_participantsError;
    qint64 m_total = 0;
    qint64 m_present = 0;
    // The refusal of the backend's lists last told to the operator: told once, not at every refresh.
    QString m_toldRefusal;
    QTimer m_refreshTimer;
    QPointer<EventListsObservable> m_observable;
    QMetaObject::Connection m_recount;
    QMetaObject::Connection m_refusal;
};
