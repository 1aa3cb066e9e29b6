/*
 * Builds the user types from the backend's JSON and gives them a text form for logging. Members a
 * sign-in cannot do without go through requiredText(), which throws; the others fall back to an
 * empty string.
 */
#include "userrecord.h"

#include "core/apperror.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

QString requiredText(const QJsonObject &json, const QString &key)
{
    // A missing key gives an undefined value, which fails the check like null or a number does. An
    // empty string passes.
    const QJsonValue value = json.value(key);
    if (!value.isString())
        throw AppError(u"Dados do usuário inválidos: o campo '"_s + key + u"' está ausente ou não é texto."_s);
    return value.toString();
}

} // namespace

EmailCheckResult EmailCheckResult::fromJson(const QJsonObject &json)
{
    // Filled by position, so the order must follow the struct's declaration.
    return {json.value(u"email"_s).toString(), json.value(u"first_name"_s).toString(),
            json.value(u"provider"_s).toString(), json.value(u"account_status"_s).toString()};
}

QString EmailCheckResult::toString() const
{
    // Passing all values in one arg() call keeps a "%1" inside a value from being replaced in
    // turn.
    return u"EmailCheckResult(email: %1, first_name: %2, provider: %3, account_status: %4)"_s.arg(
        email, firstName, provider, accountStatus);
}

UserRecord UserRecord::fromJson(const QJsonObject &json)
{
    UserRecord user;
    user.id = requiredText(json, u"id"_s);
    user.email = requiredText(json, u"email"_s);
    user.firstName = requiredText(json, u"first_name"_s);
    user.lastName = requiredText(json, u"last_name"_s);
    user.cpf = json.value(u"cpf"_s).toString();
    user.identityDocumentNumber = json.value(u"identity_document_number"_s).toString();
    user.phoneNumber = json.value(u"phone_number"_s).toString();
    user.company = json.value(u"company"_s).toString();
    // A null or missing avatar turns into an empty object, so the chain ends in an empty string
    // without a check.
    user.avatarUrl = json.value(u"avatar"_s).toObject().value(u"original_url"_s).toString();
    const QJsonArray addresses = json.value(u"addresses"_s).toObject().value(u"nodes"_s).toArray();
    for (const auto &node : addresses) {
        const QJsonObject a = node.toObject();
        // Also by position: all eight members are QString, so a swapped pair would compile
        // unnoticed.
        user.addresses.append({a.value(u"name"_s).toString(), a.value(u"zip_code"_s).toString(),
                               a.value(u"street"_s).toString(), a.value(u"number"_s).toString(),
                               a.value(u"complement"_s).toString(), a.value(u"city"_s).toString(),
                               a.value(u"state"_s).toString(), a.value(u"country"_s).toString()});
    }
    return user;
}

QString UserRecord::toString() const
{
    // Personal documents stay out of the logs.
    return u"UserRecord(id: %1, email: %2, first_name: %3, last_name: %4, avatar: %5, addresses: %6)"_s.arg(
        id, email, firstName, lastName, avatarUrl, QString::number(addresses.size()));
}
