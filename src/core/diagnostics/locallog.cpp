/*
 * Appends masked entries to a file beside the executable while a marker exists there. write()
 * looks for the marker itself, so callers need not ask isEnabled() first. Each outcome, whether
 * skipped, written or failed with a standard exception, is told to DevLog.
 */
#include "locallog.h"

#include "core/platform/platformfacts.h"
#include "devlog.h"
#include "redaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool markerPresent(const QDir &dir)
{
    // Only existence is tested, so an empty marker file works too.
    return QFileInfo::exists(dir.filePath(u"mostraloglocal.txt"_s))
        || QFileInfo::exists(dir.filePath(u"mostraloglocal"_s));
}

} // namespace

bool LocalLog::isEnabled()
{
    try {
        return markerPresent(QDir(PlatformFacts::instance().executableDir()));
    } catch (...) {
        // A failure to find the folder counts as disabled.
        return false;
    }
}

QString LocalLog::formatEntry(const QDateTime &localTime, const QString &level, const QString &message)
{
    return u"["_s + localTime.toString(u"yyyy-MM-dd HH:mm:ss"_s) + u"] ["_s + level + u"]:\n"_s + message
        + u"\n----------------------------------------\n"_s;
}

void LocalLog::write(const QString &message, const QString &level)
{
    try {
        const QDir dir(PlatformFacts::instance().executableDir());
        if (!markerPresent(dir)) {
            DevLog::write(u"Gatilho de log local não encontrado (mostraloglocal.txt ou mostraloglocal)."_s);
            return;
        }
        QFile file(dir.filePath(u"orvo_erro_log.txt"_s));
        // Created readable by its owner only: the entries tell about the operator's work and the backend.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw std::runtime_error(file.errorString().toStdString());
        // Encoded before writing so that the check below compares bytes with bytes: "ação" has 4
        // characters but 6 bytes.
        const QByteArray entry = formatEntry(QDateTime::currentDateTime(), level, Redaction::redact(message)).toUtf8();
        if (file.write(entry) != entry.size())
            throw std::runtime_error(file.errorString().toStdString());
        DevLog::write(u"Log local ["_s + level + u"] gravado pois arquivo de gatilho foi encontrado."_s);
    } catch (const std::exception &e) {
        // Reported through DevLog, since calling LocalLog again here could fail the same way and
        // recurse.
        DevLog::write(u"Falha ao processar a verificação de log local: "_s + QString::fromUtf8(e.what()));
    }
}
