#include "ui/buttonaccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QByteArrayView>
#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

// Qt Quick's `Accessible` attached to the item, once the item or its QML has made it.
QObject *accessibleAttached(const QQuickItem *item)
{
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

QVariant attached(const QQuickItem *item, const char *name)
{
    const QObject *found = accessibleAttached(item);
    return found ? found->property(name) : QVariant();
}

bool isButton(const QObject *object)
{
    return object->inherits("QQuickAbstractButton");
}

// Whether the item's QML type (not Qt's: a StackView is `busy` in a transition) declares `busy`.
bool declaresBusy(const QObject *object)
{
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
    explicit BusyWatcher(QQuickItem *item) : QObject(item), m_item(item)
    {
        const QMetaObject *type = item->metaObject();
        const QMetaMethod notifier = type->property(type->indexOfProperty("busy")).notifySignal();
        if (notifier.isValid())
            connect(item, notifier, this, metaObject()->method(metaObject()->indexOfSlot("changed()")));
    }

public Q_SLOTS:
    void changed()
    {
        QAccessible::State state;
        state.busy = true;
        QAccessibleStateChangeEvent event(m_item, state);
        QAccessible::updateAccessibility(&event);
    }

private:
    QQuickItem *m_item;
};

class ButtonAccessible : public QAccessibleObject, public QAccessibleActionInterface
{
public:
    explicit ButtonAccessible(QQuickItem *item) : QAccessibleObject(item) {}

    QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }

    QWindow *window() const override { return item()->window(); }

    QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = item()->window();
        for (QQuickItem *up = item()->parentItem(); up; up = up->parentItem()) {
            if (window && up == window->contentItem())
                break;
            if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(up)) {
                if (!attached(up, "ignored").toBool())
                    return iface;
            }
        }
        return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
    }

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QQuickItem *> items = children();
        return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(children().indexOf(qobject_cast<QQuickItem *>(child->object()))) : -1;
    }

    QRect rect() const override
    {
        const QQuickItem *own = item();
        const QQuickWindow *window = own->window();
        if (!window || !own->isVisible())
            return QRect();
        const QPoint topLeft = window->mapToGlobal(own->mapToScene(QPointF(0, 0)).toPoint());
        return QRect(topLeft, QSize(int(own->width()), int(own->height())));
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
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
        state.busy = declaresBusy(own) && own->property("busy").toBool();
        state.disabled = !own->isEnabled();
        if (isButton(own)) {
            const int policy = own->property("focusPolicy").toInt();
            state.focusable = own->activeFocusOnTab() || policy != Qt::NoFocus;
            state.focused = own->hasActiveFocus();
            state.pressed = own->property("down").toBool() || attached(own, "pressed").toBool();
            state.checkable = own->property("checkable").toBool() || attached(own, "checkable").toBool();
            state.checked = state.checkable && (own->property("checked").toBool() || attached(own, "checked").toBool());
            state.selected = attached(own, "selected").toBool();
            state.defaultButton = attached(own, "defaultButton").toBool();
        }
        state.invisible = !window || !window->isVisible() || !own->isVisible() || qFuzzyIsNull(own->opacity());
        if (window && !QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).intersects(rect()))
            state.offscreen = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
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
        if (action == setFocusAction()) {
            own->forceActiveFocus(Qt::OtherFocusReason);
            return;
        }
        if ((action != pressAction() && action != toggleAction()) || !own->isEnabled())
            return;
        // What a press by the pointer or Space ends in.
        if (own->property("checkable").toBool())
            QMetaObject::invokeMethod(own, "toggle");
        QMetaObject::invokeMethod(own, "clicked");
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // The accessible items inside (a busy button's spinner, an eye inside a field), nearest first;
    // an item marked ignored gives its own instead.
    QList<QQuickItem *> children() const
    {
        QList<QQuickItem *> found;
        collect(item(), found);
        return found;
    }

    static void collect(QQuickItem *from, QList<QQuickItem *> &found)
    {
        for (QQuickItem *child : from->childItems()) {
            if (QAccessible::queryAccessibleInterface(child) && !attached(child, "ignored").toBool())
                found.append(child);
            else
                collect(child, found);
        }
    }
};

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
    static const bool installed = [] {
        QAccessible::installFactory(&buttonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

bool ButtonAccessibility::isCovered(const QObject *object)
{
    // Known by its type from the moment it is built, before any of its properties is set.
    return object && object->inherits("QQuickItem") && (isButton(object) || declaresBusy(object));
}

#include "buttonaccessible.moc"
