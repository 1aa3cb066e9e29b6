#pragma once

#include "logtype.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

// Posts notices and error reports to the operations chat webhooks. Every report is first written to
// the local log in full; the chat receives a bounded embed. Failures end as developer-log lines.
namespace WebhookReporter {

inline constexpr qsizetype MaxDescriptionLength = 1700;
inline constexpr int TimeoutMs = 10'000;

// Throws only when the environment was never loaded (nothing is sent then).
QCoro::Task<> report(QString title, QString message, LogType kind);

// Fire-and-forget form used by nearly every caller.
void reportDetached(const QString &title, const QString &message, LogType kind);

QString truncatedDescription(const QString &message);

// The exact JSON body posted to the webhook, members in their fixed order.
QByteArray buildBody(const QString &title, const QString &message, LogType kind, const QString &trail,
                     const QString &version, const QDateTime &utcNow);

} // namespace WebhookReporter
