#pragma once

#include <QDateTime>
#include <QString>

// The local log file "orvo_erro_log.txt" beside the executable, written only while a support
// technician has placed a marker file ("mostraloglocal.txt" or "mostraloglocal") there. The marker
// is looked up again at every use.
namespace LocalLog {

bool isEnabled();

// Appends one entry when enabled, secrets masked; never fails towards the caller. The file is created
// readable by its owner only.
void write(const QString &message, const QString &level = QStringLiteral("ERRO"));

QString formatEntry(const QDateTime &localTime, const QString &level, const QString &message);

} // namespace LocalLog
