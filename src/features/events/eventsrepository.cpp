/*
 * Builds the variables of the events query, runs it and turns the answer into an EventsPage. A
 * failed set-up has a message of its own, while a failed query and an unusable answer both leave
 * `page` empty and end in the same AppError.
 */
#include "eventsrepository.h"

#include "core/apperror.h"
#include "core/backend/graphqldocument.h"
#include "core/backend/graphqlgateway.h"
#include "core/diagnostics/devlog.h"

#include <QJsonArray>

#include <optional>

using namespace Qt::StringLiterals;

QJsonObject EventsRepository::variablesFor(bool past)
{
    QJsonObject eventsFilter;
    eventsFilter.insert(u"start_state"_s,
                        past ? QJsonArray{u"FINISHED"_s} : QJsonArray{u"UNSTARTED"_s, u"HAPPENING"_s});
    QJsonObject sort;
    sort.insert(u"by"_s, u"STARTS_AT"_s);
    sort.insert(u"dir"_s, past ? u"DESC"_s : u"ASC"_s);
    QJsonObject variables;
    variables.insert(u"eventsFilter"_s, eventsFilter);
    variables.insert(u"sort"_s, sort);
    return variables;
}

QCoro::Task<EventsPage> EventsRepository::fetchEvents(QJsonObject variables)
{
    DataSource source(GraphQLGateway::Kind::Events);
    try {
        source.init();
    } catch (...) {
        throw AppError(u"Erro ao inicializar o cliente GraphQL"_s);
    }
    const GraphQLResult result = co_await source.query(graphqlDocument(u"events/ViewerEvents"_s), std::move(variables));
    std::optional<EventsPage> page;
    if (!result.hasException()) {
        // toObject() gives an empty object for null or a non-object, so an answer without `viewer`
        // leaves `events` undefined and fails the check below.
        const QJsonValue events = result.data.value(u"viewer"_s).toObject().value(u"events"_s);
        if (events.isObject()) {
            try {
                page = EventsPage::fromJson(events.toObject());
            } catch (const std::exception &) {
                // The detail goes to the log; the caller gets the general message below.
                DevLog::write(u"[Events] Resposta de eventos inválida: "_s
                              + describeException(std::current_exception()));
            }
        }
    }
    if (!page)
        throw AppError(u"Erro ao buscar eventos"_s);
    co_return *page;
}
