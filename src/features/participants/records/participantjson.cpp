#include "participantjson.h"

#include "core/jsonfields.h"
#include "core/timespecs.h"
#include "jsontextwriter.h"
#include "textbound.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const JsonFields &fields()
{
    static const JsonFields participantFields(u"Participante"_s);
    return participantFields;
}

} // namespace

void ParticipantJson::fail(const QString &key, const QString &expected)
{
    fields().fail(key, expected);
}

std::optional<QString> ParticipantJson::optionalText(const QJsonObject &json, const QString &key)
{
    return fields().text(json, key);
}

QString ParticipantJson::text(const QJsonObject &json, const QString &key)
{
    return optionalText(json, key).value_or(QString());
}

bool ParticipantJson::boolean(const QJsonObject &json, const QString &key)
{
    return fields().boolean(json, key).value_or(false);
}

std::optional<int> ParticipantJson::optionalInteger(const QJsonObject &json, const QString &key)
{
    return fields().integer(json, key);
}

std::optional<qint64> ParticipantJson::optionalCount(const QJsonObject &json, const QString &key)
{
    return fields().count(json, key);
}

std::optional<QString> ParticipantJson::optionalName(const QJsonObject &json, const QString &key, qsizetype &cutFrom)
{
    return optionalName(fields(), json, key, cutFrom);
}

std::optional<QString> ParticipantJson::optionalName(const JsonFields &fields, const QJsonObject &json,
                                                     const QString &key, qsizetype &cutFrom)
{
    cutFrom = 0;
    std::optional<QString> name = fields.text(json, key);
    if (!name)
        return name;
    QString bounded = TextBound::cut(*name);
    if (bounded.size() < name->size())
        cutFrom = name->toUtf8().size();
    return bounded;
}

int ParticipantJson::integer(const QJsonObject &json, const QString &key)
{
    return optionalInteger(json, key).value_or(0);
}

std::optional<QJsonObject> ParticipantJson::object(const QJsonObject &json, const QString &key)
{
    return fields().object(json, key);
}

QJsonArray ParticipantJson::array(const QJsonObject &json, const QString &key)
{
    return fields().array(json, key).value_or(QJsonArray());
}

QString ParticipantJson::elementText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return u"null"_s;
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

QStringList ParticipantJson::textList(const QJsonObject &json, const QString &key)
{
    QStringList texts;
    const QJsonArray elements = array(json, key);
    for (const auto &element : elements)
        texts.append(elementText(element));
    return texts;
}

namespace {

// "2026-12-16T11:06:15Z" and "2026-12-16T11:06:15.000Z", the backend's and the cache's own form, read
// without Qt's general ISO parser: a list of 100 000 people carries tens of thousands of them.
std::optional<QDateTime> utcDate(QStringView text)
{
    const qsizetype size = text.size();
    if ((size != 20 && size != 24) || text[size - 1] != u'Z' || text[4] != u'-' || text[7] != u'-' || text[10] != u'T'
        || text[13] != u':' || text[16] != u':' || (size == 24 && text[19] != u'.'))
        return std::nullopt;
    auto number = [&text](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    const int millisecond = size == 24 ? number(20, 3) : 0;
    // A piece that is not all digits: QDate would take the -1 for a year before Christ.
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || millisecond < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return utcDateTime(date, time);
}

// Qt writes a year outside 1..9999 as an empty ISO text, and a date read as "" is no date: such a date
// would turn a present person into an absent one at the next reading of the cache.
bool isWritable(const QDateTime &date)
{
    const int year = date.date().year();
    return year >= 1 && year <= 9999;
}

} // namespace

std::optional<QDateTime> ParticipantJson::lenientDate(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    if (std::optional<QDateTime> date = utcDate(text))
        return date;
    QDateTime date = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    if (date.timeSpec() != Qt::LocalTime && date.timeSpec() != Qt::UTC)
        date = date.toUTC();
    if (!isWritable(date))
        return std::nullopt;
    return date;
}

QString ParticipantJson::dateText(const QDateTime &date)
{
    return date.toString(Qt::ISODateWithMs);
}

void ParticipantJson::writeDate(JsonTextWriter &writer, const std::optional<QDateTime> &date)
{
    if (date)
        writer.string(dateText(*date));
    else
        writer.null();
}

void ParticipantJson::writeOptionalText(JsonTextWriter &writer, const std::optional<QString> &text)
{
    if (text)
        writer.string(*text);
    else
        writer.null();
}
