#include "graphqlresult.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

QString scalarText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return u"null"_s;
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        return QString::number(value.toDouble());
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QStringList parts;
        for (const QJsonValue &item : value.toArray())
            parts.append(scalarText(item));
        return u'[' + parts.join(u", "_s) + u']';
    }
    case QJsonValue::Object: {
        QStringList parts;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            parts.append(it.key() + u": "_s + scalarText(it.value()));
        return u'{' + parts.join(u", "_s) + u'}';
    }
    }
    return u"null"_s;
}

} // namespace

GraphQLError GraphQLError::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    GraphQLError error;
    error.message = object.value(u"message"_s).toString();
    error.locations = object.value(u"locations"_s);
    error.path = object.value(u"path"_s);
    error.extensions = object.value(u"extensions"_s);
    return error;
}

QString GraphQLError::toString() const
{
    QString locationsText = u"null"_s;
    if (locations.isArray()) {
        QStringList parts;
        for (const QJsonValue &location : locations.toArray()) {
            parts.append(u"ErrorLocation(line: "_s + scalarText(location[u"line"_s]) + u", column: "_s
                         + scalarText(location[u"column"_s]) + u')');
        }
        locationsText = u'[' + parts.join(u", "_s) + u']';
    }
    return u"GraphQLError(message: "_s + message + u", locations: "_s + locationsText + u", path: "_s
        + scalarText(path) + u", extensions: "_s + scalarText(extensions) + u')';
}

QString graphqlErrorListText(const QList<GraphQLError> &errors)
{
    QStringList parts;
    for (const GraphQLError &error : errors)
        parts.append(error.toString());
    return u'[' + parts.join(u", "_s) + u']';
}

QString GraphQLResult::exceptionText() const
{
    if (networkFailure)
        return u"OperationException(linkException: "_s + *networkFailure + u", graphqlErrors: "_s
            + graphqlErrorListText(errors) + u')';
    if (otherFailure)
        return *otherFailure;
    return u"OperationException(linkException: null, graphqlErrors: "_s + graphqlErrorListText(errors) + u')';
}
