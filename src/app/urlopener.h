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

private:
    explicit UrlOpener(QObject *parent = nullptr) : QObject(parent) {}
};
