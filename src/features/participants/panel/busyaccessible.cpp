/*
 * Gives screen readers an accessible button for each Quick item whose type declares the busy
 * property. Once install() has registered the factory, Qt calls it for objects that need an
 * interface, and it answers only for such items. The interface reads name, state and position from
 * the item at each question and stores none of them. Changes of the busy state are pushed by a
 * watcher that lives as a child of the button.
 */
#include "busyaccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QMetaMethod>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

// One name for three uses: recognising a button, reading its state and finding the signal to
// watch.
constexpr char BusyProperty[] = "accessibleBusy";

// The text of Qt Quick's `Accessible` attached to the item ("name", "description"), or nothing.
QString accessibleProperty(const QQuickItem *item, const char *name)
{
    // The attached object is found among the item's direct children by its class name and read
    // through the property system, so its type need not be known here.
    for (const QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property(name).toString();
    }
    return QString();
}

// Tells the reader when the button's busy state turns.
class BusyWatcher : public QObject
{
    Q_OBJECT

public:
    // m_busy is set by calling busy(), which reads m_button, so m_button must stay declared before
    // it.
    explicit BusyWatcher(QQuickItem *button) : QObject(button), m_button(button), m_busy(busy())
    {
        const QMetaObject *meta = button->metaObject();
        // The signal is known only at run time, hence the connection by QMetaMethod. A property
        // without a notify signal is simply not watched.
        const QMetaMethod changed = meta->property(meta->indexOfProperty(BusyProperty)).notifySignal();
        if (changed.isValid())
            connect(button, changed, this, staticMetaObject.method(staticMetaObject.indexOfSlot("notify()")));
    }

    bool busy() const { return m_button && m_button->property(BusyProperty).toBool(); }

public Q_SLOTS:
    void notify()
    {
        const bool now = busy();
        if (now == m_busy)
            return;
        m_busy = now;
        QAccessible::State changed;
        // In this event the flag says which state changed, not its new value; that is read from
        // state().
        changed.busy = true;
        QAccessibleStateChangeEvent event(m_button, changed);
        QAccessible::updateAccessibility(&event);
    }

private:
    QPointer<QQuickItem> m_button;
    bool m_busy = false;
};

class BusyButtonAccessible : public QAccessibleObject, public QAccessibleActionInterface
{
public:
    // The watcher's parent is the button, so it is deleted with the button and not with this
    // interface.
    explicit BusyButtonAccessible(QQuickItem *item) : QAccessibleObject(item) { new BusyWatcher(item); }

    QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }

    QWindow *window() const override { return item()->window(); }

    // Climbs to the nearest ancestor that has an interface, passing over plain layout items. The
    // window's content item ends the climb, and the window itself then becomes the parent.
    QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = item()->window();
        for (QQuickItem *up = item()->parentItem(); up; up = up->parentItem()) {
            if (window && up == window->contentItem())
                break;
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(up))
                return iface;
        }
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }

    // What the button draws (its label, its spinner) is its own: a reader hears its name.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QRect rect() const override
    {
        const QQuickItem *button = item();
        const QQuickWindow *window = button->window();
        if (!window || !button->isVisible())
            return QRect();
        const QPoint topLeft = window->mapToGlobal(button->mapToScene(QPointF(0, 0)).toPoint());
        return QRect(topLeft, QSize(int(button->width()), int(button->height())));
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            // The name set through `Accessible` wins; without one the button's own `text` is read
            // out.
            const QString name = accessibleProperty(item(), "name");
            return name.isEmpty() ? item()->property("text").toString() : name;
        }
        case QAccessible::Description:
            return accessibleProperty(item(), "description");
        default:
            return QString();
        }
    }

    QAccessible::Role role() const override { return QAccessible::Button; }

    QAccessible::State state() const override
    {
        const QQuickItem *button = item();
        const QQuickWindow *window = button->window();
        QAccessible::State state;
        state.focusable = true;
        state.focused = button->hasActiveFocus();
        state.disabled = !button->isEnabled();
        state.busy = button->property(BusyProperty).toBool();
        state.pressed = button->property("down").toBool();
        state.invisible = !window || !window->isVisible() || !button->isVisible() || qFuzzyIsNull(button->opacity());
        // Both rectangles are in global coordinates. A hidden button has an empty rect(), which
        // intersects nothing, so it is reported as offscreen as well as invisible.
        if (window && !QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).intersects(rect()))
            state.offscreen = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return QAccessibleObject::interface_cast(type);
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &action) override
    {
        // A disabled button ignores the press. Otherwise `clicked` is invoked by name, with no
        // arguments, so the item's type must have it in that form.
        if (action == pressAction() && item()->isEnabled())
            QMetaObject::invokeMethod(item(), "clicked");
        else if (action == setFocusAction())
            item()->forceActiveFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *busyButtonFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    // Null tells Qt that this factory does not handle the object, which leaves it to the others.
    return item && BusyButtonAccessibility::isBusyButton(item) ? new BusyButtonAccessible(item) : nullptr;
}

} // namespace

void BusyButtonAccessibility::install()
{
    // The static's initialiser runs once, so calling install() again does not register the factory
    // a second time.
    static const bool installed = [] {
        QAccessible::installFactory(&busyButtonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

bool BusyButtonAccessibility::isBusyButton(const QObject *object)
{
    // Asked while the button is being built, before any property is set: its type declares the
    // property.
    return object && object->metaObject()->indexOfProperty(BusyProperty) >= 0;
}

#include "busyaccessible.moc"
