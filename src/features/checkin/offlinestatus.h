#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

// One check-in the backend refused when it was sent after the network came back, as the refused
// panel lists it.
class RefusedRow
{
    Q_GADGET
    QML_VALUE_TYPE(refusedRow)

    Q_PROPERTY(QString participationId MEMBER participationId CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString reason MEMBER reason CONSTANT)
    // When the backend refused it, as the screens show a day and time.
    Q_PROPERTY(QString refusedAt MEMBER refusedAt CONSTANT)

public:
    bool operator==(const RefusedRow &) const = default;

    QString participationId;
    QString name;
    QString reason;
    QString refusedAt;
};

// What the event page's header shows of the check-ins taken without the backend: whether the backend
// is out of reach, how many check-ins wait to be sent, and those the backend refused when they were.
class OfflineStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(int waitingCount READ waitingCount NOTIFY queueChanged)
    // "3 check-ins aguardando conexão"; "" when none waits.
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY queueChanged)
    // One RefusedRow per refused check-in, oldest first.
    Q_PROPERTY(QVariantList refused READ refused NOTIFY queueChanged)

public:
    explicit OfflineStatus(QObject *parent = nullptr);
    static OfflineStatus *create(QQmlEngine *, QJSEngine *) { return new OfflineStatus; }

    bool offline() const;
    int waitingCount() const;
    QString waitingText() const;
    QVariantList refused() const;

    static QString waitingTextFor(int count);

    Q_INVOKABLE void clearRefused();

Q_SIGNALS:
    void offlineChanged();
    void queueChanged();
};
