#include "participationentry.h"

#include "core/timespecs.h"
#include "eventlistsreader.h"
#include "participantjson.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

const ParticipationEntry::Details &ParticipationEntry::details() const
{
    static const Details defaults;
    return m_details ? *m_details : defaults;
}

ParticipationEntry::Details &ParticipationEntry::editDetails()
{
    if (!m_details)
        m_details = new Details;
    return *m_details;
}

std::optional<QDateTime> ParticipationEntry::arrivedAt() const
{
    if (m_arrivalMs == NoArrival)
        return std::nullopt;
    return dateTimeFromMSecs(m_arrivalMs, m_localArrival);
}

void ParticipationEntry::setArrivedAt(const std::optional<QDateTime> &arrivedAt)
{
    if (!arrivedAt || !arrivedAt->isValid()) {
        m_arrivalMs = NoArrival;
        m_localArrival = false;
        return;
    }
    m_arrivalMs = arrivedAt->toMSecsSinceEpoch();
    m_localArrival = arrivedAt->timeSpec() == Qt::LocalTime;
}

void ParticipationEntry::setPlusOnesIds(QStringList ids)
{
    if (!ids.isEmpty() || m_details)
        editDetails().plusOnesIds = std::move(ids);
}

void ParticipationEntry::setId(QStringView id)
{
    m_texts = EntryTexts(id.toUtf8(), QByteArrayView(participantNameView().data(), participantNameView().size()));
}

void ParticipationEntry::setParticipantName(QStringView name)
{
    m_texts = EntryTexts(QByteArrayView(idView().data(), idView().size()), name.toUtf8());
}

ParticipationEntry ParticipationEntry::fromJsonText(QByteArrayView json)
{
    return EventListsReader::entry(json);
}

QJsonObject ParticipationEntry::toJson() const
{
    JsonTextWriter writer;
    writeJson(writer);
    return QJsonDocument::fromJson(writer.text()).object();
}

void ParticipationEntry::writeJson(JsonTextWriter &writer, JsonForm form) const
{
    const bool all = form == JsonForm::Full;
    const Details &more = details();
    auto text = [&](const char *key, const QString &value) {
        if (all || !value.isEmpty()) {
            writer.key(key);
            writer.string(value);
        }
    };
    writer.beginObject();
    writer.member("id", idView());
    writer.member("participant_name", participantNameView());
    text("inviter_id", more.inviterId);
    text("inviter_name", more.inviterName);
    if (all || more.participantBirthday) {
        writer.key("participant_birthday");
        ParticipantJson::writeDate(writer, more.participantBirthday);
    }
    if (all || more.participantCnpj != QJsonValue(QString())) {
        writer.key("participant_cnpj");
        if (more.participantCnpj.isString())
            writer.string(more.participantCnpj.toString());
        else
            writer.raw(
                QJsonDocument(QJsonArray{more.participantCnpj}).toJson(QJsonDocument::Compact).chopped(1).mid(1));
    }
    text("participant_cpf", more.participantCpf);
    text("participant_email", more.participantEmail);
    text("participant_phone_number", more.participantPhoneNumber);
    text("participant_user_id", more.participantUserId);
    text("participant_identity_document_number", more.participantIdentityDocumentNumber);
    text("short_id", more.shortId);
    text("ticket_purchase_item_id", more.ticketPurchaseItemId);
    text("checkin_done_by_name", more.checkinDoneByName);
    text("checkin_done_by_email", more.checkinDoneByEmail);
    text("buyer_name", more.buyerName);
    text("buyer_email", more.buyerEmail);
    // The arrival is written even when absent: it is the member a check-in edits in the cache.
    writer.key("arrived_at");
    ParticipantJson::writeDate(writer, arrivedAt());
    if (all || !more.formAnswers.isEmpty()) {
        writer.key("form_answers");
        writer.beginArray();
        for (const FormAnswer &answer : more.formAnswers)
            answer.writeJson(writer);
        writer.endArray();
    }
    if (all || m_plusOnesCount != 0) {
        writer.member("plus_ones_count", m_plusOnesCount);
    }
    if (all || !more.plusOnesIds.isEmpty()) {
        writer.key("plus_ones_ids");
        writer.beginArray();
        for (const QString &id : more.plusOnesIds)
            writer.string(id);
        writer.endArray();
    }
    writer.endObject();
}
