#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <QCoroTask>

#include "core/screenguard.h"
#include "googlesignin.h"
#include "loopbackserver.h"

#include <optional>

// The session logic behind the login screen: the e-mail check, the password sign-in and the storing of
// the signed-in user. The screen binds to its properties and forwards its controls here.
class LoginController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString emailField READ emailField WRITE setEmailField NOTIFY emailFieldChanged)
    Q_PROPERTY(QString passwordField READ passwordField WRITE setPasswordField NOTIFY passwordFieldChanged)
    Q_PROPERTY(bool emailVerified READ emailVerified NOTIFY emailVerifiedChanged)
    Q_PROPERTY(bool emailLocked READ emailLocked NOTIFY emailLockedChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(LoginState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    // Check-ins taken without the backend that wait for a sign-in to be sent ("" when none waits).
    Q_PROPERTY(QString waitingCheckinsText READ waitingCheckinsText NOTIFY waitingCheckinsChanged)

public:
    enum LoginState { LoginIdle, LoginBusy, LoginSucceeded, LoginFailed, EmailAccepted };
    Q_ENUM(LoginState)

    explicit LoginController(QObject *parent = nullptr);
    ~LoginController() override;

    QObject *screen() const { return m_screen.screen(); }
    void setScreen(QObject *screen);
    QString emailField() const { return m_emailField; }
    void setEmailField(const QString &text);
    QString passwordField() const { return m_passwordField; }
    void setPasswordField(const QString &text);
    bool emailVerified() const { return m_emailVerified; }
    bool emailLocked() const { return m_emailLocked; }
    bool passwordHidden() const { return m_passwordHidden; }
    void setPasswordHidden(bool hidden);
    LoginState state() const { return m_state; }
    QString errorMessage() const { return m_errorMessage; }
    QString waitingCheckinsText() const;

    // Run from the screen's controls; both end in a state the screen shows.
    Q_INVOKABLE void checkEmail();
    Q_INVOKABLE void signIn(const QString &email, const QString &password);

    QCoro::Task<> checkEmailTask();
    QCoro::Task<> signInTask(QString email, QString password);
    // Stores the signed-in user, only while the login screen is still shown.
    QCoro::Task<> persistUser(QString id, QString avatarUrl, QString email, QString firstName, QString lastName);

    // The "Continuar com o Google" button: notes the press, then signInWithGoogle runs on its own.
    Q_INVOKABLE void googleButtonPressed();
    Q_INVOKABLE void signInWithGoogle();
    // One Google attempt from the browser to HomePage, or LoginFailed. Never throws.
    QCoro::Task<> signInWithGoogleTask();
    // Port and times of the browser's redirect; tests shorten them.
    void setGoogleLoopback(const GoogleSignIn::Loopback &loopback) { m_googleLoopback = loopback; }
    // The server of the attempt in progress, if any.
    LoopbackServer *callbackServer() const;

Q_SIGNALS:
    void screenChanged();
    void emailFieldChanged();
    void passwordFieldChanged();
    void emailVerifiedChanged();
    void emailLockedChanged();
    void passwordHiddenChanged();
    // Emitted on every assignment, even when the kind stays the same.
    void stateChanged();
    void waitingCheckinsChanged();
    // A Google attempt failed before any browser was sent to the consent page (the port is held by
    // another program, or no browser opens): there is nothing to wait for in a browser.
    void browserNotOpened();

private:
    void setState(LoginState state, const QString &message = {});
    void setEmailVerified(bool verified);
    // The loopback server of one attempt, listening on both loopback addresses, in place of an earlier
    // attempt's. Throws AppError when another program holds either address.
    OwnedLoopbackServer openCallbackServer();
    // Runs that server until its redirect; stores the user before answering with the code, or nothing
    // when the attempt did not succeed.
    QCoro::Task<std::optional<QString>> listenForAuthCode(OwnedLoopbackServer server, QString state);
    // Gives the port back and forgets the server when it is still the controller's.
    static void closeCallbackServer(const QPointer<LoginController> &self, LoopbackServer *server);

    ScreenGuard m_screen;
    QString m_emailField;
    QString m_passwordField;
    bool m_emailVerified = false;
    bool m_emailLocked = false;
    bool m_passwordHidden = true;
    LoginState m_state = LoginIdle;
    QString m_errorMessage;
    QPointer<LoopbackServer> m_callbackServer;
    GoogleSignIn::Loopback m_googleLoopback;
};
