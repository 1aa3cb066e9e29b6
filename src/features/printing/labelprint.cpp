/*
 * Takes a participation from its id to a printed label and turns failures on the way into a
 * PrintOutcome and log lines. The fire-and-forget entry detaches a coroutine that awaits
 * printParticipantLabel, which loads the participant, assembles the texts and awaits printLabel,
 * which picks layout and printer. Printer trouble is written to DebugConsole, while a failed load
 * or assembly goes to DevLog. The stages share no state here: data passes down as arguments and
 * only the outcome comes back.
 */
#include "labelprint.h"

#include "core/apperror.h"
#include "core/attempt.h"
#include "core/config/environment.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "core/zone.h"
#include "debugconsole.h"
#include "features/participants/participantdetailsservice.h"
#include "features/participants/participantsrepository.h"
#include "labelprinting.h"
#include "printingservice.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString JobName = u"Document"_s;
// C++ exceptions carry no stack trace; the log keeps the line's shape with "null".
const QString NoStack = u"null"_s;
} // namespace

// The preference is read on each call, so a changed setting applies from the next label. "True"
// gives Horizontal; an absent value or any other text, such as "1", gives Vertical.
LabelLayout layoutChoice()
{
    const std::optional<QString> stored = PreferencesStore::instance().value(PreferenceKeys::PrinterModel);
    const bool horizontal = stored && stored->compare(u"true"_s, Qt::CaseInsensitive) == 0;
    return horizontal ? LabelLayout::Horizontal : LabelLayout::Vertical;
}

QCoro::Task<PrintOutcome> printLabel(LabelContent content, PrintRequest request)
{
    try {
        // Built before any printer is looked up, so a QR text that cannot be encoded ends in the
        // catch as NotPrinted and no dialog opens. The document lives in the coroutine frame and
        // so outlasts the awaits below.
        const LabelDocument document = buildLabelDocument(content, layoutChoice());
        PrintingService &service = PrintingService::instance();
        QCoro::Task<std::optional<QString>> asking = DefaultPrinterName::instance().name();
        const std::optional<QString> defaultName = co_await std::move(asking);
        if (!defaultName) {
            if (request == PrintRequest::Automatic) {
                DebugConsole::write(u"Nenhuma impressora padrão detectada. Etiqueta do check-in não impressa."_s);
                co_return PrintOutcome::NoPrinter;
            }
            DebugConsole::write(u"Nenhuma impressora padrão detectada. Abrindo seletor..."_s);
            QCoro::Task<bool> choosing = service.printWithDialog(document, JobName);
            const bool printed = co_await std::move(choosing);
            co_return printed ? PrintOutcome::Printed : PrintOutcome::Cancelled;
        }
        QCoro::Task<QList<PrinterEntry>> listing = service.printers();
        const QList<PrinterEntry> printers = co_await std::move(listing);
        // Both names are lowercased, so a default "Argox OS" finds a listed "ARGOX os"; the first
        // match wins.
        const QString wanted = defaultName->toLower();
        const auto match = std::find_if(printers.cbegin(), printers.cend(),
                                        [&wanted](const PrinterEntry &p) { return p.name.toLower() == wanted; });
        // Ends here for an operator too: the dialog opens only when the system reports no default
        // name at all.
        if (match == printers.cend()) {
            DebugConsole::write(u"Erro ao imprimir etiqueta: "_s + printedForm(u"Impressora padrão não encontrada"_s));
            co_return PrintOutcome::NoPrinter;
        }
        QCoro::Task<bool> printing = service.printDirect(*match, document, JobName);
        if (co_await std::move(printing))
            co_return PrintOutcome::Printed;
        // A false result becomes Refused, whereas an exception becomes NotPrinted; for automatic
        // labels only the former is signalled to the screens.
        DebugConsole::write(u"Erro ao imprimir etiqueta: a impressora recusou o trabalho"_s);
        co_return PrintOutcome::Refused;
    } catch (...) {
        DebugConsole::write(u"Erro ao imprimir etiqueta: "_s + describeException(std::current_exception()));
    }
    // Reached only after the catch, since each path through the try returns its own outcome.
    co_return PrintOutcome::NotPrinted;
}

namespace {
// The participation as the open event's kept lists have it, while the backend is out of reach.
std::optional<Participant> keptParticipant(const QString &participationId)
{
    // The event is the one open when this runs, which is after the load has failed.
    ParticipantsRepository &repository = ParticipantsRepository::instance();
    return repository.keptParticipant(repository.currentEventId(), participationId);
}
} // namespace

QCoro::Task<PrintOutcome> printParticipantLabel(QString participationId, bool fromLists, LabelOverrides overrides,
                                                PrintRequest request)
{
    PrintOutcome outcome = PrintOutcome::NotPrinted;
    try {
        // A service of its own, so the label shows the participant as the backend has it now.
        ParticipantDetailsService details;
        details.initialise();
        // The failure is held as a value, so the kept lists can be tried first; with nothing kept,
        // the original exception is rethrown into the catch below.
        const Attempt<Participant> loaded = co_await attempt(details.load(participationId, fromLists));
        Participant participant;
        if (loaded) {
            participant = *loaded;
        } else if (const std::optional<Participant> kept = keptParticipant(participationId)) {
            // Without the backend the label still comes out, from what the event's lists know.
            DevLog::write(u"[Offline] Etiqueta feita a partir da lista guardada: "_s + participationId);
            participant = *kept;
        } else {
            std::rethrow_exception(loaded.failure());
        }
        const LabelContent content =
            LabelText::assemble(participant, participationId, LabelFieldKeys::fromPreferences(), overrides,
                                Environment::instance().whatsappChatUrl());
        QCoro::Task<PrintOutcome> printing = printLabel(content, request);
        outcome = co_await std::move(printing);
    } catch (...) {
        DevLog::write(u"Erro ao imprimir etiqueta do check-in: "_s + describeException(std::current_exception()));
        DevLog::write(u"Stack trace: "_s + NoStack);
    }
    // Emitted here rather than in printLabel, so direct callers of printLabel trigger no signal.
    // NotPrinted stays silent as well and shows only in the logs.
    if (request == PrintRequest::Automatic && (outcome == PrintOutcome::NoPrinter || outcome == PrintOutcome::Refused))
        Q_EMIT LabelPrinting::instance()->automaticLabelNotPrinted();
    co_return outcome;
}

namespace {
// Parameters are taken by value because the starter returns while this may still be suspended, and
// its reference arguments may be gone by then.
QCoro::Task<> printDetached(QString participationId, bool fromLists, LabelOverrides overrides, PrintRequest request)
{
    QCoro::Task<PrintOutcome> printing = printParticipantLabel(participationId, fromLists, overrides, request);
    co_await std::move(printing);
}
} // namespace

void startParticipantLabelPrint(const QString &participationId, bool fromLists, const LabelOverrides &overrides,
                                PrintRequest request)
{
    Zone::detach(printDetached(participationId, fromLists, overrides, request));
}
