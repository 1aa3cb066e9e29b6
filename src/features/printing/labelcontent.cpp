#include "labelcontent.h"

#include "core/apperror.h"
#include "core/diagnostics/devlog.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "features/participants/records/participant.h"
#include "features/participants/records/participantjson.h"

#include <QJsonObject>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace {

bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

QString digitsOf(QStringView text)
{
    QString digits;
    for (const QChar c : text) {
        // Only ASCII 0 to 9 are kept; QChar::isDigit() would also let through the digits of other
        // scripts.
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

constexpr char16_t PopDirectionalFormatting = 0x202C;
constexpr char16_t PopDirectionalIsolate = 0x2069;

// LRE, RLE, LRO and RLO: closed by a PDF.
bool opensEmbedding(char16_t c)
{
    return c == 0x202A || c == 0x202B || c == 0x202D || c == 0x202E;
}

// LRI, RLI and FSI: closed by a PDI.
bool opensIsolate(char16_t c)
{
    return c >= 0x2066 && c <= 0x2068;
}

// The embeddings, overrides and isolates open at a point of a text, matched the way the
// bidirectional algorithm matches them: a PDF closes the innermost embedding unless an isolate is
// open inside it, a PDI closes its isolate with everything opened inside it, a paragraph break ends
// them all, and a closer with nothing to close does nothing.
class BidiNesting
{
public:
    void feed(QStringView text)
    {
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (opensEmbedding(c) || opensIsolate(c)) {
                m_open.append(ch);
            } else if (c == PopDirectionalFormatting) {
                if (!m_open.isEmpty() && opensEmbedding(m_open.back().unicode()))
                    m_open.chop(1);
            } else if (c == PopDirectionalIsolate) {
                for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
                    if (opensIsolate(m_open.at(i).unicode())) {
                        m_open.truncate(i);
                        break;
                    }
                }
            } else if (ch.direction() == QChar::DirB) {
                m_open.clear();
            }
        }
    }

    // The controls that open what is open, outermost first.
    const QString &openers() const { return m_open; }

    // The controls that close what is open, innermost first.
    QString closers() const
    {
        QString closing;
        closing.reserve(m_open.size());
        for (qsizetype i = m_open.size() - 1; i >= 0; --i)
            closing.append(
                QChar(opensIsolate(m_open.at(i).unicode()) ? PopDirectionalIsolate : PopDirectionalFormatting));
        return closing;
    }

private:
    QString m_open;
};

// A character that draws nothing and takes no room (a direction control, a joiner, a zero-width
// space): a run of only these is no word a person would see.
bool invisible(QStringView cluster)
{
    for (qsizetype i = 0; i < cluster.size(); ++i) {
        char32_t c = cluster.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < cluster.size() && cluster.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(cluster.at(i), cluster.at(i + 1));
            ++i;
        }
        if (QChar::category(c) != QChar::Other_Format)
            return false;
    }
    return true;
}

struct Span
{
    qsizetype start = 0;
    qsizetype end = 0;
};

// The words of a name as runs of whole characters as a reader sees them (grapheme clusters) between
// white space, so that a cut at a word's edge never parts a surrogate pair, a letter from its
// combining marks or the pieces of an emoji sequence. White space carrying marks is still white space
// and goes with them; a run of invisible characters is no word.
QList<Span> wordSpans(const QString &text)
{
    QList<Span> words;
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = -1;
    bool seen = false;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype to = clusters.toNextBoundary();
        if (to <= from)
            to = text.size();
        if (text.at(from).isSpace()) {
            if (start >= 0 && seen)
                words.append({start, from});
            start = -1;
        } else {
            if (start < 0) {
                start = from;
                seen = false;
            }
            seen = seen || !invisible(QStringView(text).sliced(from, to - from));
        }
        from = to;
    }
    if (start >= 0 && seen)
        words.append({start, text.size()});
    return words;
}

// One word of the name on its own, drawn as it was in the whole name: the embeddings and isolates
// open where it starts are opened again before it, and whatever is open where it ends is closed
// after it, so no direction of a word left out runs into the words kept nor past the line.
QString wordAsWritten(const QString &name, const Span &word)
{
    BidiNesting nesting;
    nesting.feed(QStringView(name).first(word.start));
    const QString opening = nesting.openers();
    const QStringView text = QStringView(name).sliced(word.start, word.end - word.start);
    nesting.feed(text);
    return opening + text.toString() + nesting.closers();
}

} // namespace

LabelFieldKeys LabelFieldKeys::fromPreferences()
{
    const PreferencesStore &store = PreferencesStore::instance();
    // The values are matched to the fields by position, so this order must follow the declaration
    // of LabelFieldKeys.
    return {store.value(PreferenceKeys::LabelField1, LabelFields::EmptyKey),
            store.value(PreferenceKeys::LabelField2, LabelFields::EmptyKey),
            store.value(PreferenceKeys::LabelField3, LabelFields::EmptyKey)};
}

