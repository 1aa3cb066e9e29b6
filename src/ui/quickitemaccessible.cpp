/*
 * Derives an item's place in the accessible tree by walking the Qt Quick item tree anew on each
 * call. Climbing to the parent and descending to the children apply the same test: an item counts
 * if it has an interface and is not ignored.
 */
#include "ui/quickitemaccessible.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

bool ignored(const QQuickItem *item)
{
    // Without an attached object the invalid variant converts to false, so the item is not
    // ignored.
    return QuickItemAccessible::attached(item, "ignored").toBool();
}

void collect(QQuickItem *from, QList<QQuickItem *> &found)
{
    // A skipped child is replaced by its own accessible descendants, in place: A, an ignored B
    // holding C and D, then E gives A, C, D, E. Below an accepted child the walk stops.
    for (QQuickItem *child : from->childItems()) {
        if (QAccessible::queryAccessibleInterface(child) && !ignored(child))
            found.append(child);
        else
            collect(child, found);
    }
}

} // namespace

QuickItemAccessible::QuickItemAccessible(QQuickItem *item) : QAccessibleObject(item) {}

QQuickItem *QuickItemAccessible::item() const
{
    return static_cast<QQuickItem *>(object());
}

QVariant QuickItemAccessible::attached(const QQuickItem *item, const char *name)
{
    for (const QObject *child : item->children()) {
        // Matched by class name because the type is private to Qt Quick.
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property(name);
    }
    return QVariant();
}

QWindow *QuickItemAccessible::window() const
{
    return item()->window();
}

QAccessibleInterface *QuickItemAccessible::parent() const
{
    QQuickWindow *window = item()->window();
    for (QQuickItem *up = item()->parentItem(); up; up = up->parentItem()) {
        // The window's root item is not reported; the window's own interface stands in for it.
        if (window && up == window->contentItem())
            break;
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(up)) {
            if (!ignored(up))
                return iface;
        }
    }
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

QList<QQuickItem *> QuickItemAccessible::children() const
{
    QList<QQuickItem *> found;
    collect(item(), found);
    return found;
}

int QuickItemAccessible::childCount() const
{
    return int(children().size());
}

QAccessibleInterface *QuickItemAccessible::child(int index) const
{
    const QList<QQuickItem *> items = children();
    return index >= 0 && index < items.size() ? QAccessible::queryAccessibleInterface(items.at(index)) : nullptr;
}

int QuickItemAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    // An object that is no QQuickItem casts to null, which is not in the list, so the result is
    // -1.
    return child ? int(children().indexOf(qobject_cast<QQuickItem *>(child->object()))) : -1;
}

QRect QuickItemAccessible::rect() const
{
    const QQuickItem *own = item();
    const QQuickWindow *window = own->window();
    if (!window || !own->isVisible())
        return QRect();
    // Position is rounded and size truncated: 10.6 becomes 11 as a coordinate but 10 as a width.
    const QPoint topLeft = window->mapToGlobal(own->mapToScene(QPointF(0, 0)).toPoint());
    return QRect(topLeft, QSize(int(own->width()), int(own->height())));
}
