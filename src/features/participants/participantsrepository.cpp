#include "participantsrepository.h"

#include "core/apperror.h"
#include "core/backend/backendreach.h"
#include "core/backend/graphqldocument.h"
#include "core/backend/graphqlgateway.h"
#include "core/backgroundrelease.h"
#include "core/diagnostics/devlog.h"
#include "core/diagnostics/stagetrace.h"
#include "core/diagnostics/webhookreporter.h"
#include "core/platform/memorytuning.h"
#include "core/storage/offlineswitch.h"
#include "core/zone.h"
#include "features/participants/cache/cacheworker.h"
#include "features/participants/cache/compactlists.h"
#include "features/participants/cache/participantcache.h"
#include "features/participants/records/eventlistsreader.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

void EventListsObservable::publish(std::shared_ptr<EventLists> lists)
{
    m_value = std::move(lists);
    Q_EMIT changed();
}

void EventListsObservable::setRefusal(const QString &refusal)
{
    m_refusal = refusal;
    Q_EMIT refusalChanged();
}

ParticipantsRepository &ParticipantsRepository::instance()
{
    static auto *repository = new ParticipantsRepository;
    return *repository;
}

EventListsObservable *ParticipantsRepository::observe(const QString &eventId)
{
    EventListsObservable *&observable = m_observables[eventId];
    if (!observable)
        observable = new EventListsObservable(this);
    return observable;
}

namespace {

// Lists the backend sent that cannot be read: a fault of the data, reported as such (a warning),
// never as a crash of the program.
class UnreadableLists : public AppError
{
public:
    using AppError::AppError;
};

// Reports lists that cannot be read (a warning, for the people who run the backend) and fails with them.
[[noreturn]] void unreadableLists(const QString &message)
{
    WebhookReporter::reportDetached(u"⚠️ Lista de participantes ilegível: "_s + ParticipantsRepository::SyncLabel,
                                    message, LogType::Warning);
    throw UnreadableLists(message);
}

void logIgnored(const UnreadableLists &error)
{
    DevLog::write(u"[Participants] Lista de participantes ilegível ignorada: "_s, error.message());
}

qint64 monotonicMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

qint64 &reloadSpacingSlot()
{
    static qint64 spacing = ParticipantsRepository::ReloadSpacingMs;
    return spacing;
}

// Far more than a door checks in between two downloads; only a backend that never sends lists again
// would reach it, and then the oldest changes are the ones its next lists hold anyway.
constexpr qsizetype MaxLocalArrivals = 10'000;

struct ReadAnswer
{
    std::optional<EventLists> lists;
    QByteArray cacheBytes;
};

QCoro::Task<> detachedFetch(QString eventId)
{
    try {
        QCoro::Task<std::shared_ptr<EventLists>> fetching = ParticipantsRepository::instance().fetch(eventId);
        co_await std::move(fetching);
    } catch (const UnreadableLists &error) {
        // Reported already; the lists on screen stay.
        logIgnored(error);
    }
}

} // namespace

