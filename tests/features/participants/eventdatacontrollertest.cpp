#include "features/participants/eventdatacontroller.h"
#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "cachedlists.h"
#include "core/backend/graphqlgateway.h"
#include "core/storage/preferencesstore.h"
#include "emulatortest.h"
#include "features/participants/cache/participantcache.h"
#include "features/participants/participantsrepository.h"
#include "listsjson.h"
#include "testenvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Where one person is in the lists: whether present, and the present count of the holder.
struct Seen
{
    bool found = false;
    bool present = false;
    qint64 holderPresentCount = 0;
};

Seen seek(const EventLists &lists, const QString &id)
{
    // Ticket types are searched before guest lists and the first match wins. The count returned is
    // that of the one ticket type or list holding the person, not of the event.
    for (const TicketType &ticket : lists.tickets)
        for (const ParticipationEntry &entry : ticket.participations)
            if (entry.id() == id)
                return {true, entry.isPresent(), ticket.presentCount};
    for (const GuestList &list : lists.lists)
        for (const ParticipationEntry &entry : list.invitations)
            if (entry.id() == id)
                return {true, entry.isPresent(), list.presentCount};
    return {};
}

// Takes the event's stored lists out of the file, as if it had never been opened here.
void forgetCache(const QString &eventId)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"forget"_s);
        db.setDatabaseName(PreferencesStore::instance().filePath());
        QVERIFY(db.open());
        QSqlQuery query(db);
        query.prepare(u"DELETE FROM participant_lists WHERE event_id = ?"_s);
        query.addBindValue(eventId);
        QVERIFY(query.exec());
        db.close();
    }
    QSqlDatabase::removeDatabase(u"forget"_s);
    QVERIFY(!ParticipantCache::contains(eventId));
}

} // namespace

class EventDataControllerTest : public EmulatorTest
{
    Q_OBJECT

    QString mainEvent() { return m_emulator.fixture(u"mainEvent"_s); }

    // Sends the check-in straight to the gateway, past the controller and the repository, so
    // neither the cache nor the published lists learn of it. That is how another entrance looks
    // from here.
    void checkInElsewhere(const QString &participationId)
    {
        const QString document = u"mutation v2_check_in($id: String!, $event_id: String!) { "
                                 u"v2_check_in(input: {id: $id, event_id: $event_id}) { __typename } }"_s;
        QJsonObject variables{{u"id"_s, participationId}, {u"event_id"_s, mainEvent()}};
        const GraphQLResult result = awaitTask(DataSource(GraphQLGateway::Kind::Checkin).mutate(document, variables));
        QVERIFY(!result.hasException());
    }

    static constexpr qint64 ShortSpacingMs = 1500;

private Q_SLOTS:
    void initTestCase() { startEmulator(); }

    void init() { startSignedIn(); }
    void cleanup() { ParticipantsRepository::setReloadSpacingForTesting(0); }

    void firstOpenLoadsThenSecondOpenShowsCacheFirst()
    {
        QList<int> states;
        {
            EventDataController controller;
            connect(&controller, &EventDataController::participantsStateChanged, this,
                    [&] { states.append(controller.participantsState()); });
            controller.open(mainEvent());
            QTRY_COMPARE(controller.participantsState(), EventDataController::ParticipantsLoaded);
            QCOMPARE(states.first(), int(EventDataController::ParticipantsLoading));
            QTRY_COMPARE(controller.eventState(), EventDataController::EventDataLoaded);
            QVERIFY(controller.total() > 10);
            QCOMPARE(controller.absent(), controller.total() - controller.present());
            // The answer is in the cache, in memory and on disk.
            QTRY_VERIFY(ParticipantCache::contains(mainEvent()));
            QCOMPARE(eventListsOf(*cachedListsJson(mainEvent())), *controller.lists());
            QCOMPARE(m_emulator.requests(u"EventLists"_s).size(), 1);
            QCOMPARE(m_emulator.requests(u"EventLists"_s).first()[u"json"_s][u"variables"_s].toObject(),
                     (QJsonObject{{u"eventId"_s, mainEvent()}}));
            controller.dispose();
        }

        // Someone arrives at another entrance: the cache does not know yet, the backend does.
        const QString arriving = m_emulator.fixture(u"absentTicket"_s);
        checkInElsewhere(arriving);
        states.clear();
        QList<bool> published;
        EventListsObservable *observable = ParticipantsRepository::instance().observe(mainEvent());
        QObject listening; // ends the connection with this test, however it ends
        connect(observable, &EventListsObservable::changed, &listening,
                [&] { published.append(seek(*observable->value(), arriving).present); });
        EventDataController controller;
        connect(&controller, &EventDataController::participantsStateChanged, this,
                [&] { states.append(controller.participantsState()); });
        controller.open(mainEvent());
        QTRY_COMPARE(controller.participantsState(), EventDataController::ParticipantsLoaded);
        // Loaded at once from the cache, before the backend's answer.
        QCOMPARE(states.mid(0, 2),
                 (QList<int>{EventDataController::ParticipantsLoading, EventDataController::ParticipantsLoaded}));
        QVERIFY(!seek(*controller.lists(), arriving).present);
        QTRY_COMPARE(published, (QList<bool>{false, true})); // then the fresh one
        QTRY_VERIFY(seek(eventListsOf(cachedListsJson(mainEvent()).value_or(QJsonObject())), arriving).present);
    }

