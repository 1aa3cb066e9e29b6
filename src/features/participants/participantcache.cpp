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
    bool taken = false;
};

struct BatchResult
{
    QList<bool> matched;
    std::optional<QString> written;
};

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
        if (--jobsInFlight()[m_eventId] == 0) {
            jobsInFlight().remove(m_eventId);
            CacheWorker::instance().run([eventId = m_eventId] { latestWritten().remove(eventId); });
        }
    }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

private:
    QString m_eventId;
};

// The arrival in `fields`, when `fields` holds nothing else the typed lists can carry.
std::optional<std::optional<QDateTime>> arrivalOnly(const QJsonObject &fields)
{
    if (fields.size() != 1 || !fields.contains(u"arrived_at"_s))
        return std::nullopt;
    const QJsonValue value = fields.value(u"arrived_at"_s);
    if (value.isNull())
        return std::optional<QDateTime>();
    if (!value.isString())
        return std::nullopt;
    return ParticipantJson::lenientDate(value.toString());
}

// One entry of the lists and the present count of the ticket type or guest list that holds it.
struct FoundEntry
{
    ParticipationEntry *entry = nullptr;
    int *holderPresentCount = nullptr;
};

template<typename Matches> FoundEntry findEntryWhere(EventLists &lists, const Matches &matches)
{
    for (TicketType &ticket : lists.tickets) {
        for (ParticipationEntry &entry : ticket.participations) {
            if (matches(entry.id()))
                return {&entry, &ticket.presentCount};
        }
    }
    for (GuestList &list : lists.lists) {
        for (ParticipationEntry &entry : list.invitations) {
            if (matches(entry.id()))
                return {&entry, &list.presentCount};
        }
    }
    return {};
}

// The participation's own entry; the first sharing its eight-character prefix only when none is.
FoundEntry findEntry(EventLists &lists, const QString &participationId)
{
    const FoundEntry exact =
        findEntryWhere(lists, [&](QStringView id) { return ParticipantCache::matchesId(id, participationId); });
    if (exact.entry)
        return exact;
    const QStringView prefix = QStringView(participationId).left(8);
    return findEntryWhere(lists, [&](QStringView id) { return ParticipantCache::matchesPrefix(id, prefix); });
}

// The fast way, for the stored lists as this program writes them and an arrival to set: read them as
// records, set the arrival, write them again. The holder's present count moves with the arrival, so
// lists shown from the cache (offline, or before the backend's answer) count what they show.
std::optional<QByteArray> editTyped(const QString &text, const QList<ParticipantCache::Update> &updates,
                                    QList<bool> *matched)
{
    EventLists lists = EventLists::fromJsonText(text.toUtf8());
    bool any = false;
    for (const ParticipantCache::Update &update : updates) {
        const FoundEntry found = findEntry(lists, update.participationId);
        if (found.entry) {
            const bool wasPresent = found.entry->isPresent();
            found.entry->setArrivedAt(*arrivalOnly(update.fields));
            *found.holderPresentCount += int(found.entry->isPresent()) - int(wasPresent);
        }
        matched->append(found.entry != nullptr);
        any = any || found.entry;
    }
    if (!any)
        return std::nullopt;
    return lists.toJsonText(JsonForm::Sparse);
}

QString idText(const QJsonValue &id)
{
    return id.isUndefined() || id.isNull() ? QString() : ParticipantJson::elementText(id);
}

// The members of `holdersKey`'s elements under `membersKey`: the first that `matches` is edited in
// place; containers whose `nodes` is not a list are passed over.
template<typename Matches>
bool editIn(QJsonObject &root, const QString &holdersKey, const QString &membersKey,
            const ParticipantCache::Update &update, const Matches &matches)
{
    const QJsonObject holders = root.value(holdersKey).toObject();
    const QJsonValue holderNodes = holders.value(u"nodes"_s);
    if (!holderNodes.isArray())
        return false;
    QJsonArray holderArray = holderNodes.toArray();
    for (qsizetype h = 0; h < holderArray.size(); ++h) {
        const QJsonObject holder = holderArray.at(h).toObject();
        const QJsonValue memberNodes = holder.value(membersKey).toObject().value(u"nodes"_s);
        if (!memberNodes.isArray())
            continue;
        QJsonArray members = memberNodes.toArray();
        for (qsizetype m = 0; m < members.size(); ++m) {
            QJsonObject entry = members.at(m).toObject();
            if (!matches(idText(entry.value(u"id"_s))))
                continue;
            for (auto it = update.fields.constBegin(); it != update.fields.constEnd(); ++it)
                entry.insert(it.key(), it.value());
            members[m] = entry;
            QJsonObject memberList = holder.value(membersKey).toObject();
            memberList.insert(u"nodes"_s, members);
            QJsonObject newHolder = holder;
            newHolder.insert(membersKey, memberList);
            holderArray[h] = newHolder;
            QJsonObject newHolders = holders;
            newHolders.insert(u"nodes"_s, holderArray);
            root.insert(holdersKey, newHolders);
            return true;
        }
    }
    return false;
}

