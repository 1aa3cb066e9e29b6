#include "participantcache.h"

#include "cacheworker.h"
#include "compactlists.h"
#include "core/apperror.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/preferencesstore.h"

#include <QAtomicInteger>
#include <QCoroFuture>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

const QString WriteFailed = u"Falha ao gravar o cache de participantes: "_s;
const QString ReadFailed = u"Falha ao ler o cache de participantes: "_s;

// A connection to the store's file for one piece of work on the calling thread, closed after it. A
// fresh one each time: the file may have been replaced since (a damaged one set aside, a test's).
class Connection
{
public:
    explicit Connection(const QString &databasePath)
        : m_name(u"orvo-participant-cache-%1-%2"_s.arg(quintptr(QThread::currentThreadId()))
                     .arg(counter().fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(databasePath);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT="_s + QString::number(PreferencesStore::BusyTimeout.count()));
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~Connection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The open connection; throws AppError with `failure` in front when the file could not be opened.
    QSqlDatabase database(const QString &failure) const
    {
        if (!m_open)
            throw AppError(failure + m_error);
        return QSqlDatabase::database(m_name, false);
    }

private:
    static QAtomicInteger<quint64> &counter()
    {
        static QAtomicInteger<quint64> next;
        return next;
    }

    QString m_name;
    bool m_open = false;
    QString m_error;
};

void run(QSqlQuery &query, const QString &failure)
{
    if (!query.exec())
        throw AppError(failure + query.lastError().text());
}

// Prepares `sql`, whose one parameter is the event, and runs it.
void runForEvent(QSqlQuery &query, const QString &sql, const QString &eventId, const QString &failure)
{
    query.prepare(sql);
    query.addBindValue(eventId);
    run(query, failure);
}

const QString DropArrivals = u"DELETE FROM participant_arrivals WHERE event_id = ?"_s;

// Runs `work` in one transaction on `db`; rolls back and throws AppError when any of it fails.
template<typename Work> auto inTransaction(QSqlDatabase db, const QString &failure, Work work)
{
    if (!db.transaction())
        throw AppError(failure + db.lastError().text());
    try {
        auto result = work();
        if (!db.commit())
            throw AppError(failure + db.lastError().text());
        return result;
    } catch (...) {
        db.rollback();
        throw;
    }
}

QJsonObject fieldsOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The cache's tables sit in the store's file but are never loaded with its entries: an entry can be
// 12 MB, and only the cache worker reads it. Added before main(), so the store makes them at its
// first open; every function that touches them is in this file, so no program that uses them can
// leave this out.
void keepTablesInTheStore()
{
    // An entry that an earlier version kept in the preferences table under "cache_<event id>" moves,
    // as it is, into the lists table (its text is the lists' JSON form, the form 1 that table holds).
    const QString earlierEntries = u"FROM preferences WHERE key LIKE 'cache\\_%' ESCAPE '\\'"_s;
    PreferencesStore::addTables({
        .create = {u"CREATE TABLE IF NOT EXISTS participant_lists "
                   "(event_id TEXT PRIMARY KEY, form INTEGER NOT NULL, lists BLOB NOT NULL)"_s,
                   u"CREATE TABLE IF NOT EXISTS participant_arrivals (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "event_id TEXT NOT NULL, participation_id TEXT NOT NULL, fields TEXT NOT NULL)"_s},
        .pending = u"SELECT 1 "_s + earlierEntries + u" LIMIT 1"_s,
        .move = {u"BEGIN IMMEDIATE"_s,
                 u"INSERT OR REPLACE INTO participant_lists (event_id, form, lists) SELECT substr(key, 7), 1, "
                 "CAST(value AS BLOB) "_s
                     + earlierEntries + u" AND value IS NOT NULL"_s,
                 u"DELETE FROM participant_arrivals WHERE event_id IN (SELECT substr(key, 7) "_s + earlierEntries
                     + u")"_s,
                 u"DELETE "_s + earlierEntries, u"COMMIT"_s},
        .clear = {u"DELETE FROM participant_lists"_s, u"DELETE FROM participant_arrivals"_s},
    });
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(keepTablesInTheStore)

std::optional<ParticipantCache::Stored> ParticipantCache::load(const QString &databasePath, const QString &eventId)
{
    const Connection connection(databasePath);
    QSqlDatabase db = connection.database(ReadFailed);
    return inTransaction(db, ReadFailed, [&]() -> std::optional<Stored> {
        QSqlQuery query(db);
        runForEvent(query, u"SELECT form, lists FROM participant_lists WHERE event_id = ?"_s, eventId, ReadFailed);
        if (!query.next())
            return std::nullopt;
        const int form = query.value(0).toInt();
        if (form != ListsForm && form != CompactForm) {
            DevLog::write(u"[Participants] Cache de participantes de outra versão descartado: evento "_s + eventId);
            QSqlQuery drop(db);
            runForEvent(drop, u"DELETE FROM participant_lists WHERE event_id = ?"_s, eventId, ReadFailed);
            runForEvent(drop, DropArrivals, eventId, ReadFailed);
            return std::nullopt;
        }
        Stored stored;
        stored.form = form;
        stored.text = query.value(1).toByteArray();
        query.finish();
        runForEvent(query,
                    u"SELECT participation_id, fields FROM participant_arrivals WHERE event_id = ? ORDER BY seq"_s,
                    eventId, ReadFailed);
        while (query.next())
            stored.updates.append(Update{query.value(0).toString(), fieldsOf(query.value(1).toString())});
        if (query.lastError().isValid())
            throw AppError(ReadFailed + query.lastError().text());
        return stored;
    });
}

void ParticipantCache::storeLists(const QString &databasePath, const QString &eventId, QByteArrayView text, int form)
{
    const Connection connection(databasePath);
    QSqlDatabase db = connection.database(WriteFailed);
    inTransaction(db, WriteFailed, [&] {
        QSqlQuery query(db);
        query.prepare(u"INSERT INTO participant_lists (event_id, form, lists) VALUES (?, ?, ?) "
                      "ON CONFLICT(event_id) DO UPDATE SET form = excluded.form, lists = excluded.lists"_s);
        query.addBindValue(eventId);
        query.addBindValue(form);
        // Bound without a copy: the text outlives the statement.
        query.addBindValue(QByteArray::fromRawData(text.data(), text.size()));
        run(query, WriteFailed);
        runForEvent(query, DropArrivals, eventId, WriteFailed);
        return true;
    });
}

bool ParticipantCache::storeUpdate(const QString &databasePath, const QString &eventId, const Update &update,
                                   int *pending)
{
    const Connection connection(databasePath);
    QSqlDatabase db = connection.database(WriteFailed);
    return inTransaction(db, WriteFailed, [&] {
        QSqlQuery query(db);
        runForEvent(query, u"SELECT 1 FROM participant_lists WHERE event_id = ?"_s, eventId, WriteFailed);
        if (!query.next())
            return false;
        query.finish();
        query.prepare(u"INSERT INTO participant_arrivals (event_id, participation_id, fields) VALUES (?, ?, ?)"_s);
        query.addBindValue(eventId);
        query.addBindValue(update.participationId);
        query.addBindValue(QString::fromUtf8(QJsonDocument(update.fields).toJson(QJsonDocument::Compact)));
        run(query, WriteFailed);
        if (pending) {
            runForEvent(query, u"SELECT COUNT(*) FROM participant_arrivals WHERE event_id = ?"_s, eventId, WriteFailed);
            *pending = query.next() ? query.value(0).toInt() : 0;
        }
        return true;
    });
}

bool ParticipantCache::contains(const QString &eventId)
{
    const Connection connection(PreferencesStore::instance().filePath());
    QSqlQuery query(connection.database(ReadFailed));
    query.prepare(u"SELECT 1 FROM participant_lists WHERE event_id = ? AND form IN (?, ?)"_s);
    query.addBindValue(eventId);
    query.addBindValue(ListsForm);
    query.addBindValue(CompactForm);
    run(query, ReadFailed);
    return query.next();
}

QCoro::Task<std::optional<EventLists>> ParticipantCache::readLists(QString eventId)
{
    // Named before awaiting: GCC 12 destroys some temporaries of a co_await expression twice.
    QFuture<std::optional<EventLists>> parsed =
        CacheWorker::instance().run([eventId, path = PreferencesStore::instance().filePath()] {
            const std::optional<Stored> stored = load(path, eventId);
            if (!stored)
                return std::optional<EventLists>();
            return std::optional<EventLists>(foldStored(*stored));
        });
    co_return co_await parsed;
}

QCoro::Task<> ParticipantCache::write(QString eventId, EventLists lists)
{
    // The lists are serialised on the worker, from a copy that shares their data.
    QFuture<void> writing = CacheWorker::instance().run(
        [eventId, path = PreferencesStore::instance().filePath(), lists = std::move(lists)] {
            storeLists(path, eventId, CompactLists::encode(lists), CompactForm);
        });
    co_await writing;
}

QCoro::Task<> ParticipantCache::writeCompact(QString eventId, QByteArray bytes)
{
    return writeStored(std::move(eventId), std::move(bytes), CompactForm);
}

QCoro::Task<> ParticipantCache::writeStored(QString eventId, QByteArray text, int form)
{
    QFuture<void> writing =
        CacheWorker::instance().run([eventId, path = PreferencesStore::instance().filePath(), text = std::move(text),
                                     form] { storeLists(path, eventId, text, form); });
    co_await writing;
}

QCoro::Task<bool> ParticipantCache::updateEntry(QString eventId, QString participationId, QJsonObject fields)
{
    QFuture<bool> storing =
        CacheWorker::instance().run([eventId, path = PreferencesStore::instance().filePath(),
                                     update = Update{std::move(participationId), std::move(fields)}] {
            int pending = 0;
            if (!storeUpdate(path, eventId, update, &pending))
                return false;
            if (pending > FoldAfter) {
                // The update is in already; folding is only to keep reading quick, so its failure
                // leaves the entry as it is.
                try {
                    if (const std::optional<Stored> stored = load(path, eventId))
                        storeLists(path, eventId, CompactLists::encode(foldStored(*stored)), CompactForm);
                } catch (const AppError &error) {
                    DevLog::write(u"[Participants] Falha ao consolidar o cache de participantes: "_s, error.message());
                }
            }
            return true;
        });
    co_return co_await storing;
}
