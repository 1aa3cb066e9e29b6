#include "eventjson.h"

#include "core/apperror.h"

using namespace Qt::StringLiterals;

namespace {

// Absent and null are the same to the backend; only a present value of the wrong type is an error.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

void EventJson::fail(const QString &key, const QString &expected)
{
    throw AppError(u"Evento inválido: o campo \"%1\" deveria ser %2"_s.arg(key, expected));
}

namespace {

// The member when present, after checking its type; absent (or null) gives nothing.
std::optional<QJsonValue> present(const QJsonObject &json, const QString &key, bool (QJsonValue::*hasType)() const,
                                  const QString &expected)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!(value.*hasType)())
        EventJson::fail(key, expected);
    return value;
}

} // namespace

std::optional<QString> EventJson::text(const QJsonObject &json, const QString &key)
{
    const auto value = present(json, key, &QJsonValue::isString, u"um texto"_s);
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

std::optional<bool> EventJson::boolean(const QJsonObject &json, const QString &key)
{
    const auto value = present(json, key, &QJsonValue::isBool, u"verdadeiro ou falso"_s);
    return value ? std::optional<bool>(value->toBool()) : std::nullopt;
}

std::optional<QJsonObject> EventJson::object(const QJsonObject &json, const QString &key)
{
    const auto value = present(json, key, &QJsonValue::isObject, u"um objeto"_s);
    return value ? std::optional<QJsonObject>(value->toObject()) : std::nullopt;
}

std::optional<QJsonArray> EventJson::array(const QJsonObject &json, const QString &key)
{
    const auto value = present(json, key, &QJsonValue::isArray, u"uma lista"_s);
    return value ? std::optional<QJsonArray>(value->toArray()) : std::nullopt;
}

QJsonValue EventJson::orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue EventJson::orNull(const std::optional<bool> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
