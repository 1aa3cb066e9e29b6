#include "datedisplay.h"

#include <QDateTime>
#include <QLocale>

using namespace Qt::StringLiterals;

QString DateDisplay::invalidText()
{
    return u"Data inválida"_s;
}

QString DateDisplay::format(const std::optional<QString> &isoText, QStringView pattern)
{
    if (!isoText)
        return invalidText();
    const QDateTime date = QDateTime::fromString(isoText->trimmed(), Qt::ISODateWithMs);
    if (!date.isValid())
        return invalidText();
    // The month abbreviations ("mar.") come from the locale, so it is named here rather than taken
    // from the process default, which tests and other tools may leave unset.
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    return brazil.toString(date.toLocalTime(), pattern);
}
