/*
 * Numbers each check-in and undo, announces it, then hands it to the implementation's virtual
 * method; a reprint is passed on unnumbered.
 */
#include "rowactions.h"

int RowActions::checkIn(const QString &participationId, const QVariantList &labelOverrides, bool fromLists)
{
    const int action = ++m_lastAction;
    // Must precede the start, which may emit finished() before it returns.
    Q_EMIT started(participationId, action);
    startCheckIn(action, participationId, labelOverrides, fromLists);
    return action;
}

int RowActions::undoCheckIn(const QString &participationId)
{
    const int action = ++m_lastAction;
    Q_EMIT started(participationId, action);
    startUndoCheckIn(action, participationId);
    return action;
}

void RowActions::reprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides)
{
    startReprint(participationId, fromLists, labelOverrides);
}
