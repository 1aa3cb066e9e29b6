/*
 * Reads members of a JSON object as optional typed values. Most readers go through one shared
 * check that turns absent or null into nothing and a wrong type into an exception; the number
 * readers then test for a whole value and its range before converting, and the writers turn an
 * empty optional back into null.
 */
#include "jsonfields.h"

#include "core/apperror.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

void JsonFields::fail(const QString &key, const QString &expected) const
{
    throw AppError(u"%1 inválido: o campo \"%2\" deveria ser %3"_s.arg(m_record, key, expected));
}

// The type test comes in as a pointer to a QJsonValue member function, so one body serves several
// types. Callers can convert the result without checking it again.
std::optional<QJsonValue> JsonFields::present(const QJsonObject &json, const QString &key,
                                              bool (QJsonValue::*hasType)() const, const QString &expected) const
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!(value.*hasType)())
        fail(key, expected);
    return value;
}

std::optional<QString> JsonFields::text(const QJsonObject &json, const QString &key) const
{
    const auto value = present(json, key, &QJsonValue::isString, u"um texto"_s);
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

std::optional<bool> JsonFields::boolean(const QJsonObject &json, const QString &key) const
{
    const auto value = present(json, key, &QJsonValue::isBool, u"verdadeiro ou falso"_s);
    return value ? std::optional<bool>(value->toBool()) : std::nullopt;
}

std::optional<int> JsonFields::integer(const QJsonObject &json, const QString &key) const
{
    const auto value = present(json, key, &QJsonValue::isDouble, u"um número inteiro"_s);
    if (!value)
        return std::nullopt;
    const double number = value->toDouble();
    // JSON numbers are read as doubles, so 3.0 passes as 3, while 2.5 and 3000000000 throw. The
    // range must be tested before the cast, which is undefined for a value int cannot hold.
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        fail(key, u"um número inteiro"_s);
    return int(number);
}

std::optional<qint64> JsonFields::count(const QJsonObject &json, const QString &key) const
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = value.toDouble();
    // The upper bound is exclusive because 2^63 is itself a double but one too many for qint64. A
    // non-number reads as 0 and is caught by the type test.
    if (!value.isDouble() || std::trunc(number) != number || number < -0x1p63 || number >= 0x1p63)
        fail(key, u"um número inteiro"_s);
    // Clamping comes after the checks: -3 gives 0, but -2.5 has already thrown.
    return std::max<qint64>(qint64(number), 0);
}

std::optional<QJsonObject> JsonFields::object(const QJsonObject &json, const QString &key) const
{
    const auto value = present(json, key, &QJsonValue::isObject, u"um objeto"_s);
    return value ? std::optional<QJsonObject>(value->toObject()) : std::nullopt;
}

std::optional<QJsonArray> JsonFields::array(const QJsonObject &json, const QString &key) const
{
    const auto value = present(json, key, &QJsonValue::isArray, u"uma lista"_s);
    return value ? std::optional<QJsonArray>(value->toArray()) : std::nullopt;
}

// Null keeps the member in the written object, where an undefined value would drop it.
QJsonValue JsonFields::orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue JsonFields::orNull(const std::optional<bool> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
