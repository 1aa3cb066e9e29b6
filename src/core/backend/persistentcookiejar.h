#pragma once

#include <QNetworkCookieJar>

// The session cookies, kept in a folder of their own and shared by every gateway through that folder.
// Expiry dates are not enforced: a stored cookie is sent until the server replaces it or the store is
// cleared. Session cookies are kept across runs too.
//
// The jar is bounded as browsers bound theirs, so that a server that adds cookies on every answer
// cannot grow the Cookie header past what servers accept (every request would then be refused, the
// sign-out included): at most MaxCookiesPerDomain cookies and MaxBytesPerDomain bytes of names and
// values per domain, the least recently set dropped first, the session's cookie last of all. A cookie
// larger than MaxCookieSize, or one with a control character, is refused, whether it comes from a
// server or from the file.
class PersistentCookieJar : public QNetworkCookieJar
{
public:
    static constexpr qsizetype MaxCookieSize = 4096;
    static constexpr int MaxCookiesPerDomain = 50;
    // Below the 8 KB that common web servers accept for one request header line.
    static constexpr qsizetype MaxBytesPerDomain = 7 * 1024;

    explicit PersistentCookieJar(QString folder, QObject *parent = nullptr);

    // Reads the folder's file; a missing file is an empty store. Throws AppError when the folder
    // cannot be created.
    void load();
    // Writes the store to the folder (owner-only permissions) through a temporary file that replaces
    // the old one only once every byte is written; on failure the old file stays and AppError is
    // thrown.
    void save() const;
    // Forgets every cookie and deletes the folder: only the files directly in it are removed, and a
    // link found in the folder's place is removed as a link, never followed. Throws on failure.
    void clearAndRemoveFolder();

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;

    // Whether the cookie carries a session, by the names servers give such cookies.
    static bool isSessionCookie(const QNetworkCookie &cookie);

    QString folder() const { return m_folder; }
    QString filePath() const;

    // Set-Cookie values with a numeric " -0000" zone are read as GMT dates.
    static QByteArray repairSetCookie(QByteArray value);
    // Whether a cookie may be kept at all: small enough and free of control characters.
    static bool isAcceptable(const QNetworkCookie &cookie);

private:
    // Makes sure the folder is a real folder of ours; a link in its place is replaced.
    void prepareFolder() const;
    // Keeps the newest cookies of each domain within the bounds; the list runs oldest first.
    static QList<QNetworkCookie> bounded(const QList<QNetworkCookie> &cookies, int *dropped = nullptr);

    QString m_folder;
};
