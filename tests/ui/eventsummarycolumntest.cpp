/*
 * Drives the event summary column and its details dialog in a real window, with a local HTTP
 * server giving the answers. Each case gets a fresh QML engine, window and controller, while the
 * server and the backend settings made once at the start are shared by the whole run. A case sets
 * the server's answer, opens an event on the controller, waits for the loaded or error state, then
 * reads QML items by object name and compares their texts, geometry and animation values. Waiting
 * comparisons are used where a state, layout or animation needs time to settle, and plain ones
 * where the value must already hold at that moment.
 */
#include "app/startup.h"
#include "backendsetup.h"
#include "features/participants/eventdatacontroller.h"
#include "orvoqml.h"
#include "quicktesting.h"
#include "saopaulotime.h"
#include "testenvironment.h"
#include "testhttpserver.h"
#include "ui/assets.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using QuickTesting::find;

namespace {

QByteArray fixture(const QString &name)
{
    // The directory is a compile-time string literal, joined to the subfolder by the preprocessor.
    // A file that can't be opened gives empty bytes and no failure here, so a misspelt name shows
    // up only in the checks that follow.
    QFile file(QStringLiteral(ORVO_TEST_DATA_DIR "/participants/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The column at the left of a window, as the event page holds it, with the page's controller.
const QByteArray host = R"(
import QtQuick
import QtQuick.Controls
import Orvo.Participants

ApplicationWindow {
    width: 1100
    height: 800
    visible: true
    property alias controller: controller
    EventDataController { id: controller; objectName: "controller" }
    Item {
        objectName: "columnHost"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        width: 400
        EventSummaryColumn { controller: controller }
    }
}
)";

} // namespace

class EventSummaryColumnTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by all cases, so a body or delay set in one stays until it is set again; init() puts
    // the delay back to zero.
    TestHttpServer m_backend;
    // Owns the loaded QML tree, and with it the window and the controller.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Borrowed from the engine, so it is valid only between init() and cleanup().
    QQuickWindow *m_window = nullptr;
    // Not reset between cases: the number has to keep rising over the whole run for the event ids
    // to stay distinct.
    int m_opened = 0;

    QQuickItem *item(const QString &name) { return find<QQuickItem>(m_window, name); }
    QObject *object(const QString &name) { return find(m_window, name); }
    // A missing item gives "?", so a comparison fails with a readable value instead of
    // dereferencing null.
    QString text(const QString &name) { return object(name) ? object(name)->property("text").toString() : u"?"_s; }
    EventDataController *controller() { return find<EventDataController>(m_window, u"controller"_s); }
    QObject *dialog() { return object(u"eventDetailsDialog"_s); }
    // Not the opposite of dialogClosed(): a Qt Quick popup has "opened" true only after its enter
    // transition, and stays "visible" until its exit transition ends. Waiting on one or the other
    // therefore waits for a settled dialog. Both need the dialog to exist.
    bool dialogOpen() { return dialog()->property("opened").toBool(); }
    bool dialogClosed() { return !dialog()->property("visible").toBool(); }

    // Opens the controller on an event whose every answer is `body`; each call opens a new event,
    // so no cache entry of an earlier case is read.
    void openEvent(const QByteArray &body)
    {
        // The body is set before opening, so the request can't be answered with the body of an
        // earlier case.
        m_backend.setBody(body);
        controller()->open(u"event-%1"_s.arg(++m_opened));
    }

    void openLoaded(const QString &fixtureName)
    {
        // The event and its participants load as separate states, and the cases need both. A wait
        // that fails here returns from this helper only, so by default the calling case still runs
        // on to its own checks.
        openEvent(fixture(fixtureName));
        QTRY_COMPARE(controller()->eventState(), EventDataController::EventDataLoaded);
        QTRY_COMPARE(controller()->participantsState(), EventDataController::ParticipantsLoaded);
    }

    QPointF sceneTop(const QString &name)
    {
        // Scene coordinates make items with different parents comparable.
        QQuickItem *found = item(name);
        return found ? found->mapToScene(QPointF(0, 0)) : QPointF(-1, -1);
    }

    // '' when the named items are shown one below the other in this order, else the first that is not.
    QString orderProblem(const QStringList &order)
    {
        // Giving the problem as text lets a waiting comparison with an empty string retry until
        // the layout settles, and name the culprit if it doesn't. Item i is checked for visibility
        // before its position is compared with item i - 1, which the previous round already found
        // visible. Equal tops count as a problem, so two items side by side fail.
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (!item(order[i]) || !item(order[i])->isVisible())
                return order[i] + u" is not shown"_s;
            if (i > 0 && sceneTop(order[i - 1]).y() >= sceneTop(order[i]).y())
                return order[i - 1] + u" is not above "_s + order[i];
        }
        return {};
    }

