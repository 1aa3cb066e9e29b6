#include "checkinservice.h"

#include "core/apperror.h"
#include "core/attempt.h"
#include "core/backend/backendreach.h"
#include "core/backend/graphqldocument.h"
#include "core/backend/graphqlgateway.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/offlineswitch.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "features/participants/cache/participantcache.h"
#include "features/participants/participantsrepository.h"
#include "features/printing/labelprint.h"
#include "offlinecheckin.h"
#include "offlinequeue.h"

#include <QDateTime>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

const QString NodesNotFound = u"One or more nodes were not found"_s;
// The refusals that still mean the person is in: already checked in, and the backend's own answers for
// a check-in it kept or found while its records were out of reach.
const QStringList InCodes = {u"checked"_s, u"stored"_s, u"checked_offline"_s};
const QString InvitationKind = u"InvitationCheckin"_s;
const QString TicketKind = u"ParticipationThroughTicketCheckin"_s;
const QString ArrivedAtField = u"arrived_at"_s;
// Readers of the cache take an arrival that is not a date as no arrival.
const QString NoArrival = u"null"_s;

} // namespace

CheckinService::LabelPrintStarter CheckinService::defaultLabelPrintStarter()
{
    return [](const QString &participationId, bool fromLists, const LabelOverrides &overrides) {
        startParticipantLabelPrint(participationId, fromLists, overrides, PrintRequest::Automatic);
    };
}

CheckinService::CheckinService(LabelPrintStarter startLabelPrint) : m_startLabelPrint(std::move(startLabelPrint)) {}

void CheckinService::setLabelPrintStarter(LabelPrintStarter startLabelPrint)
{
    m_startLabelPrint = std::move(startLabelPrint);
}

QString CheckinService::cacheArrivalText(const QDateTime &nowUtc)
{
    return nowUtc.toUTC().toString(Qt::ISODateWithMs).left(20) + u"000Z"_s;
}

QCoro::Task<CheckinEntity> CheckinService::sendCheckIn(QString participationId, QString eventId)
{
    try {
        DataSource source(GraphQLGateway::Kind::Checkin);
        source.init();
        // With check-in offline on, a backend that does not answer in time is taken as out of reach:
        // the door goes on from the kept lists instead of waiting minutes.
        if (OfflineSwitch::on())
            source.setDeadline(std::chrono::milliseconds(OfflineDeadlineMs));
        QJsonObject variables;
        variables.insert(u"event_id"_s, eventId);
        variables.insert(u"id"_s, participationId);
        const QString document = graphqlDocument(u"checkin/v2_check_in"_s);
        const GraphQLResult result = co_await source.mutate(document, variables);
        if (result.backendUnreachable())
            co_return CheckinEntity::failure(CheckinOutcome::NoAnswer{result.mayHaveReachedBackend});
        if (result.hasException()) {
            if (result.sessionRejected())
                co_return CheckinEntity::failure(CheckinOutcome::SessionEnded{});
            QStringList texts;
            for (const GraphQLError &error : result.errors) {
                if (error.message.contains(NodesNotFound))
                    co_return CheckinEntity::failure(CheckinEntity::NodeNotFoundMessage);
                if (!error.message.trimmed().isEmpty())
                    texts.append(error.message.trimmed());
            }
            // Texts of its own are the backend's refusal; without any it said nothing about the
            // check-in.
            if (texts.isEmpty())
                co_return CheckinEntity::failure(CheckinOutcome::BackendFailed{});
            co_return CheckinEntity::failure(CheckinOutcome::Refused{texts});
        }
        const QJsonValue answer = result.data.value(u"v2_check_in"_s);
        if (!answer.isObject())
            throw AppError(u"Resposta inválida do servidor: o check-in veio sem resultado"_s);
        co_return CheckinEntity::fromAnswer(answer.toObject());
    } catch (...) {
        co_return CheckinEntity::failure(describeException(std::current_exception()));
    }
}

