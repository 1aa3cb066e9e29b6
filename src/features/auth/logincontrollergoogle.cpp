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

// The server may be the sender of the signal that resumed us, so it is never deleted in place.
struct DeleteLater
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

// C++ keeps no stack trace with an exception; reports carry the same placeholder as elsewhere.
const QString NoStack = u"null"_s;

QString timestamp()
{
    return QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
}

QCoro::Task<> pause(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

// The window the login screen is drawn in, or else the application's own window.
QWindow *appWindow(QObject *screen)
{
    if (auto *item = qobject_cast<QQuickItem *>(screen); item && item->window())
        return item->window();
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (qobject_cast<QQuickWindow *>(window))
            return window;
    }
    return nullptr;
}

void sendPage(const LoopbackServer::Request &request, GoogleSignIn::Page kind, const QString &email,
              const QString &logPrefix)
{
    const QByteArray body = GoogleSignIn::page(kind, email);
    LoopbackServer::answer(request, 200, "OK", "text/html; charset=utf-8", body);
    DevLog::write(logPrefix + QString::number(body.size()) + u" bytes)"_s);
}

// One redirect: refused without a code or with a state other than ours, otherwise the code is
// exchanged at the backend and the user stored. Answers the browser either way; throws on failure.
QCoro::Task<std::optional<QString>> answerRedirect(QPointer<LoginController> self, LoopbackServer::Request request,
                                                   QString state, QString redirectUri)
{
    const QUrlQuery &query = request.query;
    const QString code = query.queryItemValue(u"code"_s, QUrl::FullyDecoded);
    const QString error =
        query.hasQueryItem(u"error"_s) ? query.queryItemValue(u"error"_s, QUrl::FullyDecoded) : u"null"_s;
    // A redirect we did not ask for (a page of another site sending the browser here with its own
    // code) comes without our state.
    const bool ours = query.hasQueryItem(u"state"_s) && query.queryItemValue(u"state"_s, QUrl::FullyDecoded) == state;
    if (!code.isEmpty() && !ours)
        DevLog::write(u"[AuthCode] Parâmetro state ausente ou diferente do enviado: redirecionamento recusado."_s);

    if (code.isEmpty() || !ours) {
        DevLog::write(u"[AuthCode] Login cancelado ou inválido. Erro: "_s + error);
        ActivityTrail::noteAction(u"Google Login: resposta inválida do Google — erro: "_s + error);
        co_await WebhookReporter::report(u"⚠️ Google Login: Resposta inválida do Google"_s,
                                         u"O Google retornou um erro no callback OAuth.\nErro: "_s + error,
                                         LogType::Warning);
        sendPage(request, GoogleSignIn::Page::Error, QString(), u"[AuthCode] Página de erro enviada ao navegador ("_s);
        co_return std::nullopt;
    }

    DevLog::write(u"[AuthCode] Código recebido"_s);
    ActivityTrail::noteAction(u"Google Login: código OAuth recebido do Google"_s);
    DataSource source(GraphQLGateway::Kind::SignIn);
    source.init();
    ActivityTrail::noteAction(u"Google Login: autenticando código na API (signInWithGoogle)"_s);
    const UserRecord user = co_await GoogleSignIn::signIn(code, redirectUri);
    DevLog::write(u"[AuthCode] Dados do usuário Google: "_s + user.toString());
    ActivityTrail::noteAction(u"Google Login: usuário autenticado na API — email: "_s + user.email);
    sendPage(request, GoogleSignIn::Page::Success, user.email,
             u"[AuthCode] Página de sucesso enviada ao navegador ("_s);
    DevLog::write(u"[AuthCode] Persistindo dados: id="_s + user.id + u", avatar="_s + user.avatarUrl + u", email="_s
                  + user.email + u", firstName="_s + user.firstName + u", lastName="_s + user.lastName);
    ActivityTrail::noteAction(u"Google Login: gravando dados do usuário nas preferências"_s);
    if (self)
        co_await self->persistUser(user.id, user.avatarUrl, user.email, user.firstName, user.lastName);
    if (LocalLog::isEnabled()) {
        co_await WebhookReporter::report(u"✅ Google Login: Autenticação concluída"_s,
                                         u"Usuário autenticado com sucesso via Google.\nEmail: "_s + user.email
                                             + u"\nNome: "_s + user.firstName + u' ' + user.lastName,
                                         LogType::Info);
    }
    ActivityTrail::noteAction(u"Google Login: dados persistidos, retornando código para signInWithGoogle()"_s);
    co_return code;
}

} // namespace

LoginController::~LoginController()
{
    // The port is given back with the screen; the waiting attempt ends without a code.
    if (m_callbackServer)
        m_callbackServer->close();
}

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
    Zone::detach(signInWithGoogleAsync());
}

