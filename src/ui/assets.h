#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

// The asset bundle: the "assets" folder beside the executable (images, fonts, HTML pages, .env).
class Assets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static QString dir();
    static void setDirForTesting(const QString &dir);
    static Assets *create(QQmlEngine *, QJSEngine *);

    // File URL of a path inside the bundle, such as "images/logo.svg".
    Q_INVOKABLE static QUrl url(const QString &relativePath);

    // Registers the shipped fonts (Inter, Font Awesome and the labels' fallbacks); returns false when
    // one is missing.
    static bool loadFonts();

private:
    // Private, so that QML takes the shared instance from create() instead of making its own.
    explicit Assets(QObject *parent = nullptr) : QObject(parent) {}
};
