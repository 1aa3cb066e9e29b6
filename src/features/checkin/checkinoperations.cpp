/*
 * Runs check-ins and their undoing as coroutines that ask the service, then turn the result into
 * sounds, changes to the local lists and messages for the operator. The start methods detach a
 * task, while a scanned code is first parsed into a participation id and then takes the same
 * check-in path. Each task captures weak pointers to this object, the screen and the event data
 * before it waits, because any of them may be gone when the answer comes. An answer changes the
 * lists even if nobody is looking, but messages need both this object and the screen. The
 * operation number passed in comes back with the finished signal.
 */
#include "checkinoperations.h"

#include "checkinfeedback.h"
#include "checkinmessages.h"
#include "core/apperror.h"
#include "core/attempt.h"
#include "core/diagnostics/devlog.h"
#include "core/zone.h"
#include "features/printing/labelprinting.h"
#include "ticketcode.h"
#include "ui/dialogs.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {
// C++ keeps no stack trace with an exception; the log carries the same placeholder as elsewhere.
const QString NoStack = u"null"_s;
} // namespace

CheckinOperations::CheckinOperations(QObject *parent) : RowActions(parent) {}

void CheckinOperations::setEventData(EventDataController *eventData)
{
    if (m_eventData == eventData)
        return;
    m_eventData = eventData;
    Q_EMIT eventDataChanged();
}

void CheckinOperations::setScreen(QObject *screen)
{
    if (m_screen.setScreen(screen))
        Q_EMIT screenChanged();
}

void CheckinOperations::setLabelPrintStarter(CheckinService::LabelPrintStarter startLabelPrint)
{
    m_service.setLabelPrintStarter(std::move(startLabelPrint));
}

QString CheckinOperations::eventId() const
{
    // Without event data the id is empty, and the requests are still sent to the service with it.
    return m_eventData ? m_eventData->eventId() : QString();
}

std::optional<QString> CheckinOperations::nameOf(const QString &participationId) const
{
    const std::optional<QString> listed = m_eventData ? m_eventData->listedName(participationId) : std::nullopt;
    // A blank name counts as no name, so "  " leads to the plain notice. The name is returned
    // untrimmed; the sentences that use it trim it, so " Ana " is spoken as "Check-in de Ana
    // realizado com sucesso!".
    return listed && !listed->trimmed().isEmpty() ? listed : std::nullopt;
}

QString CheckinOperations::checkedInSpoken(const std::optional<QString> &name)
{
    return name ? u"Check-in de "_s + name->trimmed() + u" realizado com sucesso!"_s : CheckedInNotice;
}

QString CheckinOperations::undoneSpoken(const std::optional<QString> &name)
{
    return name ? u"Check-in de "_s + name->trimmed() + u" desfeito!"_s : UndoneNotice;
}

void CheckinOperations::startCheckIn(int action, const QString &participationId, const QVariantList &labelOverrides,
                                     bool fromLists)
{
    // A QCoro task begins at once and runs to its first suspension inside this call, so a quick
    // outcome can be known before the caller gets control back.
    Zone::detach(checkInTask(participationId, LabelOverrides::fromVariantList(labelOverrides), fromLists, action));
}

void CheckinOperations::startUndoCheckIn(int action, const QString &participationId)
{
    Zone::detach(undoCheckInTask(participationId, action));
}

void CheckinOperations::startReprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides)
{
    // No operation number is taken here, so a reprint emits no finished signal from this class.
    LabelPrinting::instance()->reprint(participationId, fromLists, labelOverrides);
}

void CheckinOperations::submitScannedCode(const QString &code)
{
    Zone::detach(submitScannedCodeTask(code));
}

OperatorMessage CheckinOperations::failureMessage(const QString &logText, const std::exception_ptr &failure)
{
    // Building the message also writes the log entry, so call this once per failure.
    DevLog::write(logText, describeException(failure) + u'\n' + NoStack);
    QString body;
    try {
        // Rethrowing is how the stored exception's type is recovered: an AppError gives its own
        // text in operator wording, anything else a general sentence with the description
        // appended.
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        body = operatorText(error.toString());
    } catch (...) {
        body = u"Ocorreu um erro inesperado: "_s + describeException(failure);
    }
    return OperatorMessage::alert(Dialogs::OrvoDialogIcon::Warning, body);
}

