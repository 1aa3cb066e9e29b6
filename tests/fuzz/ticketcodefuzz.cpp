// Ticket and label codes as a scanner types them: a code either gives nothing or a non-empty piece of
// it made only of the characters a code may carry, in lower case once the screen has lowered the code,
// and that identifier read again behind a "v1_" marker gives itself back.

#include "features/checkin/ticketcode.h"

#include "fuzzsupport.h"

using namespace Qt::StringLiterals;

namespace {

bool allowed(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
        || QStringView(u":/?&=.%-_").contains(c);
}

void checkIdentifier(const QString &code, const QString &id)
{
    FUZZ_CHECK_SAYING(!id.isEmpty(), code);
    QString kept;
    for (const QChar c : code) {
        if (allowed(c))
            kept.append(c);
    }
    for (const QChar c : id)
        FUZZ_CHECK_SAYING(allowed(c), code + u" -> "_s + id);
    // A piece of the code as typed, less the characters a scanner adds by mistake.
    FUZZ_CHECK_SAYING(kept.contains(id), code + u" -> "_s + id);
    const std::optional<QString> again = codeToParticipationId(u"v1_"_s + id);
    FUZZ_CHECK_SAYING(again && *again == id, code + u" -> "_s + id + u" -> "_s + again.value_or(u"(nothing)"_s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString code = QString::fromUtf8(Fuzz::bytes(data, size));
    if (const std::optional<QString> id = codeToParticipationId(code))
        checkIdentifier(code, *id);

    // What the screen sends: the code in lower case.
    const QString lowered = code.toLower();
    if (const std::optional<QString> id = codeToParticipationId(lowered)) {
        checkIdentifier(lowered, *id);
        FUZZ_CHECK_SAYING(*id == id->toLower(), lowered + u" -> "_s + *id);
    }
    return 0;
}