    void answerForAnEventNoLongerCurrentIsDropped()
    {
        const QString upcoming = m_emulator.fixture(u"upcomingEvent"_s);
        QVERIFY(m_emulator.injectFault(u"delay"_s, 1, {{u"ms"_s, 1500}, {u"operation"_s, u"EventLists"_s}}));
        ParticipantsRepository &repository = ParticipantsRepository::instance();
        const std::shared_ptr<EventLists> published = repository.observe(mainEvent())->value();
        QCoro::Task<std::shared_ptr<EventLists>> slow = repository.load(mainEvent());
        const std::shared_ptr<EventLists> other = awaitTask(repository.load(upcoming));
        QCOMPARE(repository.currentEventId(), upcoming);
        const std::shared_ptr<EventLists> late = awaitTask(std::move(slow));
        QVERIFY(late && late->peopleCount() > 0); // returned to its caller all the same
        QVERIFY(!ParticipantCache::contains(mainEvent()));
        QCOMPARE(repository.observe(mainEvent())->value(), published);
        QTRY_VERIFY(ParticipantCache::contains(upcoming));
        QCOMPARE(repository.observe(upcoming)->value(), other);
    }

    // A check-in's reload that waits for its turn goes with the last page of its event, and only then.
    void waitingReloadGoesWithTheLastPageOfTheEvent()
    {
        ParticipantsRepository &repository = ParticipantsRepository::instance();
        ParticipantsRepository::setReloadSpacingForTesting(ShortSpacingMs);
        auto older = std::make_unique<EventDataController>();
        older->open(mainEvent());
        QTRY_COMPARE(older->participantsState(), EventDataController::ParticipantsLoaded);
        EventDataController newer;
        newer.open(mainEvent());
        // Each opening asks the backend at once, however recent the last lists are.
        QTRY_COMPARE(m_emulator.requests(u"EventLists"_s).size(), 2);
        QTRY_VERIFY(ParticipantCache::contains(mainEvent()));

        // Lists this recent: the reload waits for its turn.
        repository.reload(mainEvent());
        QVERIFY(repository.reloading(mainEvent()));
        QCOMPARE(m_emulator.requests(u"EventLists"_s).size(), 2);
        // The older page of the same event goes: the newer one still wants the reload.
        older.reset();
        QVERIFY(repository.reloading(mainEvent()));
        QTRY_COMPARE_WITH_TIMEOUT(m_emulator.requests(u"EventLists"_s).size(), 3, 8000);
        QTRY_VERIFY(!repository.reloading(mainEvent()));

        // The last page goes: the waiting reload goes with it.
        repository.reload(mainEvent());
        QVERIFY(repository.reloading(mainEvent()));
        newer.dispose();
        QVERIFY(!repository.reloading(mainEvent()));
        QTest::qWait(ShortSpacingMs + 500); // past its turn: nothing is asked for
        QCOMPARE(m_emulator.requests(u"EventLists"_s).size(), 3);
    }

