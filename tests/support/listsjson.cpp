/*
 * Writes a JSON object out as compact text and passes it to the reader function that matches the
 * wanted record, whose errors go straight through to the caller.
 */
#include "listsjson.h"

#include "features/participants/records/eventlistsreader.h"

#include <QJsonDocument>

namespace {

QByteArray textOf(const QJsonObject &json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace

GuestList guestListOf(const QJsonObject &json)
{
    return EventListsReader::guestList(textOf(json));
}

TicketPurchase ticketPurchaseOf(const QJsonObject &json)
{
    return EventListsReader::ticketPurchase(textOf(json));
}

EventLists eventListsOf(const QJsonObject &json)
{
    return EventListsReader::eventLists(textOf(json));
}
