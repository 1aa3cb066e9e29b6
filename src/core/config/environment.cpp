#include "environment.h"

#include "core/diagnostics/devlog.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

// A "#" starts a comment only when no quote character follows it on the line, so the comment starts at
// the first "#" after the line's last quote. Found in one pass: a long line of "#" must not take
// quadratic time.
QString stripComment(const QString &line)
{
    const qsizetype lastQuote = qMax(line.lastIndexOf(u'\''), line.lastIndexOf(u'"'));
    const qsizetype hash = line.indexOf(u'#', lastQuote + 1);
    return hash < 0 ? line : line.left(hash);
}

[[noreturn]] void tooLong(const QString &key, qsizetype limit)
{
    throw EnvironmentError(
        u"InvalidEnvFileError: .env (o valor de %1 passaria de %2 caracteres)"_s.arg(key).arg(limit).toStdString());
}

// Each piece is checked against the limit before it is added, so a value that doubles on every line
// stops at the limit instead of growing to gigabytes.
QString expand(const QString &key, const QString &value, const QHash<QString, QString> &earlier, qsizetype limit)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size() && value.at(i + 1) == u'$') {
            if (out.size() >= limit)
                tooLong(key, limit);
            out += u'$';
            ++i;
            continue;
        }
        if (c != u'$') {
            if (out.size() >= limit)
                tooLong(key, limit);
            out += c;
            continue;
        }
        const bool braced = i + 1 < value.size() && value.at(i + 1) == u'{';
        qsizetype start = i + (braced ? 2 : 1);
        qsizetype end = start;
        if (end < value.size() && isNameStart(value.at(end))) {
            while (end < value.size() && isNameChar(value.at(end)))
                ++end;
        }
        if (end == start || (braced && (end >= value.size() || value.at(end) != u'}'))) {
            if (out.size() >= limit)
                tooLong(key, limit);
            out += c; // not a reference: keep the dollar sign as typed
            continue;
        }
        const QString referenced = earlier.value(value.mid(start, end - start));
        if (referenced.size() > limit - out.size())
            tooLong(key, limit);
        out += referenced;
        i = braced ? end : end - 1;
    }
    return out;
}

} // namespace

QHash<QString, QString> EnvParser::parse(const QString &text)
{
    QHash<QString, QString> values;
    // Characters held by all values together; every value also has its own limit.
    qsizetype total = 0;
    const auto store = [&](const QString &key, const QString &value) {
        total += value.size() - values.value(key).size();
        if (total > MaxTotalLength)
            throw EnvironmentError(
                u"InvalidEnvFileError: .env (os valores passariam de %1 caracteres em %2)"_s.arg(MaxTotalLength)
                    .arg(key)
                    .toStdString());
        values.insert(key, value);
    };
    const QStringList lines = text.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        line = stripComment(line);
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        QString key = line.left(eq).trimmed();
        if (key.startsWith("export"_L1) && (key.size() == 6 || key.at(6).isSpace()))
            key = key.mid(6).trimmed();
        if (key.isEmpty())
            continue;

        QString value = line.mid(eq + 1).trimmed();
        QChar quote;
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
            quote = value.front();
            value = value.mid(1, value.size() - 2);
        }
        if (quote == u'\'') {
            store(key, value.replace("\\'"_L1, "'"_L1));
            continue;
        }
        if (quote == u'"')
            value.replace("\\\""_L1, "\""_L1).replace("\\n"_L1, "\n"_L1);
        store(key, expand(key, value, values, qMax(MaxValueLength, value.size())));
    }
    return values;
}

Environment &Environment::instance()
{
    static Environment environment;
    return environment;
}

void Environment::load(const QString &assetsDir)
{
    const QString path = assetsDir + "/.env"_L1;
    const QFileInfo info(path);
    if (!info.exists())
        throw EnvironmentError("FileNotFoundError: .env");
    // A link to a device or a pipe would be read for ever (or block on opening): only a regular file
    // is a settings file.
    if (!info.isFile())
        throw EnvironmentError("InvalidEnvFileError: .env (não é um arquivo comum)");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EnvironmentError("FileNotFoundError: .env");
    // One byte more than allowed tells a file that is too big, whatever its size said a moment ago.
    const QByteArray content = file.read(MaxFileSize + 1);
    if (content.size() > MaxFileSize)
        throw EnvironmentError(u"InvalidEnvFileError: .env (maior que %1 bytes)"_s.arg(MaxFileSize).toStdString());
    if (content.trimmed().isEmpty())
        throw EnvironmentError("EmptyEnvFileError: .env");
    m_values = EnvParser::parse(QString::fromUtf8(content));
    m_initialized = true;
}

QString Environment::get(const QString &key) const
{
    if (!m_initialized)
        throw EnvironmentError("NotInitializedError: .env");
    return m_values.value(key);
}

QString Environment::apiUrl() const
{
    return get(u"API_URL_PROD"_s);
}

QString Environment::googleClientId() const
{
    QString value = get(u"GOOGLE_CLIENT_ID_PROD"_s);
    if (value.isEmpty())
        DevLog::write(u"❌ ERRO CRÍTICO: GOOGLE_CLIENT_ID_PROD não encontrada no ficheiro .env!"_s);
    return value;
}

QString Environment::googleAuthUrl() const
{
    const QString value = get(u"GOOGLE_AUTH_URL"_s).trimmed();
    return value.isEmpty() ? u"https://accounts.google.com/o/oauth2/v2/auth"_s : value;
}

QString Environment::whatsappChatUrl() const
{
    QString value = get(u"WHATSAPP_CHAT_URL"_s).trimmed();
    while (value.endsWith(u'/'))
        value.chop(1);
    return value.isEmpty() ? u"https://wa.me"_s : value;
}

QString Environment::discordWebhookAviso() const
{
    return get(u"DISCORD_WEBHOOK_AVISO"_s);
}

QString Environment::discordWebhookErro() const
{
    return get(u"DISCORD_WEBHOOK_ERRO"_s);
}

void Environment::resetForTesting()
{
    m_values.clear();
    m_initialized = false;
}
