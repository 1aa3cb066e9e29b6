/*
 * Turns the JSON node of one event into an EventData, and trims names in such a node so that it
 * can be kept. fromJson() reads through the shared EventFields, and summaries() serves both guest
 * lists and ticket types, telling them apart by what each element carries. boundedNode() works on
 * the raw JSON instead: it passes over members of another shape rather than failing, and changes
 * nothing but names that are too long.
 */
#include "eventdata.h"

#include "core/jsonfields.h"
#include "participantjson.h"
#include "textbound.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// The event data is the event's own node: its errors name the event, not a participant.
const JsonFields EventFields(u"Evento"_s);

QJsonArray array(const QJsonObject &json, const QString &key)
{
    return EventFields.array(json, key).value_or(QJsonArray());
}

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    return EventFields.text(json, key);
}

// No holder gives nullopt, while a holder without `nodes` gives an empty list, so callers can tell
// the two apart.
std::optional<QList<ListSummary>> summaries(const QJsonObject &node, const QString &key)
{
    const std::optional<QJsonObject> holder = EventFields.object(node, key);
    if (!holder)
        return std::nullopt;
    QList<ListSummary> result;
    const QJsonArray nodes = array(*holder, u"nodes"_s);
    for (const auto &value : nodes) {
        // toObject() turns anything else into an empty object, so without this check a broken
        // element would pass as a summary with no members.
        if (!value.isObject())
            EventFields.fail(key, u"uma lista de objetos"_s);
        const QJsonObject json = value.toObject();
        ListSummary summary;
        summary.id = optionalText(json, u"id"_s);
        qsizetype nameCut = 0;
        summary.name = ParticipantJson::optionalName(EventFields, json, u"name"_s, nameCut);
        summary.shareLink = optionalText(json, u"share_link"_s);
        summary.confirmedCount = EventFields.count(json, u"confirmed_count"_s);
        summary.participationsCount = EventFields.count(json, u"participations_count"_s);
        summary.presentCount = EventFields.count(json, u"present_count"_s);
        // Presence decides, not the value: a confirmed_count of 0 still makes a guest list.
        summary.isList = summary.confirmedCount.has_value();
        // Told only now because the owner's kind hangs on confirmed_count, which is read after the
        // name.
        if (nameCut > 0)
            TextBound::noteCut(summary.isList ? TextBound::Owner::GuestList : TextBound::Owner::TicketType,
                               summary.id.value_or(QString()), *summary.name, nameCut);
        result.append(summary);
    }
    return result;
}

} // namespace

EventData EventData::fromJson(const QJsonObject &node)
{
    TextBound::Notes notes;
    EventData data;
    data.name = optionalText(node, u"name"_s);
    data.startsAt = optionalText(node, u"starts_at"_s);
    data.endsAt = optionalText(node, u"ends_at"_s);
    const QJsonArray sessions = array(node, u"checkin_sessions"_s);
    for (const auto &value : sessions) {
        if (!value.isObject())
            EventFields.fail(u"checkin_sessions"_s, u"uma lista de objetos"_s);
        data.checkinSessions.append(
            CheckinSession{optionalText(value.toObject(), u"id"_s), optionalText(value.toObject(), u"name"_s)});
    }
    data.lists = summaries(node, u"lists"_s);
    data.tickets = summaries(node, u"tickets"_s);
    // A photo object is enough to set hasPhoto, even when it has no small_url.
    if (const auto photo = EventFields.object(node, u"photo"_s)) {
        data.hasPhoto = true;
        data.photoSmallUrl = optionalText(*photo, u"small_url"_s);
    }
    return data;
}

QJsonObject EventData::boundedNode(QJsonObject node)
{
    for (const QString &key : {u"lists"_s, u"tickets"_s}) {
        // An absent holder becomes an empty object with no nodes; `changed` then stays false and
        // the key is not added to the node.
        QJsonObject holder = node.value(key).toObject();
        QJsonArray nodes = holder.value(u"nodes"_s).toArray();
        bool changed = false;
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            QJsonObject summary = nodes.at(i).toObject();
            const QJsonValue name = summary.value(u"name"_s);
            if (!name.isString())
                continue;
            const QString bounded = TextBound::cut(name.toString());
            if (bounded.size() == name.toString().size())
                continue;
            // Each Qt JSON value taken out is a copy, so a cut name must be put back level by
            // level: summary, nodes, holder, node.
            summary.insert(u"name"_s, bounded);
            nodes.replace(i, summary);
            changed = true;
        }
        if (changed) {
            holder.insert(u"nodes"_s, nodes);
            node.insert(key, holder);
        }
    }
    return node;
}
