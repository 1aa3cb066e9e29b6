/*
 * Prepares the process-wide state that a backend test starts from: the environment, the gateways,
 * the preferences and the offline queue. Signing in belongs after the wipe, because the wipe
 * removes the cookies and the preferences.
 */
#include "backendsetup.h"

#include "awaittask.h"
#include "backendemulator.h"
#include "core/backend/backendreach.h"
#include "core/backend/graphqlgateway.h"
#include "core/config/environment.h"
#include "core/storage/preferencesstore.h"
#include "features/auth/logincontroller.h"
#include "features/checkin/offlinequeue.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

bool BackendSetup::pointAt(const QString &dir, const QString &apiUrl, const QString &webhookAviso,
                           const QString &webhookErro)
{
    QFile file(QDir(dir).filePath(u".env"_s));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The three-argument arg() substitutes in one pass, so a %20 inside an address is not taken
    // for a placeholder. Webhooks left out still get their key, with nothing after the equals
    // sign.
    file.write(
        u"API_URL_PROD=%1\nDISCORD_WEBHOOK_AVISO=%2\nDISCORD_WEBHOOK_ERRO=%3\n"_s.arg(apiUrl, webhookAviso, webhookErro)
            .toUtf8());
    file.close();
    Environment::instance().load(dir);
    GraphQLGateway::resetAllForTesting();
    return true;
}

bool BackendSetup::startClean(BackendEmulator &emulator, const QString &scenario)
{
    // The emulator goes first: when it refuses the scenario, the local state stays untouched.
    if (!emulator.reset(scenario))
        return false;
    GraphQLGateway::resetAllForTesting();
    PreferencesStore::instance().clear();
    QDir(GraphQLGateway::cookieFolder()).removeRecursively();
    // Nothing of the last test's outage or queue is left: the backend answers, nothing waits.
    BackendReach::instance().setOfflineForTesting(false);
    OfflineQueue::resetForTesting();
    return true;
}

bool BackendSetup::signInDemo()
{
    LoginController login;
    awaitTask(login.signInTask(u"ana.ribeiro@example.com"_s, u"orvo1234"_s));
    return login.state() == LoginController::LoginSucceeded;
}
