// One check-in at 100 000 people: the share of the interface thread from the backend's answer to the
// redrawn counts (reading the answer into the result, the participant's arrival and the counts moved
// in the loaded lists, the success notice). The cache rewrite runs on the worker and is not counted;
// the network wait is not either. Prints a table and writes the figures as CSV.
//
// Then a station at the door for two minutes, 8 scans a minute through the whole check-in with the page
// open: how many times a minute it downloads the lists and how many bytes that is (as sent, and as
// the plain answer would be), and how many TCP connections every request of the bench took.
//
// Usage (scripts/bench does all of it): checkinbench --url <GraphQL URL> --event <event id>
//     [--answer <the plain EventLists answer>] [--csv <file>]

#include "core/backend/graphqldocument.h"
#include "core/backend/graphqlgateway.h"
#include "core/config/environment.h"
#include "core/storage/preferencesstore.h"
#include "features/checkin/checkinentity.h"
#include "features/checkin/checkinservice.h"
#include "features/participants/cache/participantcache.h"
#include "features/participants/eventdatacontroller.h"
#include "features/participants/participantsrepository.h"
#include "ui/dialogs.h"

#include "core/platform/memorytuning.h"

#include "benchsupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using Bench::await;
using Bench::median;
using Bench::Row;
using Bench::waitUntil;

