#pragma once

#include "core/storage/unsentwork.h"
#include "features/printing/labeloverrides.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// One check-in accepted at the door while the backend could not be reached, waiting to be sent.
struct QueuedCheckin
{
    QString participationId;
    QString eventId;
    // A guest-list invitation (else a ticket), for the label.
    bool fromLists = false;
    QDateTime takenAt; // UTC
    // The order the check-ins were taken in: they are sent in this order.
    qint64 sequence = 0;
    LabelOverrides labelOverrides;
    // How many sends of it began. A send whose answer was lost may have reached the backend, so a
    // later "already checked in" for it is our own check-in coming back.
    int attempts = 0;
    // For the list of check-ins the backend refused.
    QString participantName;
    // The account signed in when it was taken: only that account's sign-in sends it. Empty for a
    // check-in kept by an earlier version, which goes out under whoever is signed in.
    QString ownerId;
    QString ownerEmail;

    bool ownedBy(const QString &userId) const { return ownerId.isEmpty() || ownerId == userId; }

    QJsonObject toJson() const;
    // Nothing when the stored text is not a queued check-in (a damaged or foreign entry).
    static std::optional<QueuedCheckin> fromJson(const QJsonObject &json);

    bool operator==(const QueuedCheckin &) const = default;
};

// A queued check-in the backend refused when it was finally sent.
struct RefusedCheckin
{
    QString participationId;
    QString eventId;
    QString participantName;
    // The backend's reason, as the operator reads it.
    QString reason;
    QDateTime refusedAt; // UTC
    // When the door took it (invalid for an entry kept by an earlier version).
    QDateTime takenAt; // UTC

    QJsonObject toJson() const;
    static std::optional<RefusedCheckin> fromJson(const QJsonObject &json);

    bool operator==(const RefusedCheckin &) const = default;
};

// The check-ins accepted without the backend, each kept in the preferences store under its own key
// from the moment it is accepted until the backend has answered it, and the list of those the backend
// refused, kept until the operator clears it. Every change is written through before it returns, so a
// check-in the operator was told is stored survives a crash or a power cut at any later moment.
class OfflineQueue : public QObject, private UnsentWork::Keeper
{
    Q_OBJECT

public:
    static OfflineQueue &instance();

    // In the order they were taken.
    const QList<QueuedCheckin> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    // The waiting check-ins of the account with this id (and those of no known account).
    int countOf(const QString &userId) const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const QString &participationId) const;
    std::optional<QueuedCheckin> find(const QString &participationId) const;

    // Stores a new check-in at the end of the queue (its sequence is given here). Throws AppError when
    // it cannot be written; the queue is then unchanged.
    void enqueue(QueuedCheckin checkin);
    // Counts a send that is about to begin. Throws AppError when that cannot be written: the send
    // must not begin then.
    void countAttempt(const QString &participationId);
    // Takes a check-in out of the queue (answered, or undone before it was sent). False when it was
    // not there. Throws AppError when the removal cannot be written.
    bool remove(const QString &participationId);
    // Forgets every waiting check-in (the operator chose to leave them unsent).
    void discardAll();
    // Forgets the waiting check-ins of the account with this id (and those of no known account).
    void discardOf(const QString &userId) override;
    // Grows whenever check-ins leave the queue other than one by one as answered or undone (let go
    // at a sign-out, or read again from the store): a send under way then leaves its check-in alone.
    int generation() const { return m_generation; }

    const QList<RefusedCheckin> &refused() const { return m_refused; }
    void addRefused(RefusedCheckin refused);
    void clearRefused();

    // Reads the queue from the preferences store again (after the store was cleared or replaced).
    void reload();
    // For tests: forget the shared instance's state and read the store again.
    static void resetForTesting();

    // The store keys: one entry per check-in under this prefix and the participation's identifier,
    // and the refused list as a JSON array.
    static QString keyOf(const QString &participationId);

Q_SIGNALS:
    // The waiting check-ins or the refused list changed.
    void changed();

private:
    explicit OfflineQueue(QObject *parent = nullptr);
    void writeRefused();
    void removeWhere(const std::function<bool(const QueuedCheckin &)> &leaving);

    int waitingOf(const QString &userId) const override { return countOf(userId); }
    int waitingInAll() const override { return count(); }
    void reread() override { reload(); }

    QList<QueuedCheckin> m_entries;
    QList<RefusedCheckin> m_refused;
    qint64 m_lastSequence = 0;
    int m_generation = 0;
};
