#include "platformfacts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#ifdef Q_OS_WIN
#include "core/diagnostics/devlog.h"
#include "win32/win32api.h"

#include <QDir>
#endif

using namespace Qt::StringLiterals;

namespace {
PlatformFacts *g_override = nullptr;

#ifdef Q_OS_WIN
// Not compiled yet on Windows.
QString fromWide(const std::wstring &text)
{
    return QString::fromWCharArray(text.data(), qsizetype(text.size()));
}
#endif
} // namespace

PlatformFacts &PlatformFacts::instance()
{
    static PlatformFacts real;
    return g_override ? *g_override : real;
}

void PlatformFacts::setInstance(PlatformFacts *facts)
{
    g_override = facts;
}

QString PlatformFacts::applicationVersion() const
{
    return QCoreApplication::applicationVersion();
}

QString PlatformFacts::buildNumber() const
{
    return QStringLiteral(ORVO_BUILD_NUMBER);
}

QString PlatformFacts::hostName() const
{
    return QSysInfo::machineHostName();
}

QString PlatformFacts::environmentVariable(const char *name) const
{
#ifdef Q_OS_WIN
    // Not compiled yet on Windows. Read from the process's own environment block, in UTF-16, so a
    // user name outside the ANSI code page arrives whole; names are matched without regard to case,
    // as Windows does.
    const std::wstring wideName = QString::fromLatin1(name).toStdWString();
    const Win32::Lookup value = Win32::environmentVariable(wideName.c_str());
    switch (value.outcome) {
    case Win32::Lookup::Outcome::Found:
        return value.text.empty() ? u""_s : fromWide(value.text);
    case Win32::Lookup::Outcome::Absent:
        return QString();
    case Win32::Lookup::Outcome::Failed:
        break;
    }
    // An environment that cannot be read counts as one without the variable.
    return QString();
#else
    if (!qEnvironmentVariableIsSet(name))
        return QString();
    return qEnvironmentVariable(name);
#endif
}

QStringList PlatformFacts::ipv4InterfaceAddresses() const
{
    QStringList result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        bool hasIpv4 = false;
        QString first;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            hasIpv4 = true;
            if (ip.isLoopback() || ip.isLinkLocal())
                continue;
            if (first.isEmpty())
                first = ip.toString();
        }
        if (hasIpv4)
            result.append(first);
    }
    return result;
}

QString PlatformFacts::osVersion() const
{
#ifdef Q_OS_WIN
    // Not compiled yet on Windows. Qt's name ("Windows 11 Version 23H2") leaves out the build, which
    // is what tells one update from another: the kernel version carries it ("10.0.22631").
    return QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelVersion();
#else
    return QSysInfo::prettyProductName();
#endif
}

QString PlatformFacts::runtimeVersion() const
{
    return QStringLiteral("%1 (%2) on \"%3\"")
        .arg(QString::fromLatin1(qVersion()), QSysInfo::buildAbi(), QSysInfo::currentCpuArchitecture());
}

int PlatformFacts::processorCount() const
{
    return QThread::idealThreadCount();
}

QString PlatformFacts::executablePath() const
{
    const QFileInfo info(QCoreApplication::applicationFilePath());
    const QString resolved = info.canonicalFilePath();
    return resolved.isEmpty() ? info.absoluteFilePath() : resolved;
}

QString PlatformFacts::executableDir() const
{
    return QFileInfo(executablePath()).absolutePath();
}

QString PlatformFacts::documentsFolder() const
{
#ifdef Q_OS_WIN
    // Not compiled yet on Windows. The Documents known folder, wherever the user or a domain policy
    // moved it (OneDrive among others), written with forward slashes like every other path here.
    const Win32::Lookup folder = Win32::documentsFolder();
    if (folder.outcome == Win32::Lookup::Outcome::Found)
        return QDir::fromNativeSeparators(fromWide(folder.text));
    DevLog::write(u"Pasta Documentos indisponível: "_s + fromWide(Win32::errorText(folder.error)));
    return QString();
#else
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#endif
}
