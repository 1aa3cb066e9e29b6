/*
 * Moves the stored participant lists between the preferences store and the cache worker. The
 * calling side takes a snapshot of the text and posts a job; the worker parses, edits or writes,
 * and the text it wrote is then adopted by the store. A snapshot can trail a write that is not
 * adopted yet, so jobs count themselves as in flight, and one that finds others pending starts
 * from the worker's last text instead. Entry updates also gather in a batch, so that one job edits
 * and writes for several callers.
 */
#include "participantcache.h"

#include "cacheworker.h"
#include "core/apperror.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "participantjson.h"

#include <QCoroFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Updates asked for while no job of their event has started yet share one job and one write.
struct Batch
{
    QList<ParticipantCache::Update> updates;
    // Set under the mutex when the worker copies the updates; an update appended later would be
    // lost, so the next caller opens a new batch.
    bool taken = false;
};

struct BatchResult
{
    // One flag per update, in the order of the batch, so each caller finds its own by the index it
    // got on joining.
    QList<bool> matched;
    std::optional<QString> written;
};

// Guards the map of open batches and their contents: callers append to a batch while the worker
// may be taking it.
QMutex batchesMutex;
QHash<QString, std::shared_ptr<Batch>> &openBatches()
{
    static QHash<QString, std::shared_ptr<Batch>> batches;
    return batches;
}

// Interface thread: the jobs of each event that have been posted and not yet finished. While there are
// any, the stored text in the store's memory may be behind the worker's last write.
QHash<QString, int> &jobsInFlight()
{
    static QHash<QString, int> jobs;
    return jobs;
}

// Worker thread: the last text it wrote for each event, kept only while jobs of that event are in
// flight (it is the same string the store holds once adopted).
QHash<QString, QString> &latestWritten()
{
    static QHash<QString, QString> latest;
    return latest;
}

// Counts a job of an event as in flight for as long as it lives; the last one to end tells the worker
// to forget its copy of the text.
class InFlight
{
public:
    explicit InFlight(QString eventId) : m_eventId(std::move(eventId)) { ++jobsInFlight()[m_eventId]; }
    ~InFlight()
    {
        // The removal is posted instead of done here because latestWritten() belongs to the worker
        // thread.
        if (--jobsInFlight()[m_eventId] == 0) {
            jobsInFlight().remove(m_eventId);
            CacheWorker::instance().run([eventId = m_eventId] { latestWritten().remove(eventId); });
        }
    }
    // A copy would count down twice for a single count up.
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

private:
    QString m_eventId;
};

} // namespace

QString ParticipantCache::key(const QString &eventId)
{
    return PreferenceKeys::CachePrefix + eventId;
}

