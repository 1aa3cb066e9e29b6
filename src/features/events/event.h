#pragma once

#include "eventaccesspolicy.h"
#include "eventaddress.h"
#include "eventphoto.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <optional>

// One event the signed-in user can see, as the backend's events query describes it. A plain value:
// built from JSON once, never changed afterwards. Every member may be absent, and the JSON form keeps
// absent members as null so that writing and reading it back gives the same record.
//
// The four start_* display texts are worked out when the record is built, in the machine's local
// time and with fixed Portuguese names, so the cards never depend on the platform locale.
class Event
{
    Q_GADGET
    QML_VALUE_TYPE(event)

    // QML sees absent texts as "".
    Q_PROPERTY(QString id READ idText)
    Q_PROPERTY(QString accessToken READ accessTokenText)
    Q_PROPERTY(QString name READ nameText)
    Q_PROPERTY(QString description READ descriptionText)
    Q_PROPERTY(QString pictureUrl READ pictureUrl)
    Q_PROPERTY(QString shareLink READ shareLinkText)
    Q_PROPERTY(QString startTime READ startTimeText)
    Q_PROPERTY(QString startDay READ startDayText)
    Q_PROPERTY(QString startMonth READ startMonthText)
    Q_PROPERTY(QString startWeekday READ startWeekdayText)
    Q_PROPERTY(bool manageable READ isManageable)

public:
    Event() = default;

    // Throws AppError when a member has the wrong type or a date is not an ISO-8601 text.
    static Event fromJson(const QJsonObject &json);
    // Dates as ISO-8601 texts, absent members as null; the derived start_* texts are not written.
    QJsonObject toJson() const;

    const std::optional<QString> &id() const { return m_id; }
    const std::optional<QString> &accessToken() const { return m_accessToken; }
    const std::optional<QString> &name() const { return m_name; }
    const std::optional<QString> &description() const { return m_description; }
    // UTC when the text carried a zone or offset, local time when it carried none.
    const std::optional<QDateTime> &startsAt() const { return m_startsAt; }
    const std::optional<QDateTime> &endsAt() const { return m_endsAt; }
    const std::optional<bool> &isPublic() const { return m_public; }
    const std::optional<QString> &locationType() const { return m_locationType; }
    const std::optional<EventAddress> &address() const { return m_address; }
    const std::optional<EventPhoto> &photo() const { return m_photo; }
    const std::optional<QString> &shareLink() const { return m_shareLink; }
    const std::optional<QString> &localImagePath() const { return m_localImagePath; }
    const std::optional<EventAccessPolicy> &viewerAccessPolicy() const { return m_viewerAccessPolicy; }

    // "19:30", "9", "MAR", "SÁBADO"; all absent when the event has no start.
    const std::optional<QString> &startTime() const { return m_startTime; }
    const std::optional<QString> &startDay() const { return m_startDay; }
    const std::optional<QString> &startMonth() const { return m_startMonth; }
    const std::optional<QString> &startWeekday() const { return m_startWeekday; }

    // The photo's small URL when it is a non-empty text, otherwise "".
    QString pictureUrl() const;
    // The viewer's roles; an absent list counts as empty.
    QStringList userRoles() const;

    // The roles that let the viewer run the entrance of an event.
    static const QStringList &managementRoles();
    static bool hasManagementRole(const QStringList &roles);
    bool isManageable() const { return hasManagementRole(userRoles()); }

    // Fixed Portuguese names: month 1..12 gives "JAN".."DEZ", weekday 1..7 (Monday first) gives
    // "SEGUNDA".."DOMINGO"; anything else gives "".
    static QString monthAbbreviation(int month);
    static QString weekdayName(int dayOfWeek);

    // Dates compare as instants: the same moment in UTC and in local time is equal.
    friend bool operator==(const Event &, const Event &) = default;

private:
    void deriveStartTexts(const QString &startsAtText);

    QString idText() const { return m_id.value_or(QString()); }
    QString accessTokenText() const { return m_accessToken.value_or(QString()); }
    QString nameText() const { return m_name.value_or(QString()); }
    QString descriptionText() const { return m_description.value_or(QString()); }
    QString shareLinkText() const { return m_shareLink.value_or(QString()); }
    QString startTimeText() const { return m_startTime.value_or(QString()); }
    QString startDayText() const { return m_startDay.value_or(QString()); }
    QString startMonthText() const { return m_startMonth.value_or(QString()); }
    QString startWeekdayText() const { return m_startWeekday.value_or(QString()); }

    std::optional<QString> m_id;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_name;
    std::optional<QString> m_description;
    std::optional<QDateTime> m_startsAt;
    std::optional<QDateTime> m_endsAt;
    std::optional<bool> m_public;
    std::optional<QString> m_locationType;
    std::optional<EventAddress> m_address;
    std::optional<EventPhoto> m_photo;
    std::optional<QString> m_shareLink;
    std::optional<QString> m_localImagePath;
    std::optional<EventAccessPolicy> m_viewerAccessPolicy;

    std::optional<QString> m_startTime;
    std::optional<QString> m_startDay;
    std::optional<QString> m_startMonth;
    std::optional<QString> m_startWeekday;
};
