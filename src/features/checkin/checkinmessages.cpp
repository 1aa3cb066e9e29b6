#include "checkinmessages.h"

#include "checkinentity.h"

#include "core/apperror.h"

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Icon = Dialogs::OrvoDialogIcon;

const std::array<std::pair<QString, CheckinMessage>, 10> &table()
{
    static const std::array<std::pair<QString, CheckinMessage>, 10> entries{{
        {u"checkin_success"_s, {u"Check-in realizado!"_s, {}, {}, Icon::Success}},
        {u"checked"_s, {u"O check-in deste ingresso já foi realizado!"_s, {}, {}, Icon::Error}},
        {u"unknown_error"_s, {u"Ingresso cancelado!"_s, {}, {}, Icon::Error}},
        {u"invalid"_s, {u"Ingresso inválido!"_s, {}, {}, Icon::Error}},
        {u"wrong_event"_s, {u"Este ingresso pertence a outro evento!"_s, {}, {}, Icon::Warning}},
        {u"undo_checkin"_s,
         {u"Check-in desfeito!"_s, u"O check-in do participante foi\n desfeito com sucesso!"_s, {}, Icon::Success}},
        {u"stored"_s,
         {u"Atenção!"_s, u"Check-in armazenado localmente"_s,
          u"Você está offline, o check-in irá sincronizar automaticamente quando reestabelecer a conexão"_s,
          Icon::Warning}},
        {u"checked_offline"_s,
         {u"Atenção!"_s, u"Check-in já realizado"_s,
          u"Verificação das informações check-in indisponível no momento. Verifique sua conexão"_s, Icon::Error}},
        {u"One or more nodes"_s, {u"Atenção!"_s, {}, {}, Icon::Error}},
        {u"TIMEOUT_ERROR"_s, {u"Atenção!"_s, {}, {}, Icon::Error}},
    }};
    return entries;
}

const QString NodesCode = u"One or more nodes"_s;

} // namespace

const CheckinMessage &CheckinMessages::defaultMessage()
{
    static const CheckinMessage message{u"Atenção"_s, {}, {}, Icon::Warning};
    return message;
}

const CheckinMessage &CheckinMessages::forCode(const QString &code)
{
    for (const auto &[key, message] : table()) {
        if (key == code)
            return message;
    }
    return defaultMessage();
}

CheckinMessages::Alert CheckinMessages::alertFor(const CheckinEntity &entity)
{
    Alert alert;
    // Decided at the door without the backend: the entry's own description says what happened, and
    // our own refusal (a code outside the kept lists) has its message.
    if (entity.offlineDecision) {
        if (entity.checkinCode) {
            const CheckinMessage &entry = forCode(*entity.checkinCode);
            alert.kind = entry.icon;
            alert.title = entry.title;
            alert.subtitle = entry.subtitle.value_or(QString());
            alert.body = entry.description.value_or(QString());
        } else {
            alert.kind = Icon::Error;
            alert.title = forCode(u"checked_offline"_s).title;
            alert.body = entity.message.value_or(QString());
        }
        return alert;
    }
    // A refusal without a code is still the backend's refusal: its texts are what the operator needs.
    const bool refusal = entity.errors.has_value();
    if (!entity.checkinCode && !refusal) {
        const QString message = entity.message.value_or(QString());
        const bool notFound = message == CheckinEntity::NodeNotFoundMessage;
        const CheckinMessage &entry = notFound ? forCode(NodesCode) : defaultMessage();
        alert.kind = entry.icon;
        alert.title = entry.title;
        alert.subtitle = entry.subtitle.value_or(QString());
        if (notFound)
            alert.body = NotFoundBody;
        else if (message == CheckinEntity::GraphQLExceptionMessage || message.isEmpty())
            alert.body = NotConfirmedBody;
        else
            alert.body = operatorText(message);
        return alert;
    }

    const CheckinMessage &entry = entity.checkinCode ? forCode(*entity.checkinCode) : defaultMessage();
    const QStringList errors = entity.errors.value_or(QStringList());
    const bool refused = std::any_of(errors.cbegin(), errors.cend(),
                                     [](const QString &error) { return error.contains(PermissionText); });
    alert.kind = entry.icon;
    alert.title = refused ? UnauthorizedTitle : entry.title;
    alert.subtitle = entry.subtitle.value_or(QString());
    alert.body = u'[' + errors.join(u", "_s) + u']';
    return alert;
}
