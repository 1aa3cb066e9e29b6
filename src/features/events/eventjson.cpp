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

std::optional<QString> EventJson::text(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString())
        fail(key, u"um texto"_s);
    return value.toString();
}

std::optional<bool> EventJson::boolean(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isBool())
        fail(key, u"verdadeiro ou falso"_s);
    return value.toBool();
}

std::optional<QJsonObject> EventJson::object(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isObject())
        fail(key, u"um objeto"_s);
    return value.toObject();
}

std::optional<QJsonArray> EventJson::array(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isArray())
        fail(key, u"uma lista"_s);
    return value.toArray();
}

QJsonValue EventJson::orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue EventJson::orNull(const std::optional<bool> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
