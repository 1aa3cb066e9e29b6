// The participants panel at 100 000 people: the interface thread's processor time for a keystroke in
// the search field, for one check-in's row, for a fresh answer that only moves arrivals, and per frame
// while the list scrolls. Scrolling draws the panel's own row delegate in an offscreen window. Processor
// time rather than wall time, so the rest of the machine's load does not count.
//
// Usage (scripts/bench runs it): participantlistbench --answer <EventLists answer file> [--csv <file>]

#include "core/backgroundrelease.h"
#include "core/storage/preferencesstore.h"
#include "features/participants/participantsrepository.h"
#include "features/participants/records/eventlistsreader.h"
#include "features/participants/rows/participantlistmodel.h"

#include "core/platform/memorytuning.h"

#include "benchsupport.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include "app/qmlmodules.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <time.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Processor time of the interface thread: what it spent working, whatever else the machine runs.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

class BusyClock
{
public:
    void start() { m_start = threadCpuMs(); }
    double total() const { return threadCpuMs() - m_start; }

private:
    double m_start = 0;
};

constexpr char Stand[] = R"(
import QtQuick
import Orvo.Participants
Window {
    width: 1366; height: 768
    property alias list: list
    property alias model: list.model
    ListView {
        id: list
        width: 868; height: 600
        clip: true
        reuseItems: true
        delegate: ParticipantRow { width: list.width; nameColumn: 297; labelColumn: 223; printEnabled: true }
    }
}
)";

} // namespace

