// The Google half of LoginController: the browser consent, the loopback server that receives the
// redirect, and the way home. Kept beside the password sign-in so that each reads on its own.
#include "logincontroller.h"

#include "core/apperror.h"
#include "core/backend/graphqlgateway.h"
#include "core/config/environment.h"
#include "core/diagnostics/activitytrail.h"
#include "core/diagnostics/devlog.h"
#include "core/diagnostics/locallog.h"
#include "core/diagnostics/webhookreporter.h"
#include "core/zone.h"
#include "googletrace.h"
#include "loopbackserver.h"
#include "ui/navigator.h"
#include "ui/urlopener.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString timestamp()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

// The window the login screen is drawn in, or else the application's own window.
QWindow *appWindow(QObject *screen)
{
    // An item that is not part of a scene has no window; the search then falls back to the first
    // top-level Qt Quick window and passes over other kinds. The result is null when there is
    // none, which bringForward answers with an AppError.
    if (auto *item = qobject_cast<QQuickItem *>(screen); item && item->window())
        return item->window();
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (qobject_cast<QQuickWindow *>(window))
            return window;
    }
    return nullptr;
}

} // namespace

LoginController::~LoginController()
{
    // The port is given back with the screen; the waiting attempt ends without a code.
    if (m_callbackServer)
        m_callbackServer->close();
}

// Null when no attempt has a server, and also once the server has been destroyed, because the
// member is a QPointer that does not own it.
LoopbackServer *LoginController::callbackServer() const
{
    return m_callbackServer;
}

void LoginController::googleButtonPressed()
{
    if (LocalLog::isEnabled())
        ActivityTrail::noteAction(u"Clicou no botão Google Login"_s);
}

void LoginController::signInWithGoogle()
{
    // Returns without waiting for the attempt, which can last as long as the user spends in the
    // browser.
    Zone::detach(signInWithGoogleTask());
}

