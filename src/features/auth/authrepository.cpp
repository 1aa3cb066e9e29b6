/*
 * Sends the sign-in, e-mail check, session and sign-out requests, each through a DataSource of its
 * own that is initialised before use, and turns the answers into records, verdicts or AppErrors
 * worded for the operator. Sign-out runs in a fixed order: the backend confirms first, then the
 * store entries go, then the cookies. endSession() is that path with the waiting work kept,
 * followed by the return to the start screen.
 */
#include "authrepository.h"

#include "core/apperror.h"
#include "core/backend/graphqldocument.h"
#include "core/backend/graphqlgateway.h"
#include "core/diagnostics/devlog.h"
#include "core/diagnostics/locallog.h"
#include "core/storage/preferencesstore.h"
#include "core/storage/unsentwork.h"
#include "ui/navigator.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// (GCC 12 miscompiles braced initialiser lists inside coroutines, so variables are built here.)
QJsonObject variables(const QString &name, const QJsonValue &value)
{
    QJsonObject object;
    object.insert(name, value);
    return object;
}

// Tells three outcomes apart: a user record, an empty optional when the answer has no sign_in
// object, and an AppError. Errors inside sign_in are looked at before the record is built, since
// they arrive in an answer that has no GraphQL error.
QCoro::Task<std::optional<UserRecord>> signInRequest(QString email, QString password)
{
    DataSource source(GraphQLGateway::Kind::SignIn);
    source.init();
    QJsonObject input;
    input.insert(u"email"_s, email);
    input.insert(u"password"_s, password);
    const GraphQLResult result =
        co_await source.mutate(graphqlDocument(u"auth/signIn"_s), variables(u"input"_s, input));

    if (!result.hasException()) {
        const QJsonValue signIn = result.data.value(u"sign_in"_s);
        if (!result.hasData || !signIn.isObject())
            co_return std::nullopt;
        const QJsonObject answer = signIn.toObject();
        const QJsonValue errors = answer.value(u"errors"_s);
        if (!errors.isUndefined() && !errors.isNull()) {
            // A text entry is shown as it is, anything else as the whole list in compact JSON:
            // ["Senha incorreta"] gives Senha incorreta, [{"code":1}] gives [{"code":1}].
            const QJsonValue first = errors.toArray().at(0);
            throw AppError(first.isString()
                               ? first.toString()
                               : QString::fromUtf8(QJsonDocument(errors.toArray()).toJson(QJsonDocument::Compact)));
        }
        co_return UserRecord::fromJson(answer);
    }
    if (result.networkFailure) {
        LocalLog::write(u"ERRO DE REDE AO FAZER SIGN-IN:\n"_s + *result.networkFailure);
        throw AppError(u"Falha de conexão ao tentar fazer login."_s);
    }
    const QString message = result.errors.isEmpty() ? QString() : result.errors.first().message;
    DevLog::write(u"[SignIn][Erro] nesse aqui "_s + message);
    throw AppError(message.isEmpty() ? u"Erro ao realizar login"_s : message);
}

} // namespace

QCoro::Task<EmailCheckResult> AuthRepository::checkEmail(QString email)
{
    DataSource source(GraphQLGateway::Kind::SignIn);
    source.init();
    const GraphQLResult result =
        co_await source.query(graphqlDocument(u"auth/CheckUserProvider"_s), variables(u"email"_s, email));

    if (!result.hasException()) {
        const QJsonValue check = result.data.value(u"user_email_check"_s);
        if (!check.isObject())
            throw AppError(
                u"Este e-mail não tem autorização para acessar o PDV. Verifique se foi digitado corretamente."_s);
        const EmailCheckResult found = EmailCheckResult::fromJson(check.toObject());
        // The comparison is exact: any other status, also an empty one or "active", is turned
        // away.
        if (found.accountStatus != u"ACTIVE"_s)
            throw AppError(u"Este e-mail não tem autorização para entrar no aplicativo de PDV"_s);
        co_return found;
    }
    if (result.networkFailure) {
        LocalLog::write(u"ERRO DE REDE AO CHECAR EMAIL:\nO GraphQL falhou ao tentar conectar.\n"_s
                        + *result.networkFailure);
        throw AppError(u"Não foi possivel checar o e-mail. Verifique sua conexão."_s);
    }
    throw AppError(u"Erro ao checar e-mail"_s);
}

