/*
 * Writes an event's guest lists, ticket types and purchases as JSON, and looks up and counts the
 * people in them. Each writeJson() appends to the writer it is given, so nested records end up in
 * one text, with the form handed down to the entries. toJson() writes that text and parses it
 * back, which leaves writeJson() as the single place where the keys are set. Reading is left to
 * EventListsReader.
 */
#include "eventlists.h"

#include "eventlistsreader.h"

#include <QJsonDocument>

namespace {

// Text that does not parse gives an empty object, not an error.
QJsonObject objectOf(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Gives "key":{"nodes":[...]}; with no entries the array is still written, empty.
void writeEntries(JsonTextWriter &writer, const char *key, const QList<ParticipationEntry> &entries, JsonForm form)
{
    writer.key(key);
    writer.beginObject();
    writer.key("nodes");
    writer.beginArray();
    for (const ParticipationEntry &entry : entries)
        entry.writeJson(writer, form);
    writer.endArray();
    writer.endObject();
}

template<typename T> QJsonObject jsonOf(const T &record)
{
    JsonTextWriter writer;
    record.writeJson(writer);
    return objectOf(writer.text());
}

} // namespace

QJsonObject GuestList::toJson() const
{
    return jsonOf(*this);
}

// The form affects only the entries; the list's own members are written alike in both.
void GuestList::writeJson(JsonTextWriter &writer, JsonForm form) const
{
    writer.beginObject();
    writeEntries(writer, "invitations", invitations, form);
    writer.member("id", id);
    writer.member("name", name);
    writer.member("share_link", shareLink);
    writer.member("confirmed_count", confirmedCount);
    writer.member("participations_count", participationsCount);
    writer.member("present_count", presentCount);
    writer.endObject();
}

QJsonObject TicketType::toJson() const
{
    return jsonOf(*this);
}

// The people stand under `participations`, the only key readTicketType() takes them from; under
// `invitations` they would be skipped on reading.
void TicketType::writeJson(JsonTextWriter &writer, JsonForm form) const
{
    writer.beginObject();
    writeEntries(writer, "participations", participations, form);
    writer.member("id", id);
    writer.member("name", name);
    writer.member("share_link", shareLink);
    writer.member("participations_count", participationsCount);
    writer.member("present_count", presentCount);
    writer.endObject();
}

QJsonObject PurchaseItem::toJson() const
{
    return jsonOf(*this);
}

void PurchaseItem::writeJson(JsonTextWriter &writer) const
{
    writer.beginObject();
    writer.member("id", id);
    writer.endObject();
}

QJsonObject TicketPurchase::toJson() const
{
    return jsonOf(*this);
}

void TicketPurchase::writeJson(JsonTextWriter &writer) const
{
    writer.beginObject();
    writer.member("short_id", shortId);
    // The reader throws on a bare array here: the items must sit in an object's `nodes`.
    writer.key("purchase_items");
    writer.beginObject();
    writer.key("nodes");
    writer.beginArray();
    for (const PurchaseItem &item : purchaseItems)
        item.writeJson(writer);
    writer.endArray();
    writer.endObject();
    writer.endObject();
}

EventLists EventLists::fromJsonText(QByteArrayView json)
{
    return EventListsReader::eventLists(json);
}

QJsonObject EventLists::toJson() const
{
    return objectOf(toJsonText());
}

// For 1000 people the writer is given 564096 in the full form and 132096 in the sparse one.
// Purchases are not part of peopleCount(), so only the fixed 4096 allows for them.
QByteArray EventLists::toJsonText(JsonForm form) const
{
    // About 120 bytes per person in the sparse form, 550 in the full one.
    JsonTextWriter writer(peopleCount() * (form == JsonForm::Full ? 560 : 128) + 4096);
    writeJson(writer, form);
    return writer.take();
}

// The three holders stand at the root, where fromJsonText() looks for them, and are written even
// when empty. EventListsReader::answer() expects them under `data` and `node` instead, so it does
// not read this text.
void EventLists::writeJson(JsonTextWriter &writer, JsonForm form) const
{
    writer.beginObject();
    writer.key("lists");
    writer.beginObject();
    writer.key("nodes");
    writer.beginArray();
    for (const GuestList &list : lists)
        list.writeJson(writer, form);
    writer.endArray();
    writer.endObject();
    writer.key("tickets");
    writer.beginObject();
    writer.key("nodes");
    writer.beginArray();
    for (const TicketType &ticket : tickets)
        ticket.writeJson(writer, form);
    writer.endArray();
    writer.endObject();
    writer.key("ticket_purchases");
    writer.beginObject();
    writer.key("nodes");
    writer.beginArray();
    for (const TicketPurchase &purchase : ticketPurchases)
        purchase.writeJson(writer);
    writer.endArray();
    writer.endObject();
    writer.endObject();
}

std::optional<ListedParticipation> EventLists::find(QStringView participationId) const
{
    // An empty identifier would otherwise match the first entry that has no id.
    if (participationId.isEmpty())
        return std::nullopt;
    // A plain scan that stops at the first match: an id found under both a ticket and a guest list
    // is reported with the ticket's name.
    for (const TicketType &ticket : tickets) {
        for (const ParticipationEntry &entry : ticket.participations) {
            if (QAnyStringView::compare(entry.idView(), participationId, Qt::CaseInsensitive) == 0)
                return ListedParticipation{&entry, ticket.name, false};
        }
    }
    for (const GuestList &list : lists) {
        for (const ParticipationEntry &entry : list.invitations) {
            if (QAnyStringView::compare(entry.idView(), participationId, Qt::CaseInsensitive) == 0)
                return ListedParticipation{&entry, list.name, true};
        }
    }
    return std::nullopt;
}

// Counts the entries held, not the backend's participationsCount; a person in two holders counts
// twice, and the guests they bring are not added.
qsizetype EventLists::peopleCount() const
{
    qsizetype count = 0;
    for (const GuestList &list : lists)
        count += list.invitations.size();
    for (const TicketType &ticket : tickets)
        count += ticket.participations.size();
    return count;
}
