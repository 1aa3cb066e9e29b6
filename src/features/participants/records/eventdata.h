#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The header data of one event with the counts of each guest list and ticket type, as the event-data
// query answers it. Every member may be absent.
struct CheckinSession
{
    std::optional<QString> id;
    std::optional<QString> name;
};

struct ListSummary
{
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> shareLink;
    // Never below zero: one below zero reads as zero.
    std::optional<qint64> confirmedCount;
    std::optional<qint64> participationsCount;
    std::optional<qint64> presentCount;
    // Guest lists carry a confirmed count; ticket types never do.
    bool isList = false;
};

struct EventData
{
    std::optional<QString> name;
    std::optional<QString> startsAt;
    std::optional<QString> endsAt;
    QList<CheckinSession> checkinSessions;
    std::optional<QList<ListSummary>> lists;
    std::optional<QList<ListSummary>> tickets;
    std::optional<QString> photoSmallUrl;
    bool hasPhoto = false;

    // Throws AppError when a member has the wrong type.
    static EventData fromJson(const QJsonObject &node);
    // The node with the names of its lists and tickets cut as fromJson() cuts them: what is kept of
    // an answer for later holds no more than what was read of it.
    static QJsonObject boundedNode(QJsonObject node);
};
