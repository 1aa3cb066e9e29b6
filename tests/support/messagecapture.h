#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Records every line written to the developer log (and any other Qt message) while it lives,
// still passing them on to the previous handler.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();

    QStringList lines() const;
    bool contains(const QString &text) const; // any line containing text
    QString joined() const { return lines().join(QLatin1Char('\n')); }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
