#include "redaction.h"

#include <QHash>
#include <QJsonArray>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A secret this short would mask ordinary words everywhere; such a value is still masked wherever it
// follows its key.
constexpr qsizetype ShortestRemembered = 3;
// Room for the secrets of the last few requests (a password change sends three).
constexpr qsizetype RememberedSecrets = 8;
// A piece of Base64 shorter than this is too likely to be part of an unrelated Base64 text.
constexpr qsizetype ShortestBase64Piece = 6;
// Escapes inside escapes (a JSON text quoted in a JSON string, an HTML page quoting a JSON answer)
// are undone this many layers deep.
constexpr int DecodingDepth = 2;

struct Remembered
{
    QMutex mutex;
    QStringList secrets; // oldest first
    QStringList forms;   // the literal forms of all of them
};

Remembered &remembered()
{
    static Remembered state;
    return state;
}

// A secret key, its closing quote if it was quoted (escaped, in JSON inside a JSON text), ":" or "=",
// then the value. A quoted value is masked up to its closing quote: an escaped quote, or a quote that
// is not followed by the next member, is part of it; a cut text has no closing quote. A bare value
// after "=" (a form, an address, a "key=value" line) runs to the next blank or "&", whatever it holds;
// after ":" (a printed object) it stops at the member's end too. Also the "code" parameter of an
// address (the OAuth redirect).
const QRegularExpression &keyedValue()
{
    static const QRegularExpression pattern(
        uR"re((?<!\w)(?:password_confirmation|current_password|password|auth_code)(?:\\?["'])?\s*(?:)re"
        uR"re([:=]\s*(?:\\"(?<escaped>(?:(?!\\").)*)|"(?<double>(?:[^"\\]|\\.|"(?![\s,;&}\])]|\z))*)"?)re"
        uR"re(|'(?<single>(?:[^'\\]|\\.|'(?![\s,;&}\])]|\z))*)'?))re"
        uR"re(|=\s*(?<assigned>[^\s&]+)|:\s*(?<member>[^\s,;&}\]]+)))re"
        uR"re(|[?&]code=(?<code>[^&#\s"']+))re"_s);
    return pattern;
}

const QStringList &valueGroups()
{
    static const QStringList groups = {u"escaped"_s, u"double"_s, u"single"_s, u"assigned"_s, u"member"_s, u"code"_s};
    return groups;
}

// A text as one of its readings: each character with the stretch [start, end) of the original text it
// was read from. The original itself carries no table.
struct Reading
{
    QString text;
    QList<qint32> start;
    QList<qint32> end;

    qsizetype startOf(qsizetype i) const { return start.isEmpty() ? i : start.at(i); }
    qsizetype endOf(qsizetype i) const { return end.isEmpty() ? i + 1 : end.at(i); }

    // The stretch of the original that [from, to) of this reading came from.
    std::pair<qsizetype, qsizetype> original(qsizetype from, qsizetype to) const
    {
        if (to > from)
            return {startOf(from), endOf(to - 1)};
        const qsizetype at = from < text.size() ? startOf(from) : (text.isEmpty() ? 0 : endOf(text.size() - 1));
        return {at, at};
    }
};

// Builds a reading of a reading: characters copied as they are, or one decoded sequence of characters
// [from, to) of the source giving one code point.
class ReadingBuilder
{
public:
    explicit ReadingBuilder(const Reading &source) : m_source(source)
    {
        m_out.text.reserve(source.text.size());
        m_out.start.reserve(source.text.size());
        m_out.end.reserve(source.text.size());
    }

    void copy(qsizetype i) { append(m_source.text.at(i), i, i + 1); }

    void decoded(char32_t codePoint, qsizetype from, qsizetype to)
    {
        m_changed = true;
        if (QChar::requiresSurrogates(codePoint)) {
            append(QChar(QChar::highSurrogate(codePoint)), from, to);
            append(QChar(QChar::lowSurrogate(codePoint)), from, to);
        } else {
            append(QChar(char16_t(codePoint)), from, to);
        }
    }

    // Nothing when no escape was undone: that reading is the source itself.
    std::optional<Reading> take()
    {
        if (!m_changed)
            return std::nullopt;
        return std::move(m_out);
    }

private:
    void append(QChar c, qsizetype from, qsizetype to)
    {
        m_out.text.append(c);
        m_out.start.append(qint32(m_source.startOf(from)));
        m_out.end.append(qint32(m_source.endOf(to - 1)));
    }

    const Reading &m_source;
    Reading m_out;
    bool m_changed = false;
};

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The value of `count` hexadecimal digits at `at`, or -1.
int hexAt(const QString &text, qsizetype at, int count)
{
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const int digit = hexDigit(text.at(at + k));
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// JSON's (and JavaScript's) string escapes, the digits in either case; a lone half of a surrogate
// pair stays a half, as the secret in UTF-16 would hold it.
std::optional<Reading> undoJsonEscapes(const Reading &source)
{
    const QString &text = source.text;
    if (!text.contains(u'\\'))
        return std::nullopt;
    ReadingBuilder out(source);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\\' || i + 1 >= text.size()) {
            out.copy(i);
            continue;
        }
        const QChar next = text.at(i + 1);
        if (next == u'u') {
            const int unit = hexAt(text, i + 2, 4);
            if (unit >= 0) {
                out.decoded(char32_t(unit), i, i + 6);
                i += 5;
                continue;
            }
        }
        static const QHash<QChar, char16_t> simple = {{u'"', u'"'},   {u'\\', u'\\'}, {u'/', u'/'},
                                                      {u'\'', u'\''}, {u'b', u'\b'},  {u'f', u'\f'},
                                                      {u'n', u'\n'},  {u'r', u'\r'},  {u't', u'\t'}};
        const auto found = simple.constFind(next);
        if (found != simple.cend()) {
            out.decoded(*found, i, i + 2);
            ++i;
            continue;
        }
        out.copy(i);
    }
    return out.take();
}

// The named references an HTML writer may use for ASCII punctuation and for Latin-1 (where the
// Portuguese letters are).
const QHash<QString, char32_t> &htmlNames()
{
    static const QHash<QString, char32_t> names = [] {
        QHash<QString, char32_t> table = {
            {u"amp"_s, '&'},    {u"AMP"_s, '&'},    {u"lt"_s, '<'},     {u"LT"_s, '<'},     {u"gt"_s, '>'},
            {u"GT"_s, '>'},     {u"quot"_s, '"'},   {u"QUOT"_s, '"'},   {u"apos"_s, '\''},  {u"excl"_s, '!'},
            {u"num"_s, '#'},    {u"dollar"_s, '$'}, {u"percnt"_s, '%'}, {u"lpar"_s, '('},   {u"rpar"_s, ')'},
            {u"ast"_s, '*'},    {u"plus"_s, '+'},   {u"comma"_s, ','},  {u"period"_s, '.'}, {u"sol"_s, '/'},
            {u"colon"_s, ':'},  {u"semi"_s, ';'},   {u"equals"_s, '='}, {u"quest"_s, '?'},  {u"commat"_s, '@'},
            {u"lsqb"_s, '['},   {u"lbrack"_s, '['}, {u"bsol"_s, '\\'},  {u"rsqb"_s, ']'},   {u"rbrack"_s, ']'},
            {u"Hat"_s, '^'},    {u"lowbar"_s, '_'}, {u"grave"_s, '`'},  {u"lcub"_s, '{'},   {u"lbrace"_s, '{'},
            {u"verbar"_s, '|'}, {u"vert"_s, '|'},   {u"rcub"_s, '}'},   {u"rbrace"_s, '}'}, {u"tilde"_s, 0x2DC},
        };
        // U+00A0 to U+00FF, in order.
        const QStringList latin1 = u"nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg "
                                   "macr deg plusmn sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 "
                                   "frac12 frac34 iquest Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave "
                                   "Eacute Ecirc Euml Igrave Iacute Icirc Iuml ETH Ntilde Ograve Oacute Ocirc Otilde "
                                   "Ouml times Oslash Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave aacute acirc "
                                   "atilde auml aring aelig ccedil egrave eacute ecirc euml igrave iacute icirc iuml "
                                   "eth ntilde ograve oacute ocirc otilde ouml divide oslash ugrave uacute ucirc uuml "
                                   "yacute thorn yuml"_s.split(u' ');
        for (qsizetype k = 0; k < latin1.size(); ++k)
            table.insert(latin1.at(k), char32_t(0xA0 + k));
        return table;
    }();
    return names;
}

// HTML character references: decimal, hexadecimal (either case of x and of the digits, leading zeros,
// the closing ";" optional as browsers read it) and named.
std::optional<Reading> undoHtmlReferences(const Reading &source)
{
    const QString &text = source.text;
    if (!text.contains(u'&'))
        return std::nullopt;
    ReadingBuilder out(source);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'&' || i + 2 >= text.size()) {
            out.copy(i);
            continue;
        }
        qsizetype j = i + 1;
        std::optional<char32_t> codePoint;
        if (text.at(j) == u'#') {
            ++j;
            const bool hex = j < text.size() && (text.at(j) == u'x' || text.at(j) == u'X');
            if (hex)
                ++j;
            const qsizetype digitsFrom = j;
            char32_t value = 0;
            while (j < text.size() && j - digitsFrom < 8
                   && (hex ? hexDigit(text.at(j)) >= 0 : text.at(j).unicode() >= '0' && text.at(j).unicode() <= '9')) {
                value = value * (hex ? 16 : 10) + char32_t(hex ? hexDigit(text.at(j)) : text.at(j).unicode() - '0');
                ++j;
            }
            if (j > digitsFrom && value > 0 && value <= 0x10FFFF)
                codePoint = value;
            if (codePoint && j < text.size() && text.at(j) == u';')
                ++j;
        } else {
            while (j < text.size() && j - i <= 8 && text.at(j).isLetterOrNumber() && text.at(j).unicode() < 0x80)
                ++j;
            if (j < text.size() && text.at(j) == u';') {
                const auto found = htmlNames().constFind(text.mid(i + 1, j - i - 1));
                if (found != htmlNames().cend()) {
                    codePoint = *found;
                    ++j;
                }
            }
        }
        if (!codePoint) {
            out.copy(i);
            continue;
        }
        out.decoded(*codePoint, i, j);
        i = j - 1;
    }
    return out.take();
}

