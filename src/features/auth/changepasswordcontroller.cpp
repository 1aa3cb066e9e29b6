#include "changepasswordcontroller.h"

#include "authrepository.h"
#include "core/apperror.h"
#include "core/storage/unsentwork.h"
#include "core/zone.h"
#include "logincontroller.h"
#include "passwordrepository.h"
#include "ui/navigator.h"

using namespace Qt::StringLiterals;

ChangePasswordController::ChangePasswordController(QObject *parent) : QObject(parent)
{
    connect(&UnsentWork::instance(), &UnsentWork::countChanged, this, &ChangePasswordController::unsentCheckinsChanged);
}

int ChangePasswordController::unsentCheckins() const
{
    return UnsentWork::instance().count();
}

void ChangePasswordController::setScreen(QObject *screen)
{
    if (m_screen.setScreen(screen))
        Q_EMIT screenChanged();
}

void ChangePasswordController::save()
{
    Zone::detach(saveTask());
}

QCoro::Task<> ChangePasswordController::saveTask()
{
    QPointer<ChangePasswordController> self(this);
    m_busy = true;
    m_errorMessage.clear();
    Q_EMIT stateChanged();

    const std::optional<QString> failure =
        co_await PasswordRepository::updatePassword(m_currentPassword, m_newPassword, m_confirmation);
    if (!self)
        co_return;
    m_busy = false;
    if (failure) {
        // The operator stays signed in with the fields as typed.
        m_errorMessage = operatorText(*failure);
        Q_EMIT stateChanged();
        co_return;
    }
    Q_EMIT stateChanged();
    if (!m_screen.shown())
        co_return;
    Q_EMIT message(OperatorMessage::success(ChangedNotice));
    Q_EMIT clearFields();
    if (!m_screen.shown())
        co_return;

    // The next sign-in must use the new password. The cookies stay; a refused sign-out reaches the
    // last-resort handler through the zone and clears nothing.
    // The operator was asked before the change when check-ins waited, as "Sair" asks.
    co_await AuthRepository::requestSignOut();
    AuthRepository::forgetSignedInUser(AuthRepository::WaitingWork::LetGo);
    if (self && m_screen.shown())
        Navigator::appNavigatorKey()->resetToStart();
}