QCoro::Task<> LoginController::signInWithGoogleAsync()
{
    QPointer<LoginController> self(this);
    setEmailField(QString());
    setPasswordField(QString());
    if (m_emailLocked) {
        m_emailLocked = false;
        Q_EMIT emailLockedChanged();
    }
    DevLog::write(u"[GoogleLogin] Iniciando processo de login com Google"_s);
    if (LocalLog::isEnabled()) {
        ActivityTrail::noteAction(u"Google Login: iniciando fluxo de autenticação"_s);
        WebhookReporter::reportDetached(u"🔄 Google Login: Fluxo Iniciado"_s,
                                        u"O usuário clicou no botão e o processo de autenticação começou."_s,
                                        LogType::Info);
    }

    QString failure;
    try {
        DataSource source(GraphQLGateway::Kind::SignIn);
        source.init();
        DevLog::write(u"[GoogleLogin] DataSource inicializado"_s);
        ActivityTrail::noteAction(u"Google Login: DataSource inicializado"_s);

        const Environment &environment = Environment::instance();
        const QString state = GoogleSignIn::newState();
        const QString url = GoogleSignIn::authorizationUrl(environment.googleAuthUrl(), environment.googleClientId(),
                                                           GoogleSignIn::redirectUri(m_googleLoopback.port), state);
        DevLog::write(u"[GoogleLogin] URL de autenticação montada: "_s + url);
        ActivityTrail::noteAction(u"Google Login: URL de autenticação montada"_s);
        DevLog::write(u"[GoogleLogin] Tentando abrir navegador..."_s);
        ActivityTrail::noteAction(u"Google Login: tentando abrir o navegador padrão"_s);
        if (!UrlOpener::instance()->tryOpen(url)) {
            DevLog::write(u"[GoogleLogin] Falha ao abrir o navegador"_s);
            ActivityTrail::noteAction(u"Google Login: falha ao abrir o navegador"_s);
            co_await WebhookReporter::report(u"🔴 Google Login: Falha ao abrir navegador"_s,
                                             u"Não foi possível abrir o navegador para autenticação Google."_s,
                                             LogType::Error);
            throw AppError(u"Não foi possível abrir o navegador."_s);
        }
        DevLog::write(u"[GoogleLogin] Navegador aberto com sucesso"_s);
        ActivityTrail::noteAction(u"Google Login: navegador aberto com sucesso"_s);
        ActivityTrail::noteAction(u"Google Login: navegador aberto, aguardando código OAuth"_s);
        DevLog::write(u"[GoogleLogin] Aguardando código de autenticação..."_s);

        const std::optional<QString> code = co_await listenForAuthCode(state);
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
        const bool shown = self && self->m_screen.shown();
        DevLog::write(u"[GoogleLogin] appNavigatorKey: Navigator(tela atual: "_s
                      + QString::number(navigator->currentScreen()) + u"), tela de login montada: "_s
                      + (shown ? u"sim"_s : u"não"_s));
        ActivityTrail::noteAction(u"Google Login: autenticação concluída, redirecionando para HomePage"_s);

        // The global navigator lives for the whole process, so it is always there to take us home.
        const QPointer<QWindow> window = appWindow(self ? self->screen() : nullptr);
        DevLog::write(u"[GoogleLogin] ["_s + timestamp()
                      + u"] Substituindo a tela atual por HomePage pelo navegador global (appNavigatorKey)"_s);
        navigator->replaceWith(Navigator::HomePage);
        const QDateTime replaced = QDateTime::currentDateTime();
        DevLog::write(u"[GoogleLogin] ["_s + replaced.toString(Qt::ISODateWithMs)
                      + u"] Substituição por HomePage solicitada"_s);
        try {
            GoogleSignIn::bringForward(window);
            DevLog::write(u"[GoogleLogin] Janela do app trazida para frente e maximizada"_s);
        } catch (...) {
            DevLog::write(u"[GoogleLogin] Aviso: não foi possível focar/maximizar a janela: "_s
                          + describeException(std::current_exception()));
        }
        if (LocalLog::isEnabled()) {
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

    DevLog::write(u"[GoogleLogin][Erro] "_s + failure);
    DevLog::write(u"[GoogleLogin][StackTrace] "_s + NoStack);
    ActivityTrail::noteAction(u"Google Login: erro inesperado no fluxo OAuth"_s);
    LocalLog::write(u"Erro no signInWithGoogle:\n"_s + failure + u"\nStack:\n"_s + NoStack);
    try {
        co_await WebhookReporter::report(
            u"🔴 Google Login: Erro inesperado"_s,
            u"Erro ao autenticar com Google.\nDetalhe: "_s + failure + u"\n\nStack:\n"_s + NoStack, LogType::Error);
    } catch (...) {
        DevLog::write(u"[GoogleLogin][Erro] "_s + describeException(std::current_exception()));
    }
    if (self)
        self->setState(LoginFailed, u"Erro ao autenticar com o Google"_s);
}

QCoro::Task<std::optional<QString>> LoginController::listenForAuthCode(QString state)
{
    QPointer<LoginController> self(this);
    const GoogleSignIn::Loopback loopback = m_googleLoopback;
    const QString port = QString::number(loopback.port);
    const QString redirectUri = GoogleSignIn::redirectUri(loopback.port);
    if (m_callbackServer) {
        DevLog::write(u"[AuthCode] Fechando servidor anterior na porta "_s + port);
        m_callbackServer->close();
        m_callbackServer = nullptr;
    }
    std::unique_ptr<LoopbackServer, DeleteLater> server(new LoopbackServer);
    if (!server->listen(loopback.port))
        throw AppError(u"Não foi possível iniciar o servidor local na porta "_s + port + u": "_s
                       + server->errorString());
    m_callbackServer = server.get();
    DevLog::write(u"[AuthCode] Servidor iniciado em http://"_s + server->address() + u':'
                  + QString::number(server->port()));
    ActivityTrail::noteAction(u"Google Login: servidor HTTP local iniciado na porta "_s + port);
    if (LocalLog::isEnabled()) {
        WebhookReporter::reportDetached(u"🌐 Google Login: Servidor Local Ativo"_s,
                                        u"Aguardando retorno do Google na porta "_s + port + u"..."_s, LogType::Info);
    }

    std::optional<QString> result;
    std::exception_ptr reportFailure;
    for (;;) {
        LoopbackServer::Next next;
        QString waitFailure;
        try {
            next = co_await server->next(loopback.wait);
        } catch (...) {
            waitFailure = describeException(std::current_exception());
        }
        if (!waitFailure.isEmpty()) {
            DevLog::write(u"[AuthCode] Erro inesperado: "_s + waitFailure);
            ActivityTrail::noteAction(u"Google Login: erro inesperado no servidor HTTP local"_s);
            LocalLog::write(u"Erro no _listenForAuthCode:\n"_s + waitFailure + u"\nStack:\n"_s + NoStack);
            try {
                co_await WebhookReporter::report(u"🔴 Google Login: Erro no servidor OAuth local"_s,
                                                 u"Erro inesperado no servidor HTTP de callback.\nDetalhe: "_s
                                                     + waitFailure + u"\n\nStack:\n"_s + NoStack,
                                                 LogType::Error);
            } catch (...) {
                reportFailure = std::current_exception();
            }
            break;
        }
        if (next.outcome == LoopbackServer::Outcome::Closed)
            break;
        if (next.outcome == LoopbackServer::Outcome::TimedOut) {
            const QString timeout = u"TimeoutException: nenhuma requisição do navegador em "_s
                + QString::number(loopback.wait.count() / 1000.0) + u" s"_s;
            DevLog::write(u"[AuthCode] Tempo limite atingido. Login cancelado ou não concluído."_s);
            ActivityTrail::noteAction(u"Google Login: timeout — usuário não completou o login em 2 minutos"_s);
            LocalLog::write(u"Erro no _listenForAuthCode (Timeout):\n"_s + timeout + u"\nStack:\n"_s + NoStack);
            try {
                co_await WebhookReporter::report(
                    u"⚠️ Google Login: Timeout de autenticação"_s,
                    u"O usuário não completou o login com Google dentro de 2 minutos.\nDetalhe: "_s + timeout,
                    LogType::Warning);
            } catch (...) {
                reportFailure = std::current_exception();
            }
            break;
        }

        const LoopbackServer::Request request = next.request;
        if (request.path == u"/favicon.ico"_s) {
            LoopbackServer::answer(request, 404, "Not Found", "text/plain; charset=utf-8", "Not Found");
            continue;
        }
        QString failure;
        try {
            result = co_await answerRedirect(self, request, state, redirectUri);
        } catch (...) {
            failure = describeException(std::current_exception());
        }
        if (!failure.isEmpty()) {
            result.reset();
            DevLog::write(u"[AuthCode] CATCH INTERNO - Erro processando requisição: "_s + failure);
            DevLog::write(u"[AuthCode] StackTrace: "_s + NoStack);
            ActivityTrail::noteAction(u"Google Login: erro crítico ao processar retorno do navegador"_s);
            LocalLog::write(u"Erro interno no _listenForAuthCode:\n"_s + failure + u"\nStack:\n"_s + NoStack);
            try {
                co_await WebhookReporter::report(u"🔴 Google Login: Erro crítico no processamento local"_s,
                                                 u"Erro ao processar requisição do navegador.\nDetalhe: "_s + failure
                                                     + u"\n\nStack:\n"_s + NoStack,
                                                 LogType::Error);
            } catch (...) {
                DevLog::write(u"[AuthCode] "_s + describeException(std::current_exception()));
            }
            try {
                sendPage(request, GoogleSignIn::Page::Error, QString(),
                         u"[AuthCode] Página de erro enviada após exceção interna ("_s);
            } catch (...) {
                DevLog::write(u"[AuthCode] Não foi possível enviar página de erro: "_s
                              + describeException(std::current_exception()));
            }
        }
        break;
    }

    // The pause lets the answer reach the browser before its connection is dropped.
    co_await pause(loopback.closePause);
    server->close();
    if (self && self->m_callbackServer == server.get())
        self->m_callbackServer = nullptr;
    DevLog::write(u"[AuthCode] Servidor fechado"_s);
    ActivityTrail::noteAction(u"Google Login: servidor HTTP local encerrado"_s);
    if (reportFailure)
        std::rethrow_exception(reportFailure);
    co_return result;
}
