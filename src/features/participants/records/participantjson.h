#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class JsonFields;
class JsonTextWriter;

// Readers shared by the participant records built from a QJsonObject. Absent and null are the same;
// a present value of the wrong type is a broken answer and throws AppError naming the member, so a
// bad record fails as a whole instead of showing half of a person.
namespace ParticipantJson {

[[noreturn]] void fail(const QString &key, const QString &expected);

std::optional<QString> optionalText(const QJsonObject &json, const QString &key);
QString text(const QJsonObject &json, const QString &key); // "" when absent
bool boolean(const QJsonObject &json, const QString &key); // false when absent
int integer(const QJsonObject &json, const QString &key);  // 0 when absent; whole numbers only
std::optional<int> optionalInteger(const QJsonObject &json, const QString &key);
// A count: a whole number within 64 bits, one below zero read as zero; absent gives nothing.
std::optional<qint64> optionalCount(const QJsonObject &json, const QString &key);
// A name within TextBound::MaxBytes: a longer one is cut, and `cutFrom` says how many bytes it had
// (0 when it was not cut).
std::optional<QString> optionalName(const QJsonObject &json, const QString &key, qsizetype &cutFrom);
// The same for another record's reader, whose errors name that record.
std::optional<QString> optionalName(const JsonFields &fields, const QJsonObject &json, const QString &key,
                                    qsizetype &cutFrom);
std::optional<QJsonObject> object(const QJsonObject &json, const QString &key);
QJsonArray array(const QJsonObject &json, const QString &key); // empty when absent
// Every element written as text: texts as they are, numbers as written, others as JSON.
QStringList textList(const QJsonObject &json, const QString &key);
QString elementText(const QJsonValue &value);

// An ISO-8601 date: dates with a zone or offset become UTC, dates without one stay local. A text that
// is not such a date gives nothing.
std::optional<QDateTime> lenientDate(QStringView text);
// UTC dates end in "Z" ("2024-03-09T22:30:00.000Z"); local ones carry no zone.
QString dateText(const QDateTime &date);
void writeDate(JsonTextWriter &writer, const std::optional<QDateTime> &date);
void writeOptionalText(JsonTextWriter &writer, const std::optional<QString> &text);

} // namespace ParticipantJson
