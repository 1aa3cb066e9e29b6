#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// Where an event happens, as the backend sends it; any part may be missing.
struct EventAddress
{
    std::optional<QString> name;
    std::optional<QString> street;
    std::optional<QString> number;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> complement;

    // Throws AppError when a member has the wrong type.
    static EventAddress fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    friend bool operator==(const EventAddress &, const EventAddress &) = default;
};
