#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <optional>

// The process-wide key/value store of the signed-in user, the print settings and the other small
// entries. All entries are held in memory and every change is written through to a per-user SQLite
// file (WAL journal, readable by its owner only). The same file holds the tables other parts of the
// program keep there (addTables()), which the store creates and clears but never loads.
class PreferencesStore
{
public:
    // Tables kept in the store's file beside the preferences table, by the part of the program that
    // reads them.
    struct Tables
    {
        // Run in order at every open, after the preferences table is made (CREATE TABLE IF NOT EXISTS).
        QStringList create;
        // What an earlier version kept elsewhere in the file: when the `pending` query gives a row,
        // the `move` statements run in order before the entries are read (a failing one rolls back).
        // Most opens find nothing and write nothing.
        QString pending;
        QStringList move;
        // Run in clear()'s transaction, after the entries go.
        QStringList clear;
    };
    // Adds tables to every later open, in the order added. Called before the first instance().
    static void addTables(Tables tables);

    // How long opening waits for another process that holds the file locked.
    static constexpr std::chrono::milliseconds BusyTimeout{5000};

    // The shared instance, loaded on first use. Throws AppError (and reports it) when the file cannot
    // be opened, say while another process keeps it locked; the next call tries again. A file that
    // cannot be read whole, or whose table is not ours, is moved aside as "<file>.damaged-<time>",
    // reported, and the store starts empty.
    static PreferencesStore &instance();

    std::optional<QString> value(const QString &key) const;
    QString value(const QString &key, const QString &fallback) const;
    bool contains(const QString &key) const { return m_values.contains(key); }
    // The keys that begin with the prefix, sorted.
    QStringList keysWithPrefix(const QString &prefix) const;

    // Throw AppError when the change cannot be written; memory then keeps the old state.
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);
    // Every entry and every added table's rows, in one transaction; but the entries whose keys begin
    // with one of the kept prefixes, which stay as they are.
    void clear(const QStringList &keptPrefixes = {});

    QString filePath() const { return m_path; }

    // Default location of the store file in the user's profile.
    static QString defaultFilePath();
    // For tests: forget the shared instance so the next instance() loads the file again.
    static void resetForTesting();
    // For tests: a shorter wait for a locked file (pass BusyTimeout to go back).
    static void setBusyTimeoutForTesting(std::chrono::milliseconds limit);

    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

private:
    explicit PreferencesStore(QString path);
    void open();
    void exec(const QString &sql, const QList<QVariant> &bindings = {});

    QString m_path;
    QString m_connection;
    QHash<QString, QString> m_values;
};
