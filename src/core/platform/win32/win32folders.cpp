#include "win32api.h"

#include <windows.h>
// After <windows.h>: the known-folder declarations rely on its types.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

namespace Win32 {

Lookup documentsFolder()
{
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DEFAULT, nullptr, &path);
    std::wstring text;
    if (SUCCEEDED(result) && path)
        text = path;
    // The string is the caller's to free whether the call succeeded or not.
    CoTaskMemFree(path);
    if (FAILED(result))
        return Lookup::failed(static_cast<std::uint32_t>(result));
    if (text.empty())
        return Lookup::failed(static_cast<std::uint32_t>(E_UNEXPECTED));
    return Lookup::found(std::move(text));
}

} // namespace Win32
