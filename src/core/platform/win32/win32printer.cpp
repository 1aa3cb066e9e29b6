#include "win32api.h"

#include <windows.h>
#include <winspool.h>

#include <cwchar>

namespace Win32 {

namespace {
// The default can change between asking for the length and asking for the name (someone picks
// another printer meanwhile); a few rounds cover that without ever looping for good.
constexpr int Rounds = 3;
} // namespace

Lookup defaultPrinterName()
{
    for (int round = 0; round < Rounds; ++round) {
        // Without a buffer the call fails and names the length, terminating zero included.
        DWORD length = 0;
        if (!GetDefaultPrinterW(nullptr, &length)) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND)
                return Lookup::absent();
            if (error != ERROR_INSUFFICIENT_BUFFER)
                return Lookup::failed(error);
        }
        if (length == 0)
            return Lookup::failed(ERROR_INVALID_DATA);

        std::wstring name(length, L'\0');
        DWORD capacity = length;
        if (GetDefaultPrinterW(name.data(), &capacity)) {
            name.resize(wcsnlen(name.c_str(), length));
            return Lookup::found(std::move(name));
        }
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) // the default was removed in between
            return Lookup::absent();
        if (error != ERROR_INSUFFICIENT_BUFFER)
            return Lookup::failed(error);
        // A longer name arrived in between: ask again.
    }
    return Lookup::failed(ERROR_INSUFFICIENT_BUFFER);
}

} // namespace Win32
