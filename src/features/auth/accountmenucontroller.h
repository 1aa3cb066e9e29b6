#pragma once

#include "core/screenguard.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

// The account holder behind the account menu: the pages the menu opens and the sign-out it runs.
// The menu shows no progress of the sign-out; its outcome is kept in signOutState/signOutMessage.
class AccountMenuController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(SignOutState signOutState READ signOutState NOTIFY signOutChanged)
    Q_PROPERTY(QString signOutMessage READ signOutMessage NOTIFY signOutChanged)
    // Check-ins taken without the backend that have not reached it yet: signing out would lose them.
    Q_PROPERTY(int unsentCheckins READ unsentCheckins NOTIFY unsentCheckinsChanged)
    Q_PROPERTY(QString privacyPage READ privacyPage CONSTANT)
    Q_PROPERTY(QString termsPage READ termsPage CONSTANT)
    Q_PROPERTY(QString closeAccountPage READ closeAccountPage CONSTANT)
    Q_PROPERTY(QString supportChat READ supportChat CONSTANT)

public:
    enum SignOutState { SignOutIdle, SignOutBusy, SignedOut, SignOutFailed };
    Q_ENUM(SignOutState)

    explicit AccountMenuController(QObject *parent = nullptr);

    QObject *screen() const { return m_screen.screen(); }
    void setScreen(QObject *screen);
    SignOutState signOutState() const { return m_signOutState; }
    QString signOutMessage() const { return m_signOutMessage; }

    static QString privacyPage();
    static QString termsPage();
    static QString closeAccountPage();
    static QString supportChat();

    int unsentCheckins() const;

    // Tells the backend, then forgets the user, the print settings, the participant caches and the
    // cookies and starts over at the start screen. A refused or failed request clears nothing.
    Q_INVOKABLE void signOut();
    QCoro::Task<> signOutTask();

Q_SIGNALS:
    void screenChanged();
    void signOutChanged();
    void unsentCheckinsChanged();
    // The menu is to close (after a sign-out).
    void closeRequested();

private:
    void setSignOutState(SignOutState state, const QString &message = {});

    ScreenGuard m_screen;
    SignOutState m_signOutState = SignOutIdle;
    QString m_signOutMessage;
};
