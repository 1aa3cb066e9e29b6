// Participants at 100 000 people: the figures of the paths a big event's door staff wait on, next to
// V8's JSON.parse of the same bytes. Prints a table and writes the figures as CSV.
//
// Usage (scripts/bench does all of it): participantsbench --url <GraphQL URL> --event <event id>
//        --answer <EventLists answer file> [--csv <file>]

#include "cachedlists.h"
#include "core/backend/graphqlgateway.h"
#include "core/config/environment.h"
#include "core/storage/preferencesstore.h"
#include "features/participants/cache/participantcache.h"
#include "features/participants/eventdatacontroller.h"
#include "features/participants/participantsrepository.h"
#include "features/participants/records/eventlistsreader.h"

#include "core/platform/memorytuning.h"

#include "benchsupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;
using Bench::await;
using Bench::median;
using Bench::Row;
using Bench::waitUntil;

namespace {

constexpr int Runs = 7;

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Median time of V8's JSON.parse over the text of a file (decoding excluded), in milliseconds.
double nodeParseMs(const QString &file)
{
    const QString script = uR"(const s = require('fs').readFileSync(process.argv[1], 'utf8');
for (let i = 0; i < 2; i++) JSON.parse(s);
const t = [];
for (let i = 0; i < %1; i++) { const a = process.hrtime.bigint(); JSON.parse(s); t.push(Number(process.hrtime.bigint() - a) / 1e6); }
t.sort((a, b) => a - b); console.log(t[t.length >> 1]);)"_s.arg(Runs);
    QProcess node;
    node.start(u"node"_s, {u"-e"_s, script, file});
    if (!node.waitForFinished(120000) || node.exitCode() != 0)
        qFatal("node failed: %s", node.readAllStandardError().constData());
    return node.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char **argv)
{
    MemoryTuning::apply(); // as the program does
    QTemporaryDir home;
    Bench::useHome(home);
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addOptions({{u"url"_s, u"GraphQL URL"_s, u"url"_s},
                       {u"event"_s, u"event id"_s, u"id"_s},
                       {u"answer"_s, u"EventLists answer file"_s, u"file"_s},
                       {u"csv"_s, u"CSV output"_s, u"file"_s}});
    parser.process(app);
    const QString eventId = parser.value(u"event"_s);

    Bench::pointAt(home, parser.value(u"url"_s));

    QFile answerFile(parser.value(u"answer"_s));
    if (!answerFile.open(QIODevice::ReadOnly))
        qFatal("no answer file");
    // Held as the program holds an answer: in a buffer reserved for its announced length, with the
    // room past the end the network layer keeps for the lists' reader.
    QByteArray answer;
    answer.reserve(answerFile.size() + EventListsReader::ReadAhead);
    answer += answerFile.readAll();
    answerFile.close();

    std::vector<Row> rows;

    // 1. Answer bytes to records.
    std::vector<double> times;
    qsizetype people = 0;
    for (int i = 0; i < Runs + 1; ++i) {
        const double start = nowMs();
        const std::optional<EventLists> lists = EventListsReader::answer(answer, EventListsReader::roomAfter(answer));
        const double elapsed = nowMs() - start;
        if (i > 0)
            times.push_back(elapsed);
        people = lists->peopleCount();
    }
    const double answerMs = median(times);
    const double nodeAnswerMs = nodeParseMs(answerFile.fileName());
    rows.push_back({u"EventLists answer -> records"_s, answerMs, u"ms"_s, nodeAnswerMs, u"V8 JSON.parse"_s,
                    answerMs / nodeAnswerMs, u"<= 0.35x"_s});

    // 2. Memory of the records alone.
    {
        const qint64 before = Bench::residentBytes();
        std::optional<EventLists> lists = EventListsReader::answer(answer, EventListsReader::roomAfter(answer));
        const qint64 after = Bench::residentBytes();
        rows.push_back({u"RSS growth, records only"_s, double(after - before) / double(people), u"B/person"_s, 600,
                        u"goal"_s, double(after - before) / double(people) / 600.0, u"<= 600 B/person"_s});
    }

    // Sign in, as the program does, so the repository's background fetch is answered.
    Bench::signInDemo();

    // 3. Opening the event: records from the backend, cache written; resident growth per person.
    const qint64 beforeOpen = Bench::residentBytes();
    auto controller = std::make_unique<EventDataController>();
    controller->open(eventId);
    waitUntil([&] {
        return controller->participantsState() == EventDataController::ParticipantsLoaded
            && ParticipantCache::contains(eventId);
    });
    const qint64 afterOpen = Bench::residentBytes();
    rows.push_back({u"RSS growth, event opened (records; the cache stays in the file)"_s,
                    double(afterOpen - beforeOpen) / double(people), u"B/person"_s, 400, u"goal"_s,
                    double(afterOpen - beforeOpen) / double(people) / 400.0, u"<= 400 B/person"_s});

    // 4. Cache read at open -> records, against V8 on the same people's JSON form (the entry itself is
    // in the cache's compact form, which V8 cannot read).
    const QByteArray cacheText = cachedListsText(eventId).value_or(QByteArray());
    QFile cacheFile(home.filePath(u"cache.json"_s));
    cacheFile.open(QIODevice::WriteOnly);
    cacheFile.write(cacheText);
    cacheFile.close();
    times.clear();
    for (int i = 0; i < Runs + 1; ++i) {
        const double start = nowMs();
        const std::optional<EventLists> lists = await(ParticipantCache::readLists(eventId));
        const double elapsed = nowMs() - start;
        if (i > 0)
            times.push_back(elapsed);
    }
    const double cacheMs = median(times);
    const double nodeCacheMs = nodeParseMs(cacheFile.fileName());
    rows.push_back({u"cache entry -> records (worker, awaited)"_s, cacheMs, u"ms"_s, nodeCacheMs, u"V8 JSON.parse"_s,
                    cacheMs / nodeCacheMs, u"<= 0.35x"_s});

    // 5. One check-in on the interface thread: the local effect plus starting the cache update.
    QStringList absent;
    for (const TicketType &ticket : controller->lists()->tickets)
        for (const ParticipationEntry &entry : ticket.participations)
            if (!entry.isPresent() && absent.size() < 40)
                absent.append(entry.id());
    times.clear();
    std::vector<double> writes;
    for (const QString &id : absent) {
        const double start = nowMs();
        controller->applyLocalCheckin(
            id, QDateTime::currentDateTime().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODateWithMs));
        QJsonObject fields{
            {u"arrived_at"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODate).left(20) + u"000Z"_s}};
        QCoro::Task<bool> update = ParticipantCache::updateEntry(eventId, id.left(8), fields);
        times.push_back(nowMs() - start);
        const double writeStart = nowMs();
        const bool matched = await(std::move(update));
        writes.push_back(nowMs() - writeStart);
        if (!matched)
            qFatal("cache entry not found");
    }
    const double checkinMs = median(times);
    const double checkinMax = *std::max_element(times.begin(), times.end());
    rows.push_back(
        {u"check-in, interface thread (median)"_s, checkinMs, u"ms"_s, 2, u"goal"_s, checkinMs / 2, u"<= 2 ms"_s});
    rows.push_back(
        {u"check-in, interface thread (max of 40)"_s, checkinMax, u"ms"_s, 2, u"goal"_s, checkinMax / 2, u"<= 2 ms"_s});
    rows.push_back({u"check-in, cache write on the worker (median)"_s, median(writes), u"ms"_s, 20, u"goal"_s,
                    median(writes) / 20, u"<= 20 ms"_s});
    controller->dispose();

    Bench::report(u"Participants benchmark: %1 people, answer %2 bytes, cache entry %3 bytes"_s.arg(people)
                      .arg(answer.size())
                      .arg(cacheText.size()),
                  rows, parser.value(u"csv"_s));
    std::fflush(stdout);
    std::_Exit(0); // the worker thread and the network stack are left to the process's end
}
