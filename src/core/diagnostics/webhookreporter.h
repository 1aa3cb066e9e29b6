#pragma once

#include "logtype.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>

// Posts notices and error reports to the operations chat webhooks. Every report is first written to
// the local log in full; the chat receives a bounded embed. Failures end as developer-log lines.
namespace WebhookReporter {

inline constexpr qsizetype MaxDescriptionLength = 1700;
// Each post must be over within this time from its start, however slowly the server answers.
inline constexpr std::chrono::milliseconds Timeout{10'000};
// A webhook answers "204 No Content"; a longer answer than this is cut off, its post failed.
inline constexpr qint64 MaxAnswerBytes = 64 * 1024;

std::chrono::milliseconds timeout();
// For tests: a shorter limit (pass Timeout to go back).
void setTimeoutForTesting(std::chrono::milliseconds limit);

// Throws only when the environment was never loaded (nothing is sent then).
QCoro::Task<> report(QString title, QString message, LogType kind);

// Fire-and-forget form used by nearly every caller.
void reportDetached(const QString &title, const QString &message, LogType kind);

// Runs the event loop until no report is in flight any more, or for at most the limit. For a process
// about to end, so a report it just started can still leave. True when none is left.
bool waitForPending(std::chrono::milliseconds limit);

QString truncatedDescription(const QString &message);

// The exact JSON body posted to the webhook, members in their fixed order.
QByteArray buildBody(const QString &title, const QString &message, LogType kind, const QString &trail,
                     const QString &version, const QDateTime &utcNow);

} // namespace WebhookReporter
