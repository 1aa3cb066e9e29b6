/*
 * Serves reprint requests from QML through one shared object. A reprint runs as a detached
 * coroutine that waits for the print and turns its outcome into a message signal, so reprint()
 * itself returns without a result. C++ code emits on the same object that QML listens to.
 */
#include "labelprinting.h"

#include "labelprint.h"

#include "core/zone.h"

LabelPrinting *LabelPrinting::instance()
{
    // Created on first use and never deleted, so coroutines still running can emit on it at any
    // time.
    static LabelPrinting *printing = new LabelPrinting;
    return printing;
}

LabelPrinting *LabelPrinting::create(QQmlEngine *, QJSEngine *)
{
    LabelPrinting *printing = instance();
    // Without this the QML engine could take ownership and delete an object that C++ code still
    // uses.
    QJSEngine::setObjectOwnership(printing, QJSEngine::CppOwnership);
    return printing;
}

namespace {

// A reprint the operator asked for says how it went: a printer the operator cannot see from the
// door may have taken the job, or not.
QCoro::Task<> reprintAndTell(QString participationId, bool fromLists, LabelOverrides overrides)
{
    // The request is left at its default, Operator, so the print dialog may open when the system
    // has no default printer.
    QCoro::Task<PrintOutcome> printed = printParticipantLabel(participationId, fromLists, overrides);
    LabelPrinting *printing = LabelPrinting::instance();
    switch (co_await std::move(printed)) {
    case PrintOutcome::Printed:
        Q_EMIT printing->message(OperatorMessage::success(LabelPrinting::SentNotice));
        break;
    case PrintOutcome::NoPrinter:
        Q_EMIT printing->message(OperatorMessage::warning(LabelPrinting::NoPrinterFoundNotice));
        break;
    case PrintOutcome::Refused:
        Q_EMIT printing->message(OperatorMessage::warning(LabelPrinting::RefusedNotice));
        break;
    case PrintOutcome::NotPrinted:
        Q_EMIT printing->message(OperatorMessage::warning(LabelPrinting::NotPreparedNotice));
        break;
    // The operator closed the dialog and already knows, so no message is sent.
    case PrintOutcome::Cancelled:
        break;
    }
}

} // namespace

void LabelPrinting::reprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides)
{
    Zone::detach(reprintAndTell(participationId, fromLists, LabelOverrides::fromVariantList(labelOverrides)));
}
