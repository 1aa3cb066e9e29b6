// The real event page at 100 000 people: the program's own root window (offscreen), signed in, the
// home screen shown; an event chosen as the operator does. Measures, from the stage marks the program
// takes on its way (core/diagnostics/stagetrace.h), the time from the last byte of the backend's
// answer to the first frame drawn with its rows, and the resident memory that opening the event adds
// over the home screen, per person. Then the event is opened again, from its cache.
//
// Usage (scripts/bench runs it): eventpagebench --url <GraphQL URL> --event <event id> [--csv <file>]

#include "app/startup.h"
#include "core/diagnostics/stagetrace.h"
#include "features/participants/participantsrepository.h"
#include "ui/navigator.h"

#include "core/platform/memorytuning.h"

#include "benchsupport.h"

#include <QAbstractItemModel>
#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "app/qmlmodules.h"

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

QObject *findNamed(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QObject *child : root->children())
        if (QObject *found = findNamed(child, name))
            return found;
    if (auto *item = qobject_cast<QQuickItem *>(root))
        for (QQuickItem *child : item->childItems())
            if (QObject *found = findNamed(child, name))
                return found;
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        return findNamed(window->contentItem(), name);
    return nullptr;
}

// The first frame drawn after `since` (steady nanoseconds), or 0 when none yet.
qint64 frameAfter(const std::vector<qint64> &frames, qint64 since)
{
    for (qint64 frame : frames)
        if (frame > since)
            return frame;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    MemoryTuning::apply(); // as the program does
    QTemporaryDir home;
    Bench::useHome(home);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addOptions({{u"url"_s, u"GraphQL URL"_s, u"url"_s},
                       {u"event"_s, u"event id"_s, u"id"_s},
                       {u"csv"_s, u"CSV output"_s, u"file"_s}});
    parser.process(app);
    const QString eventId = parser.value(u"event"_s);
    Bench::pointAt(home, parser.value(u"url"_s));
    Bench::signInDemo();

    std::unique_ptr<QQmlApplicationEngine> engine = Startup::runRoot();
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
    if (!window)
        qFatal("the root window did not load");
    Startup::setUpWindow(window);
    std::vector<qint64> frames;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { frames.push_back(StageTrace::nowNs()); });
    Navigator::appNavigatorKey()->replaceWith(Navigator::HomePage);
    Bench::waitUntil([&] { return findNamed(window, u"homePage"_s) != nullptr; });
    Bench::sleepMs(3000); // the events answer, the pictures, the pager's first frames
    QObject *homePage = findNamed(window, u"homePage"_s);

    std::vector<Bench::Row> rows;
    qsizetype people = 0;
    for (const bool cached : {false, true}) {
        const qint64 beforeOpen = Bench::residentBytes();
        const qint64 chosen = StageTrace::nowNs();
        QMetaObject::invokeMethod(homePage, "chooseEvent", Q_ARG(QVariant, eventId),
                                  Q_ARG(QVariant, u"bench-access-token"_s));
        QAbstractItemModel *model = nullptr;
        // Settled: the backend's lists are in and cached, their rows shown and drawn.
        Bench::waitUntil([&] {
            model = qobject_cast<QAbstractItemModel *>(findNamed(window, u"participantRows"_s));
            const qint64 published = StageTrace::lastNs("lists.published");
            const qint64 shown = StageTrace::lastNs("rows.shown");
            return model && model->rowCount() > 0 && published > chosen && StageTrace::lastNs("lists.cached") > chosen
                && shown > published && frameAfter(frames, shown) > 0;
        });
        const qint64 answer = StageTrace::lastNs("lists.answer");
        const qint64 drawn = frameAfter(frames, StageTrace::lastNs("rows.shown"));
        people = ParticipantsRepository::instance().observe(eventId)->value()->peopleCount();
        if (!cached) {
            rows.push_back(Bench::againstGoal(u"event page: answer's last byte -> first rows drawn"_s,
                                              double(drawn - answer) / 1e6, 300, u"<= 300 ms"_s));
        } else {
            // From the cache the rows come before the backend's answer: the first frame with rows
            // after the cache was read.
            const qint64 fromCache = StageTrace::lastNs("cache.read");
            rows.push_back(Bench::againstGoal(u"event page again: chosen -> cached rows drawn"_s,
                                              double(frameAfter(frames, fromCache) - chosen) / 1e6, 300,
                                              u"<= 300 ms"_s));
            rows.push_back(Bench::againstGoal(u"event page again: answer's last byte -> its rows drawn"_s,
                                              double(drawn - answer) / 1e6, 300, u"<= 300 ms"_s));
        }
        Bench::sleepMs(2000); // what is let go on the pool threads is freed
        const qint64 afterOpen = Bench::residentBytes();
        if (!cached)
            rows.push_back({u"event page: memory added by opening the event"_s,
                            double(afterOpen - beforeOpen) / double(people), u"B/person"_s, 500, u"goal"_s,
                            double(afterOpen - beforeOpen) / double(people) / 500.0, u"<= 500 B/person"_s});
        // Back to the events, as the page's back arrow does.
        Navigator::appNavigatorKey()->replaceWith(Navigator::HomePage);
        Bench::sleepMs(2000);
        homePage = findNamed(window, u"homePage"_s);
    }

    Bench::report(u"Event page benchmark: %1 people, the program's own window offscreen"_s.arg(people), rows,
                  parser.value(u"csv"_s));
    std::fflush(stdout);
    std::_Exit(0);
}
