#pragma once

#include "checkinentity.h"

#include "features/printing/labeloverrides.h"
#include "ui/dialogs.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>

// The two operations that change a participant's arrival at the backend, check-in and undo, with
// what follows each in the event's participant cache and lists. Holds nothing between calls but the
// way it starts a label print, so a screen may keep one or make one per action.
class CheckinService
{
public:
    // Starts the name label of a checked-in participant without waiting for it: the participation,
    // whether it is a list invitation, and the texts that replace the label's fields for this print.
    using LabelPrintStarter =
        std::function<void(const QString &participationId, bool fromLists, const LabelOverrides &overrides)>;

    // The starter used when none is given.
    static LabelPrintStarter defaultLabelPrintStarter();

    explicit CheckinService(LabelPrintStarter startLabelPrint = defaultLabelPrintStarter());
    void setLabelPrintStarter(LabelPrintStarter startLabelPrint);

    // Neither operation touches the service after its first await, so a screen may go (and take its
    // service with it) while a request is pending.
    // Checks the participation in at the event. Every failure of the request itself comes back as an
    // error entity; a failure of the cache update afterwards is logged and marked in the outcome
    // (localCopyLagging), which still comes back: the backend did its part. On success the
    // label print starts when printing after check-in is on, loading the details as the kind of
    // participation the answer names (fromLists when it names none). The cache marks the
    // participation arrived only when the backend says it is in (a success, "checked", "stored" or
    // "checked_offline"), and the event's participants are reloaded after every answer (at the
    // reload's turn: ParticipantsRepository::reload).
    // With check-in offline on, a check-in the backend cannot be reached for (or that is asked while it
    // is known to be out of reach) is decided from the event's kept lists (OfflineCheckin::decide):
    // "stored" is printed and marked arrived like a success, and nothing is reloaded.
    QCoro::Task<CheckinEntity> requestCheckIn(QString participationId, QString eventId, bool fromLists = false,
                                              LabelOverrides labelOverrides = {});
    struct UndoDone
    {
        // As CheckinOutcome::Done::localCopyLagging.
        bool localCopyLagging = false;
    };
    // Undoes the participation's check-in; one still waiting in the offline queue leaves the queue
    // and is never sent. Throws AppError with the operator's message when the
    // backend cannot be reached, refuses or fails. The event's participants are reloaded after every
    // outcome, a failed request included.
    QCoro::Task<UndoDone> requestUndo(QString participationId, QString eventId);

    // What the operator is told when the local copy lags behind after a done operation.
    static OperatorMessage localCopyLaggingMessage();

    // The operation label of the undo's failure reports.
    static inline const QString UndoLabel = QStringLiteral("desfazer check-in");
    static inline const QString UndoFailedMessage = QStringLiteral("Erro ao desfazer checkin");
    static inline const QString LocalCopyNotSavedNotice =
        QStringLiteral("O servidor registrou a alteração, mas a cópia da lista neste computador não pôde ser "
                       "atualizada (disco cheio ou bloqueado).");

    // The arrival written to the cache: UTC to the whole second, then ".000Z".
    static QString cacheArrivalText(const QDateTime &nowUtc);

    // How long a check-in waits for the backend, with check-in offline on, before the door goes on
    // without it.
    static constexpr int OfflineDeadlineMs = 10'000;

    // The mutation alone: the backend's answer as an entity (a failed request folded into an error
    // entity, CheckinOutcome::NoAnswer when no answer came). Nothing else happens.
    static QCoro::Task<CheckinEntity> sendCheckIn(QString participationId, QString eventId);

private:
    // The undo's mark in the event's cache: no arrival.
    static QCoro::Task<UndoDone> markNotArrived(QString participationId, QString eventId);
    static void settleQueued(const QString &participationId, const CheckinEntity &entity);
    static void logLocalCopyNotSaved(const std::exception_ptr &failure);
    static void startLabelPrint(const LabelPrintStarter &starter, const QString &participationId, bool fromLists,
                                const LabelOverrides &overrides);

    LabelPrintStarter m_startLabelPrint;
};
