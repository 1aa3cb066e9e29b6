/*
 * Sends the password change as a GraphQL mutation and boils the answer down to an optional text,
 * where no value means success. updatePassword() does the request and leaves the judging to
 * failureOf(), which looks at GraphQL errors first, then at an exception, then at the mutation's
 * own answer.
 */
#include "passwordrepository.h"

#include "core/apperror.h"
#include "core/backend/graphqldocument.h"
#include "core/backend/graphqlgateway.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

std::optional<QString> PasswordRepository::failureOf(const GraphQLResult &result)
{
    if (!result.errors.isEmpty()) {
        QStringList messages;
        for (const GraphQLError &error : result.errors) {
            // Compared with the backend's exact wording; a match replaces all other messages.
            if (error.message == u"O campo senha atual não é válido"_s)
                return u"Senha atual inválida"_s;
            messages.append(error.message);
        }
        return printedForm(messages.join(u", "_s));
    }
    if (result.hasException())
        return printedForm(u"Erro desconhecido ao alterar a senha."_s);

    const QJsonValue update = result.data.value(u"user_password_update"_s);
    if (!update.isObject())
        return printedForm(u"Resposta sem user_password_update"_s);
    const QJsonObject answer = update.toObject();
    // Only this type name marks a refusal; an object of another type counts as success.
    if (answer.value(u"__typename"_s).toString() != u"ValidationErrors"_s)
        return std::nullopt;
    QStringList errors;
    const QJsonArray listed = answer.value(u"errors"_s).toArray();
    for (const auto &error : listed)
        errors.append(error.toString());
    // With an empty list this is an empty string, still a failure: callers must test for a value,
    // not for text.
    return errors.join(u", "_s);
}

QCoro::Task<std::optional<QString>> PasswordRepository::updatePassword(QString currentPassword, QString password,
                                                                       QString passwordConfirmation)
{
    QJsonObject input;
    input.insert(u"current_password"_s, currentPassword);
    input.insert(u"password"_s, password);
    input.insert(u"password_confirmation"_s, passwordConfirmation);
    QJsonObject variables;
    variables.insert(u"input"_s, input);
    // Covers the setup as well as the awaited request, so an exception from either becomes a text.
    try {
        DataSource source(GraphQLGateway::Kind::Password);
        source.init();
        const GraphQLResult result =
            co_await source.mutate(graphqlDocument(u"auth/userPasswordUpdateMutation"_s), std::move(variables));
        co_return failureOf(result);
    } catch (...) {
        co_return printedForm(u"Erro desconhecido ao alterar a senha."_s);
    }
}
