/*
 * Drives the home screen in a real window against the backend emulator, through the same clicks,
 * keys and drags a person makes. Each test starts signed in on a fresh engine, with the first
 * events load finished. Most checks read properties of QML items found by object name; the rest
 * compare what the emulator has recorded, because a reload is proved by one more request and not
 * by how the screen looks. A test therefore takes a count first, acts, then waits for the count to
 * grow and for the controller to be loaded again.
 */
#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/backend/graphqlgateway.h"
#include "core/config/environment.h"
#include "core/storage/preferencesstore.h"
#include "emulatortest.h"
#include "features/auth/logincontroller.h"
#include "features/events/eventgridmetrics.h"
#include "features/events/eventlistmodel.h"
#include "features/events/eventscontroller.h"
#include "orvoqml.h"
#include "quicktesting.h"
#include "testenvironment.h"
#include "ui/navigator.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using QuickTesting::find;

class HomePageTest : public EmulatorTest
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Set by showScreen along with the engine, and not owned here.
    QQuickWindow *m_window = nullptr;

    QQuickItem *item(const QString &name) { return find<QQuickItem>(m_window, name); }
    // Counts from the emulator's record, which already holds the load made by init(), so compare
    // it with an earlier value and not with a fixed number.
    qsizetype eventQueries() { return m_emulator.requests(u"ViewerEvents"_s).size(); }
    // Looked up on each call and not kept, because the back arrow replaces the home page and its
    // controller with new ones.
    QObject *controller() { return find(m_window, u"eventsController"_s); }
    EventsController::State state() { return EventsController::State(controller()->property("state").toInt()); }
    static constexpr EventsController::State Loaded = EventsController::EventsLoaded;

    // The x positions of the cards of the grid's first row, left to right.
    QList<qreal> firstRowX()
    {
        // Cards lie in the first row when their y is 0. The list is sorted because the order in
        // which findAll meets the cards need not be their order on screen.
        QList<qreal> xs;
        for (QObject *object : QuickTesting::findAll(m_window, u"eventCard"_s)) {
            auto *card = qobject_cast<QQuickItem *>(object);
            if (card->isVisible() && qFuzzyIsNull(card->y()))
                xs.append(card->x());
        }
        std::sort(xs.begin(), xs.end());
        return xs;
    }

    // Every text of the visible items under `item`.
    static QStringList shownTexts(QQuickItem *item)
    {
        // A hidden item ends the walk, so its children are left out too. An item without a text
        // property adds an empty string, which does no harm to a search in the joined texts.
        QStringList texts;
        if (!item->isVisible())
            return texts;
        texts.append(item->property("text").toString());
        for (QQuickItem *child : item->childItems())
            texts += shownTexts(child);
        return texts;
    }

    // Drags from the middle of `item` straight down by `distance` pixels, as a finger or a mouse does.
    void dragDown(QQuickItem *item, int distance)
    {
        // The press lands at half the width but 40 px under the item's top edge, which leaves room
        // below for the drag.
        const QPoint start = item->mapToScene(QPointF(item->width() / 2, 40)).toPoint();
        QTest::mousePress(m_window, Qt::LeftButton, {}, start);
        // Twenty moves 10 ms apart make a gradual drag: 300 px goes down 15 px at a time.
        // Multiplying before dividing lets the last step land exactly on the full distance.
        for (int step = 1; step <= 20; ++step)
            QTest::mouseMove(m_window, start + QPoint(0, distance * step / 20), 10);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, start + QPoint(0, distance), 10);
    }

    void showHome()
    {
        QVERIFY(QuickTesting::showScreen(m_engine, m_window, Navigator::HomePage));
        QTRY_COMPARE_WITH_TIMEOUT(state(), Loaded, 10000);
    }

