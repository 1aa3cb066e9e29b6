#include "eventsearch.h"

bool EventSearch::matches(const Event &event, const QString &text)
{
    if (text.isEmpty())
        return true;
    // An event without a name has nothing to be found by.
    if (!event.name())
        return false;
    return event.name()->toLower().contains(text.toLower());
}

QList<Event> EventSearch::filter(const QList<Event> &events, const QString &text)
{
    if (text.isEmpty())
        return events;
    QList<Event> found;
    for (const Event &event : events) {
        if (matches(event, text))
            found.append(event);
    }
    return found;
}