    // A reload waiting for its turn is dropped when the operator opens another event after it was
    // asked for, and runs at its turn when it was asked for with that other event already open.
    void waitingReloadFollowsTheOperator()
    {
        ParticipantsRepository &repository = ParticipantsRepository::instance();
        ParticipantsRepository::setReloadSpacingForTesting(ShortSpacingMs);
        const QString upcoming = m_emulator.fixture(u"upcomingEvent"_s);
        const auto asked = [&](const QString &eventId) {
            int count = 0;
            for (const QJsonValue &request : m_emulator.requests(u"EventLists"_s))
                count += request[u"json"_s][u"variables"_s][u"eventId"_s].toString() == eventId;
            return count;
        };
        awaitTask(repository.load(mainEvent()));
        QCOMPARE(asked(mainEvent()), 1);

        // Asked for, then the operator opens another event: the waiting reload goes at its turn.
        repository.reload(mainEvent());
        QVERIFY(repository.reloading(mainEvent()));
        awaitTask(repository.load(upcoming));
        QTRY_VERIFY_WITH_TIMEOUT(!repository.reloading(mainEvent()), 8000);
        QCOMPARE(asked(mainEvent()), 1);
        QCOMPARE(repository.currentEventId(), upcoming);

        // The other event is open when it is asked for: it runs at its turn.
        repository.reload(mainEvent());
        QVERIFY(repository.reloading(mainEvent()));
        QTRY_VERIFY_WITH_TIMEOUT(!repository.reloading(mainEvent()), 8000);
        QTRY_COMPARE(asked(mainEvent()), 2);
    }

    // With the page open, the check-ins' reloads never download on their own: the page's next
    // refresh downloads the lists and holds them all, and F5 downloads at once.
    void checkInReloadsJoinTheRefreshAndF5DownloadsAtOnce()
    {
        ParticipantsRepository &repository = ParticipantsRepository::instance();
        EventDataController controller;
        controller.open(mainEvent());
        QTRY_COMPARE(controller.participantsState(), EventDataController::ParticipantsLoaded);
        QTRY_VERIFY(ParticipantCache::contains(mainEvent()));
        QTRY_COMPARE(m_emulator.requests(u"EventLists"_s).size(), 1);

        // F5: at once, and it holds the check-ins asked for before it.
        repository.reload(mainEvent());
        repository.reload(mainEvent());
        QVERIFY(repository.reloading(mainEvent()));
        controller.reloadAll();
        QTRY_COMPARE(m_emulator.requests(u"EventLists"_s).size(), 2);
        QVERIFY(!repository.reloading(mainEvent()));

        // The refresh: the reloads asked for meanwhile take its download, and none of their own.
        controller.setRefreshInterval(1500);
        for (int i = 0; i < 3; ++i)
            repository.reload(mainEvent());
        QVERIFY(repository.reloading(mainEvent()));
        QTRY_VERIFY_WITH_TIMEOUT(!repository.reloading(mainEvent()), 8000);
        controller.dispose();
        QTRY_COMPARE(m_emulator.requests(u"EventLists"_s).size(), 3);
    }

    // A check-in answered while a download is under way may not be in it: its own download comes a
    // whole spacing after that one started, not after the last one that came back.
    void checkInDuringADownloadWaitsASpacingFromItsStart()
    {
        ParticipantsRepository &repository = ParticipantsRepository::instance();
        constexpr qint64 Spacing = 2000;
        ParticipantsRepository::setReloadSpacingForTesting(Spacing);
        awaitTask(repository.load(mainEvent()));
        QTRY_VERIFY(ParticipantCache::contains(mainEvent()));
        QTest::qWait(1200); // the last lists are a while old when the next download starts
        QVERIFY(m_emulator.injectFault(u"delay"_s, 1, {{u"ms"_s, 1500}, {u"operation"_s, u"EventLists"_s}}));
        QCoro::Task<std::shared_ptr<EventLists>> underWay = repository.fetch(mainEvent());
        repository.reload(mainEvent());
        awaitTask(std::move(underWay));
        QTRY_VERIFY_WITH_TIMEOUT(!repository.reloading(mainEvent()), 8000);
        const QJsonArray asked = m_emulator.requests(u"EventLists"_s);
        QCOMPARE(asked.size(), 3);
        const auto at = [&asked](int i) {
            return QDateTime::fromString(asked.at(i)[u"time"_s].toString(), Qt::ISODateWithMs);
        };
        // The emulator stamps a request when it has read it: allow for the way there.
        QVERIFY2(at(1).msecsTo(at(2)) >= Spacing - 100, qPrintable(QString::number(at(1).msecsTo(at(2)))));
    }

