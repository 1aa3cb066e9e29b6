#include "devlog.h"

Q_LOGGING_CATEGORY(lcDev, "orvo.dev", QtInfoMsg)

void DevLog::write(const QString &message)
{
    qCInfo(lcDev).noquote() << message;
}

void DevLog::write(const QString &message, const QString &error)
{
    qCInfo(lcDev).noquote() << message << error;
}
