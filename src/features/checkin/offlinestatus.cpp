/*
 * Turns the queue of check-ins taken offline into the count, sentence and rows of the header.
 * Nothing is cached: each getter reads the shared singletons afresh, and the constructor forwards
 * their signals so that bindings ask again. Ownership decides the wording, and with nobody signed
 * in each waiting check-in counts as another account's.
 */
#include "offlinestatus.h"

#include "offlinequeue.h"
#include "offlinesender.h"

#include "core/backend/backendreach.h"
#include "core/storage/unsentwork.h"

#include <QSet>

using namespace Qt::StringLiterals;

OfflineStatus::OfflineStatus(QObject *parent) : QObject(parent)
{
    connect(&BackendReach::instance(), &BackendReach::offlineChanged, this, &OfflineStatus::offlineChanged);
    // Three sources feed queueChanged because the waiting text depends on the queue, on the
    // sender's wait for a sign-in and on who is signed in. Without the last, a login that leaves
    // the queue untouched would leave old words on screen.
    connect(&OfflineQueue::instance(), &OfflineQueue::changed, this, &OfflineStatus::queueChanged);
    connect(&OfflineSender::instance(), &OfflineSender::waitingForSignInChanged, this, &OfflineStatus::queueChanged);
    connect(&UnsentWork::instance(), &UnsentWork::signedIn, this, &OfflineStatus::queueChanged);
}

namespace {

QString shownTime(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s) : QString();
}

} // namespace

bool OfflineStatus::offline() const
{
    return BackendReach::instance().offline();
}

int OfflineStatus::waitingCount() const
{
    // Counts the check-ins of all accounts, not just those of the signed-in one.
    return OfflineQueue::instance().count();
}

QString OfflineStatus::waitingTextFor(int count)
{
    if (count <= 0)
        return {};
    if (count == 1)
        return u"1 check-in aguardando conexão"_s;
    return u"%1 check-ins aguardando conexão"_s.arg(count);
}

QString OfflineStatus::waitingTextFor(int own, bool waitingForSignIn, int others, const QString &othersEmail)
{
    QStringList parts;
    if (own > 0)
        parts.append(waitingForSignIn ? UnsentWork::waitingForSignInText(own) : waitingTextFor(own));
    if (others > 0) {
        const QString whose = othersEmail.isEmpty() ? u"de outra conta"_s : u"de "_s + othersEmail;
        // arg fills the lowest-numbered marker, so the count goes in before the address, and a
        // percent sign in the address is never read as a marker.
        parts.append(others == 1 ? u"1 check-in %1 aguardando novo login"_s.arg(whose)
                                 : u"%1 check-ins %2 aguardando novo login"_s.arg(others).arg(whose));
    }
    return parts.join(u" · "_s);
}

QString OfflineStatus::waitingText() const
{
    const OfflineQueue &queue = OfflineQueue::instance();
    const QString user = UnsentWork::signedInUserId();
    const int own = user.isEmpty() ? 0 : queue.countOf(user);
    QSet<QString> otherEmails;
    for (const QueuedCheckin &checkin : queue.entries()) {
        if (user.isEmpty() || !checkin.ownedBy(user))
            otherEmails.insert(checkin.ownerEmail);
    }
    // An address is named only when the others all share it. Two different ones, or one known and
    // one empty, make a set of two and the text falls back to "de outra conta".
    const QString othersEmail = otherEmails.size() == 1 ? *otherEmails.cbegin() : QString();
    // The others are what remains of the total, so countOf and ownedBy must judge ownership alike.
    return waitingTextFor(own, OfflineSender::instance().waitingForSignIn(), queue.count() - own, othersEmail);
}

QVariantList OfflineStatus::waiting() const
{
    const QString user = UnsentWork::signedInUserId();
    QVariantList rows;
    for (const QueuedCheckin &checkin : OfflineQueue::instance().entries()) {
        OfflineRow row;
        row.participationId = checkin.participationId;
        row.name = checkin.participantName;
        row.takenAt = shownTime(checkin.takenAt);
        if (user.isEmpty() || !checkin.ownedBy(user))
            row.reason =
                u"Aguardando login de "_s + (checkin.ownerEmail.isEmpty() ? u"outra conta"_s : checkin.ownerEmail);
        rows.append(QVariant::fromValue(row));
    }
    return rows;
}

QVariantList OfflineStatus::refused() const
{
    QVariantList rows;
    for (const RefusedCheckin &refused : OfflineQueue::instance().refused()) {
        OfflineRow row;
        row.participationId = refused.participationId;
        row.name = refused.participantName;
        row.reason = refused.reason;
        row.refusedAt = shownTime(refused.refusedAt);
        row.takenAt = shownTime(refused.takenAt);
        rows.append(QVariant::fromValue(row));
    }
    return rows;
}

void OfflineStatus::clearRefused()
{
    OfflineQueue::instance().clearRefused();
}
