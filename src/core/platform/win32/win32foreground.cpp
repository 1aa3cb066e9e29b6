#include "win32api.h"

#include <windows.h>

namespace Win32 {

Foreground bringToFront(void *window)
{
    const HWND hwnd = static_cast<HWND>(window);
    if (!hwnd || !IsWindow(hwnd))
        return Foreground::NoWindow;

    // A round trip through the topmost band lifts the window above every ordinary window. It changes
    // the Z order only, not the activation, so it holds even when Windows keeps the foreground with
    // another program; the window ends as an ordinary (not topmost) window again.
    constexpr UINT zOrderOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, zOrderOnly);
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, zOrderOnly);

    if (SetForegroundWindow(hwnd) && GetForegroundWindow() == hwnd)
        return Foreground::Activated;

    // Refused under the foreground rules: no tricks to steal the input from the program the operator
    // is using; the taskbar button flashes until the window comes to the foreground.
    FLASHWINFO flash = {};
    flash.cbSize = sizeof flash;
    flash.hwnd = hwnd;
    flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
    flash.uCount = 0;
    flash.dwTimeout = 0;
    FlashWindowEx(&flash);
    return Foreground::Flashed;
}

bool allowNextProgramForward()
{
    return AllowSetForegroundWindow(ASFW_ANY) != FALSE;
}

} // namespace Win32
