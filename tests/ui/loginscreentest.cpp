/*
 * Walks through the login screen against the backend emulator: the e-mail check, the password
 * step, the Google attempt and the links to the terms. Each test starts from a clean setup on a
 * new engine, with the e-mail form showing. The card's height is used to tell which step is open,
 * and it is waited for where a step has just changed. Tests that would open a browser first swap
 * in a recording opener, and put the normal one back before that local object is gone.
 */
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/backend/graphqlgateway.h"
#include "core/config/environment.h"
#include "core/storage/preferencesstore.h"
#include "emulatortest.h"
#include "fakeplatformfacts.h"
#include "features/auth/logincontroller.h"
#include "orvoqml.h"
#include "quicktesting.h"
#include "recordingopener.h"
#include "testenvironment.h"
#include "ui/navigator.h"
#include "ui/urlopener.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using QuickTesting::find;

class LoginScreenTest : public EmulatorTest
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    QQuickItem *item(const QString &name) { return find<QQuickItem>(m_window, name); }

    // Sends the keys to whatever has the focus, which lets a test prove that the screen moved the
    // focus by itself. typeInto() is for choosing the field.
    void typeText(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }

    void typeInto(const QString &field, const QString &text)
    {
        QQuickItem *input = item(field);
        QVERIFY(input);
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());
        // Clears what an earlier attempt left, such as the wrong password, so the new text is not
        // added to it.
        input->setProperty("text", QString());
        typeText(text);
    }

    // The screen's Google attempt on a free port, so the test never meets another program's 8080.
    quint16 useFreeGooglePort()
    {
        // Listening on port 0 makes the system pick a free port. The probe closes when this method
        // returns, which frees the port for the sign-in, or for the test that occupies it. A
        // result of 0 means that no controller was found or the probe could not listen.
        QTcpServer probe;
        probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
        auto *controller = find<LoginController>(m_window, u"loginController"_s);
        if (!controller)
            return 0;
        GoogleSignIn::Loopback loopback;
        loopback.port = probe.serverPort();
        controller->setGoogleLoopback(loopback);
        return loopback.port;
    }

    void showLoginScreen()
    {
        QVERIFY(QuickTesting::showScreen(m_engine, m_window, Navigator::LoginScreen));
        QVERIFY(item(u"emailField"_s) && item(u"emailField"_s)->isVisible());
    }

