#pragma once

// Checks shared by the participant harnesses: lists that were read write both JSON forms (the full one
// and the cache's sparse one) as texts that read back equal and write again byte for byte the same,
// and the cache's compact form reads back equal too.

#include "core/apperror.h"
#include "features/participants/cache/compactlists.h"
#include "features/participants/records/eventlists.h"

#include "fuzzsupport.h"

#include <QJsonDocument>

#include <cstdlib>
#include <ctime>

namespace Fuzz {

inline void pinTimeZone()
{
    // A zone with daylight saving in its past, so that dates in a skipped or repeated hour come up.
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
}

inline void checkListsRoundTrip(const EventLists &lists)
{
    for (const JsonForm form : {JsonForm::Full, JsonForm::Sparse}) {
        const QByteArray text = lists.toJsonText(form);
        FUZZ_CHECK_SAYING(QJsonDocument::fromJson(text).isObject(), QString::fromUtf8(text));
        EventLists again;
        try {
            again = EventLists::fromJsonText(text);
        } catch (const AppError &error) {
            FUZZ_CHECK_SAYING(false, error.message() + QString(u'\n') + QString::fromUtf8(text));
        }
        FUZZ_CHECK_SAYING(again == lists,
                          QString::fromUtf8(text) + QString(u'\n') + QString::fromUtf8(again.toJsonText()));
        FUZZ_CHECK_SAYING(again.toJsonText(form) == text, QString::fromUtf8(text));
    }
    EventLists decoded;
    try {
        decoded = CompactLists::decode(CompactLists::encode(lists));
    } catch (const AppError &error) {
        FUZZ_CHECK_SAYING(false, error.message());
    }
    FUZZ_CHECK_SAYING(decoded == lists, QString::fromUtf8(lists.toJsonText()));
}

} // namespace Fuzz
