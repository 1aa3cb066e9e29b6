#pragma once

// Checks shared by the cookie harnesses: what the jar holds is acceptable and within its bounds, and it
// survives being written to the cookie folder and read back by a new jar (a restart of the program).

#include "core/apperror.h"
#include "core/backend/persistentcookiejar.h"

#include "fuzzsupport.h"

#include <QDir>
#include <QHash>
#include <QNetworkCookie>
#include <QTemporaryDir>

namespace Fuzz {

// A folder of this run's own, removed when the run ends.
inline QString scratchFolder(const QString &name)
{
    static QTemporaryDir root;
    FUZZ_CHECK(root.isValid());
    return root.filePath(name);
}

// Every part of each cookie, bytes in hexadecimal: two cookies that differ show where.
inline QString describe(const QList<QNetworkCookie> &cookies)
{
    QString text;
    for (const QNetworkCookie &cookie : cookies) {
        text += QStringLiteral("name %1 value %2 domain %3 path %4 expires %5 secure %6 httponly %7 samesite %8\n")
                    .arg(QString::fromLatin1(cookie.name().toHex()), QString::fromLatin1(cookie.value().toHex()),
                         QString::fromLatin1(cookie.domain().toUtf8().toHex()),
                         QString::fromLatin1(cookie.path().toUtf8().toHex()),
                         cookie.expirationDate().toString(Qt::ISODateWithMs))
                    .arg(cookie.isSecure())
                    .arg(cookie.isHttpOnly())
                    .arg(int(cookie.sameSitePolicy()));
    }
    return text;
}

class InspectedJar : public PersistentCookieJar
{
public:
    using PersistentCookieJar::allCookies;
    using PersistentCookieJar::PersistentCookieJar;
};

inline void checkHeldCookies(const InspectedJar &jar)
{
    struct Use
    {
        int count = 0;
        qsizetype bytes = 0;
    };
    QHash<QString, Use> perDomain;
    for (const QNetworkCookie &cookie : jar.allCookies()) {
        FUZZ_CHECK_SAYING(PersistentCookieJar::isAcceptable(cookie), describe({cookie}));
        QString domain = cookie.domain().toLower();
        if (domain.startsWith(QChar(u'.')))
            domain.remove(0, 1);
        Use &use = perDomain[domain];
        ++use.count;
        use.bytes += cookie.name().size() + cookie.value().size() + 2;
        FUZZ_CHECK(use.count <= PersistentCookieJar::MaxCookiesPerDomain);
        FUZZ_CHECK(use.bytes <= PersistentCookieJar::MaxBytesPerDomain);
    }
}

// The file keeps expiry dates to the second (a Max-Age counts from the moment it was received, to the
// millisecond); expiry is not enforced anyway.
inline QList<QNetworkCookie> toTheSecond(QList<QNetworkCookie> cookies)
{
    for (QNetworkCookie &cookie : cookies) {
        QDateTime expiry = cookie.expirationDate();
        if (expiry.isValid()) {
            expiry.setTime(QTime(expiry.time().hour(), expiry.time().minute(), expiry.time().second()));
            cookie.setExpirationDate(expiry);
        }
    }
    return cookies;
}

// Writes the jar to its folder and reads the folder into a new jar: the same cookies, in the same order.
inline void checkSurvivesRestart(const InspectedJar &jar)
{
    try {
        jar.save();
        InspectedJar restarted(jar.folder());
        restarted.load();
        FUZZ_CHECK_SAYING(restarted.allCookies() == toTheSecond(jar.allCookies()),
                          describe(jar.allCookies()) + QStringLiteral("--- read back:\n")
                              + describe(restarted.allCookies()));
    } catch (const AppError &error) {
        FUZZ_CHECK_SAYING(false, error.message());
    }
}

} // namespace Fuzz
