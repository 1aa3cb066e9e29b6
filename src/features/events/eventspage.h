#pragma once

#include "event.h"

#include <QJsonObject>
#include <QList>

// The events of one answer of the events query, in the backend's order.
class EventsPage
{
public:
    EventsPage() = default;
    explicit EventsPage(QList<Event> nodes) : m_nodes(std::move(nodes)) {}

    // Reads `nodes`. Throws AppError when it is missing or not a list, when an element is not an
    // object, or when any event fails to build: one broken node fails the whole page.
    static EventsPage fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    const QList<Event> &nodes() const { return m_nodes; }
    bool isEmpty() const { return m_nodes.isEmpty(); }

    friend bool operator==(const EventsPage &, const EventsPage &) = default;

private:
    QList<Event> m_nodes;
};
