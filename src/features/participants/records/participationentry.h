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

#include <limits>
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
        QStringList plusOnesIds;

    private:
        auto members() const
        {
            return std::tie(inviterId, inviterName, participantBirthday, participantCnpj, participantCpf,
                            participantEmail, participantPhoneNumber, participantUserId,
                            participantIdentityDocumentNumber, shortId, ticketPurchaseItemId, checkinDoneByName,
                            checkinDoneByEmail, buyerName, buyerEmail, formAnswers, plusOnesIds);
        }

    public:
        friend bool operator==(const Details &a, const Details &b) { return a.members() == b.members(); }
    };

    ParticipationEntry() = default;

    // Throw AppError when a member has the wrong type or the text is not a JSON object.
    static ParticipationEntry fromJsonText(QByteArrayView json);
    QJsonObject toJson() const;
    void writeJson(JsonTextWriter &writer, JsonForm form = JsonForm::Full) const;

    QString id() const { return m_texts.id().toString(); }
    QString participantName() const { return m_texts.name().toString(); }
    QUtf8StringView idView() const { return m_texts.id(); }
    QUtf8StringView participantNameView() const { return m_texts.name(); }
    // Whether the id is this one, letter case included.
    bool hasId(QStringView participationId) const { return QAnyStringView::equal(m_texts.id(), participationId); }
    // In UTC, or in local time when it was read without an offset.
    std::optional<QDateTime> arrivedAt() const;
    int plusOnesCount() const { return m_plusOnesCount; }
    // The guests' own participations; kept with the rarely set members, since few lists carry any.
    const QStringList &plusOnesIds() const { return details().plusOnesIds; }
    // A person is present once an arrival time is set.
    bool isPresent() const { return m_arrivalMs != NoArrival; }

    // The rarely set members; defaults when none is set.
    const Details &details() const;
    // Whether any of them was ever set.
    bool hasDetails() const { return m_details.constData() != nullptr; }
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
    // An arrival at an offset from UTC is kept as the same moment in UTC; an invalid one as none.
    void setArrivedAt(const std::optional<QDateTime> &arrivedAt);
    void setPlusOnesCount(int count) { m_plusOnesCount = count; }
    void setPlusOnesIds(QStringList ids);
    Details &editDetails();

    friend bool operator==(const ParticipationEntry &a, const ParticipationEntry &b)
    {
        return a.idView() == b.idView() && a.participantNameView() == b.participantNameView()
            && a.m_arrivalMs == b.m_arrivalMs && a.m_localArrival == b.m_localArrival
            && a.m_plusOnesCount == b.m_plusOnesCount && a.details() == b.details();
    }

private:
    EntryTexts m_texts;
    static constexpr qint64 NoArrival = std::numeric_limits<qint64>::min();

    // The arrival as milliseconds since the epoch: 8 bytes where a QDateTime in an optional takes 16.
    qint64 m_arrivalMs = NoArrival;
    int m_plusOnesCount = 0;
    bool m_localArrival = false;
    QSharedDataPointer<Details> m_details;
};
Q_DECLARE_TYPEINFO(ParticipationEntry, Q_RELOCATABLE_TYPE);
