/*
 * Drives the account menu and the password screen through real clicks and key presses, then checks
 * the result in four places: the QML items, the navigator, the stored preferences and cookies, and
 * the requests the emulator received. Each case starts signed in on a freshly loaded home screen,
 * which init() sets up and cleanup() tears down. The emulator and the recording opener are set up
 * once for the whole class. Items are looked up by name at the moment they are needed, because
 * menus, dialogs and screens come and go during a case.
 */
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/backend/graphqlgateway.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "emulatortest.h"
#include "features/auth/accountmenucontroller.h"
#include "features/events/eventscontroller.h"
#include "orvoqml.h"
#include "quicktesting.h"
#include "recordingopener.h"
#include "testenvironment.h"
#include "ui/navigator.h"
#include "ui/urlopener.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using QuickTesting::find;

// The account menu of the home screen and the change-password screen it leads to, against the
// emulator.
class AccountMenuTest : public EmulatorTest
{
    Q_OBJECT

    RecordingOpener m_opener;
    // Keeps the loaded root alive; m_window points into it and is valid no longer than this
    // engine.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    // Gives null when no item of that name exists at the moment, so a case that waits for one
    // tests the pointer first.
    QQuickItem *item(const QString &name) { return find<QQuickItem>(m_window, name); }
    QObject *menu() { return find(m_window, u"accountMenu"_s); }
    // The menu counts as closed while it does not exist. menuGone() is stricter: it needs an
    // existing menu that is no longer visible.
    bool menuOpen() { return menu() && menu()->property("opened").toBool(); }
    // Closed and gone from the screen, its exit transition over: clicks reach the screen again.
    bool menuGone() { return menu() && !menu()->property("visible").toBool(); }
    static bool cookieFolderHoldsFiles()
    {
        // Subfolders are not counted, so an empty folder tree passes as holding no files.
        return !QDir(GraphQLGateway::cookieFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty();
    }

    // The paths of the requests the emulator got other than pictures (the event cards load theirs
    // whenever they are drawn).
    QStringList backendCalls()
    {
        QStringList paths;
        for (const QJsonValue &request : m_emulator.requests()) {
            const QString path = request[u"path"_s].toString();
            if (!path.startsWith(u"/images/"_s))
                paths.append(path);
        }
        return paths;
    }

    // Leaves the menu open. The checks in this helper, as in the two below, return from the helper
    // alone when they fail, and the case runs on.
    void openMenu()
    {
        QTRY_VERIFY(item(u"accountChip"_s) && item(u"accountChip"_s)->isVisible());
        QuickTesting::click(item(u"accountChip"_s));
        QTRY_VERIFY(menuOpen());
    }

    void typeInto(const QString &field, const QString &text)
    {
        QQuickItem *input = item(field);
        QVERIFY(input);
        // Key clicks go to the window and reach whichever item has the focus, so the field must
        // hold it before the first key. The text is added to what the field already contains, and
        // characters have to be within Latin-1.
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    // Goes from the home screen to the password screen and leaves the menu closed, so the next
    // click or key press reaches the fields.
    void showChangePassword()
    {
        openMenu();
        QuickTesting::click(item(u"changePasswordEntry"_s));
        QTRY_COMPARE(Navigator::appNavigatorKey()->currentScreen(), Navigator::ChangePasswordScreen);
        // Input waits for the page transition.
        QTRY_VERIFY(!find(m_window, u"navigationStack"_s)->property("busy").toBool());
        // The menu stays open over the new screen until the first tap.
        QVERIFY(menuOpen());
        // A point 5 pixels from the left and bottom edges of the window lies outside the menu, so
        // this click serves to dismiss it.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(5, m_window->height() - 5));
        QTRY_VERIFY(menuGone());
    }

private Q_SLOTS:
    void initTestCase()
    {
        startEmulator();
        // The opener must be in place before a case clicks an entry that opens a page, or the
        // click would go to the real backend.
        UrlOpener::setBackend(&m_opener);
    }

    void init()
    {
        // The signed-in state is prepared before showScreen() loads the new root.
        startSignedIn();
        // The opener is shared by the cases, so addresses recorded by the previous one are
        // dropped.
        m_opener.opened.clear();
        QVERIFY(QuickTesting::showScreen(m_engine, m_window, Navigator::HomePage));
        // The home screen's own requests are over before a case looks at what was sent.
        QTRY_COMPARE_WITH_TIMEOUT(find(m_window, u"eventsController"_s)->property("state").toInt(),
                                  int(EventsController::EventsLoaded), 10000);
    }

    void cleanup()
    {
        // Destroying the engine takes the window with it, so the pointer is cleared along with it.
        m_engine.reset();
        m_window = nullptr;
    }

    // The opener is a member of this test object, so the program must let go of it before the
    // object is destroyed.
    void cleanupTestCase() { UrlOpener::setBackend(nullptr); }

    void opensBelowTheChipWithTheUser()
    {
        // A user stored without a last name shows the first name and a single blank.
        PreferencesStore::instance().setValue(PreferenceKeys::LastName, QString());
        // The name is changed after the home screen has loaded, so the menu has to pick up the
        // stored value later than that.
        openMenu();
        // The content item's parent is the popup's whole panel, padding included, which is the box
        // the user sees.
        auto *panel = qvariant_cast<QQuickItem *>(menu()->property("contentItem"))->parentItem();
        const QRectF box = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
        // Only the top edge of this rectangle is used, so its size does not matter.
        const QRectF chip = item(u"accountChip"_s)->mapRectToScene(QRectF(0, 0, 1, 1));
        QCOMPARE(box.width(), 260.0);
        // With the chip's top at 20 the menu has to start at 81, and in a window 800 wide it has
        // to end at 784.
        QCOMPARE(box.top(), chip.top() + 61);
        QCOMPARE(box.right(), m_window->width() - 16.0);
        QCOMPARE(item(u"accountMenuName"_s)->property("text").toString(), u"Ana "_s);
        QCOMPARE(item(u"accountMenuEmail"_s)->property("text").toString(), u"ana.ribeiro@example.com"_s);

        // The maker's pages open and the menu stays; a tap outside closes it.
        QuickTesting::click(item(u"privacyEntry"_s));
        QuickTesting::click(item(u"termsEntry"_s));
        // The list is compared in order, so privacy has to come before terms, with one opening for
        // each click.
        QCOMPARE(m_opener.opened,
                 (QList<QUrl>{QUrl(AccountMenuController::privacyPage()), QUrl(AccountMenuController::termsPage())}));
        QVERIFY(m_opener.opened.first().toString().endsWith(u"/l/politica-de-privacidade"_s));
        QVERIFY(menuOpen());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(5, m_window->height() - 5));
        QTRY_VERIFY(!menuOpen());
    }

    void closingTheAccountAsksTwiceAndLeadsToTheSite()
    {
        openMenu();
        // Cleared after the menu has opened, so that backendCalls() shows just what the dialog
        // causes.
        m_emulator.clearRequests();
        QuickTesting::click(item(u"closeAccountEntry"_s));
        // A dialog's button can exist before it is laid out. Clicking waits for a width, because
        // the centre of an unsized item is not where the button will be.
        QTRY_VERIFY(item(u"twoButtonSecond"_s) && item(u"twoButtonSecond"_s)->width() > 0);
        QCOMPARE(item(u"twoButtonTitle"_s)->property("text").toString(), u"Encerrar conta!"_s);
        // "Cancelar" ends it there: the menu stays and nothing is sent or opened.
        QuickTesting::click(item(u"twoButtonSecond"_s));
        // Waits until the dialog object itself is gone, not merely closed. The next dialog uses
        // the same names, and a lookup could otherwise return the old one.
        QTRY_VERIFY(!find(m_window, u"twoButtonDialog"_s));
        QVERIFY(menuOpen());
        QVERIFY(m_opener.opened.isEmpty());
        QCOMPARE(backendCalls(), QStringList());

        QuickTesting::click(item(u"closeAccountEntry"_s));
        QTRY_VERIFY(item(u"twoButtonFirst"_s) && item(u"twoButtonFirst"_s)->width() > 0);
        QuickTesting::click(item(u"twoButtonFirst"_s));
        // The second question reuses the names of the first, so the title tells which one is
        // showing. The empty string covers the moment between the two when there is no dialog.
        QTRY_COMPARE(item(u"twoButtonTitle"_s) ? item(u"twoButtonTitle"_s)->property("text").toString() : QString(),
                     u"Podemos entender o motivo?"_s);
        QTRY_VERIFY(item(u"twoButtonFirst"_s)->width() > 0);
        QuickTesting::click(item(u"twoButtonFirst"_s));
        QTRY_COMPARE(m_opener.opened, QList<QUrl>{QUrl(AccountMenuController::closeAccountPage())});
        // Closing the account only leads to the web page; the user stays signed in here.
        QVERIFY(PreferencesStore::instance().contains(PreferenceKeys::Email));
    }

    void signOutForgetsEverythingAndStartsOver()
    {
        openMenu();
        // Without files at the start, the check for an empty folder further down would prove
        // nothing.
        QVERIFY(cookieFolderHoldsFiles());
        QuickTesting::click(item(u"signOutEntry"_s));
        // The start screen is a stop on the way: it has to appear first, and the login screen has
        // to follow within 6 seconds.
        QTRY_COMPARE(Navigator::appNavigatorKey()->currentScreen(), Navigator::StartScreen);
        QVERIFY(!menuOpen());
        QCOMPARE(m_emulator.requests(u"sign_out"_s).size(), 1);
        QVERIFY(!PreferencesStore::instance().contains(PreferenceKeys::Email));
        QVERIFY(!cookieFolderHoldsFiles());
        QTRY_COMPARE_WITH_TIMEOUT(Navigator::appNavigatorKey()->currentScreen(), Navigator::LoginScreen, 6000);
    }

    void refusedSignOutKeepsTheOperatorSignedIn()
    {
        openMenu();
        // The fault is bound to sign_out, so other requests the screen makes are not the ones that
        // fail.
        QVERIFY(m_emulator.injectFault(u"http500"_s, 1, {{u"operation"_s, u"sign_out"_s}}));
        QuickTesting::click(item(u"signOutEntry"_s));
        QObject *controller = find(m_window, u"accountMenuController"_s);
        // Waiting for the failed state matters: before the answer arrives, the checks below would
        // hold even if a refusal did sign the user out.
        QTRY_COMPARE(controller->property("signOutState").toInt(), int(AccountMenuController::SignOutFailed));
        QCOMPARE(controller->property("signOutMessage").toString(),
                 u"Erro ao realizar logout: Exception: Erro ao realizar o logout"_s);
        QVERIFY(menuOpen());
        QCOMPARE(Navigator::appNavigatorKey()->currentScreen(), Navigator::HomePage);
        QVERIFY(PreferencesStore::instance().contains(PreferenceKeys::Email));
        QVERIFY(cookieFolderHoldsFiles());
    }

    void passwordMismatchLineFollowsTheTyping()
    {
        showChangePassword();
        QQuickItem *mismatch = item(u"mismatchLine"_s);
        // The line is hidden while both fields are empty. It shows for "nova12" against an empty
        // confirmation and against "nova1", and goes once the added "2" makes the two equal.
        QVERIFY(!mismatch->isVisible());
        typeInto(u"newPasswordField"_s, u"nova12"_s);
        QVERIFY(mismatch->isVisible());
        typeInto(u"confirmationField"_s, u"nova1"_s);
        QVERIFY(mismatch->isVisible());
        typeInto(u"confirmationField"_s, u"2"_s);
        QVERIFY(!mismatch->isVisible());
        // Each field's eye shows or masks only its own text.
        QuickTesting::click(item(u"newPasswordFieldEye"_s));
        // The expected values are looked up by key name on the field itself, so the test does not
        // depend on the enum's numbers.
        QCOMPARE(item(u"newPasswordField"_s)->property("echoMode").toInt(),
                 QuickTesting::enumValue(item(u"newPasswordField"_s), "EchoMode", "Normal"));
        QCOMPARE(item(u"confirmationField"_s)->property("echoMode").toInt(),
                 QuickTesting::enumValue(item(u"confirmationField"_s), "EchoMode", "Password"));
    }

    void wrongCurrentPasswordKeepsTheOperatorSignedIn()
    {
        showChangePassword();
        // The new password and its confirmation match, so the current password is the one thing
        // left to refuse.
        typeInto(u"currentPasswordField"_s, u"errada1"_s);
        typeInto(u"newPasswordField"_s, u"nova123"_s);
        typeInto(u"confirmationField"_s, u"nova123"_s);
        QuickTesting::click(item(u"saveButton"_s));
        QTRY_COMPARE(item(u"passwordErrorText"_s)->property("text").toString(), u"Senha atual inválida"_s);
        QVERIFY(item(u"passwordErrorLine"_s)->isVisible());
        // What was typed stays in the field after the refusal, so the user can correct it.
        QCOMPARE(item(u"currentPasswordField"_s)->property("text").toString(), u"errada1"_s);
        QCOMPARE(Navigator::appNavigatorKey()->currentScreen(), Navigator::ChangePasswordScreen);
        QVERIFY(PreferencesStore::instance().contains(PreferenceKeys::Email));
        QVERIFY(m_emulator.requests(u"sign_out"_s).isEmpty());
    }

    void changedPasswordSignsOutButKeepsTheCookies()
    {
        // Stored so that its absence after the change shows that more than the user's own data was
        // removed.
        PreferencesStore::instance().setValue(PreferenceKeys::PrinterModel, u"true"_s);
        showChangePassword();
        typeInto(u"currentPasswordField"_s, u"orvo1234"_s);
        typeInto(u"newPasswordField"_s, u"nova1234"_s);
        typeInto(u"confirmationField"_s, u"nova1234"_s);
        QuickTesting::click(item(u"saveButton"_s));
        QTRY_COMPARE(Navigator::appNavigatorKey()->currentScreen(), Navigator::StartScreen);
        // One password update and one sign-out: a repeated request would fail the case as much as
        // a missing one.
        QCOMPARE(m_emulator.requests(u"userPasswordUpdateMutation"_s).size(), 1);
        QCOMPARE(m_emulator.requests(u"sign_out"_s).size(), 1);
        // The user and the print settings are forgotten with everything else.
        QVERIFY(!PreferencesStore::instance().contains(PreferenceKeys::Email));
        QVERIFY(!PreferencesStore::instance().contains(PreferenceKeys::PrinterModel));
        // This is the difference from signing out in the menu, which empties the cookie folder.
        QVERIFY(cookieFolderHoldsFiles());
        // The success notice has to be there after the move to the start screen, so it is searched
        // for from the window.
        QVERIFY(!QuickTesting::findAll(m_window, u"successNotice"_s).isEmpty());
    }
};

QTEST_MAIN(AccountMenuTest)
#include "accountmenutest.moc"