    // Each segment's sweep once the ring has finished growing.
    QList<qreal> ringSweeps()
    {
        // Absent comes first, in the order the ring draws them; the expected lists below follow
        // it.
        return {object(u"ringAbsentSegment"_s)->property("sweepAngle").toReal(),
                object(u"ringPresentSegment"_s)->property("sweepAngle").toReal()};
    }

    // A click on the window away from the dialog: far in the lower right corner.
    void clickOutside()
    {
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(m_window->width() - 10, m_window->height() - 10));
    }

    static QStringList blockTexts(const QList<QObject *> &blocks)
    {
        // Joining name and check-in line lets one list comparison cover both texts, the number of
        // blocks and their order.
        QStringList texts;
        for (QObject *block : blocks)
            texts.append(block->property("name").toString() + u" | "_s + block->property("checkedInLine").toString());
        return texts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend.setStatus(200);
        // The backend address has to be in place before a case creates its controller, so it is
        // set here and not in init().
        QVERIFY(BackendSetup::pointAt(m_dir.path(), m_backend.url(u"/graphql"_s).toString()));
        Assets::loadFonts();
    }

    void init()
    {
        // Runs before each data row too, and undoes the long delays that the loading cases leave
        // behind.
        m_backend.setAnswerDelay(0);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        // Must come before loadData(), which resolves the host's imports.
        m_engine->addImportPath(u"qrc:/"_s);
        m_engine->loadData(host);
        m_window = QuickTesting::rootWindow(*m_engine);
        QVERIFY(m_window);
        // Clicks and layout need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanup()
    {
        // Destroys the window and controller even if an answer is still outstanding; the pointer
        // is then cleared because it would dangle.
        m_engine.reset();
        m_window = nullptr;
    }

    void showsTheEventTopToBottom()
    {
        openLoaded(u"eventdata-mixed.json"_s);
        auto *column = item(u"eventSummaryColumn"_s);
        // The host item is 400 wide, so the column keeps its own width here instead of filling it,
        // while its height follows the host.
        QCOMPARE(column->width(), 314.0);
        QCOMPARE(column->height(), item(u"columnHost"_s)->height());

        QCOMPARE(text(u"eventName"_s), u"Sarau da Vila"_s);
        QCOMPARE(text(u"eventStart"_s), u"Início: 9 mar. 2024 às 19:30"_s);
        QCOMPARE(object(u"eventPicture"_s)->property("source").toUrl(), QUrl(u"http://127.0.0.1:9/sarau.png"_s));
        QCOMPARE((QStringList{text(u"totalCount"_s), text(u"presentCount"_s), text(u"absentCount"_s)}),
                 (QStringList{u"8"_s, u"3"_s, u"5"_s}));
        QCOMPARE(text(u"eventDetailsButton"_s), u"Detalhes do evento"_s);
        // Each share is rounded on its own, halves upwards: 3/8 is 37.5, shown as 38%, and 5/8 is
        // 62.5, shown as 63%. The two may therefore add up to 101.
        QCOMPARE((QStringList{text(u"presentLegendCount"_s), text(u"presentLegendPercent"_s),
                              text(u"absentLegendCount"_s), text(u"absentLegendPercent"_s)}),
                 (QStringList{u"3"_s, u"38%"_s, u"5"_s, u"63%"_s}));

        // Picture, name, start, counts, button, chart, then the legend: present above absent.
        QTRY_COMPARE(
            orderProblem({u"eventPicture"_s, u"eventName"_s, u"eventStart"_s, u"countsBox"_s, u"eventDetailsButton"_s,
                          u"attendanceRing"_s, u"presentLegend"_s, u"absentLegend"_s}),
            QString());
        QCOMPARE(item(u"attendanceRing"_s)->height(), 170.0);

        // Absent first from the top, then present: 5/8 and 3/8 of the turn once the ring has grown.
        QTRY_COMPARE(ringSweeps(), (QList<qreal>{225, 135}));
        const QColor absent = object(u"ringAbsentSegment"_s)->property("strokeColor").value<QColor>();
        const QColor present = object(u"ringPresentSegment"_s)->property("strokeColor").value<QColor>();
        // Only the difference matters, so the theme's colours can change without touching this
        // case.
        QVERIFY(absent != present);
    }

    void nobodyDrawsTheWholeRingAbsent()
    {
        // With no participants both percentages are 0%, yet the ring must not vanish: the absent
        // segment takes the full 360 degrees. The same fixture covers the fallbacks for a missing
        // name, an unusable date and a picture that isn't shown.
        openLoaded(u"eventdata-nobody.json"_s);
        QCOMPARE(text(u"eventName"_s), u"Sem nome"_s);
        QCOMPARE(text(u"eventStart"_s), u"Início: Data inválida"_s);
        QVERIFY(!item(u"eventPicture"_s)->isVisible());
        QCOMPARE((QStringList{text(u"presentLegendPercent"_s), text(u"absentLegendPercent"_s)}),
                 (QStringList{u"0%"_s, u"0%"_s}));
        QTRY_COMPARE(ringSweeps(), (QList<qreal>{360, 0}));
    }

    // The ring grows when the event first loads; F5 leaves it whole instead of growing it again, and
    // the column stays up meanwhile.
    void ringGrowsOnceAndStaysThroughAReload()
    {
        openLoaded(u"eventdata-mixed.json"_s);
        QObject *ring = object(u"attendanceRing"_s);
        // The growth has to be finished before the reload, or the later check for 1.0 couldn't
        // tell a kept ring from one still growing.
        QTRY_COMPARE(ring->property("reveal").toReal(), 1.0);
        // Created before reloadAll(), so a state change during the call is counted as well.
        QSignalSpy reloaded(controller(), &EventDataController::eventStateChanged);
        controller()->reloadAll();
        QVERIFY(item(u"eventName"_s)->isVisible());
        QTRY_VERIFY(!reloaded.isEmpty());
        QCOMPARE(controller()->eventState(), EventDataController::EventDataLoaded);
        // Compared without waiting: a ring that started growing again would be below 1.0 at this
        // point, and a retry would hide that.
        QCOMPARE(ring->property("reveal").toReal(), 1.0);
        QCOMPARE(ringSweeps(), (QList<qreal>{225, 135}));
        QVERIFY(item(u"eventName"_s)->isVisible());
    }

    void countsFollowEveryChange()
    {
        openLoaded(u"eventdata-mixed.json"_s);
        QTRY_COMPARE(ringSweeps(), (QList<qreal>{225, 135}));
        // One more present out of 8 turns 3 and 5 into 4 and 4, so 50% and 180 degrees each. The
        // comparisons don't wait, so texts and sweeps must follow at once, without an animation.
        controller()->adjustPresentCount(1);
        QCOMPARE((QStringList{text(u"presentCount"_s), text(u"absentCount"_s), text(u"presentLegendPercent"_s),
                              text(u"absentLegendPercent"_s)}),
                 (QStringList{u"4"_s, u"4"_s, u"50%"_s, u"50%"_s}));
        QCOMPARE(ringSweeps(), (QList<qreal>{180, 180}));
    }

    // Counts in the column at the widths the event page gives it (1366, 1024 and 800 px windows):
    // every number and label whole, inside its box, none over another; side by side, as a number
    // over its label, wherever a third of the column holds the widest.
    void countsFitTheColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<bool>("sideBySide");
        const QString widest = u"eventdata-widest-counts.json"_s;
        // Total, present and absent, in the order the case reads them: 499999 + 500000 = 999999.
        const QStringList sixDigits{u"999999"_s, u"499999"_s, u"500000"_s};
        QTest::newRow("1366 px window, six digits") << 314 << widest << sixDigits << true;
        QTest::newRow("1024 px window, six digits") << 235 << widest << sixDigits << false;
        QTest::newRow("800 px window, six digits") << 184 << widest << sixDigits << false;
        // Same width as the second row but short numbers: a third of 235 is about 78, enough for
        // one digit and its label but not for six digits. The arrangement thus depends on the
        // content and not on the width alone.
        QTest::newRow("1024 px window, one digit")
            << 235 << u"eventdata-mixed.json"_s << QStringList{u"8"_s, u"3"_s, u"5"_s} << true;
    }

    void countsFitTheColumn()
    {
        QFETCH(int, width);
        QFETCH(QString, fixtureName);
        QFETCH(QStringList, counts);
        QFETCH(bool, sideBySide);
        // Takes effect because the host is anchored at the left, top and bottom but not at the
        // right.
        item(u"columnHost"_s)->setWidth(width);
        openLoaded(fixtureName);
        QCOMPARE((QStringList{text(u"totalCount"_s), text(u"presentCount"_s), text(u"absentCount"_s)}), counts);
        QCOMPARE(object(u"countsBox"_s)->property("sideBySide").toBool(), sideBySide);

        // Missing and hidden items both give an empty rectangle, which the check below reports as
        // not shown.
        const auto box = [this](const QString &name) {
            QQuickItem *found = item(name);
            return found && found->isVisible() ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height()))
                                               : QRectF();
        };
        // "truncated" catches elided text, and the width comparison catches text that runs past
        // its item without being elided. The half pixel allows for fractional text widths.
        const auto whole = [this](const QString &name) {
            QObject *found = object(name);
            return found && !found->property("truncated").toBool()
                && found->property("contentWidth").toReal() <= found->property("width").toReal() + 0.5;
        };
        // Names the first fault found, or gives an empty string. An item may touch the edge of its
        // container or of a neighbour, since contains() accepts shared edges and intersects()
        // needs a common area.
        const auto problem = [&](const QString &within, const QStringList &names) -> QString {
            const QRectF outer = box(within);
            for (qsizetype i = 0; i < names.size(); ++i) {
                const QRectF own = box(names[i]);
                if (own.isEmpty())
                    return names[i] + u" is not shown"_s;
                if (!whole(names[i]))
                    return names[i] + u" is cut"_s;
                if (!outer.contains(own))
                    return names[i] + u" leaves "_s + within;
                // Looking only at earlier names tests each pair once.
                for (qsizetype j = 0; j < i; ++j)
                    if (own.intersects(box(names[j])))
                        return names[i] + u" lies over "_s + names[j];
            }
            return {};
        };
        QTRY_COMPARE(problem(u"countsBox"_s,
                             {u"totalCount"_s, u"presentCount"_s, u"absentCount"_s, u"totalCaption"_s,
                              u"presentCaption"_s, u"absentCaption"_s}),
                     QString());
        for (const QString &legend : {u"presentLegend"_s, u"absentLegend"_s})
            QCOMPARE(problem(legend, {legend + u"Label"_s, legend + u"Count"_s, legend + u"Chip"_s}), QString());
        QCOMPARE(text(u"presentLegendCount"_s), counts[1]);
        QVERIFY(box(u"attendanceCard"_s).contains(box(u"absentLegend"_s)));
        QVERIFY(box(u"eventSummaryColumn"_s).contains(box(u"countsBox"_s)));
    }

    void nothingShowsBeforeTheEventHasLoaded()
    {
        // Far longer than the case runs, so the answer can't arrive before the checks. Loading
        // must be reported as soon as open() returns, as the state is compared without waiting.
        m_backend.setAnswerDelay(60'000);
        openEvent(fixture(u"eventdata-mixed.json"_s));
        QCOMPARE(controller()->eventState(), EventDataController::EventDataLoading);
        QVERIFY(!item(u"eventName"_s)->isVisible());
        QVERIFY(!item(u"eventDetailsButton"_s)->isVisible());
    }

    void detailsShowTheCardsAndClose()
    {
        openLoaded(u"eventdata-mixed.json"_s);
        QuickTesting::click(item(u"eventDetailsButton"_s));
        QTRY_VERIFY(dialogOpen());
        auto *popup = dialog();
        // The size is retried because the height settles with the layout of the cards.
        QTRY_COMPARE((QSizeF{popup->property("width").toReal(), popup->property("height").toReal()}), QSizeF(500, 718));
        // The overall ratio is the sum of the other two: 1 + 2 present out of 3 + 5.
        QCOMPARE((QStringList{text(u"everyoneRatio"_s), text(u"ticketsRatio"_s), text(u"listsRatio"_s)}),
                 (QStringList{u"3/8"_s, u"1/3"_s, u"2/5"_s}));
        const QList<QObject *> tickets = QuickTesting::findAll(m_window, u"ticketBlock"_s);
        QCOMPARE(blockTexts(tickets),
                 (QStringList{u"Pista | Fizeram check-in: 1/3"_s, u"Ingresso sem nome | Fizeram check-in: 0/0"_s}));
        QCOMPARE(
            blockTexts(QuickTesting::findAll(m_window, u"listBlock"_s)),
            (QStringList{u"Lista da Casa | Fizeram check-in: 2/5"_s, u"Lista sem nome | Fizeram check-in: 0/0"_s}));
        // The 0/0 ticket type's bar is empty; the blocks stand 24 apart.
        auto *emptyBar = find<QQuickItem>(tickets[1], u"blockProgress"_s);
        // A total of zero must give position 0 and not the undefined result of 0/0.
        QCOMPARE(emptyBar->property("visualPosition").toReal(), 0.0);
        auto *first = qobject_cast<QQuickItem *>(tickets[0]);
        auto *second = qobject_cast<QQuickItem *>(tickets[1]);
        QTRY_COMPARE(second->y() - (first->y() + first->height()), 24.0);

        QuickTesting::click(item(u"eventDetailsClose"_s));
        QTRY_VERIFY(dialogClosed());

        // The second round checks the other way to close, a click outside. It relies on the wait
        // above, since a dialog still fading out could take the click meant for the button.
        QuickTesting::click(item(u"eventDetailsButton"_s));
        QTRY_VERIFY(dialogOpen());
        clickOutside();
        QTRY_VERIFY(dialogClosed());
    }

    void detailsFitAShortWindowAndScroll()
    {
        m_window->resize(1100, 500);
        openLoaded(u"eventdata-mixed.json"_s);
        QuickTesting::click(item(u"eventDetailsButton"_s));
        QTRY_VERIFY(dialogOpen());
        // The dialog is limited to the window height less 32, here 468, which is below the 718 it
        // takes in the 800 px window.
        QTRY_COMPARE(dialog()->property("height").toReal(), 500.0 - 32);
        auto *body = item(u"eventDetailsBody"_s);
        // Laid out at the dialog's height, the cards no longer fit.
        QTRY_VERIFY(body->height() > 0 && body->property("contentHeight").toReal() > body->height());
        const QPointF at = body->mapToScene(QPointF(body->width() / 2, body->height() / 2));
        // One wheel notch down: 120 is the angle delta of a standard step, and negative scrolls
        // towards the end. It is sent to the window at the body's centre, so it travels the normal
        // delivery path to the item under that point.
        QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window, &wheel);
        QTRY_VERIFY(body->property("contentY").toReal() > 0);

        // Closed and opened again, it starts from the top.
        QuickTesting::click(item(u"eventDetailsClose"_s));
        QTRY_VERIFY(dialogClosed());
        QuickTesting::click(item(u"eventDetailsButton"_s));
        QTRY_VERIFY(dialogOpen());
        // Compared without waiting, so the position must already be back at the top once the
        // dialog has opened.
        QCOMPARE(body->property("contentY").toReal(), 0.0);
    }

    void detailsFollowTheEventState_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: the controller is never opened
        QTest::addColumn<QString>("message");
        QTest::newRow("no event opened") << QByteArray() << u"Nenhum evento carregado."_s;
        // The answer has a name but no tickets, and the controller must treat that as an error
        // instead of a partly loaded event.
        QTest::newRow("event without tickets")
            << QByteArray(R"({"data":{"node":{"name":"Sarau"}}})") << u"Erro: Evento não encontrado"_s;
    }

    void detailsFollowTheEventState()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The row with no body leaves the controller in its initial state, which has a message of
        // its own.
        if (!body.isEmpty()) {
            openEvent(body);
            QTRY_COMPARE(controller()->eventState(), EventDataController::EventDataError);
        }
        // Opened directly, so the case doesn't depend on the column's button being shown without a
        // loaded event.
        QMetaObject::invokeMethod(dialog(), "open");
        QTRY_VERIFY(dialogOpen());
        QCOMPARE(text(u"eventDetailsMessage"_s), message);
        QVERIFY(item(u"eventDetailsMessage"_s)->isVisible());
        // The close button belongs to the cards; a message is closed with its own dismiss button.
        QVERIFY(!item(u"eventDetailsClose"_s)->isVisible());
        QCOMPARE(dialog()->property("width").toReal(), 500.0);
        QuickTesting::click(item(u"eventDetailsDismiss"_s));
        QTRY_VERIFY(dialogClosed());
    }

    void detailsWaitWhileTheEventLoads()
    {
        // Long enough for the dialog to open and the spinner to be checked before the answer
        // comes, and well inside the ten seconds allowed for the cards below.
        m_backend.setAnswerDelay(1500);
        openEvent(fixture(u"eventdata-mixed.json"_s));
        QMetaObject::invokeMethod(dialog(), "open");
        QTRY_VERIFY(dialogOpen());
        QVERIFY(item(u"eventDetailsLoading"_s)->isVisible());
        QVERIFY(!item(u"eventDetailsMessage"_s)->isVisible());
        // Narrower than the 500 of the cards and messages, so the dialog has to resize while open
        // when the answer arrives.
        QVERIFY(dialog()->property("width").toReal() < 200);
        // Still open when the answer comes: the cards replace the spinner.
        QTRY_COMPARE_WITH_TIMEOUT(text(u"everyoneRatio"_s), u"3/8"_s, 10000);
        QTRY_VERIFY(item(u"eventDetailsClose"_s)->isVisible());
        QVERIFY(!item(u"eventDetailsLoading"_s)->isVisible());
        QVERIFY(dialogOpen());
    }
};

// Supplies main() and runs the private slots, pairing each "_data" slot with the case of the same
// name. The moc output is included after it because the Q_OBJECT class is declared in a source
// file.
QTEST_MAIN(EventSummaryColumnTest)
#include "eventsummarycolumntest.moc"
