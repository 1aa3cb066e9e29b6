#include "win32api.h"

#include <windows.h>

namespace Win32 {

namespace {
// The variable can grow between asking for its length and reading it; a few rounds cover that.
constexpr int Rounds = 3;

// What a return of zero meant, by the error the call left.
Lookup afterZero(DWORD error)
{
    if (error == ERROR_ENVVAR_NOT_FOUND)
        return Lookup::absent();
    if (error == ERROR_SUCCESS)
        return Lookup::found({});
    return Lookup::failed(error);
}
} // namespace

Lookup environmentVariable(const wchar_t *name)
{
    // A return of zero means both "failed" and "copied nothing" (a variable set to nothing), so the
    // error is cleared before each call and read only when the call returns zero.
    SetLastError(ERROR_SUCCESS);
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0); // characters, terminating zero included
    for (int round = 0; round < Rounds; ++round) {
        if (size == 0) {
            return afterZero(GetLastError());
        }
        std::wstring value(size, L'\0');
        SetLastError(ERROR_SUCCESS);
        const DWORD copied = GetEnvironmentVariableW(name, value.data(), size); // terminating zero excluded
        if (copied == 0) {
            return afterZero(GetLastError());
        }
        if (copied < size) {
            value.resize(copied);
            return Lookup::found(std::move(value));
        }
        size = copied; // too small after all: this is the size it needs now
    }
    return Lookup::failed(ERROR_INSUFFICIENT_BUFFER);
}

} // namespace Win32
