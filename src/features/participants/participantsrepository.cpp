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
            observe(eventId)->setRefusal(printedForm(message));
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

namespace {
qint64 monotonicMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}
} // namespace

void ParticipantsRepository::reload(const QString &eventId)
{
    ReloadState &state = m_reloads[eventId];
    const qint64 now = monotonicMs();
    if (state.running) {
        state.waiting = true;
        state.lastAskedMs = now;
        state.currentWhenAsked = m_currentEventId;
        return;
    }
    state.running = true;
    // Right after a reload ended, a check-in waits as if that reload still ran: a reload takes less
    // than the gap between two scans, so otherwise a fast door would download the lists once per scan.
    std::optional<qint64> previousEndedMs;
    if (state.lastEndedMs && now - *state.lastEndedMs < ReloadQuietMs) {
        previousEndedMs = state.lastEndedMs;
        state.waiting = true;
        state.lastAskedMs = now;
        state.currentWhenAsked = m_currentEventId;
    }
    Zone::detach(reloadWhileAsked(eventId, previousEndedMs));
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
    const auto found = m_reloads.find(eventId);
    if (found != m_reloads.end())
        found->waiting = false;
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

QCoro::Task<> ParticipantsRepository::reloadWhileAsked(QString eventId, std::optional<qint64> endedMs)
{
    for (;;) {
        if (endedMs) {
            // The check-ins still coming in join the waiting reload before it starts.
            while (m_reloads[eventId].waiting) {
                const qint64 due = std::min(m_reloads[eventId].lastAskedMs + ReloadQuietMs, *endedMs + ReloadMaxWaitMs);
                const qint64 left = due - monotonicMs();
                if (left <= 0)
                    break;
                co_await QCoro::sleepFor(std::chrono::milliseconds(left));
            }
            // Dropped with the last page of the event. A reload that waited while the operator opened
            // another event would take the current event back and drop that event's answers; one asked
            // for while another event was current already runs, as it would have had nothing been running.
            if (!m_reloads[eventId].waiting || m_currentEventId != m_reloads[eventId].currentWhenAsked)
                break;
        }
        m_reloads[eventId].waiting = false;
        try {
            // As load(), with the backend's answer awaited instead of left to run on its own. Lists
            // already in memory hold every check-in the cache holds: reading it again would only
            // redraw the same rows.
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
        endedMs = monotonicMs();
        if (!m_reloads[eventId].waiting)
            break;
    }
    ReloadState ended;
    ended.lastEndedMs = endedMs;
    m_reloads[eventId] = ended;
}
