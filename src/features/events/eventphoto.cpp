#include "eventphoto.h"

#include "core/jsonfields.h"

using namespace Qt::StringLiterals;

namespace {
// How a broken member names what was being read.
const JsonFields EventFields(u"Evento"_s);
} // namespace

EventPhoto EventPhoto::fromJson(const QJsonObject &json)
{
    return EventPhoto{EventFields.text(json, u"small_url"_s)};
}

QJsonObject EventPhoto::toJson() const
{
    return {{u"small_url"_s, JsonFields::orNull(smallUrl)}};
}
