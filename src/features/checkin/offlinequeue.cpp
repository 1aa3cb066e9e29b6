/*
 * Keeps the waiting check-ins and the refused list in memory, mirrored as JSON text in
 * PreferencesStore. Changes to a waiting check-in write the store first and memory second, so a
 * write that throws leaves the two in agreement. The refused list works the other way round:
 * memory changes first and a failed write is only logged. reload() rebuilds everything from the
 * store, and the generation number tells a send in progress that entries were dropped or reread
 * beneath it.
 */
#include "offlinequeue.h"

#include "core/apperror.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "core/storage/unsentwork.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An absent override is written as null, so it stays distinct from an empty text when read back
// and the three array positions stay fixed.
QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> readOptionalText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

// A missing, non-text or malformed value gives an invalid QDateTime rather than an error, so
// callers that need the time must test isValid().
QDateTime readTime(const QJsonValue &value)
{
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs).toUTC();
}

QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QJsonObject QueuedCheckin::toJson() const
{
    QJsonObject json;
    json.insert(u"participationId"_s, participationId);
    json.insert(u"eventId"_s, eventId);
    json.insert(u"fromLists"_s, fromLists);
    json.insert(u"takenAt"_s, timeText(takenAt));
    json.insert(u"sequence"_s, sequence);
    json.insert(u"labelOverrides"_s,
                QJsonArray{optionalText(labelOverrides.field1), optionalText(labelOverrides.field2),
                           optionalText(labelOverrides.field3)});
    json.insert(u"attempts"_s, attempts);
    json.insert(u"participantName"_s, participantName);
    json.insert(u"ownerId"_s, ownerId);
    json.insert(u"ownerEmail"_s, ownerEmail);
    return json;
}

std::optional<QueuedCheckin> QueuedCheckin::fromJson(const QJsonObject &json)
{
    QueuedCheckin checkin;
    checkin.participationId = json.value(u"participationId"_s).toString();
    checkin.eventId = json.value(u"eventId"_s).toString();
    checkin.takenAt = readTime(json.value(u"takenAt"_s));
    // These four fields are required to send and order the entry; the others fall back to
    // defaults. The sequence is tested by type because toInteger() would turn a missing one into 0
    // and sort it to the front.
    if (checkin.participationId.isEmpty() || checkin.eventId.isEmpty() || !checkin.takenAt.isValid()
        || !json.value(u"sequence"_s).isDouble())
        return std::nullopt;
    checkin.fromLists = json.value(u"fromLists"_s).toBool();
    checkin.sequence = json.value(u"sequence"_s).toInteger();
    const QJsonArray overrides = json.value(u"labelOverrides"_s).toArray();
    // QJsonArray::at() returns an undefined value past the end, so a short or missing array simply
    // gives absent overrides.
    checkin.labelOverrides = {readOptionalText(overrides.at(0)), readOptionalText(overrides.at(1)),
                              readOptionalText(overrides.at(2))};
    // A stored negative count such as -2 becomes 0, which outcomeOf() reads as no earlier send.
    checkin.attempts = std::max(0, json.value(u"attempts"_s).toInt());
    checkin.participantName = json.value(u"participantName"_s).toString();
    checkin.ownerId = json.value(u"ownerId"_s).toString();
    checkin.ownerEmail = json.value(u"ownerEmail"_s).toString();
    return checkin;
}

QJsonObject RefusedCheckin::toJson() const
{
    QJsonObject json;
    json.insert(u"participationId"_s, participationId);
    json.insert(u"eventId"_s, eventId);
    json.insert(u"participantName"_s, participantName);
    json.insert(u"reason"_s, reason);
    json.insert(u"refusedAt"_s, timeText(refusedAt));
    // An invalid time is left out, and fromJson() reads the missing key back as an invalid time,
    // so the value survives the round trip.
    if (takenAt.isValid())
        json.insert(u"takenAt"_s, timeText(takenAt));
    return json;
}

std::optional<RefusedCheckin> RefusedCheckin::fromJson(const QJsonObject &json)
{
    RefusedCheckin refused;
    refused.participationId = json.value(u"participationId"_s).toString();
    if (refused.participationId.isEmpty())
        return std::nullopt;
    refused.eventId = json.value(u"eventId"_s).toString();
    refused.participantName = json.value(u"participantName"_s).toString();
    refused.reason = json.value(u"reason"_s).toString();
    refused.refusedAt = readTime(json.value(u"refusedAt"_s));
    refused.takenAt = readTime(json.value(u"takenAt"_s));
    return refused;
}

