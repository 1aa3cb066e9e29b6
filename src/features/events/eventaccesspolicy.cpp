#include "eventaccesspolicy.h"

#include "core/jsonfields.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {
// How a broken member names what was being read.
const JsonFields EventFields(u"Evento"_s);
} // namespace

namespace {

// Roles are compared as texts, so whatever the backend puts in the list is read as text rather than
// failing the whole load for one odd element.
QString roleText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return u"null"_s;
}

} // namespace

EventAccessPolicy EventAccessPolicy::fromJson(const QJsonObject &json)
{
    EventAccessPolicy policy;
    if (const auto roles = EventFields.array(json, u"user_roles"_s)) {
        QStringList texts;
        texts.reserve(roles->size());
        for (const auto &role : *roles)
            texts.append(roleText(role));
        policy.userRoles = texts;
    }
    return policy;
}

QJsonObject EventAccessPolicy::toJson() const
{
    return {{u"user_roles"_s,
             userRoles ? QJsonValue(QJsonArray::fromStringList(*userRoles)) : QJsonValue(QJsonValue::Null)}};
}
