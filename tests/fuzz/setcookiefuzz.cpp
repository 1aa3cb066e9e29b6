// The Set-Cookie header of a backend answer, as the gateway reads it: each line repaired (a " -0000"
// zone read as GMT) and parsed, the cookies offered to the jar. Whatever the header says, the jar keeps
// only acceptable cookies within its bounds, and what it keeps survives a restart unchanged.

#include "core/backend/persistentcookiejar.h"

#include "cookiechecks.h"
#include "fuzzsupport.h"

#include <QNetworkCookie>
#include <QUrl>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray header = Fuzz::bytes(data, size);
    QList<QNetworkCookie> received;
    for (const QByteArray &line : header.split('\n')) {
        const QByteArray repaired = PersistentCookieJar::repairSetCookie(line);
        FUZZ_CHECK(!repaired.contains(" -0000"));
        FUZZ_CHECK(repaired.size() == line.size() - 2 * line.count(" -0000"));
        received += QNetworkCookie::parseCookies(repaired);
    }

    static const QString folder = Fuzz::scratchFolder(u"setcookie"_s);
    Fuzz::InspectedJar jar(folder);
    const QUrl endpoint(u"https://api.orvo.app/graphql"_s);
    jar.setCookiesFromUrl(received, endpoint);
    Fuzz::checkHeldCookies(jar);
    for (const QNetworkCookie &cookie : jar.cookiesForUrl(endpoint))
        FUZZ_CHECK(jar.allCookies().contains(cookie));
    Fuzz::checkSurvivesRestart(jar);
    return 0;
}
