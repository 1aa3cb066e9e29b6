#pragma once

#include "labeldocument.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// One printer of the printing service's list. The name is what the default printer is matched on;
// the URL is the identity the service prints on.
struct PrinterEntry
{
    QString name;
    QString url;
    QString model;
    QString location;
    QString comment;
    bool isDefault = false;
    bool isAvailable = true;

    bool operator==(const PrinterEntry &) const = default;
};

// The platform's printing service: its printer list, a direct print on one printer and the print
// dialog. The real one is Qt Print Support (CUPS here); tests may install their own.
class PrintingService
{
public:
    virtual ~PrintingService() = default;

    virtual QCoro::Task<QList<PrinterEntry>> printers() = 0;
    // Prints the document on the printer without asking anyone; true when the job was handed over.
    virtual QCoro::Task<bool> printDirect(PrinterEntry printer, LabelDocument document, QString jobName) = 0;
    // Shows the print dialog for the document and prints where the operator chooses; false when the
    // operator cancels or the job could not be handed over.
    virtual QCoro::Task<bool> printWithDialog(LabelDocument document, QString jobName) = 0;

    static PrintingService &instance();
    // Takes effect for the rest of the process; nullptr goes back to Qt's printing.
    static void setInstance(PrintingService *service);
};

// The name of the system's default printer, read anew at every print.
class DefaultPrinterName
{
public:
    virtual ~DefaultPrinterName() = default;

    // Nothing when the system has no default printer. Never fails: a failure to ask is written to
    // the debug console and counts as no default.
    virtual QCoro::Task<std::optional<QString>> name() = 0;

    static DefaultPrinterName &instance();
    // Takes effect for the rest of the process; nullptr goes back to the system's default.
    static void setInstance(DefaultPrinterName *source);
};
