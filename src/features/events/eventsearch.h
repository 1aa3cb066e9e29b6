#pragma once

#include "event.h"

#include <QList>
#include <QString>

// The search box of the events list. Case is ignored, accents are not: "FEST" finds "Festa Junina",
// "joao" does not find "João". An empty text gives the whole list back.
namespace EventSearch {

bool matches(const Event &event, const QString &text);
// The events that match, in their original order.
QList<Event> filter(const QList<Event> &events, const QString &text);

} // namespace EventSearch
