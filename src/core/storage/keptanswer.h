#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// The last answer of a query, kept in the preferences store as compact JSON for the screens to open
// from while the backend is out of reach. Keeping and reading never throw: the copy only helps.
namespace KeptAnswer {

// Writes the object under the key; a failure is logged with `what` (for the developer log).
void keep(const QString &key, const QJsonObject &object, const QString &what);
// The object under the key, or nothing when it is absent or not a JSON object.
std::optional<QJsonObject> read(const QString &key);

// Logs the failure being handled while reading a kept copy.
void logUnreadable(const QString &what);

// The record `fromJson` makes of the kept object, or nothing when there is none or it cannot be read
// (logged with `what`).
template<typename T>
std::optional<T> readAs(const QString &key, const QString &what, const std::function<T(const QJsonObject &)> &fromJson)
{
    const std::optional<QJsonObject> object = read(key);
    if (!object)
        return std::nullopt;
    try {
        return fromJson(*object);
    } catch (...) {
        logUnreadable(what);
        return std::nullopt;
    }
}

} // namespace KeptAnswer
