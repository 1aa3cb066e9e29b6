#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// Every test process gets its own home and XDG folders, so nothing a test does touches the real
// preferences, Documents or cookies. Runs before main(), before Qt reads any of these variables.
namespace TestEnvironment {

inline QString home()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/orvo-test-home-XXXXXX"));
    return dir.path();
}

inline void isolate()
{
    const QByteArray root = home().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    qputenv("XDG_DOCUMENTS_DIR", root + "/Documents");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    QDir().mkpath(home() + QStringLiteral("/runtime"));
    QFile::setPermissions(home() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace TestEnvironment

namespace {
void isolateTestEnvironment()
{
    TestEnvironment::isolate();
}
} // namespace
Q_CONSTRUCTOR_FUNCTION(isolateTestEnvironment)
