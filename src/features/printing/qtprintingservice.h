#pragma once

#include "printingservice.h"

// Printing through Qt Print Support. Listing, asking for the default and painting the page all run on
// one printing thread, one job after the other, so a slow spooler never stalls the interface; only
// the print dialog lives on the interface thread.
class QtPrintingService : public PrintingService
{
public:
    QCoro::Task<QList<PrinterEntry>> printers() override;
    QCoro::Task<bool> printDirect(PrinterEntry printer, LabelDocument document, QString jobName) override;
    QCoro::Task<bool> printWithDialog(LabelDocument document, QString jobName) override;
};

// The system's default printer: CUPS's default destination here, the spooler's default printer
// (GetDefaultPrinterW) on Windows.
class SystemDefaultPrinterName : public DefaultPrinterName
{
public:
    QCoro::Task<std::optional<QString>> name() override;
};
