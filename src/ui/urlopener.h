#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

// Opens web pages in the default browser. Tests install their own backend to record what would open.
class UrlOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The browser: the command named by the BROWSER environment variable (the address is added as its
    // last argument), otherwise the desktop's default.
    class Backend
    {
    public:
        virtual ~Backend() = default;
        virtual bool canOpen(const QUrl &url) const;
        virtual bool open(const QUrl &url);
    };

    static UrlOpener *instance();
    static UrlOpener *create(QQmlEngine *, QJSEngine *);
    // Takes effect for the rest of the process; nullptr goes back to the browser.
    static void setBackend(Backend *backend);

    // A page of the maker's site, such as "/l/politica-de-privacidade".
    Q_INVOKABLE static QString makerPage(const QString &path);

    // Opens the address; one that cannot be opened is reported as an unexpected failure.
    Q_INVOKABLE void openUrl(const QString &address);
    // Opens the address and tells whether that worked, for callers that handle the failure themselves.
    bool tryOpen(const QString &address);

private:
    explicit UrlOpener(QObject *parent = nullptr) : QObject(parent) {}
};
