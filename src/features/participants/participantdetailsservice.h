#pragma once

#include "features/participants/records/participant.h"

#include "core/backend/graphqlgateway.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// Loads the full record of one participation on demand, for the details panel, the guests view and
// the label. Keeps the last record of each identifier it loaded: a second load answers at once from
// there and refreshes it in the background.
class ParticipantDetailsService
{
public:
    ParticipantDetailsService();

    // Prepares the participant-details data source. Throws AppError when the gateway cannot start.
    void initialise();

    // is_invitation chooses the list-invitation query, otherwise the ticket-participation one. Throws
    // AppError: for a failed request the operator's message (failureMessage(), the technical text goes
    // to the developer log), for a missing or broken node the reason. Nothing is reported to the
    // webhooks on this path.
    QCoro::Task<Participant> load(QString participationId, bool isInvitation);
    // A fresh service, initialised, loading a list invitation (a guest).
    static QCoro::Task<Participant> loadInvitation(QString participationId);

    std::optional<Participant> loaded(const QString &participationId) const;

    static QString documentFor(bool isInvitation);

private:
    using Loaded = QHash<QString, Participant>;

    static QCoro::Task<Participant> request(QString participationId, bool isInvitation);
    static QCoro::Task<> refresh(std::shared_ptr<Loaded> loaded, QString participationId, bool isInvitation);

    // Shared with the background refreshes, which may end after the service is gone.
    std::shared_ptr<Loaded> m_loaded;
    bool m_initialised = false;
};
