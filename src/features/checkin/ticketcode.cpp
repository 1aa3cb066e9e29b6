#include "ticketcode.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

bool isAllowed(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    switch (u) {
    case u':':
    case u'/':
    case u'?':
    case u'&':
    case u'=':
    case u'.':
    case u'%':
    case u'-':
    case u'_':
        return true;
    default:
        return false;
    }
}

// The second piece of `text` split at every match of `marker`; anything after a second marker is cut
// off. Nothing when the marker is missing or nothing follows it.
std::optional<QString> secondPart(const QString &text, const QRegularExpression &marker)
{
    const QStringList parts = text.split(marker);
    if (parts.size() < 2)
        return std::nullopt;
    const QString id = parts.at(1).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

} // namespace

std::optional<QString> codeToParticipationId(const QString &code)
{
    QString cleaned;
    cleaned.reserve(code.size());
    for (const QChar c : code) {
        if (isAllowed(c))
            cleaned.append(c);
    }

    static const QRegularExpression versionOne(u"[vV]1[_-]"_s);
    static const QRegularExpression idEquals(u"id="_s);
    static const QRegularExpression idSlash(u"id/"_s);
    // The first marker found decides: a "v1" code is never read as a link, even when it fails.
    for (const QRegularExpression *marker : {&versionOne, &idEquals, &idSlash}) {
        if (cleaned.contains(*marker))
            return secondPart(cleaned, *marker);
    }
    return std::nullopt;
}