private Q_SLOTS:
    void initTestCase() { startEmulator(); }

    void init()
    {
        // Signing in comes first, as the home page loads the user's events as soon as it is shown.
        startSignedIn();
        showHome();
    }

    void cleanup()
    {
        // The window goes with the engine that loaded it, so the plain pointer is cleared right
        // after.
        m_engine.reset();
        m_window = nullptr;
    }

    void showsTheManageableEventsAndTheUser()
    {
        // The model is reached through the controller's property, so the cards are compared with
        // the same rows the page shows.
        auto *model = qvariant_cast<QAbstractItemModel *>(controller()->property("events"));
        QVERIFY(model);
        QTRY_VERIFY(model->rowCount() > 0);
        QTRY_COMPARE(QuickTesting::findAll(m_window, u"eventCard"_s).size(), model->rowCount());
        QStringList shown;
        for (QObject *name : QuickTesting::findAll(m_window, u"eventName"_s))
            shown.append(name->property("text").toString());
        QVERIFY(shown.contains(model->data(model->index(0, 0), EventListModel::NameRole).toString()));
        QCOMPARE(item(u"accountName"_s)->property("text").toString(), u"Ana"_s);
        // For people to look at; never compared.
        m_window->grabWindow().save(QCoreApplication::applicationDirPath() + u"/homepage.png"_s);
    }

    void pastTwiceReloadsTwiceAndClearsTheSearch()
    {
        for (int press = 0; press < 2; ++press) {
            // Text is put in the search field before each press; without it, the empty field
            // checked below would prove nothing.
            item(u"searchField"_s)->setProperty("text", u"samba"_s);
            const qsizetype before = eventQueries();
            QuickTesting::click(item(u"pastToggle"_s));
            QTRY_COMPARE(eventQueries(), before + 1);
            QCOMPARE(item(u"searchField"_s)->property("text").toString(), QString());
            // The next press waits for this load, so the two requests are counted apart.
            QTRY_COMPARE(state(), Loaded);
        }
        // The last request is the one from the second press. It still asks for finished events, so
        // pressing again repeats the choice and does not switch back to the upcoming ones.
        const QJsonObject variables =
            m_emulator.requests(u"ViewerEvents"_s).last()[u"json"_s][u"variables"_s].toObject();
        QCOMPARE(variables[u"eventsFilter"_s][u"start_state"_s].toArray(), QJsonArray{u"FINISHED"_s});
        QCOMPARE(controller()->property("filter").toString(), u"PASSADOS"_s);
    }

    void f5ReloadsOnTheListPageOnly()
    {
        qsizetype before = eventQueries();
        // The search field holds the keyboard here, so the key must work while a text field has
        // the focus.
        item(u"searchField"_s)->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_F5);
        QTRY_COMPARE(eventQueries(), before + 1);
        QTRY_COMPARE(state(), Loaded);

        QList<QObject *> cards = QuickTesting::findAll(m_window, u"eventCard"_s);
        QVERIFY(!cards.isEmpty());
        auto *card = qobject_cast<QQuickItem *>(cards.first());
        const QString id = card->property("eventId").toString();
        const QString accessToken = card->property("accessToken").toString();
        // Any string contains the empty one, so an empty token would make the search of the
        // screen's texts further down fail for the wrong reason.
        QVERIFY(!accessToken.isEmpty());
        auto *pages = qvariant_cast<QQuickItem *>(find(m_window, u"homePager"_s)->property("contentItem"));
        QVERIFY(pages);
        // The spy counts the position changes of the pager's content. One change ending at one
        // page width is a jump; an animated turn would give many.
        QSignalSpy turned(pages, SIGNAL(contentXChanged()));
        QuickTesting::click(card);
        QTRY_COMPARE(find(m_window, u"homePager"_s)->property("currentIndex").toInt(), 1);
        QTRY_VERIFY(find(m_window, u"eventPage"_s));
        QCOMPARE(find(m_window, u"eventPage"_s)->property("eventId").toString(), id);
        // The pager turns at once: no position between the two pages is ever drawn.
        QTRY_COMPARE(pages->property("contentX").toReal(), pages->width());
        QCOMPARE(turned.size(), 1);
        // The access token is a credential: no text on the screen shows it.
        QVERIFY(!shownTexts(m_window->contentItem()).join(u'\n').contains(accessToken));

        // On the event page F5 reloads the event, not the events list.
        before = eventQueries();
        // Taken after the page has opened, so that loads made before the key press do not count as
        // its reload.
        const qsizetype eventLoads = m_emulator.requests(u"EventData"_s).size();
        QTest::keyClick(m_window, Qt::Key_F5);
        QTRY_VERIFY(m_emulator.requests(u"EventData"_s).size() > eventLoads);
        QCOMPARE(eventQueries(), before);
    }

    // The event page's back arrow builds a new home screen, which starts again on the upcoming events.
    void backArrowOpensAFreshHomePage()
    {
        QuickTesting::click(item(u"pastToggle"_s));
        QTRY_COMPARE(controller()->property("filter").toString(), u"PASSADOS"_s);
        QTRY_COMPARE(state(), Loaded);
        // Kept to tell the old page from the new one. After the back arrow it is only compared as
        // an address and not used as an object.
        QObject *first = find(m_window, u"homePage"_s);
        QList<QObject *> cards = QuickTesting::findAll(m_window, u"eventCard"_s);
        QVERIFY(!cards.isEmpty());
        QuickTesting::click(qobject_cast<QQuickItem *>(cards.first()));
        QTRY_VERIFY(find(m_window, u"eventPage"_s));
        QTRY_VERIFY(item(u"backButton"_s)->isVisible());

        QObject *stack = find(m_window, u"navigationStack"_s);
        // The event page is a page of the pager inside the home screen, so opening it leaves the
        // stack's current item as it was.
        QCOMPARE(stack->property("currentItem").value<QObject *>(), first);
        QuickTesting::click(item(u"backButton"_s));
        QTRY_VERIFY(stack->property("currentItem").value<QObject *>() != first);
        // While the transition runs the outgoing screen can still be in the tree, and a lookup by
        // name could find its items instead of the new ones.
        QTRY_VERIFY(!find(m_window, u"navigationStack"_s)->property("busy").toBool());
        QCOMPARE(Navigator::appNavigatorKey()->currentScreen(), Navigator::HomePage);
        QTRY_COMPARE(state(), Loaded);
        QCOMPARE(controller()->property("filter").toString(), u"PROXIMOS"_s);
        QCOMPARE(find(m_window, u"homePager"_s)->property("currentIndex").toInt(), 0);
        QVERIFY(!find(m_window, u"eventPage"_s));
    }

    // Both sides of the step from two to three columns, and a wide window where the count stays at
    // three and the cards have to take up the extra width.
    void gridFillsTheAvailableWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("1100 wide: two columns") << 1100 << 2;
        QTest::newRow("1366 wide: three columns") << 1366 << 3;
        QTest::newRow("1920 wide: three columns") << 1920 << 3;
    }

    void gridFillsTheAvailableWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, columns);
        m_window->showNormal();
        m_window->resize(windowWidth, 900);
        auto *grid = item(u"eventsGrid"_s);
        // The grid reaches one gap past the content area, whose width follows the window.
        QTRY_COMPARE(EventGridMetrics::columnCount(grid->width() - EventGridMetrics::Spacing), columns);
        const qreal available = grid->width() - EventGridMetrics::Spacing;
        // One step is a card and the gap after it, so three columns start at 0, step and 2 * step.
        const qreal step = EventGridMetrics::cardWidth(available) + EventGridMetrics::Spacing;
        QList<qreal> expected;
        for (int column = 0; column < columns; ++column)
            expected.append(column * step);
        // The demo user manages more events than one row holds.
        QTRY_COMPARE(firstRowX(), expected);
    }

    void loadingDimsTheWholePage()
    {
        // The delay holds back one answer by 1500 ms, long enough for the waiting check to see the
        // layer. It has to be set before the reload asks.
        QVERIFY(m_emulator.injectFault(u"delay"_s, 1, {{u"ms"_s, 1500}, {u"operation"_s, u"ViewerEvents"_s}}));
        QMetaObject::invokeMethod(controller(), "reload");
        auto *layer = item(u"loadingLayer"_s);
        QTRY_VERIFY(layer->isVisible());
        // Both rectangles are mapped to the scene, since the layer and the page need not share a
        // parent.
        const QRectF covered = layer->mapRectToItem(nullptr, QRectF(0, 0, layer->width(), layer->height()));
        auto *page = item(u"eventsListPage"_s);
        QCOMPARE(covered, page->mapRectToItem(nullptr, QRectF(0, 0, page->width(), page->height())));
        QTRY_COMPARE_WITH_TIMEOUT(state(), Loaded, 10000);
    }

    void pullingDownReloadsFromTheErrorState()
    {
        // The backend's refusal: a network failure would show the last events kept instead.
        QVERIFY(m_emulator.injectFault(u"graphqlError"_s, 1, {{u"operation"_s, u"ViewerEvents"_s}}));
        QMetaObject::invokeMethod(controller(), "reload");
        QTRY_COMPARE_WITH_TIMEOUT(state(), EventsController::EventsError, 10000);
        QVERIFY(!item(u"eventsMessage"_s)->property("text").toString().isEmpty());

        // Counted after the refused query, so the one extra request can only come from the pull.
        // The fault was set for a single request, which lets this one succeed.
        const qsizetype before = eventQueries();
        dragDown(item(u"messageFlickable"_s), 300);
        QTRY_COMPARE(eventQueries(), before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(state(), Loaded, 10000);
    }
};

QTEST_MAIN(HomePageTest)
#include "homepagetest.moc"
