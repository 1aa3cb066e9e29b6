#pragma once

#include <QString>

#include <exception>

// The one failure type of the program. It carries the Portuguese message meant for the operator;
// its printed form ("Exception: " + message) is embedded unchanged by several texts.
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const { return m_message; }
    QString toString() const { return QStringLiteral("Exception: ") + m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Printed form of any exception caught at a boundary: ours keep their "Exception: " form,
// foreign ones show their what() text.
QString describeException(const std::exception_ptr &error);
