#pragma once

#include <Qt>

class QWindow;

// What the program asks of the window system beyond Qt's portable calls. Under X11 Qt's calls are the
// whole story; on Windows the frame styles and the foreground rules need a word with Win32
// (core/platform/win32).
namespace NativeWindow {

// The main window's flags: no system title bar (the program draws its own). On Windows the window
// keeps its system menu and its minimise and maximise abilities, which Windows ties to the frame
// styles: without them a click on the taskbar button no longer minimises it and Windows+Up/Down
// do nothing.
Qt::WindowFlags mainWindowFlags(Qt::WindowFlags flags);

// Puts a shown window above the others and asks for the keyboard. Windows may keep the foreground
// with the program the operator is using: the window then stays on top with its taskbar button
// flashing.
void bringToFront(QWindow *window);

// Called just before another program (the browser) is asked to show something, so that it may
// come to the foreground on Windows; nothing to do elsewhere.
void letNextProgramForward();

} // namespace NativeWindow
