#include "redaction.h"

#include "core/jsontext.h"

#include <QJsonArray>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A secret this short would mask ordinary words everywhere; such a value is still masked wherever it
// follows its key.
constexpr qsizetype ShortestRemembered = 3;
constexpr qsizetype RememberedForms = 16;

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

void Redaction::rememberSecret(const QString &value)
{
    // As typed, as a JSON text writes it, and as an address carries it.
    remember(value);
    const QByteArray literal = jsonStringLiteral(value);
    remember(QString::fromUtf8(literal.mid(1, literal.size() - 2)));
    remember(QString::fromLatin1(QUrl::toPercentEncoding(value)));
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
