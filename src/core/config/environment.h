#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <stdexcept>

// Installation settings read once from the ".env" file of the asset bundle.
class EnvironmentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace EnvParser {
// A value that references earlier keys may grow to this many characters (a literal value may be as
// long as it was typed), and all values together to MaxTotalLength.
inline constexpr qsizetype MaxValueLength = 64 * 1024;
inline constexpr qsizetype MaxTotalLength = 4 * 1024 * 1024;

// Parses ".env" text: KEY=value lines, optional "export", "#" comments, single and double quotes,
// $KEY / ${KEY} expansion of earlier keys and \$ for a literal dollar. Later lines win. Throws
// EnvironmentError naming the key whose value would pass a limit.
QHash<QString, QString> parse(const QString &text);
} // namespace EnvParser

class Environment
{
public:
    static Environment &instance();

    // Larger files are refused.
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // Reads "<assetsDir>/.env". Throws EnvironmentError when the file is missing, empty, not a regular
    // file, larger than MaxFileSize, or when a value passes the parser's limits.
    void load(const QString &assetsDir);
    bool isInitialized() const { return m_initialized; }

    // Each accessor throws EnvironmentError before a successful load.
    QString apiUrl() const;
    QString googleClientId() const;
    // GOOGLE_AUTH_URL, or Google's own consent endpoint when the file does not set it.
    QString googleAuthUrl() const;
    // WHATSAPP_CHAT_URL, or WhatsApp's public click-to-chat address when the file does not set it;
    // never ends in "/" (the label's QR appends "/" and the number).
    QString whatsappChatUrl() const;
    QString discordWebhookAviso() const;
    QString discordWebhookErro() const;

    // For tests: forget the loaded file.
    void resetForTesting();

private:
    QString get(const QString &key) const;

    QHash<QString, QString> m_values;
    bool m_initialized = false;
};