int main(int argc, char **argv)
{
    MemoryTuning::apply(); // as the program does
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + u"/data"_s).toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::setFilterRules(u"orvo.*.info=false"_s);
    QQuickStyle::setStyle(u"Basic"_s);

    QCommandLineParser parser;
    parser.addOptions({{u"answer"_s, u"EventLists answer file"_s, u"file"_s}, {u"csv"_s, u"CSV output"_s, u"file"_s}});
    parser.process(app);
    QFile answerFile(parser.value(u"answer"_s));
    if (!answerFile.open(QIODevice::ReadOnly))
        qFatal("no answer file");
    const QByteArray answer = answerFile.readAll();
    std::optional<EventLists> read = EventListsReader::answer(answer);
    if (!read)
        qFatal("the answer holds no lists");
    auto lists = makeSharedReleasedInBackground<EventLists>(std::move(*read));
    const qsizetype people = lists->peopleCount();

    QQmlEngine engine;
    // The program's modules sit under qrc:/ (Orvo/Ui, Orvo/Participants, ...), as the program finds them.
    engine.addImportPath(u"qrc:/"_s);
    QQmlComponent component(&engine);
    // Beside the module's own files, so that the row delegate is found as it is by the panel.
    component.setData(Stand, QUrl(u"qrc:/Orvo/Participants/ParticipantListBenchStand.qml"_s));
    std::unique_ptr<QObject> root(component.create());
    if (!root)
        qFatal("%s", qPrintable(component.errorString()));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    auto *list = root->property("list").value<QQuickItem *>();
    window->show();

    ParticipantListModel model;
    const QString eventId = u"bench-event"_s;
    EventListsObservable *observable = ParticipantsRepository::instance().observe(eventId);
    observable->publish(lists);
    model.setEventId(eventId);
    Bench::waitUntil([&] { return model.ready() && !model.working(); });

    bool swapped = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { swapped = true; });

    BusyClock clock;
    std::vector<Bench::Row> rows;

    // 1-3: the model's share, until its rows are in place (the view's share is in 4).
    // 1. Keystrokes: a name typed and erased again, letter by letter, each one until its rows are in.
    const QStringList typed{u"m"_s, u"ma"_s, u"mar"_s, u"mari"_s, u"maria"_s, u"mari"_s, u"mar"_s, u"ma"_s,
                            u"m"_s, u""_s,   u"a"_s,   u"an"_s,   u"ana"_s,   u"an"_s,   u"a"_s,   u""_s};
    std::vector<double> keystrokes;
    for (int round = 0; round < 3; ++round) {
        for (const QString &text : typed) {
            clock.start();
            model.setSearchText(text);
            Bench::waitUntil([&] { return !model.working(); });
            keystrokes.push_back(clock.total());
        }
    }
    rows.push_back(Bench::againstGoal(u"search keystroke, interface thread (median)"_s, Bench::median(keystrokes), 8,
                                      u"<= 8 ms"_s));
    rows.push_back(Bench::againstGoal(u"search keystroke, interface thread (max of 48)"_s, Bench::maximum(keystrokes),
                                      8, u"<= 8 ms"_s));

    // 2. One check-in: an arrival set in the published lists and the same lists published again, as the
    //    event data controller does; the row redraws in place.
    model.setSearchText(QString());
    Bench::waitUntil([&] { return !model.working(); });
    std::vector<std::pair<int, int>> absent; // ticket type, entry
    for (int t = 0; t < lists->tickets.size() && absent.size() < 40; ++t) {
        const QList<ParticipationEntry> &entries = std::as_const(lists->tickets)[t].participations;
        for (int e = 0; e < entries.size() && absent.size() < 40; e += 97)
            if (!entries[e].isPresent())
                absent.emplace_back(t, e);
    }
    std::vector<double> checkins;
    for (const auto &[t, e] : absent) {
        clock.start();
        TicketType &ticket = lists->tickets[t];
        ticket.participations[e].setArrivedAt(QDateTime::currentDateTimeUtc());
        ++ticket.presentCount;
        observable->publish(lists);
        checkins.push_back(clock.total());
    }
    rows.push_back(
        Bench::againstGoal(u"check-in, row updated in place (median)"_s, Bench::median(checkins), 2, u"<= 2 ms"_s));
    rows.push_back(
        Bench::againstGoal(u"check-in, row updated in place (max of 40)"_s, Bench::maximum(checkins), 2, u"<= 2 ms"_s));

    // 3. The backend's answer after a check-in: new lists, the same people, one more arrival.
    std::vector<double> refreshes;
    for (int i = 0; i < 5; ++i) {
        std::optional<EventLists> again = EventListsReader::answer(answer);
        auto fresh = makeSharedReleasedInBackground<EventLists>(std::move(*again));
        fresh->tickets[0].participations[i].setArrivedAt(QDateTime::currentDateTimeUtc());
        clock.start();
        observable->publish(fresh);
        Bench::waitUntil([&] { return !model.working(); });
        refreshes.push_back(clock.total());
    }
    rows.push_back(Bench::againstGoal(u"fresh answer with arrivals moved, interface thread (median)"_s,
                                      Bench::median(refreshes), 4, u"<= 4 ms"_s));

    // 4. Scrolling the rows drawn by the panel's delegate: a fast flick, ten rows a frame. The offscreen
    //    window draws in software on this thread, which a real window leaves to the graphics card, so
    //    these figures are above what the operator's machine pays.
    root->setProperty("model", QVariant::fromValue(&model));
    swapped = false;
    window->update();
    Bench::waitUntil([&] { return swapped; });
    std::vector<double> frames;
    for (int frame = 0; frame < 240; ++frame) {
        clock.start();
        swapped = false;
        list->setProperty("contentY", list->property("contentY").toReal() + 560);
        window->update();
        Bench::waitUntil([&] { return swapped; });
        frames.push_back(clock.total());
    }
    rows.push_back(Bench::againstGoal(u"scrolling, per frame, software drawing included (median)"_s,
                                      Bench::median(frames), 16.7, u"<= 16.7 ms"_s));
    rows.push_back(Bench::againstGoal(u"scrolling, per frame, software drawing included (max of 240)"_s,
                                      Bench::maximum(frames), 16.7, u"<= 16.7 ms"_s));

    Bench::report(
        u"Participants panel benchmark: %1 people (%2 rows on the tickets tab)"_s.arg(people).arg(model.rowCount()),
        rows, parser.value(u"csv"_s));
    std::fflush(stdout);
    std::_Exit(0); // the pool threads are left to the process's end
}