QCoro::Task<std::shared_ptr<EventLists>> ParticipantsRepository::fetch(QString eventId)
{
    DevLog::write(u"Fetching participants from API for eventId: "_s + eventId);
    const qint64 startedMs = monotonicMs();
    downloadStarting(eventId);
    // Counted as the last download while it runs: a check-in answered meanwhile waits a whole spacing
    // from its start, like one answered after it.
    m_downloadsUnderWay[eventId].append(startedMs);
    const auto underWay = qScopeGuard([this, eventId, startedMs] {
        const auto found = m_downloadsUnderWay.find(eventId);
        if (found == m_downloadsUnderWay.end())
            return;
        found->removeOne(startedMs);
        if (found->isEmpty())
            m_downloadsUnderWay.remove(eventId);
    });
    DataSource source(GraphQLGateway::Kind::EventLists);
    QJsonObject variables;
    variables.insert(u"eventId"_s, eventId);
    const QString document = graphqlDocument(u"participants/EventLists"_s);
    GraphQLResult result = co_await source.queryRaw(document, variables);
    StageTrace::mark("lists.answer", result.body.size());
    classifyFailure(result, SyncLabel);

    // The answer is read, and its cache text written, on the worker: 100 000 people are 12 MB.
    QFuture<ReadAnswer> reading = CacheWorker::instance().run([body = result.body] {
        ReadAnswer read;
        read.lists = EventListsReader::answer(body, EventListsReader::roomAfter(body));
        if (read.lists) {
            StageTrace::mark("lists.read", read.lists->peopleCount());
            read.cacheBytes = CompactLists::encode(*read.lists);
        }
        return read;
    });
    ReadAnswer read;
    // The pages showing the event tell the operator why its lists did not change.
    const auto refuse = [this, &eventId](const QString &message) {
        if (m_currentEventId == eventId)
            observe(eventId)->setRefusal(AppError(message).toString());
        unreadableLists(message);
    };
    try {
        read = co_await reading;
    } catch (const AppError &error) {
        refuse(error.message());
    }
    if (!read.lists) {
        // Not a plain success (errors, or not a GraphQL answer): read and report it the gateway's way.
        GraphQLGateway::readAnswer(result.body, result);
        result.body.clear();
        classifyFailure(result, SyncLabel);
        refuse(u"Lista de participantes inválida: resposta sem dados"_s);
    }
    QList<QPair<QString, QJsonObject>> cacheChanges;
    reapplyLocalArrivals(eventId, startedMs, *read.lists, cacheChanges);
    auto lists = makeSharedReleasedInBackground<EventLists>(std::move(*read.lists));
    // An answer read after the last page went grew the reader's room again.
    letGoKeptWhenNoPage();
    if (m_currentEventId == eventId) {
        if (!observe(eventId)->refusal().isEmpty())
            observe(eventId)->setRefusal({});
        publishHeld(eventId, lists);
        StageTrace::mark("lists.published");
        QCoro::Task<> writing = ParticipantCache::writeCompact(eventId, std::move(read.cacheBytes));
        co_await std::move(writing);
        // The fresh lists replaced the arrivals kept beside the old ones, those made since included.
        for (const auto &[participationId, fields] : std::as_const(cacheChanges)) {
            QCoro::Task<bool> updating = ParticipantCache::updateEntry(eventId, participationId, fields);
            co_await std::move(updating);
        }
        StageTrace::mark("lists.cached");
    }
    co_return lists;
}

QCoro::Task<std::optional<EventLists>> ParticipantsRepository::readCached(QString eventId)
{
    try {
        QCoro::Task<std::optional<EventLists>> reading = ParticipantCache::readLists(eventId);
        std::optional<EventLists> cached = co_await std::move(reading);
        StageTrace::mark("cache.read", cached ? cached->peopleCount() : -1);
        co_return cached;
    } catch (const AppError &error) {
        // A damaged entry costs nothing but the wait: the backend's answer replaces it.
        DevLog::write(u"[Participants] Cache de participantes inválido para o evento "_s + eventId + u": "_s,
                      error.message());
    }
    co_return std::nullopt;
}

std::optional<Participant> ParticipantsRepository::keptParticipant(const QString &eventId,
                                                                   const QString &participationId)
{
    if (eventId.isEmpty() || !BackendReach::instance().offline() || !OfflineSwitch::on())
        return std::nullopt;
    const std::shared_ptr<EventLists> lists = observe(eventId)->value();
    if (!lists)
        return std::nullopt;
    const std::optional<ListedParticipation> listed = lists->find(participationId);
    if (!listed)
        return std::nullopt;
    return Participant::fromListEntry(*listed->entry, listed->channelName, listed->inGuestList);
}

