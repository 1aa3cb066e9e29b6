#pragma once

#include "checkinservice.h"
#include "participantdetailsview.h"

#include "features/participants/eventdatacontroller.h"
#include "features/participants/records/participant.h"
#include "features/printing/labeloverrides.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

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
    // The loaded participant as the panel draws it; empty unless Loaded.
    Q_PROPERTY(ParticipantDetailsView details READ details NOTIFY stateChanged)

public:
    enum State { Initial, Loading, Loaded, Error };
    Q_ENUM(State)

    static inline const QString NoDataText = QStringLiteral("No data found");

    explicit ParticipantDetailsController(QObject *parent = nullptr);

    QString participationId() const { return m_participationId; }
    void setParticipationId(const QString &participationId);
    bool fromLists() const { return m_fromLists; }
    void setFromLists(bool fromLists);
    EventDataController *eventData() const { return m_eventData; }
    void setEventData(EventDataController *eventData);
    State state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    const ParticipantDetailsView &details() const { return m_details; }
    const std::optional<Participant> &participant() const { return m_participant; }

    // For tests: how a check-in made here starts its label.
    void setLabelPrintStarter(CheckinService::LabelPrintStarter startLabelPrint);

    Q_INVOKABLE void load();
    Q_INVOKABLE void checkIn();
    // The undo, once the operator confirmed it (the panel asks).
    Q_INVOKABLE void confirmedUndo();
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

Q_SIGNALS:
    void inputChanged();
    void stateChanged();
    // A check-in or undo made here has ended and the details were reloaded.
    void actionFinished();
    // What the operator is to see besides the reloaded card: that this computer's copy of the lists
    // lags behind after a done action.
    void message(const OperatorMessage &message);

private:
    void setState(State state, std::optional<Participant> participant = {}, const QString &errorText = {});
    QString eventId() const;

    QString m_participationId;
    bool m_fromLists = false;
    QPointer<EventDataController> m_eventData;
    State m_state = Initial;
    QString m_errorText;
    std::optional<Participant> m_participant;
    ParticipantDetailsView m_details;
    QHash<QString, LabelOverrides> m_overrides;
    CheckinService::LabelPrintStarter m_startLabelPrint = CheckinService::defaultLabelPrintStarter();
};
