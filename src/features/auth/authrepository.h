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
// cookies, and, when the screen that asked is still shown, starts over at the start screen. Check-ins
// still waiting for the backend and the refused list stay: nobody was asked about them, and the
// account that took them sends them at its next sign-in. A failed sign-out request stops the sequence
// and reaches the caller; nothing is cleared then.
QCoro::Task<> endSession(QPointer<QObject> screen);

// What a sign-out does with the signed-in account's check-ins that still wait for the backend.
enum class WaitingWork {
    Keep,  // nobody was asked: they stay for the account's next sign-in
    LetGo, // the operator agreed to leave them unsent
};

// Forgets the signed-in user, the print settings and the participant caches. The waiting check-ins
// of other accounts always stay; the signed-in account's stay or go as asked.
void forgetSignedInUser(WaitingWork work);

// Tells the backend, then forgets the user (as forgetSignedInUser) and the cookies. A refused or
// failed request reaches the caller and clears nothing.
QCoro::Task<> signOutAndForget(WaitingWork work);

} // namespace AuthRepository
