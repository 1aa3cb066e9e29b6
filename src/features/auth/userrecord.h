#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// The answer of the e-mail check; only its presence and account_status drive behaviour.
struct EmailCheckResult
{
    QString email;
    QString firstName;
    QString provider;
    QString accountStatus;

    static EmailCheckResult fromJson(const QJsonObject &json);
    QString toString() const;
};

struct UserAddress
{
    QString name, zipCode, street, number, complement, city, state, country;
};

// The signed-in user as the backend returns it from either sign-in.
struct UserRecord
{
    QString id;
    QString email;
    QString firstName;
    QString lastName;
    QString cpf;
    QString identityDocumentNumber;
    QString phoneNumber;
    QString company;
    QString avatarUrl; // empty when the user has no avatar
    QList<UserAddress> addresses;

    // Throws AppError when a required member (id, email, first_name, last_name) is missing or not text.
    static UserRecord fromJson(const QJsonObject &json);
    QString toString() const;
};
