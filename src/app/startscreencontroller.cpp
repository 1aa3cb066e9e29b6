/*
 * start() runs a single-shot timer that ends in proceed(), which reads the preferences only then
 * and asks the shared navigator to replace the screen.
 */
#include "startscreencontroller.h"

#include "core/apperror.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "ui/navigator.h"

using namespace Qt::StringLiterals;

StartScreenController::StartScreenController(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the start screen must stay its full 3 seconds.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(WaitMs);
    connect(&m_timer, &QTimer::timeout, this, &StartScreenController::proceed);
}

void StartScreenController::start()
{
    // Starting a running timer begins its wait anew, so a second call delays the one move instead
    // of adding another.
    m_timer.start();
}

Navigator::Screen StartScreenController::nextScreen()
{
    try {
        if (PreferencesStore::instance().contains(PreferenceKeys::Email))
            return Navigator::HomePage;
    } catch (const std::exception &) {
        // Unreadable preferences lead to the login screen: the failure is logged and control falls
        // through to the return below.
        DevLog::write(u"[StartScreen] Preferências indisponíveis: "_s + describeException(std::current_exception()));
    }
    return Navigator::LoginScreen;
}

void StartScreenController::proceed()
{
    const Navigator::Screen next = nextScreen();
    Navigator::appNavigatorKey()->replaceWith(
        next, next == Navigator::HomePage ? Navigator::Transition::Default : Navigator::Transition::SlideFromRight);
}
