/*
 * An event filter on the application object reduces key and pointer presses to one boolean, whose
 * change signal fires only when the value flips. C++ and QML share the object that instance()
 * makes.
 */
#include "ui/focusvisibility.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

FocusVisibility::FocusVisibility(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

FocusVisibility::~FocusVisibility()
{
    // The shared object is a child of the application and is deleted after QCoreApplication has
    // cleared its instance pointer, so this can be null.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

FocusVisibility *FocusVisibility::instance()
{
    // The first call must come after the application is constructed: the static keeps that first
    // object, and without an application no filter is installed.
    static FocusVisibility *const shared = new FocusVisibility(QCoreApplication::instance());
    return shared;
}

FocusVisibility *FocusVisibility::create(QQmlEngine *, QJSEngine *)
{
    FocusVisibility *visibility = instance();
    // Otherwise the QML engine would own the singleton and delete it, leaving instance() with a
    // dangling pointer.
    QJSEngine::setObjectOwnership(visibility, QJSEngine::CppOwnership);
    return visibility;
}

bool FocusVisibility::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A modifier alone (Shift held before a click, Ctrl for a shortcut) says nothing about how
        // the person moves through the screen.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta
            && key != Qt::Key_AltGr)
            setByKeyboard(true);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setByKeyboard(false);
        break;
    default:
        break;
    }
    // The base class returns false, so the event still reaches its target.
    return QObject::eventFilter(watched, event);
}

void FocusVisibility::setByKeyboard(bool byKeyboard)
{
    if (m_byKeyboard == byKeyboard)
        return;
    m_byKeyboard = byKeyboard;
    Q_EMIT byKeyboardChanged();
}
