/*
 * Records one sign-in failure locally and then sends its report, returning a failed report as a
 * value rather than throwing it.
 */
#include "googletrace.h"

#include "core/attempt.h"
#include "core/diagnostics/activitytrail.h"
#include "core/diagnostics/devlog.h"
#include "core/diagnostics/locallog.h"
#include "core/diagnostics/webhookreporter.h"

using namespace Qt::StringLiterals;

QCoro::Task<GoogleTraceOutcome> traceGoogleFailure(GoogleFailureTrace trace)
{
    for (const QString &line : std::as_const(trace.devLogLines))
        DevLog::write(line);
    ActivityTrail::noteAction(trace.trail);
    LocalLog::write(trace.localLogHeading + u":\n"_s + trace.detail + u"\nStack:\n"_s + GoogleNoStack);
    // Comes last, so the local entries are already written if the report fails.
    const Attempt<void> reported =
        co_await attempt(WebhookReporter::report(trace.reportTitle, trace.reportBody, trace.reportType));
    GoogleTraceOutcome outcome;
    outcome.reportFailure = reported.failure();
    co_return outcome;
}
