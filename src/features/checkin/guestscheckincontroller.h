#pragma once

#include "checkinservice.h"

#include "features/participants/records/participant.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QStringList>
#include <QVariantList>

// One guest as the guests view draws it.
class GuestRow
{
    Q_GADGET
    QML_VALUE_TYPE(guestRow)

    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    // When the guest was added to the list, as the screens show a day and time ("" when unknown).
    Q_PROPERTY(QString addedAt MEMBER addedAt CONSTANT)
    Q_PROPERTY(bool arrived MEMBER arrived CONSTANT)
    // A check-in or undo of this guest is under way.
    Q_PROPERTY(bool busy MEMBER busy CONSTANT)

public:
    bool operator==(const GuestRow &) const = default;

    QString id;
    QString name;
    QString addedAt;
    bool arrived = false;
    bool busy = false;
};

// A host's guests, each checked in or out on its own from the details panel. The guests are loaded
// one after the other, in the host's order; each action reloads only its guest and tells the page's
// counts through countChanged. No outcome is shown but a lagging local copy (message): the row's
// button shows the new state.
class GuestsCheckinController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QStringList guestsIds READ guestsIds WRITE setGuestsIds NOTIFY inputChanged)
    Q_PROPERTY(QString eventId READ eventId WRITE setEventId NOTIFY inputChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY guestsChanged)
    // Set when a guest could not be loaded; the list is not shown then.
    Q_PROPERTY(QString errorText READ errorText NOTIFY guestsChanged)
    // One GuestRow per guest.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY guestsChanged)

public:
    enum Tab { All, Present, Absent };
    Q_ENUM(Tab)

    static inline const QString LoadFailedText = QStringLiteral("Não foi possível carregar os convidados: ");

    explicit GuestsCheckinController(QObject *parent = nullptr);

    QStringList guestsIds() const { return m_guestsIds; }
    void setGuestsIds(const QStringList &guestsIds);
    QString eventId() const { return m_eventId; }
    void setEventId(const QString &eventId);
    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    QVariantList rows() const;
    const QList<Participant> &guests() const { return m_guests; }

    // The GuestRows of one tab (a Tab value); any other number, such as a tab bar's -1 while it is being
    // built, gives every row.
    Q_INVOKABLE QVariantList rowsOf(int tab) const;
    Q_INVOKABLE void load();
    Q_INVOKABLE void toggle(const QString &guestId);

    // For tests: how a guest's check-in starts its label.
    void setLabelPrintStarter(CheckinService::LabelPrintStarter startLabelPrint);

    QCoro::Task<> loadTask();
    QCoro::Task<> toggleTask(QString guestId);

Q_SIGNALS:
    void inputChanged();
    void guestsChanged();
    // A guest's arrival changed at the backend: delta is +1 for a check-in, −1 for an undo.
    void countChanged(int delta, const QString &guestId);
    // As ParticipantDetailsController::message.
    void message(const OperatorMessage &message);

private:
    GuestRow rowOf(const Participant &guest) const;

    QStringList m_guestsIds;
    QString m_eventId;
    bool m_loading = true;
    QString m_errorText;
    QList<Participant> m_guests;
    QSet<QString> m_busy;
    CheckinService::LabelPrintStarter m_startLabelPrint = CheckinService::defaultLabelPrintStarter();
};