QCoro::Task<std::optional<UserRecord>> AuthRepository::signIn(QString email, QString password)
{
    // Every failure is wrapped once more, so its message carries the printed form of the original.
    std::optional<AppError> failure;
    try {
        co_return co_await signInRequest(std::move(email), std::move(password));
    } catch (...) {
        const QString text = describeException(std::current_exception());
        DevLog::write(u"[SignIn][Erro] nesse outro aqui  "_s + text);
        failure.emplace(text);
    }
    throw *failure;
}

QCoro::Task<bool> AuthRepository::validateSession(QString userId)
{
    QCoro::Task<SessionCheck> checking = checkSession(std::move(userId));
    const SessionCheck check = co_await std::move(checking);
    // Unknown gives false too, so a caller that must tell a network failure from a turned-down
    // session needs checkSession().
    co_return check == SessionCheck::Accepted;
}

// Reads the verdict in steps. With data {"user":{"id":"7"}} the session is Accepted; a null or
// missing id, or a null or missing user, is Rejected; a user of another kind, say "user":"x", is
// Unknown. A network failure is settled before all of these, as there is no answer to read then.
QCoro::Task<AuthRepository::SessionCheck> AuthRepository::checkSession(QString userId)
{
    try {
        DataSource source(GraphQLGateway::Kind::SessionValidation);
        try {
            source.init();
        } catch (...) {
            DevLog::write(u"Erro ao validar sessão"_s, describeException(std::current_exception()));
            co_return SessionCheck::Rejected;
        }
        const GraphQLResult result =
            co_await source.query(graphqlDocument(u"auth/ValidateUser"_s), variables(u"userID"_s, userId));
        if (result.networkFailure) {
            DevLog::write(u"[Session] Sessão não verificada: "_s + *result.networkFailure);
            co_return SessionCheck::Unknown;
        }
        // The user's id in the data is the backend's word that the session stands, whatever else the
        // answer carries beside it (a warning about a deprecated field, say).
        const QJsonValue user = result.data.value(u"user"_s);
        if (user.isObject()) {
            const QJsonValue id = user.toObject().value(u"id"_s);
            co_return id.isNull() || id.isUndefined() ? SessionCheck::Rejected : SessionCheck::Accepted;
        }
        if (result.hasData && !user.isNull() && !user.isUndefined()) {
            DevLog::write(u"[Session] Sessão não verificada: resposta sem usuário legível"_s);
            co_return SessionCheck::Unknown;
        }
        co_return SessionCheck::Rejected;
    } catch (...) {
        co_return SessionCheck::Rejected;
    }
}

QCoro::Task<bool> AuthRepository::requestSignOut()
{
    // An error in the answer and an exception end alike, in one AppError with one text. The result
    // is therefore true or a throw, never false.
    bool confirmed = false;
    try {
        DataSource source(GraphQLGateway::Kind::SignOut);
        source.init();
        const GraphQLResult result = co_await source.mutate(graphqlDocument(u"auth/sign_out"_s));
        confirmed = !result.hasException();
    } catch (...) {
        confirmed = false;
    }
    if (!confirmed)
        throw AppError(u"Erro ao realizar o logout"_s);
    co_return true;
}

void AuthRepository::forgetSignedInUser(WaitingWork work)
{
    UnsentWork &unsent = UnsentWork::instance();
    // Must come before clear(): discard() finds the account through the user id in the store,
    // which clear() removes.
    if (work == WaitingWork::LetGo)
        unsent.discard();
    QStringList kept = UnsentWork::storePrefixes();
    // clear() takes prefixes, and a whole key is a prefix of itself, so this entry stays.
    if (work == WaitingWork::Keep)
        kept.append(UnsentWork::refusedKey());
    PreferencesStore::instance().clear(kept);
    // After clear(), so the keeper rereads what was left and not the old entries.
    unsent.noteStoreCleared();
    // This platform has no secure key store of ours to erase.
}

QCoro::Task<> AuthRepository::signOutAndForget(WaitingWork work)
{
    co_await requestSignOut();
    forgetSignedInUser(work);
    // The other gateways re-read the (now missing) folder at their next initialisation.
    GraphQLGateway fresh;
    fresh.clearCookies();
}

QCoro::Task<> AuthRepository::endSession(QPointer<QObject> screen)
{
    co_await signOutAndForget(WaitingWork::Keep);
    // The QPointer is null once the screen was destroyed during the wait; the user is forgotten in
    // that case too, only the navigation is left out.
    if (screen)
        Navigator::appNavigatorKey()->resetToStart();
}
