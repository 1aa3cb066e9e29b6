#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <QtGlobal>

// Arrival times are kept either in UTC or in local time, and the readers of the participant lists
// build hundreds of thousands of them. Qt 6.5 and later build both from QTimeZone::UTC and
// QTimeZone::LocalTime, which are plain values (their Qt::TimeSpec overloads are deprecated there);
// Qt 6.4 has only the Qt::TimeSpec overloads for them, since its QTimeZone::utc() is a full zone
// that answers every question through the time-zone database and reports Qt::TimeZone, not Qt::UTC.

inline QDateTime utcDateTime(QDate date, QTime time)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime(date, time, QTimeZone(QTimeZone::UTC));
#else
    return QDateTime(date, time, Qt::UTC);
#endif
}

// `local`: in local time (Qt::LocalTime), else in UTC.
inline QDateTime dateTimeFromMSecs(qint64 msecs, bool local)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone(local ? QTimeZone::LocalTime : QTimeZone::UTC));
#else
    return QDateTime::fromMSecsSinceEpoch(msecs, local ? Qt::LocalTime : Qt::UTC);
#endif
}
