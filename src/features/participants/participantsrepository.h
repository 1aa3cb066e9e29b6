#pragma once

#include "features/participants/records/eventlists.h"
#include "features/participants/records/participant.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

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
    // Asks for the event's lists again after a check-in or an undo here, without waiting. The page shows
    // each one at once; the lists follow with the next download of the event that starts after it:
    // the page's refresh, F5 or opening the event, whichever comes first, or this reload itself when
    // none has started ReloadSpacingMs after the last download (the last under way, else the last
    // that brought lists; one that failed in between does not count). A door therefore
    // downloads the lists about once a minute however fast it scans (a minute's answer at 100 000
    // people is 12 MB), every check-in here is in the lists after that download, and those of other
    // doors within the page's refresh. A waiting reload is dropped with the last page of its event,
    // and when the operator has moved to another event since it was asked for.
    void reload(const QString &eventId);
    // Whether a reload of the event waits or runs now.
    bool reloading(const QString &eventId) const;
    // A page of the event opens or goes. When the last page of an event goes, the reload waiting for
    // its turn is forgotten; a page of the same event that goes late never drops the reload a newer
    // page asked for. The event's lists then leave memory too (a big event takes a hundred megabytes
    // there; the cache keeps them, and a page opened again starts from it), and lists that arrive for
    // it afterwards are cached, not kept. LetGoAfterMs after the last page of every event went, what
    // the readers keep for the next big reading goes as well, and the freed memory back to the system.
    void pageOpened(const QString &eventId);
    void pageClosed(const QString &eventId);
    // What a check-in or an undo here changed: the arrival (none for an undo) and the same change in
    // the cache's terms. A download that started before it may come back without it; the change is
    // then made again in those lists and in the cache, so the page never shows the person as they
    // were before.
    void noteLocalArrival(const QString &eventId, const QString &participationId,
                          const std::optional<QDateTime> &arrivedAt, const QJsonObject &cacheFields);

    // A minute and two seconds: the page's refresh, a minute after its last download, comes first and
    // a reload that waits is merged into it.
    static constexpr qint64 ReloadSpacingMs = 62'000;
    // For tests: a shorter spacing (0 goes back to ReloadSpacingMs).
    static void setReloadSpacingForTesting(qint64 milliseconds);
    // Long enough for the page's views, and the lists they held, to be gone.
    static constexpr int LetGoAfterMs = 2000;

    static inline const QString SyncLabel = QStringLiteral("Sincronizar Lista de Participantes");

private:
    explicit ParticipantsRepository(QObject *parent = nullptr) : QObject(parent) {}

    // The cached lists, read on the worker; nothing when there is none or it cannot be read.
    static QCoro::Task<std::optional<EventLists>> readCached(QString eventId);
    // LetGoAfterMs from now, unless a page of an event is open then: frees what the readers keep and
    // gives the free memory back.
    void letGoKeptWhenNoPage();
    // Publishes unless no page of the event is left.
    void publishHeld(const QString &eventId, std::shared_ptr<EventLists> lists);
    static qint64 reloadSpacingMs();
    // Starts (again) the wait of the event's reload for its turn.
    void scheduleReload(const QString &eventId);
    QCoro::Task<> runReload(QString eventId);
    // A download of the event starts: it holds every check-in asked for so far.
    void downloadStarting(const QString &eventId);
    // Makes again in fresh lists, and then in the cache, the changes made here since their download
    // started.
    void reapplyLocalArrivals(const QString &eventId, qint64 downloadStartedMs, EventLists &lists,
                              QList<QPair<QString, QJsonObject>> &cacheChanges);

    struct ReloadState
    {
        // When a check-in last asked for lists that no download started since holds (monotonic
        // milliseconds).
        std::optional<qint64> askedMs;
        // The current event when a check-in last asked: the operator moved on if it changed since.
        QString currentWhenAsked;
        // The reload's own download runs.
        bool running = false;
        QTimer *turn = nullptr;
    };
    struct LocalArrival
    {
        QString participationId;
        std::optional<QDateTime> arrivedAt;
        QJsonObject cacheFields;
        qint64 notedMs = 0;
    };

    QHash<QString, EventListsObservable *> m_observables;
    QHash<QString, ReloadState> m_reloads;
    // When the last download that brought lists of each event started, and when those under way did.
    QHash<QString, qint64> m_listsStartedMs;
    QHash<QString, QList<qint64>> m_downloadsUnderWay;
    QHash<QString, QList<LocalArrival>> m_localArrivals;
    QHash<QString, int> m_openPages;
    // The events whose last page went: their lists are not kept in memory until a page opens again.
    QSet<QString> m_letGo;
    QString m_currentEventId;
};
