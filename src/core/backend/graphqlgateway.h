#pragma once

#include "graphqlresult.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class PersistentCookieJar;

// The program's one way to the backend: GraphQL over HTTP(S) to the configured endpoint, with the
// session riding on cookies kept in the cookie folder. Each kind of data source owns one gateway for
// the life of the process; every initialisation re-reads the cookie folder, so a cookie one gateway
// receives is sent by the others from their next initialisation on.
//
// Every gateway sends through one network manager that lives as long as the process: its connections
// (and their TLS sessions) carry request after request, so a check-in or a reload does not pay for a
// new connection and a full handshake each time. Cookies never ride on the manager: each gateway
// attaches and keeps its own, so sharing the manager shares nothing else.
class GraphQLGateway
{
public:
    enum class Kind {
        SignIn,
        SessionValidation,
        SignOut,
        Password,
        Events,
        EventData,
        EventLists,
        ParticipantDetails,
        Checkin,
    };

    static constexpr int TimeoutMs = 180'000;
    // Well above the largest answer we expect (the lists of a 100 000-person event).
    static constexpr qint64 MaxAnswerSize = 64 * 1024 * 1024;

    // Each request must be over within `deadline` from its start, however steadily bytes arrive, and its
    // answer may not pass `maxAnswerSize` bytes; a breach is a network failure.
    struct Limits
    {
        std::chrono::milliseconds deadline{TimeoutMs};
        qint64 maxAnswerSize = MaxAnswerSize;
    };
    static Limits limits();
    // For tests: shorter limits (pass Limits{} to go back).
    static void setLimitsForTesting(Limits limits);

    // The process-wide gateway of one data-source kind, created on first use.
    static GraphQLGateway &forKind(Kind kind);
    // For tests: forget every gateway, so the next use reads the endpoint again.
    static void resetAllForTesting();

    // A gateway of its own, outside the per-kind ones (sign-out uses one to clear the cookies).
    GraphQLGateway();
    ~GraphQLGateway();

    // (Re)reads the cookie store from the folder. Throws AppError when the cookie folder cannot be
    // used.
    void init();

    enum class Operation { Query, Mutation };
    // Parsed: the gateway reads the answer. RawBody: a 2xx answer is handed back unread in `body`, for
    // answers big enough to be read off the interface thread (an event's 100 000 participants); the
    // caller reads it, and gives it to readAnswer() when it is not a plain success.
    enum class Answer { Parsed, RawBody };

    // Sends one operation; never throws: failures are in the result. A mutation leaves exactly once:
    // when its connection breaks before the answer it fails instead of being sent again, since the
    // backend may already have carried it out (a check-in would come back as "already checked in").
    // deadline: a shorter limit than limits().deadline for this request. Every result is reported
    // to BackendReach.
    QCoro::Task<GraphQLResult> run(QString document, QJsonObject variables, Operation operation = Operation::Query,
                                   Answer answer = Answer::Parsed,
                                   std::optional<std::chrono::milliseconds> deadline = std::nullopt);
    // Reads a 2xx answer body into the result: data, GraphQL errors, or a network failure when the
    // body is not a GraphQL answer.
    static void readAnswer(const QByteArray &body, GraphQLResult &result);

    // Deletes every cookie and the cookie folder, then starts over with an empty store. Never throws:
    // sign-out goes on to the start screen whatever happens to the folder.
    void clearCookies();

    QUrl endpoint() const { return m_endpoint; }

    // "<Documents>/.cookies/"; throws AppError when the Documents folder is unknown.
    static QString cookieFolder();
    // The exact body of a request.
    static QByteArray requestBody(const QString &document, const QJsonObject &variables);
    // The network manager every gateway sends through, created on first use.
    static QNetworkAccessManager &network();

private:
    QCoro::Task<GraphQLResult> send(QString document, QJsonObject variables, Operation operation, Answer answer,
                                    std::optional<std::chrono::milliseconds> deadline);
    // Reads the folder into the store, a new store when there is none yet or the folder moved.
    void openCookies();
    // A request to the endpoint with its headers and the stored cookies.
    QNetworkRequest newRequest() const;

    QUrl m_endpoint;
    // Shared with the requests in flight, so replacing the store never pulls it from under them.
    std::shared_ptr<PersistentCookieJar> m_cookies;
};

// A feature's handle on its kind's gateway, created for each use and initialised before its first
// operation.
class DataSource
{
public:
    explicit DataSource(GraphQLGateway::Kind kind) : m_kind(kind) {}

    // Throws AppError when the gateway cannot be initialised.
    void init();

    QCoro::Task<GraphQLResult> query(QString document, QJsonObject variables = {});
    QCoro::Task<GraphQLResult> mutate(QString document, QJsonObject variables = {});
    // A query whose 2xx answer comes back unread in `body` (see GraphQLGateway::Answer).
    QCoro::Task<GraphQLResult> queryRaw(QString document, QJsonObject variables = {});
    // A shorter limit than the gateway's for this source's requests.
    void setDeadline(std::chrono::milliseconds deadline) { m_deadline = deadline; }

private:
    QCoro::Task<GraphQLResult> send(QString document, QJsonObject variables, GraphQLGateway::Operation operation,
                                    GraphQLGateway::Answer answer);

    GraphQLGateway::Kind m_kind;
    std::optional<std::chrono::milliseconds> m_deadline;
    bool m_initialised = false;
};

// Turns a failed result into reports and an AppError carrying the operator's message; returns quietly
// when the result carries no failure.
void classifyFailure(const GraphQLResult &result, const QString &operationLabel);

// The operator's message for a failed result, as classifyFailure words it, without any report: the
// connection message for a network failure, else the backend's first error message, else the
// failure's text.
QString failureMessage(const GraphQLResult &result);
