#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The outcome of one check-in request: either the checked-in participant as the backend answered it,
// or an error (the backend's refusal with its check-in code and texts, or a failed request with its
// message). Every field but isError may be absent.
class CheckinEntity
{
public:
    // Messages of the error entities that do not come from a failure's own text.
    static inline const QString ValidationErrorMessage = QStringLiteral("Validation Error");
    static inline const QString NodeNotFoundMessage = QStringLiteral("Node not found error");
    static inline const QString GraphQLExceptionMessage = QStringLiteral("GraphQL Exception");

    // The answer under "v2_check_in": a ValidationErrors refusal or the participant.
    static CheckinEntity fromAnswer(const QJsonObject &answer);
    // A request that failed, with the text that says why.
    static CheckinEntity failure(const QString &message);
    // A check-in decided at the door without the backend: "stored" (accepted and queued) or
    // "checked_offline" (already in), or with no code our own refusal with its message.
    static CheckinEntity decidedOffline(const std::optional<QString> &code, const QString &message = {});

    static inline const QString StoredCode = QStringLiteral("stored");
    static inline const QString CheckedOfflineCode = QStringLiteral("checked_offline");

    bool isError = false;
    // The backend did its part, but this computer's copy of the lists could not be updated; it lags
    // behind until the next download replaces it.
    bool localCopyLagging = false;
    // The request got no answer from the backend (see GraphQLResult::backendUnreachable), and whether
    // it may have reached the backend all the same.
    bool backendUnreachable = false;
    bool mayHaveReachedBackend = false;
    // Decided here from the kept lists, without the backend.
    bool offlineDecision = false;
    // The backend took the request for one without a session (it ended there, or never was): nothing
    // was decided about the check-in itself.
    bool sessionEnded = false;
    // The backend's own texts when it answered with GraphQL errors (its refusal's words).
    QStringList backendTexts;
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

    // Accepted at the door without the backend: the person goes in, the check-in waits in the queue.
    bool storedOffline() const { return offlineDecision && checkinCode == StoredCode; }
    // Failed on this computer before or without any answer of the backend (neither a refusal nor a
    // failure of the backend's): the check-in may be tried again as it is.
    bool failedHere() const;

    // Compact JSON, the members in the order above, absent ones as null.
    QByteArray toJson() const;
    // The form written to logs, one field a line.
    QString toString() const;
    // The error texts as the logs and the result alert show them: "[a, b]", or "null" when absent.
    QString errorsText() const;
};
