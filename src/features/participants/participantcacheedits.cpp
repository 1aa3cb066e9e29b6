#include "participantcache.h"

#include "core/apperror.h"
#include "participantjson.h"

#include <QJsonArray>
#include <QJsonDocument>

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

bool ParticipantCache::matchesPrefix(QStringView id, QStringView prefix)
{
    return id.size() >= 8 && id.left(8).compare(prefix, Qt::CaseInsensitive) == 0;
}

bool ParticipantCache::matchesId(QStringView id, QStringView participationId)
{
    return !participationId.isEmpty() && id.compare(participationId, Qt::CaseInsensitive) == 0;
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
