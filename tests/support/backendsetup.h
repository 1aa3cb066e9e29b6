#pragma once

#include <QString>

class BackendEmulator;

// The steps every backend test repeats: point the program's environment at an endpoint, and start a
// test case from a clean slate.
namespace BackendSetup {

// Writes "<dir>/.env" with the endpoint (and webhooks, when given), loads it and forgets the gateways
// so the next request reads the new endpoint. Returns false when the file cannot be written.
bool pointAt(const QString &dir, const QString &apiUrl, const QString &webhookAviso = {},
             const QString &webhookErro = {});

// Resets the emulator to the scenario, forgets the gateways, empties the preferences (and with them
// the queue of check-ins waiting for the backend), takes the backend as reachable and removes the
// cookie folder.
bool startClean(BackendEmulator &emulator, const QString &scenario = QStringLiteral("demo"));

// Signs the demo account in through the login controller, as the login screen does.
bool signInDemo();

} // namespace BackendSetup
