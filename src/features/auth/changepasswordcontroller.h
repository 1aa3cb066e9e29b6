#pragma once

#include "core/screenguard.h"
#include "ui/dialogs.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

// The change-password screen's state: the three texts as typed, whether each is masked, whether
// the new password and its confirmation differ, and the outcome of "Salvar". A changed password
// signs the operator out, so the next sign-in uses it.
class ChangePasswordController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject *screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QString currentPassword MEMBER m_currentPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword MEMBER m_newPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation MEMBER m_confirmation NOTIFY fieldsChanged)
    Q_PROPERTY(bool mismatch READ mismatch NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    // Check-ins of this account still waiting for the backend: the sign-out after a change would let
    // them go, so the screen asks first.
    Q_PROPERTY(int unsentCheckins READ unsentCheckins NOTIFY unsentCheckinsChanged)

public:
    explicit ChangePasswordController(QObject *parent = nullptr);

    QObject *screen() const { return m_screen.screen(); }
    void setScreen(QObject *screen);
    // Set exactly when the new password and its confirmation differ.
    bool mismatch() const { return m_newPassword != m_confirmation; }
    bool busy() const { return m_busy; }
    QString errorMessage() const { return m_errorMessage; }
    int unsentCheckins() const;

    Q_INVOKABLE void save();
    QCoro::Task<> saveTask();

    static inline const QString ChangedNotice = QStringLiteral("Senha alterada com sucesso!");

Q_SIGNALS:
    void screenChanged();
    void fieldsChanged();
    void stateChanged();
    void unsentCheckinsChanged();
    // The screen empties its three fields.
    void clearFields();
    // What the operator is to see: the notice of a changed password.
    void message(const OperatorMessage &message);

private:
    ScreenGuard m_screen;
    QString m_currentPassword;
    QString m_newPassword;
    QString m_confirmation;
    bool m_busy = false;
    QString m_errorMessage;
};