namespace {

constexpr int CheckIns = 40;
constexpr int BurstCheckIns = 8;
constexpr int BurstGapMs = 600;
// A station at the door: 8 scans a minute for two minutes, so the page's refresh comes twice.
constexpr int DoorScansPerMinute = 8;
constexpr int DoorMinutes = 2;
// The most lists a station may download in a minute, and their bytes at 100 000 people.
constexpr double DoorListsPerMinuteGoal = 2;
constexpr double DoorMegabytesPerMinuteGoal = 25;
constexpr double ConnectionsPer100Goal = 3;
// One frame at 60 Hz.
constexpr double FrameMs = 1000.0 / 60.0;

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// What the emulator says /graphql carried so far (see its control interface).
QJsonObject traffic(const QUrl &graphqlUrl)
{
    QUrl url = graphqlUrl;
    url.setPath(u"/__control/traffic"_s);
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    Bench::waitUntil([reply] { return reply->isFinished(); });
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    if (answer.isEmpty())
        qFatal("the emulator did not say what it carried");
    return answer;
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
                       {u"answer"_s, u"the plain EventLists answer"_s, u"file"_s},
                       {u"csv"_s, u"CSV output"_s, u"file"_s}});
    parser.process(app);
    const QString eventId = parser.value(u"event"_s);

    Bench::pointAt(home, parser.value(u"url"_s));

    Bench::signInDemo();
    const QUrl graphqlUrl(parser.value(u"url"_s));
    const QJsonObject trafficAtStart = traffic(graphqlUrl);

    auto controller = std::make_unique<EventDataController>();
    controller->open(eventId);
    waitUntil([&] {
        return controller->participantsState() == EventDataController::ParticipantsLoaded
            && ParticipantCache::contains(eventId);
    });
    const qsizetype people = controller->lists()->peopleCount();

    // People spread over the whole lists, guest lists (searched last) included, so the search for the
    // person's row is measured at every depth, not only near the start.
    QStringList everyAbsent;
    for (const TicketType &ticket : controller->lists()->tickets)
        for (const ParticipationEntry &entry : ticket.participations)
            if (!entry.isPresent())
                everyAbsent.append(entry.id());
    for (const GuestList &list : controller->lists()->lists)
        for (const ParticipationEntry &entry : list.invitations)
            if (!entry.isPresent())
                everyAbsent.append(entry.id());
    if (everyAbsent.size() < CheckIns)
        qFatal("not enough absent people");
    QStringList absent;
    for (int i = 0; i < CheckIns; ++i)
        absent.append(everyAbsent.at(qsizetype(i) * (everyAbsent.size() - 1) / (CheckIns - 1)));

    // Each person is checked in at the backend for real; the answer's bytes are what the interface
    // thread then reads, exactly as the gateway hands them over.
    const QString document = graphqlDocument(u"checkin/v2_check_in"_s);
    std::vector<double> reading;
    std::vector<double> applying;
    std::vector<double> total;
    int presentBefore = controller->present();
    bool countsRedrawn = false;
    QObject::connect(controller.get(), &EventDataController::countsChanged, [&countsRedrawn] { countsRedrawn = true; });
    for (const QString &id : absent) {
        DataSource source(GraphQLGateway::Kind::Checkin);
        QJsonObject variables;
        variables.insert(u"event_id"_s, eventId);
        variables.insert(u"id"_s, id);
        const GraphQLResult sent = await(source.mutate(document, variables));
        if (sent.hasException())
            qFatal("check-in failed: %s", qPrintable(sent.exceptionText()));
        QJsonObject answer;
        answer.insert(u"data"_s, sent.data);
        const QByteArray body = QJsonDocument(answer).toJson(QJsonDocument::Compact);

        countsRedrawn = false;
        const double start = nowMs();
        GraphQLResult result;
        GraphQLGateway::readAnswer(body, result);
        const CheckinEntity entity = CheckinEntity::fromAnswer(result.data.value(u"v2_check_in"_s).toObject());
        const double read = nowMs();
        controller->applyLocalCheckin(id, QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
        Dialogs::instance()->showSuccessNotice(u"Check-in realizado com sucesso!"_s);
        const double end = nowMs();
        if (entity.isError() || !countsRedrawn)
            qFatal("check-in of %s not applied", qPrintable(id));
        reading.push_back(read - start);
        applying.push_back(end - read);
        total.push_back(end - start);
    }
    if (controller->present() != presentBefore + int(absent.size()))
        qFatal("present count did not move once per check-in");

    // A door in a hurry: eight people scanned 0.6 s apart through the whole check-in (backend, cache,
    // reload). The lists are downloaded far fewer times than there are check-ins, and the lists the
    // backend last sent have every one of them in.
    QStringList burst;
    for (const QString &id : everyAbsent) {
        if (!absent.contains(id) && burst.size() < BurstCheckIns)
            burst.append(id);
    }
    static int fetches = 0;
    static QtMessageHandler previous = nullptr;
    // The developer log says when the lists are asked for; it is off in the benches, on for this count.
    QLoggingCategory::setFilterRules(u"orvo.*.info=false\norvo.dev.info=true"_s);
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (text.startsWith(u"Fetching participants from API for eventId: "_s))
            ++fetches;
        if (previous && type != QtInfoMsg)
            previous(type, context, text);
    });
    EventListsObservable *published = ParticipantsRepository::instance().observe(eventId);
    int publications = 0;
    QObject::connect(published, &EventListsObservable::changed, [&publications] { ++publications; });
    CheckinService service([](const QString &, bool, const LabelOverrides &) {});
    int answered = 0;
    const double burstStart = nowMs();
    for (const QString &id : burst) {
        Bench::detach(service.requestCheckIn(id, eventId), [&answered] { ++answered; });
        Bench::sleepMs(BurstGapMs);
    }
    const auto everyoneIn = [&] {
        qsizetype in = 0;
        for (const TicketType &ticket : published->value()->tickets)
            for (const ParticipationEntry &entry : ticket.participations)
                in += entry.isPresent() && burst.contains(entry.id());
        for (const GuestList &list : published->value()->lists)
            for (const ParticipationEntry &entry : list.invitations)
                in += entry.isPresent() && burst.contains(entry.id());
        return in == burst.size();
    };
    waitUntil([&] { return answered == int(burst.size()) && !ParticipantsRepository::instance().reloading(eventId); });
    const double burstEnd = nowMs();
    if (!everyoneIn())
        qFatal("the last lists do not have every check-in of the burst");
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(u"orvo.*.info=false"_s);

    // A station at the door: a scan every 7.5 s through the whole check-in, the page open with its
    // refresh, the lists as the backend sends them (the emulator's big event gzip-compresses them for
    // a client that accepts it, as a production server does).
    QStringList door;
    for (const QString &id : everyAbsent) {
        if (!absent.contains(id) && !burst.contains(id) && door.size() < DoorScansPerMinute * DoorMinutes)
            door.append(id);
    }
    const QJsonObject trafficBeforeDoor = traffic(graphqlUrl);
    for (const QString &id : door) {
        Bench::detach(service.requestCheckIn(id, eventId), [] {});
        Bench::sleepMs(60'000 / DoorScansPerMinute);
    }
    const QJsonObject trafficAfterDoor = traffic(graphqlUrl);
    const auto listsOf = [](const QJsonObject &carried, const QString &member) {
        return carried[member][u"EventLists"_s].toDouble();
    };
    const double doorLists =
        (listsOf(trafficAfterDoor, u"requestsByOperation"_s) - listsOf(trafficBeforeDoor, u"requestsByOperation"_s))
        / DoorMinutes;
    const double doorMegabytes = (listsOf(trafficAfterDoor, u"answerBytesByOperation"_s)
                                  - listsOf(trafficBeforeDoor, u"answerBytesByOperation"_s))
        / DoorMinutes / 1e6;
    const bool compressed = trafficAfterDoor[u"compression"_s][u"gzip"_s].toBool();
    controller->dispose();
    waitUntil([&] { return !ParticipantsRepository::instance().reloading(eventId); });
    const QJsonObject trafficAtEnd = traffic(graphqlUrl);
    const double requests = trafficAtEnd[u"requests"_s].toDouble() - trafficAtStart[u"requests"_s].toDouble();
    const double connections = trafficAtEnd[u"connections"_s].toDouble() - trafficAtStart[u"connections"_s].toDouble();
    const double connectionsPer100 = requests > 0 ? connections * 100 / requests : 0;

    std::vector<Row> rows;
    const double totalMedian = median(total);
    const double totalMax = *std::max_element(total.begin(), total.end());
    const QString frameGoal = u"<= 1 frame (16.7 ms)"_s;
    rows.push_back({u"check-in, interface thread: answer -> result (median)"_s, median(reading), u"ms"_s, 0, u""_s, -1,
                    u"part of the line below"_s});
    rows.push_back({u"check-in, interface thread: arrival + counts + notice (median)"_s, median(applying), u"ms"_s, 0,
                    u""_s, -1, u"part of the line below"_s});
    rows.push_back({u"check-in, interface thread: answer -> redrawn counts (median)"_s, totalMedian, u"ms"_s, FrameMs,
                    u"goal"_s, totalMedian / FrameMs, frameGoal});
    rows.push_back({u"check-in, interface thread: answer -> redrawn counts (max of %1)"_s.arg(absent.size()), totalMax,
                    u"ms"_s, FrameMs, u"goal"_s, totalMax / FrameMs, frameGoal});

    rows.push_back({u"door burst: list downloads for %1 check-ins 0.6 s apart"_s.arg(burst.size()), double(fetches),
                    u""_s, 3, u"goal"_s, fetches / 3.0, u"<= 3"_s});
    rows.push_back({u"door burst: lists published (cache and backend)"_s, double(publications), u""_s, 0, u""_s, -1,
                    u"each one redraws the page"_s});
    rows.push_back({u"door burst: first scan -> last lists in"_s, burstEnd - burstStart, u"ms"_s, 0, u""_s, -1,
                    u"every check-in in them"_s});
    rows.push_back({u"door: list downloads per minute at %1 scans a minute"_s.arg(DoorScansPerMinute), doorLists, u""_s,
                    DoorListsPerMinuteGoal, u"goal"_s, doorLists / DoorListsPerMinuteGoal, u"<= 2"_s});
    rows.push_back({u"door: list MB per minute at %1 scans a minute (%2)"_s.arg(DoorScansPerMinute)
                        .arg(compressed ? u"gzip"_s : u"plain"_s),
                    doorMegabytes, u"MB"_s, DoorMegabytesPerMinuteGoal, u"goal"_s,
                    doorMegabytes / DoorMegabytesPerMinuteGoal, u"<= 25 MB"_s});
    if (const qint64 plainBytes = QFileInfo(parser.value(u"answer"_s)).size(); plainBytes > 0) {
        const double plainMegabytes = doorLists * double(plainBytes) / 1e6;
        rows.push_back({u"door: the same lists uncompressed, MB per minute"_s, plainMegabytes, u"MB"_s,
                        DoorMegabytesPerMinuteGoal, u"goal"_s, plainMegabytes / DoorMegabytesPerMinuteGoal,
                        u"<= 25 MB"_s});
    }
    rows.push_back({u"TCP connections per 100 requests (%1 requests)"_s.arg(requests), connectionsPer100, u""_s,
                    ConnectionsPer100Goal, u"goal"_s, connectionsPer100 / ConnectionsPer100Goal, u"<= 3"_s});

    Bench::report(u"Check-in benchmark: %1 people, %2 check-ins"_s.arg(people).arg(absent.size()), rows,
                  parser.value(u"csv"_s));
    std::fflush(stdout);
    std::_Exit(0); // the worker thread and the network stack are left to the process's end
}
