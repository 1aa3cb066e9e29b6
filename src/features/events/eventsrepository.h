#pragma once

#include "eventspage.h"

#include <QCoroTask>
#include <QJsonObject>

// The signed-in user's events as the backend tells them, one time filter at a time.
class EventsRepository
{
public:
    // The query's variables: finished events, newest first, when `past`; upcoming and running ones,
    // soonest first, otherwise.
    static QJsonObject variablesFor(bool past);
    // Throws AppError("Erro ao buscar eventos") on any failure of the query or of its answer.
    static QCoro::Task<EventsPage> fetchEvents(QJsonObject variables);
};
