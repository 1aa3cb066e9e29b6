#include "nativewindow.h"

#include <QWindow>

#ifdef Q_OS_WIN
#include "core/diagnostics/devlog.h"
#include "win32/win32api.h"
#endif

using namespace Qt::StringLiterals;

Qt::WindowFlags NativeWindow::mainWindowFlags(Qt::WindowFlags flags)
{
    flags |= Qt::FramelessWindowHint;
#ifdef Q_OS_WIN
    // Not compiled yet on Windows. Qt gives a frameless top-level window the plain WS_POPUP style
    // unless these hints are set; with them it adds WS_SYSMENU, WS_MINIMIZEBOX and WS_MAXIMIZEBOX,
    // which draw nothing without WS_CAPTION. (Under X11 the same hints would turn into Motif
    // functions that take closing and resizing away from the window manager, hence Windows only.)
    flags |= Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint;
#endif
    return flags;
}

void NativeWindow::bringToFront(QWindow *window)
{
    if (!window)
        return;
#ifdef Q_OS_WIN
    // Not compiled yet on Windows. winId() is the window's HWND there.
    const Win32::Foreground result = Win32::bringToFront(reinterpret_cast<void *>(window->winId()));
    if (result == Win32::Foreground::Flashed)
        DevLog::write(u"Janela trazida para a frente sem foco: o Windows manteve o foco em outro programa."_s);
    else if (result == Win32::Foreground::Activated)
        window->requestActivate();
#else
    // A moment on top of every window lifts it above the browser, whatever the window manager's
    // focus-stealing rules do with the activation.
    window->setFlag(Qt::WindowStaysOnTopHint, true);
    window->requestActivate();
    window->raise();
    window->setFlag(Qt::WindowStaysOnTopHint, false);
#endif
}

void NativeWindow::letNextProgramForward()
{
#ifdef Q_OS_WIN
    // Not compiled yet on Windows. A browser that is already running receives the address through
    // its own process, which Windows would not let take the foreground: the consent page would open
    // behind this window with only a flashing taskbar button.
    Win32::allowNextProgramForward();
#endif
}
