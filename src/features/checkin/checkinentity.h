#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// What became of one check-in request. Each kind carries what only it knows; the answer's own fields
// (code, texts, participant) stay in the CheckinEntity record beside it.
namespace CheckinOutcome {

// The backend checked the person in; the participant is in the record. localCopyLagging: the backend
// did its part, but this computer's copy of the lists could not be updated; it lags behind until the
// next download replaces it.
struct Done
{
    bool localCopyLagging = false;
    bool operator==(const Done &) const = default;
};

// The backend refused this check-in: with its checkin_code and texts (errors), with the texts of its
// GraphQL errors (backendTexts), or because it does not know the participation (NodeNotFoundMessage).
// Some refusals still mean the person is in ("checked"), so the local copy may lag here too.
struct Refused
{
    QStringList backendTexts;
    bool localCopyLagging = false;
    bool operator==(const Refused &) const = default;
};

// The backend answered with an error that says nothing about the check-in.
struct BackendFailed
{
    bool operator==(const BackendFailed &) const = default;
};

// Decided at the door from the kept lists, without the backend: accepted and queued ("stored").
struct StoredOffline
{
    bool localCopyLagging = false;
    bool operator==(const StoredOffline &) const = default;
};

// Decided at the door: the person is already in, here or in the queue ("checked_offline").
struct AlreadyInOffline
{
    bool operator==(const AlreadyInOffline &) const = default;
};

// Decided at the door: refused by our own lists (or not kept), with the record's message.
struct RefusedOffline
{
    bool operator==(const RefusedOffline &) const = default;
};

// The backend took the request for one without a session (it ended there, or never was): nothing was
// decided about the check-in itself.
struct SessionEnded
{
    bool operator==(const SessionEnded &) const = default;
};

// The request got no answer from the backend (see GraphQLResult::backendUnreachable), and whether it
// may have reached the backend all the same.
struct NoAnswer
{
    bool mayHaveReachedBackend = true;
    bool operator==(const NoAnswer &) const = default;
};

// Failed on this computer before or without any answer of the backend: the check-in may be tried
// again as it is. The record's message says why.
struct FailedHere
{
    bool operator==(const FailedHere &) const = default;
};

using Any = std::variant<Done, Refused, BackendFailed, StoredOffline, AlreadyInOffline, RefusedOffline, SessionEnded,
                         NoAnswer, FailedHere>;

} // namespace CheckinOutcome

// The visitor made of one lambda per kind, for std::visit on a CheckinOutcome::Any.
template<class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template<class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// The answer to one check-in request as a record (the checked-in participant as the backend answered
// it, or the refusal's code and texts, or a failure's message) with its outcome. Every field but the
// outcome may be absent.
class CheckinEntity
{
public:
    // Messages of the error entities that do not come from a failure's own text.
    static inline const QString ValidationErrorMessage = QStringLiteral("Validation Error");
    static inline const QString NodeNotFoundMessage = QStringLiteral("Node not found error");
    static inline const QString GraphQLExceptionMessage = QStringLiteral("GraphQL Exception");

    // The answer under "v2_check_in": a ValidationErrors refusal or the participant.
    static CheckinEntity fromAnswer(const QJsonObject &answer);
    // A request that failed, with the text that says why: the backend's not knowing the participation
    // (NodeNotFoundMessage) is its refusal, GraphQLExceptionMessage its failure, any other text ours.
    static CheckinEntity failure(const QString &message);
    // A request that failed with the given outcome, under GraphQLExceptionMessage.
    static CheckinEntity failure(CheckinOutcome::Any outcome);
    // A check-in decided at the door without the backend: stored (accepted and queued), already in,
    // or our own refusal with its message.
    static CheckinEntity storedOffline();
    static CheckinEntity alreadyInOffline();
    static CheckinEntity refusedOffline(const QString &message);

    static inline const QString StoredCode = QStringLiteral("stored");
    static inline const QString CheckedOfflineCode = QStringLiteral("checked_offline");

    CheckinOutcome::Any outcome;
    std::optional<QString> message;
    std::optional<QString> checkinCode;
    std::optional<QStringList> errors;
    std::optional<QString> typeName;
    std::optional<QString> id;
    std::optional<QString> participantName;
    std::optional<QString> participationChannelName;
    std::optional<QString> participationWhatsApp;
    std::optional<QString> city;
    std::optional<QString> state;
    std::optional<QString> participantPhoneNumber;
    std::optional<QString> participantOneLine;
    std::optional<QString> arrivedAt;
    std::optional<QString> inviterName;
    std::optional<QString> participantBirthday;
    std::optional<QString> participantCnpj;
    std::optional<QString> participantCpf;
    std::optional<QString> participantEmail;
    std::optional<QString> participantGender;
    std::optional<QString> participantIdentityDocumentNumber;
    std::optional<QString> participantJobTitle;
    std::optional<QString> participantLinkedin;
    std::optional<QString> participantWebsite;

    bool operator==(const CheckinEntity &) const = default;

    // Anything but Done: the record's isError.
    bool isError() const { return !std::holds_alternative<CheckinOutcome::Done>(outcome); }
    // Decided here from the kept lists, without the backend.
    bool decidedOffline() const;
    // Whether the backend (or the door) let the person in but this computer's copy of the lists lags.
    bool localCopyLagging() const;
    // Marks the lag on the kinds that can have one (the others never touch the local copy).
    void setLocalCopyLagging();

    // Compact JSON: isError (from the outcome), then the members in the order above, absent ones as null.
    QByteArray toJson() const;
    // The form written to logs, one field a line.
    QString toString() const;
    // The error texts as the logs and the result alert show them: "[a, b]", or "null" when absent.
    QString errorsText() const;
};
