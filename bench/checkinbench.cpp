// One check-in at 100 000 people: the share of the interface thread from the backend's answer to the
// redrawn counts (reading the answer into the result, the participant's arrival and the counts moved
// in the loaded lists, the success notice). The cache rewrite runs on the worker and is not counted;
// the network wait is not either. Prints a table and writes the figures as CSV.
//
// Usage (scripts/bench does all of it): checkinbench --url <GraphQL URL> --event <event id> [--csv <file>]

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
#include <QJsonDocument>
#include <QLoggingCategory>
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
// One frame at 60 Hz.
constexpr double FrameMs = 1000.0 / 60.0;

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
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
                       {u"csv"_s, u"CSV output"_s, u"file"_s}});
    parser.process(app);
    const QString eventId = parser.value(u"event"_s);

    Bench::pointAt(home, parser.value(u"url"_s));

    Bench::signInDemo();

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
    controller->dispose();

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

    Bench::report(u"Check-in benchmark: %1 people, %2 check-ins"_s.arg(people).arg(absent.size()), rows,
                  parser.value(u"csv"_s));
    std::fflush(stdout);
    std::_Exit(0); // the worker thread and the network stack are left to the process's end
}
