#include "redaction.h"

#include "core/jsontext.h"

#include <QJsonArray>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A secret this short would mask ordinary words everywhere; such a value is still masked wherever it
// follows its key.
constexpr qsizetype ShortestRemembered = 3;
// Each secret is remembered in a dozen forms; room for the last few secrets.
constexpr qsizetype RememberedForms = 96;

struct Remembered
{
    QMutex mutex;
    QStringList forms; // oldest first
};

Remembered &remembered()
{
    static Remembered state;
    return state;
}

// A secret key, its closing quote if it was quoted (escaped, in JSON inside a JSON text), ":" or "=",
// then the value: a quoted text (escapes honoured, closing quote optional in a cut text) or a bare
// word up to the next separator. Also the "code" parameter of an address (the OAuth redirect).
const QRegularExpression &keyedValue()
{
    static const QRegularExpression pattern(
        uR"re((?<!\w)(?:password_confirmation|current_password|password|auth_code)(?:\\?["'])?\s*[:=]\s*)re"
        uR"re((\\"(?:(?!\\").)*(?:\\")?|"(?:[^"\\]|\\.)*"?|'(?:[^'\\]|\\.)*'?|[^\s,;&}\])"']+))re"
        uR"re(|[?&]code=([^&#\s"']+))re"_s);
    return pattern;
}

void remember(const QString &form)
{
    if (form.size() < ShortestRemembered)
        return;
    Remembered &state = remembered();
    const QMutexLocker lock(&state.mutex);
    state.forms.removeAll(form);
    state.forms.append(form);
    while (state.forms.size() > RememberedForms)
        state.forms.removeFirst();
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
        for (const QJsonValue &element : value.toArray())
            rememberIn(element, secret);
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

QStringList Redaction::formsOf(const QString &value)
{
    QStringList forms{value};
    const auto add = [&forms](const QString &form) {
        if (!forms.contains(form))
            forms.append(form);
    };
    const auto hex = [](uint code, int width, bool upper) {
        const QString digits = QString::number(code, 16).rightJustified(width, u'0');
        return upper ? digits.toUpper() : digits;
    };

    // As JSON writers write it: Qt's escapes, then the forms of writers that also escape "/", or, to
    // be safe inside HTML, "<", ">", "&" and "'" (\u003c), or every character outside ASCII; the
    // hexadecimal digits in either case.
    const QByteArray literal = jsonStringLiteral(value);
    const QString json = QString::fromUtf8(literal.mid(1, literal.size() - 2));
    add(json);
    add(QString(json).replace(u'/', u"\\/"_s));
    for (const bool upper : {false, true}) {
        QString htmlSafe;
        QString asciiOnly;
        for (const QChar c : json) {
            const bool html = c == u'<' || c == u'>' || c == u'&' || c == u'\'';
            const QString escaped = u"\\u"_s + hex(c.unicode(), 4, upper);
            htmlSafe += html ? escaped : QString(c);
            asciiOnly += html || c.unicode() > 0x7E ? escaped : QString(c);
        }
        add(htmlSafe);
        add(asciiOnly);
    }

    // As an HTML page writes it.
    const QString html = value.toHtmlEscaped();
    add(html);
    add(QString(html).replace(u'\'', u"&#39;"_s));
    add(QString(html).replace(u'\'', u"&#x27;"_s));
    add(QString(html).replace(u'\'', u"&apos;"_s));

    // As an address or a form carries it, the digits of each escape in either case.
    const QByteArray utf8 = value.toUtf8();
    for (const bool upper : {false, true}) {
        for (const bool plusForSpace : {false, true}) {
            QString encoded;
            for (const char byte : utf8) {
                const auto b = static_cast<unsigned char>(byte);
                const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')
                    || b == '-' || b == '.' || b == '_' || b == '~';
                if (plain)
                    encoded += QLatin1Char(char(b));
                else if (b == ' ' && plusForSpace)
                    encoded += u'+';
                else
                    encoded += u'%' + hex(b, 2, upper);
            }
            add(encoded);
        }
    }
    return forms;
}

void Redaction::rememberSecret(const QString &value)
{
    for (const QString &form : formsOf(value))
        remember(form);
}

QString Redaction::redact(const QString &text)
{
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = keyedValue().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const int group = match.hasCaptured(1) ? 1 : 2;
        const QStringView value = match.capturedView(group);
        out += QStringView(text).mid(copied, match.capturedStart(group) - copied);
        // Keep the value's quotes, so the text around it still reads as it did.
        qsizetype quote = 0;
        if (value.startsWith(u"\\\""))
            quote = 2;
        else if (value.startsWith(u'"') || value.startsWith(u'\''))
            quote = 1;
        out += value.left(quote);
        out += Mask;
        if (quote > 0 && value.size() >= 2 * quote && value.endsWith(value.left(quote)))
            out += value.left(quote);
        copied = match.capturedEnd(group);
    }
    out += QStringView(text).mid(copied);

    Remembered &state = remembered();
    const QMutexLocker lock(&state.mutex);
    // Longest first, so that no shorter form leaves part of a longer one behind.
    QStringList forms = state.forms;
    std::sort(forms.begin(), forms.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &form : forms)
        out.replace(form, Mask);
    return out;
}

void Redaction::forgetForTesting()
{
    Remembered &state = remembered();
    const QMutexLocker lock(&state.mutex);
    state.forms.clear();
}
