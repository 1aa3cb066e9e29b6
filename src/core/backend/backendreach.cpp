/*
 * Turns request results into one shared offline flag, signalling its changes and each answer.
 */
#include "backendreach.h"

#include "graphqlresult.h"

BackendReach &BackendReach::instance()
{
    static auto *reach = new BackendReach;
    return *reach;
}

void BackendReach::note(const GraphQLResult &result)
{
    if (result.backendUnreachable()) {
        setOffline(true);
        return;
    }
    // A failure before any request left tells nothing about the backend.
    const bool answer = result.hasData || !result.errors.isEmpty() || result.networkFailure || !result.body.isEmpty()
        || !result.otherFailure;
    // With only otherFailure set, the flag keeps its last value and answered() stays silent.
    if (!answer)
        return;
    // Cleared before answered() is emitted, so its directly connected slots already read offline()
    // as false.
    setOffline(false);
    Q_EMIT answered();
}

void BackendReach::setOfflineForTesting(bool offline)
{
    setOffline(offline);
}

void BackendReach::setOffline(bool offline)
{
    if (m_offline == offline)
        return;
    m_offline = offline;
    Q_EMIT offlineChanged();
}
