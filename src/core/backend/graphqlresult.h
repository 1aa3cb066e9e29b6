#pragma once

#include "orderedjson.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One GraphQL error as the backend sent it, member order and number texts included.
struct GraphQLError
{
    QString message;
    OrderedJson locations;  // undefined when absent
    OrderedJson path;       // undefined when absent
    OrderedJson extensions; // undefined when absent

    static GraphQLError fromJson(const OrderedJson &value);
    // "GraphQLError(message: …, locations: […], path: […], extensions: {…})"
    QString toString() const;
};

// "[" + each error's text form joined by ", " + "]"
QString graphqlErrorListText(const QList<GraphQLError> &errors);

// The outcome of one operation: the data (when any) and the failure (when any).
struct GraphQLResult
{
    QJsonObject data;
    bool hasData = false;
    QList<GraphQLError> errors;
    std::optional<QString> networkFailure; // transport failures, HTTP status above 299, malformed answers
    std::optional<QString> otherFailure;   // anything else that went wrong while running the operation
    // The answer's HTTP status, when an answer came.
    std::optional<int> httpStatus;
    // Whether the failure may have come after the request left: the backend may have received it.
    bool mayHaveReachedBackend = true;
    // The answer's body, unread, when the caller asked to read it itself (a 2xx answer only).
    QByteArray body;

    bool hasException() const { return !errors.isEmpty() || networkFailure || otherFailure; }
    // No answer from the backend itself: no connection, a time-out, a connection closed, a redirect or
    // an HTTP 5xx (a proxy's or a failing server's), or an answer that is not GraphQL. An HTTP 4xx is
    // the backend's answer to a request it would not take.
    bool backendUnreachable() const
    {
        return networkFailure.has_value() && !(httpStatus && *httpStatus >= 400 && *httpStatus <= 499);
    }
    // The backend's word that the request carried no session it knows (it ended, or it was never
    // there): HTTP 401, an error with the "unauthenticated" code, or the backend's own text for it.
    bool sessionRejected() const;
    // Printed form of the failure, for logs and for the "neither kind" case.
    QString exceptionText() const;
};
