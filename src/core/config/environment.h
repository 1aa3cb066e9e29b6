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
// Parses ".env" text: KEY=value lines, optional "export", "#" comments, single and double quotes,
// $KEY / ${KEY} expansion of earlier keys and \$ for a literal dollar. Later lines win.
QHash<QString, QString> parse(const QString &text);
} // namespace EnvParser

class Environment
{
public:
    static Environment &instance();

    // Reads "<assetsDir>/.env". Throws EnvironmentError when the file is missing or empty.
    void load(const QString &assetsDir);
    bool isInitialized() const { return m_initialized; }

    // Each accessor throws EnvironmentError before a successful load.
    QString apiUrl() const;
    QString googleClientId() const;
    // GOOGLE_AUTH_URL, or Google's own consent endpoint when the file does not set it.
    QString googleAuthUrl() const;
    QString discordWebhookAviso() const;
    QString discordWebhookErro() const;

    // For tests: forget the loaded file.
    void resetForTesting();

private:
    QString get(const QString &key) const;

    QHash<QString, QString> m_values;
    bool m_initialized = false;
};