// Percent-encoding as addresses and form bodies carry it: the bytes of a run of "%XX" read as UTF-8
// (the digits in either case), "+" as a blank.
std::optional<Reading> undoPercentEncoding(const Reading &source)
{
    const QString &text = source.text;
    if (!text.contains(u'%') && !text.contains(u'+'))
        return std::nullopt;
    ReadingBuilder out(source);
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == u'+') {
            out.decoded(' ', i, i + 1);
            ++i;
            continue;
        }
        const int lead = text.at(i) == u'%' ? hexAt(text, i + 1, 2) : -1;
        if (lead < 0) {
            out.copy(i);
            ++i;
            continue;
        }
        // One UTF-8 sequence, each of its bytes written as "%XX".
        const int length = lead < 0x80 ? 1
            : (lead & 0xE0) == 0xC0    ? 2
            : (lead & 0xF0) == 0xE0    ? 3
            : (lead & 0xF8) == 0xF0    ? 4
                                       : 0;
        char32_t codePoint = length == 1 ? char32_t(lead)
            : length == 2                ? char32_t(lead & 0x1F)
            : length == 3                ? char32_t(lead & 0x0F)
                                         : char32_t(lead & 0x07);
        bool whole = length > 0;
        for (int k = 1; whole && k < length; ++k) {
            const qsizetype at = i + 3 * k;
            const int byte = at < text.size() && text.at(at) == u'%' ? hexAt(text, at + 1, 2) : -1;
            whole = byte >= 0 && (byte & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | char32_t(byte & 0x3F);
        }
        if (whole && codePoint <= 0x10FFFF) {
            out.decoded(codePoint, i, i + 3 * length);
            i += 3 * length;
        } else {
            out.copy(i);
            ++i;
        }
    }
    return out.take();
}

