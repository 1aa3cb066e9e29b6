/*
 * Decides a check-in locally by looking the participation up first in the event's cached lists and
 * then in the persistent queue. A listed participant that neither shows as in is enqueued, and
 * success is reported only once that call has returned. OfflineSender later reads the queued
 * fields to send the check-in and judge the answer.
 */
#include "offlinecheckin.h"

#include "offlinequeue.h"

#include "core/apperror.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "core/storage/unsentwork.h"
#include "features/participants/participantsrepository.h"

using namespace Qt::StringLiterals;

std::optional<CheckinEntity> OfflineCheckin::decide(const QString &participationId, const QString &eventId,
                                                    bool fromLists, const LabelOverrides &overrides,
                                                    bool mayHaveReachedBackend)
{
    const std::shared_ptr<EventLists> lists = ParticipantsRepository::instance().observe(eventId)->value();
    if (!lists)
        return std::nullopt;

    const std::optional<ListedParticipation> listed = lists->find(participationId);
    if (!listed) {
        DevLog::write(u"[Offline] Código fora das listas do evento: "_s + participationId);
        return CheckinEntity::refusedOffline(NotListedMessage);
    }

    CheckinEntity entity;
    // The queue is asked as well because enqueue() replaces an entry with the same identifier: a
    // repeated scan would otherwise reset its time, attempts and place in the order.
    if (listed->entry->isPresent() || OfflineQueue::instance().contains(participationId)) {
        entity = CheckinEntity::alreadyInOffline();
    } else {
        QueuedCheckin checkin;
        checkin.participationId = listed->entry->id();
        checkin.eventId = eventId;
        checkin.fromLists = listed->inGuestList || fromLists;
        checkin.takenAt = QDateTime::currentDateTimeUtc();
        checkin.labelOverrides = overrides;
        // Starting at 1 lets OfflineSender::outcomeOf() take a later "checked" refusal as this
        // check-in coming back (1 > 0 gives Done); starting at 0, it would be listed as refused.
        checkin.attempts = mayHaveReachedBackend ? 1 : 0;
        checkin.participantName = listed->entry->participantName();
        checkin.ownerId = UnsentWork::signedInUserId();
        checkin.ownerEmail = PreferencesStore::instance().value(PreferenceKeys::Email, QString());
        try {
            OfflineQueue::instance().enqueue(checkin);
        } catch (...) {
            DevLog::write(u"[Offline] Falha ao guardar o check-in na fila: "_s,
                          describeException(std::current_exception()));
            return CheckinEntity::refusedOffline(NotStoredMessage);
        }
        DevLog::write(u"[Offline] Check-in guardado para envio: "_s + checkin.participationId);
        entity = CheckinEntity::storedOffline();
    }
    // Filled in after the branches because each assigns a whole new entity, which would overwrite
    // these fields.
    entity.id = listed->entry->id();
    entity.participantName = listed->entry->participantName();
    entity.participationChannelName = listed->channelName;
    entity.typeName = listed->inGuestList ? u"InvitationCheckin"_s : u"ParticipationThroughTicketCheckin"_s;
    return entity;
}
