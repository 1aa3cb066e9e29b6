#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The reprint command of the screens that list or show a participant.
class LabelPrinting : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static LabelPrinting *create(QQmlEngine *, QJSEngine *);

    // Starts printing the participation's label without waiting for it. labelOverrides holds the
    // texts of lines 1 to 3, each a text or null (null: the print settings decide the line).
    Q_INVOKABLE void reprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides);

private:
    explicit LabelPrinting(QObject *parent = nullptr) : QObject(parent) {}
};
