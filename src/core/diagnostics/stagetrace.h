#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTrace)

// Where the time goes between the backend's answer and the rows on screen: each stage of that road
// notes when it was reached. The developer log shows the stages, with the milliseconds since the one
// before, when the "orvo.trace" category is switched on (QT_LOGGING_RULES="orvo.trace.debug=true");
// the benchmarks read the moments back. Callable from any thread; a mark costs a clock reading.
namespace StageTrace {

// `stage` reached now; `amount` (bytes, people, rows) is shown beside it when not negative.
void mark(const char *stage, qint64 amount = -1);
// When `stage` was last reached, in nanoseconds of the steady clock; 0 when never.
qint64 lastNs(const char *stage);
// The steady clock the marks are taken on, in nanoseconds.
qint64 nowNs();

} // namespace StageTrace
