/*
 * Builds the record of one check-in attempt, from the backend's answer, from a failure or from a
 * decision taken offline, and writes it as JSON and as log text. The outcome variant says what
 * happened, while the optional texts carry the details and stay unset where there are none. Both
 * written forms walk the TextFields table, so a field's place there decides its place in the two
 * of them.
 */
#include "checkinentity.h"

#include "features/participants/records/jsontextwriter.h"
#include "features/participants/records/participantjson.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// A text member of the answer; absent and null are the same. The backend sends texts; anything else is
// kept as written rather than dropped.
std::optional<QString> textOf(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return ParticipantJson::elementText(value);
}

// One row drives both output forms. text points to the entity's member; a null pointer marks
// errors, which is a list and is written by separate code.
struct Field
{
    const char *key;   // JSON form
    const char *label; // text form
    std::optional<QString> CheckinEntity::*text = nullptr;
};

// Every field after isError (the outcome's), in the record's order (errors has no text member). The log labels are
// what support greps for; a few keep the backend's spelling.
const Field TextFields[] = {
    {"message", "message", &CheckinEntity::message},
    {"checkinCode", "checkinCode", &CheckinEntity::checkinCode},
    {"errors", "errors", nullptr},
    {"typeName", "typeName", &CheckinEntity::typeName},
    {"id", "id", &CheckinEntity::id},
    {"participantName", "participantName", &CheckinEntity::participantName},
    {"participationChannelName", "participationChannelName", &CheckinEntity::participationChannelName},
    {"participationWhatsApp", "participant_whatsapp", &CheckinEntity::participationWhatsApp},
    {"city", "city", &CheckinEntity::city},
    {"state", "state", &CheckinEntity::state},
    {"participantPhoneNumber", "participant_phone_number", &CheckinEntity::participantPhoneNumber},
    {"participantOneLine", "one_line", &CheckinEntity::participantOneLine},
    {"arrivedAt", "arrivedAt", &CheckinEntity::arrivedAt},
    {"inviterName", "inviterName", &CheckinEntity::inviterName},
    {"participantBirthday", "participantBirthday", &CheckinEntity::participantBirthday},
    {"participantCnpj", "participantCnpj", &CheckinEntity::participantCnpj},
    {"participantCpf", "participantCpf", &CheckinEntity::participantCpf},
    {"participantEmail", "participantEmail", &CheckinEntity::participantEmail},
    {"participantGender", "participantGender", &CheckinEntity::participantGender},
    {"participantIdentityDocumentNumber", "participantIdentityDocumentNumber",
     &CheckinEntity::participantIdentityDocumentNumber},
    {"participantJobTitle", "participantJobTitle", &CheckinEntity::participantJobTitle},
    {"participantLinkedin", "participantLinkedin", &CheckinEntity::participantLinkedin},
    {"participantWebsite", "participantWebsite", &CheckinEntity::participantWebsite},
};

// The fields the log form writes with ", \n" before them (the rest get ",\n").
constexpr int SpacedFields = 7;

} // namespace

// A refusal fills only message, checkinCode and errors, so typeName stays unset there. Any other
// answer keeps the default outcome and leaves message, checkinCode and errors unset.
CheckinEntity CheckinEntity::fromAnswer(const QJsonObject &answer)
{
    CheckinEntity entity;
    if (answer.value(u"__typename"_s).toString() == u"ValidationErrors"_s) {
        entity.outcome = CheckinOutcome::Refused{};
        entity.message = ValidationErrorMessage;
        entity.checkinCode = textOf(answer, u"checkin_code"_s);
        QStringList errors;
        // A missing list reads as an empty array, so a refusal has errors set in any case and
        // prints "[]" where other entities print "null".
        const QJsonArray listed = answer.value(u"errors"_s).toArray();
        for (const auto &error : listed)
            errors.append(ParticipantJson::elementText(error));
        entity.errors = errors;
        return entity;
    }
    entity.typeName = textOf(answer, u"__typename"_s);
    entity.id = textOf(answer, u"id"_s);
    entity.participantName = textOf(answer, u"participant_name"_s);
    entity.participationChannelName = textOf(answer, u"participation_channel_name"_s);
    entity.participationWhatsApp = textOf(answer, u"participant_whatsapp"_s);
    // Without an address object, city, state and participantOneLine stay unset.
    if (const QJsonValue address = answer.value(u"participant_address"_s); address.isObject()) {
        entity.city = textOf(address.toObject(), u"city"_s);
        entity.state = textOf(address.toObject(), u"state"_s);
        entity.participantOneLine = textOf(address.toObject(), u"one_line"_s);
    }
    entity.participantPhoneNumber = textOf(answer, u"participant_phone_number"_s);
    entity.arrivedAt = textOf(answer, u"arrived_at"_s);
    entity.inviterName = textOf(answer, u"inviter_name"_s);
    entity.participantBirthday = textOf(answer, u"participant_birthday"_s);
    entity.participantCnpj = textOf(answer, u"participant_cnpj"_s);
    entity.participantCpf = textOf(answer, u"participant_cpf"_s);
    entity.participantEmail = textOf(answer, u"participant_email"_s);
    entity.participantGender = textOf(answer, u"participant_gender"_s);
    entity.participantIdentityDocumentNumber = textOf(answer, u"participant_identity_document_number"_s);
    entity.participantJobTitle = textOf(answer, u"participant_job_title"_s);
    entity.participantLinkedin = textOf(answer, u"participant_linkedin"_s);
    entity.participantWebsite = textOf(answer, u"participant_website"_s);
    return entity;
}

