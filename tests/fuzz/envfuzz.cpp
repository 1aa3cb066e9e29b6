// The ".env" reader: any text either reads or is refused with EnvironmentError, values stay within
// their limits, and what was read, written back as plain single-quoted lines, reads back the same.

#include "core/config/environment.h"

#include "fuzzsupport.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Fuzz::quietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    QHash<QString, QString> values;
    try {
        values = EnvParser::parse(text);
    } catch (const EnvironmentError &) {
        return 0;
    }

    qsizetype total = 0;
    QString rewritten;
    QHash<QString, QString> expected;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString &key = it.key();
        const QString &value = it.value();
        FUZZ_CHECK_SAYING(!key.isEmpty() && key == key.trimmed(), key);
        FUZZ_CHECK_SAYING(!key.contains(u'=') && !key.contains(u'\n'), key);
        // A literal value is as long as it was typed; only references make a value grow.
        FUZZ_CHECK(value.size() <= qMax(EnvParser::MaxValueLength, text.size()));
        total += value.size();
        // A value with a line break came from a "\n" escape and a value with "\'" cannot be written
        // between single quotes; a key that still starts with "export" would lose it once more.
        if (value.contains(u'\n') || value.contains("\\'"_L1) || key.startsWith("export"_L1))
            continue;
        rewritten += key + u"='"_s + value + u"'\n"_s;
        expected.insert(key, value);
    }
    FUZZ_CHECK(total <= EnvParser::MaxTotalLength);

    QHash<QString, QString> reread;
    try {
        reread = EnvParser::parse(rewritten);
    } catch (const EnvironmentError &error) {
        FUZZ_CHECK_SAYING(false, QString::fromUtf8(error.what()));
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        FUZZ_CHECK_SAYING(reread.value(it.key()) == it.value(),
                          it.key() + u" = "_s + it.value() + u" / "_s + reread.value(it.key()));
    FUZZ_CHECK(reread.size() == expected.size());
    return 0;
}
