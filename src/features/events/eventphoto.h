#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The event's picture; the cards show the small one.
struct EventPhoto
{
    std::optional<QString> smallUrl;

    // Throws AppError when a member has the wrong type.
    static EventPhoto fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    friend bool operator==(const EventPhoto &, const EventPhoto &) = default;
};
