#pragma once

#include <QStringList>
#include <QTemporaryFile>

// Collects what the process writes to its standard output while it lives (the debug console), and
// passes it on to the real standard output when it ends.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    QStringList lines() const;

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
