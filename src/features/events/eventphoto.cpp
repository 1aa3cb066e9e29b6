/*
 * Converts the picture's single member between JSON and an optional string, under one key both
 * ways.
 */
#include "eventphoto.h"

#include "eventjson.h"

using namespace Qt::StringLiterals;

EventPhoto EventPhoto::fromJson(const QJsonObject &json)
{
    return EventPhoto{EventJson::text(json, u"small_url"_s)};
}

QJsonObject EventPhoto::toJson() const
{
    return {{u"small_url"_s, EventJson::orNull(smallUrl)}};
}
