#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Readers and writers shared by the event records. Every member of an event may be absent or null,
// and both mean "absent"; a member of the wrong type is a broken answer and throws AppError, so one
// bad node fails the whole events load instead of showing a half-read card.
namespace EventJson {

std::optional<QString> text(const QJsonObject &json, const QString &key);
std::optional<bool> boolean(const QJsonObject &json, const QString &key);
std::optional<QJsonObject> object(const QJsonObject &json, const QString &key);
std::optional<QJsonArray> array(const QJsonObject &json, const QString &key);

QJsonValue orNull(const std::optional<QString> &value);
QJsonValue orNull(const std::optional<bool> &value);

[[noreturn]] void fail(const QString &key, const QString &expected);

} // namespace EventJson
