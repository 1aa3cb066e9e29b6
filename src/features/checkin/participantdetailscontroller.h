#pragma once

#include "checkinservice.h"

#include "features/participants/eventdatacontroller.h"
#include "features/participants/participant.h"
#include "features/printing/labeloverrides.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include <optional>

// What the details panel knows of one participant and the actions it offers on it: loading the
// details, check-in, undo after a confirmation, and the panel's own label texts. The panel makes one
// each time it opens:
//
//     ParticipantDetailsController { participationId: id; fromLists: lists; eventData: page.eventData }
//
// then calls load(). Every action reloads the details afterwards, so the card shows the real status,
// and moves the page's present count by one when the backend carried it out.
class ParticipantDetailsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString participationId READ participationId WRITE setParticipationId NOTIFY inputChanged)
    Q_PROPERTY(bool fromLists READ fromLists WRITE setFromLists NOTIFY inputChanged)
    Q_PROPERTY(EventDataController *eventData READ eventData WRITE setEventData NOTIFY inputChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    // The loaded participant as the panel draws it (see describe()); empty unless Loaded.
    Q_PROPERTY(QVariantMap details READ details NOTIFY stateChanged)

public:
    enum State { Initial, Loading, Loaded, Error };
    Q_ENUM(State)

    static inline const QString NoDataText = QStringLiteral("No data found");
    static inline const QString UnavailableText = QStringLiteral("Não disponível");

    explicit ParticipantDetailsController(QObject *parent = nullptr);

    QString participationId() const { return m_participationId; }
    void setParticipationId(const QString &participationId);
    bool fromLists() const { return m_fromLists; }
    void setFromLists(bool fromLists);
    EventDataController *eventData() const { return m_eventData; }
    void setEventData(EventDataController *eventData);
    State state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    QVariantMap details() const { return m_details; }
    const std::optional<Participant> &participant() const { return m_participant; }

    // For tests: how a check-in made here starts its label.
    void setLabelPrintStarter(CheckinService::LabelPrintStarter startLabelPrint);

    Q_INVOKABLE void load();
    Q_INVOKABLE void checkIn();
    // Asks first; only "Sim, desfazer check-in" undoes.
    Q_INVOKABLE void undoCheckIn();
    // A guest checked in (or undone) in the guests view: the event's count moves as for the panel's
    // own check-ins, once.
    Q_INVOKABLE void countGuest(const QString &guestId, bool arrived);
    // Whether the label buttons show: read from the preferences each time it is asked.
    Q_INVOKABLE bool labelPrintingOn() const;

    // The panel's own label texts, per participation: three entries, each a text or null.
    Q_INVOKABLE QVariantList labelOverrides(const QString &participationId) const;
    Q_INVOKABLE void setLabelOverrides(const QString &participationId, const QVariantList &overrides);

    QCoro::Task<> loadTask();
    QCoro::Task<> checkInTask();
    // The undo itself, once confirmed.
    QCoro::Task<> confirmedUndoTask();

    // Everything the panel's views draw of a participant, texts ready to show.
    static QVariantMap describe(const Participant &participant, bool fromLists);
    // The identity card's circle: avatar's first character, else the first letters of the first two
    // words of the name (empty words skipped), in capitals; "N/A" for an empty name.
    static QString initials(const Participant &participant);

    static inline const QString UndoTitle = QStringLiteral("Desfazer check-in?");
    static inline const QString UndoMessage = QStringLiteral("Você tem certeza que deseja desfazer o check-in de ");
    static inline const QString UndoConfirm = QStringLiteral("Sim, desfazer check-in");
    static inline const QString UndoKeep = QStringLiteral("Não, manter check-in");
    static constexpr int UndoAutoCloseSeconds = 30;

Q_SIGNALS:
    void inputChanged();
    void stateChanged();
    // A check-in or undo made here has ended and the details were reloaded.
    void actionFinished();

private:
    void setState(State state, std::optional<Participant> participant = {}, const QString &errorText = {});
    QString eventId() const;

    QString m_participationId;
    bool m_fromLists = false;
    QPointer<EventDataController> m_eventData;
    State m_state = Initial;
    QString m_errorText;
    std::optional<Participant> m_participant;
    QVariantMap m_details;
    QHash<QString, LabelOverrides> m_overrides;
    CheckinService::LabelPrintStarter m_startLabelPrint = CheckinService::defaultLabelPrintStarter();
};