// The general way, for any fields and any stored shape.
std::optional<QByteArray> editGeneric(const QString &text, const QList<ParticipantCache::Update> &updates,
                                      QList<bool> *matched)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    QJsonObject root = document.object();
    bool any = false;
    for (const ParticipantCache::Update &update : updates) {
        const auto exact = [&update](const QString &id) {
            return ParticipantCache::matchesId(id, update.participationId);
        };
        const QStringView prefix = QStringView(update.participationId).left(8);
        const auto byPrefix = [prefix](const QString &id) { return ParticipantCache::matchesPrefix(id, prefix); };
        const bool found = document.isObject()
            && (editIn(root, u"tickets"_s, u"participations"_s, update, exact)
                || editIn(root, u"lists"_s, u"invitations"_s, update, exact)
                || editIn(root, u"tickets"_s, u"participations"_s, update, byPrefix)
                || editIn(root, u"lists"_s, u"invitations"_s, update, byPrefix));
        matched->append(found);
        any = any || found;
    }
    if (!any)
        return std::nullopt;
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace

QString ParticipantCache::key(const QString &eventId)
{
    return PreferenceKeys::CachePrefix + eventId;
}

bool ParticipantCache::matchesPrefix(QStringView id, QStringView prefix)
{
    return id.size() >= 8 && id.left(8).compare(prefix, Qt::CaseInsensitive) == 0;
}

bool ParticipantCache::matchesId(QStringView id, QStringView participationId)
{
    return !participationId.isEmpty() && id.compare(participationId, Qt::CaseInsensitive) == 0;
}

std::optional<QJsonObject> ParticipantCache::read(const QString &eventId)
{
    const std::optional<QString> text = PreferencesStore::instance().value(key(eventId));
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QByteArray> ParticipantCache::editText(const QString &text, const QList<Update> &updates,
                                                     QList<bool> *matched)
{
    matched->clear();
    const bool arrivalsOnly = std::all_of(updates.cbegin(), updates.cend(),
                                          [](const Update &update) { return arrivalOnly(update.fields).has_value(); });
    if (arrivalsOnly) {
        try {
            return editTyped(text, updates, matched);
        } catch (const AppError &) {
            // Not lists this program wrote: edit the JSON as it is.
            matched->clear();
        }
    }
    return editGeneric(text, updates, matched);
}

void ParticipantCache::storeEntry(const QString &databasePath, const QString &entryKey, const QString &value)
{
    const QString connection = u"orvo-participant-cache-"_s + QString::number(quintptr(QThread::currentThreadId()));
    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                         : QSqlDatabase::addDatabase(u"QSQLITE"_s, connection);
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
    const bool useLatest = jobsInFlight().value(eventId) > 1;
    // Named before awaiting: GCC 12 destroys some temporaries of a co_await expression twice.
    QFuture<std::optional<EventLists>> parsed =
        CacheWorker::instance().run([eventId, stored = std::move(*text), useLatest] {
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

QCoro::Task<> ParticipantCache::writeProduced(QString eventId, std::function<QByteArray()> produce)
{
    PreferencesStore &store = PreferencesStore::instance();
    const QString entryKey = key(eventId);
    InFlight job(eventId);
    QFuture<QString> writing = CacheWorker::instance().run(
        [eventId, entryKey, path = store.filePath(), produce = std::move(produce)]() mutable {
            QString text = QString::fromUtf8(produce());
            produce = nullptr;
            storeEntry(path, entryKey, text);
            latestWritten().insert(eventId, text);
            return text;
        });
    const QString written = co_await writing;
    PreferencesStore::instance().adoptWrittenValue(entryKey, written);
}

QCoro::Task<bool> ParticipantCache::updateEntry(QString eventId, QString participationId, QJsonObject fields)
{
    PreferencesStore &store = PreferencesStore::instance();
    const QString entryKey = key(eventId);
    const bool useLatest = jobsInFlight().value(eventId) > 0;
    std::optional<QString> snapshot = store.value(entryKey);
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
        index = batch->updates.size();
        batch->updates.append(Update{std::move(participationId), std::move(fields)});
    }

    static QHash<Batch *, QFuture<BatchResult>> running;
    if (opened) {
        InFlight job(eventId);
        QFuture<BatchResult> future = CacheWorker::instance().run(
            [batch, eventId, entryKey, path = store.filePath(), snapshot = snapshot.value_or(QString()), useLatest] {
                QList<Update> updates;
                {
                    QMutexLocker lock(&batchesMutex);
                    batch->taken = true;
                    if (openBatches().value(eventId) == batch)
                        openBatches().remove(eventId);
                    updates = batch->updates;
                }
                BatchResult result;
                const QString text = useLatest ? latestWritten().value(eventId, snapshot) : snapshot;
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
            running.remove(batch.get());
            throw;
        }
        running.remove(batch.get());
        if (result.written)
            PreferencesStore::instance().adoptWrittenValue(entryKey, *result.written);
        co_return result.matched.value(index, false);
    }
    QFuture<BatchResult> future = running.value(batch.get());
    const BatchResult result = co_await future;
    co_return result.matched.value(index, false);
}
