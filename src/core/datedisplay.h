#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Dates as the operator reads them: an ISO-8601 text shown in local time with an explicit pattern in
// Brazilian Portuguese, whatever the machine's own locale. Patterns use Qt's letters ("yyyy" is the
// full year).
namespace DateDisplay {

inline constexpr QStringView DayPattern = u"dd/MM/yyyy";
inline constexpr QStringView DayAndTimePattern = u"dd/MM/yyyy 'às' HH:mm";
inline constexpr QStringView LongDayAndTimePattern = u"d MMM yyyy 'às' HH:mm";

// What is shown in place of a date that is absent or does not parse.
QString invalidText();

// The text formatted with the pattern, or invalidText() when it is absent or not an ISO-8601 date.
QString format(const std::optional<QString> &isoText, QStringView pattern);

} // namespace DateDisplay
