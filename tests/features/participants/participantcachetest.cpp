#include "features/participants/cache/participantcache.h"
#include "awaittask.h"
#include "cachedlists.h"
#include "core/apperror.h"
#include "core/storage/preferencesstore.h"
#include "features/participants/cache/compactlists.h"
#include "features/participants/records/participantjson.h"
#include "listsjson.h"
#include "testenvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString EventId = u"ev-1"_s;

// Stored with spaces and line breaks, so any rewrite shows in the bytes.
QString pretty(const QByteArray &json)
{
    // Needs valid JSON: text that doesn't parse gives a null document and so an empty string.
    return QString::fromUtf8(QJsonDocument::fromJson(json).toJson(QJsonDocument::Indented));
}

// A missing member or an index out of range yields an undefined value at that step and an empty
// object at the end, never a crash.
QJsonObject entryAt(const QJsonObject &root, const QString &holders, int h, const QString &members, int m)
{
    return root[holders][u"nodes"_s][h][members][u"nodes"_s][m].toObject();
}

// The event's lists and the arrivals beside them, as the file holds them.
ParticipantCache::Stored storedInFile(const QString &eventId)
{
    return ParticipantCache::load(PreferencesStore::instance().filePath(), eventId)
        .value_or(ParticipantCache::Stored());
}

// Runs one statement on the store's file through a connection of its own.
bool execInFile(const QString &sql)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"raw"_s);
        db.setDatabaseName(PreferencesStore::instance().filePath());
        QSqlQuery query(db);
        done = db.open() && query.exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"raw"_s);
    return done;
}

// Two ids begin with abcdef12, one in the list and one as the second ticket entry, so prefix and
// whole-id matches can be told apart. One id is shorter than eight characters and one is a JSON
// number.
const QByteArray Lists = R"({
  "lists": {"nodes": [{"invitations": {"nodes": [
      {"id": "abcdef12-list-0000", "participant_name": "Lia", "arrived_at": null},
      {"id": "abc", "participant_name": "Curto", "arrived_at": null},
      {"id": 1234567890, "participant_name": "Número"}
  ]}, "id": "l1", "name": "Lista VIP", "share_link": "", "confirmed_count": 0, "participations_count": 3, "present_count": 0}]},
  "tickets": {"nodes": [{"participations": {"nodes": [
      {"id": "00000000-first", "participant_name": "Ana", "arrived_at": null},
      {"id": "abcdef12-ticket-000", "participant_name": "Téo", "arrived_at": null}
  ]}, "id": "t1", "name": "Pista", "share_link": "", "participations_count": 2, "present_count": 0}]},
  "ticket_purchases": {"nodes": []}
})";

// The same lists as this program writes them: every id a text.
QByteArray typedLists()
{
    // Works on a copy, because replace edits in place and Lists is const.
    return QByteArray(Lists).replace("1234567890", "\"1234567890\"");
}

// The ticket entry's id would match abcdef12, but its nodes is an object where a list is expected,
// so the search has to pass over it and go on to the lists.
const QByteArray BrokenTickets = R"({
  "lists": {"nodes": [{"invitations": {"nodes": [{"id": "abcdef12-list-0000", "arrived_at": null}]}}]},
  "tickets": {"nodes": [{"participations": {"nodes": {"id": "abcdef12-ticket-000"}}}]}
})";

int runWriterChild(const QString &path)
{
    // Two big versions of one entry, written one after the other until the parent kills this process.
    const QByteArray versions[] = {QByteArray(4'000'000, 'a'), QByteArray(4'000'000, 'b')};
    for (int i = 0;; ++i) {
        ParticipantCache::storeLists(path, u"torn"_s, versions[i % 2], ParticipantCache::ListsForm);
        std::printf("wrote %d\n", i);
        std::fflush(stdout);
    }
}

} // namespace

class ParticipantCacheTest : public QObject
{
    Q_OBJECT

