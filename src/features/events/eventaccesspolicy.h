#pragma once

#include <QJsonObject>
#include <QStringList>

#include <optional>

// The signed-in viewer's roles in one event; they decide whether the event can be managed here.
struct EventAccessPolicy
{
    std::optional<QStringList> userRoles;

    // Throws AppError when `user_roles` is present but not a list.
    static EventAccessPolicy fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    friend bool operator==(const EventAccessPolicy &, const EventAccessPolicy &) = default;
};
