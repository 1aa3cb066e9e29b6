#pragma once

#include "features/participants/records/eventlists.h"

#include <QJsonObject>

// The lists' records read from a QJsonObject, as a test builds or decodes one. The program reads the
// lists only from JSON text (EventLists::fromJsonText, EventListsReader); these write the object out
// and read that text, so a test checks the very reader the program uses. Each throws AppError as the
// reader does.
GuestList guestListOf(const QJsonObject &json);
TicketPurchase ticketPurchaseOf(const QJsonObject &json);
EventLists eventListsOf(const QJsonObject &json);
