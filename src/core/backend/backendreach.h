#pragma once

#include <QObject>

struct GraphQLResult;

// Whether the backend is reachable, as the program's own requests find it: offline from a request
// that got no answer from the backend (no connection, a time-out, a connection closed, an HTTP 5xx,
// an answer that is not GraphQL) until the next request that gets one. A refusal is an answer.
class BackendReach : public QObject
{
    Q_OBJECT

public:
    static BackendReach &instance();

    bool offline() const { return m_offline; }

    // Every result of a request to the backend comes through here.
    void note(const GraphQLResult &result);
    // For tests.
    void setOfflineForTesting(bool offline);

Q_SIGNALS:
    void offlineChanged();
    // A request got an answer from the backend.
    void answered();

private:
    using QObject::QObject;
    void setOffline(bool offline);

    bool m_offline = false;
};
