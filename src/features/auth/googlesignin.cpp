/*
 * Provides the steps of a Google sign-in that need no login screen. redirectUri and newState
 * supply values for authorizationUrl, which builds the address the browser opens. The one-time
 * code then goes to signIn, together with a redirect address, and comes back as a UserRecord read
 * from a GraphQL mutation. page renders the closing browser page from the asset folder, and
 * bringForward puts the application's window back in front. The functions share no state, and
 * their failures are raised as AppError.
 */
#include "googlesignin.h"

#include "core/apperror.h"
#include "core/backend/graphqldocument.h"
#include "core/backend/graphqlgateway.h"
#include "core/diagnostics/locallog.h"
#include "core/platform/nativewindow.h"
#include "ui/assets.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QWindow>

#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Form encoding of one query value: unreserved characters stay, a blank becomes '+', every other
// byte of the UTF-8 text is percent-encoded.
QString formEncoded(const QString &value)
{
    // The blank is excluded from percent-encoding so that it can be swapped for '+' afterwards. A
    // real '+' has become %2B by then, so the two stay distinct: "a b+c" turns into "a b%2Bc" and
    // then "a+b%2Bc".
    return QString::fromLatin1(value.toUtf8().toPercentEncoding(" ").replace(' ', '+'));
}

QByteArray readAsset(const QString &relativePath)
{
    QFile file(QDir(Assets::dir()).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(u"Arquivo da página de login ausente: "_s + relativePath);
    return file.readAll();
}

// The parameters are taken by value because the coroutine may suspend at the mutation, and a
// reference could outlive the caller's string.
QCoro::Task<UserRecord> signInRequest(QString code, QString redirectUri)
{
    DataSource source(GraphQLGateway::Kind::SignIn);
    source.init();
    QJsonObject variables;
    variables.insert(u"provider"_s, u"GOOGLE"_s);
    variables.insert(u"auth_code"_s, code);
    variables.insert(u"redirect_uri"_s, redirectUri);
    const GraphQLResult result = co_await source.mutate(graphqlDocument(u"auth/oauthSignInMutation"_s), variables);

    // An answer without an exception is still checked: when there is no data, or sign_in_oauth is
    // missing or null, no object is found and an AppError is raised instead of returning an empty
    // user.
    if (!result.hasException()) {
        const QJsonValue user = result.data.value(u"sign_in_oauth"_s);
        if (!result.hasData || !user.isObject())
            throw AppError(u"Resposta sem usuário no login com Google"_s);
        co_return UserRecord::fromJson(user.toObject());
    }
    // A network failure gets an extra entry in the local log; after that, both kinds of failure
    // leave through the same throw.
    if (result.networkFailure)
        LocalLog::write(u"ERRO DE REDE AO FAZER SIGN-IN COM GOOGLE:\n"_s + *result.networkFailure);
    throw AppError(result.exceptionText());
}

} // namespace

QString GoogleSignIn::redirectUri(quint16 port)
{
    return u"http://localhost:"_s + QString::number(port);
}

QString GoogleSignIn::authorizationUrl(const QString &endpoint, const QString &clientId, const QString &redirectUri,
                                       const QString &state)
{
    const std::array<std::pair<QString, QString>, 7> parameters = {{
        {u"client_id"_s, clientId},
        {u"redirect_uri"_s, redirectUri},
        {u"response_type"_s, u"code"_s},
        {u"scope"_s, u"email profile openid"_s},
        {u"access_type"_s, u"offline"_s},
        {u"prompt"_s, u"consent"_s},
        {u"state"_s, state},
    }};
    QStringList pairs;
    // Only the values are encoded, since the names are plain ASCII literals. The scope, for
    // example, becomes scope=email+profile+openid.
    for (const auto &[name, value] : parameters)
        pairs.append(name + u'=' + formEncoded(value));
    return endpoint + u'?' + pairs.join(u'&');
}

QString GoogleSignIn::newState()
{
    // Eight 32-bit words give 32 bytes, which Base64 turns into 44 characters, or 43 without the
    // trailing '='. The URL alphabet uses '-' and '_', which formEncoded leaves as they are, so
    // the value looks the same in the address as here.
    std::array<quint32, 8> words;
    QRandomGenerator::system()->generate(words.begin(), words.end());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), sizeof(words));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QCoro::Task<UserRecord> GoogleSignIn::signIn(QString code, QString redirectUri)
{
    // Whatever signInRequest throws is turned into an AppError, so callers meet a single type.
    // Success leaves through co_return, so failure is always filled when the final throw is
    // reached.
    std::optional<AppError> failure;
    try {
        co_return co_await signInRequest(std::move(code), std::move(redirectUri));
    } catch (...) {
        failure.emplace(describeException(std::current_exception()));
    }
    throw *failure;
}

QByteArray GoogleSignIn::page(Page kind, const QString &email)
{
    const bool success = kind == Page::Success;
    // Placeholder and image, in the order they are filled in.
    const std::array<std::pair<QString, QString>, 8> images = {{
        {u"{{IMAGE_BASE64}}"_s, success ? u"success.png"_s : u"imgeerror.png"_s},
        {u"{{IMAGE_LOGO_BASE64}}"_s, u"orvologo.png"_s},
        {u"{{IMAGE_LOGO_BASE_RODAPE64}}"_s, u"orvologorodape.png"_s},
        {u"{{IMAGE_CHECK_BASE64}}"_s, success ? u"iconsuccess.png"_s : u"error.png"_s},
        {u"{{IMAGE_FACEBOOK_BASE64}}"_s, u"facebook.png"_s},
        {u"{{IMAGE_INSTAGRAM_BASE64}}"_s, u"instagram.png"_s},
        {u"{{IMAGE_LINKEDIN_BASE64}}"_s, u"linkedin.png"_s},
        {u"{{IMAGE_X_BASE64}}"_s, u"x.png"_s},
    }};
    QString text = QString::fromUtf8(readAsset(success ? u"html/success.html"_s : u"html/error.html"_s));
    // A placeholder the template does not use is skipped before its image is read, so a missing
    // image matters only to a page that shows it. The e-mail goes in after this loop, so
    // placeholder text inside an address is not expanded into an image.
    for (const auto &[placeholder, image] : images) {
        if (!text.contains(placeholder))
            continue;
        const QString uri = u"data:image/png;base64,"_s + QString::fromLatin1(readAsset(u"html/"_s + image).toBase64());
        text.replace(placeholder, uri);
    }
    // The address comes from the backend: it is text on the page, never markup.
    if (success)
        text.replace(u"{{USER_EMAIL}}"_s, email.toHtmlEscaped());
    return text.toUtf8();
}

void GoogleSignIn::bringForward(QWindow *window)
{
    if (!window)
        throw AppError(u"janela do aplicativo indisponível"_s);
    // Only the minimised bit is cleared; a window minimised while maximised keeps its maximised
    // bit.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->requestActivate();
    window->showNormal();
    // The last of the state calls decides the result: the window ends maximised, whatever size it
    // had before.
    window->showMaximized();
    NativeWindow::bringToFront(window);
}
