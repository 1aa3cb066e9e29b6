/*
 * Reads an event's address from JSON and writes it back, treating its six parts alike as optional
 * texts that are neither combined nor checked against each other.
 */
#include "eventaddress.h"

#include "core/jsonfields.h"

using namespace Qt::StringLiterals;

namespace {
// How a broken member names what was being read.
const JsonFields EventFields(u"Evento"_s);
} // namespace

EventAddress EventAddress::fromJson(const QJsonObject &json)
{
    EventAddress address;
    address.name = EventFields.text(json, u"name"_s);
    address.street = EventFields.text(json, u"street"_s);
    // Kept as text like the other parts, so "12A" fits.
    address.number = EventFields.text(json, u"number"_s);
    address.city = EventFields.text(json, u"city"_s);
    address.state = EventFields.text(json, u"state"_s);
    address.complement = EventFields.text(json, u"complement"_s);
    return address;
}

QJsonObject EventAddress::toJson() const
{
    // Each key must equal the one fromJson reads, or that part is lost on reading back.
    return {
        {u"name"_s, JsonFields::orNull(name)},     {u"street"_s, JsonFields::orNull(street)},
        {u"number"_s, JsonFields::orNull(number)}, {u"city"_s, JsonFields::orNull(city)},
        {u"state"_s, JsonFields::orNull(state)},   {u"complement"_s, JsonFields::orNull(complement)},
    };
}
