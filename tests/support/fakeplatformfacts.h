/*
 * Replaces what the program asks about its machine with plain fields a test can set. Each override
 * reads its field when called, so a change takes effect at the next question. Keep one object
 * alive at a time: the destructor installs null and does not bring back an earlier instance.
 */
#pragma once

#include "core/platform/platformfacts.h"

#include <QHash>
#include <QStandardPaths>

// Platform facts pinned by a test; installs itself for its lifetime.
class FakePlatformFacts : public PlatformFacts
{
public:
    FakePlatformFacts() { PlatformFacts::setInstance(this); }
    ~FakePlatformFacts() override { PlatformFacts::setInstance(nullptr); }

    QString version = QStringLiteral("1.2.3");
    QString build = QStringLiteral("45");
    QString host = QStringLiteral("PORTARIA-01");
    // A name not entered here answers a null string; the real environment is not consulted.
    QHash<QByteArray, QString> environment;
    QStringList interfaces = {QStringLiteral("192.168.0.10")};
    QString os = QStringLiteral("\"Windows 10 Pro\" 10.0 (Build 19045)");
    QString runtime = QStringLiteral("6.4.2 (x86_64-little_endian-lp64) on \"x86_64\"");
    int processors = 8;
    // While this is empty, executablePath() answers "/orvo-checkin.exe", so set it where the
    // folder matters.
    QString exeDir;
    // The test home's Documents folder; empty stands for a system that cannot name it.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

    QString applicationVersion() const override { return version; }
    QString buildNumber() const override { return build; }
    QString hostName() const override { return host; }
    QString environmentVariable(const char *name) const override { return environment.value(QByteArray(name)); }
    QStringList ipv4InterfaceAddresses() const override { return interfaces; }
    QString osVersion() const override { return os; }
    QString runtimeVersion() const override { return runtime; }
    int processorCount() const override { return processors; }
    QString executablePath() const override { return exeDir + QStringLiteral("/orvo-checkin.exe"); }
    QString executableDir() const override { return exeDir; }
    QString documentsFolder() const override { return documents; }
};
