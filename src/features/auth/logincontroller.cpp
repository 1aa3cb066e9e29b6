/*
 * Drives the login screen's e-mail check and password sign-in and stores the user who signed in.
 * The screen calls checkEmail or signIn, which start a coroutine and return; the outcome comes
 * back through setState, from LoginBusy to a final state. Backend failures arrive as Attempt
 * values, not exceptions, so each task handles them in its normal flow. After a sign-in,
 * persistUser writes the preferences first and only then does the navigator move to HomePage. A
 * task can outlive the controller, so it checks a QPointer before touching members after a wait.
 */
#include "logincontroller.h"

#include "authrepository.h"
#include "core/apperror.h"
#include "core/attempt.h"
#include "core/diagnostics/devlog.h"
#include "core/diagnostics/locallog.h"
#include "core/diagnostics/redaction.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "core/storage/unsentwork.h"
#include "core/zone.h"
#include "ui/navigator.h"

using namespace Qt::StringLiterals;

LoginController::LoginController(QObject *parent) : QObject(parent)
{
    // waitingCheckinsText is computed on each read and kept nowhere, so this relay is what tells
    // bound screens to read it again.
    connect(&UnsentWork::instance(), &UnsentWork::countChanged, this, &LoginController::waitingCheckinsChanged);
}

QString LoginController::waitingCheckinsText() const
{
    return UnsentWork::waitingForSignInText(UnsentWork::instance().countInAll());
}

void LoginController::setScreen(QObject *screen)
{
    if (m_screen.setScreen(screen))
        Q_EMIT screenChanged();
}

void LoginController::setEmailField(const QString &text)
{
    // Writing the same text again emits nothing, which keeps a two-way binding between the field
    // and this property from looping. The setters below follow the same rule.
    if (m_emailField == text)
        return;
    m_emailField = text;
    Q_EMIT emailFieldChanged();
}

void LoginController::setPasswordField(const QString &text)
{
    if (m_passwordField == text)
        return;
    m_passwordField = text;
    Q_EMIT passwordFieldChanged();
}

void LoginController::setPasswordHidden(bool hidden)
{
    if (m_passwordHidden == hidden)
        return;
    m_passwordHidden = hidden;
    Q_EMIT passwordHiddenChanged();
}

void LoginController::setEmailVerified(bool verified)
{
    if (m_emailVerified == verified)
        return;
    m_emailVerified = verified;
    Q_EMIT emailVerifiedChanged();
}

// The message is redacted before it is stored, so the screen can read only the redacted form.
// Calling without a message clears the previous error. Both members are set before the signal
// because the state and errorMessage properties share it.
void LoginController::setState(LoginState state, const QString &message)
{
    m_state = state;
    m_errorMessage = Redaction::redact(message);
    Q_EMIT stateChanged();
}

void LoginController::checkEmail()
{
    Zone::detach(checkEmailTask());
}

void LoginController::signIn(const QString &email, const QString &password)
{
    Zone::detach(signInTask(email, password));
}

QCoro::Task<> LoginController::checkEmailTask()
{
    // Becomes null if the controller is destroyed while the request is running; the check after
    // co_await must stay ahead of any member access.
    QPointer<LoginController> self(this);
    setState(LoginBusy);
    const QString email = m_emailField.trimmed();
    DevLog::write(u"[CheckEmail] email informado: "_s + email);
    const Attempt<EmailCheckResult> result = co_await attempt(AuthRepository::checkEmail(email));
    if (!self)
        co_return;
    if (result) {
        // Set before EmailAccepted is announced, so a handler of stateChanged already sees the
        // verified flag. The failure path keeps the same order.
        setEmailVerified(true);
        DevLog::write(u"[CheckEmail] Resultado: "_s + result->toString());
        setState(EmailAccepted);
        co_return;
    }
    // The full failure text goes to the local log, while the screen and the developer log get the
    // operatorText form. If that form is empty, the screen shows a fixed sentence.
    const QString failure = result.failureText();
    setEmailVerified(false);
    const QString message = operatorText(failure);
    DevLog::write(u"[CheckEmail][Erro] "_s + message);
    LocalLog::write(u"Erro no checkEmail:\n"_s + failure + u"\nStack:\nnull"_s);
    setState(LoginFailed, message.isEmpty() ? u"Erro ao verificar e-mail."_s : message);
}

