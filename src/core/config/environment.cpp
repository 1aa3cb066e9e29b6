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

// A "#" starts a comment only when no quote character follows it on the line.
QString stripComment(const QString &line)
{
    for (qsizetype i = line.indexOf(u'#'); i >= 0; i = line.indexOf(u'#', i + 1)) {
        const QStringView rest = QStringView(line).mid(i);
        if (!rest.contains(u'\'') && !rest.contains(u'"'))
            return line.left(i);
    }
    return line;
}

QString expand(const QString &value, const QHash<QString, QString> &earlier)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size() && value.at(i + 1) == u'$') {
            out += u'$';
            ++i;
            continue;
        }
        if (c != u'$') {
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
            out += c; // not a reference: keep the dollar sign as typed
            continue;
        }
        out += earlier.value(value.mid(start, end - start));
        i = braced ? end : end - 1;
    }
    return out;
}

} // namespace

QHash<QString, QString> EnvParser::parse(const QString &text)
{
    QHash<QString, QString> values;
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
            values.insert(key, value.replace("\\'"_L1, "'"_L1));
            continue;
        }
        if (quote == u'"')
            value.replace("\\\""_L1, "\""_L1).replace("\\n"_L1, "\n"_L1);
        values.insert(key, expand(value, values));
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
    QFile file(path);
    if (!QFileInfo::exists(path) || !file.open(QIODevice::ReadOnly))
        throw EnvironmentError("FileNotFoundError: .env");
    const QByteArray content = file.readAll();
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
    const QString value = get(u"GOOGLE_CLIENT_ID_PROD"_s);
    if (value.isEmpty())
        DevLog::write(u"❌ ERRO CRÍTICO: GOOGLE_CLIENT_ID_PROD não encontrada no ficheiro .env!"_s);
    return value;
}

QString Environment::googleAuthUrl() const
{
    const QString value = get(u"GOOGLE_AUTH_URL"_s).trimmed();
    return value.isEmpty() ? u"https://accounts.google.com/o/oauth2/v2/auth"_s : value;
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