std::optional<QJsonObject> ParticipantCache::read(const QString &eventId)
{
    const std::optional<QString> text = PreferencesStore::instance().value(key(eventId));
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    // Text that does not parse gives a null document, which is no object either, so broken JSON
    // reads as no entry.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

void ParticipantCache::storeEntry(const QString &databasePath, const QString &entryKey, const QString &value)
{
    // A Qt SQL connection may be used only on the thread that created it, hence a name built from
    // the thread's id.
    const QString connection = u"orvo-participant-cache-"_s + QString::number(quintptr(QThread::currentThreadId()));
    // Passing false keeps database() from opening the connection, since the path may still have to
    // change below.
    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                         : QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
    // A new database name takes effect only on opening, so a connection open on another path is
    // closed first.
    if (db.databaseName() != databasePath) {
        db.close();
        db.setDatabaseName(databasePath);
    }
    if (!db.isOpen() && !db.open())
        throw AppError(u"Falha ao gravar o cache de participantes: "_s + db.lastError().text());
    if (!db.transaction())
        throw AppError(u"Falha ao gravar o cache de participantes: "_s + db.lastError().text());
    QSqlQuery query(db);
    query.prepare(
        u"INSERT INTO preferences (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value"_s);
    query.addBindValue(entryKey);
    query.addBindValue(value);
    // A failed exec skips the commit. The error text is read before the rollback, which could
    // replace the connection's last error.
    if (!query.exec() || !db.commit()) {
        const QString error = query.lastError().isValid() ? query.lastError().text() : db.lastError().text();
        db.rollback();
        throw AppError(u"Falha ao gravar o cache de participantes: "_s + error);
    }
}

QCoro::Task<std::optional<EventLists>> ParticipantCache::readLists(QString eventId)
{
    std::optional<QString> text = PreferencesStore::instance().value(key(eventId));
    if (!text)
        co_return std::nullopt;
    InFlight job(eventId);
    // This call has already counted itself, so 1 means it is alone and its snapshot is current;
    // with a write still pending the count is 2 and the worker's text is preferred.
    const bool useLatest = jobsInFlight().value(eventId) > 1;
    // Named before awaiting: GCC 12 destroys some temporaries of a co_await expression twice.
    QFuture<std::optional<EventLists>> parsed =
        CacheWorker::instance().run([eventId, stored = std::move(*text), useLatest] {
            // The snapshot remains the fallback, for when the other jobs have written nothing,
            // such as another read.
            const QString source = useLatest ? latestWritten().value(eventId, stored) : stored;
            return std::optional<EventLists>(EventLists::fromJsonText(source.toUtf8()));
        });
    co_return co_await parsed;
}

QCoro::Task<> ParticipantCache::write(QString eventId, EventLists lists)
{
    // The lists are serialised on the worker, from a copy that shares their data.
    std::function<QByteArray()> produce = [lists = std::move(lists)] { return lists.toJsonText(JsonForm::Sparse); };
    co_await writeProduced(std::move(eventId), std::move(produce));
}

QCoro::Task<> ParticipantCache::writeText(QString eventId, QByteArray jsonText)
{
    std::function<QByteArray()> produce = [jsonText = std::move(jsonText)] { return jsonText; };
    co_await writeProduced(std::move(eventId), std::move(produce));
}

// Common end of write() and writeText(): `produce` runs on the worker, so building a large text
// does not hold up the caller.
QCoro::Task<> ParticipantCache::writeProduced(QString eventId, std::function<QByteArray()> produce)
{
    PreferencesStore &store = PreferencesStore::instance();
    const QString entryKey = key(eventId);
    // Lives until the coroutine ends, past the adoption below, so a job asked for in between still
    // sees a count above zero and does not trust the store's older text.
    InFlight job(eventId);
    QFuture<QString> writing = CacheWorker::instance().run(
        [eventId, entryKey, path = store.filePath(), produce = std::move(produce)]() mutable {
            QString text = QString::fromUtf8(produce());
            // Releases the captured lists or text before the database write, so they are not held
            // in memory beside the new text.
            produce = nullptr;
            storeEntry(path, entryKey, text);
            // Comes after storeEntry(), which throws on failure: a text that never reached the
            // file must not become the base of later edits.
            latestWritten().insert(eventId, text);
            return text;
        });
    const QString written = co_await writing;
    PreferencesStore::instance().adoptWrittenValue(entryKey, written);
}

// The first caller opens a batch and posts its job; callers arriving before the worker takes it
// add their update and await the same future.
QCoro::Task<bool> ParticipantCache::updateEntry(QString eventId, QString participationId, QJsonObject fields)
{
    PreferencesStore &store = PreferencesStore::instance();
    const QString entryKey = key(eventId);
    // Compared with 0, not 1 as in readLists(), because this call has not counted itself yet.
    const bool useLatest = jobsInFlight().value(eventId) > 0;
    std::optional<QString> snapshot = store.value(entryKey);
    // With jobs in flight a missing snapshot proves nothing, as the entry's first write may still
    // be on its way.
    if (!useLatest && !snapshot)
        co_return false;

    std::shared_ptr<Batch> batch;
    qsizetype index = 0;
    bool opened = false;
    {
        QMutexLocker lock(&batchesMutex);
        std::shared_ptr<Batch> &slot = openBatches()[eventId];
        if (!slot || slot->taken) {
            slot = std::make_shared<Batch>();
            opened = true;
        }
        batch = slot;
        // The size before appending is this update's position: three callers sharing a batch get
        // 0, 1 and 2.
        index = batch->updates.size();
        batch->updates.append(Update{std::move(participationId), std::move(fields)});
    }

    // Lets callers that join a batch find the future of the job its opener posted.
    static QHash<Batch *, QFuture<BatchResult>> running;
    if (opened) {
        InFlight job(eventId);
        QFuture<BatchResult> future = CacheWorker::instance().run(
            [batch, eventId, entryKey, path = store.filePath(), snapshot = snapshot.value_or(QString()), useLatest] {
                QList<Update> updates;
                {
                    // Closing the batch and copying its updates happen under one lock, so an
                    // update is either in the copy or goes to a new batch. The slow edit and write
                    // then run without the lock.
                    QMutexLocker lock(&batchesMutex);
                    batch->taken = true;
                    if (openBatches().value(eventId) == batch)
                        openBatches().remove(eventId);
                    updates = batch->updates;
                }
                BatchResult result;
                const QString text = useLatest ? latestWritten().value(eventId, snapshot) : snapshot;
                // An empty text stands for no entry: every update is answered as unmatched and
                // nothing is written.
                if (text.isEmpty()) {
                    result.matched = QList<bool>(updates.size(), false);
                    return result;
                }
                const std::optional<QByteArray> edited = editText(text, updates, &result.matched);
                if (edited) {
                    QString newText = QString::fromUtf8(*edited);
                    storeEntry(path, entryKey, newText);
                    latestWritten().insert(eventId, newText);
                    result.written = std::move(newText);
                }
                return result;
            });
        running.insert(batch.get(), future);
        BatchResult result;
        try {
            result = co_await future;
        } catch (...) {
            // Removed on failure as well as success: the key is a bare address, which a later
            // batch may be given again.
            running.remove(batch.get());
            throw;
        }
        running.remove(batch.get());
        // The opener alone adopts the text, once for the whole batch; the joiners just read their
        // flag.
        if (result.written)
            PreferencesStore::instance().adoptWrittenValue(entryKey, *result.written);
        co_return result.matched.value(index, false);
    }
    // Nothing is awaited between joining the batch and this lookup, so the opener cannot have
    // resumed and removed the future.
    QFuture<BatchResult> future = running.value(batch.get());
    const BatchResult result = co_await future;
    co_return result.matched.value(index, false);
}
