#pragma once

#include "checkinentity.h"

#include "features/printing/labeloverrides.h"

#include <QString>

#include <optional>

// Check-in at the door while the backend cannot be reached: decided from the event's lists kept in
// memory, and queued for the backend (see OfflineQueue, OfflineSender).
namespace OfflineCheckin {

// Our own refusal for a code that is not in the kept lists of the event.
inline const QString NotListedMessage = QStringLiteral("Ingresso não encontrado na lista deste evento.");
inline const QString NotStoredMessage = QStringLiteral("Sem conexão com o servidor, e o check-in não pôde ser "
                                                       "guardado neste computador. Tente novamente.");

// Decides a check-in from the event's kept lists: listed and not in gives a StoredOffline entity (the
// check-in is in the queue before this returns), listed and in (by the lists or by an earlier
// check-in without the backend) an AlreadyInOffline one, not listed our own refusal (RefusedOffline). Nothing when the
// event's lists are not in memory: the check-in then fails as it would without this.
// mayHaveReachedBackend: a send of this check-in was under way when the connection failed, so the
// backend may have it already.
std::optional<CheckinEntity> decide(const QString &participationId, const QString &eventId, bool fromLists,
                                    const LabelOverrides &overrides, bool mayHaveReachedBackend);

} // namespace OfflineCheckin
