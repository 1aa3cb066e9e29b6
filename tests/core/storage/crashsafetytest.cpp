// The store's file under a writer that dies at any moment: a child process (this binary in a writer
// mode) writes preferences or a 100 000-person participant cache entry in a loop and is killed with
// SIGKILL at a random moment, a hundred times per kind. After every kill the store must open, every
// entry must be the last value written or the one being written (never torn, never a mix, never an
// older one), and SQLite's integrity check must pass.

#include "awaittask.h"
#include "cachedlists.h"
#include "core/config/environment.h"
#include "core/diagnostics/webhookreporter.h"
#include "core/storage/preferencesstore.h"
#include "fakeplatformfacts.h"
#include "features/participants/cache/participantcache.h"
#include "features/participants/records/eventlists.h"
#include "messagecapture.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int Kills = 100;
constexpr int PreferenceKeyCount = 5;
constexpr int People = 100'000;
// Three versions of the cache entry written in turn, so that after a kill "the last one written" and
// "the one before it" are different texts: the first is allowed, the second would be a lost write.
constexpr int CacheVersions = 3;
const QString CacheEventId = u"crash"_s;

// How the child is told what to do and where the parent's store lives (a child of this binary gets a
// home of its own before main() runs).
constexpr char ChildModeVariable[] = "ORVO_CRASH_CHILD";
constexpr char DataHomeVariable[] = "ORVO_CRASH_DATA_HOME";
constexpr char FixtureDirVariable[] = "ORVO_CRASH_FIXTURES";
constexpr char FirstVersionVariable[] = "ORVO_CRASH_FIRST_VERSION";

qint64 nowMicroseconds()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.nsecsElapsed() / 1000;
}

QString preferenceKey(int index)
{
    return u"crash_key%1"_s.arg(index);
}

// A value that describes itself: its generation, its key, the length of its body and a checksum over
// all of that. Lengths change with every generation (up to about 24 KB, so many values spill over
// into overflow pages), and so do the body's characters.
QString preferenceValue(int generation, int key)
{
    const int length = 16 + (generation * 7919 + key * 104'729) % 24'000;
    QString body(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        body[i] = QChar(u'a' + (generation + key + i) % 26);
    const QString head = u"g=%1 k=%2 n=%3 "_s.arg(generation).arg(key).arg(length) + body;
    const QByteArray sum = QCryptographicHash::hash(head.toUtf8(), QCryptographicHash::Md5).toHex();
    return head + u" sum="_s + QString::fromLatin1(sum);
}

struct ParsedValue
{
    int generation = -1;
    int key = -1;
};

// The generation and key of a stored value, or nothing when it is not whole.
std::optional<ParsedValue> parsePreferenceValue(const QString &value)
{
    const qsizetype sumAt = value.lastIndexOf(u" sum="_s);
    if (sumAt < 0)
        return std::nullopt;
    const QString head = value.left(sumAt);
    const QByteArray sum = QCryptographicHash::hash(head.toUtf8(), QCryptographicHash::Md5).toHex();
    if (value.mid(sumAt + 5) != QString::fromLatin1(sum))
        return std::nullopt;
    const QStringList fields = head.split(u' ');
    if (fields.size() != 4)
        return std::nullopt;
    ParsedValue parsed;
    parsed.generation = fields[0].mid(2).toInt();
    parsed.key = fields[1].mid(2).toInt();
    if (value != preferenceValue(parsed.generation, parsed.key))
        return std::nullopt;
    return parsed;
}

// The child's report of each write it finished: "<what> <which> <time in µs>". The parent reads them
// from a file, so the child never waits on a full pipe.
void report(int what, int which)
{
    std::printf("%d %d %lld\n", what, which, static_cast<long long>(nowMicroseconds()));
    std::fflush(stdout);
}

// The marker a writer prints just before its first write starts.
constexpr int Starting = -1;

// Writes every key of one generation after the other, generation after generation, going on where the
// last writer stopped (the first key behind the first one), so the keys are always at most one
// generation apart.
int runPreferencesWriter()
{
    PreferencesStore &store = PreferencesStore::instance();
    const auto generationOf = [&store](int key) {
        const std::optional<QString> value = store.value(preferenceKey(key));
        return value ? parsePreferenceValue(*value).value_or(ParsedValue{}).generation : 0;
    };
    int generation = generationOf(0);
    int key = 1;
    while (key < PreferenceKeyCount && generationOf(key) == generation)
        ++key;
    if (key == PreferenceKeyCount) {
        ++generation;
        key = 0;
    }
    report(Starting, generation);
    for (;; ++generation, key = 0) {
        for (; key < PreferenceKeyCount; ++key) {
            store.setValue(preferenceKey(key), preferenceValue(generation, key));
            report(key, generation);
        }
    }
}

// Writes the cache entry's versions in turn through the participant cache, as the program does.
int runCacheWriter()
{
    PreferencesStore::instance();
    const QDir fixtures(qEnvironmentVariable(FixtureDirVariable));
    QList<QByteArray> versions;
    for (int v = 0; v < CacheVersions; ++v) {
        QFile file(fixtures.filePath(u"version-%1.json"_s.arg(v)));
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        versions.append(file.readAll());
    }
    const int first = qEnvironmentVariableIntValue(FirstVersionVariable);
    report(Starting, first);
    for (int version = first;; version = (version + 1) % CacheVersions) {
        awaitTask(writeCachedListsText(CacheEventId, versions[version]));
        report(0, version);
    }
}

QString numbers(const QList<int> &values)
{
    QStringList texts;
    for (int value : values)
        texts.append(QString::number(value));
    return texts.join(u' ');
}

struct Report
{
    int what = 0;
    int which = 0;
    qint64 microseconds = 0;
};

// The child's whole report lines; a line cut by the kill is left out.
QList<Report> readReports(const QString &path)
{
    QFile file(path);
    QList<Report> reports;
    if (!file.open(QIODevice::ReadOnly))
        return reports;
    const QByteArray text = file.readAll();
    const QList<QByteArray> lines = text.left(text.lastIndexOf('\n') + 1).split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3)
            reports.append(Report{fields[0].toInt(), fields[1].toInt(), fields[2].toLongLong()});
    }
    return reports;
}

