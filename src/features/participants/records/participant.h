#pragma once

#include "formanswer.h"
#include "formsubmission.h"
#include "participationentry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The full record of one participation, read from the `node` of a details answer (list invitation or
// ticket participation alike). Its JSON form uses camel-case keys (`documentNumber`,
// `participanChannelName`, ...) and is what the label looks its fields up in; it is not read back.
class Participant
{
public:
    std::optional<QString> id; // never absent in a built record
    std::optional<QString> avatar;
    QString name;
    QString createdId; // the creation time, as received
    std::optional<QString> email;
    std::optional<QString> documentNumber;
    std::optional<QString> cpf;
    std::optional<QString> cnpj;
    std::optional<QString> phoneNumber;
    std::optional<QString> whatsappNumber;
    std::optional<QString> birthday;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> gender;
    QString location;
    std::optional<QString> ticketNumber;
    bool invited = false;
    std::optional<QString> inviterId;
    std::optional<QString> inviterName;
    std::optional<QString> ticketPurchaseItemId;
    bool checked = false;
    std::optional<QString> arrivedAt;
    std::optional<QString> checkedByName;
    std::optional<QString> checkedByEmail;
    std::optional<QString> buyerName;
    std::optional<QString> buyerEmail;
    std::optional<QString> listId;
    QList<FormAnswer> formAnswers;
    int guestCount = 0;
    int guestPresentCount = 0;
    QStringList guestsIds;
    std::optional<QString> participantUserId;
    std::optional<QString> participanChannelName;
    std::optional<QString> orderId;
    std::optional<FormSubmission> formSubmission;

    // Throws AppError when `id` is missing or a member has the wrong type.
    static Participant fromJson(const QJsonObject &node);
    // What the event's lists know of a participation (less than its details: no address, no
    // WhatsApp), for when the details cannot be loaded.
    static Participant fromListEntry(const ParticipationEntry &entry, const QString &channelName, bool invitation);
    QJsonObject toJson() const;
    // The JSON form as text, members in their fixed order.
    QByteArray toJsonText() const;

    bool isPresent() const { return arrivedAt && !arrivedAt->isEmpty(); }

    friend bool operator==(const Participant &, const Participant &) = default;
};