QCoro::Task<std::shared_ptr<EventLists>> ParticipantsRepository::load(QString eventId)
{
    m_currentEventId = eventId;
    QCoro::Task<std::optional<EventLists>> reading = readCached(eventId);
    std::optional<EventLists> cached = co_await std::move(reading);
    if (!cached) {
        QCoro::Task<std::shared_ptr<EventLists>> fetching = fetch(eventId);
        co_return co_await std::move(fetching);
    }
    auto lists = makeSharedReleasedInBackground<EventLists>(std::move(*cached));
    publishHeld(eventId, lists);
    Zone::detach(detachedFetch(eventId));
    co_return lists;
}

qint64 ParticipantsRepository::reloadSpacingMs()
{
    return reloadSpacingSlot();
}

void ParticipantsRepository::setReloadSpacingForTesting(qint64 milliseconds)
{
    reloadSpacingSlot() = milliseconds > 0 ? milliseconds : ReloadSpacingMs;
}

bool ParticipantsRepository::reloading(const QString &eventId) const
{
    const auto found = m_reloads.constFind(eventId);
    return found != m_reloads.constEnd() && (found->running || found->askedMs);
}

void ParticipantsRepository::reload(const QString &eventId)
{
    ReloadState &state = m_reloads[eventId];
    state.askedMs = monotonicMs();
    state.currentWhenAsked = m_currentEventId;
    // A reload whose download runs looks again when it ends: this check-in may not be in its lists.
    if (!state.running)
        scheduleReload(eventId);
}

void ParticipantsRepository::scheduleReload(const QString &eventId)
{
    ReloadState &state = m_reloads[eventId];
    if (!state.turn) {
        state.turn = new QTimer(this);
        state.turn->setSingleShot(true);
        connect(state.turn, &QTimer::timeout, this, [this, eventId] { Zone::detach(runReload(eventId)); });
    }
    std::optional<qint64> lastStartMs;
    if (const auto last = m_listsStartedMs.constFind(eventId); last != m_listsStartedMs.constEnd())
        lastStartMs = *last;
    for (const qint64 started : m_downloadsUnderWay.value(eventId))
        lastStartMs = std::max(lastStartMs.value_or(started), started);
    qint64 wait = 0;
    if (lastStartMs)
        wait = std::max<qint64>(*lastStartMs + reloadSpacingMs() - monotonicMs(), 0);
    state.turn->start(std::chrono::milliseconds(wait));
}

void ParticipantsRepository::downloadStarting(const QString &eventId)
{
    const auto found = m_reloads.find(eventId);
    if (found == m_reloads.end())
        return;
    found->askedMs.reset();
    if (found->turn)
        found->turn->stop();
}

void ParticipantsRepository::noteLocalArrival(const QString &eventId, const QString &participationId,
                                              const std::optional<QDateTime> &arrivedAt, const QJsonObject &cacheFields)
{
    QList<LocalArrival> &noted = m_localArrivals[eventId];
    if (noted.size() >= MaxLocalArrivals)
        noted.removeFirst();
    noted.append({participationId, arrivedAt, cacheFields, monotonicMs()});
}

