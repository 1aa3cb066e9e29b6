#pragma once

#include "userrecord.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

// The backend requests of sign-in and session, and the sign-out sequence.
namespace AuthRepository {

// Throws AppError with the operator's message when the address may not sign in.
QCoro::Task<EmailCheckResult> checkEmail(QString email);

// Nothing when the backend answered without a user; throws AppError otherwise.
QCoro::Task<std::optional<UserRecord>> signIn(QString email, QString password);

// Whether the stored user's session is still accepted. Never throws.
QCoro::Task<bool> validateSession(QString userId);

// What the backend said of the stored user's session: accepted, turned down, or nothing that can be
// read as either (the request failed on the way, or the answer was not a GraphQL answer). Only a
// turned-down session ends the operator's session; a flaky network must not wipe the stored user and
// the participant caches. Never throws.
enum class SessionCheck { Accepted, Rejected, Unknown };
QCoro::Task<SessionCheck> checkSession(QString userId);

// Throws AppError("Erro ao realizar o logout") when the backend does not confirm.
QCoro::Task<bool> requestSignOut();

// Signs out for a missing or rejected session: tells the backend, clears the preferences and the
// cookies, and, when the screen that asked is still shown, starts over at the start screen. A failed
// sign-out request stops the sequence and reaches the caller; nothing is cleared then.
QCoro::Task<> endSession(QPointer<QObject> screen);

// Tells the backend, then forgets the user, the print settings, the participant caches and the
// cookies. A refused or failed request reaches the caller and clears nothing.
QCoro::Task<> signOutAndForget();

} // namespace AuthRepository
