#pragma once

#include "labelcontent.h"
#include "labeldocument.h"
#include "labeloverrides.h"

#include <QCoroTask>
#include <QString>

// Printing a participant's name label, for the features that check people in or reprint a label.

// Starts printing the participation's label without waiting for it: the details are loaded afresh,
// the three lines and the QR code assembled (overrides first, then the print settings) and the label
// printed on the default printer. Nothing is shown to the operator; failures go to the logs.
void startParticipantLabelPrint(const QString &participationId, bool fromLists, const LabelOverrides &overrides = {});

// The same print, for callers that wait for it to end. Never throws. fromLists chooses the
// guest-list details (true) or the ticket details (false).
QCoro::Task<> printParticipantLabel(QString participationId, bool fromLists, LabelOverrides overrides = {});

// Builds the label in the layout of the print settings and prints it: directly on the default
// printer, or through the print dialog when the system has none. Never throws.
QCoro::Task<> printLabel(LabelContent content);

// The layout chosen in the print settings: horizontal when "printer_model" reads "true" in any case.
LabelLayout layoutChoice();