void CheckinOperations::announceFinished(const QPointer<CheckinOperations> &self, const QString &participationId,
                                         int operation)
{
    // Always after the start has returned, even when the outcome was known at once (a check-in
    // decided from the kept lists): whoever started the operation holds its number by then.
    QMetaObject::invokeMethod(
        self.data(),
        [self, participationId, operation] {
            if (self)
                Q_EMIT self->finished(participationId, operation);
        },
        Qt::QueuedConnection);
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle after the first suspension.
QCoro::Task<> CheckinOperations::checkInTask(QString participationId, LabelOverrides labelOverrides, bool fromLists,
                                             int operation)
{
    QPointer<CheckinOperations> self(this);
    // The screen, or this object when it never had one: gone means nobody is looking any more.
    const QPointer<QObject> asking = m_screen.asking(this);
    // Copied before the wait, so the result goes to the lists this check-in began with, even if
    // setEventData has switched to others meanwhile.
    const QPointer<EventDataController> eventData = m_eventData;
    const auto tell = [&](const OperatorMessage &message) {
        if (self && asking)
            Q_EMIT self->message(message);
    };
    // Named before the request too: the lists may be reloaded while it runs.
    const std::optional<QString> listed = nameOf(participationId);
    const Attempt<CheckinEntity> sent =
        co_await attempt(m_service.requestCheckIn(participationId, eventId(), fromLists, labelOverrides));
    if (!sent) {
        if (asking)
            CheckinFeedback::instance()->report(CheckinFeedback::Refused);
        // The argument is evaluated before tell checks for a listener, so the failure is logged
        // even when the screen has closed.
        tell(failureMessage(u"Erro ao fazer checkin"_s, sent.failure()));
    } else {
        // Shared by the two outcomes that let the person in. The lists are updated whether or not
        // the screen is still there; only the sound and the colour depend on it.
        const auto checkedIn = [&] {
            if (eventData)
                eventData->applyLocalCheckin(participationId, QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
            if (asking)
                CheckinFeedback::instance()->report(CheckinFeedback::CheckedIn);
        };
        // The exact overloads win over the generic one, which takes the other seven kinds. A kind
        // added to the variant without its own lambda would therefore be reported as refused.
        std::visit(Overloaded{
                       [&](const CheckinOutcome::Done &) {
                           checkedIn();
                           const bool answeredName =
                               sent->participantName && !sent->participantName->trimmed().isEmpty();
                           // The name the backend answered comes first, then the one listed before
                           // the request, and with neither the plain notice is spoken.
                           tell(OperatorMessage::success(
                               CheckedInNotice, checkedInSpoken(answeredName ? sent->participantName : listed)));
                       },
                       // Accepted at the door without the backend: in at once, with the warning that it
                       // waits.
                       [&](const CheckinOutcome::StoredOffline &) {
                           DevLog::write(u"checkin.checkinCode! "_s + *sent->checkinCode + u" (sem conexão)"_s);
                           checkedIn();
                           tell(CheckinMessages::alertFor(*sent));
                       },
                       [&](const auto &) {
                           DevLog::write(u"checkin.checkinCode! "_s + sent->checkinCode.value_or(u"null"_s) + u' '
                                         + sent->errorsText());
                           if (asking)
                               CheckinFeedback::instance()->report(CheckinFeedback::Refused);
                           tell(CheckinMessages::alertFor(*sent));
                       },
                   },
                   sent->outcome);
    }
    // Comes after the result message, as a second one. A refusal can lag too, so this check stands
    // outside the visit.
    if (sent && sent->localCopyLagging())
        tell(CheckinService::localCopyLaggingMessage());
    // Reached after success, refusal and failure alike, and not tied to the screen, so whoever
    // waits for this number is released.
    announceFinished(self, participationId, operation);
}

QCoro::Task<> CheckinOperations::undoCheckInTask(QString participationId, int operation)
{
    QPointer<CheckinOperations> self(this);
    const QPointer<QObject> asking = m_screen.asking(this);
    const QPointer<EventDataController> eventData = m_eventData;
    const auto tell = [&](const OperatorMessage &message) {
        if (self && asking)
            Q_EMIT self->message(message);
    };
    // Named before the request: the lists may be reloaded while it runs.
    const std::optional<QString> name = nameOf(participationId);
    const Attempt<CheckinService::UndoDone> undone =
        co_await attempt(m_service.requestUndo(participationId, eventId()));
    if (undone) {
        // An undo passes no time where a check-in passes the current one.
        if (eventData)
            eventData->applyLocalCheckin(participationId, std::nullopt);
        tell(OperatorMessage::success(UndoneNotice, undoneSpoken(name)));
        if (undone->localCopyLagging)
            tell(CheckinService::localCopyLaggingMessage());
    } else {
        // Undoing has no outcome kinds to tell apart: whatever is not a success arrives as an
        // exception and is worded from it.
        tell(failureMessage(u"Erro ao desfazer checkin"_s, undone.failure()));
    }
    announceFinished(self, participationId, operation);
}

QCoro::Task<> CheckinOperations::submitScannedCodeTask(QString code)
{
    // Lowercased before logging and parsing, so "AB1" and "ab1" are handled as the same code.
    code = code.toLower();
    DevLog::write(u"qr code "_s + code);
    const std::optional<QString> participationId = codeToParticipationId(code);
    DevLog::write(u"participante "_s + participationId.value_or(u"null"_s));
    // A code that yields no participation id ends here with just the log lines: no message, no
    // sound and no finished signal.
    if (!participationId)
        co_return;
    QCoro::Task<> checking = checkInTask(*participationId);
    co_await std::move(checking);
}
