#pragma once

#include "checkinservice.h"

#include "core/screenguard.h"
#include "features/participants/eventdatacontroller.h"
#include "features/participants/rows/rowactions.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

// The check-in and undo of the event page, with what the operator sees of each result: the message
// (a result alert for a refusal or a failure, the success notice), the participant's arrival and
// the counts moved at once. Scanned codes come in here too. The page makes one and shows its
// messages:
//
//     CheckinOperations {
//         eventData: page.eventData; screen: page
//         onMessage: (message) => Dialogs.show(message)
//     }
//
// Each operation runs on its own; a scan while another check-in is pending is not held back. They are
// the participants panel's row actions too, with the reprint of LabelPrinting.
class CheckinOperations : public RowActions
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(EventDataController *eventData READ eventData WRITE setEventData NOTIFY eventDataChanged)
    Q_PROPERTY(QObject *screen READ screen WRITE setScreen NOTIFY screenChanged)

public:
    explicit CheckinOperations(QObject *parent = nullptr);

    EventDataController *eventData() const { return m_eventData; }
    void setEventData(EventDataController *eventData);
    QObject *screen() const { return m_screen.screen(); }
    void setScreen(QObject *screen);
    // For tests and the printing set-up: how a successful check-in starts its label.
    void setLabelPrintStarter(CheckinService::LabelPrintStarter startLabelPrint);

    // A code the scanner typed, trimmed and not empty: checks its participation in, when it has one.
    Q_INVOKABLE void submitScannedCode(const QString &code);

    QCoro::Task<> checkInTask(QString participationId, LabelOverrides labelOverrides = {}, bool fromLists = false,
                              int operation = 0);
    QCoro::Task<> undoCheckInTask(QString participationId, int operation = 0);
    QCoro::Task<> submitScannedCodeTask(QString code);

    static inline const QString CheckedInNotice = QStringLiteral("Check-in realizado com sucesso!");
    static inline const QString UndoneNotice = QStringLiteral("Check-in desfeito!");
    // What a screen reader says of the two notices: whose check-in it was, when the name is known.
    static QString checkedInSpoken(const std::optional<QString> &name);
    static QString undoneSpoken(const std::optional<QString> &name);

Q_SIGNALS:
    void eventDataChanged();
    void screenChanged();
    // What the operator is to see of an operation's result, while the screen that started it is
    // still there.
    void message(const OperatorMessage &message);

protected:
    void startCheckIn(int action, const QString &participationId, const QVariantList &labelOverrides,
                      bool fromLists) override;
    void startUndoCheckIn(int action, const QString &participationId) override;
    void startReprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides) override;

private:
    QString eventId() const;
    // The participant's name as the event's lists have it.
    std::optional<QString> nameOf(const QString &participationId) const;
    static void announceFinished(const QPointer<CheckinOperations> &self, const QString &participationId,
                                 int operation);
    // The failure logged, and its alert for the operator.
    static OperatorMessage failureMessage(const QString &logText, const std::exception_ptr &failure);

    QPointer<EventDataController> m_eventData;
    ScreenGuard m_screen;
    CheckinService m_service;
};
