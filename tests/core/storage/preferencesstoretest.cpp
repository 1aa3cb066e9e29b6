/*
 * Runs the preferences store against its real SQLite file: values across a reload, permissions and
 * journal mode, clearing, damaged or foreign files, a locked file and a blocked folder. The
 * fixture holds a local HTTP server that receives the error reports, and a temporary directory
 * whose .env names that server as the webhook. Before each test the store's singleton is reset and
 * its folder emptied. Within a test, a further reset makes the next instance() call read the disk
 * again, which is how persistence is told from values held in memory. After each test the pending
 * reports are waited for, so they cannot land in the next one.
 */
#include "core/storage/preferencesstore.h"
#include "core/apperror.h"
#include "core/config/environment.h"
#include "core/diagnostics/webhookreporter.h"
#include "fakeplatformfacts.h"
#include "messagecapture.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class PreferencesStoreTest : public QObject
{
    Q_OBJECT

    static QString path() { return PreferencesStore::defaultFilePath(); }

    // The reset comes first because it closes the store's connection; only then are the files
    // deleted. Everything in the folder goes, including the journal and files moved aside by
    // earlier tests. A folder that does not exist lists no files, so nothing happens.
    static void removeStoreFiles()
    {
        PreferencesStore::resetForTesting();
        const QDir dir = QFileInfo(path()).absoluteDir();
        for (const QString &name : dir.entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
    }

    static QStringList asideFiles()
    {
        const QDir dir = QFileInfo(path()).absoluteDir();
        // The suffix after "damaged-" is left open, so the pattern finds a file moved aside under
        // whatever ending the store gave it.
        return dir.entryList({QFileInfo(path()).fileName() + u".damaged-*"_s}, QDir::Files);
    }

    // Titles of the error reports that reached the webhook.
    QStringList reportTitles() const
    {
        QStringList titles;
        // Gives one title per request, in the order received, taken from the first embed. A body
        // without that shape adds an empty string, so the list stays as long as the request list.
        for (const TestHttpServer::Request &request : m_webhook.requests())
            titles.append(QJsonDocument::fromJson(request.body)[u"embeds"_s][0][u"title"_s].toString());
        return titles;
    }

    // A store as a signed-in operator leaves it: 300 participant caches, then the user.
    static void fillLikeASignedInOperator()
    {
        PreferencesStore &store = PreferencesStore::instance();
        // Each value is 1,412 characters long, so 300 of them make about 424 kB. The file has to
        // pass 413,696 bytes for the damage at its middle page to fall inside it.
        const QString cache = u"{\"lists\":\"%1\"}"_s.arg(u"p"_s.repeated(1400));
        for (int i = 0; i < 300; ++i)
            store.setValue(u"cache_evt%1"_s.arg(i), cache);
        store.setValue(u"id_user"_s, u"u1"_s);
        store.setValue(u"email"_s, u"ana@exemplo.com"_s);
        // Closing the last connection folds the journal into the file.
        PreferencesStore::resetForTesting();
        // The damage is written to the main file only. With a journal left beside it, SQLite could
        // take intact pages from there and the damage would go unnoticed.
        QVERIFY(!QFileInfo::exists(path() + u"-wal"_s));
    }

    // Nothing here empties its request list, so requests add up over the whole run; a test that
    // needs an exact number has to count from a value taken beforehand.
    TestHttpServer m_webhook;
    QTemporaryDir m_dir;
    std::unique_ptr<FakePlatformFacts> m_facts;

private Q_SLOTS:
    void initTestCase()
    {
        m_facts = std::make_unique<FakePlatformFacts>();
        m_facts->exeDir = m_dir.path();
        QFile env(m_dir.filePath(u".env"_s));
        QVERIFY(env.open(QIODevice::WriteOnly));
        // The server's address is known only at run time, so the file is written here, and it has
        // to be complete before load() reads it.
        env.write(u"API_URL_PROD=\nDISCORD_WEBHOOK_ERRO=%1\n"_s.arg(m_webhook.url(u"/erro"_s).toString()).toUtf8());
        env.close();
        Environment::instance().load(m_dir.path());
    }

    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the files of the one before.
    void init() { removeStoreFiles(); }

    // Waits up to five seconds for reports still on their way, then restores the normal busy
    // time-out, which lockedFileIsReportedAndLeftInPlace() shortens to 200 ms.
    void cleanup()
    {
        QVERIFY(WebhookReporter::waitForPending(5s));
        PreferencesStore::setBusyTimeoutForTesting(PreferencesStore::BusyTimeout);
    }

    void cleanupTestCase() { removeStoreFiles(); }

    void valuesSurviveAReload()
    {
        PreferencesStore &store = PreferencesStore::instance();
        // A key that was never written gives no value at all, which is different from the empty
        // text stored for the avatar below.
        QCOMPARE(store.value(u"email"_s), std::nullopt);
        store.setValue(u"email"_s, u"ana@exemplo.com"_s);
        // A null string is stored as a present, empty value: after the reload the key must exist
        // and compare equal to an empty text.
        store.setValue(u"avatar"_s, QString());
        // The second write to the same key has to replace the first, so the reload finds only the
        // later address.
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
        // Only the group and other bits are masked in, so the check leaves the owner's own
        // permissions open.
        QCOMPARE(
            info.permissions()
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());

        // A connection of its own name reads the file apart from the store's connection, which is
        // still open at this point.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"inspect"_s);
        db.setDatabaseName(path());
        QVERIFY(db.open());
        {
            QSqlQuery query(db);
            // WAL mode is recorded in the database file, so a second connection reports it without
            // having set it.
            QVERIFY(query.exec(u"PRAGMA journal_mode"_s) && query.next());
            QCOMPARE(query.value(0).toString(), u"wal"_s);
            // Written through at once: another connection already sees the row.
            QVERIFY(query.exec(u"SELECT value FROM preferences WHERE key = 'print_checkin'"_s) && query.next());
            QCOMPARE(query.value(0).toString(), u"true"_s);
        }
        db.close();
        // The query ended with its block, and the last handle is dropped here, because
        // removeDatabase() warns about a connection that is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"inspect"_s);
    }

    void clearForgetsEverything()
    {
        PreferencesStore &store = PreferencesStore::instance();
        // The keys are of unrelated kinds, so clear() cannot pass by removing the signed-in user
        // alone. The reset that follows shows that the rows are gone from the file as well as from
        // memory.
        for (const QString &key : {u"id_user"_s, u"printer_model"_s, u"etiqueta_campo1"_s, u"cache_42"_s})
            store.setValue(key, u"x"_s);
        store.clear();
        PreferencesStore::resetForTesting();
        for (const QString &key : {u"id_user"_s, u"printer_model"_s, u"etiqueta_campo1"_s, u"cache_42"_s})
            QVERIFY(!PreferencesStore::instance().contains(key));
    }

    void damagedFileIsMovedAsideAndTheStoreStartsEmpty()
    {
        // The store has not been opened yet in this test, and QFile does not create missing
        // folders, so the folder is made by hand.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        // The text takes 31 bytes in UTF-8, so 200 repeats give 6,200 bytes, none of which form an
        // SQLite header.
        const QByteArray garbage = QByteArray("isto não é um banco de dados ").repeated(200);
        {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }

        // The capture has to exist before instance() is called, since the file is opened, and the
        // damage logged, inside that call.
        MessageCapture capture;
        PreferencesStore &store = PreferencesStore::instance();
        QVERIFY(!store.contains(u"email"_s));
        QVERIFY(capture.contains(u"[Preferences] Arquivo de preferências danificado"_s));

        const QDir dir = QFileInfo(path()).absoluteDir();
        const QStringList aside = dir.entryList({QFileInfo(path()).fileName() + u".damaged-*"_s}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), garbage);

        // The fresh store works and persists.
        store.setValue(u"email"_s, u"ana@exemplo.com"_s);
        PreferencesStore::resetForTesting();
        QCOMPARE(PreferencesStore::instance().value(u"email"_s, QString()), u"ana@exemplo.com"_s);
    }

    // A file that cannot be read whole is never half-loaded: it is moved aside untouched, reported, and
    // the store starts empty and keeps what the next sign-in writes.
    void unusableFileIsSetAsideAndReported_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("first page overwritten") << u"start"_s;
        QTest::newRow("a page in the middle overwritten") << u"middle"_s;
        QTest::newRow("last page overwritten") << u"end"_s;
        // The rows read fine; only writes (the next sign-in) would meet the damage.
        QTest::newRow("a page of the key index overwritten") << u"index"_s;
        QTest::newRow("a preferences table of another shape") << u"shape"_s;
    }

    // Damages the file in one of two ways: "shape" builds a valid database with a foreign table,
    // and the other rows overwrite one page of a filled store. From there on every row has to end
    // the same way.
    void unusableFileIsSetAsideAndReported()
    {
        QFETCH(QString, fault);
        if (fault == u"shape"_s) {
            QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"foreign"_s);
                db.setDatabaseName(path());
                QVERIFY(db.open());
                QSqlQuery query(db);
                // The file itself is sound SQLite; only the columns differ, with "val" where the
                // store's table has "value".
                QVERIFY(query.exec(u"CREATE TABLE preferences (key TEXT, val TEXT, extra INTEGER)"_s));
                QVERIFY(query.exec(u"INSERT INTO preferences VALUES ('email', 'ana@exemplo.com', 1)"_s));
                query.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(u"foreign"_s);
        } else {
            fillLikeASignedInOperator();
            qint64 indexPage = 0;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"inspect"_s);
                db.setDatabaseName(path());
                QVERIFY(db.open());
                QSqlQuery query(db);
                // The root page number tells where the index lies in the file. It is read before
                // the damage, while the schema can still be queried.
                QVERIFY(query.exec(u"SELECT rootpage FROM sqlite_master WHERE type = 'index'"_s) && query.next());
                indexPage = query.value(0).toLongLong();
                query.finish();
                db.close();
            }
            QSqlDatabase::removeDatabase(u"inspect"_s);
            QFile file(path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            // 413,696 is 101 pages of 4,096 bytes. The "middle" row overwrites page 101, which
            // starts at 409,600, so a larger file guarantees that this page exists and is not the
            // last one.
            QVERIFY(file.size() > 413'696);
            // SQLite numbers pages from 1, hence the minus one: an index rooted at page 3 starts
            // at byte 8,192.
            const qint64 offset = fault == u"start"_s ? 0
                : fault == u"middle"_s                ? 409'600
                : fault == u"index"_s                 ? (indexPage - 1) * 4096
                                                      : file.size() - 4096;
            QByteArray noise(4096, Qt::Uninitialized);
            // The pattern is computed rather than random (11, 48, 85 and so on), so each run
            // writes the same damage.
            for (qsizetype i = 0; i < noise.size(); ++i)
                noise[i] = char((i * 37 + 11) & 0xff);
            QVERIFY(file.seek(offset));
            QCOMPARE(file.write(noise), noise.size());
        }
        QFile original(path());
        QVERIFY(original.open(QIODevice::ReadOnly));
        // Taken after the damage and before the store opens the file, so the copy moved aside can
        // be compared byte for byte.
        const QByteArray damaged = original.readAll();
        original.close();

        MessageCapture capture;
        PreferencesStore &store = PreferencesStore::instance();

        QVERIFY2(!store.contains(u"email"_s) && !store.contains(u"cache_evt0"_s), "nothing of the file is trusted");
        QVERIFY(!store.contains(u"cache_evt299"_s));
        QVERIFY2(capture.contains(u"[Preferences] Arquivo de preferências danificado ("_s),
                 qPrintable(capture.joined()));
        const QStringList aside = asideFiles();
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(path()).absoluteDir().filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        // The report travels over HTTP and arrives after instance() has returned, so the check is
        // repeated while the event loop runs.
        QTRY_VERIFY(reportTitles().contains(u"🔴 Preferências danificadas"_s));

        // The next sign-in is remembered by the next start.
        store.setValue(u"email"_s, u"bia@exemplo.com"_s);
        PreferencesStore::resetForTesting();
        QCOMPARE(PreferencesStore::instance().value(u"email"_s, QString()), u"bia@exemplo.com"_s);
        // Still one: the replacement file was opened again without being taken for damaged.
        QCOMPARE(asideFiles().size(), 1);
    }

    void lockedFileIsReportedAndLeftInPlace()
    {
        PreferencesStore::instance().setValue(u"email"_s, u"ana@exemplo.com"_s);
        PreferencesStore::resetForTesting();
        // Earlier tests have left requests at the server, so the single new report is counted from
        // here.
        const int reportsBefore = int(m_webhook.requests().size());
        {
            // Another program keeps the file locked for longer than the store waits.
            QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
            other.setDatabaseName(path());
            QVERIFY(other.open());
            QSqlQuery query(other);
            // In WAL mode BEGIN EXCLUSIVE alone still lets other connections read. The exclusive
            // locking mode shuts them out too, and the update, which changes no value, makes the
            // connection a writer.
            QVERIFY(query.exec(u"PRAGMA locking_mode=EXCLUSIVE"_s));
            QVERIFY(query.exec(u"BEGIN EXCLUSIVE"_s));
            QVERIFY(query.exec(u"UPDATE preferences SET value = value"_s));
            // Set before instance(), which does the waiting; 200 ms keeps the test short.
            PreferencesStore::setBusyTimeoutForTesting(200ms);

            MessageCapture capture;
            try {
                PreferencesStore::instance();
                QFAIL("a locked file must not open");
            } catch (const AppError &e) {
                QVERIFY2(e.message().startsWith(u"Falha ao abrir as preferências: "_s), qPrintable(e.message()));
            }
            QVERIFY(capture.contains(u"[Preferences] Falha ao abrir as preferências: "_s));
            // A lock says nothing about the content, so the file must stay under its own name,
            // unlike a damaged one.
            QVERIFY(asideFiles().isEmpty());
            QTRY_COMPARE(m_webhook.requests().size(), reportsBefore + 1);
            QCOMPARE(reportTitles().last(), u"🔴 Preferências indisponíveis"_s);

            QVERIFY(query.exec(u"ROLLBACK"_s));
            query.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(u"other"_s);

        // Once the other program lets go, the store opens with everything in it.
        QCOMPARE(PreferencesStore::instance().value(u"email"_s, QString()), u"ana@exemplo.com"_s);
    }

    void unopenableFolderIsAnErrorAndTheNextCallRetries()
    {
        // A file where the store's folder should be makes the load fail without touching anything.
        const QString folder = QFileInfo(path()).absolutePath();
        // The folder itself has to go, since a file of the same name is about to take its place.
        QVERIFY(QDir(folder).removeRecursively());
        {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, PreferencesStore::instance());
        QVERIFY(QFile::remove(folder));
        // The failed attempt must leave no half-built store behind: with the blocker gone, the
        // same call builds a new one that takes writes.
        PreferencesStore::instance().setValue(u"email"_s, u"x@y.z"_s);
        QVERIFY(PreferencesStore::instance().contains(u"email"_s));
    }
};

QTEST_GUILESS_MAIN(PreferencesStoreTest)
#include "preferencesstoretest.moc"
