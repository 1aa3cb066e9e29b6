#include "offlinestatus.h"

#include "offlinequeue.h"

#include "core/backend/backendreach.h"

using namespace Qt::StringLiterals;

OfflineStatus::OfflineStatus(QObject *parent) : QObject(parent)
{
    connect(&BackendReach::instance(), &BackendReach::offlineChanged, this, &OfflineStatus::offlineChanged);
    connect(&OfflineQueue::instance(), &OfflineQueue::changed, this, &OfflineStatus::queueChanged);
}

bool OfflineStatus::offline() const
{
    return BackendReach::instance().offline();
}

int OfflineStatus::waitingCount() const
{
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

QString OfflineStatus::waitingText() const
{
    return waitingTextFor(waitingCount());
}

QVariantList OfflineStatus::refused() const
{
    QVariantList rows;
    for (const RefusedCheckin &refused : OfflineQueue::instance().refused()) {
        RefusedRow row;
        row.participationId = refused.participationId;
        row.name = refused.participantName;
        row.reason = refused.reason;
        row.refusedAt = refused.refusedAt.toLocalTime().toString(u"dd/MM/yyyy HH:mm"_s);
        rows.append(QVariant::fromValue(row));
    }
    return rows;
}

void OfflineStatus::clearRefused()
{
    OfflineQueue::instance().clearRefused();
}
