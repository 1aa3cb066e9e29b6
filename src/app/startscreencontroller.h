#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QTimer>

#include "ui/navigator.h"

// Holds the start screen for its 3 seconds, then sends the operator on: to HomePage when an e-mail
// is stored (even an empty one; the session itself is checked when the events load), otherwise to
// LoginScreen.
class StartScreenController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int WaitMs = 3000;

    explicit StartScreenController(QObject *parent = nullptr);

    Q_INVOKABLE void start();

    // HomePage or LoginScreen for what the preferences hold now.
    static Navigator::Screen nextScreen();

private:
    void proceed();

    QTimer m_timer;
};
