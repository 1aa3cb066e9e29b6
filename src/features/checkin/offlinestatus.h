#pragma once

#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

// One check-in of the header's two lists, as the panel shows it: one that still waits to be sent,
// or one the backend refused when it was sent after the network came back.
class OfflineRow
{
    Q_GADGET
    QML_VALUE_TYPE(offlineRow)

    Q_PROPERTY(QString participationId MEMBER participationId CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    // A refused one: the backend's reason. A waiting one: why it waits beyond the network,
    // "Aguardando login de <e-mail>" when another account took it, else "".
    Q_PROPERTY(QString reason MEMBER reason CONSTANT)
    // When the backend refused it, as the screens show a day and time ("" for a waiting one).
    Q_PROPERTY(QString refusedAt MEMBER refusedAt CONSTANT)
    // When the door took it, in the same form ("" when not known).
    Q_PROPERTY(QString takenAt MEMBER takenAt CONSTANT)

public:
    bool operator==(const OfflineRow &) const = default;

    QString participationId;
    QString name;
    QString reason;
    QString refusedAt;
    QString takenAt;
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
    // "3 check-ins aguardando conexão", or "… aguardando novo login" once the backend has ended the
    // session, and those of another account; "" when none waits.
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY queueChanged)
    // One OfflineRow per waiting check-in, in the order they go out.
    Q_PROPERTY(QVariantList waiting READ waiting NOTIFY queueChanged)
    // One OfflineRow per refused check-in, oldest first.
    Q_PROPERTY(QVariantList refused READ refused NOTIFY queueChanged)

public:
    explicit OfflineStatus(QObject *parent = nullptr);
    static OfflineStatus *create(QQmlEngine *, QJSEngine *) { return new OfflineStatus; }

    bool offline() const;
    int waitingCount() const;
    QString waitingText() const;
    QVariantList refused() const;
    QVariantList waiting() const;

    static QString waitingTextFor(int count);
    // The header's words for the waiting check-ins: of the signed-in account (waiting for the network
    // or, when the session ended, for a new sign-in) and of other accounts, by their e-mail.
    static QString waitingTextFor(int own, bool waitingForSignIn, int others, const QString &othersEmail);

    Q_INVOKABLE void clearRefused();

Q_SIGNALS:
    void offlineChanged();
    void queueChanged();
};