QString LabelText::nameDefault(const QString &name)
{
    const QList<Span> words = wordSpans(name);
    if (words.isEmpty())
        return {};
    if (words.size() == 1)
        return wordAsWritten(name, words.first());
    return wordAsWritten(name, words.first()) + u' ' + wordAsWritten(name, words.last());
}

QString LabelText::cityState(const std::optional<QString> &city, const std::optional<QString> &state)
{
    QStringList parts;
    // Blank parts are dropped before joining, so the separator appears only between two texts: no
    // city and the state "PE" gives "PE". The kept texts are not trimmed.
    if (!isBlank(city))
        parts.append(*city);
    if (!isBlank(state))
        parts.append(*state);
    return parts.join(u" - "_s);
}

QString LabelText::qrText(const Participant &participant, const QString &participationId, const QString &chatUrlBase)
{
    // A chat link takes the number as digits only: "+55 (81) 99876-5432" in a link opens nothing on
    // a phone. A number without a single digit is no number.
    QString number = digitsOf(participant.phoneNumber.value_or(QString()));
    // The test is on digits, not on presence, so a phone filled with "n/a" also gives way to the
    // WhatsApp number.
    if (number.isEmpty())
        number = digitsOf(participant.whatsappNumber.value_or(QString()));
    if (number.isEmpty())
        return u"v1_"_s + participationId;
    // The country code is neither added nor removed: "+55 (81) 99876-5432" becomes 5581998765432.
    // The slash is added here, so the base is expected without one at its end.
    return chatUrlBase + u'/' + number + u"?id="_s + participationId;
}

std::optional<QString> LabelText::resolveLabelField(const QString &key, const Participant &participant)
{
    if (key == LabelFields::EmptyKey)
        return std::nullopt;
    // This key combines two attributes, so it is answered before the lookup of a single JSON
    // member.
    if (key == LabelFields::CityStateKey)
        return cityState(participant.city, participant.state);
    QJsonValue value;
    // A missing key does not throw: QJsonObject::value() returns an undefined value, which is
    // tested after the block. The catch turns a failing conversion into no text, so the label can
    // still be made.
    try {
        value = participant.toJson().value(key);
    } catch (...) {
        DevLog::write(u"Campo dinâmico \""_s + key + u"\" não encontrado na entidade."_s);
        return std::nullopt;
    }
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const QString text = ParticipantJson::elementText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The formatters hand back a text they do not recognise, so an unusual value is printed as
    // stored instead of being lost.
    if (key == u"phoneNumber"_s || key == u"whatsappNumber"_s)
        return formatPhone(text);
    if (key == u"gender"_s)
        return formatGender(text);
    if (key == u"birthday"_s)
        return formatBirthday(text);
    return text;
}

QString LabelText::formatPhone(const QString &text)
{
    QString digits = digitsOf(text);
    // Eleven digits that start with 55 are left whole, since 55 is then the area code: 55998765432
    // gives "(55) 99876-5432", while the thirteen digits of 5581998765432 lose the prefix and give
    // "(81) 99876-5432".
    if (digits.startsWith(u"55"_s) && digits.size() > 11)
        digits.remove(0, 2);
    if (digits.size() == 11)
        return u"(%1) %2-%3"_s.arg(digits.left(2), digits.mid(2, 5), digits.mid(7, 4));
    if (digits.size() == 10)
        return u"(%1) %2-%3"_s.arg(digits.left(2), digits.mid(2, 4), digits.mid(6, 4));
    return text;
}

QString LabelText::formatGender(const QString &text)
{
    const QString lower = text.toLower();
    if (lower == u"male"_s)
        return u"Masculino"_s;
    if (lower == u"female"_s)
        return u"Feminino"_s;
    return text;
}

QString LabelText::formatBirthday(const QString &text)
{
    // A date with an offset is shown on its UTC day, one without on the day as written.
    const std::optional<QDateTime> date = ParticipantJson::lenientDate(text);
    if (!date)
        return text;
    return date->date().toString(u"dd/MM/yyyy"_s);
}

LabelContent LabelText::assemble(const Participant &participant, const QString &participationId,
                                 const LabelFieldKeys &keys, const LabelOverrides &overrides,
                                 const QString &chatUrlBase)
{
    const QString name = nameDefault(participant.name);
    const QString place = cityState(participant.city, participant.state);
    // An override is printed as given, even empty; a key gives way to its line's default when the
    // participant has nothing under it.
    const auto field = [&participant](const std::optional<QString> &override, const QString &key,
                                      const QString &fallback) -> QString {
        if (override)
            return *override;
        if (key == LabelFields::EmptyKey)
            return fallback;
        return resolveLabelField(key, participant).value_or(fallback);
    };
    // Filled by name because LabelContent does not declare its members in label order; a
    // positional initializer would mix up the lines.
    LabelContent content;
    content.qrText = qrText(participant, participationId, chatUrlBase);
    content.field1 = field(overrides.field1, keys.field1, name);
    content.field2 = field(overrides.field2, keys.field2, QString());
    content.field3 = field(overrides.field3, keys.field3, place);
    return content;
}
