/*
 * Builds a participant either from a backend JSON node or from an entry of the event lists, and
 * writes it in its own JSON form. The two sources fill different sets of members, and what a
 * source lacks keeps its default. Output has a single definition, toJsonText, and toJson parses
 * that text again. The keys written differ from the backend's keys read by fromJson, so the output
 * is not input for it.
 */
#include "participant.h"

#include "jsontextwriter.h"
#include "participantjson.h"
#include "textbound.h"

#include <algorithm>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;
using namespace ParticipantJson;

Participant Participant::fromJson(const QJsonObject &node)
{
    Participant p;
    p.id = optionalText(node, u"id"_s);
    // The id is the one optional text that must be there; it is checked first because the notes on
    // cut texts below dereference it.
    if (!p.id)
        fail(u"id"_s, u"um texto"_s);
    p.avatar = optionalText(node, u"avatar"_s);
    TextBound::Notes notes;
    qsizetype nameCut = 0;
    p.name = optionalName(node, u"participant_name"_s, nameCut).value_or(QString());
    if (nameCut > 0)
        TextBound::noteCut(TextBound::Owner::Person, *p.id, p.name, nameCut);
    p.createdId = text(node, u"created_at"_s);
    p.email = optionalText(node, u"participant_email"_s);
    p.documentNumber = optionalText(node, u"participant_identity_document_number"_s);
    p.cpf = optionalText(node, u"participant_cpf"_s);
    p.cnpj = optionalText(node, u"participant_cnpj"_s);
    p.phoneNumber = optionalText(node, u"participant_phone_number"_s);
    p.whatsappNumber = optionalText(node, u"participant_whatsapp"_s);
    p.birthday = optionalText(node, u"participant_birthday"_s);
    // Without an address object, address, city and state all stay unset; the backend's one_line
    // becomes the address.
    if (const auto address = object(node, u"participant_address"_s)) {
        p.address = optionalText(*address, u"one_line"_s);
        p.city = optionalText(*address, u"city"_s);
        p.state = optionalText(*address, u"state"_s);
    }
    p.gender = optionalText(node, u"participant_gender"_s);
    p.location = text(node, u"location"_s);
    p.ticketNumber = optionalText(node, u"short_id"_s);
    // Only the presence of inviter counts, not its content or type: an empty object still means
    // invited, while null or a missing key does not. The same test on checkin_done_by_id decides
    // checked, so an empty text there counts as checked too.
    p.invited = !node.value(u"inviter"_s).isUndefined() && !node.value(u"inviter"_s).isNull();
    p.inviterId = optionalText(node, u"inviter_id"_s);
    p.inviterName = optionalText(node, u"inviter_name"_s);
    p.ticketPurchaseItemId = optionalText(node, u"ticket_purchase_item_id"_s);
    p.checked = !node.value(u"checkin_done_by_id"_s).isUndefined() && !node.value(u"checkin_done_by_id"_s).isNull();
    p.arrivedAt = optionalText(node, u"arrived_at"_s);
    p.checkedByName = optionalText(node, u"checkin_done_by_name"_s);
    p.checkedByEmail = optionalText(node, u"checkin_done_by_email"_s);
    p.buyerName = optionalText(node, u"buyer_name"_s);
    p.buyerEmail = optionalText(node, u"buyer_email"_s);
    p.listId = optionalText(node, u"listId"_s);
    const QJsonArray answers = array(node, u"form_answers"_s);
    for (const auto &answer : answers) {
        if (!answer.isObject())
            fail(u"form_answers"_s, u"uma lista de objetos"_s);
        p.formAnswers.append(FormAnswer::fromJson(answer.toObject()));
    }
    // Guest counts as the lists read them: never below zero, past 32 bits the most they hold.
    const auto guests = [&node](const QString &key) {
        // The limit is applied in 64 bits before narrowing: 3000000000 becomes 2147483647, where a
        // plain cast would give a negative number. A missing count is 0.
        return int(std::min<qint64>(optionalCount(node, key).value_or(0), std::numeric_limits<int>::max()));
    };
    p.guestCount = guests(u"plus_ones_count"_s);
    p.guestPresentCount = guests(u"plus_ones_present_count"_s);
    p.guestsIds = textList(node, u"plus_ones_ids"_s);
    p.participantUserId = optionalText(node, u"participant_user_id"_s);
    qsizetype channelCut = 0;
    p.participanChannelName = optionalName(node, u"participation_channel_name"_s, channelCut);
    // Noted under the person's id as well, but with another owner kind, so that this cut is told
    // apart from one in the person's own name.
    if (channelCut > 0)
        TextBound::noteCut(TextBound::Owner::PersonsHolder, *p.id, *p.participanChannelName, channelCut);
    p.orderId = optionalText(node, u"order_id"_s);
    if (const auto submission = object(node, u"form_submission"_s))
        p.formSubmission = FormSubmission::fromJson(*submission);
    return p;
}

