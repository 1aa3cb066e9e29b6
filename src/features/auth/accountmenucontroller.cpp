/*
 * Runs the sign-out of the account menu and gives the menu its page addresses and the count of
 * unsent check-ins. signOut() starts signOutTask() detached; the task moves the state from busy to
 * signed out or failed, and each move is announced through setSignOutState().
 */
#include "accountmenucontroller.h"

#include "authrepository.h"
#include "core/apperror.h"
#include "core/attempt.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/unsentwork.h"
#include "core/zone.h"
#include "ui/navigator.h"
#include "ui/urlopener.h"

using namespace Qt::StringLiterals;

AccountMenuController::AccountMenuController(QObject *parent) : QObject(parent)
{
    connect(&UnsentWork::instance(), &UnsentWork::countChanged, this, &AccountMenuController::unsentCheckinsChanged);
}

void AccountMenuController::setScreen(QObject *screen)
{
    if (m_screen.setScreen(screen))
        Q_EMIT screenChanged();
}

QString AccountMenuController::privacyPage()
{
    return UrlOpener::makerPage(u"/l/politica-de-privacidade"_s);
}

QString AccountMenuController::termsPage()
{
    return UrlOpener::makerPage(u"/l/politica-de-privacidade-termos-de-uso-e-servicos/"_s);
}

QString AccountMenuController::closeAccountPage()
{
    return UrlOpener::makerPage(u"/l/exclusao-de-contas"_s);
}

QString AccountMenuController::supportChat()
{
    return QStringLiteral(ORVO_SUPPORT_CHAT);
}

void AccountMenuController::setSignOutState(SignOutState state, const QString &message)
{
    m_signOutState = state;
    m_signOutMessage = message;
    Q_EMIT signOutChanged();
}

int AccountMenuController::unsentCheckins() const
{
    return UnsentWork::instance().count();
}

void AccountMenuController::signOut()
{
    Zone::detach(signOutTask());
}

QCoro::Task<> AccountMenuController::signOutTask()
{
    // The menu may be destroyed while the request runs. The sign-out still finishes then, but
    // after the wait no member may be touched unless self is still set.
    QPointer<AccountMenuController> self(this);
    setSignOutState(SignOutBusy);
    // attempt() turns an exception into a value, so a refused sign-out ends in SignOutFailed
    // instead of leaving the state busy and reaching the zone's handler.
    const Attempt<void> signedOut =
        co_await attempt(AuthRepository::signOutAndForget(AuthRepository::WaitingWork::LetGo));
    if (!self)
        co_return;
    if (!signedOut) {
        DevLog::write(signedOut.failureText());
        setSignOutState(SignOutFailed, u"Erro ao realizar logout: "_s + signedOut.failureText());
        co_return;
    }
    setSignOutState(SignedOut);
    Q_EMIT closeRequested();
    if (m_screen.shown())
        Navigator::appNavigatorKey()->resetToStart();
}