// The literal forms a secret is looked for in, in every reading of a text: as it is, and in Base64
// (both alphabets, with and without padding, and the characters that hold only its bits when it sits
// inside a longer Base64 text at any of the three places in a group of three bytes).
QStringList literalFormsOf(const QString &secret)
{
    QStringList forms{secret};
    const auto add = [&forms](const QByteArray &form) {
        const QString text = QString::fromLatin1(form);
        if (text.size() >= ShortestBase64Piece && !forms.contains(text))
            forms.append(text);
    };
    const QByteArray utf8 = secret.toUtf8();
    for (const auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        add(utf8.toBase64(alphabet));
        add(utf8.toBase64(alphabet | QByteArray::OmitTrailingEquals));
        for (qsizetype lead = 0; lead < 3; ++lead) {
            const QByteArray encoded =
                (QByteArray(lead, '\0') + utf8).toBase64(alphabet | QByteArray::OmitTrailingEquals);
            const qsizetype first = (8 * lead + 5) / 6;
            const qsizetype end = 8 * (lead + utf8.size()) / 6;
            if (end > first)
                add(encoded.mid(first, end - first));
        }
    }
    return forms;
}

void rememberIn(const QJsonValue &value, bool secret)
{
    if (value.isString()) {
        if (secret)
            Redaction::rememberSecret(value.toString());
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            rememberIn(it.value(), Redaction::secretKeys().contains(it.key()));
    } else if (value.isArray()) {
        const QJsonArray elements = value.toArray();
        for (const auto &element : elements)
            rememberIn(element, secret);
    }
}