Participant Participant::fromListEntry(const ParticipationEntry &entry, const QString &channelName, bool invitation)
{
    // List entries hold plain texts, where empty stands for no value; this turns empty into an
    // unset optional, the form fromJson uses for absent members.
    const auto present = [](const QString &text) -> std::optional<QString> {
        if (text.isEmpty())
            return std::nullopt;
        return text;
    };
    Participant p;
    // Id and name are taken as they are, without present, so an empty id is still a set one here.
    p.id = entry.id();
    p.name = entry.participantName();
    p.email = present(entry.participantEmail());
    p.cpf = present(entry.participantCpf());
    p.phoneNumber = present(entry.participantPhoneNumber());
    p.documentNumber = present(entry.participantIdentityDocumentNumber());
    p.ticketNumber = present(entry.shortId());
    // The caller decides this, as opposed to fromJson, which looks at the inviter; an entry can
    // thus be invited with no inviterId.
    p.invited = invitation;
    p.inviterId = present(entry.inviterId());
    p.inviterName = present(entry.inviterName());
    p.ticketPurchaseItemId = present(entry.ticketPurchaseItemId());
    p.checked = entry.isPresent();
    // Turned into ISO text with milliseconds, so the time of day reads like 09:30:00.250; with no
    // arrival the member stays unset.
    if (entry.arrivedAt())
        p.arrivedAt = entry.arrivedAt()->toString(Qt::ISODateWithMs);
    p.checkedByName = present(entry.checkinDoneByName());
    p.checkedByEmail = present(entry.checkinDoneByEmail());
    p.buyerName = present(entry.buyerName());
    p.buyerEmail = present(entry.buyerEmail());
    p.guestsIds = entry.plusOnesIds();
    p.guestCount = entry.plusOnesCount();
    p.participantUserId = present(entry.participantUserId());
    p.participanChannelName = present(channelName);
    p.formAnswers = entry.details().formAnswers;
    return p;
}

QByteArray Participant::toJsonText() const
{
    JsonTextWriter w;
    // Takes an optional so that plain QString members such as name and location go through it too:
    // they convert to an optional that is set, even when empty.
    auto text = [&w](const char *key, const std::optional<QString> &value) {
        w.key(key);
        writeOptionalText(w, value);
    };
    w.beginObject();
    text("id", id);
    text("avatar", avatar);
    text("name", name);
    text("createdId", createdId);
    text("email", email);
    text("documentNumber", documentNumber);
    text("cpf", cpf);
    text("cnpj", cnpj);
    text("phoneNumber", phoneNumber);
    text("whatsappNumber", whatsappNumber);
    text("birthday", birthday);
    text("address", address);
    text("city", city);
    text("state", state);
    text("gender", gender);
    text("location", location);
    text("ticketNumber", ticketNumber);
    // The bools go through key and boolean, as the text helper takes only texts.
    w.key("invited");
    w.boolean(invited);
    text("inviterId", inviterId);
    text("inviterName", inviterName);
    text("ticketPurchaseItemId", ticketPurchaseItemId);
    w.key("checked");
    w.boolean(checked);
    text("arrivedAt", arrivedAt);
    text("checkedByName", checkedByName);
    text("checkedByEmail", checkedByEmail);
    text("buyerName", buyerName);
    text("buyerEmail", buyerEmail);
    text("listId", listId);
    w.key("formAnswers");
    w.beginArray();
    // Each answer writes its own braces, and the writer puts the commas between them.
    for (const FormAnswer &answer : formAnswers)
        answer.writeJson(w);
    w.endArray();
    w.key("guestCount");
    w.number(guestCount);
    w.key("guestPresentCount");
    w.number(guestPresentCount);
    w.key("guestsIds");
    w.beginArray();
    for (const QString &guest : guestsIds)
        w.string(guest);
    w.endArray();
    text("participantUserId", participantUserId);
    text("participanChannelName", participanChannelName);
    text("orderId", orderId);
    w.key("formSubmission");
    // The key is already written, so a value has to follow in either case; null keeps the member
    // present when there is no form.
    if (formSubmission)
        formSubmission->writeJson(w);
    else
        w.null();
    w.endObject();
    // Moves the buffer out of the writer, which must not be used after this.
    return w.take();
}

QJsonObject Participant::toJson() const
{
    // Costs a full write and parse, but keeps the members and their names equal to the text form.
    // QJsonObject sorts its keys, so the fixed order is lost here; use toJsonText where order
    // matters.
    return QJsonDocument::fromJson(toJsonText()).object();
}