QString integrityOf(const QString &path)
{
    const QString name = u"crash-integrity"_s;
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(path);
        if (!db.open())
            return u"cannot open"_s;
        QSqlQuery query(db);
        QStringList lines;
        if (query.exec(u"PRAGMA integrity_check"_s)) {
            while (query.next())
                lines.append(query.value(0).toString());
        } else {
            lines.append(query.lastError().text());
        }
        result = lines.join(u"; "_s);
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// The lists of a 100 000-person event: a few ticket types and guest lists, every person with a name
// and a document, and an arrival for every third person starting at `version`.
QByteArray cacheVersion(int version)
{
    QByteArray json;
    json.reserve(People * 160);
    int person = 0;
    const auto people = [&](QByteArray holderKey, int count) {
        json += '"' + holderKey + "\":{\"nodes\":[";
        for (int i = 0; i < count; ++i, ++person) {
            if (i > 0)
                json += ',';
            json += "{\"id\":\"" + QByteArray::number(person, 16).rightJustified(8, '0') + "-a1b2-4c3d-8e9f-"
                + QByteArray::number(person).rightJustified(12, '0') + "\",\"participant_name\":\"Pessoa "
                + QByteArray::number(person) + " da Silva\",\"participant_cpf\":\""
                + QByteArray::number(10'000'000'000LL + person * 7) + "\",\"arrived_at\":";
            json += person % 3 == version ? "\"2024-03-09T22:" + QByteArray::number(10 + person % 50) + ":00.000Z\""
                                          : QByteArray("null");
            json += '}';
        }
        json += "]}";
    };
    constexpr int Holders = 4;
    constexpr int PerHolder = People / (2 * Holders);
    json += "{\"tickets\":{\"nodes\":[";
    for (int t = 0; t < Holders; ++t) {
        json += (t > 0 ? ",{" : "{") + QByteArray("\"id\":\"t") + QByteArray::number(t) + "\",\"name\":\"Ingresso "
            + QByteArray::number(t) + "\",";
        people("participations", PerHolder);
        json += '}';
    }
    json += "]},\"lists\":{\"nodes\":[";
    for (int l = 0; l < Holders; ++l) {
        json += (l > 0 ? ",{" : "{") + QByteArray("\"id\":\"l") + QByteArray::number(l) + "\",\"name\":\"Lista "
            + QByteArray::number(l) + "\",";
        people("invitations", PerHolder);
        json += '}';
    }
    json += "]},\"ticket_purchases\":{\"nodes\":[]}}";
    // The text exactly as the program writes its cache entries.
    return EventLists::fromJsonText(json).toJsonText(JsonForm::Sparse);
}

} // namespace

class CrashSafetyTest : public QObject
{
    Q_OBJECT

    static QString storePath() { return PreferencesStore::defaultFilePath(); }

    static void removeStoreFiles()
    {
        PreferencesStore::resetForTesting();
        const QDir dir = QFileInfo(storePath()).absoluteDir();
        for (const QString &name : dir.entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
    }

    static QStringList asideFiles()
    {
        const QDir dir = QFileInfo(storePath()).absoluteDir();
        return dir.entryList({QFileInfo(storePath()).fileName() + u".damaged-*"_s}, QDir::Files);
    }

    QStringList reportTitles() const
    {
        QStringList titles;
        for (const TestHttpServer::Request &request : m_webhook.requests())
            titles.append(QJsonDocument::fromJson(request.body)[u"embeds"_s][0][u"title"_s].toString());
        return titles;
    }

    struct Child
    {
        QProcess process;
        QString output;
    };

    // Starts this binary as a writer of `mode` on the parent's store.
    void startWriter(Child &child, const QString &mode, int run, const QHash<QString, QString> &extra = {})
    {
        // The next start of the program is the first to see what the child left: no connection of
        // ours stays open across its run.
        PreferencesStore::resetForTesting();
        child.output = m_scratch.filePath(u"%1-%2.out"_s.arg(mode).arg(run));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildModeVariable), mode);
        environment.insert(QString::fromLatin1(DataHomeVariable), qEnvironmentVariable("XDG_DATA_HOME"));
        environment.insert(QString::fromLatin1(FixtureDirVariable), m_scratch.path());
        // The home each child makes for itself stays behind after a kill: keep it inside ours.
        environment.insert(u"TMPDIR"_s, m_childTemp);
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            environment.insert(it.key(), it.value());
        child.process.setProcessEnvironment(environment);
        child.process.setStandardOutputFile(child.output);
        child.process.setStandardErrorFile(child.output + u".err"_s);
        child.process.start(QCoreApplication::applicationFilePath(), {});
    }

    // Waits until the child has reported `count` finished writes (or has ended).
    static bool waitForReports(Child &child, int count)
    {
        QElapsedTimer waited;
        waited.start();
        while (readReports(child.output).size() < count) {
            if (child.process.state() == QProcess::NotRunning || waited.elapsed() > 120'000)
                return false;
            QThread::msleep(2);
        }
        return true;
    }

    static void kill(Child &child)
    {
        child.process.kill();
        child.process.waitForFinished(-1);
    }

    // The typical time between two reports of a writer left running for `writes` writes.
    qint64 typicalWriteMicroseconds(const QString &mode, int writes, const QHash<QString, QString> &extra = {})
    {
        Child child;
        startWriter(child, mode, -1, extra);
        const bool reported = waitForReports(child, writes + 1);
        kill(child);
        if (!reported)
            return -1;
        const QList<Report> reports = readReports(child.output);
        QList<qint64> gaps;
        for (qsizetype i = 1; i < reports.size(); ++i)
            gaps.append(reports[i].microseconds - reports[i - 1].microseconds);
        std::sort(gaps.begin(), gaps.end());
        return std::max<qint64>(gaps.value(gaps.size() / 2), 1);
    }

    // Kills the child at a random moment within `spanMicroseconds` after it starts writing.
    void killAtRandom(Child &child, qint64 spanMicroseconds)
    {
        QVERIFY2(waitForReports(child, 1), qPrintable(u"the writer never started: "_s + errorsOf(child)));
        QThread::usleep(quint64(m_random.bounded(spanMicroseconds)));
        kill(child);
        QVERIFY2(child.process.exitStatus() == QProcess::CrashExit, qPrintable(errorsOf(child)));
    }

    static QString errorsOf(const Child &child)
    {
        QFile file(child.output + u".err"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().right(2000)) : QString();
    }

    // The store as the next start of the program finds it: it opens, nothing was set aside, and SQLite
    // finds nothing wrong.
    void reopenStore()
    {
        PreferencesStore::resetForTesting();
        try {
            PreferencesStore::instance();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        } catch (...) {
            QFAIL("the store did not open");
        }
        QCOMPARE(asideFiles(), QStringList());
        QCOMPARE(integrityOf(storePath()), u"ok"_s);
    }

    TestHttpServer m_webhook;
    QTemporaryDir m_scratch;
    QString m_childTemp;
    std::unique_ptr<FakePlatformFacts> m_facts;
    QRandomGenerator m_random;
    QList<QString> m_cacheVersions;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        m_childTemp = m_scratch.filePath(u"tmp"_s);
        QVERIFY(QDir().mkpath(m_childTemp));
        m_facts = std::make_unique<FakePlatformFacts>();
        m_facts->exeDir = m_scratch.path();
        QFile env(m_scratch.filePath(u".env"_s));
        QVERIFY(env.open(QIODevice::WriteOnly));
        env.write(u"API_URL_PROD=\nDISCORD_WEBHOOK_ERRO=%1\n"_s.arg(m_webhook.url(u"/erro"_s).toString()).toUtf8());
        env.close();
        Environment::instance().load(m_scratch.path());

        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("kill moments drawn with seed %u", seed);
        m_random.seed(seed);

        for (int v = 0; v < CacheVersions; ++v) {
            const QByteArray text = cacheVersion(v);
            QFile file(m_scratch.filePath(u"version-%1.json"_s.arg(v)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(text), text.size());
            m_cacheVersions.append(QString::fromUtf8(text));
        }
        QCOMPARE(EventLists::fromJsonText(m_cacheVersions[0].toUtf8()).peopleCount(), People);
    }

    void init() { removeStoreFiles(); }

    void cleanup() { QVERIFY(WebhookReporter::waitForPending(5s)); }

    void cleanupTestCase() { removeStoreFiles(); }

    // Each kill finds every key at the generation being written or the one before, in write order, and
    // never behind a write the child had finished.
    void preferencesSurviveKills()
    {
        // A kill falls anywhere in the first two generations of all keys a writer writes.
        const qint64 generation = typicalWriteMicroseconds(u"preferences"_s, 50) * PreferenceKeyCount * 2;
        QVERIFY(generation > 0);
        qInfo("one generation of %d keys takes about %lld µs", PreferenceKeyCount, generation);
        removeStoreFiles();

        for (int run = 0; run < Kills; ++run) {
            Child child;
            startWriter(child, u"preferences"_s, run);
            killAtRandom(child, generation);
            if (QTest::currentTestFailed())
                return;

            reopenStore();
            if (QTest::currentTestFailed())
                return;
            const PreferencesStore &store = PreferencesStore::instance();
            QList<int> generations;
            for (int key = 0; key < PreferenceKeyCount; ++key) {
                const std::optional<QString> value = store.value(preferenceKey(key));
                if (!value) {
                    generations.append(0);
                    continue;
                }
                const std::optional<ParsedValue> parsed = parsePreferenceValue(*value);
                QVERIFY2(parsed && parsed->key == key,
                         qPrintable(u"run %1: key %2 holds a torn value: %3"_s.arg(run).arg(key).arg(value->left(80))));
                generations.append(parsed->generation);
            }
            // Written in key order, resumed where the last writer stopped: one generation, then the
            // one before it, and never behind a write a writer had finished.
            const int newest = generations.first();
            for (int key = 1; key < PreferenceKeyCount; ++key) {
                const bool inOrder = generations[key] <= generations[key - 1] && generations[key] >= newest - 1;
                QVERIFY2(inOrder,
                         qPrintable(u"run %1: generations out of order: %2"_s.arg(run).arg(numbers(generations))));
            }
            for (const Report &written : readReports(child.output)) {
                if (written.what != Starting)
                    QVERIFY2(generations.value(written.what) >= written.which,
                             qPrintable(
                                 u"run %1: key %2 lost generation %3"_s.arg(run).arg(written.what).arg(written.which)));
            }
        }
    }

    // Each kill finds the version that was last written whole or the one that was being written.
    void participantCacheSurvivesKills()
    {
        const QHash<QString, QString> fromFirst{{QString::fromLatin1(FirstVersionVariable), u"0"_s}};
        const qint64 write = typicalWriteMicroseconds(u"cache"_s, 3, fromFirst);
        QVERIFY(write > 0);
        qInfo("one write of the %d-person entry takes about %lld µs", People, write);
        removeStoreFiles();

        int stored = -1; // the version the store holds, -1 for none
        for (int run = 0; run < Kills; ++run) {
            Child child;
            const QHash<QString, QString> next{
                {QString::fromLatin1(FirstVersionVariable), QString::number((stored + 1) % CacheVersions)}};
            startWriter(child, u"cache"_s, run, next);
            killAtRandom(child, write);
            if (QTest::currentTestFailed())
                return;

            reopenStore();
            if (QTest::currentTestFailed())
                return;
            int done = stored;
            for (const Report &written : readReports(child.output)) {
                if (written.what != Starting)
                    done = written.which;
            }
            const std::optional<QByteArray> text = cachedListsText(CacheEventId);
            const std::optional<QString> value =
                text ? std::optional<QString>(QString::fromUtf8(*text)) : std::optional<QString>();
            stored = value ? int(m_cacheVersions.indexOf(*value)) : -1;
            const bool oldOrNew = (value && stored == (done + 1) % CacheVersions) || stored == done;
            QVERIFY2(
                oldOrNew && (!value || stored >= 0),
                qPrintable(
                    u"run %1: last version written whole %2, stored %3 (-1: none of them)"_s.arg(run).arg(done).arg(
                        value ? QString::number(stored) : u"nothing"_s)));
        }
        // What the program reads at the next opening.
        const std::optional<EventLists> lists = awaitTask(ParticipantCache::readLists(CacheEventId));
        QVERIFY(lists);
        QCOMPARE(lists->peopleCount(), People);
    }

    // A file damaged on disk under a big entry is moved aside untouched, reported, and the store starts
    // empty instead of crashing or half-loading it.
    void damagedStoreIsSetAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("file cut in half") << u"cut"_s;
        QTest::newRow("a page inside the big entry overwritten") << u"overwrite"_s;
        QTest::newRow("header zeroed") << u"header"_s;
    }

    void damagedStoreIsSetAside()
    {
        QFETCH(QString, damage);
        ParticipantCache::storeLists(PreferencesStore::instance().filePath(), CacheEventId, m_cacheVersions[1].toUtf8(),
                                     ParticipantCache::ListsForm);
        PreferencesStore::instance().setValue(preferenceKey(0), preferenceValue(1, 0));
        // Closing the last connection folds the journal into the file.
        PreferencesStore::resetForTesting();
        QVERIFY(!QFileInfo::exists(storePath() + u"-wal"_s));
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        QVERIFY(size > 4 * 1024 * 1024);
        if (damage == u"cut"_s) {
            QVERIFY(file.resize(size / 2));
        } else {
            QByteArray noise(damage == u"header"_s ? 100 : 4096, '\0');
            if (damage == u"overwrite"_s) {
                for (qsizetype i = 0; i < noise.size(); ++i)
                    noise[i] = char((i * 37 + 11) & 0xff);
            }
            QVERIFY(file.seek(damage == u"header"_s ? 0 : (size / 2 / 4096) * 4096));
            QCOMPARE(file.write(noise), noise.size());
        }
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray damaged = file.readAll();
        file.close();

        MessageCapture capture;
        PreferencesStore::resetForTesting();
        PreferencesStore &store = PreferencesStore::instance();
        QVERIFY(!ParticipantCache::contains(CacheEventId));
        QVERIFY(!store.contains(preferenceKey(0)));
        const QStringList reported = capture.lines().filter(u"[Preferences] Arquivo de preferências danificado ("_s);
        QCOMPARE(reported.size(), 1);
        // One line in the developer log, with the first few problems, not SQLite's thousands.
        QVERIFY2(!reported.first().contains(u'\n') && reported.first().size() < 1000, qPrintable(reported.first()));
        const QStringList aside = asideFiles();
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(storePath()).absoluteDir().filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        QTRY_VERIFY(reportTitles().contains(u"🔴 Preferências danificadas"_s));
        QCOMPARE(awaitTask(ParticipantCache::readLists(CacheEventId)), std::nullopt);

        // The fresh store takes the next entry.
        ParticipantCache::storeLists(store.filePath(), CacheEventId, m_cacheVersions[2].toUtf8(),
                                     ParticipantCache::ListsForm);
        PreferencesStore::resetForTesting();
        QCOMPARE(cachedListsText(CacheEventId), m_cacheVersions[2].toUtf8());
    }
};

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv(ChildModeVariable);
    if (!mode.isEmpty()) {
        // The writer works on the parent's store, not on the home this binary made for itself.
        qputenv("XDG_DATA_HOME", qgetenv(DataHomeVariable));
        QCoreApplication app(argc, argv);
        nowMicroseconds();
        return mode == "cache" ? runCacheWriter() : runPreferencesWriter();
    }
    QCoreApplication app(argc, argv);
    CrashSafetyTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "crashsafetytest.moc"
