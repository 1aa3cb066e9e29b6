#pragma once

#include "jsontextwriter.h"
#include "participationentry.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <algorithm>
#include <limits>
#include <optional>

// The people of one event as the lists query delivers them and the participant cache keeps them: the
// guest lists, the ticket types, and the ticket purchases. The small holder records live here with
// their container, since none of them is used apart from it.
//
// Every record reads the backend's shape and its own JSON form (the same keys); a node list is an
// object whose `nodes` holds an array of objects. Reading throws AppError naming the broken member.

// One guest list. The backend sends its members under `participations`; the JSON form writes them
// under `invitations`, and reading accepts both (`invitations` first).
struct GuestList
{
    QList<ParticipationEntry> invitations;
    QString id;
    QString name;
    QString shareLink;
    // Counts are never below zero: the readers take one below zero as zero.
    qint64 confirmedCount = 0;
    qint64 participationsCount = 0;
    qint64 presentCount = 0;

    QJsonObject toJson() const;
    void writeJson(JsonTextWriter &writer, JsonForm form = JsonForm::Full) const;

    friend bool operator==(const GuestList &, const GuestList &) = default;
};

// One kind of ticket.
struct TicketType
{
    QList<ParticipationEntry> participations;
    QString id;
    QString name;
    QString shareLink;
    qint64 participationsCount = 0;
    qint64 presentCount = 0;

    QJsonObject toJson() const;
    void writeJson(JsonTextWriter &writer, JsonForm form = JsonForm::Full) const;

    friend bool operator==(const TicketType &, const TicketType &) = default;
};

struct PurchaseItem
{
    QString id;

    QJsonObject toJson() const;
    void writeJson(JsonTextWriter &writer) const;

    friend bool operator==(const PurchaseItem &, const PurchaseItem &) = default;
};

struct TicketPurchase
{
    QString shortId;
    QList<PurchaseItem> purchaseItems;

    QJsonObject toJson() const;
    void writeJson(JsonTextWriter &writer) const;

    friend bool operator==(const TicketPurchase &, const TicketPurchase &) = default;
};

// A holder's count after `delta` people came in (or, below zero, went out): never below zero, and
// never past the most it holds.
inline qint64 movedCount(qint64 count, qint64 delta)
{
    qint64 moved = 0;
    if (qAddOverflow(count, delta, &moved))
        return delta > 0 ? std::numeric_limits<qint64>::max() : 0;
    return std::max<qint64>(moved, 0);
}

// Where a participation sits in an event's lists.
struct ListedParticipation
{
    const ParticipationEntry *entry = nullptr;
    // The guest list's or the ticket type's name.
    QString channelName;
    bool inGuestList = false;
};

class EventLists
{
public:
    QList<GuestList> lists;
    QList<TicketType> tickets;
    QList<TicketPurchase> ticketPurchases;

    // Reads JSON text (UTF-8) without building a QJsonDocument: the lists query's answer and the cache
    // entry. Throws AppError on malformed text or a member of the wrong type.
    static EventLists fromJsonText(QByteArrayView json);

    QJsonObject toJson() const;
    QByteArray toJsonText(JsonForm form = JsonForm::Full) const;
    void writeJson(JsonTextWriter &writer, JsonForm form = JsonForm::Full) const;

    // How many people the lists hold (guest-list members and ticket holders).
    qsizetype peopleCount() const;
    // The participation with this identifier (in any case), ticket holders first; valid while the
    // lists are not changed.
    std::optional<ListedParticipation> find(QStringView participationId) const;

    friend bool operator==(const EventLists &, const EventLists &) = default;
};
