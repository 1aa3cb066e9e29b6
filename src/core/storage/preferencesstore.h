#pragma once

#include <QHash>
#include <QString>

#include <optional>

// The process-wide key/value store of the signed-in user, the print settings and the participant
// caches. All entries are held in memory and every change is written through to a per-user SQLite
// file (WAL journal, readable by its owner only).
class PreferencesStore
{
public:
    // The shared instance, loaded on first use. Throws AppError when the file cannot be opened;
    // the next call tries again. A damaged file is moved aside and the store starts empty.
    static PreferencesStore &instance();

    std::optional<QString> value(const QString &key) const;
    QString value(const QString &key, const QString &fallback) const;
    bool contains(const QString &key) const { return m_values.contains(key); }

    // Throw AppError when the change cannot be written; memory then keeps the old state.
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);
    void clear();
    // Memory only: `value` was already written to the file under `key` through another connection
    // (the participant cache writes its big entries from a worker thread).
    void adoptWrittenValue(const QString &key, const QString &value) { m_values.insert(key, value); }

    QString filePath() const { return m_path; }

    // Default location of the store file in the user's profile.
    static QString defaultFilePath();
    // For tests: forget the shared instance so the next instance() loads the file again.
    static void resetForTesting();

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
