#pragma once

// The calls into Windows itself behind the platform seams, in plain C++: these files include only
// <windows.h> (with the system headers that come beside it) and the standard library, never Qt. They
// are built on Windows only and type-checked elsewhere by the MinGW-w64 cross compiler (see
// tests/platform). Text is UTF-16 as Windows gives it; the Qt side converts.

#include <cstdint>
#include <string>

namespace Win32 {

// The answer to one question asked of Windows.
struct Lookup
{
    enum class Outcome { Found, Absent, Failed };

    Outcome outcome = Outcome::Failed;
    std::wstring text;       // the answer, when Found
    std::uint32_t error = 0; // the system error code (GetLastError) or HRESULT, when Failed

    static Lookup found(std::wstring text) { return {Outcome::Found, std::move(text), 0}; }
    static Lookup absent() { return {Outcome::Absent, {}, 0}; }
    static Lookup failed(std::uint32_t error) { return {Outcome::Failed, {}, error}; }
};

// The system's own message for an error code (GetLastError) or an HRESULT, without the line break
// Windows ends it with, followed by the code in hexadecimal; the code alone when Windows has no text.
std::wstring errorText(std::uint32_t code);

// The spooler's default printer (GetDefaultPrinterW, winspool.drv). Absent when Windows has none.
Lookup defaultPrinterName();

// A variable of the process environment (GetEnvironmentVariableW). Absent when it is not set; a
// variable set to nothing is Found with empty text.
Lookup environmentVariable(const wchar_t *name);

// The user's Documents known folder (SHGetKnownFolderPath with FOLDERID_Documents), as Windows
// writes it (backslashes, no trailing one). Follows a folder the user or the domain moved elsewhere.
Lookup documentsFolder();

// How bringToFront ended.
enum class Foreground {
    Activated, // the window is the foreground window and has the keyboard
    Flashed,   // Windows kept the foreground elsewhere: the window is on top, its taskbar button flashes
    NoWindow,  // the handle is not a window
};

// Puts a top-level window (an HWND) above every other ordinary window and asks Windows to make it the
// foreground window. Windows grants the foreground only under its rules (see SetForegroundWindow: the
// caller received the last input, or the foreground process allowed it, among others); when it
// refuses, the window still ends on top and its taskbar button flashes until the operator comes to it.
Foreground bringToFront(void *window);

// Lets whichever process comes forward next take the foreground (AllowSetForegroundWindow with
// ASFW_ANY): called just before asking another program, the browser, to show something. Only a
// process that could take the foreground itself may pass the right on; false when Windows refused.
bool allowNextProgramForward();

} // namespace Win32
