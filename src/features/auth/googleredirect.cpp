// The Google sign-in's loopback redirect: the local server that waits for the browser, checks the
// redirect against the state we sent, exchanges the code at the backend and answers the browser.
#include "logincontroller.h"

#include "core/apperror.h"
#include "core/attempt.h"
#include "core/backend/graphqlgateway.h"
#include "core/diagnostics/activitytrail.h"
#include "core/diagnostics/devlog.h"
#include "core/diagnostics/locallog.h"
#include "core/diagnostics/webhookreporter.h"
#include "googletrace.h"
#include "loopbackserver.h"

#include <QCoroTimer>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The timer lives in the coroutine's frame for the length of the wait, and it is started first
// because awaiting an inactive timer returns at once. The event loop keeps running meanwhile.
QCoro::Task<> pause(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

// Error pages go out with status 200 too; only the body differs. logPrefix ends with an open
// bracket that the size closes: a body of 512 bytes logs as "... (512 bytes)".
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
    // A reference into request, which the coroutine holds by value, so it stays valid across the
    // waits below.
    const QUrlQuery &query = request.query;
    // FullyDecoded undoes the percent escapes, so 4%2F0A becomes 4/0A. A missing parameter gives
    // an empty text, which the test below treats as a cancelled sign-in.
    const QString code = query.queryItemValue(u"code"_s, QUrl::FullyDecoded);
    const QString error =
        query.hasQueryItem(u"error"_s) ? query.queryItemValue(u"error"_s, QUrl::FullyDecoded) : u"null"_s;
    // A redirect we did not ask for (a page of another site sending the browser here with its own
    // code) comes without our state.
    const bool ours = query.hasQueryItem(u"state"_s) && query.queryItemValue(u"state"_s, QUrl::FullyDecoded) == state;
    if (!code.isEmpty() && !ours)
        DevLog::write(u"[AuthCode] Parâmetro state ausente ou diferente do enviado: redirecionamento recusado."_s);

    // The code is not used on this path, and the empty result ends the sign-in without an
    // exception. The error text reads null when the redirect carried none.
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
    // The redirect address must be the one the browser was sent with, since OAuth ties a code to
    // it.
    const UserRecord user = co_await GoogleSignIn::signIn(code, redirectUri);
    DevLog::write(u"[AuthCode] Dados do usuário Google: "_s + user.toString());
    ActivityTrail::noteAction(u"Google Login: usuário autenticado na API — email: "_s + user.email);
    sendPage(request, GoogleSignIn::Page::Success, user.email,
             u"[AuthCode] Página de sucesso enviada ao navegador ("_s);
    DevLog::write(u"[AuthCode] Persistindo dados: id="_s + user.id + u", avatar="_s + user.avatarUrl + u", email="_s
                  + user.email + u", firstName="_s + user.firstName + u", lastName="_s + user.lastName);
    ActivityTrail::noteAction(u"Google Login: gravando dados do usuário nas preferências"_s);
    // The controller may be gone after the exchange; its members are reached only through self,
    // and without it nothing is stored.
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

// Starts the server for one sign-in and returns its owner. m_callbackServer is a second pointer
// without ownership, there so that a later attempt can close this server; listenForAuthCode()
// clears it through closeCallbackServer() before the owner goes.
OwnedLoopbackServer LoginController::openCallbackServer()
{
    const quint16 port = m_googleLoopback.port;
    const QString portText = QString::number(port);
    // The earlier server must let go of the port before listen() asks for it.
    if (m_callbackServer) {
        DevLog::write(u"[AuthCode] Fechando servidor anterior na porta "_s + portText);
        m_callbackServer->close();
        // Cleared before listen(), so a failure to bind leaves null and not a pointer to the
        // closed server.
        m_callbackServer = nullptr;
    }
    OwnedLoopbackServer server(new LoopbackServer);
    if (!server->listen(port))
        throw AppError(u"Não foi possível iniciar o servidor local na porta "_s + portText + u": "_s
                       + server->errorString());
    m_callbackServer = server.get();
    DevLog::write(u"[AuthCode] Servidor iniciado em http://"_s + server->address() + u':'
                  + QString::number(server->port()));
    ActivityTrail::noteAction(u"Google Login: servidor HTTP local iniciado na porta "_s + portText);
    if (LocalLog::isEnabled()) {
        WebhookReporter::reportDetached(u"🌐 Google Login: Servidor Local Ativo"_s,
                                        u"Aguardando retorno do Google na porta "_s + portText + u"..."_s,
                                        LogType::Info);
    }
    return server;
}

void LoginController::closeCallbackServer(const QPointer<LoginController> &self, LoopbackServer *server)
{
    server->close();
    // Another attempt may have opened its own server since: if server A ends after B was stored,
    // the member holds B and must stay as it is.
    if (self && self->m_callbackServer == server)
        self->m_callbackServer = nullptr;
    DevLog::write(u"[AuthCode] Servidor fechado"_s);
    ActivityTrail::noteAction(u"Google Login: servidor HTTP local encerrado"_s);
}

// Waits for the browser until one request settles the sign-in, and returns the code or nothing.
// The coroutine owns the server and copies the loopback settings before its first wait, so it can
// run to the end and close the server even if the controller is destroyed. Failures are carried as
// values because C++ allows no co_await inside a catch block and tracing a failure has to be
// awaited.
QCoro::Task<std::optional<QString>> LoginController::listenForAuthCode(OwnedLoopbackServer server, QString state)
{
    QPointer<LoginController> self(this);
    const GoogleSignIn::Loopback loopback = m_googleLoopback;
    const QString redirectUri = GoogleSignIn::redirectUri(loopback.port);

    std::optional<QString> result;
    // Holds a failure to report, kept until the server is closed and then thrown at the end.
    std::exception_ptr reportFailure;
    for (;;) {
        const Attempt<LoopbackServer::Next> waited = co_await attempt(server->next(loopback.wait));
        if (!waited) {
            const QString waitFailure = waited.failureText();
            GoogleFailureTrace trace;
            trace.devLogLines = {u"[AuthCode] Erro inesperado: "_s + waitFailure};
            trace.trail = u"Google Login: erro inesperado no servidor HTTP local"_s;
            trace.localLogHeading = u"Erro no _listenForAuthCode"_s;
            trace.detail = waitFailure;
            trace.reportTitle = u"🔴 Google Login: Erro no servidor OAuth local"_s;
            trace.reportBody = u"Erro inesperado no servidor HTTP de callback.\nDetalhe: "_s + waitFailure
                + u"\n\nStack:\n"_s + GoogleNoStack;
            reportFailure = (co_await traceGoogleFailure(trace)).reportFailure;
            break;
        }
        const LoopbackServer::Next &next = *waited;
        // A closed server, as when a newer attempt replaces it, ends the wait quietly with no code
        // and no trace.
        if (next.outcome == LoopbackServer::Outcome::Closed)
            break;
        if (next.outcome == LoopbackServer::Outcome::TimedOut) {
            // The duration is turned into seconds as a double, so 1500 ms prints as 1.5 s and
            // 120000 ms as 120 s.
            const QString timeout = u"TimeoutException: nenhuma requisição do navegador em "_s
                + QString::number(std::chrono::duration<double>(loopback.wait).count()) + u" s"_s;
            GoogleFailureTrace trace;
            trace.devLogLines = {u"[AuthCode] Tempo limite atingido. Login cancelado ou não concluído."_s};
            trace.trail = u"Google Login: timeout — usuário não completou o login em 2 minutos"_s;
            trace.localLogHeading = u"Erro no _listenForAuthCode (Timeout)"_s;
            trace.detail = timeout;
            trace.reportTitle = u"⚠️ Google Login: Timeout de autenticação"_s;
            trace.reportBody =
                u"O usuário não completou o login com Google dentro de 2 minutos.\nDetalhe: "_s + timeout;
            trace.reportType = LogType::Warning;
            reportFailure = (co_await traceGoogleFailure(trace)).reportFailure;
            break;
        }

        const LoopbackServer::Request request = next.request;
        // Browsers ask for the icon on their own. It must not count as the redirect, so the loop
        // waits again, with the full time limit.
        if (request.path == u"/favicon.ico"_s) {
            LoopbackServer::answer(request, 404, "Not Found", "text/plain; charset=utf-8", "Not Found");
            continue;
        }
        const Attempt<std::optional<QString>> answered =
            co_await attempt(answerRedirect(self, request, state, redirectUri));
        if (answered)
            result = *answered;
        if (!answered) {
            result.reset();
            const QString failure = answered.failureText();
            GoogleFailureTrace trace;
            trace.devLogLines = {u"[AuthCode] CATCH INTERNO - Erro processando requisição: "_s + failure,
                                 u"[AuthCode] StackTrace: "_s + GoogleNoStack};
            trace.trail = u"Google Login: erro crítico ao processar retorno do navegador"_s;
            trace.localLogHeading = u"Erro interno no _listenForAuthCode"_s;
            trace.detail = failure;
            trace.reportTitle = u"🔴 Google Login: Erro crítico no processamento local"_s;
            trace.reportBody = u"Erro ao processar requisição do navegador.\nDetalhe: "_s + failure + u"\n\nStack:\n"_s
                + GoogleNoStack;
            // Here a failed report is only logged: the sign-in has already failed and the caller
            // gets an empty result, whereas in the two branches above it is thrown.
            if (const std::exception_ptr unreported = (co_await traceGoogleFailure(trace)).reportFailure)
                DevLog::write(u"[AuthCode] "_s + describeException(unreported));
            // The connection may be gone by now; a throw from here would skip the pause and the
            // closing below.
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
    // Reached from each break of the loop, so the port is free again and the member no longer
    // points to the server that is destroyed with this coroutine.
    closeCallbackServer(self, server.get());
    if (reportFailure)
        std::rethrow_exception(reportFailure);
    co_return result;
}
