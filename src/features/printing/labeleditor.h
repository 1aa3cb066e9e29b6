#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

// The rules of the label editing dialog, for QML: the texts it shows for the current overrides and
// the overrides its texts make.
class LabelEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The three field texts for overrides given as three entries (text or null): "" where none.
    Q_INVOKABLE static QStringList textsFor(const QVariantList &overrides);
    // The overrides the three texts make: each trimmed, and an empty text is no override (null),
    // because an override prints exactly as given.
    Q_INVOKABLE static QVariantList overridesFrom(const QStringList &texts);
};