QCoro::Task<> LoginController::signInTask(QString email, QString password)
{
    QPointer<LoginController> self(this);
    setState(LoginBusy);
    DevLog::write(u"[SignIn] email: "_s + email);
    // Three outcomes are possible: a failed attempt, a successful attempt without a user, and a
    // user. The second means the credentials were not accepted and gets its own message, without
    // an entry in the local log.
    const Attempt<std::optional<UserRecord>> signedIn =
        co_await attempt(AuthRepository::signIn(email, std::move(password)));
    if (!self)
        co_return;
    QString failure = signedIn.failureText();
    if (signedIn) {
        const std::optional<UserRecord> &user = *signedIn;
        if (!user) {
            DevLog::write(u"[SignIn][Erro] Usuário nulo"_s);
            setState(LoginFailed, u"Dados de login inválidos. Verifique suas credenciais."_s);
            co_return;
        }
        DevLog::write(u"[SignIn] Dados do usuario: "_s + user->toString());
        // LoginSucceeded is announced before the user is stored, so a handler of this state cannot
        // count on the preferences yet. If storing fails, the state changes to LoginFailed below.
        setState(LoginSucceeded);
        DevLog::write(u"[SignIn] Persistindo: id="_s + user->id + u", avatar="_s + user->avatarUrl + u", email="_s
                      + user->email + u", firstName="_s + user->firstName + u", lastName="_s + user->lastName);
        const Attempt<void> persisted =
            co_await attempt(persistUser(user->id, user->avatarUrl, user->email, user->firstName, user->lastName));
        // This branch uses only the global navigator and no members, so it needs no check of self.
        if (persisted) {
            // The global navigator lives for the whole process, so it is always there to take us home.
            DevLog::write(u"[SignIn] Indo para HomePage pelo navegador global (appNavigatorKey)"_s);
            Navigator::appNavigatorKey()->replaceWith(Navigator::HomePage);
            co_return;
        }
        // Replaces the empty text of the successful sign-in, so a storing failure shares the
        // ending below with a failed request.
        failure = persisted.failureText();
        if (!self)
            co_return;
    }
    const QString message = operatorText(failure);
    DevLog::write(u"[SignIn][Erro] "_s + message);
    LocalLog::write(u"Erro no signIn:\n"_s + failure + u"\nStack:\nnull"_s);
    setState(LoginFailed, message.isEmpty() ? u"Erro ao fazer login."_s : message);
}

QCoro::Task<> LoginController::persistUser(QString id, QString avatarUrl, QString email, QString firstName,
                                           QString lastName)
{
    DevLog::write(u"[PersistUser] Recebido: id_user="_s + id + u", avatar="_s + avatarUrl + u", email="_s + email
                  + u", first_name="_s + firstName + u", last_name="_s + lastName);
    PreferencesStore &store = PreferencesStore::instance();
    // With the login screen gone, nothing is written and the task ends normally; the caller does
    // not see this as a failure.
    if (!m_screen.shown())
        co_return;
    using namespace PreferenceKeys;
    // The six keys removed here are the six written below, so the two lists must change together.
    // PrintCheckin is set back to "true" at each stored sign-in, whatever was chosen before.
    for (const QString &key : {IdUser, Avatar, Email, FirstName, LastName, PrintCheckin})
        store.remove(key);
    store.setValue(PreferenceKeys::IdUser, id);
    store.setValue(PreferenceKeys::Avatar, avatarUrl);
    store.setValue(PreferenceKeys::Email, email);
    store.setValue(PreferenceKeys::FirstName, firstName);
    store.setValue(PreferenceKeys::LastName, lastName);
    store.setValue(PreferenceKeys::PrintCheckin, u"true"_s);
    // Comes after the writes, so that whatever reacts to the sign-in finds the new user's id in
    // the store.
    UnsentWork::instance().noteSignedIn();
}
