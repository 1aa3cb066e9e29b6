// The event records of the events query: any JSON either reads or is refused with AppError, and an
// event that was read writes a JSON form that reads back equal, both as an object and through its
// text, with its start shown as a time, a day, a month and a weekday (or, for a start the local
// calendar cannot place, as the text received).

#include "core/apperror.h"
#include "features/events/event.h"
#include "features/events/eventspage.h"

#include "fuzzsupport.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cstdlib>
#include <ctime>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString describe(const QJsonObject &json)
{
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

void checkStartTexts(const Event &event)
{
    if (!event.startsAt()) {
        FUZZ_CHECK(!event.startTime() && !event.startDay() && !event.startMonth() && !event.startWeekday());
        return;
    }
    FUZZ_CHECK(event.startTime() && event.startDay() && event.startMonth() && event.startWeekday());
    if (!event.startsAt()->toLocalTime().isValid())
        return;
    static const QRegularExpression time(u"^([01][0-9]|2[0-3]):[0-5][0-9]$"_s);
    static const QRegularExpression day(u"^([1-9]|[12][0-9]|3[01])$"_s);
    FUZZ_CHECK_SAYING(time.match(*event.startTime()).hasMatch(), *event.startTime());
    FUZZ_CHECK_SAYING(day.match(*event.startDay()).hasMatch(), *event.startDay());
    FUZZ_CHECK_SAYING(!event.startMonth()->isEmpty(), event.startsAt()->toString(Qt::ISODateWithMs));
    FUZZ_CHECK_SAYING(!event.startWeekday()->isEmpty(), event.startsAt()->toString(Qt::ISODateWithMs));
}

void checkEvent(const Event &event)
{
    checkStartTexts(event);
    const QJsonObject written = event.toJson();
    Event again;
    try {
        again = Event::fromJson(written);
    } catch (const AppError &error) {
        FUZZ_CHECK_SAYING(false, describe(written) + u": "_s + error.message());
    }
    FUZZ_CHECK_SAYING(again == event, describe(written) + u" / "_s + describe(again.toJson()));
    FUZZ_CHECK_SAYING(again.toJson() == written, describe(written) + u" / "_s + describe(again.toJson()));

    // The same through the JSON text, as a cached page would travel.
    const QJsonObject reparsed = QJsonDocument::fromJson(QJsonDocument(written).toJson()).object();
    FUZZ_CHECK(reparsed == written);
}

// The reader's own answer to bad input is AppError; anything else thrown ends the run.
template<typename Record, typename Read> std::optional<Record> tryReading(Read read)
{
    try {
        return read();
    } catch (const AppError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietMessages();
    // A zone with daylight saving in its past, so that starts in a skipped or repeated hour come up.
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    if (!document.isObject())
        return 0;
    const QJsonObject root = document.object();

    if (const auto event = tryReading<Event>([&] { return Event::fromJson(root); }))
        checkEvent(*event);
    // A page as the events query answers it, and the page alone.
    const QJsonObject events =
        root.value(u"data"_s).toObject().value(u"viewer"_s).toObject().value(u"events"_s).toObject();
    for (const QJsonObject &json : {root, events}) {
        const auto page = tryReading<EventsPage>([&] { return EventsPage::fromJson(json); });
        if (!page)
            continue;
        for (const Event &event : page->nodes())
            checkEvent(event);
        const auto again = tryReading<EventsPage>([&] { return EventsPage::fromJson(page->toJson()); });
        FUZZ_CHECK(again && *again == *page);
    }
    return 0;
}
