// Built only by the MinGW-w64 type check (win32crosscheck.cmake), never run: every function of the
// Win32 seam called once, so that linking proves each one is defined and each system library it needs
// is named.
#include "core/platform/win32/win32api.h"

int main()
{
    const Win32::Lookup printer = Win32::defaultPrinterName();
    const Win32::Lookup user = Win32::environmentVariable(L"USERNAME");
    const Win32::Lookup documents = Win32::documentsFolder();
    const Win32::Foreground forward = Win32::bringToFront(nullptr);
    const bool allowed = Win32::allowNextProgramForward();
    const std::wstring text = Win32::errorText(printer.error);
    return static_cast<int>(user.text.size() + documents.text.size() + text.size()) + static_cast<int>(forward)
        + (allowed ? 1 : 0);
}
