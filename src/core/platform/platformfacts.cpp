#include "platformfacts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

namespace {
PlatformFacts *g_override = nullptr;
}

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
    if (!qEnvironmentVariableIsSet(name))
        return QString();
    return qEnvironmentVariable(name);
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
    return QSysInfo::prettyProductName();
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
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
