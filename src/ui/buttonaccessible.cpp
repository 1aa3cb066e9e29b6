/*
 * Supplies Qt's accessibility system with its own interface for buttons and for items whose QML
 * type declares a busy property. Installation registers a factory; when Qt asks it about an
 * object, the factory declines what is not covered and otherwise builds an interface, adding a
 * watcher if the item can be busy. The interface keeps no copy of the item's condition: names,
 * roles and states are read from its properties at each query. The watcher supplies the other
 * half, announcing that busy changed so that a reader knows to query again.
 */
#include "ui/buttonaccessible.h"

#include "ui/quickitemaccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QByteArrayView>
#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

// The test goes by class name through the meta-object chain, so types derived from the button, QML
// ones included, match without Qt's private headers.
bool isButton(const QObject *object)
{
    return object->inherits("QQuickAbstractButton");
}

// Whether the item's QML type (not Qt's: a StackView is `busy` in a transition) declares `busy`.
bool declaresBusy(const QObject *object)
{
    // The lookup also finds inherited properties, so the class that declares the property decides.
    // A QML type gets a generated class name such as "Spinner_QMLTYPE_7", which passes, while
    // "QQuickStackView" does not.
    const QMetaObject *type = object->metaObject();
    const int index = type->indexOfProperty("busy");
    if (index < 0)
        return false;
    const QMetaObject *declaring = type->property(index).enclosingMetaObject();
    return declaring && QByteArrayView(declaring->className()).contains("_QML");
}

// Tells a reader that the item's busy state changed, each time its `busy` does.
class BusyWatcher : public QObject
{
    Q_OBJECT

public:
    // The item is the watcher's parent, so the watcher dies with it and the plain pointer stays
    // usable. The item must have a `busy` property, which buttonFactory() checks first.
    explicit BusyWatcher(QQuickItem *item) : QObject(item), m_item(item)
    {
        const QMetaObject *type = item->metaObject();
        // The property is known by name at run time, so its notify signal is looked up and
        // connected through the meta-object. A property without such a signal gets no connection.
        const QMetaMethod notifier = type->property(type->indexOfProperty("busy")).notifySignal();
        if (notifier.isValid())
            connect(item, notifier, this, metaObject()->method(metaObject()->indexOfSlot("changed()")));
    }

public Q_SLOTS:
    void changed()
    {
        // The state in this event marks which flags changed, not their new values. It is therefore
        // set to true when work ends as well, and the reader gets the current value from state().
        QAccessible::State state;
        state.busy = true;
        QAccessibleStateChangeEvent event(m_item, state);
        QAccessible::updateAccessibility(&event);
    }

private:
    QQuickItem *m_item;
};

class ButtonAccessible : public QuickItemAccessible, public QAccessibleActionInterface
{
public:
    explicit ButtonAccessible(QQuickItem *item) : QuickItemAccessible(item) {}

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            // An explicitly attached name wins. Without one, a button gives its `text` and another
            // item gives "Carregando".
            const QString name = attached(item(), "name").toString();
            if (!name.isEmpty() || !isButton(item()))
                return name.isEmpty() ? u"Carregando"_s : name;
            return item()->property("text").toString();
        }
        case QAccessible::Description:
            return attached(item(), "description").toString();
        default:
            return QString();
        }
    }

    QAccessible::Role role() const override
    {
        const QVariant set = attached(item(), "role");
        const auto role = set.isValid() ? QAccessible::Role(set.toInt()) : QAccessible::NoRole;
        if (role != QAccessible::NoRole)
            return role;
        // Before Qt Quick has told the attached properties its role (it does once a reader is
        // there), the role of the control's kind.
        const QQuickItem *own = item();
        if (!isButton(own))
            return QAccessible::ProgressBar;
        if (own->inherits("QQuickCheckBox"))
            return QAccessible::CheckBox;
        if (own->inherits("QQuickRadioButton"))
            return QAccessible::RadioButton;
        if (own->inherits("QQuickMenuItem"))
            return QAccessible::MenuItem;
        if (own->inherits("QQuickItemDelegate"))
            return QAccessible::ListItem;
        return QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        const QQuickItem *own = item();
        const QQuickWindow *window = own->window();
        QAccessible::State state;
        // The declaration is checked first so that a `busy` property belonging to Qt's own type is
        // not reported.
        state.busy = declaresBusy(own) && own->property("busy").toBool();
        state.disabled = !own->isEnabled();
        if (isButton(own)) {
            const int policy = own->property("focusPolicy").toInt();
            state.focusable = own->activeFocusOnTab() || policy != Qt::NoFocus;
            state.focused = own->hasActiveFocus();
            state.pressed = own->property("down").toBool() || attached(own, "pressed").toBool();
            state.checkable = own->property("checkable").toBool() || attached(own, "checkable").toBool();
            // The checked flag needs the checkable one: a button with `checked` true but not
            // checkable is reported as unchecked.
            state.checked = state.checkable && (own->property("checked").toBool() || attached(own, "checked").toBool());
            state.selected = attached(own, "selected").toBool();
            state.defaultButton = attached(own, "defaultButton").toBool();
        }
        state.invisible = !window || !window->isVisible() || !own->isVisible() || qFuzzyIsNull(own->opacity());
        // Both rectangles are in screen coordinates. With a window at x 100 and 800 wide, an item
        // starting at x 950 lies outside and is marked offscreen; a partial overlap is not.
        if (window && !QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).intersects(rect()))
            state.offscreen = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the class has two bases: the caller gets a void pointer and
        // must receive the address of the action part, not of the whole object.
        if (type == QAccessible::ActionInterface && isButton(item()))
            return static_cast<QAccessibleActionInterface *>(this);
        return QAccessibleObject::interface_cast(type);
    }

    QStringList actionNames() const override
    {
        QStringList names{pressAction()};
        if (item()->property("checkable").toBool())
            names << toggleAction();
        return names << setFocusAction();
    }

    void doAction(const QString &action) override
    {
        QQuickItem *own = item();
        // Focus is handled before the enabled check below, which applies to press and toggle
        // alone.
        if (action == setFocusAction()) {
            own->forceActiveFocus(Qt::OtherFocusReason);
            return;
        }
        if ((action != pressAction() && action != toggleAction()) || !own->isEnabled())
            return;
        // What a press by the pointer or Space ends in.
        if (own->property("checkable").toBool())
            QMetaObject::invokeMethod(own, "toggle");
        // Emits the signal by name so that the button's click handlers run. On a checkable button
        // this follows the toggle, so they see the new checked value.
        QMetaObject::invokeMethod(own, "clicked");
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

// Returning null tells Qt to go on to its other factories, which leaves objects not covered here
// with their usual interface.
QAccessibleInterface *buttonFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !ButtonAccessibility::isCovered(item))
        return nullptr;
    // One watcher per item, however often a reader asks (the interface itself is kept by Qt).
    if (declaresBusy(item) && !item->findChild<BusyWatcher *>(QString(), Qt::FindDirectChildrenOnly))
        new BusyWatcher(item);
    return new ButtonAccessible(item);
}

} // namespace

void ButtonAccessibility::install()
{
    // The static initializer runs once, so repeated calls do not register the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&buttonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// Null gives false. The item check comes on top of the busy one because a QML type that is not a
// visual item can declare `busy` too.
bool ButtonAccessibility::isCovered(const QObject *object)
{
    // Known by its type from the moment it is built, before any of its properties is set.
    return object && object->inherits("QQuickItem") && (isButton(object) || declaresBusy(object));
}

#include "buttonaccessible.moc"
