#include "labelprinting.h"

#include "labelprint.h"

#include "core/zone.h"
#include "ui/dialogs.h"

LabelPrinting *LabelPrinting::instance()
{
    static LabelPrinting *printing = new LabelPrinting;
    return printing;
}

LabelPrinting *LabelPrinting::create(QQmlEngine *, QJSEngine *)
{
    LabelPrinting *printing = instance();
    QJSEngine::setObjectOwnership(printing, QJSEngine::CppOwnership);
    return printing;
}

namespace {

// A reprint the operator asked for says how it went: a printer the operator cannot see from the
// door may have taken the job, or not.
QCoro::Task<> reprintAndTell(QString participationId, bool fromLists, LabelOverrides overrides)
{
    QCoro::Task<PrintOutcome> printing = printParticipantLabel(participationId, fromLists, overrides);
    switch (co_await std::move(printing)) {
    case PrintOutcome::Printed:
        Dialogs::instance()->showSuccessNotice(LabelPrinting::SentNotice);
        break;
    case PrintOutcome::NoPrinter:
        Dialogs::instance()->showWarningNotice(LabelPrinting::NoPrinterFoundNotice);
        break;
    case PrintOutcome::Refused:
        Dialogs::instance()->showWarningNotice(LabelPrinting::RefusedNotice);
        break;
    case PrintOutcome::NotPrinted:
        Dialogs::instance()->showWarningNotice(LabelPrinting::NotPreparedNotice);
        break;
    case PrintOutcome::Cancelled:
        break;
    }
}

} // namespace

void LabelPrinting::reprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides)
{
    Zone::detach(reprintAndTell(participationId, fromLists, LabelOverrides::fromVariantList(labelOverrides)));
}
