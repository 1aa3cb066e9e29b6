#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcDev)

// The developer log: short lines for whoever watches the process. Senders prefix their lines with a
// bracketed name such as "[SignIn] ", which also files the line under its area's log category
// (orvo.auth, orvo.backend, orvo.checkin, orvo.cache, orvo.storage, orvo.events, orvo.start; orvo.dev
// for the rest). Never pass a password, an authorisation code, a cookie or a
// webhook address here; a secret quoted inside a text (a backend error, say) is masked on the way.
namespace DevLog {
void write(const QString &message);
void write(const QString &message, const QString &error);
} // namespace DevLog
