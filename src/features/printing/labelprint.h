#pragma once

#include "labelcontent.h"
#include "labeldocument.h"
#include "labeloverrides.h"

#include <QCoroTask>
#include <QString>

// Printing a participant's name label, for the features that check people in or reprint a label.

// Who asked for a label, which decides what happens when there is no default printer.
enum class PrintRequest {
    // The operator pressed a reprint button: the print dialog lets them choose a printer.
    Operator,
    // The label of a check-in, printed by itself: no window may open (it would take the keyboard,
    // and the next codes the scanner types, away from the event page). Without a printer nothing is
    // printed and LabelPrinting::automaticLabelNotPrinted() tells the screens.
    Automatic,
};

// What became of one label.
enum class PrintOutcome {
    // Handed to the spooler.
    Printed,
    // No default printer, or a default printer the printing service does not list.
    NoPrinter,
    // The printer (or its spooler) refused the job.
    Refused,
    // The operator closed the print dialog without printing.
    Cancelled,
    // Anything else: the details could not be loaded, the label could not be made.
    NotPrinted,
};

// Starts printing the participation's label without waiting for it: the details are loaded afresh,
// the three lines and the QR code assembled (overrides first, then the print settings) and the label
// printed on the default printer. Failures go to the logs.
void startParticipantLabelPrint(const QString &participationId, bool fromLists, const LabelOverrides &overrides = {},
                                PrintRequest request = PrintRequest::Operator);

// The same print, for callers that wait for it to end. Never throws. fromLists chooses the
// guest-list details (true) or the ticket details (false).
QCoro::Task<PrintOutcome> printParticipantLabel(QString participationId, bool fromLists, LabelOverrides overrides = {},
                                                PrintRequest request = PrintRequest::Operator);

// Builds the label in the layout of the print settings and prints it: directly on the default
// printer, or, when the system has none and the operator asked, through the print dialog. Never
// throws.
QCoro::Task<PrintOutcome> printLabel(LabelContent content, PrintRequest request = PrintRequest::Operator);

// The layout chosen in the print settings: horizontal when "printer_model" reads "true" in any case.
LabelLayout layoutChoice();