    // A download that started before a check-in (or an undo) here may come back without it: the page
    // and the cache keep it all the same. One that started after it has the backend's word.
    void listsFromBeforeALocalChangeKeepIt_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("check-in") << u"absentTicket"_s << true;
        QTest::newRow("undo") << u"presentTicket"_s << false;
    }

    void listsFromBeforeALocalChangeKeepIt()
    {
        QFETCH(QString, person);
        QFETCH(bool, arrives);
        const QString id = m_emulator.fixture(person);
        ParticipantsRepository &repository = ParticipantsRepository::instance();
        // A page of the event is open: without one, lists are cached and not kept.
        repository.pageOpened(mainEvent());
        const QString event = mainEvent();
        const auto closePage = qScopeGuard([&repository, event] { repository.pageClosed(event); });
        awaitTask(repository.load(mainEvent()));
        QTRY_VERIFY(ParticipantCache::contains(mainEvent()));
        const Seen before = seek(*repository.observe(mainEvent())->value(), id);
        QVERIFY(before.found);
        QCOMPARE(before.present, !arrives);

        // The backend never hears of this change: its lists say what they said before.
        QCoro::Task<std::shared_ptr<EventLists>> stale = repository.fetch(mainEvent());
        const std::optional<QDateTime> arrival =
            arrives ? std::optional(QDateTime::currentDateTimeUtc()) : std::optional<QDateTime>();
        const QJsonObject fields{
            {u"arrived_at"_s, arrives ? arrival->toString(Qt::ISODateWithMs).left(20) + u"000Z"_s : u"null"_s}};
        repository.noteLocalArrival(mainEvent(), id, arrival, fields);
        awaitTask(std::move(stale));
        QCOMPARE(m_emulator.requests(u"EventLists"_s).size(), 2);
        const Seen kept = seek(*repository.observe(mainEvent())->value(), id);
        QCOMPARE(kept.present, arrives);
        QCOMPARE(kept.holderPresentCount, before.holderPresentCount + (arrives ? 1 : -1));
        QTRY_COMPARE(seek(eventListsOf(cachedListsJson(mainEvent()).value_or(QJsonObject())), id).present, arrives);

        awaitTask(repository.fetch(mainEvent()));
        const Seen fresh = seek(*repository.observe(mainEvent())->value(), id);
        QCOMPARE(fresh.present, !arrives);
        QCOMPARE(fresh.holderPresentCount, before.holderPresentCount);
        QTRY_COMPARE(seek(eventListsOf(cachedListsJson(mainEvent()).value_or(QJsonObject())), id).present, !arrives);
    }

    // The big event's lists (100 000 people) come gzip-compressed, as a production server sends them:
    // they are read whole, and far fewer bytes travel than the lists hold.
    void readsACompressedAnswerOf100000People()
    {
        startSignedIn(u"big:100000"_s);
        QVERIFY(m_emulator.clearTraffic());
        const std::shared_ptr<EventLists> lists = awaitTask(ParticipantsRepository::instance().fetch(mainEvent()));
        QCOMPARE(lists->peopleCount(), 100000);
        const QJsonObject traffic = m_emulator.traffic();
        QVERIFY(traffic[u"compression"_s][u"gzip"_s].toBool());
        const QJsonArray asked = m_emulator.requests(u"EventLists"_s);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first()[u"headers"_s][u"accept-encoding"_s].toString().contains(u"gzip"_s),
                 qPrintable(asked.first()[u"headers"_s][u"accept-encoding"_s].toString()));
        const qint64 sent = traffic[u"answerBytesByOperation"_s][u"EventLists"_s].toInteger();
        const qint64 decoded = lists->toJsonText().size();
        QVERIFY2(sent > 0 && sent * 3 < decoded, qPrintable(u"%1 bytes sent for %2"_s.arg(sent).arg(decoded)));
    }

    void failingRefreshKeepsListAndCounts_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::newRow("refresh from the cache") << true;
        QTest::newRow("refresh without a cache") << false;
    }

    void failingRefreshKeepsListAndCounts()
    {
        QFETCH(bool, cached);
        EventDataController controller;
        controller.open(mainEvent());
        QTRY_COMPARE(controller.participantsState(), EventDataController::ParticipantsLoaded);
        QTRY_VERIFY(ParticipantCache::contains(mainEvent()));
        const std::shared_ptr<EventLists> shown = controller.lists();
        const int total = controller.total();
        const int present = controller.present();
        if (!cached)
            forgetCache(mainEvent());

        m_emulator.clearRequests();
        QVERIFY(m_emulator.injectFault(u"http500"_s, 100, {{u"operation"_s, u"EventLists"_s}}));
        QList<int> states;
        connect(&controller, &EventDataController::participantsStateChanged, this,
                [&] { states.append(controller.participantsState()); });
        controller.setRefreshInterval(50);
        QTRY_VERIFY(m_emulator.requests(u"EventLists"_s).size() >= 2);
        controller.dispose();
        QCOMPARE(controller.participantsState(), EventDataController::ParticipantsLoaded);
        QCOMPARE(*controller.lists(), *shown);
        QCOMPARE(controller.total(), total);
        QCOMPARE(controller.present(), present);
        // Never the loading or the error state on the way.
        QVERIFY(!states.contains(int(EventDataController::ParticipantsLoading)));
        QVERIFY(!states.contains(int(EventDataController::ParticipantsError)));
        QVERIFY(m_emulator.clearFaults());
    }

    // Lists the backend sends that cannot be read leave the shown lists as they are, and the page is
    // told once, not at every refresh; after an answer that reads, a new refusal is told again.
    void refusedListsAreToldOnce()
    {
        EventDataController controller;
        QList<OperatorMessage> told;
        connect(&controller, &EventDataController::message, this,
                [&told](const OperatorMessage &message) { told.append(message); });
        controller.open(mainEvent());
        QTRY_COMPARE(controller.participantsState(), EventDataController::ParticipantsLoaded);
        QTRY_VERIFY(ParticipantCache::contains(mainEvent()));
        const std::shared_ptr<EventLists> shown = controller.lists();

        m_emulator.clearRequests();
        QVERIFY(m_emulator.injectFault(u"wrongTypes"_s, 100, {{u"operation"_s, u"EventLists"_s}}));
        controller.setRefreshInterval(50);
        QTRY_VERIFY_WITH_TIMEOUT(m_emulator.requests(u"EventLists"_s).size() >= 4, 10000);
        QTRY_COMPARE(told.size(), 1);
        QCOMPARE(told.first().kind, OperatorMessage::Kind::WarningNotice);
        QVERIFY2(told.first().text.startsWith(u"Erro ao carregar participantes: Exception: Lista de participantes "
                                              u"inválida: "_s),
                 qPrintable(told.first().text));
        QCOMPARE(controller.participantsState(), EventDataController::ParticipantsLoaded);
        QCOMPARE(*controller.lists(), *shown);

        // An answer that reads, then the refusal again: told a second time.
        QVERIFY(m_emulator.clearFaults());
        const qsizetype before = m_emulator.requests(u"EventLists"_s).size();
        QTRY_VERIFY_WITH_TIMEOUT(m_emulator.requests(u"EventLists"_s).size() >= before + 2, 10000);
        QCOMPARE(told.size(), 1);
        QVERIFY(m_emulator.injectFault(u"wrongTypes"_s, 100, {{u"operation"_s, u"EventLists"_s}}));
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, 10000);
        controller.dispose();
        QVERIFY(m_emulator.clearFaults());
    }

    // A backend that sends counts below zero and past 32 bits (the hostile scenario: a ticket type
    // counting -31 people, -5 of them in, a list confirming 2^31): the lists are read, and the counts
    // take each count below zero as zero.
    void absurdCountsAreReadAndNeverSubtract()
    {
        startSignedIn(u"hostile"_s);
        const QJsonObject fixtures = m_emulator.fixtures().value(u"fixtures"_s).toObject();
        const QJsonObject expected = fixtures.value(u"absurdCounts"_s).toObject();
        QVERIFY(!expected.isEmpty());
        EventDataController controller;
        controller.open(mainEvent());
        QTRY_COMPARE_WITH_TIMEOUT(controller.participantsState(), EventDataController::ParticipantsLoaded, 20000);
        QCOMPARE(controller.eventState(), EventDataController::EventDataLoaded);
        QCOMPARE(controller.total(), qint64(expected.value(u"total"_s).toInteger()));
        QCOMPARE(controller.present(), qint64(expected.value(u"present"_s).toInteger()));
        QCOMPARE(controller.absent(), qint64(expected.value(u"absent"_s).toInteger()));
        const QString huge = fixtures[u"hugeTicketType"_s][u"id"_s].toString();
        bool seen = false;
        for (const TicketType &ticket : controller.lists()->tickets) {
            if (ticket.id != huge)
                continue;
            seen = true;
            QCOMPARE(ticket.name.size(), 4096);
            QCOMPARE(ticket.participations.size(), 3);
            QCOMPARE(ticket.participationsCount, 0);
            QCOMPARE(ticket.presentCount, 0);
        }
        QVERIFY(seen);
        bool confirmed = false;
        for (const GuestList &list : controller.lists()->lists)
            confirmed = confirmed || list.confirmedCount == (qint64(1) << 31);
        QVERIFY(confirmed);
        controller.dispose();
    }

    void checkinMovesTheCountsOnce()
    {
        EventDataController controller;
        controller.open(mainEvent());
        QTRY_COMPARE(controller.participantsState(), EventDataController::ParticipantsLoaded);
        QTRY_COMPARE(controller.eventState(), EventDataController::EventDataLoaded);
        // Let the background answer land first, so nothing replaces the lists under the test.
        QTRY_VERIFY(ParticipantCache::contains(mainEvent()));
        const QString person = m_emulator.fixture(u"absentTicket"_s);
        const Seen before = seek(*controller.lists(), person);
        QVERIFY(before.found && !before.present);
        const int present = controller.present();
        const int total = controller.total();

        QSignalSpy counts(&controller, &EventDataController::countsChanged);
        controller.applyLocalCheckin(person, u"2026-12-16T12:00:00.000-03:00"_s);
        Seen after = seek(*controller.lists(), person);
        QVERIFY(after.present);
        QCOMPARE(after.holderPresentCount, before.holderPresentCount + 1);
        QCOMPARE(controller.present(), present + 1);
        QCOMPARE(controller.total(), total);
        QVERIFY(!counts.isEmpty());

        controller.applyLocalCheckin(person, u"2026-12-16T12:01:00.000-03:00"_s); // already present
        QCOMPARE(seek(*controller.lists(), person).holderPresentCount, before.holderPresentCount + 1);
        QCOMPARE(controller.present(), present + 1);

        controller.applyLocalCheckin(person, std::nullopt); // undo
        after = seek(*controller.lists(), person);
        QVERIFY(!after.present);
        QCOMPARE(after.holderPresentCount, before.holderPresentCount);
        QCOMPARE(controller.present(), present);
        QCOMPARE(controller.absent(), total - present);
        controller.dispose();
    }

    // F5 leaves the loaded event as it is until the new answer, or the failure, replaces it.
    void reloadKeepsTheEventUntilItsAnswer_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("ending");
        QTest::newRow("answered") << u"delay"_s << int(EventDataController::EventDataLoaded);
        QTest::newRow("refused") << u"graphqlError"_s << int(EventDataController::EventDataError);
    }
    void reloadKeepsTheEventUntilItsAnswer()
    {
        QFETCH(QString, fault);
        QFETCH(int, ending);
        EventDataController controller;
        controller.open(mainEvent());
        QTRY_COMPARE(controller.eventState(), EventDataController::EventDataLoaded);
        QTRY_COMPARE(controller.participantsState(), EventDataController::ParticipantsLoaded);
        QList<int> states;
        connect(&controller, &EventDataController::eventStateChanged, this,
                [&] { states.append(controller.eventState()); });
        QJsonObject extra{{u"operation"_s, u"EventData"_s}};
        if (fault == u"delay"_s)
            extra.insert(u"ms"_s, 400);
        QVERIFY(m_emulator.injectFault(fault, 1, extra));
        const qsizetype asked = m_emulator.requests(u"EventData"_s).size();
        controller.reloadAll();
        QCOMPARE(controller.eventState(), EventDataController::EventDataLoaded);
        QVERIFY(controller.eventData().has_value());
        QTRY_COMPARE(states, QList<int>{ending});
        QCOMPARE(m_emulator.requests(u"EventData"_s).size(), asked + 1);
        QCOMPARE(controller.eventData().has_value(), ending == EventDataController::EventDataLoaded);
        controller.dispose();
    }

    // The lists of an event leave memory with its last page: an answer still on its way is cached,
    // not kept, and a page opened again starts from the cache.
    void listsGoWithTheLastPageOfTheEvent()
    {
        ParticipantsRepository &repository = ParticipantsRepository::instance();
        EventListsObservable *observable = repository.observe(mainEvent());
        auto page = std::make_unique<EventDataController>();
        page->open(mainEvent());
        QTRY_COMPARE(page->participantsState(), EventDataController::ParticipantsLoaded);
        QTRY_VERIFY(ParticipantCache::contains(mainEvent()));
        QTRY_VERIFY(!repository.reloading(mainEvent()));
        const std::weak_ptr<EventLists> shown = observable->value();
        QVERIFY(!shown.expired());

        const QString arriving = m_emulator.fixture(u"absentTicket"_s);
        checkInElsewhere(arriving);
        QVERIFY(m_emulator.injectFault(u"delay"_s, 1, {{u"ms"_s, 600}, {u"operation"_s, u"EventLists"_s}}));
        const qsizetype asked = m_emulator.requests(u"EventLists"_s).size();
        // A check-in's reload at a short turn, so that it is under way when the page goes.
        ParticipantsRepository::setReloadSpacingForTesting(300);
        repository.reload(mainEvent());
        QTRY_COMPARE(m_emulator.requests(u"EventLists"_s).size(), asked + 1);
        page.reset();
        QVERIFY(!observable->value());
        QTRY_VERIFY(shown.expired());
        QTRY_VERIFY_WITH_TIMEOUT(!repository.reloading(mainEvent()), 8000);
        QVERIFY(!observable->value());
        QTRY_VERIFY(seek(eventListsOf(cachedListsJson(mainEvent()).value_or(QJsonObject())), arriving).present);

        EventDataController again;
        QSignalSpy published(observable, &EventListsObservable::changed);
        again.open(mainEvent());
        QVERIFY(published.wait());
        QVERIFY(seek(*observable->value(), arriving).present);
        QTRY_COMPARE(again.participantsState(), EventDataController::ParticipantsLoaded);
        QCOMPARE(again.lists(), observable->value());
        again.dispose();
    }

    void eventDataFailureShowsThePrintedError()
    {
        // Only the EventData operation fails, and only once, so the lists still load. The two
        // states are independent of each other.
        QVERIFY(m_emulator.injectFault(u"http500"_s, 1, {{u"operation"_s, u"EventData"_s}}));
        EventDataController controller;
        controller.open(mainEvent());
        QTRY_COMPARE(controller.eventState(), EventDataController::EventDataError);
        // The "Exception: " prefix is part of the text shown, so changing how errors are printed
        // changes what the operator reads.
        QCOMPARE(controller.eventErrorMessage(), u"Exception: Falha de conexão. Verifique sua internet."_s);
        // The counts then come from the lists.
        QTRY_COMPARE(controller.participantsState(), EventDataController::ParticipantsLoaded);
        QTRY_VERIFY(controller.total() > 10);
        controller.dispose();
    }

    void unknownEventIsAnError()
    {
        EventDataController controller;
        controller.open(u"00000000-0000-4000-8000-00000000dead"_s);
        QTRY_COMPARE(controller.eventState(), EventDataController::EventDataError);
        QTRY_COMPARE(controller.participantsState(), EventDataController::ParticipantsError);
        // Only the start of the message is fixed here; what follows depends on the error that came
        // back.
        QVERIFY2(controller.participantsErrorMessage().startsWith(u"Erro ao carregar participantes: Exception: "_s),
                 qPrintable(controller.participantsErrorMessage()));
        controller.dispose();
    }

    void eventDataSummaries()
    {
        const EventData data = EventData::fromJson(QJsonObject{{u"name"_s, u"Sem ingressos"_s}});
        // Without a tickets member there is no value at all, which is not the same as an empty
        // list of tickets.
        QCOMPARE(data.tickets, std::nullopt);
        const EventData counted = EventData::fromJson(QJsonDocument::fromJson(R"({"lists":{"nodes":[
            {"confirmed_count":3,"participations_count":5,"present_count":2},
            {"confirmed_count":null,"participations_count":100,"present_count":50}]},
            "tickets":{"nodes":[{"participations_count":10,"present_count":null},{"confirmed_count":1,"participations_count":7}]}})")
                                                          .object());
        // The flag follows confirmed_count, not the place of the node: the first list node has 3
        // and counts as a list, the second has null and does not, and the second ticket node has 1
        // and counts as a list although it stands under tickets.
        QVERIFY(counted.lists->at(0).isList);
        QVERIFY(!counted.lists->at(1).isList);
        QVERIFY(counted.tickets->at(1).isList);
    }
};

QTEST_GUILESS_MAIN(EventDataControllerTest)
#include "eventdatacontrollertest.moc"
