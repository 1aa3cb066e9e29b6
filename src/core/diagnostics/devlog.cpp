/*
 * Passes each text through Redaction before it reaches the Qt logging category, whose default
 * threshold lets info messages through.
 */
#include "devlog.h"

#include "redaction.h"

Q_LOGGING_CATEGORY(lcDev, "orvo.dev", QtInfoMsg)

void DevLog::write(const QString &message)
{
    qCInfo(lcDev).noquote() << Redaction::redact(message);
}

void DevLog::write(const QString &message, const QString &error)
{
    qCInfo(lcDev).noquote() << Redaction::redact(message) << Redaction::redact(error);
}
