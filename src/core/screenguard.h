#pragma once

#include <QObject>
#include <QPointer>

// Tells a controller whether the screen it works for is still shown, for the steps that end after an
// await: dialogs, navigation and stored results are skipped once the screen is gone. A controller
// that never had a screen (a test, another caller) counts as shown.
class ScreenGuard
{
public:
    QObject *screen() const { return m_screen; }
    // False when the screen is the same as before.
    bool setScreen(QObject *screen)
    {
        if (m_screen == screen)
            return false;
        m_screen = screen;
        m_hadScreen = m_hadScreen || screen;
        return true;
    }

    bool shown() const { return !m_hadScreen || m_screen; }

    // What stands for the caller in a later check: the screen, or `owner` when there never was one.
    QPointer<QObject> asking(QObject *owner) const { return m_hadScreen ? m_screen : QPointer<QObject>(owner); }

private:
    QPointer<QObject> m_screen;
    bool m_hadScreen = false;
};