void ParticipantsRepository::reapplyLocalArrivals(const QString &eventId, qint64 downloadStartedMs, EventLists &lists,
                                                  QList<QPair<QString, QJsonObject>> &cacheChanges)
{
    qint64 &listsStarted = m_listsStartedMs[eventId];
    listsStarted = std::max(listsStarted, downloadStartedMs);
    const auto found = m_localArrivals.find(eventId);
    if (found == m_localArrivals.end())
        return;
    // What was noted before the newest lists' download started is in them (the backend had answered
    // it), and no download still under way started before it: each ends within its deadline.
    const qint64 forgotten = std::min(listsStarted, monotonicMs() - GraphQLGateway::TimeoutMs - 1000);
    found->removeIf([forgotten](const LocalArrival &change) { return change.notedMs < forgotten; });
    for (const LocalArrival &change : std::as_const(*found)) {
        if (change.notedMs < downloadStartedMs)
            continue;
        cacheChanges.append({change.participationId, change.cacheFields});
        const auto apply = [&change](QList<ParticipationEntry> &entries, qint64 &presentCount) {
            for (ParticipationEntry &entry : entries) {
                if (!entry.hasId(change.participationId))
                    continue;
                const bool wasPresent = entry.isPresent();
                const bool nowPresent = change.arrivedAt.has_value();
                // An arrival the backend already sent stays as it sent it.
                if (wasPresent != nowPresent) {
                    entry.setArrivedAt(change.arrivedAt);
                    presentCount = movedCount(presentCount, int(nowPresent) - int(wasPresent));
                }
                return true;
            }
            return false;
        };
        bool done = false;
        for (TicketType &ticket : lists.tickets) {
            if ((done = apply(ticket.participations, ticket.presentCount)))
                break;
        }
        for (GuestList &list : lists.lists) {
            if (done || (done = apply(list.invitations, list.presentCount)))
                break;
        }
    }
    if (found->isEmpty())
        m_localArrivals.remove(eventId);
}

void ParticipantsRepository::publishHeld(const QString &eventId, std::shared_ptr<EventLists> lists)
{
    if (!m_letGo.contains(eventId))
        observe(eventId)->publish(std::move(lists));
}

void ParticipantsRepository::pageOpened(const QString &eventId)
{
    ++m_openPages[eventId];
    m_letGo.remove(eventId);
}

void ParticipantsRepository::pageClosed(const QString &eventId)
{
    const auto pages = m_openPages.find(eventId);
    if (pages == m_openPages.end())
        return;
    if (--*pages > 0)
        return;
    m_openPages.remove(eventId);
    // A download under way ends as it would; nothing is asked for after it.
    const auto found = m_reloads.find(eventId);
    if (found != m_reloads.end()) {
        found->askedMs.reset();
        if (found->turn)
            found->turn->stop();
    }
    m_letGo.insert(eventId);
    observe(eventId)->forget();
    letGoKeptWhenNoPage();
}

void ParticipantsRepository::letGoKeptWhenNoPage()
{
    if (!m_openPages.isEmpty())
        return;
    QTimer::singleShot(LetGoAfterMs, this, [this] {
        if (!m_openPages.isEmpty())
            return;
        // On the worker, after any reading it runs: trimming a heap that held a big event takes a
        // few milliseconds.
        CacheWorker::instance().run([] {
            EventListsReader::letGoKept();
            MemoryTuning::giveBack();
        });
    });
}

QCoro::Task<> ParticipantsRepository::runReload(QString eventId)
{
    {
        ReloadState &state = m_reloads[eventId];
        if (!state.askedMs || state.running)
            co_return;
        // A reload that waited while the operator opened another event would take the current event
        // back and drop that event's answers; one asked for while another event was current runs.
        if (m_currentEventId != state.currentWhenAsked) {
            state.askedMs.reset();
            co_return;
        }
        state.running = true;
    }
    try {
        // As load(), with the backend's answer awaited instead of left to run on its own. Lists
        // already in memory hold every check-in the cache holds: reading it again would only redraw
        // the same rows.
        m_currentEventId = eventId;
        if (!observe(eventId)->value() && !m_letGo.contains(eventId)) {
            QCoro::Task<std::optional<EventLists>> reading = readCached(eventId);
            std::optional<EventLists> cached = co_await std::move(reading);
            if (cached)
                publishHeld(eventId, makeSharedReleasedInBackground<EventLists>(std::move(*cached)));
        }
        QCoro::Task<std::shared_ptr<EventLists>> fetching = fetch(eventId);
        co_await std::move(fetching);
    } catch (const UnreadableLists &error) {
        logIgnored(error);
    } catch (...) {
        Zone::handle(std::current_exception());
    }
    ReloadState &state = m_reloads[eventId];
    state.running = false;
    // Check-ins answered while the lists downloaded wait for the next turn.
    if (state.askedMs)
        scheduleReload(eventId);
}