OfflineQueue::OfflineQueue(QObject *parent) : QObject(parent)
{
    // A sign-out the operator agreed to lets the account's waiting check-ins go; any other keeps them.
    UnsentWork::instance().setKeeper(this);
    // Connected before reload(), so that the changed() it emits at its end is already passed on to
    // UnsentWork.
    connect(this, &OfflineQueue::changed, &UnsentWork::instance(), &UnsentWork::notifyChanged);
    reload();
}

OfflineQueue &OfflineQueue::instance()
{
    // Allocated once and never deleted, so no destructor runs at exit while other objects may
    // still refer to the queue.
    static auto *queue = new OfflineQueue;
    return *queue;
}

void OfflineQueue::resetForTesting()
{
    instance().reload();
}

// Lower-casing matches the case-insensitive comparisons used in memory: "AB1" and "ab1" share one
// key and therefore one entry.
QString OfflineQueue::keyOf(const QString &participationId)
{
    return PreferenceKeys::OfflineCheckinPrefix + participationId.toLower();
}

void OfflineQueue::reload()
{
    // Raised before the entries go, so a send awaiting its answer sees a different number and does
    // not settle a check-in from the earlier list.
    ++m_generation;
    m_entries.clear();
    m_refused.clear();
    m_lastSequence = 0;
    try {
        PreferencesStore &store = PreferencesStore::instance();
        for (const QString &key : store.keysWithPrefix(PreferenceKeys::OfflineCheckinPrefix)) {
            const QJsonDocument json = QJsonDocument::fromJson(store.value(key, QString()).toUtf8());
            const std::optional<QueuedCheckin> checkin = QueuedCheckin::fromJson(json.object());
            // An entry under a key other than its own is skipped too, because remove() and
            // countAttempt() work out the key from the identifier and would miss the stored one.
            if (!checkin || keyOf(checkin->participationId) != key) {
                // Kept as it is: it may be read by a later version; it is never sent as it stands.
                DevLog::write(u"[Offline] Entrada ilegível na fila de check-ins: "_s + key);
                continue;
            }
            m_entries.append(*checkin);
            // The next number follows the highest one read: with 3 and 7 stored, the next check-in
            // gets 8.
            m_lastSequence = std::max(m_lastSequence, checkin->sequence);
        }
        const QJsonArray refused =
            QJsonDocument::fromJson(store.value(PreferenceKeys::OfflineRefused, QString()).toUtf8()).array();
        for (const auto &value : refused) {
            if (const std::optional<RefusedCheckin> entry = RefusedCheckin::fromJson(value.toObject()))
                m_refused.append(*entry);
        }
    } catch (...) {
        // A failure part-way keeps whatever was already read; the list is still sorted and
        // announced below.
        DevLog::write(u"[Offline] Fila de check-ins indisponível: "_s, describeException(std::current_exception()));
    }
    // Keys are not read in sequence order, and OfflineSender takes the first entry its user owns,
    // so the sending order depends on this sort.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const QueuedCheckin &a, const QueuedCheckin &b) { return a.sequence < b.sequence; });
    Q_EMIT changed();
}

bool OfflineQueue::contains(const QString &participationId) const
{
    return find(participationId).has_value();
}

std::optional<QueuedCheckin> OfflineQueue::find(const QString &participationId) const
{
    for (const QueuedCheckin &checkin : m_entries) {
        if (checkin.participationId.compare(participationId, Qt::CaseInsensitive) == 0)
            return checkin;
    }
    return std::nullopt;
}

void OfflineQueue::enqueue(QueuedCheckin checkin)
{
    checkin.sequence = m_lastSequence + 1;
    // Written before any member changes: if this throws, neither the list nor m_lastSequence has
    // moved, and the same number is given out next time.
    PreferencesStore::instance().setValue(keyOf(checkin.participationId), compact(checkin.toJson()));
    m_lastSequence = checkin.sequence;
    // The write above replaced any stored entry with this key, so its copy in memory must go too.
    // Appending keeps the list sorted, as the new sequence is the highest.
    m_entries.removeIf([&checkin](const QueuedCheckin &queued) {
        return queued.participationId.compare(checkin.participationId, Qt::CaseInsensitive) == 0;
    });
    m_entries.append(std::move(checkin));
    Q_EMIT changed();
}

