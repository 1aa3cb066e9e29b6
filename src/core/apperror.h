#pragma once

#include <QString>

#include <exception>

// The one failure type of the program. It carries the Portuguese message meant for the operator;
// its printed form ("Exception: " + message) is embedded unchanged by several texts.
class AppError : public std::exception
{
public:
    // A secret quoted in the message (a backend error about a bad variable, say) is masked here, so
    // no screen, log or report that shows the message can show it.
    explicit AppError(const QString &message);

    const QString &message() const { return m_message; }
    QString toString() const { return QStringLiteral("Exception: ") + m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The printed form of a failure with this message, secrets masked, as AppError(message).toString()
// gives it: for a text that says a failure without raising one.
QString printedForm(const QString &message);

// What the operator reads of a failure's printed form: every "Exception:" taken out (a wrapped
// failure's text carries it more than once) and the rest trimmed.
QString operatorText(QString printed);

// Printed form of any exception caught at a boundary: ours keep their "Exception: " form,
// foreign ones show their what() text.
QString describeException(const std::exception_ptr &error);
