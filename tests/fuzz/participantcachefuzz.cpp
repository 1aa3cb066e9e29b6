// The participant cache's entry, which comes back from the preferences file: any text either reads
// as lists or is refused with AppError, and so do any bytes read as the compact form; lists that were read write the
// cache's form and the full one as texts that read back equal; and a check-in or its undo edits any stored text without
// throwing, into a JSON object that carries the edit.

#include "core/apperror.h"
#include "features/participants/cache/compactlists.h"
#include "features/participants/cache/participantcache.h"
#include "features/participants/records/eventlists.h"
#include "features/participants/records/participantjson.h"

#include "fuzzsupport.h"
#include "listschecks.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString ArrivalText = u"2026-12-16T11:06:15.000Z"_s;

// The first entry the cache looks at for a prefix: ticket holders first, then guest-list members.
const ParticipationEntry *findEntry(const EventLists &lists, const QString &prefix)
{
    for (const TicketType &ticket : lists.tickets) {
        for (const ParticipationEntry &entry : ticket.participations) {
            if (ParticipantCache::matchesPrefix(entry.idView(), prefix))
                return &entry;
        }
    }
    for (const GuestList &list : lists.lists) {
        for (const ParticipationEntry &entry : list.invitations) {
            if (ParticipantCache::matchesPrefix(entry.idView(), prefix))
                return &entry;
        }
    }
    return nullptr;
}

// The present count of every holder, ticket types first, and where in them the holder of the entry the
// cache edits for a prefix is (-1 for none).
struct PresentCounts
{
    QList<qint64> counts;
    qsizetype holder = -1;
};

PresentCounts presentCounts(const EventLists &lists, const QString &prefix)
{
    PresentCounts present;
    const auto add = [&](qint64 count, const QList<ParticipationEntry> &entries) {
        if (present.holder < 0 && std::any_of(entries.cbegin(), entries.cend(), [&](const ParticipationEntry &entry) {
                return ParticipantCache::matchesPrefix(entry.idView(), prefix);
            }))
            present.holder = present.counts.size();
        present.counts.append(count);
    };
    for (const TicketType &ticket : lists.tickets)
        add(ticket.presentCount, ticket.participations);
    for (const GuestList &list : lists.lists)
        add(list.presentCount, list.invitations);
    return present;
}

QString anyPrefix(const EventLists &lists)
{
    for (const TicketType &ticket : lists.tickets) {
        for (const ParticipationEntry &entry : ticket.participations) {
            if (entry.id().size() >= 8)
                return entry.id().left(8).toUpper();
        }
    }
    for (const GuestList &list : lists.lists) {
        for (const ParticipationEntry &entry : list.invitations) {
            if (entry.id().size() >= 8)
                return entry.id().left(8).toUpper();
        }
    }
    return u"abcdef12"_s;
}

std::optional<QByteArray> edit(const QString &text, const QString &prefix, const QJsonObject &fields)
{
    QList<bool> matched;
    const std::optional<QByteArray> edited =
        ParticipantCache::editText(text.toUtf8(), {ParticipantCache::Update{prefix, fields}}, &matched);
    FUZZ_CHECK(matched.size() == 1);
    FUZZ_CHECK(edited.has_value() == matched.at(0));
    if (edited)
        FUZZ_CHECK_SAYING(QJsonDocument::fromJson(*edited).isObject(), QString::fromUtf8(*edited));
    return edited;
}

// A check-in (an arrival) and its undo (the "null" text the check-in service writes) on lists this
// program wrote: the entry takes the arrival and its holder's present count follows it.
void checkArrivalEdits(const QString &text, const EventLists &lists, const QString &prefix)
{
    const ParticipationEntry *before = findEntry(lists, prefix);
    for (const QString &arrival : {ArrivalText, u"null"_s}) {
        const std::optional<QByteArray> edited = edit(text, prefix, {{u"arrived_at"_s, arrival}});
        FUZZ_CHECK(edited.has_value() == (before != nullptr));
        if (!edited)
            continue;
        EventLists after;
        try {
            after = EventLists::fromJsonText(*edited);
        } catch (const AppError &error) {
            FUZZ_CHECK_SAYING(false, error.message());
        }
        // Reading the entry folds the arrival straight into the records: the same lists.
        FUZZ_CHECK(ParticipantCache::foldLists(text.toUtf8(), {{prefix, {{u"arrived_at"_s, arrival}}}}) == after);
        const ParticipationEntry *entry = findEntry(after, prefix);
        FUZZ_CHECK(entry && entry->id() == before->id());
        FUZZ_CHECK(entry->arrivedAt() == ParticipantJson::lenientDate(arrival));
        FUZZ_CHECK(after.peopleCount() == lists.peopleCount());
        // The holder's present count follows the arrival, never below zero; the others stay.
        const PresentCounts was = presentCounts(lists, prefix);
        FUZZ_CHECK(was.holder >= 0);
        QList<qint64> expected = was.counts;
        expected[was.holder] = movedCount(was.counts[was.holder], int(entry->isPresent()) - int(before->isPresent()));
        FUZZ_CHECK(presentCounts(after, prefix).counts == expected);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietMessages();
    Fuzz::pinTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The compact form: read, or refused; what was read encodes into bytes that read back the same.
    try {
        const EventLists compact = CompactLists::decode(Fuzz::bytes(data, size));
        FUZZ_CHECK(CompactLists::decode(CompactLists::encode(compact)) == compact);
    } catch (const AppError &) {
    }

    // The store keeps the entry as text.
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));

    std::optional<EventLists> lists;
    try {
        lists = EventLists::fromJsonText(text.toUtf8());
    } catch (const AppError &) {
    }
    if (lists)
        Fuzz::checkListsRoundTrip(*lists);

    const QString prefix = lists ? anyPrefix(*lists) : u"abcdef12"_s;
    if (lists)
        checkArrivalEdits(text, *lists, prefix);
    else
        edit(text, prefix, {{u"arrived_at"_s, ArrivalText}});

    // Any other member goes through the general edit, whatever the stored shape.
    const QJsonObject fields{{u"checkin_done_by_name"_s, u"Ana Ribeiro"_s}};
    if (const std::optional<QByteArray> edited = edit(text, prefix, fields)) {
        const QString written = QString::fromUtf8(*edited);
        FUZZ_CHECK_SAYING(written.contains(u"\"checkin_done_by_name\":\"Ana Ribeiro\""_s), written);
    }
    return 0;
}
