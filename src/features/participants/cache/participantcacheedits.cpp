#include "participantcache.h"

#include "compactlists.h"
#include "core/apperror.h"
#include "features/participants/records/participantjson.h"
#include "features/participants/records/textarena.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

// The pure edits of a stored entry's JSON text: no store, no thread, only text in and text out.

using namespace Qt::StringLiterals;

namespace {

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
    qint64 *holderPresentCount = nullptr;
};

template<typename Visit> void forEachEntry(EventLists &lists, const Visit &visit)
{
    for (TicketType &ticket : lists.tickets) {
        for (ParticipationEntry &entry : ticket.participations) {
            if (!visit(FoundEntry{&entry, &ticket.presentCount}))
                return;
        }
    }
    for (GuestList &list : lists.lists) {
        for (ParticipationEntry &entry : list.invitations) {
            if (!visit(FoundEntry{&entry, &list.presentCount}))
                return;
        }
    }
}

template<typename Matches> FoundEntry findEntryWhere(EventLists &lists, const Matches &matches)
{
    FoundEntry found;
    forEachEntry(lists, [&](const FoundEntry &candidate) {
        if (!matches(candidate.entry->idView()))
            return true;
        found = candidate;
        return false;
    });
    return found;
}

// Finds the entries that updates name: by walking the lists for a few updates, through an index of
// every id (and of every eight-character prefix, first holder wins) for many, so folding the arrivals
// of a long offline evening stays one pass over 100 000 people.
class EntryFinder
{
public:
    EntryFinder(EventLists &lists, qsizetype updates) : m_lists(lists)
    {
        if (updates <= IndexFrom)
            return;
        m_indexed = true;
        m_byId.reserve(lists.peopleCount());
        forEachEntry(lists, [this](const FoundEntry &found) {
            const QString id = found.entry->id();
            if (id.isEmpty())
                return true;
            keepFirst(m_byId, id.toLower(), found);
            if (id.size() >= 8)
                keepFirst(m_byPrefix, id.left(8).toLower(), found);
            return true;
        });
    }

    // The participation's own entry; the first sharing its eight-character prefix only when none is.
    FoundEntry find(const QString &participationId) const
    {
        if (m_indexed) {
            if (participationId.isEmpty())
                return {};
            if (const auto exact = m_byId.constFind(participationId.toLower()); exact != m_byId.constEnd())
                return *exact;
            if (participationId.size() < 8)
                return {};
            const auto prefixed = m_byPrefix.constFind(participationId.left(8).toLower());
            return prefixed == m_byPrefix.constEnd() ? FoundEntry{} : *prefixed;
        }
        const FoundEntry exact = findEntryWhere(
            m_lists, [&](QUtf8StringView id) { return ParticipantCache::matchesId(id, participationId); });
        if (exact.entry)
            return exact;
        const QStringView prefix = QStringView(participationId).left(8);
        return findEntryWhere(m_lists, [&](QUtf8StringView id) { return ParticipantCache::matchesPrefix(id, prefix); });
    }

private:
    static constexpr qsizetype IndexFrom = 4;

    static void keepFirst(QHash<QString, FoundEntry> &index, const QString &key, const FoundEntry &found)
    {
        if (!index.contains(key))
            index.insert(key, found);
    }

    EventLists &m_lists;
    bool m_indexed = false;
    QHash<QString, FoundEntry> m_byId;
    QHash<QString, FoundEntry> m_byPrefix;
};

// Sets each update's arrival on the records; the holder's present count moves with the arrival, so
// lists shown from the cache (offline, or before the backend's answer) count what they show.
bool applyArrivals(EventLists &lists, const QList<ParticipantCache::Update> &updates, QList<bool> *matched)
{
    const EntryFinder finder(lists, updates.size());
    bool any = false;
    for (const ParticipantCache::Update &update : updates) {
        const FoundEntry found = finder.find(update.participationId);
        if (found.entry) {
            const bool wasPresent = found.entry->isPresent();
            found.entry->setArrivedAt(*arrivalOnly(update.fields));
            // Never below zero, as the counts read: an undo under a count of nobody leaves nobody.
            *found.holderPresentCount =
                movedCount(*found.holderPresentCount, int(found.entry->isPresent()) - int(wasPresent));
        }
        if (matched)
            matched->append(found.entry != nullptr);
        any = any || found.entry;
    }
    return any;
}

bool arrivalsOnly(const QList<ParticipantCache::Update> &updates)
{
    return std::all_of(updates.cbegin(), updates.cend(),
                       [](const ParticipantCache::Update &update) { return arrivalOnly(update.fields).has_value(); });
}

// The fast way, for the stored lists as this program writes them and arrivals to set: read them as
// records, set the arrivals, write them again.
std::optional<QByteArray> editTyped(QByteArrayView text, const QList<ParticipantCache::Update> &updates,
                                    QList<bool> *matched)
{
    EventLists lists = EventLists::fromJsonText(text);
    if (!applyArrivals(lists, updates, matched))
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
std::optional<QByteArray> editGeneric(QByteArrayView text, const QList<ParticipantCache::Update> &updates,
                                      QList<bool> *matched)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()));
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

bool ParticipantCache::matchesPrefix(QStringView id, QStringView prefix)
{
    return id.size() >= 8 && id.left(8).compare(prefix, Qt::CaseInsensitive) == 0;
}

bool ParticipantCache::matchesId(QStringView id, QStringView participationId)
{
    return !participationId.isEmpty() && id.compare(participationId, Qt::CaseInsensitive) == 0;
}

bool ParticipantCache::matchesPrefix(QUtf8StringView id, QStringView prefix)
{
    // An id shorter than eight bytes has fewer than eight characters.
    return id.size() >= 8 && matchesPrefix(QStringView(firstCharacters(id, 8)), prefix);
}

bool ParticipantCache::matchesId(QUtf8StringView id, QStringView participationId)
{
    return !participationId.isEmpty() && QAnyStringView::compare(id, participationId, Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> ParticipantCache::editText(QByteArrayView text, const QList<Update> &updates,
                                                     QList<bool> *matched)
{
    matched->clear();
    if (arrivalsOnly(updates)) {
        try {
            return editTyped(text, updates, matched);
        } catch (const AppError &) {
            // Not lists this program wrote: edit the JSON as it is.
            matched->clear();
        }
    }
    return editGeneric(text, updates, matched);
}

EventLists ParticipantCache::foldStored(const Stored &stored)
{
    if (stored.form != CompactForm)
        return foldLists(stored.text, stored.updates);
    EventLists lists = CompactLists::decode(stored.text);
    if (stored.updates.isEmpty())
        return lists;
    if (arrivalsOnly(stored.updates)) {
        applyArrivals(lists, stored.updates, nullptr);
        return lists;
    }
    // Updates of other members are applied to the lists' JSON form, the one way that covers them all.
    return foldLists(lists.toJsonText(JsonForm::Sparse), stored.updates);
}

EventLists ParticipantCache::foldLists(QByteArrayView text, const QList<Update> &updates)
{
    if (updates.isEmpty() || !arrivalsOnly(updates)) {
        QList<bool> matched;
        const std::optional<QByteArray> edited = updates.isEmpty() ? std::nullopt : editText(text, updates, &matched);
        return EventLists::fromJsonText(edited ? QByteArrayView(*edited) : text);
    }
    EventLists lists = EventLists::fromJsonText(text);
    applyArrivals(lists, updates, nullptr);
    return lists;
}