void OfflineQueue::countAttempt(const QString &participationId)
{
    for (QueuedCheckin &checkin : m_entries) {
        if (checkin.participationId.compare(participationId, Qt::CaseInsensitive) != 0)
            continue;
        // The raised count goes into a copy that reaches memory only after the write succeeds. An
        // identifier not in the queue is ignored without an error, and changed() is not emitted.
        QueuedCheckin counted = checkin;
        ++counted.attempts;
        PreferencesStore::instance().setValue(keyOf(counted.participationId), compact(counted.toJson()));
        checkin = counted;
        return;
    }
}

bool OfflineQueue::remove(const QString &participationId)
{
    if (!contains(participationId))
        return false;
    // The store goes first: if it throws, the entry also stays in memory and remains due for
    // sending.
    PreferencesStore::instance().remove(keyOf(participationId));
    m_entries.removeIf([&participationId](const QueuedCheckin &queued) {
        return queued.participationId.compare(participationId, Qt::CaseInsensitive) == 0;
    });
    Q_EMIT changed();
    return true;
}

// Entries without an owner count for every user: with owners "a", "b" and empty, countOf("a") is
// 2.
int OfflineQueue::countOf(const QString &userId) const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                             [&userId](const QueuedCheckin &checkin) { return checkin.ownedBy(userId); }));
}

void OfflineQueue::discardAll()
{
    removeWhere([](const QueuedCheckin &) { return true; });
}

void OfflineQueue::discardOf(const QString &userId)
{
    // Counted before the removal, while the entries are still there to count.
    const int leaving = countOf(userId);
    if (leaving > 0)
        DevLog::write(u"[Offline] Check-ins não enviados descartados na saída: "_s + QString::number(leaving));
    removeWhere([&userId](const QueuedCheckin &checkin) { return checkin.ownedBy(userId); });
}

void OfflineQueue::removeWhere(const std::function<bool(const QueuedCheckin &)> &leaving)
{
    // Raised even when nothing matches, which makes a send under way stop its pass once its answer
    // arrives.
    ++m_generation;
    // Loops over a copy because remove() changes m_entries, which would invalidate both the
    // iteration and the identifier passed by reference.
    const QList<QueuedCheckin> entries = m_entries;
    for (const QueuedCheckin &checkin : entries) {
        if (!leaving(checkin))
            continue;
        // Each removal is caught on its own, so one failure does not keep the rest from going; the
        // entry that failed stays queued.
        try {
            remove(checkin.participationId);
        } catch (...) {
            DevLog::write(u"[Offline] Falha ao descartar check-in da fila: "_s,
                          describeException(std::current_exception()));
        }
    }
}

void OfflineQueue::addRefused(RefusedCheckin refused)
{
    // The list in memory keeps the entry even if the write fails, so it can still be shown until
    // the next reload.
    m_refused.append(std::move(refused));
    writeRefused();
    Q_EMIT changed();
}

void OfflineQueue::clearRefused()
{
    if (m_refused.isEmpty())
        return;
    m_refused.clear();
    writeRefused();
    Q_EMIT changed();
}

void OfflineQueue::writeRefused()
{
    // The refused list only informs the operator: a failure to keep it is logged, never fatal.
    try {
        PreferencesStore &store = PreferencesStore::instance();
        // An empty list removes the key instead of storing an empty array; reload() reads both as
        // no refusals. Otherwise the whole array is rewritten on each change.
        if (m_refused.isEmpty()) {
            store.remove(PreferenceKeys::OfflineRefused);
            return;
        }
        QJsonArray array;
        for (const RefusedCheckin &refused : std::as_const(m_refused))
            array.append(refused.toJson());
        store.setValue(PreferenceKeys::OfflineRefused,
                       QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    } catch (...) {
        DevLog::write(u"[Offline] Falha ao gravar a lista de check-ins recusados: "_s,
                      describeException(std::current_exception()));
    }
}
