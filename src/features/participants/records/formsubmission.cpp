/*
 * Reads a registration form whose flags are nested and gives it back flat, as a QJsonObject or as
 * JSON text. One table pairs each flag's key with its struct member, and reading and both kinds of
 * writing loop over it, so a flag added there reaches all three.
 */
#include "formsubmission.h"

#include "jsontextwriter.h"
#include "participantjson.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The flags in the order of the JSON form.
using Flag = bool FormSubmission::*;
// The size must match the list: with fewer entries the rest would hold a null name and a null
// member pointer, which the loops would use.
constexpr std::array<std::pair<const char *, Flag>, 10> Flags = {{
    {"request_address", &FormSubmission::requestAddress},
    {"request_birthday", &FormSubmission::requestBirthday},
    {"request_cnpj", &FormSubmission::requestCnpj},
    {"request_company", &FormSubmission::requestCompany},
    {"request_cpf", &FormSubmission::requestCpf},
    {"request_email", &FormSubmission::requestEmail},
    {"request_gender", &FormSubmission::requestGender},
    {"request_identity_document_number", &FormSubmission::requestIdentityDocumentNumber},
    {"request_job_title", &FormSubmission::requestJobTitle},
    {"request_phone_number", &FormSubmission::requestPhoneNumber},
}};

} // namespace

FormSubmission FormSubmission::fromJson(const QJsonObject &json)
{
    FormSubmission submission;
    submission.id = ParticipantJson::text(json, u"id"_s);
    // A missing form becomes an empty object, so the reads below need no branch of their own.
    const QJsonObject form = ParticipantJson::object(json, u"form"_s).value_or(QJsonObject());
    for (const auto &[name, flag] : Flags)
        submission.*flag = ParticipantJson::boolean(form, QString::fromLatin1(name));
    submission.termsOfUse = ParticipantJson::text(form, u"terms_of_use"_s);
    return submission;
}

QJsonObject FormSubmission::toJson() const
{
    QJsonObject json{{u"id"_s, id}};
    for (const auto &[name, flag] : Flags)
        json.insert(QString::fromLatin1(name), this->*flag);
    json.insert(u"terms_of_use"_s, termsOfUse);
    return json;
}

void FormSubmission::writeJson(JsonTextWriter &writer) const
{
    writer.beginObject();
    writer.member("id", id);
    // Key and value are written apart because member has no bool overload: a bool would convert to
    // qint64 and come out as 1 or 0.
    for (const auto &[name, flag] : Flags) {
        writer.key(name);
        writer.boolean(this->*flag);
    }
    writer.member("terms_of_use", termsOfUse);
    writer.endObject();
}
