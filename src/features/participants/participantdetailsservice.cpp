/*
 * Fetches one participant's details over GraphQL and keeps the records that arrive in a map by
 * participation id. A load that finds its id there answers at once and starts a refresh in the
 * background; otherwise it waits for the backend and stores the answer. Failures of a first load
 * reach the caller as AppError, while those of a refresh are swallowed.
 */
#include "participantdetailsservice.h"

#include "core/apperror.h"
#include "core/backend/graphqldocument.h"
#include "core/diagnostics/devlog.h"
#include "core/zone.h"

using namespace Qt::StringLiterals;

ParticipantDetailsService::ParticipantDetailsService() : m_loaded(std::make_shared<Loaded>()) {}

void ParticipantDetailsService::initialise()
{
    DataSource(GraphQLGateway::Kind::ParticipantDetails).init();
    // Set only after the init, so if that throws, the next load tries it again.
    m_initialised = true;
}

QString ParticipantDetailsService::documentFor(bool isInvitation)
{
    return graphqlDocument(isInvitation ? u"participants/InvitationDetailsInvitation"_s
                                        : u"participants/InvitationDetailsTicket"_s);
}

std::optional<Participant> ParticipantDetailsService::loaded(const QString &participationId) const
{
    const auto it = m_loaded->constFind(participationId);
    if (it == m_loaded->cend())
        return std::nullopt;
    return *it;
}

QCoro::Task<Participant> ParticipantDetailsService::request(QString participationId, bool isInvitation)
{
    DataSource source(GraphQLGateway::Kind::ParticipantDetails);
    QJsonObject variables;
    variables.insert(u"participationId"_s, participationId);
    const QString document = documentFor(isInvitation);
    const GraphQLResult result = co_await source.query(document, variables);
    // The operator reads the message; the technical account of the failure stays in the developer log.
    if (result.hasException()) {
        DevLog::write(u"[Details] Falha ao carregar o participante "_s + participationId + u": "_s
                      + result.exceptionText());
        throw AppError(failureMessage(result));
    }
    if (!result.hasData)
        throw AppError(u"Resposta sem dados para o participante "_s + participationId);
    const QJsonValue node = result.data.value(u"node"_s);
    // A null or absent node ends here too, as a participant not found.
    if (!node.isObject())
        throw AppError(u"Participante não encontrado: "_s + participationId);
    co_return Participant::fromJson(node.toObject());
}

QCoro::Task<Participant> ParticipantDetailsService::load(QString participationId, bool isInvitation)
{
    if (!m_initialised)
        initialise();
    if (const auto it = m_loaded->constFind(participationId); it != m_loaded->cend()) {
        // The caller gets the stored record without waiting; what the refresh brings serves a
        // later load.
        Zone::detach(refresh(m_loaded, participationId, isInvitation));
        co_return *it;
    }
    // This copy of the pointer keeps the map alive through the wait below, even if the service is
    // gone when the answer comes.
    std::shared_ptr<Loaded> loaded = m_loaded;
    QCoro::Task<Participant> requested = request(participationId, isInvitation);
    Participant participant = co_await std::move(requested);
    loaded->insert(participationId, participant);
    co_return participant;
}

QCoro::Task<> ParticipantDetailsService::refresh(std::shared_ptr<Loaded> loaded, QString participationId,
                                                 bool isInvitation)
{
    // A refresh that fails keeps the stored record and tells nobody.
    try {
        // A failed request throws here, before the insert can touch the stored record.
        const Participant participant = co_await request(participationId, isInvitation);
        loaded->insert(participationId, participant);
    } catch (...) {
    }
}

QCoro::Task<Participant> ParticipantDetailsService::loadInvitation(QString participationId)
{
    ParticipantDetailsService service;
    service.initialise();
    // The service lives in this coroutine's frame until the load ends. Its map starts empty, so
    // the record comes from the backend.
    co_return co_await service.load(std::move(participationId), true);
}
