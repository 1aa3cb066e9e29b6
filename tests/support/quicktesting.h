#pragma once

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "ui/navigator.h"
#include <QTest>

#include <memory>

// Helpers for screen tests: load the real root, find items by objectName, click them.
namespace QuickTesting {

// Loads the application root and shows its window as start-up does.
std::unique_ptr<QQmlApplicationEngine> loadRoot();
QQuickWindow *rootWindow(QQmlApplicationEngine &engine);

// Every object named `name` under `root`, visiting QObject children and visual child items.
QList<QObject *> findAll(QObject *root, const QString &name);
QObject *find(QObject *root, const QString &name);
template<typename T> T *find(QObject *root, const QString &name)
{
    return qobject_cast<T *>(find(root, name));
}

void click(QQuickItem *item);

// The value of a QML type's enum key by name, such as ("Status", "Ready") of an Image, for types whose
// C++ headers are private to Qt. -1 when the object has no such key.
int enumValue(const QObject *object, const char *enumName, const char *key);

// Loads the root, replaces the start screen by `screen` and waits until the page transition has
// ended (input waits for it). False when the screen did not appear.
bool showScreen(std::unique_ptr<QQmlApplicationEngine> &engine, QQuickWindow *&window, Navigator::Screen screen);

} // namespace QuickTesting
