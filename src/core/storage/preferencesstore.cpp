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

#include <algorithm>
#include <chrono>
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

std::chrono::milliseconds &busyTimeoutSlot()
{
    static std::chrono::milliseconds limit = PreferencesStore::BusyTimeout;
    return limit;
}

struct OpenFailure
{
    QString text;
    // The file itself is unusable (damaged, or not our store): it is moved aside and the store starts
    // empty. Otherwise the file is fine but out of reach for now (locked by another process, no room,
    // no permission) and is left where it is.
    bool damaged;
};

// SQLite's primary result codes (the low byte of an extended one) that say the file is out of reach
// rather than broken: busy, locked, out of memory, read-only, cannot open, no room, no permission,
// interrupted, refused.
bool outOfReach(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return false;
    switch (code) {
    case 3:  // SQLITE_PERM
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
    case 7:  // SQLITE_NOMEM
    case 8:  // SQLITE_READONLY
    case 9:  // SQLITE_INTERRUPT
    case 13: // SQLITE_FULL
    case 14: // SQLITE_CANTOPEN
    case 23: // SQLITE_AUTH
        return true;
    default:
        return false;
    }
}

OpenFailure failureOf(const QSqlError &error)
{
    return OpenFailure{error.text(), !outOfReach(error)};
}

// The name a damaged file is moved to; a second damaged file in the same second gets a number.
QString asideName(const QString &path)
{
    const QString base = path + u".damaged-"_s + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString name = base;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo::exists(name + u"-wal"_s); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

QList<PreferencesStore::Tables> &addedTables()
{
    static QList<PreferencesStore::Tables> tables;
    return tables;
}

} // namespace

void PreferencesStore::addTables(Tables tables)
{
    // A store already open would not have them until the next open.
    Q_ASSERT(!sharedSlot());
    addedTables().append(std::move(tables));
}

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

void PreferencesStore::setBusyTimeoutForTesting(std::chrono::milliseconds limit)
{
    busyTimeoutSlot() = limit;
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
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT="_s + QString::number(busyTimeoutSlot().count()));
        if (!db.open())
            return failureOf(db.lastError());
        QSqlQuery query(db);
        const auto fail = [&](const OpenFailure &failure) {
            query.finish();
            db.close();
            return failure;
        };
        // Every page is read once before any row is trusted: a damaged page anywhere (an index page
        // included, which the rows below never touch) would otherwise surface later as a half-loaded
        // store or a write that fails at every sign-in.
        if (!query.exec(u"PRAGMA quick_check"_s))
            return fail(failureOf(query.lastError()));
        // SQLite may put many problems in one row, a line each: three of them say enough.
        QStringList problems;
        while (query.next())
            problems.append(query.value(0).toString().split(u'\n', Qt::SkipEmptyParts));
        if (query.lastError().isValid())
            return fail(failureOf(query.lastError()));
        if (problems != QStringList{u"ok"_s})
            return fail(OpenFailure{problems.mid(0, 3).join(u"; "_s), true});

        // Another program's table of the same name is not ours to read or write. Checked before the
        // first write, so a file set aside is kept exactly as it was found.
        if (!query.exec(u"SELECT name, type, pk FROM pragma_table_info('preferences')"_s))
            return fail(failureOf(query.lastError()));
        QStringList shape;
        while (query.next())
            shape.append(query.value(0).toString() + u' ' + query.value(1).toString() + u' '
                         + query.value(2).toString());
        if (query.lastError().isValid())
            return fail(failureOf(query.lastError()));
        if (!shape.isEmpty() && shape != QStringList{u"key TEXT 1"_s, u"value TEXT 0"_s})
            return fail(
                OpenFailure{u"tabela preferences com formato desconhecido ("_s + shape.join(u", "_s) + u')', true});

        QStringList setup = {u"PRAGMA journal_mode=WAL"_s,
                             u"CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY, value TEXT)"_s};
        for (const Tables &tables : addedTables())
            setup += tables.create;
        const auto runAll = [&query](const QStringList &statements) -> std::optional<QSqlError> {
            for (const QString &sql : statements) {
                if (!query.exec(sql)) {
                    const QSqlError error = query.lastError();
                    query.exec(u"ROLLBACK"_s);
                    return error;
                }
            }
            return std::nullopt;
        };
        if (const std::optional<QSqlError> error = runAll(setup))
            return fail(failureOf(*error));
        for (const Tables &tables : addedTables()) {
            if (tables.pending.isEmpty())
                continue;
            if (!query.exec(tables.pending))
                return fail(failureOf(query.lastError()));
            const bool found = query.next();
            query.finish();
            if (found) {
                if (const std::optional<QSqlError> error = runAll(tables.move))
                    return fail(failureOf(*error));
            }
        }
        QHash<QString, QString> values;
        if (!query.exec(u"SELECT key, value FROM preferences"_s))
            return fail(failureOf(query.lastError()));
        while (query.next())
            values.insert(query.value(0).toString(), query.value(1).toString());
        // next() also ends on a read error: the rows read so far are not the store.
        if (query.lastError().isValid())
            return fail(failureOf(query.lastError()));
        m_values = std::move(values);
        return std::nullopt;
    };

    auto failure = tryLoad();
    if (failure && failure->damaged) {
        const QString aside = asideName(m_path);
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
        // Reported, so that a store out of reach (say, locked by another process) is not mistaken
        // for a signed-out operator.
        WebhookReporter::reportDetached(u"🔴 Preferências indisponíveis"_s,
                                        u"Falha ao abrir as preferências: "_s + failure->text, LogType::Error);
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

QStringList PreferencesStore::keysWithPrefix(const QString &prefix) const
{
    QStringList keys;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        if (it.key().startsWith(prefix))
            keys.append(it.key());
    }
    keys.sort();
    return keys;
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

void PreferencesStore::clear(const QStringList &keptPrefixes)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const auto failed = [](const QString &error) {
        DevLog::write(u"[Preferences] Falha ao gravar as preferências: "_s + error);
        return AppError(u"Falha ao gravar as preferências: "_s + error);
    };
    if (!db.transaction())
        throw failed(db.lastError().text());
    try {
        // substr() compares the prefix as it is: LIKE would read its underscores as wildcards.
        QString sql = u"DELETE FROM preferences"_s;
        QList<QVariant> bindings;
        for (const QString &prefix : keptPrefixes) {
            sql += bindings.isEmpty() ? u" WHERE NOT ("_s : u" OR "_s;
            sql += u"substr(key, 1, ?) = ?"_s;
            bindings << QVariant(prefix.size()) << QVariant(prefix);
        }
        if (!bindings.isEmpty())
            sql += u')';
        exec(sql, bindings);
        for (const Tables &tables : addedTables()) {
            for (const QString &statement : tables.clear)
                exec(statement);
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        throw failed(error);
    }
    m_values.removeIf([&keptPrefixes](QHash<QString, QString>::iterator entry) {
        return std::none_of(keptPrefixes.cbegin(), keptPrefixes.cend(),
                            [&entry](const QString &prefix) { return entry.key().startsWith(prefix); });
    });
}