    void store(const QString &text)
    {
        ParticipantCache::storeLists(PreferencesStore::instance().filePath(), EventId, text.toUtf8(),
                                     ParticipantCache::ListsForm);
    }

private Q_SLOTS:
    // QTest calls this before every data row too, so no row finds the entry stored by the one
    // before.
    void init() { PreferencesStore::instance().clear(); }

    // The rows spell out the matching rule: case is ignored, a whole id wins over a prefix, and
    // otherwise eight characters are compared, with tickets searched before lists.
    void updateEntry_data()
    {
        QTest::addColumn<QByteArray>("lists");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("holders"); // where the edited entry is; empty when nothing matches
        QTest::addColumn<int>("entry");
        QTest::addColumn<QJsonObject>("expected"); // members the edited entry then has

        const QJsonObject arrival{{u"arrived_at"_s, u"2024-03-09T22:30:00.000Z"_s}};
        // Both the second ticket entry and the first list entry begin with abcdef12; the ticket
        // entry wins.
        QTest::newRow("upper-case prefix, lower-case id, tickets first")
            << Lists << u"ABCDEF12"_s << arrival << u"tickets"_s << 1 << arrival;
        QTest::newRow("list member when no ticket matches")
            << Lists << u"00000000"_s << arrival << u"tickets"_s << 0 << arrival;
        // The whole identifier first: the list member, though a ticket holder earlier in the walk
        // shares its first eight characters.
        QTest::newRow("whole id of the second sharing a prefix")
            << Lists << u"ABCDEF12-LIST-0000"_s << arrival << u"lists"_s << 0 << arrival;
        // "abc" is the complete id of the second list entry, so it matches as a whole id although
        // it is too short for a prefix.
        QTest::newRow("id shorter than eight matches only itself")
            << Lists << u"abc"_s << arrival << u"lists"_s << 1 << arrival;
        // "abcdef1" begins two of the ids but equals none. The empty holders value makes the test
        // expect false and an untouched entry.
        QTest::newRow("seven characters are no prefix")
            << Lists << u"abcdef1"_s << arrival << u""_s << 0 << QJsonObject();
        QTest::newRow("no entry with the prefix") << Lists << u"ffffffff"_s << arrival << u""_s << 0 << QJsonObject();
        // The number has to become the text "1234567890" before its first eight characters are
        // compared. Qt's default format for a double would give 1.23457e+09, which doesn't match.
        QTest::newRow("number id read as text") << Lists << u"12345678"_s << arrival << u"lists"_s << 2 << arrival;
        // arrived_at is null before and after, so the name is the only visible change here. That
        // is why the count of changed entries below also looks at checkin_done_by_name.
        QTest::newRow("null writes null, other members kept")
            << Lists << u"abcdef12"_s
            << QJsonObject{{u"arrived_at"_s, QJsonValue::Null}, {u"checkin_done_by_name"_s, u"Ana"_s}} << u"tickets"_s
            << 1 << QJsonObject{{u"arrived_at"_s, QJsonValue::Null}, {u"checkin_done_by_name"_s, u"Ana"_s}};
        QTest::newRow("tickets whose nodes is not a list are skipped")
            << BrokenTickets << u"ABCDEF12"_s << arrival << u"lists"_s << 0 << arrival;
    }

