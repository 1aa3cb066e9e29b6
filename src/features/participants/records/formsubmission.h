#pragma once

#include <QJsonObject>
#include <QString>

class JsonTextWriter;

// The registration form a ticket buyer filled: which data it asked for and its terms of use. The
// backend nests the flags under `form`; the JSON form keeps them all at the top level.
struct FormSubmission
{
    QString id;
    bool requestAddress = false;
    bool requestBirthday = false;
    bool requestCnpj = false;
    bool requestCompany = false;
    bool requestCpf = false;
    bool requestEmail = false;
    bool requestGender = false;
    bool requestIdentityDocumentNumber = false;
    bool requestJobTitle = false;
    bool requestPhoneNumber = false;
    QString termsOfUse;

    // Reads the backend's shape (flags inside `form`). Throws AppError on a member of the wrong type.
    static FormSubmission fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    void writeJson(JsonTextWriter &writer) const;

    friend bool operator==(const FormSubmission &, const FormSubmission &) = default;
};