using Stretch = std::pair<qsizetype, qsizetype>;

// The stretches of the original text to mask, as found in one reading of it.
void findSecrets(const Reading &reading, const QList<QString> &forms, QList<Stretch> &found)
{
    for (const QString &form : forms) {
        for (qsizetype at = reading.text.indexOf(form); at >= 0; at = reading.text.indexOf(form, at + form.size()))
            found.append(reading.original(at, at + form.size()));
    }
    QRegularExpressionMatchIterator matches = keyedValue().globalMatch(reading.text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        for (const QString &group : valueGroups()) {
            if (match.hasCaptured(group)) {
                found.append(reading.original(match.capturedStart(group), match.capturedEnd(group)));
                break;
            }
        }
    }
}

// Looks in the reading and in every reading of it with one more layer of escapes undone, in any order,
// one reading at a time.
void searchReadings(const Reading &reading, int depth, const QList<QString> &forms, QList<Stretch> &found)
{
    findSecrets(reading, forms, found);
    if (depth >= DecodingDepth)
        return;
    using Undo = std::optional<Reading> (*)(const Reading &);
    for (const Undo undo : {undoJsonEscapes, undoHtmlReferences, undoPercentEncoding}) {
        if (const std::optional<Reading> next = undo(reading))
            searchReadings(*next, depth + 1, forms, found);
    }
}

} // namespace

const QStringList &Redaction::secretKeys()
{
    static const QStringList keys = {u"password"_s, u"current_password"_s, u"password_confirmation"_s, u"auth_code"_s};
    return keys;
}

void Redaction::rememberSecrets(const QJsonObject &variables)
{
    rememberIn(variables, false);
}

void Redaction::rememberSecret(const QString &value)
{
    if (value.size() < ShortestRemembered)
        return;
    const QStringList forms = literalFormsOf(value);
    Remembered &state = remembered();
    const QMutexLocker lock(&state.mutex);
    state.secrets.removeAll(value);
    state.secrets.append(value);
    while (state.secrets.size() > RememberedSecrets)
        state.secrets.removeFirst();
    state.forms.clear();
    for (const QString &secret : std::as_const(state.secrets))
        state.forms.append(secret == value ? forms : literalFormsOf(secret));
    state.forms.removeDuplicates();
}

QString Redaction::redact(const QString &text)
{
    QList<QString> forms;
    {
        Remembered &state = remembered();
        const QMutexLocker lock(&state.mutex);
        forms = state.forms;
    }
    QList<Stretch> found;
    // Positions in a reading are kept in 32 bits; a text too long for them is only searched as it stands.
    if (text.size() < std::numeric_limits<qint32>::max())
        searchReadings(Reading{text, {}, {}}, 0, forms, found);
    else
        findSecrets(Reading{text, {}, {}}, forms, found);
    if (found.isEmpty())
        return text;

    std::sort(found.begin(), found.end());
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype k = 0; k < found.size();) {
        const qsizetype from = found.at(k).first;
        qsizetype to = found.at(k).second;
        // Overlapping or touching stretches (a secret and the keyed value around it) become one mask.
        for (++k; k < found.size() && found.at(k).first <= to; ++k)
            to = std::max(to, found.at(k).second);
        out += QStringView(text).mid(copied, from - copied);
        out += Mask;
        copied = to;
    }
    out += QStringView(text).mid(copied);
    return out;
}

void Redaction::forgetForTesting()
{
    Remembered &state = remembered();
    const QMutexLocker lock(&state.mutex);
    state.secrets.clear();
    state.forms.clear();
}
