#pragma once

#include <QAccessibleObject>
#include <QList>
#include <QVariant>

class QQuickItem;

// What every accessible interface of our own for a Qt Quick item answers alike: its window, its place
// in the tree (the nearest accessible item above it that a reader is not told to pass over, else the
// window), its accessible children (the nearest accessible items inside it) and its rectangle on the
// screen. The kinds built on it answer for their role, texts, states and actions.
class QuickItemAccessible : public QAccessibleObject
{
public:
    explicit QuickItemAccessible(QQuickItem *item);

    QQuickItem *item() const;

    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QRect rect() const override;

    // A property of Qt Quick's `Accessible` attached to the item ("name", "ignored", ...); invalid
    // while the item or its QML has not made one.
    static QVariant attached(const QQuickItem *item, const char *name);

private:
    QList<QQuickItem *> children() const;
};