    void updateEntry()
    {
        QFETCH(QByteArray, lists);
        QFETCH(QString, prefix);
        QFETCH(QJsonObject, fields);
        QFETCH(QString, holders);
        QFETCH(int, entry);
        QFETCH(QJsonObject, expected);

        const QString before = pretty(lists);
        store(before);
        QVERIFY(awaitTask(ParticipantCache::updateEntry(EventId, prefix, fields)));
        // A check-in writes its own small row: the lists' text is not written again.
        const ParticipantCache::Stored file = storedInFile(EventId);
        QCOMPARE(QString::fromUtf8(file.text), before);
        QCOMPARE(file.updates.size(), 1);

        const QJsonObject root = cachedListsJson(EventId).value_or(QJsonObject());
        const QJsonObject original = QJsonDocument::fromJson(lists).object();
        int changed = 0;
        for (const QString &h : {u"tickets"_s, u"lists"_s}) {
            const QString m = h == u"tickets"_s ? u"participations"_s : u"invitations"_s;
            const QJsonArray nodes = original[h][u"nodes"_s][0][m][u"nodes"_s].toArray();
            for (int i = 0; i < nodes.size(); ++i) {
                const QJsonObject now = entryAt(root, h, 0, m, i);
                const QJsonObject was = nodes.at(i).toObject();
                if (QDateTime::fromString(now[u"arrived_at"_s].toString(), Qt::ISODateWithMs)
                        != QDateTime::fromString(was[u"arrived_at"_s].toString(), Qt::ISODateWithMs)
                    || now[u"checkin_done_by_name"_s] != was[u"checkin_done_by_name"_s])
                    ++changed;
            }
        }
        // Exactly the named entry changed, or none when nobody matches.
        QCOMPARE(changed, holders.isEmpty() ? 0 : 1);
        if (holders.isEmpty())
            return;
        const QString members = holders == u"tickets"_s ? u"participations"_s : u"invitations"_s;
        const QJsonObject edited = entryAt(root, holders, 0, members, entry);
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            if (it.key() == u"arrived_at"_s && it.value().isString())
                QCOMPARE(QDateTime::fromString(edited[it.key()].toString(), Qt::ISODateWithMs),
                         QDateTime::fromString(it.value().toString(), Qt::ISODateWithMs));
            else
                QCOMPARE(edited[it.key()], it.value());
        }
    }

    // The holder's present count follows the entry, so lists shown from the cache count what they show.
    void arrivalAndUndoTextMoveEntryAndCount()
    {
        store(pretty(typedLists()));
        const QJsonObject arrival{{u"arrived_at"_s, u"2024-03-09T22:30:00.000Z"_s}};
        QVERIFY(awaitTask(ParticipantCache::updateEntry(EventId, u"abcdef12"_s, arrival)));
        std::optional<EventLists> lists = awaitTask(ParticipantCache::readLists(EventId));
        QVERIFY(lists->tickets[0].participations[1].isPresent());
        // Only the holder of the edited entry moves, from 0 to 1; the list that shares the prefix
        // stays at 0.
        QCOMPARE(lists->tickets[0].presentCount, 1);
        QCOMPARE(lists->lists[0].presentCount, 0);
        QVERIFY(awaitTask(ParticipantCache::updateEntry(EventId, u"abcdef12"_s, arrival))); // already there
        // The count follows changes of state, not calls: the second arrival matches again and
        // returns true, but the count stays at 1.
        QCOMPARE(awaitTask(ParticipantCache::readLists(EventId))->tickets[0].presentCount, 1);
        // The text "null" clears the arrival just as a JSON null would, and the count goes back
        // from 1 to 0.
        QVERIFY(awaitTask(ParticipantCache::updateEntry(EventId, u"abcdef12"_s, {{u"arrived_at"_s, u"null"_s}})));
        lists = awaitTask(ParticipantCache::readLists(EventId));
        QVERIFY(!lists->tickets[0].participations[1].isPresent());
        QCOMPARE(lists->tickets[0].presentCount, 0);

        // The whole id of the list member marks the list member, not the ticket holder before it
        // with the same first eight characters.
        QVERIFY(awaitTask(ParticipantCache::updateEntry(EventId, u"abcdef12-list-0000"_s, arrival)));
        lists = awaitTask(ParticipantCache::readLists(EventId));
        QVERIFY(lists->lists[0].invitations[0].isPresent());
        QVERIFY(!lists->tickets[0].participations[1].isPresent());
        QCOMPARE(lists->lists[0].presentCount, 1);
        QCOMPARE(lists->tickets[0].presentCount, 0);
    }

    void nothingStoredNothingWritten()
    {
        QVERIFY(!awaitTask(ParticipantCache::updateEntry(EventId, u"abcdef12"_s, {{u"arrived_at"_s, u"x"_s}})));
        QVERIFY(!ParticipantCache::contains(EventId));
        QVERIFY(storedInFile(EventId).updates.isEmpty());
        QCOMPARE(awaitTask(ParticipantCache::readLists(EventId)), std::nullopt);
        QCOMPARE(cachedListsJson(EventId), std::nullopt);
    }

    void burstOfUpdatesLandsWhole()
    {
        const EventLists lists = EventLists::fromJsonText(typedLists());
        // A write and the updates that follow it at once, none awaited before the next starts.
        std::vector<QCoro::Task<bool>> updates;
        auto write = ParticipantCache::write(EventId, lists);
        for (const QString &prefix : {u"00000000"_s, u"abcdef12"_s, u"12345678"_s, u"ffffffff"_s})
            updates.push_back(
                ParticipantCache::updateEntry(EventId, prefix, {{u"arrived_at"_s, u"2024-03-09T22:30:00Z"_s}}));
        awaitTask(std::move(write));
        QList<bool> matched;
        for (auto &update : updates)
            matched.append(awaitTask(std::move(update)));
        QCOMPARE(matched, (QList<bool>{true, true, true, true}));

        const EventLists after = *awaitTask(ParticipantCache::readLists(EventId));
        QVERIFY(after.tickets[0].participations[0].isPresent());
        QVERIFY(after.tickets[0].participations[1].isPresent());
        QVERIFY(after.lists[0].invitations[2].isPresent());
        QVERIFY(!after.lists[0].invitations[0].isPresent());
        QCOMPARE(after.peopleCount(), lists.peopleCount());
        QCOMPARE(eventListsOf(*cachedListsJson(EventId)), after);
        QCOMPARE(storedInFile(EventId).updates.size(), 4);
        // The backend's next lists replace the entry and the arrivals made before them.
        awaitTask(ParticipantCache::write(EventId, lists));
        QVERIFY(storedInFile(EventId).updates.isEmpty());
        QCOMPARE(*awaitTask(ParticipantCache::readLists(EventId)), lists);
    }

    void brokenEntryIsAnError()
    {
        store(u"{\"tickets\": 5}"_s);
        QVERIFY_THROWS_EXCEPTION(AppError, awaitTask(ParticipantCache::readLists(EventId)));
        store(u"não é JSON"_s);
        QVERIFY_THROWS_EXCEPTION(AppError, awaitTask(ParticipantCache::readLists(EventId)));
        QCOMPARE(cachedListsJson(EventId), std::nullopt);
        QVERIFY(awaitTask(ParticipantCache::updateEntry(EventId, u"abcdef12"_s, {{u"arrived_at"_s, u"x"_s}})));
        QVERIFY_THROWS_EXCEPTION(AppError, awaitTask(ParticipantCache::readLists(EventId)));
        QCOMPARE(storedInFile(EventId).text, "não é JSON");
    }

    // The realistic lists go in and come back whole, with the check-ins and undos made since read
    // into them as the page's own lists have them.
    void realisticListsRoundTrip()
    {
        QFile file(QStringLiteral(ORVO_TEST_DATA_DIR "/participants/eventlists.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const EventLists lists = EventLists::fromJsonText(file.readAll());
        QVERIFY(lists.peopleCount() > 10);
        awaitTask(ParticipantCache::write(EventId, lists));
        QCOMPARE(*awaitTask(ParticipantCache::readLists(EventId)), lists);

        EventLists expected = lists;
        const QString arrival = u"2024-03-09T22:30:00.000Z"_s;
        int marked = 0;
        const auto mark = [&](ParticipationEntry &entry, qint64 &presentCount) {
            const bool wasPresent = entry.isPresent();
            const QJsonObject fields{{u"arrived_at"_s, wasPresent ? u"null"_s : arrival}};
            QVERIFY(awaitTask(ParticipantCache::updateEntry(EventId, entry.id(), fields)));
            entry.setArrivedAt(wasPresent ? std::nullopt : ParticipantJson::lenientDate(arrival));
            presentCount += wasPresent ? -1 : 1;
            ++marked;
        };
        // The first two people of every ticket type and guest list: arrivals and undos both.
        for (TicketType &ticket : expected.tickets)
            for (qsizetype i = 0; i < std::min<qsizetype>(2, ticket.participations.size()); ++i)
                mark(ticket.participations[i], ticket.presentCount);
        for (GuestList &list : expected.lists)
            for (qsizetype i = 0; i < std::min<qsizetype>(2, list.invitations.size()); ++i)
                mark(list.invitations[i], list.presentCount);
        QVERIFY(marked >= 4);
        QCOMPARE(storedInFile(EventId).updates.size(), marked);
        QCOMPARE(*awaitTask(ParticipantCache::readLists(EventId)), expected);
        QCOMPARE(eventListsOf(*cachedListsJson(EventId)), expected);
    }

    // A door without a network for hours piles up arrivals: past a bound the worker folds them into
    // the lists' text, and what reads back is the same.
    void manyArrivalsFoldIntoTheText()
    {
        store(pretty(typedLists()));
        const QJsonObject arrival{{u"arrived_at"_s, u"2024-03-09T22:30:00.000Z"_s}};
        const QJsonObject undo{{u"arrived_at"_s, u"null"_s}};
        for (int i = 0; i < ParticipantCache::FoldAfter; ++i)
            QVERIFY(awaitTask(ParticipantCache::updateEntry(EventId, u"00000000-first"_s, i % 2 ? undo : arrival)));
        QCOMPARE(storedInFile(EventId).updates.size(), ParticipantCache::FoldAfter);
        const EventLists before = *awaitTask(ParticipantCache::readLists(EventId));
        QVERIFY(!before.tickets[0].participations[0].isPresent());

        QVERIFY(awaitTask(ParticipantCache::updateEntry(EventId, u"abcdef12-list-0000"_s, arrival)));
        const ParticipantCache::Stored file = storedInFile(EventId);
        QVERIFY(file.updates.isEmpty());
        // Folding writes the lists in the compact form, whatever form they were kept in.
        QCOMPARE(file.form, ParticipantCache::CompactForm);
        const EventLists folded = CompactLists::decode(file.text);
        QVERIFY(folded.lists[0].invitations[0].isPresent());
        QCOMPARE(folded.lists[0].presentCount, 1);
        QVERIFY(!folded.tickets[0].participations[0].isPresent());
        QCOMPARE(*awaitTask(ParticipantCache::readLists(EventId)), folded);
    }

    // Many arrivals are found through an index instead of a walk per arrival: both find the same
    // people, whole ids before prefixes, ticket holders before list members.
    void indexedFoldFindsWhatTheWalkFinds()
    {
        const QByteArray text = typedLists();
        const QJsonObject arrival{{u"arrived_at"_s, u"2024-03-09T22:30:00.000Z"_s}};
        QList<ParticipantCache::Update> updates;
        for (const QString &id :
             {u"ABCDEF12"_s, u"abcdef12-LIST-0000"_s, u"abc"_s, u"abcdef1"_s, u"ffffffff"_s, u"12345678"_s, u""_s})
            updates.append({id, arrival});
        updates.append({u"abc"_s, {{u"arrived_at"_s, u"null"_s}}});
        QList<bool> matched;
        const EventLists indexed = EventLists::fromJsonText(*ParticipantCache::editText(text, updates, &matched));
        QCOMPARE(matched, (QList<bool>{true, true, true, false, false, true, false, true}));
        // One update at a time never builds the index.
        EventLists walked = EventLists::fromJsonText(text);
        for (const ParticipantCache::Update &update : updates)
            walked = ParticipantCache::foldLists(walked.toJsonText(), {update});
        QCOMPARE(indexed, walked);
        QCOMPARE(ParticipantCache::foldLists(text, updates), walked);
        QVERIFY(walked.tickets[0].participations[1].isPresent());
        QVERIFY(walked.lists[0].invitations[0].isPresent());
        QVERIFY(!walked.lists[0].invitations[1].isPresent());
        QCOMPARE(walked.tickets[0].presentCount, 1);
        QCOMPARE(walked.lists[0].presentCount, 2);
    }

    // An entry an earlier version kept in the preferences table moves, unchanged, into the lists
    // table when the store opens; a row of a form this version does not know is dropped unread.
    void earlierEntriesMoveAndUnknownFormsGo()
    {
        const QString text = pretty(typedLists());
        QString quoted = text;
        quoted.replace(u'\'', u"''"_s);
        QVERIFY(execInFile(u"INSERT INTO preferences (key, value) VALUES ('cache_"_s + EventId + u"', '"_s + quoted
                           + u"')"_s));
        QVERIFY(execInFile(u"INSERT INTO participant_lists (event_id, form, lists) VALUES ('later', 3, x'7b7d')"_s));
        PreferencesStore::resetForTesting();
        QVERIFY(!PreferencesStore::instance().contains(u"cache_"_s + EventId));
        QVERIFY(ParticipantCache::contains(EventId));
        QCOMPARE(QString::fromUtf8(storedInFile(EventId).text), text);
        QCOMPARE(*awaitTask(ParticipantCache::readLists(EventId)), EventLists::fromJsonText(typedLists()));

        QVERIFY(!ParticipantCache::contains(u"later"_s));
        QCOMPARE(awaitTask(ParticipantCache::readLists(u"later"_s)), std::nullopt);
        QVERIFY(!ParticipantCache::load(PreferencesStore::instance().filePath(), u"later"_s));
        QVERIFY(!awaitTask(ParticipantCache::updateEntry(u"later"_s, u"abcdef12"_s, {{u"arrived_at"_s, u"x"_s}})));
    }

    // Signing out clears the caches with the rest.
    void clearingTheStoreClearsTheCaches()
    {
        store(pretty(typedLists()));
        QVERIFY(awaitTask(ParticipantCache::updateEntry(EventId, u"abcdef12"_s, {{u"arrived_at"_s, u"x"_s}})));
        PreferencesStore::instance().clear();
        QVERIFY(!ParticipantCache::contains(EventId));
        QVERIFY(!ParticipantCache::load(PreferencesStore::instance().filePath(), EventId));
        store(pretty(typedLists()));
        QVERIFY(storedInFile(EventId).updates.isEmpty());
    }

    void killedWriterLeavesOldOrNewEntry()
    {
        const QString path = PreferencesStore::instance().filePath();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ORVO_CACHE_WRITER"_s, path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        // Several whole writes first, so the kill lands in the middle of a later one.
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("wrote 3"), 60000);
        child.kill();
        QVERIFY(child.waitForFinished());

        const QByteArray value = storedInFile(u"torn"_s).text;
        QVERIFY(value == QByteArray(4'000'000, 'a') || value == QByteArray(4'000'000, 'b'));
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"integrity"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(u"PRAGMA integrity_check"_s) && query.next());
        QCOMPARE(query.value(0).toString(), u"ok"_s);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before qExec, otherwise the child would run the tests itself and start further
    // children.
    if (qEnvironmentVariableIsSet("ORVO_CACHE_WRITER"))
        return runWriterChild(qEnvironmentVariable("ORVO_CACHE_WRITER"));
    ParticipantCacheTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "participantcachetest.moc"
