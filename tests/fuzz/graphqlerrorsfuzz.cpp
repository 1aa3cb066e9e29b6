// The GraphQL answer as the gateway reads it, and the error list's text that goes into the reports.
// Any body either reads or becomes a network failure; the errors read in the backend's own order are
// the errors QJsonDocument saw, one for one, with the same messages; and the report text prints them.

#include "core/backend/graphqlgateway.h"
#include "core/backend/graphqlresult.h"
#include "core/backend/orderedjson.h"

#include "fuzzsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// The same value read by both readers: same kind, same texts, same members (QJsonObject has them
// sorted, so members are looked up by key).
void checkSameValue(const OrderedJson &ordered, const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        FUZZ_CHECK(ordered.type() == OrderedJson::Type::Null);
        break;
    case QJsonValue::Undefined:
        FUZZ_CHECK(ordered.isUndefined());
        break;
    case QJsonValue::Bool:
        FUZZ_CHECK(ordered.type() == OrderedJson::Type::Bool);
        FUZZ_CHECK(ordered.toString() == (value.toBool() ? u"true"_s : u"false"_s));
        break;
    case QJsonValue::Double:
        FUZZ_CHECK(ordered.type() == OrderedJson::Type::Number);
        FUZZ_CHECK_SAYING(ordered.text().toDouble() == value.toDouble(), ordered.text());
        break;
    case QJsonValue::String:
        FUZZ_CHECK(ordered.type() == OrderedJson::Type::String);
        FUZZ_CHECK_SAYING(ordered.text() == value.toString(), ordered.text() + u" / "_s + value.toString());
        break;
    case QJsonValue::Array: {
        FUZZ_CHECK(ordered.type() == OrderedJson::Type::Array);
        const QJsonArray array = value.toArray();
        FUZZ_CHECK(qsizetype(ordered.children().size()) == array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            checkSameValue(ordered.children().at(size_t(i)), array.at(i));
        break;
    }
    case QJsonValue::Object: {
        FUZZ_CHECK(ordered.type() == OrderedJson::Type::Object);
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            checkSameValue(ordered[it.key()], it.value());
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = Fuzz::bytes(data, size);
    GraphQLResult result;
    GraphQLGateway::readAnswer(body, result);
    if (result.networkFailure) {
        FUZZ_CHECK(result.errors.isEmpty() && !result.hasData);
        return 0;
    }

    const QJsonArray errors = QJsonDocument::fromJson(body).object().value(u"errors"_s).toArray();
    FUZZ_CHECK(result.errors.size() == errors.size());
    for (qsizetype i = 0; i < errors.size(); ++i) {
        const QJsonObject error = errors.at(i).toObject();
        const GraphQLError &read = result.errors.at(i);
        if (error.value(u"message"_s).isString())
            FUZZ_CHECK_SAYING(read.message == error.value(u"message"_s).toString(),
                              read.message + u" / "_s + error.value(u"message"_s).toString());
        checkSameValue(read.locations, error.value(u"locations"_s));
        checkSameValue(read.path, error.value(u"path"_s));
        checkSameValue(read.extensions, error.value(u"extensions"_s));
    }

    const QString text = graphqlErrorListText(result.errors);
    FUZZ_CHECK(text.startsWith(u'[') && text.endsWith(u']'));
    FUZZ_CHECK(result.exceptionText().contains(text));
    return 0;
}
