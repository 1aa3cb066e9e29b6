#include "checkinmessages.h"

#include "checkinentity.h"

#include "core/apperror.h"

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Icon = Dialogs::OrvoDialogIcon;

// Built on the first call and kept until the program ends, which lets forCode hand out references
// into it. The array size must match the rows: with fewer, the leftover elements would have an
// empty key and match an empty code.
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

// Must stay equal to the table's key; otherwise forCode would fall back to the default entry, with
// a warning icon instead of the error one.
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

namespace {

OperatorMessage entryAlert(const CheckinMessage &entry, const QString &body, const QString &title)
{
    return OperatorMessage::alert(entry.icon, body, title, entry.subtitle.value_or(QString()));
}

// Decided at the door without the backend: the entry's own description says what happened.
OperatorMessage offlineAlert(const QString &code)
{
    const CheckinMessage &entry = CheckinMessages::forCode(code);
    return entryAlert(entry, entry.description.value_or(QString()), entry.title);
}

// A request that never got a refusal has no code: an identifier the backend does not know shows the
// nodes entry, a failed request the default one, each with a body that tells the operator the
// check-in did not happen.
OperatorMessage withoutARefusal(const CheckinEntity &entity)
{
    const QString message = entity.message.value_or(QString());
    const bool notFound = message == CheckinEntity::NodeNotFoundMessage;
    const CheckinMessage &entry = notFound ? CheckinMessages::forCode(NodesCode) : CheckinMessages::defaultMessage();
    QString body;
    if (notFound)
        body = CheckinMessages::NotFoundBody;
    else if (message == CheckinEntity::GraphQLExceptionMessage || message.isEmpty())
        body = CheckinMessages::NotConfirmedBody;
    else
        body = operatorText(message);
    return entryAlert(entry, body, entry.title);
}

OperatorMessage refusalAlert(const CheckinEntity &entity)
{
    // Refused with neither a code nor the refusal's texts (a participation the backend does not know,
    // its GraphQL errors): the operator learns the check-in did not happen. A refusal with texts and
    // no code is still the backend's refusal: its texts are what the operator needs.
    if (!entity.checkinCode && !entity.errors)
        return withoutARefusal(entity);
    const CheckinMessage &entry =
        entity.checkinCode ? CheckinMessages::forCode(*entity.checkinCode) : CheckinMessages::defaultMessage();
    const QStringList errors = entity.errors.value_or(QStringList());
    const bool refused = std::any_of(errors.cbegin(), errors.cend(), [](const QString &error) {
        return error.contains(CheckinMessages::PermissionText);
    });
    return entryAlert(entry, u'[' + errors.join(u", "_s) + u']',
                      refused ? CheckinMessages::UnauthorizedTitle : entry.title);
}

} // namespace

OperatorMessage CheckinMessages::alertFor(const CheckinEntity &entity)
{
    return std::visit(
        Overloaded{
            [&](const CheckinOutcome::Refused &) { return refusalAlert(entity); },
            [](const CheckinOutcome::StoredOffline &) { return offlineAlert(CheckinEntity::StoredCode); },
            [](const CheckinOutcome::AlreadyInOffline &) { return offlineAlert(CheckinEntity::CheckedOfflineCode); },
            // Our own refusal (a code outside the kept lists) has its message.
            [&](const CheckinOutcome::RefusedOffline &) {
                return OperatorMessage::alert(Icon::Error, entity.message.value_or(QString()),
                                              forCode(CheckinEntity::CheckedOfflineCode).title);
            },
            [&](const auto &) { return withoutARefusal(entity); },
        },
        entity.outcome);
}
