/*
 * Tells whether the operator last moved by keyboard or by pointer, for the whole program. One
 * shared object filters the application's events: a key that moves the focus turns the flag on, a
 * mouse or touch press turns it off, and QML is notified only when the flag changes.
 */
#include "focusvisibility.h"

#include <QCoreApplication>
#include <QKeyEvent>

FocusVisibility::FocusVisibility(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

FocusVisibility *FocusVisibility::instance()
{
    // Made on first use, so the application object must exist by then; as the parent, it also
    // deletes this one.
    static FocusVisibility *shared = new FocusVisibility(QCoreApplication::instance());
    return shared;
}

FocusVisibility *FocusVisibility::create(QQmlEngine *, QJSEngine *)
{
    FocusVisibility *visibility = instance();
    // Otherwise the QML engine could delete an object C++ still holds.
    QJSEngine::setObjectOwnership(visibility, QJSEngine::CppOwnership);
    return visibility;
}

bool FocusVisibility::movesFocus(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Menu:
        return true;
    case Qt::Key_F10:
        // Shift+F10 opens a context menu, as the Menu key does; plain F10 changes nothing.
        return modifiers.testFlag(Qt::ShiftModifier);
    default:
        return false;
    }
}

void FocusVisibility::setFromKeyboard(bool fromKeyboard)
{
    if (m_fromKeyboard == fromKeyboard)
        return;
    m_fromKeyboard = fromKeyboard;
    Q_EMIT fromKeyboardChanged();
}

bool FocusVisibility::eventFilter(QObject *watched, QEvent *event)
{
    // Each input event reaches the filter once per object it is sent to; the window's copy is enough.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (movesFocus(key->key(), key->modifiers()))
            setFromKeyboard(true);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        setFromKeyboard(false);
        break;
    default:
        break;
    }
    // False even for the keys acted on: the filter only watches.
    return false;
}
