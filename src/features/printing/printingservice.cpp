/*
 * Gives access to the printing service and the default printer's name, each with a replaceable
 * instance: a pointer set by setInstance() wins, and null falls back to the built-in object.
 */
#include "printingservice.h"

#include "qtprintingservice.h"

namespace {
// Returns a reference to the pointer, so the setter can assign through the same function the
// getter reads.
PrintingService *&serviceOverride()
{
    static PrintingService *service = nullptr;
    return service;
}

DefaultPrinterName *&defaultNameOverride()
{
    static DefaultPrinterName *source = nullptr;
    return source;
}
} // namespace

PrintingService &PrintingService::instance()
{
    static QtPrintingService qtService;
    if (PrintingService *service = serviceOverride())
        return *service;
    return qtService;
}

void PrintingService::setInstance(PrintingService *service)
{
    // Only the pointer is kept, so the caller's object must outlive its use here.
    serviceOverride() = service;
}

DefaultPrinterName &DefaultPrinterName::instance()
{
    static SystemDefaultPrinterName systemName;
    if (DefaultPrinterName *source = defaultNameOverride())
        return *source;
    return systemName;
}

void DefaultPrinterName::setInstance(DefaultPrinterName *source)
{
    defaultNameOverride() = source;
}
