/*
 * Passes navigation requests on as signals and holds no stack of its own. A request leaves
 * currentScreen as it was; that value moves only through setCurrentScreen().
 */
#include "navigator.h"

Navigator *Navigator::appNavigatorKey()
{
    static Navigator *navigator = new Navigator;
    return navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    Navigator *navigator = appNavigatorKey();
    QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
    return navigator;
}

void Navigator::replaceWith(Screen screen, Transition transition)
{
    Q_EMIT replaceRequested(screen, transition);
}

void Navigator::push(Screen screen, const QVariantMap &properties)
{
    Q_EMIT pushRequested(screen, properties);
}

void Navigator::pop()
{
    Q_EMIT popRequested();
}

void Navigator::resetToStart()
{
    Q_EMIT resetRequested();
}

void Navigator::openAccountMenu(qreal anchorTop)
{
    Q_EMIT accountMenuRequested(anchorTop);
}

void Navigator::setCurrentScreen(Screen screen)
{
    // Reporting the same screen again stays silent, so bindings on currentScreen are not
    // re-evaluated for nothing.
    if (m_currentScreen == screen)
        return;
    m_currentScreen = screen;
    Q_EMIT currentScreenChanged();
}
