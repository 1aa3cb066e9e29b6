/*
 * Points the standard output descriptor at a temporary file for the object's lifetime, so output
 * written below the C++ streams is caught too. The destructor puts the saved descriptor back and
 * then replays the file to it.
 */
#include "stdoutcapture.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

StdoutCapture::StdoutCapture()
{
    if (!m_file.open())
        return;
    // Text buffered before the capture would otherwise end up in the file.
    std::fflush(stdout);
    m_saved = ::dup(STDOUT_FILENO);
    ::dup2(m_file.handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    // m_saved is still -1 when the temporary file could not be opened, so there is nothing to
    // restore.
    if (m_saved < 0)
        return;
    // This flush must come before the descriptor is switched back, or the last lines would miss
    // the file.
    std::fflush(stdout);
    ::dup2(m_saved, STDOUT_FILENO);
    ::close(m_saved);
    const QByteArray captured = [this] {
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    std::fwrite(captured.constData(), 1, std::size_t(captured.size()), stdout);
    std::fflush(stdout);
}

QStringList StdoutCapture::lines() const
{
    std::fflush(stdout);
    // A second handle reads from the start without moving the write position that stdout shares
    // with m_file.
    QFile file(m_file.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
