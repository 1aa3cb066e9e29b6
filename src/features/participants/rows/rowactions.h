#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

// What a row of the participants panel acts with: the check-in of its participation, its undo and
// the reprint of its label. The features that do these (check-in, printing) sit above this one, so
// the panel reaches them through this interface; the event page hands it one.
//
// Every check-in and undo asked here gets a number. started() says so before anything of the action
// has happened, finished() once all of it is over, done or not, which may be before the call that
// started it has returned. ParticipantListModel keeps a row busy from one to the other.
class RowActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Handed over by the page that shows the participants.")

public:
    using QObject::QObject;

    // labelOverrides: the texts of label lines 1 to 3, each a text or null (null: the print settings
    // decide the line); fromLists: the participation is a guest-list invitation (the row's tab).
    // Each returns the action's number, never 0.
    Q_INVOKABLE int checkIn(const QString &participationId, const QVariantList &labelOverrides = {},
                            bool fromLists = false);
    Q_INVOKABLE int undoCheckIn(const QString &participationId);
    // Starts printing the participation's label again, without waiting for it and without making the
    // row busy; how it went is the implementation's to tell.
    Q_INVOKABLE void reprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides);

Q_SIGNALS:
    void started(const QString &participationId, int action);
    // `action` is the number its start returned, or 0 for a check-in no row asked for (a scanned code).
    void finished(const QString &participationId, int action);

protected:
    // What an implementation does: start the check-in or undo numbered `action` and emit finished()
    // with that number once it is over, or start the reprint. None of them may throw.
    virtual void startCheckIn(int action, const QString &participationId, const QVariantList &labelOverrides,
                              bool fromLists) = 0;
    virtual void startUndoCheckIn(int action, const QString &participationId) = 0;
    virtual void startReprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides) = 0;

private:
    int m_lastAction = 0;
};
