#pragma once

#include <QString>
#include <QStringList>

// Facts about the machine and the installation. The real implementation asks Qt and the process
// environment; tests install their own to pin a folder or a host name.
class PlatformFacts
{
public:
    virtual ~PlatformFacts() = default;

    virtual QString applicationVersion() const;
    virtual QString buildNumber() const;
    virtual QString hostName() const;
    virtual QString environmentVariable(const char *name) const;
    // First addresses of the IPv4 interfaces, loopback and link-local ones left out; one entry per
    // interface, empty when the interface has no usable address.
    virtual QStringList ipv4InterfaceAddresses() const;
    virtual QString osVersion() const;
    virtual QString runtimeVersion() const;
    virtual int processorCount() const;
    virtual QString executablePath() const;
    virtual QString executableDir() const;
    // The user's Documents known folder; empty when the system cannot name it.
    virtual QString documentsFolder() const;

    static PlatformFacts &instance();
    // Takes effect for the rest of the process; pass nullptr to go back to the real facts.
    static void setInstance(PlatformFacts *facts);
};
