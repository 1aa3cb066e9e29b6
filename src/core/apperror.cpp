/*
 * Masks secrets in a failure's message on construction and words failures as printed or operator
 * text.
 */
#include "apperror.h"

#include "diagnostics/redaction.h"

// Members initialise in declaration order, so m_utf8, which what() points into, copies the already
// masked m_message.
AppError::AppError(const QString &message) : m_message(Redaction::redact(message)), m_utf8(m_message.toUtf8()) {}

QString describeException(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

QString printedForm(const QString &message)
{
    return QStringLiteral("Exception: ") + Redaction::redact(message);
}

QString operatorText(QString printed)
{
    // "Exception: Exception: X" becomes "X".
    return printed.remove(QStringLiteral("Exception:")).trimmed();
}
