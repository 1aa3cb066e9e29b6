#pragma once

#include "ui/dialogs.h"

#include <QString>

#include <optional>

class CheckinEntity;

// What the result alert shows for each check-in code the backend answers.
struct CheckinMessage
{
    QString title;
    std::optional<QString> subtitle;
    // The longer text under the subtitle, which the alerts of a check-in decided at the door show.
    std::optional<QString> description;
    Dialogs::OrvoDialogIcon icon = Dialogs::OrvoDialogIcon::Warning;
};

namespace CheckinMessages {

// The backend's refusal for an operator without a management role in the event.
inline const QString PermissionText = QStringLiteral("Você não tem permissão para completar esta ação.");
inline const QString UnauthorizedTitle = QStringLiteral("O check-in não autorizado");

// Codes without an entry of their own (and answers with no code at all).
const CheckinMessage &defaultMessage();
// The entry of a code, looked up exactly; the default one for any other code.
const CheckinMessage &forCode(const QString &code);

// The result alert for an error entity, by its outcome. A backend refusal shows its code's entry (the
// default one when it carries no code) with the refusal's texts as body, under the permission title
// when one of them is the permission text. A request that never got a refusal has no code: an
// identifier the backend does not know shows the nodes entry, a failed request the default one, each
// with a body that tells the operator the check-in did not happen. A check-in decided at the door
// shows its code's entry with the entry's description as body, our own refusal its message.
OperatorMessage alertFor(const CheckinEntity &entity);

inline const QString NotFoundBody = QStringLiteral("Este código não corresponde a nenhum ingresso ou convite.");
inline const QString NotConfirmedBody =
    QStringLiteral("Não foi possível confirmar o check-in. Verifique sua conexão e tente novamente.");

} // namespace CheckinMessages
