/*
 * Builds the header data of an event from its JSON node. The plain members are read directly,
 * while lists and tickets share one reader that turns their nodes into ListSummary entries. An
 * element that is not an object is passed to fail with the name of its member.
 */
#include "eventdata.h"

#include "participantjson.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using namespace ParticipantJson;

namespace {

// No value means the member itself is absent, which differs from an empty list:
// EventDataController reports an event without tickets as not found, but accepts one with an empty
// ticket list.
std::optional<QList<ListSummary>> summaries(const QJsonObject &node, const QString &key)
{
    const std::optional<QJsonObject> holder = object(node, key);
    if (!holder)
        return std::nullopt;
    QList<ListSummary> result;
    for (const QJsonValue &value : array(*holder, u"nodes"_s)) {
        if (!value.isObject())
            fail(key, u"uma lista de objetos"_s);
        const QJsonObject json = value.toObject();
        ListSummary summary;
        summary.id = optionalText(json, u"id"_s);
        summary.name = optionalText(json, u"name"_s);
        summary.shareLink = optionalText(json, u"share_link"_s);
        summary.confirmedCount = optionalInteger(json, u"confirmed_count"_s);
        summary.participationsCount = optionalInteger(json, u"participations_count"_s);
        summary.presentCount = optionalInteger(json, u"present_count"_s);
        // Presence decides, not size: a confirmed count of 0 still marks a guest list.
        summary.isList = summary.confirmedCount.has_value();
        result.append(summary);
    }
    return result;
}

} // namespace

EventData EventData::fromJson(const QJsonObject &node)
{
    EventData data;
    data.name = optionalText(node, u"name"_s);
    data.startsAt = optionalText(node, u"starts_at"_s);
    data.endsAt = optionalText(node, u"ends_at"_s);
    for (const QJsonValue &value : array(node, u"checkin_sessions"_s)) {
        if (!value.isObject())
            fail(u"checkin_sessions"_s, u"uma lista de objetos"_s);
        data.checkinSessions.append(
            CheckinSession{optionalText(value.toObject(), u"id"_s), optionalText(value.toObject(), u"name"_s)});
    }
    data.lists = summaries(node, u"lists"_s);
    data.tickets = summaries(node, u"tickets"_s);
    if (const auto photo = object(node, u"photo"_s)) {
        // Set for any photo object, even one without a small address.
        data.hasPhoto = true;
        data.photoSmallUrl = optionalText(*photo, u"small_url"_s);
    }
    return data;
}
