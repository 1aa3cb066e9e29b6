#pragma once

#include "features/participants/records/participant.h"

#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the details panel draws of one loaded participant: texts ready to show, with the panel's own
// placeholders for what the backend left out. The panel supplies every label ("Nome", "E-mail", …);
// a member that is null (undefined in QML) has no line at all.
class ParticipantDetailsView
{
    Q_GADGET
    QML_VALUE_TYPE(participantDetailsView)

    // The identity card: the circle's letters, the name, the e-mail or "-", and the status.
    Q_PROPERTY(QString initials MEMBER initials CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString emailText MEMBER emailText CONSTANT)
    Q_PROPERTY(bool checked MEMBER checked CONSTANT)
    // Ticket and order number, in capitals, or "Não disponível"; shown for tickets only.
    Q_PROPERTY(bool showTicketNumbers MEMBER showTicketNumbers CONSTANT)
    Q_PROPERTY(QString ticketNumber MEMBER ticketNumber CONSTANT)
    Q_PROPERTY(QString orderNumber MEMBER orderNumber CONSTANT)
    // When and by whom the check-in was made; the checker's e-mail is null when unknown.
    Q_PROPERTY(QString arrivedText MEMBER arrivedText CONSTANT)
    Q_PROPERTY(QString checkedByName MEMBER checkedByName CONSTANT)
    Q_PROPERTY(QVariant checkedByEmail MEMBER checkedByEmail CONSTANT)
    // The participant card: name and e-mail, each null when empty.
    Q_PROPERTY(QVariant participantName MEMBER participantName CONSTANT)
    Q_PROPERTY(QVariant participantEmail MEMBER participantEmail CONSTANT)
    // The guests card, shown when the participant has guests.
    Q_PROPERTY(bool showGuests MEMBER showGuests CONSTANT)
    Q_PROPERTY(int guestCount MEMBER guestCount CONSTANT)
    Q_PROPERTY(int guestPresentCount MEMBER guestPresentCount CONSTANT)
    Q_PROPERTY(QStringList guestsIds MEMBER guestsIds CONSTANT)
    // The buyer card, shown when the buyer's name or e-mail is known; each "Não disponível" if not.
    Q_PROPERTY(bool showBuyer MEMBER showBuyer CONSTANT)
    Q_PROPERTY(QString buyerName MEMBER buyerName CONSTANT)
    Q_PROPERTY(QString buyerEmail MEMBER buyerEmail CONSTANT)
    // The form view: the full name always, then each answer the form holds (null when it holds none).
    Q_PROPERTY(QVariant formEmail MEMBER formEmail CONSTANT)
    Q_PROPERTY(QVariant formPhone MEMBER formPhone CONSTANT)
    Q_PROPERTY(QVariant formCpf MEMBER formCpf CONSTANT)
    Q_PROPERTY(QVariant formDocument MEMBER formDocument CONSTANT)
    Q_PROPERTY(QVariant formBirthday MEMBER formBirthday CONSTANT)
    Q_PROPERTY(QVariant formAddress MEMBER formAddress CONSTANT)

public:
    static ParticipantDetailsView describe(const Participant &participant, bool fromLists);
    // The identity card's circle: avatar's first character, else the first letters of the first two
    // words of the name (empty words skipped), in capitals; "N/A" for an empty name.
    static QString initialsOf(const Participant &participant);

    bool operator==(const ParticipantDetailsView &) const = default;

    static inline const QString UnavailableText = QStringLiteral("Não disponível");

    QString initials;
    QString name;
    QString emailText;
    bool checked = false;
    bool showTicketNumbers = false;
    QString ticketNumber;
    QString orderNumber;
    QString arrivedText;
    QString checkedByName;
    QVariant checkedByEmail;
    QVariant participantName;
    QVariant participantEmail;
    bool showGuests = false;
    int guestCount = 0;
    int guestPresentCount = 0;
    QStringList guestsIds;
    bool showBuyer = false;
    QString buyerName;
    QString buyerEmail;
    QVariant formEmail;
    QVariant formPhone;
    QVariant formCpf;
    QVariant formDocument;
    QVariant formBirthday;
    QVariant formAddress;
};
