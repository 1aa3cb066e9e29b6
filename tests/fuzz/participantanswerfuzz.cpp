// The backend's answers about the people of an event: the lists query's answer (read straight from its
// text), the event-data answer and the details of one participation. Any bytes either read or are
// refused with AppError; lists that were read write JSON forms that read back equal, and a participant
// that was read writes a JSON form that is valid JSON carrying what was read.

#include "core/apperror.h"
#include "features/participants/records/eventdata.h"
#include "features/participants/records/eventlistsreader.h"
#include "features/participants/records/participant.h"

#include "fuzzsupport.h"
#include "listschecks.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

template<typename Record, typename Read> std::optional<Record> tryReading(Read read)
{
    try {
        return read();
    } catch (const AppError &) {
        return std::nullopt;
    }
}

// A text as JSON text carries it: UTF-8 has no form for a lone surrogate ("\udc00" in the answer), which
// becomes a replacement character in any JSON the program writes.
QString asWritten(const QString &text)
{
    return QString::fromUtf8(text.toUtf8());
}

void checkParticipant(const Participant &participant)
{
    FUZZ_CHECK(participant.id.has_value());
    const QByteArray text = participant.toJsonText();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    FUZZ_CHECK_SAYING(error.error == QJsonParseError::NoError && document.isObject(),
                      error.errorString() + u": "_s + QString::fromUtf8(text));
    const QJsonObject json = document.object();
    FUZZ_CHECK(json.value(u"id"_s).toString() == asWritten(*participant.id));
    FUZZ_CHECK(json.value(u"name"_s).toString() == asWritten(participant.name));
    FUZZ_CHECK(json.value(u"formAnswers"_s).toArray().size() == participant.formAnswers.size());
    const QJsonArray guests = json.value(u"guestsIds"_s).toArray();
    FUZZ_CHECK(guests.size() == participant.guestsIds.size());
    for (qsizetype i = 0; i < guests.size(); ++i)
        FUZZ_CHECK(guests.at(i).toString() == asWritten(participant.guestsIds.at(i)));
    FUZZ_CHECK(json.value(u"formSubmission"_s).isObject() == participant.formSubmission.has_value());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietMessages();
    Fuzz::pinTimeZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);

    // The lists query's answer, as the event page reads it.
    if (const auto lists = tryReading<std::optional<EventLists>>([&] { return EventListsReader::answer(bytes); });
        lists && *lists) {
        Fuzz::checkListsRoundTrip(**lists);
    }

    // The event-data and details answers go through the gateway's QJsonDocument first.
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    const QJsonObject root = document.object();
    const QJsonValue node = root.value(u"data"_s).toObject().value(u"node"_s);
    for (const QJsonObject &json : {root, node.toObject()}) {
        // The summary column's data: reading it must end in a record or AppError, nothing else.
        tryReading<EventData>([&] { return EventData::fromJson(json); });
        if (const auto participant = tryReading<Participant>([&] { return Participant::fromJson(json); }))
            checkParticipant(*participant);
    }
    return 0;
}
