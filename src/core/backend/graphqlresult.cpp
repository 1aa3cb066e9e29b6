#include "graphqlresult.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

GraphQLError GraphQLError::fromJson(const OrderedJson &value)
{
    GraphQLError error;
    error.message = value[u"message"].text();
    error.locations = value[u"locations"];
    error.path = value[u"path"];
    error.extensions = value[u"extensions"];
    return error;
}

QString GraphQLError::toString() const
{
    QString locationsText = u"null"_s;
    // Anything but an array, an absent member included, leaves the text at null; an empty array
    // prints as [].
    if (locations.type() == OrderedJson::Type::Array) {
        QStringList parts;
        for (const OrderedJson &location : locations.children()) {
            parts.append(u"ErrorLocation(line: "_s + location[u"line"].toString() + u", column: "_s
                         + location[u"column"].toString() + u')');
        }
        locationsText = u'[' + parts.join(u", "_s) + u']';
    }
    return u"GraphQLError(message: "_s + message + u", locations: "_s + locationsText + u", path: "_s + path.toString()
        + u", extensions: "_s + extensions.toString() + u')';
}

QString graphqlErrorListText(const QList<GraphQLError> &errors)
{
    QStringList parts;
    for (const GraphQLError &error : errors)
        parts.append(error.toString());
    return u'[' + parts.join(u", "_s) + u']';
}

bool GraphQLResult::sessionRejected() const
{
    static const QString UnauthenticatedText = u"Você precisa estar autenticado para realizar esta ação."_s;
    if (httpStatus == 401)
        return true;
    return std::any_of(errors.cbegin(), errors.cend(), [](const GraphQLError &error) {
        return error.extensions[u"code"].text().compare(u"unauthenticated"_s, Qt::CaseInsensitive) == 0
            || error.message.trimmed() == UnauthenticatedText;
    });
}

QString GraphQLResult::exceptionText() const
{
    // The order decides the text: a network failure wins and is printed together with the errors,
    // while otherFailure is returned alone, without them.
    if (networkFailure)
        return u"OperationException(linkException: "_s + *networkFailure + u", graphqlErrors: "_s
            + graphqlErrorListText(errors) + u')';
    if (otherFailure)
        return *otherFailure;
    return u"OperationException(linkException: null, graphqlErrors: "_s + graphqlErrorListText(errors) + u')';
}
