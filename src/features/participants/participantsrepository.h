#pragma once

#include "features/participants/records/eventlists.h"
#include "features/participants/records/participant.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

// The latest lists of one event, for every view of it to observe. Each publication emits changed(),
// also when the same lists are published again after a local check-in.
class EventListsObservable : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    std::shared_ptr<EventLists> value() const { return m_value; }
    void publish(std::shared_ptr<EventLists> lists);
    // Lets the lists go without telling anyone: for when no view of the event is left.
    void forget() { m_value.reset(); }
    // Why the backend's last lists of the event were refused (their printed error, "Exception: ..."),
    // while the lists before them stay; empty once an answer is read again.
    QString refusal() const { return m_refusal; }
    void setRefusal(const QString &refusal);

Q_SIGNALS:
    void changed();
    void refusalChanged();

private:
    std::shared_ptr<EventLists> m_value;
    QString m_refusal;
};

// The participants of every opened event, for the whole run of the program: shown at once from the
// cache when there is one, then replaced by the backend's answer. The answer of an event that is no
// longer the current one is neither cached nor published.
class ParticipantsRepository : public QObject
{
    Q_OBJECT

public:
    static ParticipantsRepository &instance();

    EventListsObservable *observe(const QString &eventId);
    // The participation as the event's latest lists have it (less than its details), for when the
    // details cannot be loaded: only while the backend is out of reach and check-in offline is on,
    // and nothing when the lists are not in memory or do not hold it.
    std::optional<Participant> keptParticipant(const QString &eventId, const QString &participationId);
    QString currentEventId() const { return m_currentEventId; }

    // The cached lists at once (the backend is asked in the background), or the backend's answer when
    // nothing is cached. Throws AppError when the backend's answer is needed and fails.
    QCoro::Task<std::shared_ptr<EventLists>> load(QString eventId);
    // Asks the backend. Throws AppError with the operator's message when the request fails.
    QCoro::Task<std::shared_ptr<EventLists>> fetch(QString eventId);
    // load() without waiting, after a check-in, with the backend's answer awaited before the next
    // reload of the event starts: one reload runs at a time and at most one waits behind it, shared
    // by every check-in that asks while it waits. The waiting one starts once no check-in has asked
    // for ReloadQuietMs, and at the latest ReloadMaxWaitMs after the one before it ended. A check-in
    // that asks less than ReloadQuietMs after a reload ended waits the same way. A fast door thus
    // downloads the lists a few times, not once per scan (the page shows each check-in at once
    // anyway), and the last download still starts after the last check-in was answered. A waiting
    // reload is dropped when the operator has moved to another event meanwhile.
    void reload(const QString &eventId);
    // Whether a reload of the event runs (or waits) now.
    bool reloading(const QString &eventId) const { return m_reloads.value(eventId).running; }
    // A page of the event opens or goes. When the last page of an event goes, the reload waiting
    // behind the running one is forgotten; a page of the same event that goes late never drops the
    // reload a newer page asked for. The event's lists then leave memory too (a big event takes
    // a hundred megabytes there; the cache keeps them, and a page opened again starts from it), and
    // lists that arrive for it afterwards are cached, not kept. LetGoAfterMs after the last page of
    // every event went, what the readers keep for the next big reading goes as well, and the freed
    // memory back to the system.
    void pageOpened(const QString &eventId);
    void pageClosed(const QString &eventId);

    static inline const QString SyncLabel = QStringLiteral("Sincronizar Lista de Participantes");
    static constexpr qint64 ReloadQuietMs = 1000;
    static constexpr qint64 ReloadMaxWaitMs = 3000;
    // Long enough for the page's views, and the lists they held, to be gone.
    static constexpr int LetGoAfterMs = 2000;

private:
    explicit ParticipantsRepository(QObject *parent = nullptr) : QObject(parent) {}

    // The cached lists, read on the worker; nothing when there is none or it cannot be read.
    static QCoro::Task<std::optional<EventLists>> readCached(QString eventId);
    // `endedMs`: when the reload before this one ended, for one that waits before it starts.
    QCoro::Task<> reloadWhileAsked(QString eventId, std::optional<qint64> endedMs);
    // LetGoAfterMs from now, unless a page of an event is open then: frees what the readers keep and
    // gives the free memory back.
    void letGoKeptWhenNoPage();
    // Publishes unless no page of the event is left.
    void publishHeld(const QString &eventId, std::shared_ptr<EventLists> lists);

    struct ReloadState
    {
        bool running = false;
        bool waiting = false;
        // When a check-in last asked for the waiting reload (monotonic milliseconds).
        qint64 lastAskedMs = 0;
        // The current event when a check-in last asked: the operator moved on if it changed since.
        QString currentWhenAsked;
        // When the last reload ended, while none runs.
        std::optional<qint64> lastEndedMs;
    };

    QHash<QString, EventListsObservable *> m_observables;
    QHash<QString, ReloadState> m_reloads;
    QHash<QString, int> m_openPages;
    // The events whose last page went: their lists are not kept in memory until a page opens again.
    QSet<QString> m_letGo;
    QString m_currentEventId;
};
