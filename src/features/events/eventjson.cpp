/*
 * Gives the event records one shared JsonFields reader and the matching writers that turn an
 * absent value into null.
 */
#include "eventjson.h"

#include "core/jsonfields.h"

using namespace Qt::StringLiterals;

namespace {

const JsonFields &fields()
{
    // Built on the first call and shared by all later ones.
    static const JsonFields eventFields(u"Evento"_s);
    return eventFields;
}

} // namespace

void EventJson::fail(const QString &key, const QString &expected)
{
    // The header declares this [[noreturn]], so JsonFields::fail must not come back; callers go on
    // to use the value as valid.
    fields().fail(key, expected);
}

std::optional<QString> EventJson::text(const QJsonObject &json, const QString &key)
{
    return fields().text(json, key);
}

std::optional<bool> EventJson::boolean(const QJsonObject &json, const QString &key)
{
    return fields().boolean(json, key);
}

std::optional<QJsonObject> EventJson::object(const QJsonObject &json, const QString &key)
{
    return fields().object(json, key);
}

std::optional<QJsonArray> EventJson::array(const QJsonObject &json, const QString &key)
{
    return fields().array(json, key);
}

QJsonValue EventJson::orNull(const std::optional<QString> &value)
{
    // Writes an explicit null instead of dropping the key.
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue EventJson::orNull(const std::optional<bool> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
