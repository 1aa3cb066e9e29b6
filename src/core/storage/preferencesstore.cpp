#include "preferencesstore.h"

#include "core/apperror.h"
#include "core/diagnostics/devlog.h"
#include "core/diagnostics/webhookreporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Lives for the process and is never destroyed at exit: the SQL driver's own statics may already be
// gone by then, and every change is on disk the moment it is made.
std::unique_ptr<PreferencesStore> &sharedSlot()
{
    static auto *store = new std::unique_ptr<PreferencesStore>;
    return *store;
}

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void restrictToOwner(const QString &path)
{
    for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s}) {
        if (QFileInfo::exists(path + suffix))
            QFile::setPermissions(path + suffix, OwnerOnly);
    }
}

struct OpenFailure
{
    QString text;
    bool damaged;
};

} // namespace

QString PreferencesStore::defaultFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir + u"/preferences.sqlite"_s;
}

PreferencesStore &PreferencesStore::instance()
{
    auto &slot = sharedSlot();
    if (!slot) {
        std::unique_ptr<PreferencesStore> store(new PreferencesStore(defaultFilePath()));
        store->open();
        slot = std::move(store);
    }
    return *slot;
}

void PreferencesStore::resetForTesting()
{
    sharedSlot().reset();
}

PreferencesStore::PreferencesStore(QString path)
    : m_path(std::move(path)), m_connection(u"orvo-preferences-"_s + QString::number(reinterpret_cast<quintptr>(this)))
{}

PreferencesStore::~PreferencesStore()
{
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

void PreferencesStore::open()
{
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        throw AppError(u"Não foi possível criar a pasta de preferências: "_s + info.absolutePath());
    QFile::setPermissions(info.absolutePath(), OwnerOnly | QFileDevice::ExeOwner);

    auto tryLoad = [this]() -> std::optional<OpenFailure> {
        QSqlDatabase db = QSqlDatabase::contains(m_connection) ? QSqlDatabase::database(m_connection, false)
                                                               : QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
        db.setDatabaseName(m_path);
        if (!db.open())
            return OpenFailure{db.lastError().text(), false};
        QSqlQuery query(db);
        const QStringList setup = {u"PRAGMA journal_mode=WAL"_s,
                                   u"CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY, value TEXT)"_s};
        for (const QString &sql : setup) {
            if (!query.exec(sql)) {
                const QSqlError error = query.lastError();
                db.close();
                // SQLITE_NOTADB (26) and SQLITE_CORRUPT (11) mean the file is not a usable store.
                const QString code = error.nativeErrorCode();
                return OpenFailure{error.text(), code == u"26"_s || code == u"11"_s};
            }
        }
        QHash<QString, QString> values;
        if (!query.exec(u"SELECT key, value FROM preferences"_s)) {
            const QString code = query.lastError().nativeErrorCode();
            const QString text = query.lastError().text();
            db.close();
            return OpenFailure{text, code == u"26"_s || code == u"11"_s};
        }
        while (query.next())
            values.insert(query.value(0).toString(), query.value(1).toString());
        m_values = std::move(values);
        return std::nullopt;
    };

    auto failure = tryLoad();
    if (failure && failure->damaged) {
        const QString aside = m_path + u".damaged-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
        const QString message = u"Arquivo de preferências danificado ("_s + failure->text + u"); movido para "_s + aside
            + u" e iniciado vazio."_s;
        DevLog::write(u"[Preferences] "_s + message);
        for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s}) {
            if (QFileInfo::exists(m_path + suffix) && !QFile::rename(m_path + suffix, aside + suffix))
                throw AppError(u"Não foi possível mover o arquivo de preferências danificado."_s);
        }
        WebhookReporter::reportDetached(u"🔴 Preferências danificadas"_s, message, LogType::Error);
        failure = tryLoad();
    }
    if (failure) {
        DevLog::write(u"[Preferences] Falha ao abrir as preferências: "_s + failure->text);
        throw AppError(u"Falha ao abrir as preferências: "_s + failure->text);
    }
    restrictToOwner(m_path);
}

void PreferencesStore::exec(const QString &sql, const QList<QVariant> &bindings)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(sql);
    for (const QVariant &value : bindings)
        query.addBindValue(value);
    if (!query.exec()) {
        DevLog::write(u"[Preferences] Falha ao gravar as preferências: "_s + query.lastError().text());
        throw AppError(u"Falha ao gravar as preferências: "_s + query.lastError().text());
    }
}

std::optional<QString> PreferencesStore::value(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

QString PreferencesStore::value(const QString &key, const QString &fallback) const
{
    return m_values.value(key, fallback);
}

void PreferencesStore::setValue(const QString &key, const QString &value)
{
    exec(u"INSERT INTO preferences (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value"_s,
         {key, value});
    m_values.insert(key, value);
}

void PreferencesStore::remove(const QString &key)
{
    exec(u"DELETE FROM preferences WHERE key = ?"_s, {key});
    m_values.remove(key);
}

void PreferencesStore::clear()
{
    exec(u"DELETE FROM preferences"_s);
    m_values.clear();
}
