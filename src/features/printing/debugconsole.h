#pragma once

class QString;

// The debug console of the printing path: plain lines on the process's standard output, for whoever
// runs the program from a terminal. Safe to call from any thread.
namespace DebugConsole {
void write(const QString &line);
} // namespace DebugConsole
