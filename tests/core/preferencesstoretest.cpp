/*
 * Exercises the preferences store on a real SQLite file: storing, removing and clearing values,
 * the file's permissions and journal mode, and recovery from a damaged file or an unusable folder.
 * The store is one instance per process, so a restart is imitated by resetForTesting() followed by
 * instance(), which reads the file again; tests fetch a new reference after each reset. The files
 * are removed before every test and after the last one, so none sees another's values.
 */
#include "core/storage/preferencesstore.h"
#include "core/apperror.h"
#include "messagecapture.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

class PreferencesStoreTest : public QObject
{
    Q_OBJECT

    static QString path() { return PreferencesStore::defaultFilePath(); }

    // Resets the store first, so that no open connection keeps using a deleted file. Then it
    // empties the whole folder, because journal files and set-aside copies would otherwise reach
    // the next test, which counts those copies. This needs a data folder that belongs to the tests
    // alone.
    static void removeStoreFiles()
    {
        PreferencesStore::resetForTesting();
        const QDir dir = QFileInfo(path()).absoluteDir();
        for (const QString &name : dir.entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
    }

private Q_SLOTS:
    // Cleaning before each test also covers what a failed one left behind.
    void init() { removeStoreFiles(); }
    void cleanupTestCase() { removeStoreFiles(); }

    void valuesSurviveAReload()
    {
        PreferencesStore &store = PreferencesStore::instance();
        QCOMPARE(store.value(u"email"_s), std::nullopt);
        store.setValue(u"email"_s, u"ana@exemplo.com"_s);
        // A null string is stored as an empty value: after the reload the key is present and is
        // not mistaken for a missing one, which gives nullopt.
        store.setValue(u"avatar"_s, QString());
        store.setValue(u"email"_s, u"bia@exemplo.com"_s);
        store.setValue(u"cache_evt1"_s, u"{\"lists\":[]}"_s);
        store.remove(u"cache_evt1"_s);

        // A new instance reads the file again, as the next start of the program does.
        PreferencesStore::resetForTesting();
        PreferencesStore &reloaded = PreferencesStore::instance();
        QCOMPARE(reloaded.value(u"email"_s), std::optional<QString>(u"bia@exemplo.com"_s));
        QCOMPARE(reloaded.value(u"avatar"_s), std::optional<QString>(u""_s));
        QVERIFY(reloaded.contains(u"avatar"_s));
        QVERIFY(!reloaded.contains(u"cache_evt1"_s));
    }

    void fileIsOwnerOnlyAndUsesWal()
    {
        PreferencesStore::instance().setValue(u"print_checkin"_s, u"true"_s);
        const QFileInfo info(path());
        QVERIFY(info.exists());
        // Only the read and write bits of group and others are masked in, so the owner's bits do
        // not affect the result.
        QCOMPARE(
            info.permissions()
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());

        // A named connection of its own, so the store's connection stays open and untouched beside
        // it.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"inspect"_s);
        db.setDatabaseName(path());
        QVERIFY(db.open());
        {
            // The query lives in an inner block, and the handle is cleared below, because a
            // connection must have no users left when removeDatabase() is called.
            QSqlQuery query(db);
            QVERIFY(query.exec(u"PRAGMA journal_mode"_s) && query.next());
            QCOMPARE(query.value(0).toString(), u"wal"_s);
            // Written through at once: another connection already sees the row.
            QVERIFY(query.exec(u"SELECT value FROM preferences WHERE key = 'print_checkin'"_s) && query.next());
            QCOMPARE(query.value(0).toString(), u"true"_s);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"inspect"_s);
    }

    void clearForgetsEverything()
    {
        PreferencesStore &store = PreferencesStore::instance();
        for (const QString &key : {u"id_user"_s, u"printer_model"_s, u"etiqueta_campo1"_s, u"cache_42"_s})
            store.setValue(key, u"x"_s);
        store.clear();
        // Reloading shows that the rows are gone from the file, not just from memory.
        PreferencesStore::resetForTesting();
        for (const QString &key : {u"id_user"_s, u"printer_model"_s, u"etiqueta_campo1"_s, u"cache_42"_s})
            QVERIFY(!PreferencesStore::instance().contains(key));
    }

    void damagedFileIsMovedAsideAndTheStoreStartsEmpty()
    {
        // The folder may not exist yet, since no store has been opened in this test.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        // 31 bytes in UTF-8, 200 times: 6200 bytes that do not begin with SQLite's signature.
        const QByteArray garbage = QByteArray("isto não é um banco de dados ").repeated(200);
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }

        // Set up before instance(), because the damage is reported while the store loads.
        MessageCapture capture;
        PreferencesStore &store = PreferencesStore::instance();
        QVERIFY(!store.contains(u"email"_s));
        QVERIFY(capture.contains(u"[Preferences] Arquivo de preferências danificado"_s));

        const QDir dir = QFileInfo(path()).absoluteDir();
        const QStringList aside = dir.entryList({QFileInfo(path()).fileName() + u".damaged-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The damaged file must be kept byte for byte.
        QCOMPARE(kept.readAll(), garbage);

        // The fresh store works and persists.
        store.setValue(u"email"_s, u"ana@exemplo.com"_s);
        PreferencesStore::resetForTesting();
        QCOMPARE(PreferencesStore::instance().value(u"email"_s, QString()), u"ana@exemplo.com"_s);
    }

    void unopenableFolderIsAnErrorAndTheNextCallRetries()
    {
        // A file where the store's folder should be makes the load fail without touching anything.
        const QString folder = QFileInfo(path()).absolutePath();
        QVERIFY(QDir(folder).removeRecursively());
        {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // A failed load must leave no half-built instance: the call below succeeds without
        // resetForTesting().
        QVERIFY_THROWS_EXCEPTION(AppError, PreferencesStore::instance());
        // Only the blocking file is removed; the store has to create its folder itself.
        QVERIFY(QFile::remove(folder));
        PreferencesStore::instance().setValue(u"email"_s, u"x@y.z"_s);
        QVERIFY(PreferencesStore::instance().contains(u"email"_s));
    }
};

QTEST_GUILESS_MAIN(PreferencesStoreTest)
#include "preferencesstoretest.moc"