// The outcome is derived from the text itself, by exact comparison with two constants. A caller
// that adds a prefix to either of them ends up with FailedHere.
CheckinEntity CheckinEntity::failure(const QString &message)
{
    CheckinEntity entity;
    if (message == NodeNotFoundMessage)
        entity.outcome = CheckinOutcome::Refused{};
    else if (message == GraphQLExceptionMessage)
        entity.outcome = CheckinOutcome::BackendFailed{};
    else
        entity.outcome = CheckinOutcome::FailedHere{};
    entity.message = message;
    return entity;
}

// For callers that already know the outcome: it is kept as given, and the message is the general
// backend one whatever the outcome.
CheckinEntity CheckinEntity::failure(CheckinOutcome::Any outcome)
{
    CheckinEntity entity;
    entity.outcome = std::move(outcome);
    entity.message = GraphQLExceptionMessage;
    return entity;
}

CheckinEntity CheckinEntity::storedOffline()
{
    CheckinEntity entity;
    entity.outcome = CheckinOutcome::StoredOffline{};
    // A fixed marker in place of a code from the backend; message stays unset.
    entity.checkinCode = StoredCode;
    return entity;
}

CheckinEntity CheckinEntity::alreadyInOffline()
{
    CheckinEntity entity;
    entity.outcome = CheckinOutcome::AlreadyInOffline{};
    entity.checkinCode = CheckedOfflineCode;
    return entity;
}

CheckinEntity CheckinEntity::refusedOffline(const QString &message)
{
    CheckinEntity entity;
    entity.outcome = CheckinOutcome::RefusedOffline{};
    // An empty text leaves message unset, so the written forms show null and not an empty string.
    if (!message.isEmpty())
        entity.message = message;
    return entity;
}

bool CheckinEntity::decidedOffline() const
{
    // The lambdas naming a type win over the generic one, which answers for the rest. A new
    // outcome would therefore compile and count as not decided offline until it gets a line here.
    return std::visit(Overloaded{
                          [](const CheckinOutcome::StoredOffline &) { return true; },
                          [](const CheckinOutcome::AlreadyInOffline &) { return true; },
                          [](const CheckinOutcome::RefusedOffline &) { return true; },
                          [](const auto &) { return false; },
                      },
                      outcome);
}

bool CheckinEntity::localCopyLagging() const
{
    // Only these three outcomes carry the flag. setLocalCopyLagging() names the same three, and
    // the two lists have to stay in step.
    return std::visit(Overloaded{
                          [](const CheckinOutcome::Done &done) { return done.localCopyLagging; },
                          [](const CheckinOutcome::Refused &refused) { return refused.localCopyLagging; },
                          [](const CheckinOutcome::StoredOffline &stored) { return stored.localCopyLagging; },
                          [](const auto &) { return false; },
                      },
                      outcome);
}

void CheckinEntity::setLocalCopyLagging()
{
    // The named lambdas must take non-const references: with const ones, the generic auto & would
    // match better and swallow the change. For an outcome without the flag the call has no effect,
    // and localCopyLagging() goes on returning false.
    std::visit(Overloaded{
                   [](CheckinOutcome::Done &done) { done.localCopyLagging = true; },
                   [](CheckinOutcome::Refused &refused) { refused.localCopyLagging = true; },
                   [](CheckinOutcome::StoredOffline &stored) { stored.localCopyLagging = true; },
                   [](auto &) {},
               },
               outcome);
}

QString CheckinEntity::errorsText() const
{
    // Unset and empty are kept apart: "null" when there was no list, "[]" for an empty one, "[a,
    // b]" for two errors.
    if (!errors)
        return u"null"_s;
    return u'[' + errors->join(u", "_s) + u']';
}

// Writes isError first and then each row of the table. Unset fields appear as null, so the set of
// keys is the same for every entity.
QByteArray CheckinEntity::toJson() const
{
    JsonTextWriter writer;
    writer.beginObject();
    writer.key("isError");
    writer.boolean(isError());
    for (const Field &field : TextFields) {
        writer.key(field.key);
        // Only the errors row gets here. The continue skips the array, as null has already been
        // written as this key's value.
        if (!field.text) {
            if (!errors) {
                writer.null();
                continue;
            }
            writer.beginArray();
            for (const QString &error : *errors)
                writer.string(error);
            writer.endArray();
        } else if (const std::optional<QString> &text = this->*field.text) {
            writer.string(*text);
        } else {
            writer.null();
        }
    }
    writer.endObject();
    return writer.take();
}

QString CheckinEntity::toString() const
{
    QString out = u"CheckinEntity(\n    isError: "_s + (isError() ? u"true"_s : u"false"_s);
    int index = 0;
    for (const Field &field : TextFields) {
        // The separator goes before the field, and index counts rows from 0. Rows 0 to 6, message
        // to participationChannelName, get the one with the blank; participationWhatsApp, row 7,
        // is the first without. Inserting a row among the first seven moves that border.
        out += index++ < SpacedFields ? u", \n    "_s : u",\n    "_s;
        out += QLatin1StringView(field.label);
        out += u": "_s;
        if (!field.text)
            out += errorsText();
        else
            out += (this->*field.text).value_or(u"null"_s);
    }
    // The last field is followed by a comma and an empty line before the closing bracket.
    out += u",\n\n  )"_s;
    return out;
}
