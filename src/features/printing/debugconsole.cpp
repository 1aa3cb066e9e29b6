/*
 * Writes each line and its newline in one locked call, so lines from several threads do not mix.
 */
#include "debugconsole.h"

#include <QMutex>
#include <QString>

#include <cstdio>

void DebugConsole::write(const QString &line)
{
    static QMutex mutex;
    const QByteArray bytes = line.toUtf8() + '\n';
    const QMutexLocker lock(&mutex);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
