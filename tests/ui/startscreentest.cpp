/*
 * Checks which screen the application moves to from its start screen, depending on whether an
 * e-mail is stored, and that the screen it arrives at is really visible. Preferences are shared
 * through a single store, so each test clears them before loading the root window. The Navigator
 * is then watched until it reports the expected screen, and verifyShownInFull() looks at the item
 * on top of the navigation stack.
 */
#include "core/storage/preferencesstore.h"
#include "orvoqml.h"
#include "quicktesting.h"
#include "testenvironment.h"
#include "ui/navigator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

class StartScreenTest : public QObject
{
    Q_OBJECT

    static QQuickWindow *window(QQmlApplicationEngine &engine) { return QuickTesting::rootWindow(engine); }

    // Once its transition has ended, the screen on top is fully opaque and in place: a screen left
    // transparent or off to the side shows the operator an empty window.
    static void verifyShownInFull(QQuickWindow *window)
    {
        auto *stack = QuickTesting::find<QQuickItem>(window, u"navigationStack"_s);
        QVERIFY(stack);
        // Position and opacity are in flux during a transition, so "currentItem" is read only
        // after the stack has come to rest.
        QTRY_VERIFY(!stack->property("busy").toBool());
        auto *screen = qvariant_cast<QQuickItem *>(stack->property("currentItem"));
        QVERIFY(screen);
        QVERIFY(screen->isVisible());
        QCOMPARE(screen->opacity(), 1.0);
        QCOMPARE(screen->position(), QPointF(0, 0));
        QCOMPARE(screen->size(), stack->size());
    }

private Q_SLOTS:
    void leadsOnAfterThreeSeconds_data()
    {
        QTest::addColumn<QString>("storedEmail"); // null: no entry
        QTest::addColumn<Navigator::Screen>("expectedScreen");
        QTest::newRow("nothing stored") << QString() << Navigator::LoginScreen;
        QTest::newRow("empty e-mail stored") << u""_s << Navigator::HomePage;
        QTest::newRow("e-mail stored") << u"ana@exemplo.com"_s << Navigator::HomePage;
    }

    void leadsOnAfterThreeSeconds()
    {
        QFETCH(QString, storedEmail);
        QFETCH(Navigator::Screen, expectedScreen);
        PreferencesStore::instance().clear();
        // Null leaves the store without an entry, while an empty text would still be stored. The
        // table tells these two cases apart, because the entry's presence decides the screen and
        // not its content.
        if (!storedEmail.isNull())
            PreferencesStore::instance().setValue(u"email"_s, storedEmail);

        // Started before loading, so the measured time includes it. The move must not come before
        // 3000 ms on this clock, and the wait below allows up to 6000 ms.
        QElapsedTimer clock;
        clock.start();
        auto engine = QuickTesting::loadRoot();
        QQuickWindow *window = QuickTesting::rootWindow(*engine);
        QVERIFY(window);
        Navigator *navigator = Navigator::appNavigatorKey();
        QTRY_COMPARE_WITH_TIMEOUT(navigator->currentScreen(), Navigator::StartScreen, 1000);
        QVERIFY(QuickTesting::find(window, u"startLogo"_s));

        QTRY_COMPARE_WITH_TIMEOUT(navigator->currentScreen(), expectedScreen, 6000);
        QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
        // The old screen may outlive the change of current screen for a moment, so its removal is
        // waited for.
        QTRY_VERIFY(!QuickTesting::find(window, u"startScreen"_s));
        QVERIFY(QuickTesting::find(window, u"windowFrameBar"_s));
        verifyShownInFull(window);
    }

    // A screen that cannot be built leads to the login screen instead of leaving the operator where
    // they were.
    void unknownScreenFallsBackToLogin()
    {
        PreferencesStore::instance().clear();
        auto engine = QuickTesting::loadRoot();
        QQuickWindow *window = QuickTesting::rootWindow(*engine);
        Navigator *navigator = Navigator::appNavigatorKey();
        // Waiting for the start screen first makes sure that the navigator is up before it is
        // given a screen it cannot build.
        QTRY_COMPARE(navigator->currentScreen(), Navigator::StartScreen);
        navigator->replaceWith(Navigator::NoScreen);
        QTRY_COMPARE(navigator->currentScreen(), Navigator::LoginScreen);
        verifyShownInFull(window);
    }

    void resetShowsTheStartScreenAgain()
    {
        PreferencesStore::instance().clear();
        auto engine = QuickTesting::loadRoot();
        Navigator *navigator = Navigator::appNavigatorKey();
        // Going to the home page first makes the reset visible: without it, the start screen could
        // still be the one from loading.
        navigator->replaceWith(Navigator::HomePage);
        QTRY_COMPARE(navigator->currentScreen(), Navigator::HomePage);
        navigator->resetToStart();
        // Must be caught before the start screen moves on by itself. The next wait is longer than
        // the usual five seconds to leave room for the three-second stay beginning again.
        QTRY_COMPARE(navigator->currentScreen(), Navigator::StartScreen);
        // With nothing stored, the start screen leads on to the login screen.
        QTRY_COMPARE_WITH_TIMEOUT(navigator->currentScreen(), Navigator::LoginScreen, 6000);
        // The engine is still alive here, and the window is fetched from it only when needed.
        verifyShownInFull(window(*engine));
    }
};

QTEST_MAIN(StartScreenTest)
#include "startscreentest.moc"
