#include "persistentcookiejar.h"

#include "core/apperror.h"
#include "core/diagnostics/devlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QNetworkCookie>
#include <QSaveFile>

#include <algorithm>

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

bool hasControlCharacter(const QByteArray &text)
{
    // A tab is allowed, as browsers allow it; any other control character would break the header.
    return std::any_of(text.cbegin(), text.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7f;
    });
}

bool isLink(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

// Removes a link itself, whatever it points to.
bool removeLink(const QString &path)
{
    return QFile::remove(path) || QDir().rmdir(path);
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

bool PersistentCookieJar::isAcceptable(const QNetworkCookie &cookie)
{
    return !cookie.name().isEmpty() && cookie.toRawForm(QNetworkCookie::Full).size() <= MaxCookieSize
        && !hasControlCharacter(cookie.name()) && !hasControlCharacter(cookie.value())
        && !hasControlCharacter(cookie.path().toUtf8()) && !hasControlCharacter(cookie.domain().toUtf8());
}

bool PersistentCookieJar::isSessionCookie(const QNetworkCookie &cookie)
{
    // Servers name their session cookie after it: "_app_session", "sessionid", "PHPSESSID",
    // "connect.sid".
    const QByteArray name = cookie.name().toLower();
    return name.contains("sess") || name == "sid" || name.endsWith(".sid") || name.endsWith("_sid");
}

QList<QNetworkCookie> PersistentCookieJar::bounded(const QList<QNetworkCookie> &cookies, int *dropped)
{
    struct Use
    {
        int count = 0;
        qsizetype bytes = 0;
    };
    QHash<QString, Use> perDomain;
    QList<bool> keep(cookies.size(), false);
    // The session's cookies claim their room first, so that no flood of others signs the operator
    // out; then the others, newest first, so the oldest are the ones left out. Every cookie of the
    // one endpoint is sent with every request: the least recently set is the least recently sent.
    for (const bool session : {true, false}) {
        for (qsizetype i = cookies.size() - 1; i >= 0; --i) {
            const QNetworkCookie &cookie = cookies.at(i);
            if (isSessionCookie(cookie) != session)
                continue;
            QString domain = cookie.domain().toLower();
            if (domain.startsWith(u'.'))
                domain.remove(0, 1);
            Use &use = perDomain[domain];
            const qsizetype bytes = cookie.name().size() + cookie.value().size() + 2; // "; " between pairs
            if (use.count + 1 > MaxCookiesPerDomain || use.bytes + bytes > MaxBytesPerDomain)
                continue;
            ++use.count;
            use.bytes += bytes;
            keep[i] = true;
        }
    }
    QList<QNetworkCookie> kept;
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        if (keep.at(i))
            kept.append(cookies.at(i));
    }
    if (dropped)
        *dropped = int(cookies.size() - kept.size());
    return kept;
}

void PersistentCookieJar::prepareFolder() const
{
    // Without the trailing slash, so that a link is seen as the link and not as its target.
    const QString folder = QDir::cleanPath(m_folder);
    if (isLink(QFileInfo(folder))) {
        // Nothing of ours is written, opened up or deleted through a link: it goes, our folder comes.
        if (!removeLink(folder))
            throw AppError(u"A pasta de cookies é um atalho que não pôde ser removido: "_s + folder);
        DevLog::write(u"[Cookies] A pasta de cookies era um atalho; o atalho foi removido e a pasta recriada."_s);
    }
    if (!QDir().mkpath(folder))
        throw AppError(u"Não foi possível criar a pasta de cookies: "_s + m_folder);
    QFile::setPermissions(folder, OwnerOnly | QFileDevice::ExeOwner);
    // The same for the file: written through a link, the session would land in whatever file the link
    // names, and that file would be made the owner's only.
    const QString file = filePath();
    if (isLink(QFileInfo(file))) {
        if (!removeLink(file))
            throw AppError(u"O arquivo de cookies é um atalho que não pôde ser removido: "_s + file);
        DevLog::write(u"[Cookies] O arquivo de cookies era um atalho; o atalho foi removido."_s);
    }
}

void PersistentCookieJar::load()
{
    prepareFolder();

    QList<QNetworkCookie> cookies;
    int refused = 0;
    QFile file(filePath());
    if (file.open(QIODevice::ReadOnly)) {
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty())
                continue;
            for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(line)) {
                if (isAcceptable(cookie))
                    cookies.append(cookie);
                else
                    ++refused;
            }
        }
    }
    int dropped = 0;
    setAllCookies(bounded(cookies, &dropped));
    // Counts only: the cookies themselves are secrets.
    if (refused + dropped > 0)
        DevLog::write(
            u"[Cookies] %1 cookie(s) inválido(s) e %2 acima do limite descartados ao ler a pasta."_s.arg(refused).arg(
                dropped));
}

void PersistentCookieJar::save() const
{
    prepareFolder();
    QSaveFile file(filePath());
    // Unbuffered, so that a full disk fails the write that meets it rather than a late flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AppError(u"Não foi possível gravar os cookies: "_s + file.errorString());
    file.setPermissions(OwnerOnly);
    for (const QNetworkCookie &cookie : allCookies()) {
        const QByteArray line = cookie.toRawForm(QNetworkCookie::Full) + '\n';
        if (file.write(line) != line.size()) {
            const QString error = file.errorString();
            file.cancelWriting(); // the old file stays as it was
            throw AppError(u"Não foi possível gravar os cookies: "_s + error);
        }
    }
    if (!file.commit())
        throw AppError(u"Não foi possível gravar os cookies: "_s + file.errorString());
}

void PersistentCookieJar::clearAndRemoveFolder()
{
    setAllCookies({});
    const QString folder = QDir::cleanPath(m_folder);
    const QFileInfo info(folder);
    if (isLink(info)) {
        if (!removeLink(folder))
            throw AppError(u"Não foi possível remover o atalho da pasta de cookies: "_s + folder);
        return;
    }
    if (!info.exists())
        return;
    if (!info.isDir())
        throw AppError(u"A pasta de cookies não é uma pasta: "_s + folder);
    // Only our own files directly inside: the cookie file, its temporary copies, and any link (removed
    // as a link). Folders are never entered; one left behind keeps the folder, and that is reported.
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const bool removable = isLink(entry) || entry.isFile();
        if (removable && !removeLink(entry.absoluteFilePath()))
            throw AppError(u"Não foi possível apagar "_s + entry.absoluteFilePath());
    }
    if (!QDir().rmdir(folder))
        throw AppError(u"A pasta de cookies não pôde ser apagada (não está vazia): "_s + folder);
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
    int refused = 0;
    for (QNetworkCookie cookie : cookies) {
        cookie.normalize(url);
        if (!validateCookie(cookie, url))
            continue;
        if (!isAcceptable(cookie)) {
            ++refused;
            continue;
        }
        all.removeIf([&](const QNetworkCookie &stored) { return stored.hasSameIdentifier(cookie); });
        all.append(cookie); // kept even when already expired: expiry is not enforced
        added = true;
    }
    int dropped = 0;
    setAllCookies(bounded(all, &dropped));
    if (refused + dropped > 0)
        DevLog::write(
            u"[Cookies] %1 cookie(s) recusado(s) e %2 acima do limite descartados."_s.arg(refused).arg(dropped));
    return added;
}
