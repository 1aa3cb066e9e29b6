#include "app/navigator.h"
#include "core/storage/preferencesstore.h"
#include "orvoqml.h"
#include "quicktesting.h"
#include "testenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;

class StartScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leadsOnAfterThreeSeconds_data()
    {
        QTest::addColumn<QString>("storedEmail"); // null: no entry
        QTest::addColumn<QString>("expectedScreen");
        QTest::newRow("nothing stored") << QString() << u"LoginScreen"_s;
        QTest::newRow("empty e-mail stored") << u""_s << u"HomePage"_s;
        QTest::newRow("e-mail stored") << u"ana@exemplo.com"_s << u"HomePage"_s;
    }

    void leadsOnAfterThreeSeconds()
    {
        QFETCH(QString, storedEmail);
        QFETCH(QString, expectedScreen);
        PreferencesStore::instance().clear();
        if (!storedEmail.isNull())
            PreferencesStore::instance().setValue(u"email"_s, storedEmail);

        QElapsedTimer clock;
        clock.start();
        auto engine = QuickTesting::loadRoot();
        QQuickWindow *window = QuickTesting::rootWindow(*engine);
        QVERIFY(window);
        Navigator *navigator = Navigator::appNavigatorKey();
        QTRY_COMPARE_WITH_TIMEOUT(navigator->currentScreen(), u"StartScreen"_s, 1000);
        QVERIFY(QuickTesting::find(window, u"startLogo"_s));

        QTRY_COMPARE_WITH_TIMEOUT(navigator->currentScreen(), expectedScreen, 6000);
        QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY(!QuickTesting::find(window, u"startScreen"_s));
        QVERIFY(QuickTesting::find(window, u"windowFrameBar"_s));
    }

    void resetShowsTheStartScreenAgain()
    {
        PreferencesStore::instance().clear();
        auto engine = QuickTesting::loadRoot();
        Navigator *navigator = Navigator::appNavigatorKey();
        navigator->replaceWith(u"HomePage"_s);
        QTRY_COMPARE(navigator->currentScreen(), u"HomePage"_s);
        navigator->resetToStart();
        QTRY_COMPARE(navigator->currentScreen(), u"StartScreen"_s);
        // With nothing stored, the start screen leads on to the login screen.
        QTRY_COMPARE_WITH_TIMEOUT(navigator->currentScreen(), u"LoginScreen"_s, 6000);
    }
};

QTEST_MAIN(StartScreenTest)
#include "startscreentest.moc"