private Q_SLOTS:
    void initTestCase() { startEmulator(); }

    void init()
    {
        // Comes before the screen is built, so the screen starts from the clean state.
        QVERIFY(BackendSetup::startClean(m_emulator));
        showLoginScreen();
    }

    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
    }

    void emailThenPasswordThenHome()
    {
        // The e-mail step. The password step below adds 72 px, which makes 590.
        QCOMPARE(item(u"loginCard"_s)->height(), 518.0);
        // Typing goes to the e-mail field from the start.
        QTRY_VERIFY(item(u"emailField"_s)->hasActiveFocus());
        QVERIFY(!item(u"passwordField"_s)->isVisible());
        QVERIFY(!item(u"continueButton"_s)->isEnabled());

        typeInto(u"emailField"_s, u"ana.ribeiro@example.com"_s);
        QVERIFY(item(u"continueButton"_s)->isEnabled());
        // Without the 600 ms delay the answer could come before the cover is ever seen. It is set
        // before the click that sends the request.
        QVERIFY(m_emulator.injectFault(u"delay"_s, 1, {{u"ms"_s, 600}, {u"operation"_s, u"CheckUserProvider"_s}}));
        QuickTesting::click(item(u"continueButton"_s));
        QTRY_VERIFY(item(u"busyCover"_s)->isVisible());
        QTRY_VERIFY(!item(u"busyCover"_s)->isVisible());

        QTRY_VERIFY(item(u"passwordField"_s)->isVisible());
        QTRY_VERIFY(item(u"passwordField"_s)->hasActiveFocus());
        QTRY_COMPARE(item(u"loginCard"_s)->height(), 590.0);
        // For people to look at; never compared.
        m_window->grabWindow().save(QCoreApplication::applicationDirPath() + u"/loginscreen.png"_s);
        QCOMPARE(item(u"passwordField"_s)->property("echoMode").toInt(),
                 QuickTesting::enumValue(item(u"passwordField"_s), "EchoMode", "Password"));

        // A wrong password keeps the password step open with the backend's message.
        typeText(u"errada"_s);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(item(u"errorLine"_s)->isVisible());
        QCOMPARE(item(u"errorText"_s)->property("text").toString(), u"E-mail ou senha inválidos."_s);
        QCOMPARE(Navigator::appNavigatorKey()->currentScreen(), Navigator::LoginScreen);
        QVERIFY(item(u"passwordField"_s)->isVisible());

        typeInto(u"passwordField"_s, u"orvo1234"_s);
        QuickTesting::click(item(u"signInButton"_s));
        QTRY_COMPARE(Navigator::appNavigatorKey()->currentScreen(), Navigator::HomePage);
        // A successful sign-in also stores the e-mail in the preferences.
        QCOMPARE(PreferencesStore::instance().value(u"email"_s, QString()), u"ana.ribeiro@example.com"_s);
    }

    void enterInTheEmailFieldRunsTheCheck()
    {
        // An address the backend does not accept, sent with Enter instead of the button. The form
        // shows the reason and does not go on to the password.
        typeInto(u"emailField"_s, u"ninguem@example.com"_s);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(item(u"errorLine"_s)->isVisible());
        QCOMPARE(item(u"errorText"_s)->property("text").toString(),
                 u"Este e-mail não tem autorização para acessar o PDV. Verifique se foi digitado corretamente."_s);
        QVERIFY(!item(u"passwordField"_s)->isVisible());
    }

    void googleButtonShowsTheWaitingCard()
    {
        RecordingOpener browser;
        UrlOpener::setBackend(&browser);
        // A failed check returns from the test at once, so the guard is what restores the opener
        // on every way out. Being declared after the recorder, it runs before the recorder is
        // destroyed.
        const auto restore = qScopeGuard([] { UrlOpener::setBackend(nullptr); });
        // The port must be set before the click that starts the attempt.
        QVERIFY(useFreeGooglePort());
        QuickTesting::click(item(u"googleButton"_s));
        QTRY_VERIFY(item(u"browserCard"_s)->isVisible());
        QTRY_COMPARE(item(u"loginCard"_s)->height(), 334.0);
        QCOMPARE(browser.opened.size(), 1);
        // Leaving the waiting card brings back the e-mail form at its first height.
        QuickTesting::click(item(u"backButton"_s));
        QTRY_VERIFY(item(u"emailField"_s)->isVisible());
        QTRY_COMPARE(item(u"loginCard"_s)->height(), 518.0);
    }

    // Another program on the port: no browser is sent to the consent page, and the form comes back
    // with the failure instead of a card that waits for a browser that never opened.
    void aTakenPortBringsTheFormBackWithTheFailure()
    {
        RecordingOpener browser;
        UrlOpener::setBackend(&browser);
        const auto restore = qScopeGuard([] { UrlOpener::setBackend(nullptr); });
        const quint16 port = useFreeGooglePort();
        QTcpServer occupant;
        // Takes the very port the sign-in was told to use, before the button is pressed.
        QVERIFY(occupant.listen(QHostAddress(QHostAddress::LocalHost), port));
        QuickTesting::click(item(u"googleButton"_s));
        QTRY_VERIFY(item(u"errorLine"_s)->isVisible());
        QCOMPARE(item(u"errorText"_s)->property("text").toString(), u"Erro ao autenticar com o Google"_s);
        QVERIFY(item(u"emailField"_s)->isVisible());
        QVERIFY(!item(u"browserCard"_s)->isVisible());
        QTRY_COMPARE(item(u"loginCard"_s)->height(), 518.0);
        QCOMPARE(browser.opened.size(), 0);
        // Nothing connected to the other program either.
        QVERIFY(!occupant.hasPendingConnections());
    }

    void termsLinksOpenTheMakersPages()
    {
        RecordingOpener opener;
        UrlOpener::setBackend(&opener);
        QQuickItem *terms = item(u"termsText"_s);
        // The link's signal is emitted directly, so the test does not depend on where the words
        // fall in the text.
        QMetaObject::invokeMethod(terms, "linkActivated", Q_ARG(QString, u"terms"_s));
        QMetaObject::invokeMethod(terms, "linkActivated", Q_ARG(QString, u"privacy"_s));
        // Restored before the comparisons, because a failing one returns at once and would leave
        // the opener pointing to a destroyed local.
        UrlOpener::setBackend(nullptr);
        QCOMPARE(opener.opened.size(), 2);
        QCOMPARE(opener.opened.at(0).path(), u"/l/politica-de-privacidade-termos-de-uso-e-servicos/"_s);
        QCOMPARE(opener.opened.at(1).path(), u"/l/politica-de-privacidade"_s);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code is included
// after it; without that the test would not link.
QTEST_MAIN(LoginScreenTest)
#include "loginscreentest.moc"