QCoro::Task<> LoginController::signInWithGoogleTask()
{
    // The attempt may outlive the controller. Members are used directly only up to the first
    // co_await; after it, every access goes through self, and a new step after a wait must do the
    // same.
    QPointer<LoginController> self(this);
    setEmailField(QString());
    setPasswordField(QString());
    // The flag has no setter, so its change signal is emitted by hand, and only when the value
    // really changes.
    if (m_emailLocked) {
        m_emailLocked = false;
        Q_EMIT emailLockedChanged();
    }
    DevLog::write(u"[GoogleLogin] Iniciando processo de login com Google"_s);
    if (LocalLog::isEnabled()) {
        ActivityTrail::noteAction(u"Google Login: iniciando fluxo de autenticação"_s);
        // Sent detached, so the browser does not have to wait for the webhook.
        WebhookReporter::reportDetached(u"🔄 Google Login: Fluxo Iniciado"_s,
                                        u"O usuário clicou no botão e o processo de autenticação começou."_s,
                                        LogType::Info);
    }

    // Both variables live outside the try block because co_await is not allowed in a catch
    // handler. The handler only keeps the text, and the reporting that has to wait runs after it.
    QString failure;
    bool browserOpened = false;
    try {
        // Sends nothing: initialised for its gateway, which reads the cookie folder again, so a folder
        // out of reach fails here, before a browser goes to the consent page.
        DataSource source(GraphQLGateway::Kind::SignIn);
        source.init();
        DevLog::write(u"[GoogleLogin] DataSource inicializado"_s);
        ActivityTrail::noteAction(u"Google Login: DataSource inicializado"_s);

        const Environment &environment = Environment::instance();
        // One fresh value per attempt goes both into the consent address and to listenForAuthCode,
        // so the redirect can be matched with the attempt that asked for it.
        const QString state = GoogleSignIn::newState();
        const QString url = GoogleSignIn::authorizationUrl(environment.googleAuthUrl(), environment.googleClientId(),
                                                           GoogleSignIn::redirectUri(m_googleLoopback.port), state);
        DevLog::write(u"[GoogleLogin] URL de autenticação montada: "_s + url);
        ActivityTrail::noteAction(u"Google Login: URL de autenticação montada"_s);

        // The consent page sends the code to whoever answers on the port, so both loopback addresses
        // are ours before a browser goes there; when another program holds either, no browser opens.
        OwnedLoopbackServer server = openCallbackServer();
        DevLog::write(u"[GoogleLogin] Tentando abrir navegador..."_s);
        ActivityTrail::noteAction(u"Google Login: tentando abrir o navegador padrão"_s);
        // The port is given back before the report is awaited, so it is not held while the webhook
        // is contacted. The throw then ends in the catch below with browserOpened still false,
        // which leads to the general failure trace and to browserNotOpened.
        if (!UrlOpener::instance()->tryOpen(url)) {
            closeCallbackServer(self, server.get());
            DevLog::write(u"[GoogleLogin] Falha ao abrir o navegador"_s);
            ActivityTrail::noteAction(u"Google Login: falha ao abrir o navegador"_s);
            co_await WebhookReporter::report(u"🔴 Google Login: Falha ao abrir navegador"_s,
                                             u"Não foi possível abrir o navegador para autenticação Google."_s,
                                             LogType::Error);
            throw AppError(u"Não foi possível abrir o navegador."_s);
        }
        // From here on a failure no longer emits browserNotOpened, because a consent page may be
        // open in the browser.
        browserOpened = true;
        DevLog::write(u"[GoogleLogin] Navegador aberto com sucesso"_s);
        ActivityTrail::noteAction(u"Google Login: navegador aberto com sucesso"_s);
        ActivityTrail::noteAction(u"Google Login: navegador aberto, aguardando código OAuth"_s);
        DevLog::write(u"[GoogleLogin] Aguardando código de autenticação..."_s);

        // Ownership of the server moves to the listener, so the local variable must not be used
        // after this call.
        const std::optional<QString> code = co_await listenForAuthCode(std::move(server), state);
        // No code and an empty code are treated alike, as a cancelled login: a warning is reported
        // and the screen gets its own message, without the error trace. If the controller is gone
        // by now, the report is still sent but no state is set.
        if (!code || code->isEmpty()) {
            DevLog::write(u"[GoogleLogin] Código de autenticação ausente ou cancelado pelo usuário."_s);
            ActivityTrail::noteAction(u"Google Login: cancelado pelo usuário (sem código)"_s);
            co_await WebhookReporter::report(u"⚠️ Google Login: Cancelado pelo usuário"_s,
                                             u"O usuário cancelou ou não completou o fluxo de login com Google."_s,
                                             LogType::Warning);
            if (self)
                self->setState(LoginFailed, u"Login cancelado pelo usuário."_s);
            co_return;
        }

        // The user is stored by now; what is left is the way home.
        const QDateTime received = QDateTime::currentDateTime();
        DevLog::write(u"[GoogleLogin] ["_s + received.toString(Qt::ISODateWithMs)
                      + u"] Código recebido. Verificando appNavigatorKey..."_s);
        Navigator *navigator = Navigator::appNavigatorKey();
        // Used only for the log line; the move to HomePage takes place whether or not the login
        // screen is still shown.
        const bool shown = self && self->m_screen.shown();
        DevLog::write(u"[GoogleLogin] appNavigatorKey: Navigator(tela atual: "_s
                      + QString::number(navigator->currentScreen()) + u"), tela de login montada: "_s
                      + (shown ? u"sim"_s : u"não"_s));
        ActivityTrail::noteAction(u"Google Login: autenticação concluída, redirecionando para HomePage"_s);

        // The global navigator lives for the whole process, so it is always there to take us home.
        const QPointer<QWindow> window = appWindow(self ? self->screen() : nullptr);
        DevLog::write(u"[GoogleLogin] ["_s + timestamp()
                      + u"] Substituindo a tela atual por HomePage pelo navegador global (appNavigatorKey)"_s);
        // The window has to be looked up before this call, while the login screen can still lead
        // to it; replacing the screen may remove that item. The QPointer covers the window itself
        // going away.
        navigator->replaceWith(Navigator::HomePage);
        const QDateTime replaced = QDateTime::currentDateTime();
        DevLog::write(u"[GoogleLogin] ["_s + replaced.toString(Qt::ISODateWithMs)
                      + u"] Substituição por HomePage solicitada"_s);
        // The user is already signed in, so a window that cannot be raised is only logged. Without
        // this inner handler the failure would reach the outer one and be shown as a failed login.
        try {
            GoogleSignIn::bringForward(window);
            DevLog::write(u"[GoogleLogin] Janela do app trazida para frente e maximizada"_s);
        } catch (...) {
            DevLog::write(u"[GoogleLogin] Aviso: não foi possível focar/maximizar a janela: "_s
                          + describeException(std::current_exception()));
        }
        if (LocalLog::isEnabled()) {
            // Milliseconds between receiving the code and requesting HomePage: from 12:00:00.100
            // to 12:00:00.135 the report says 35ms. Raising the window is not counted, since
            // replaced was taken before it.
            const qint64 elapsed = received.msecsTo(replaced);
            co_await WebhookReporter::report(
                u"✅ Google Login: Navegação para HomePage executada"_s,
                u"A troca da tela de login por HomePage foi solicitada pelo navegador global (appNavigatorKey).\n"_s
                    + u"Tempo recebimento→navegação: "_s + QString::number(elapsed) + u"ms"_s,
                LogType::Info);
        }
        co_return;
    } catch (...) {
        failure = describeException(std::current_exception());
    }

    // The failure's own words go to the logs and the report, while the screen gets only the fixed
    // sentence set at the end.
    GoogleFailureTrace trace;
    trace.devLogLines = {u"[GoogleLogin][Erro] "_s + failure, u"[GoogleLogin][StackTrace] "_s + GoogleNoStack};
    trace.trail = u"Google Login: erro inesperado no fluxo OAuth"_s;
    trace.localLogHeading = u"Erro no signInWithGoogle"_s;
    trace.detail = failure;
    trace.reportTitle = u"🔴 Google Login: Erro inesperado"_s;
    trace.reportBody = u"Erro ao autenticar com Google.\nDetalhe: "_s + failure + u"\n\nStack:\n"_s + GoogleNoStack;
    // A report that could not be sent comes back as a value instead of being thrown, so it is
    // merely logged and the screen still learns of the original failure.
    if (const std::exception_ptr unreported = (co_await traceGoogleFailure(trace)).reportFailure)
        DevLog::write(u"[GoogleLogin][Erro] "_s + describeException(unreported));
    // The controller may have been destroyed while the trace was being sent; the logs and the
    // report are done by then, and there is no screen state left to set.
    if (!self)
        co_return;
    // The state is set before the signal, so a handler of browserNotOpened already finds
    // LoginFailed and its message.
    self->setState(LoginFailed, u"Erro ao autenticar com o Google"_s);
    if (!browserOpened)
        Q_EMIT self->browserNotOpened();
}
