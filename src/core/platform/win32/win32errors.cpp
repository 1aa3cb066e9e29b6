/*
 * Turns a system error code into one line of readable text that ends with the code in hexadecimal,
 * or is the code alone when no message is found.
 */
#include "win32api.h"

#include <windows.h>

#include <cwchar>

namespace Win32 {

std::wstring errorText(std::uint32_t code)
{
    wchar_t *message = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER: the "buffer" argument receives a LocalAlloc'ed string.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t *>(&message), 0, nullptr);
    std::wstring text;
    if (length > 0 && message)
        text.assign(message, length);
    // Freed only after the copy above; when the lookup failed the pointer is still null, which
    // LocalFree accepts.
    LocalFree(message);
    // Trailing full stops and spaces go too, so the code follows directly: 5 ends in "
    // (0x00000005)".
    while (!text.empty()
           && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();

    wchar_t hex[16] = {};
    std::swprintf(hex, sizeof hex / sizeof hex[0], L"0x%08X", static_cast<unsigned>(code));
    return text.empty() ? std::wstring(hex) : text + L" (" + hex + L")";
}

} // namespace Win32
