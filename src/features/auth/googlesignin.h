#pragma once

#include "userrecord.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>

class QWindow;

// The pieces of the Google sign-in that do not depend on the login screen: the consent address, the
// backend request that turns the one-time code into the signed-in user, and the two pages the
// browser is shown at the end.
namespace GoogleSignIn {

inline constexpr auto DefaultAuthEndpoint = "https://accounts.google.com/o/oauth2/v2/auth";

// Where the browser's redirect is received, and how long each step may take. Tests use a free port
// and short times; the product always runs with these values.
struct Loopback
{
    quint16 port = 8080;
    std::chrono::milliseconds wait{120'000};     // between two requests
    std::chrono::milliseconds closePause{3'000}; // after the answer, before the server closes
};

// "http://localhost:<port>", the redirect address registered with Google for port 8080.
QString redirectUri(quint16 port);

// The consent address: the endpoint, then client_id, redirect_uri, response_type, scope,
// access_type, prompt and state, in that order, form-encoded.
QString authorizationUrl(const QString &endpoint, const QString &clientId, const QString &redirectUri,
                         const QString &state);

// A fresh unguessable value for the state parameter of one attempt.
QString newState();

// Sends oauthSignInMutation and reads the user. Every failure is raised once more wrapped, so its
// message carries the printed form of the first one.
QCoro::Task<UserRecord> signIn(QString code, QString redirectUri);

enum class Page { Success, Error };

// The page from the asset bundle with its images inlined as data URIs and, on the success page, the
// e-mail HTML-escaped. Throws AppError when a file of the page is missing.
QByteArray page(Page kind, const QString &email = {});

// Shows, restores, maximises and focuses the window in front of the browser, without leaving it on
// top. Throws AppError when there is no window.
void bringForward(QWindow *window);

} // namespace GoogleSignIn
