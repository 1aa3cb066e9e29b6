/*
 * Asks the backend for one event, reads the answer into an EventData and keeps a bounded form of
 * it under the event's id, so that the same event can still be opened while the backend is
 * unreachable.
 */
#include "eventdataservice.h"

#include "core/apperror.h"
#include "core/backend/graphqldocument.h"
#include "core/backend/graphqlgateway.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/keptanswer.h"
#include "core/storage/offlineswitch.h"
#include "core/storage/preferencekeys.h"

#include <QJsonObject>

#include <optional>

using namespace Qt::StringLiterals;

QCoro::Task<EventData> EventDataService::fetch(QString eventId)
{
    DataSource source(GraphQLGateway::Kind::EventData);
    source.init();
    QJsonObject variables;
    variables.insert(u"eventId"_s, eventId);
    const QString document = graphqlDocument(u"participants/EventData"_s);
    const GraphQLResult result = co_await source.query(document, variables);
    if (result.backendUnreachable() && OfflineSwitch::on()) {
        // Out of reach: the page opens from the event's last answer, with its kept lists.
        const std::optional<EventData> kept = KeptAnswer::readAs<EventData>(
            PreferenceKeys::EventDataKeptPrefix + eventId, u"dados do evento"_s, &EventData::fromJson);
        if (kept) {
            DevLog::write(u"[Offline] Evento aberto a partir da última resposta guardada: "_s + eventId);
            co_return *kept;
        }
    }
    // An unreachable backend with no kept answer, or with the offline switch off, falls through to
    // here like every other result.
    classifyFailure(result, u"Carregar Evento"_s);
    const QJsonValue node = result.data.value(u"node"_s);
    if (!node.isObject())
        throw AppError(u"Evento inválido: a resposta não trouxe o evento"_s);
    EventData data = EventData::fromJson(node.toObject());
    // Kept only once the node has been read, so a node that fromJson throws on does not replace
    // the earlier answer.
    KeptAnswer::keep(PreferenceKeys::EventDataKeptPrefix + eventId, EventData::boundedNode(node.toObject()),
                     u"os dados do evento"_s);
    co_return data;
}
