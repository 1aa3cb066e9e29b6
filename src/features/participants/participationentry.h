#pragma once

#include "formanswer.h"
#include "jsontextwriter.h"
#include "textarena.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>

#include <optional>
#include <tuple>

// One person in a guest list or a ticket type: what the participants screen lists and the cache keeps.
//
// An event can hold 100 000 of these, so the value is small: the members every row has (id, name,
// arrival, guests) sit in the value itself, the id and the name as UTF-8 in a block shared with the
// people read beside them (EntryTexts), and the members the lists query never asks for (documents,
// buyer, who checked in, ...) sit in one shared block that is only allocated when one of them is set.
// Texts that are absent are null: they cost nothing and read as "". Loops over many people compare
// the UTF-8 views (idView()); id() and participantName() make a QString each time.
class ParticipationEntry
{
public:
    struct Details : QSharedData
    {
        QString inviterId;
        QString inviterName;
        std::optional<QDateTime> participantBirthday;
        QJsonValue participantCnpj = QJsonValue(QString());
        QString participantCpf;
        QString participantEmail;
        QString participantPhoneNumber;
        QString participantUserId;
        QString participantIdentityDocumentNumber;
        QString shortId;
        QString ticketPurchaseItemId;
        QString checkinDoneByName;
        QString checkinDoneByEmail;
        QString buyerName;
        QString buyerEmail;
        QList<FormAnswer> formAnswers;

    private:
        auto members() const
        {
            return std::tie(inviterId, inviterName, participantBirthday, participantCnpj, participantCpf,
                            participantEmail, participantPhoneNumber, participantUserId,
                            participantIdentityDocumentNumber, shortId, ticketPurchaseItemId, checkinDoneByName,
                            checkinDoneByEmail, buyerName, buyerEmail, formAnswers);
        }

    public:
        friend bool operator==(const Details &a, const Details &b) { return a.members() == b.members(); }
    };

    ParticipationEntry() = default;

    // Throw AppError when a member has the wrong type or the text is not a JSON object.
    static ParticipationEntry fromJson(const QJsonObject &json);
    static ParticipationEntry fromJsonText(QByteArrayView json);
    QJsonObject toJson() const;
    void writeJson(JsonTextWriter &writer, JsonForm form = JsonForm::Full) const;

    QString id() const { return m_texts.id().toString(); }
    QString participantName() const { return m_texts.name().toString(); }
    QUtf8StringView idView() const { return m_texts.id(); }
    QUtf8StringView participantNameView() const { return m_texts.name(); }
    // Whether the id is this one, letter case included.
    bool hasId(QStringView participationId) const { return QAnyStringView::equal(m_texts.id(), participationId); }
    const std::optional<QDateTime> &arrivedAt() const { return m_arrivedAt; }
    int plusOnesCount() const { return m_plusOnesCount; }
    const QStringList &plusOnesIds() const { return m_plusOnesIds; }
    // A person is present once an arrival time is set.
    bool isPresent() const { return m_arrivedAt.has_value(); }

    // The rarely set members; defaults when none is set.
    const Details &details() const;
    const QString &inviterId() const { return details().inviterId; }
    const QString &inviterName() const { return details().inviterName; }
    const std::optional<QDateTime> &participantBirthday() const { return details().participantBirthday; }
    const QJsonValue &participantCnpj() const { return details().participantCnpj; }
    const QString &participantCpf() const { return details().participantCpf; }
    const QString &participantEmail() const { return details().participantEmail; }
    const QString &participantPhoneNumber() const { return details().participantPhoneNumber; }
    const QString &participantUserId() const { return details().participantUserId; }
    const QString &participantIdentityDocumentNumber() const { return details().participantIdentityDocumentNumber; }
    // The ticket number.
    const QString &shortId() const { return details().shortId; }
    const QString &ticketPurchaseItemId() const { return details().ticketPurchaseItemId; }
    const QString &checkinDoneByName() const { return details().checkinDoneByName; }
    const QString &checkinDoneByEmail() const { return details().checkinDoneByEmail; }
    const QString &buyerName() const { return details().buyerName; }
    const QString &buyerEmail() const { return details().buyerEmail; }
    const QList<FormAnswer> &formAnswers() const { return details().formAnswers; }

    // Building. Only the arrival changes after a record is built (a check-in or its undo).
    void setId(QStringView id);
    void setParticipantName(QStringView name);
    // Both, packed by the reading's arena.
    void setTexts(EntryTexts texts) { m_texts = std::move(texts); }
    void setArrivedAt(std::optional<QDateTime> arrivedAt) { m_arrivedAt = std::move(arrivedAt); }
    void setPlusOnesCount(int count) { m_plusOnesCount = count; }
    void setPlusOnesIds(QStringList ids) { m_plusOnesIds = std::move(ids); }
    Details &editDetails();

    friend bool operator==(const ParticipationEntry &a, const ParticipationEntry &b)
    {
        return a.idView() == b.idView() && a.participantNameView() == b.participantNameView()
            && a.m_arrivedAt == b.m_arrivedAt && a.m_plusOnesCount == b.m_plusOnesCount
            && a.m_plusOnesIds == b.m_plusOnesIds && a.details() == b.details();
    }

private:
    EntryTexts m_texts;
    std::optional<QDateTime> m_arrivedAt;
    int m_plusOnesCount = 0;
    QStringList m_plusOnesIds;
    QSharedDataPointer<Details> m_details;
};
Q_DECLARE_TYPEINFO(ParticipationEntry, Q_RELOCATABLE_TYPE);
