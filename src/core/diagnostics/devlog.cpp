/*
 * Sends developer log lines to Qt's logging categories. Both write overloads pick a category from
 * the message's bracketed prefix, then stream the text after Redaction has masked it.
 */
#include "devlog.h"

#include "redaction.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

// Defined outside the unnamed namespace because the header declares it for other files; QtInfoMsg
// leaves debug output off by default.
Q_LOGGING_CATEGORY(lcDev, "orvo.dev", QtInfoMsg)

namespace {

Q_LOGGING_CATEGORY(lcAuth, "orvo.auth", QtInfoMsg)
Q_LOGGING_CATEGORY(lcBackend, "orvo.backend", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCheckin, "orvo.checkin", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCache, "orvo.cache", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStorage, "orvo.storage", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEvents, "orvo.events", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStart, "orvo.start", QtInfoMsg)

using Category = const QLoggingCategory &(*)();

// The area of a line, by the sender's bracketed prefix, so that one area can be watched or silenced
// alone (QT_LOGGING_RULES="orvo.*.info=false;orvo.checkin.info=true"); a line of no listed sender
// stays in orvo.dev.
Category categoryOf(const QString &message)
{
    // The size must match the entries: a spare slot would hold an empty prefix, which matches
    // every line, and a null function. The closing bracket keeps "[Start]" from matching
    // "[StartScreen]".
    static const std::array<std::pair<QStringView, Category>, 20> senders{{
        {u"[SignIn]", lcAuth},       {u"[CheckEmail]", lcAuth},    {u"[PersistUser]", lcAuth},
        {u"[GoogleLogin]", lcAuth},  {u"[AuthCode]", lcAuth},      {u"[Session]", lcAuth},
        {u"[Service]", lcBackend},   {u"[GraphQL]", lcBackend},    {u"[Gateway]", lcBackend},
        {u"[Cookies]", lcBackend},   {u"[Checkin]", lcCheckin},    {u"[Offline]", lcCheckin},
        {u"[Details]", lcCheckin},   {u"[Participants]", lcCache}, {u"[Preferences]", lcStorage},
        {u"[Home]", lcEvents},       {u"[Events]", lcEvents},      {u"[Start]", lcStart},
        {u"[StartScreen]", lcStart}, {u"[Trail]", lcStart},
    }};
    if (message.startsWith(u'[')) {
        for (const auto &[prefix, category] : senders) {
            if (message.startsWith(prefix))
                return category;
        }
    }
    return lcDev;
}

} // namespace

void DevLog::write(const QString &message)
{
    // The macro skips the whole stream expression when the category is disabled, so a silenced
    // line costs no masking.
    qCInfo(categoryOf(message)).noquote() << Redaction::redact(message);
}

void DevLog::write(const QString &message, const QString &error)
{
    // Only the message chooses the category; a bracketed prefix in the error has no effect.
    qCInfo(categoryOf(message)).noquote() << Redaction::redact(message) << Redaction::redact(error);
}