void CheckinService::logLocalCopyNotSaved(const std::exception_ptr &failure)
{
    // The backend has done what was asked; only this computer's copy of the lists lags behind, until
    // the next download replaces it. The store's own (English) words are for the developer log.
    DevLog::write(u"[Checkin] Falha ao gravar a cópia local da lista: "_s, describeException(failure));
}

OperatorMessage CheckinService::localCopyLaggingMessage()
{
    return OperatorMessage::warning(LocalCopyNotSavedNotice);
}

void CheckinService::startLabelPrint(const LabelPrintStarter &starter, const QString &participationId, bool fromLists,
                                     const LabelOverrides &overrides)
{
    // The print keeps its failures to itself; the check-in is done whatever happens to the label.
    try {
        if (starter)
            starter(participationId, fromLists, overrides);
    } catch (...) {
        DevLog::write(u"[Checkin] Falha ao iniciar a impressão da etiqueta: "_s,
                      describeException(std::current_exception()));
    }
}

QCoro::Task<CheckinEntity> CheckinService::requestCheckIn(QString participationId, QString eventId, bool fromLists,
                                                          LabelOverrides labelOverrides)
{
    // Taken before the request: the service may be gone by the time the answer comes.
    const LabelPrintStarter starter = m_startLabelPrint;
    // An empty identifier would ask the backend about nobody; nothing is sent for it.
    if (participationId.trimmed().isEmpty())
        co_return CheckinEntity::failure(u"Código sem identificador de participação"_s);

    CheckinEntity entity;
    const bool offlineOn = OfflineSwitch::on();
    std::optional<CheckinEntity> decided;
    // Known to be out of reach: the door does not wait for the network to say so again (the queue's
    // sender finds out when it is back).
    if (offlineOn && BackendReach::instance().offline())
        decided = OfflineCheckin::decide(participationId, eventId, fromLists, labelOverrides, false);
    if (!decided) {
        entity = co_await sendCheckIn(participationId, eventId);
        if (const auto *noAnswer = std::get_if<CheckinOutcome::NoAnswer>(&entity.outcome); offlineOn && noAnswer)
            decided = OfflineCheckin::decide(participationId, eventId, fromLists, labelOverrides,
                                             noAnswer->mayHaveReachedBackend);
    }
    if (decided)
        entity = *decided;
    else
        settleQueued(participationId, entity);

    // The person goes in: checked in by the backend, or accepted at the door to wait in the queue.
    const bool goesIn = std::visit(Overloaded{
                                       [](const CheckinOutcome::Done &) { return true; },
                                       [](const CheckinOutcome::StoredOffline &) { return true; },
                                       [](const auto &) { return false; },
                                   },
                                   entity.outcome);
    if (goesIn) {
        bool printing = false;
        try {
            printing = PreferencesStore::instance().value(PreferenceKeys::PrintCheckin) == u"true"_s;
        } catch (...) {
            DevLog::write(u"[Checkin] Preferência de impressão ilegível; etiqueta não impressa: "_s,
                          describeException(std::current_exception()));
        }
        // The answer names the kind of participation it checked in; the label's details are loaded as
        // that kind (a scan does not know whether it read a ticket or a list invitation).
        bool listGuest = fromLists;
        if (entity.typeName == InvitationKind)
            listGuest = true;
        else if (entity.typeName == TicketKind)
            listGuest = false;
        if (printing)
            startLabelPrint(starter, participationId, listGuest, labelOverrides);
    }

    // Only the backend's word that the person is in marks the cache: a refused or failed check-in
    // marked there would show the person as present whenever the reload below cannot reach the
    // backend.
    // A person found already in at the door without the backend keeps the arrival they have.
    const bool marksCache = std::visit(Overloaded{
                                           [](const CheckinOutcome::Done &) { return true; },
                                           [](const CheckinOutcome::StoredOffline &) { return true; },
                                           [&entity](const CheckinOutcome::Refused &) {
                                               return entity.checkinCode && InCodes.contains(*entity.checkinCode);
                                           },
                                           [](const auto &) { return false; },
                                       },
                                       entity.outcome);
    if (marksCache) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QJsonObject fields;
        fields.insert(ArrivedAtField, cacheArrivalText(now));
        ParticipantsRepository::instance().noteLocalArrival(eventId, participationId, now, fields);
        const Attempt<bool> updated = co_await attempt(ParticipantCache::updateEntry(eventId, participationId, fields));
        if (!updated) {
            logLocalCopyNotSaved(updated.failure());
            entity.setLocalCopyLagging();
        }
    }
    // Without the backend there is nothing new to download.
    if (!entity.decidedOffline())
        ParticipantsRepository::instance().reload(eventId);
    co_return entity;
}

