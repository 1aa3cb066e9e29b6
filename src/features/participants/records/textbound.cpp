/*
 * Cuts long names at a byte bound without splitting a character, and logs the cuts that callers
 * report. The two parts meet only in the caller: cut() returns the shorter text, and noteCut() is
 * told of it separately. An open Notes puts itself in a thread-local pointer, through which
 * noteCut() reaches its counters without being handed it.
 */
#include "textbound.h"

#include "core/diagnostics/devlog.h"

using namespace Qt::StringLiterals;

namespace TextBound {

namespace {

thread_local Notes *openNotes = nullptr;

// How much of an id or a name a log line quotes.
constexpr qsizetype Quoted = 40;

qsizetype utf8Bytes(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

QString quoted(QStringView text)
{
    if (text.size() <= Quoted)
        return text.toString();
    qsizetype end = Quoted;
    // A high surrogate in the last place would lose its other half, so the quote then ends at 39
    // units.
    if (text.at(end - 1).isHighSurrogate())
        --end;
    return text.first(end).toString() + u'…';
}

} // namespace

QByteArrayView cut(QByteArrayView utf8, qsizetype maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;
    // Back over the continuation bytes (10xxxxxx) to the first byte of the character the bound falls in.
    qsizetype end = maxBytes;
    // For "aé" (61 C3 A9) and a bound of 2, the byte at 2 is A9, so end drops to 1 and "a" stays.
    while (end > 0 && (quint8(utf8.at(end)) & 0xC0) == 0x80)
        --end;
    return utf8.first(end);
}

QString cut(const QString &text, qsizetype maxBytes)
{
    // No UTF-16 unit takes more than three bytes of UTF-8: most texts need no walk.
    if (text.size() * 3 <= maxBytes)
        return text;
    qsizetype bytes = 0;
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size) {
        const QChar unit = text.at(at);
        qsizetype units = 1;
        char32_t codePoint = unit.unicode();
        if (unit.isHighSurrogate() && at + 1 < size && text.at(at + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(unit, text.at(at + 1));
            units = 2;
        } else if (unit.isSurrogate()) {
            codePoint = QChar::ReplacementCharacter;
        }
        const qsizetype next = bytes + utf8Bytes(codePoint);
        // `at` still stands before this character, so a pair that does not fit is left out whole.
        if (next > maxBytes)
            return text.first(at);
        bytes = next;
        at += units;
    }
    return text;
}

Notes::Notes() : m_outer(openNotes)
{
    // Notes nest: the outer one comes back on destruction, so they must go in reverse order, on
    // the thread that made them.
    openNotes = this;
}

Notes::~Notes()
{
    openNotes = m_outer;
    if (m_unwritten > 0)
        DevLog::write(
            u"[Participants] E mais %1 textos cortados em %2 bytes nesta leitura."_s.arg(m_unwritten).arg(MaxBytes));
}

void noteCut(Owner owner, QStringView id, QStringView cutText, qsizetype bytes)
{
    if (Notes *notes = openNotes) {
        if (notes->m_lines >= Notes::Written) {
            ++notes->m_unwritten;
            return;
        }
        ++notes->m_lines;
    }
    QString whose;
    switch (owner) {
    case Owner::Person:
        whose = u"do participante"_s;
        break;
    case Owner::TicketType:
        whose = u"do ingresso"_s;
        break;
    case Owner::GuestList:
        whose = u"da lista"_s;
        break;
    case Owner::PersonsHolder:
        whose = u"do ingresso ou da lista do participante"_s;
        break;
    }
    DevLog::write(u"[Participants] Nome %1 %2 com %3 bytes, cortado em %4: \"%5\""_s.arg(
        whose, quoted(id), QString::number(bytes), QString::number(MaxBytes), quoted(cutText)));
}

} // namespace TextBound
