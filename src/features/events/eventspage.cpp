/*
 * Turns the backend's JSON for a list of events into Event values and back. toJson writes the same
 * `nodes` shape that fromJson reads.
 */
#include "eventspage.h"

#include "core/apperror.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

EventsPage EventsPage::fromJson(const QJsonObject &json)
{
    const QJsonValue nodes = json.value(u"nodes"_s);
    if (!nodes.isArray())
        throw AppError(u"Lista de eventos inválida: o campo \"nodes\" deveria ser uma lista"_s);
    QList<Event> events;
    const QJsonArray nodeList = nodes.toArray();
    events.reserve(nodeList.size());
    for (const auto &node : nodeList) {
        // Checked first because toObject() turns any other value into an empty object, which would
        // reach Event::fromJson looking like an event without fields.
        if (!node.isObject())
            throw AppError(u"Lista de eventos inválida: cada evento deveria ser um objeto"_s);
        events.append(Event::fromJson(node.toObject()));
    }
    return EventsPage(std::move(events));
}

QJsonObject EventsPage::toJson() const
{
    QJsonArray nodes;
    for (const Event &event : m_nodes)
        nodes.append(event.toJson());
    return {{u"nodes"_s, nodes}};
}