void CheckinService::settleQueued(const QString &participationId, const CheckinEntity &entity)
{
    // A waiting check-in of the same person that the backend has now taken (or finds done) needs no
    // sending any more.
    const bool in = std::visit(Overloaded{
                                   [](const CheckinOutcome::Done &) { return true; },
                                   [&entity](const CheckinOutcome::Refused &) {
                                       return entity.checkinCode && InCodes.contains(*entity.checkinCode);
                                   },
                                   [](const auto &) { return false; },
                               },
                               entity.outcome);
    if (!in)
        return;
    try {
        OfflineQueue::instance().remove(participationId);
    } catch (...) {
        DevLog::write(u"[Offline] Falha ao retirar da fila um check-in já feito: "_s,
                      describeException(std::current_exception()));
    }
}

QCoro::Task<CheckinService::UndoDone> CheckinService::requestUndo(QString participationId, QString eventId)
{
    // A check-in still waiting for the backend is undone here: it is simply never sent.
    if (OfflineQueue::instance().contains(participationId)) {
        OfflineQueue::instance().remove(participationId);
        DevLog::write(u"[Offline] Check-in guardado desfeito antes do envio: "_s + participationId);
        co_return co_await markNotArrived(participationId, eventId);
    }

    GraphQLResult result;
    try {
        DataSource source(GraphQLGateway::Kind::Checkin);
        source.init();
        QJsonObject variables;
        variables.insert(u"id"_s, participationId);
        const QString document = graphqlDocument(u"checkin/undo_check_in"_s);
        result = co_await source.mutate(document, variables);
        classifyFailure(result, UndoLabel);
    } catch (...) {
        // The backend may have undone it all the same (an answer lost on the way, errors beside the
        // data): the lists are asked for again so they show what the backend holds.
        ParticipantsRepository::instance().reload(eventId);
        try {
            throw;
        } catch (const AppError &) {
            throw;
        } catch (...) {
            throw AppError(UndoFailedMessage);
        }
    }

    // A refusal (not checked in, no permission) selects the error members, a participation only its
    // id. A refused undo is not an undo: nothing changes here, and the lists are asked for again so
    // they show what the backend holds.
    const QJsonObject answer = result.data.value(u"undo_check_in"_s).toObject();
    if (answer.contains(u"errors"_s) || answer.contains(u"code"_s)) {
        ParticipantsRepository::instance().reload(eventId);
        QString reason;
        const QJsonArray errors = answer.value(u"errors"_s).toArray();
        for (const auto &error : errors) {
            if (!error.toString().isEmpty()) {
                reason = error.toString();
                break;
            }
        }
        DevLog::write(u"[Checkin] Desfazer check-in recusado: "_s + answer.value(u"code"_s).toString() + u' ' + reason);
        throw AppError(reason.isEmpty() ? UndoFailedMessage : reason);
    }

    const UndoDone done = co_await markNotArrived(participationId, eventId);
    ParticipantsRepository::instance().reload(eventId);
    co_return done;
}

QCoro::Task<CheckinService::UndoDone> CheckinService::markNotArrived(QString participationId, QString eventId)
{
    QJsonObject fields;
    fields.insert(ArrivedAtField, NoArrival);
    ParticipantsRepository::instance().noteLocalArrival(eventId, participationId, std::nullopt, fields);
    const Attempt<bool> updated = co_await attempt(ParticipantCache::updateEntry(eventId, participationId, fields));
    if (!updated)
        logLocalCopyNotSaved(updated.failure());
    UndoDone done;
    done.localCopyLagging = !updated;
    co_return done;
}
