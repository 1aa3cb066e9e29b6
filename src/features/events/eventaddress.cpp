/*
 * Reads and writes the address part of an event, with absent members carried as null in the JSON.
 */
#include "eventaddress.h"

#include "eventjson.h"

using namespace Qt::StringLiterals;

EventAddress EventAddress::fromJson(const QJsonObject &json)
{
    EventAddress address;
    // A member of the wrong type throws here, which also ends the read of the event that holds the
    // address.
    address.name = EventJson::text(json, u"name"_s);
    address.street = EventJson::text(json, u"street"_s);
    address.number = EventJson::text(json, u"number"_s);
    address.city = EventJson::text(json, u"city"_s);
    address.state = EventJson::text(json, u"state"_s);
    address.complement = EventJson::text(json, u"complement"_s);
    return address;
}

QJsonObject EventAddress::toJson() const
{
    // Keep these keys the same as in fromJson, or a written address loses that part when read
    // back.
    return {
        {u"name"_s, EventJson::orNull(name)},     {u"street"_s, EventJson::orNull(street)},
        {u"number"_s, EventJson::orNull(number)}, {u"city"_s, EventJson::orNull(city)},
        {u"state"_s, EventJson::orNull(state)},   {u"complement"_s, EventJson::orNull(complement)},
    };
}
