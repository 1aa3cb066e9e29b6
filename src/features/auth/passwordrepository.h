#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

struct GraphQLResult;

// The backend request that changes the signed-in user's password.
namespace PasswordRepository {

// Nothing when the password was changed; otherwise the failure's text as the operator may read it:
// the backend's validation errors joined by ", ", "Senha atual inválida" for a wrong current password,
// or "Exception: " followed by the GraphQL messages joined by ", " or by "Erro desconhecido ao alterar a
// senha.". Never throws.
QCoro::Task<std::optional<QString>> updatePassword(QString currentPassword, QString password,
                                                   QString passwordConfirmation);

// The failure text for one answer, as above; nothing for a successful one.
std::optional<QString> failureOf(const GraphQLResult &result);

} // namespace PasswordRepository
