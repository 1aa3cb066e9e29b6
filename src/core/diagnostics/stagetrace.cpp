/*
 * Keeps the latest time of each stage and of the last mark overall, both behind one mutex. Marking
 * stores them before it asks whether the log category is on, so the times can be read back even
 * with logging off.
 */
#include "stagetrace.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

#include <chrono>

Q_LOGGING_CATEGORY(lcTrace, "orvo.trace", QtInfoMsg)

namespace {

QMutex &marksMutex()
{
    static QMutex mutex;
    return mutex;
}

// The last moment of each stage, and the last mark of all, for the interval the log shows.
QHash<QByteArray, qint64> &marks()
{
    static QHash<QByteArray, qint64> last;
    return last;
}

qint64 previousMark = 0;

} // namespace

qint64 StageTrace::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void StageTrace::mark(const char *stage, qint64 amount)
{
    const qint64 now = nowNs();
    qint64 before = 0;
    {
        // Reading and replacing the previous mark under one lock gives each mark its own
        // predecessor; the lock is gone before anything is logged.
        QMutexLocker lock(&marksMutex());
        marks().insert(QByteArray(stage), now);
        before = previousMark;
        previousMark = now;
    }
    if (!lcTrace().isDebugEnabled())
        return;
    // Zero means no earlier mark, shown as +0.0; a gap of 2 500 000 ns shows as +2.5 ms.
    const double sinceMs = before ? double(now - before) / 1e6 : 0.0;
    if (amount >= 0)
        qCDebug(lcTrace, "[Trace] %s (%lld) +%.1f ms", stage, amount, sinceMs);
    else
        qCDebug(lcTrace, "[Trace] %s +%.1f ms", stage, sinceMs);
}

qint64 StageTrace::lastNs(const char *stage)
{
    QMutexLocker lock(&marksMutex());
    return marks().value(QByteArray(stage), 0);
}
