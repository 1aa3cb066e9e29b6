#pragma once

#include <QNetworkCookieJar>

// The session cookies, kept in a folder of their own and shared by every gateway through that folder.
// Expiry dates are not enforced: a stored cookie is sent until the server replaces it or the store is
// cleared. Session cookies are kept across runs too.
class PersistentCookieJar : public QNetworkCookieJar
{
public:
    explicit PersistentCookieJar(QString folder, QObject *parent = nullptr);

    // Reads the folder's file; a missing file is an empty store. Throws AppError when the folder
    // cannot be created.
    void load();
    // Writes the store to the folder (owner-only permissions).
    void save() const;
    // Forgets every cookie and deletes the folder with everything in it. Throws on failure.
    void clearAndRemoveFolder();

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;

    QString folder() const { return m_folder; }
    QString filePath() const;

    // Set-Cookie values with a numeric " -0000" zone are read as GMT dates.
    static QByteArray repairSetCookie(QByteArray value);

private:
    QString m_folder;
};
