#pragma once

#include <QObject>
#include <QQmlEngine>

// The signed-in user as the account chip and the account menu show it, read from the preferences
// once per read().
class StoredUser : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString firstName READ firstName NOTIFY changed)
    Q_PROPERTY(QString lastName READ lastName NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    // First name, a blank and last name, as typed (a missing last name leaves the blank).
    Q_PROPERTY(QString fullName READ fullName NOTIFY changed)

public:
    explicit StoredUser(QObject *parent = nullptr);

    Q_INVOKABLE void read();

    bool loaded() const { return m_loaded; }
    QString firstName() const { return m_firstName; }
    QString lastName() const { return m_lastName; }
    QString email() const { return m_email; }
    QString avatarUrl() const { return m_avatarUrl; }
    QString initials() const { return initialsOf(m_firstName + u' ' + m_lastName); }
    // The first name, or "Usuário" when there is none.
    QString displayName() const;
    QString fullName() const { return m_firstName + u' ' + m_lastName; }

    // First letters of the first two words of the trimmed name, upper-cased.
    static QString initialsOf(const QString &fullName);

Q_SIGNALS:
    void changed();

private:
    bool m_loaded = false;
    QString m_firstName;
    QString m_lastName;
    QString m_email;
    QString m_avatarUrl;
};
