#pragma once

#include "features/participants/records/eventdata.h"

#include <QCoroTask>
#include <QString>

// The event's own data (name, picture, ticket and list summaries) as the backend tells it, or, while
// the backend is out of reach and check-in offline is on, as its last answer was kept.
class EventDataService
{
public:
    // Throws AppError when the request fails or the answer holds no event.
    static QCoro::Task<EventData> fetch(QString eventId);
};
