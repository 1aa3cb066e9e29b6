#pragma once

#include "core/diagnostics/logtype.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>

// A failure of the Google sign-in, told in every place that keeps one: the developer log, the
// activity trail, the local log (with the stack placeholder) and the webhook report.
struct GoogleFailureTrace
{
    QStringList devLogLines;
    QString trail;
    // The local log's heading ("Erro no signInWithGoogle") and the failure's own words.
    QString localLogHeading;
    QString detail;
    QString reportTitle;
    QString reportBody;
    LogType reportType = LogType::Error;
};

// C++ keeps no stack trace with an exception; reports carry the same placeholder as elsewhere.
inline const QString GoogleNoStack = QStringLiteral("null");

struct GoogleTraceOutcome
{
    // The report's own failure, for the caller to log or pass on; null when the report left.
    std::exception_ptr reportFailure;
};

// Writes the trace and sends its report.
QCoro::Task<GoogleTraceOutcome> traceGoogleFailure(GoogleFailureTrace trace);
