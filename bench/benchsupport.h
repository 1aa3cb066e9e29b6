#pragma once

// What every benchmark here shares: waiting on the event loop, running a task to its end, the
// statistics and the printed table with its CSV copy.

#include "core/config/environment.h"
#include "core/zone.h"
#include "features/auth/logincontroller.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace Bench {

using namespace Qt::StringLiterals;

// Before the application object exists: a home of its own, so nothing of the user's is read or
// written.
inline void useHome(const QTemporaryDir &home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + u"/data"_s).toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + u"/Documents"_s).toUtf8());
}

// After it: test-mode paths, the developer log quiet, and the program's environment pointing at the
// backend's GraphQL address.
inline void pointAt(const QTemporaryDir &home, const QString &graphqlUrl)
{
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(u"orvo.*.info=false"_s);
    QFile env(home.filePath(u".env"_s));
    if (!env.open(QIODevice::WriteOnly))
        qFatal("cannot write the benchmark's .env");
    env.write((u"API_URL_PROD="_s + graphqlUrl + u"\n"_s).toUtf8());
    env.close();
    Environment::instance().load(home.path());
}

// Resident set size in bytes, after giving freed memory back, so only what stays in use counts.
inline qint64 residentBytes()
{
    malloc_trim(0);
    QFile status(u"/proc/self/statm"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().simplified().split(' ');
    return fields.value(1).toLongLong() * 4096;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double maximum(const std::vector<double> &values)
{
    return *std::max_element(values.begin(), values.end());
}

// Runs the event loop until `done`; sleeps between events, since a busy wait would take a core from
// the worker it waits for.
inline void waitUntil(const std::function<bool()> &done, int timeoutMs = 120000, int tickMs = 10)
{
    QTimer tick;
    tick.start(tickMs);
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            qFatal("timed out");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

template<typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> value;
    bool finished = false;
    auto run = [](QCoro::Task<T> t, std::optional<T> &out, bool &end) -> QCoro::Task<> {
        out = co_await std::move(t);
        end = true;
    };
    Zone::detach(run(std::move(task), value, finished));
    waitUntil([&] { return finished; });
    return std::move(*value);
}

// Runs the event loop for a while, as the program does between two operator actions.
inline void sleepMs(int ms)
{
    QElapsedTimer timer;
    timer.start();
    waitUntil([&] { return timer.elapsed() >= ms; });
}

// Runs the task without waiting for it; `done` is called when it ends.
template<typename T> void detach(QCoro::Task<T> task, std::function<void()> done)
{
    auto run = [](QCoro::Task<T> t, std::function<void()> end) -> QCoro::Task<> {
        co_await std::move(t);
        end();
    };
    Zone::detach(run(std::move(task), std::move(done)));
}

inline void await(QCoro::Task<> task)
{
    bool finished = false;
    auto run = [](QCoro::Task<> t, bool &end) -> QCoro::Task<> {
        co_await std::move(t);
        end = true;
    };
    Zone::detach(run(std::move(task), finished));
    waitUntil([&] { return finished; });
}

struct Row
{
    QString measure;
    double value;
    QString unit;
    double anchor;       // the comparison figure or the goal
    QString anchorLabel; // what the anchor is ("V8", "goal"); empty when there is none
    double ratio;        // value / anchor, or -1
    QString goal;
};

// A row measured against a goal in milliseconds.
inline Row againstGoal(const QString &measure, double valueMs, double goalMs, const QString &goal)
{
    return {measure, valueMs, u"ms"_s, goalMs, u"goal"_s, valueMs / goalMs, goal};
}

// Prints the title, the table and its CSV copy, and writes the CSV to `csvPath` when given.
inline void report(const QString &title, const std::vector<Row> &rows, const QString &csvPath)
{
    QTextStream out(stdout);
    out << title << u"\n\n"_s;
    out << QString(u"%1 %2 %3 %4 %5\n"_s)
               .arg(u"measure"_s, -62)
               .arg(u"value"_s, 12)
               .arg(u"anchor"_s, 24)
               .arg(u"ratio"_s, 8)
               .arg(u"goal"_s);
    QString csv = u"measure,value,unit,anchor,anchor_kind,ratio,goal\n"_s;
    for (const Row &row : rows) {
        const QString value = QString::number(row.value, 'f', 2) + u' ' + row.unit;
        const QString anchor = row.anchorLabel.isEmpty()
            ? QString()
            : QString::number(row.anchor, 'f', 2) + u' ' + (row.unit == u"ms"_s ? u"ms "_s : u""_s) + row.anchorLabel;
        const QString ratio = row.ratio < 0 ? QString() : QString::number(row.ratio, 'f', 2) + u'x';
        out << QString(u"%1 %2 %3 %4 %5\n"_s)
                   .arg(row.measure, -62)
                   .arg(value, 12)
                   .arg(anchor, 24)
                   .arg(ratio, 8)
                   .arg(row.goal);
        csv += u"\"%1\",%2,%3,%4,%5,%6,\"%7\"\n"_s.arg(row.measure)
                   .arg(row.value, 0, 'f', 3)
                   .arg(row.unit)
                   .arg(row.anchor, 0, 'f', 3)
                   .arg(row.anchorLabel)
                   .arg(row.ratio, 0, 'f', 3)
                   .arg(row.goal);
    }
    out << u"\nCSV:\n"_s << csv;
    out.flush();
    if (!csvPath.isEmpty()) {
        QFile file(csvPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(csv.toUtf8());
    }
}

// Signs the demo account in, as the program does, so the backend answers what the bench asks.
inline void signInDemo()
{
    LoginController login;
    await(login.signInTask(u"ana.ribeiro@example.com"_s, u"orvo1234"_s));
}

} // namespace Bench
