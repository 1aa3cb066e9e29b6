#pragma once

#include <QList>
#include <QQmlError>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

// The facts of the start notice, gathered once at start-up.
struct StartFacts
{
    QString version;
    QString buildNumber;
    QString hostName;
    QString osUser;
    QString localIp;
    QString osVersion;
    QString architecture;
    int processors = 0;
    QString executable;
    QString storedEmail; // empty when absent
    QString dateTime;

    static StartFacts gather(); // throws when the preferences cannot be read
};

// The program's start-up order: error hooks, environment, window, start notice, application root.
namespace Startup {

QString startNoticeTitle();
QString startNoticeMessage(const StartFacts &facts);

// The two last-resort hooks.
void frameworkErrorHook(const QString &error, const QString &context, const QString &stack);
void frameworkErrorHook(const QList<QQmlError> &errors);
void zoneErrorHook(const std::exception_ptr &error, const QString &stack);

// Runs the whole sequence. Returns the engine holding the root, or nullptr when start-up stopped
// (the reason has then reached the zone hook).
std::unique_ptr<QQmlApplicationEngine> run();

// How long a failed start waits for the reports it started (the crash report above all) before the
// process ends; well under the limit of a post itself.
inline constexpr std::chrono::milliseconds FailedStartGrace{3000};

// Ends a start-up that stopped: lets the reports in flight leave, for at most the grace, and answers
// the process's exit status.
int exitAfterFailedStart();

// Whether the windows are drawn by Qt Quick's software renderer instead of the graphics API: only
// where Qt would draw with OpenGL and that OpenGL draws on the processor (a PC without a graphics
// card), and never when the user chose a backend (QT_QUICK_BACKEND, QSG_RHI_BACKEND). Direct3D, the
// default on Windows, keeps its own fallback to the processor.
bool drawsWithSoftwareRenderer(bool userChose, bool openGlByDefault, const QString &openGlRenderer);

// Applies that choice; before the first window, since Qt Quick reads it once.
void chooseRenderer();

// Sets up the engine with the hooks and the asset fonts and loads the root screen.
std::unique_ptr<QQmlApplicationEngine> runRoot();

// Centres the window at 800 x 600 (never smaller), shows it and maximises it.
void setUpWindow(QQuickWindow *window);

// Shows the root window again (restored when minimised) above the others: a later start asked.
void bringForward(const QQmlApplicationEngine &engine);

} // namespace Startup
