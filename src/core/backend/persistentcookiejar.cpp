#include "persistentcookiejar.h"

#include "core/apperror.h"

#include <QDir>
#include <QFile>
#include <QNetworkCookie>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool domainMatches(const QString &host, const QString &cookieDomain)
{
    if (cookieDomain.startsWith(u'.')) {
        const QString bare = cookieDomain.mid(1);
        return host.compare(bare, Qt::CaseInsensitive) == 0 || host.endsWith(cookieDomain, Qt::CaseInsensitive);
    }
    return host.compare(cookieDomain, Qt::CaseInsensitive) == 0;
}

bool pathMatches(const QString &requestPath, const QString &cookiePath)
{
    if (cookiePath.isEmpty() || cookiePath == u"/"_s)
        return true;
    const QString path = requestPath.isEmpty() ? u"/"_s : requestPath;
    if (!path.startsWith(cookiePath))
        return false;
    return path.size() == cookiePath.size() || cookiePath.endsWith(u'/') || path.at(cookiePath.size()) == u'/';
}

} // namespace

PersistentCookieJar::PersistentCookieJar(QString folder, QObject *parent)
    : QNetworkCookieJar(parent), m_folder(std::move(folder))
{}

QString PersistentCookieJar::filePath() const
{
    return QDir(m_folder).filePath(u"cookies.txt"_s);
}

QByteArray PersistentCookieJar::repairSetCookie(QByteArray value)
{
    return value.replace(" -0000", " GMT");
}

void PersistentCookieJar::load()
{
    if (!QDir().mkpath(m_folder))
        throw AppError(u"Não foi possível criar a pasta de cookies: "_s + m_folder);
    QFile::setPermissions(m_folder, OwnerOnly | QFileDevice::ExeOwner);

    QList<QNetworkCookie> cookies;
    QFile file(filePath());
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.isEmpty())
                cookies += QNetworkCookie::parseCookies(line);
        }
    }
    setAllCookies(cookies);
}

void PersistentCookieJar::save() const
{
    if (!QDir().mkpath(m_folder))
        throw AppError(u"Não foi possível criar a pasta de cookies: "_s + m_folder);
    QFile::setPermissions(m_folder, OwnerOnly | QFileDevice::ExeOwner);
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(u"Não foi possível gravar os cookies: "_s + file.errorString());
    file.setPermissions(OwnerOnly);
    for (const QNetworkCookie &cookie : allCookies())
        file.write(cookie.toRawForm(QNetworkCookie::Full) + '\n');
    if (!file.commit())
        throw AppError(u"Não foi possível gravar os cookies: "_s + file.errorString());
}

void PersistentCookieJar::clearAndRemoveFolder()
{
    setAllCookies({});
    QDir dir(m_folder);
    if (dir.exists() && !dir.removeRecursively())
        throw AppError(u"Não foi possível apagar a pasta de cookies: "_s + m_folder);
}

QList<QNetworkCookie> PersistentCookieJar::cookiesForUrl(const QUrl &url) const
{
    QList<QNetworkCookie> result;
    const bool secure = url.scheme() == u"https"_s;
    for (const QNetworkCookie &cookie : allCookies()) {
        if (!domainMatches(url.host(), cookie.domain()) || !pathMatches(url.path(), cookie.path()))
            continue;
        if (cookie.isSecure() && !secure)
            continue;
        result.append(cookie);
    }
    // Longer paths first, as browsers do.
    std::stable_sort(result.begin(), result.end(), [](const QNetworkCookie &a, const QNetworkCookie &b) {
        return a.path().size() > b.path().size();
    });
    return result;
}

bool PersistentCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    QList<QNetworkCookie> all = allCookies();
    bool added = false;
    for (QNetworkCookie cookie : cookies) {
        cookie.normalize(url);
        if (!validateCookie(cookie, url))
            continue;
        all.removeIf([&](const QNetworkCookie &stored) { return stored.hasSameIdentifier(cookie); });
        all.append(cookie); // kept even when already expired: expiry is not enforced
        added = true;
    }
    setAllCookies(all);
    return added;
}
