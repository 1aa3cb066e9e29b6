/*
 * Hooks Qt's process-wide message handler. That handler is a bare function without an object, so
 * file-level pointers lead it to the capture and the previous handler; hence only one capture may
 * live at a time.
 */
#include "messagecapture.h"

namespace {
MessageCapture *g_current = nullptr;
QtMessageHandler g_previous = nullptr;
} // namespace

MessageCapture::MessageCapture()
{
    g_current = this;
    m_previous = qInstallMessageHandler(&MessageCapture::handler);
    g_previous = m_previous;
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
    g_current = nullptr;
}

void MessageCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_current) {
        // Qt calls the handler on the thread that logs, so the list needs the lock.
        QMutexLocker lock(&g_current->m_mutex);
        g_current->m_lines.append(message);
    }
    if (g_previous)
        g_previous(type, context, message);
}

QStringList MessageCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

bool MessageCapture::contains(const QString &text) const
{
    const QStringList all = lines();
    for (const QString &line : all) {
        if (line.contains(text))
            return true;
    }
    return false;
}

void MessageCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}
