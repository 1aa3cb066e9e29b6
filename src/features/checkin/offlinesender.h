#pragma once

#include "checkinentity.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

// Sends the check-ins taken without the backend once it can be reached again: tried every
// RetryIntervalMs while check-ins wait (or while the backend is out of reach) and after any request
// that gets an answer. One check-in at a time, in the order they were taken; each leaves the queue
// only once the backend has answered it, so a lost answer means the same check-in is sent again, and
// the backend's "already checked in" for a check-in we had sent before counts as done. Refusals go to
// the queue's refused list with the backend's reason. When the queue empties, the lists of the events
// whose check-ins went out are loaded again.
// A check-in goes out only under the sign-in of the account that took it. An answer that says the
// session is gone keeps it waiting and stops the sending until an account signs in again.
class OfflineSender : public QObject
{
    Q_OBJECT

public:
    static OfflineSender &instance();
    static constexpr int RetryIntervalMs = 15'000;

    // What one answer of the backend makes of the queued check-in it was about.
    enum class Outcome {
        Done,          // in at the backend: leaves the queue
        Refused,       // the backend refused this check-in: leaves for the refused list
        TryLater,      // no answer about it: stays, the pass stops
        WaitForSignIn, // the session is gone: stays, sending waits for a sign-in
    };
    // attemptsBefore: the sends of it that began before this one.
    static Outcome outcomeOf(const CheckinEntity &entity, int attemptsBefore);
    // The backend's reason for a refusal, as the operator reads it.
    static QString reasonOf(const CheckinEntity &entity);

    // The backend said the session had ended; nothing is sent until an account signs in.
    bool waitingForSignIn() const { return m_waitingForSignIn; }

    // Begins watching the queue and the backend's reach; called once at start-up.
    void start();
    bool sending() const { return m_sending; }
    // For tests: a shorter retry interval.
    void setRetryInterval(int milliseconds);

    // One pass over the queue: until it is empty, or the backend is out of reach, or a check-in cannot
    // be counted as attempted. A pass asked for while one runs follows it.
    QCoro::Task<> sendWaiting();

Q_SIGNALS:
    void waitingForSignInChanged();

private:
    OfflineSender();
    void trigger();
    void updateTimer();
    void setWaitingForSignIn(bool waiting);
    // Check-ins of the signed-in account wait, and nothing holds them back but the backend.
    bool hasSendable() const;
    QCoro::Task<> probe();

    QTimer m_retry;
    bool m_started = false;
    bool m_sending = false;
    bool m_again = false;
    bool m_waitingForSignIn = false;
};
