/*
 * Drives the participant panel and the guests view against the backend emulator, checking the
 * texts they show, the requests they send and how their actions move the event's present count.
 * Before a test runs, an EventDataController is opened on the main event; panelFor hands it to the
 * panels, so a panel's action and the lists' own reload work on the same count. Counting tests
 * either record the published values around one action with watchPresent, or delay the panel's
 * answer so that the lists' reload lands first. Label prints go into a list of the test through a
 * replaced print starter. The text tests need no backend answer and work on JSON nodes alone.
 */
#include "awaittask.h"
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/storage/offlineswitch.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "emulatortest.h"
#include "features/checkin/guestscheckincontroller.h"
#include "features/checkin/offlinequeue.h"
#include "features/checkin/participantdetailscontroller.h"
#include "features/participants/cache/cacheworker.h"
#include "features/participants/eventdatacontroller.h"
#include "features/participants/participantsrepository.h"
#include "saopaulotime.h"
#include "testenvironment.h"
#include "ui/dialogs.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One call of the label print starter, kept so that a test can count the prints and see what each
// was asked to carry.
struct Print
{
    QString participationId;
    // True when the print was asked for someone from the event's lists, false for a ticket holder.
    bool fromLists = false;
    LabelOverrides overrides;
};

} // namespace

// QtTest runs init() and cleanup() around each data row, not just around each test function, so
// every row gets a newly opened event.
class ParticipantDetailsTest : public EmulatorTest
{
    Q_OBJECT

    static constexpr qint64 ReloadTurnMs = 300;

    // Panels hold this as a raw pointer, so it has to outlive them. They are locals of the tests
    // and are gone by the time cleanup() destroys it.
    std::unique_ptr<EventDataController> m_eventData;

    // The present count as published, from now until the panel's action ends. The lists' own reloads
    // may recount in between; the panel's move is the last thing the action does.
    std::shared_ptr<QList<qint64>> watchPresent(ParticipantDetailsController *panel)
    {
        // The count before the action goes in first, as the baseline for verifyMovedOnce. The list
        // is shared because the connected lambda goes on appending after this method has returned.
        auto seen = std::make_shared<QList<qint64>>(QList<qint64>{m_eventData->present()});
        // The handle lives on the heap because the second lambda needs it after this method has
        // returned, to end the first connection.
        auto watching = std::make_shared<QMetaObject::Connection>();
        *watching = connect(m_eventData.get(), &EventDataController::countsChanged, panel,
                            [this, seen] { seen->append(m_eventData->present()); });
        // Single shot: one watch covers one action. A second action on the same panel needs a new
        // call of watchPresent, made before the action starts.
        connect(
            panel, &ParticipantDetailsController::actionFinished, panel, [watching] { disconnect(*watching); },
            Qt::SingleShotConnection);
        return seen;
    }

    // The count ends one away from where it stood before the action (kept within 0 and the total),
    // however the panel's move and the lists' own reload after the action interleave: the arrival is
    // counted once, never twice.
    void verifyMovedOnce(const QList<qint64> &seen, int delta)
    {
        // The first entry is the baseline, so it takes a second one to show that the count was
        // published at all.
        QVERIFY2(seen.size() >= 2, "the present count was not published");
        // The limits matter at the ends: with 50 people and all 50 present, a delta of +1 still
        // expects 50; with nobody present, -1 expects 0.
        const qint64 expected = std::clamp<qint64>(seen.first() + delta, 0, m_eventData->total());
        QTRY_COMPARE(m_eventData->present(), expected);
        // The comparison above can pass before a late recount has landed. Waiting for an empty job
        // on the cache worker and then delivering the pending events gives such a recount its
        // chance, and the plain comparison below would show a second move.
        CacheWorker::instance().run([] {}).waitForFinished();
        QCoreApplication::processEvents();
        QCOMPARE(m_eventData->present(), expected);
    }

    // The panel comes back set up but not loaded; the caller awaits loadTask(). The print starter
    // keeps the `prints` pointer, so the list must outlive the panel: declare it before the panel,
    // as locals are destroyed in reverse order.
    std::unique_ptr<ParticipantDetailsController> panelFor(const QString &id, bool fromLists, QList<Print> *prints)
    {
        auto panel = std::make_unique<ParticipantDetailsController>();
        panel->setParticipationId(id);
        panel->setFromLists(fromLists);
        panel->setEventData(m_eventData.get());
        panel->setLabelPrintStarter([prints](const QString &participationId, bool lists, const LabelOverrides &o) {
            prints->append({participationId, lists, o});
        });
        return panel;
    }

private Q_SLOTS:
    void initTestCase() { startEmulator(); }

    void init()
    {
        // Signing in comes before the event is opened below, since opening it asks the backend.
        startSignedIn();
        // A check-in's reload comes at its turn, a minute after the last lists in the program; a short
        // turn lets these tests see it.
        ParticipantsRepository::setReloadSpacingForTesting(ReloadTurnMs);
        // The panel's actions run with the event's lists kept away, so the reload every check-in
        // starts leaves the counts alone as far as it can.
        const bool listsAway = QByteArray(QTest::currentTestFunction()).contains("CheckIn");
        // The fault has to be in place before open(), which already asks for the lists. The high
        // count keeps it in force for the reloads that follow as well.
        if (listsAway)
            QVERIFY(m_emulator.injectFault(u"http500"_s, 1000, {{u"operation"_s, u"EventLists"_s}}));
        m_eventData = std::make_unique<EventDataController>();
        m_eventData->open(fixture(u"mainEvent"_s));
        // The event and its participants have separate states: the event must load even when its
        // lists are made to fail.
        QTRY_COMPARE(m_eventData->eventState(), EventDataController::EventDataLoaded);
        QTRY_COMPARE(m_eventData->participantsState(),
                     listsAway ? EventDataController::ParticipantsError : EventDataController::ParticipantsLoaded);
        // A total above zero is needed in both cases, because the count is kept within 0 and the
        // total and could not move otherwise.
        QTRY_VERIFY(m_eventData->total() > 0);
        // Drops the requests made by opening the event, so that a test which waits for an
        // EventLists request sees one caused by its own action.
        QVERIFY(m_emulator.clearRequests());
    }

    void cleanup()
    {
        // The spacing is set through a static function and would carry over into whatever runs
        // next.
        ParticipantsRepository::setReloadSpacingForTesting(0);
        if (m_eventData)
            m_eventData->dispose();
        // Destroyed only after dispose(), and before the next init() builds a new one.
        m_eventData.reset();
        // Faults stay in the emulator until used up or cleared. Those left from init() would
        // otherwise fail the lists of the next test.
        QVERIFY(m_emulator.clearFaults());
    }

    // What the panel draws for each shape of participant.
    void blocksFollowTheParticipant_data()
    {
        // Rows stream their values in this order: the input node and fromLists, then four flags
        // for the blocks shown, then four texts. The flags are all bool, so two swapped ones would
        // still compile.
        QTest::addColumn<QJsonObject>("node");
        QTest::addColumn<bool>("fromLists");
        QTest::addColumn<bool>("ticketNumbers");
        QTest::addColumn<bool>("checkinDetails");
        QTest::addColumn<bool>("guests");
        QTest::addColumn<bool>("buyer");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("emailText");
        QTest::addColumn<QString>("ticketNumber");
        QTest::addColumn<QString>("orderNumber");

        // The initials expected from this name are MD, not MS: they come from the first two words,
        // and "da" counts as a word.
        const QJsonObject plain{{u"id"_s, u"p1"_s}, {u"participant_name"_s, u"maria da silva"_s}};
        // Takes the node by value, so `plain` and `checked` stay as they are for the next row. A
        // key already in the node is replaced.
        const auto with = [](QJsonObject node, const QJsonObject &more) {
            for (auto it = more.begin(); it != more.end(); ++it)
                node.insert(it.key(), it.value());
            return node;
        };
        // What a finished check-in adds to a node. Rows built on it expect the check-in details to
        // show.
        const QJsonObject checked{{u"checkin_done_by_id"_s, u"u9"_s}, {u"arrived_at"_s, u"2026-12-16T18:05:00Z"_s}};

        QTest::newRow("ticket, pending, nothing more") << plain << false << true << false << false << false << u"MD"_s
                                                       << u"-"_s << u"Não disponível"_s << u"Não disponível"_s;
        // short_id is only put in capitals, ab12c to AB12C, while the order id is also shortened:
        // f00dcafe-1234 shows as F00DCAFE.
        QTest::newRow("ticket, checked in, with buyer and numbers")
            << with(with(plain, checked),
                    {{u"buyer_name"_s, u"João"_s},
                     {u"participant_email"_s, u"m@x.com"_s},
                     {u"short_id"_s, u"ab12c"_s},
                     {u"order_id"_s, u"f00dcafe-1234"_s}})
            << false << true << true << false << true << u"MD"_s << u"m@x.com"_s << u"AB12C"_s << u"F00DCAFE"_s;
        QTest::newRow("short order id shown whole")
            << with(plain, {{u"order_id"_s, u"abcde"_s}}) << false << true << false << false << false << u"MD"_s
            << u"-"_s << u"Não disponível"_s << u"ABCDE"_s;
        // For someone from the lists the ticket numbers are hidden, yet their texts are still
        // filled in. Two guest ids bring up the guests block.
        QTest::newRow("list, checked in, with guests") << with(with(plain, checked),
                                                               {{u"plus_ones_ids"_s, QJsonArray{u"g1"_s, u"g2"_s}},
                                                                {u"plus_ones_count"_s, 2},
                                                                {u"plus_ones_present_count"_s, 1}})
                                                       << true << false << true << true << false << u"MD"_s << u"-"_s
                                                       << u"Não disponível"_s << u"Não disponível"_s;
        // Empty buyer texts count as no buyer, and an empty array of guest ids as no guests, just
        // as if the keys were missing.
        QTest::newRow("list, pending, empty buyer texts, no guests")
            << with(plain, {{u"buyer_name"_s, u""_s}, {u"buyer_email"_s, u""_s}, {u"plus_ones_ids"_s, QJsonArray()}})
            << true << false << false << false << false << u"MD"_s << u"-"_s << u"Não disponível"_s
            << u"Não disponível"_s;
        // A buyer e-mail alone is enough for the buyer block, but it is not borrowed for the
        // participant, whose empty e-mail still shows as a dash.
        QTest::newRow("empty e-mail, buyer e-mail only")
            << with(plain, {{u"participant_email"_s, u""_s}, {u"buyer_email"_s, u"b@x.com"_s}}) << false << true
            << false << false << true << u"MD"_s << u"-"_s << u"Não disponível"_s << u"Não disponível"_s;
    }

    void blocksFollowTheParticipant()
    {
        QFETCH(QJsonObject, node);
        QFETCH(bool, fromLists);
        // describe() needs just the participant and the flag, so neither a panel nor an emulator
        // answer is involved.
        const ParticipantDetailsView view = ParticipantDetailsView::describe(Participant::fromJson(node), fromLists);
        QTEST(view.showTicketNumbers, "ticketNumbers");
        // Column names and fields differ here: `checked` is held against checkinDetails,
        // showGuests against guests.
        QTEST(view.checked, "checkinDetails");
        QTEST(view.showGuests, "guests");
        QTEST(view.showBuyer, "buyer");
        QTEST(view.initials, "initials");
        QTEST(view.emailText, "emailText");
        QTEST(view.ticketNumber, "ticketNumber");
        QTEST(view.orderNumber, "orderNumber");
    }

    void texts()
    {
        const Participant full =
            Participant::fromJson(QJsonObject{{u"id"_s, u"p1"_s},
                                              {u"participant_name"_s, u"Ana Lima"_s},
                                              {u"participant_email"_s, u"ana@x.com"_s},
                                              {u"participant_phone_number"_s, u"+55 11 9999"_s},
                                              {u"participant_birthday"_s, u"1990-02-03"_s},
                                              {u"participant_address"_s, QJsonObject{{u"one_line"_s, u"Rua A, 1"_s}}},
                                              {u"checkin_done_by_id"_s, u"u1"_s},
                                              {u"arrived_at"_s, u"2026-12-16T18:05:00Z"_s},
                                              {u"checkin_done_by_email"_s, u"porteiro@x.com"_s},
                                              {u"buyer_name"_s, u"Rui"_s}});
        const ParticipantDetailsView view = ParticipantDetailsView::describe(full, false);
        // São Paulo is three hours behind UTC.
        QCOMPARE(view.arrivedText, u"16/12/2026 às 15:05"_s);
        // The node has the e-mail of whoever did the check-in but not the name. Each falls back by
        // itself; the e-mail does not take the place of the name.
        QCOMPARE(view.checkedByName, u"Não disponível"_s);
        QCOMPARE(view.checkedByEmail, QVariant(u"porteiro@x.com"_s));
        QCOMPARE(view.participantName, QVariant(u"Ana Lima"_s));
        QCOMPARE(view.participantEmail, QVariant(u"ana@x.com"_s));
        QCOMPARE(view.buyerName, u"Rui"_s);
        QCOMPARE(view.buyerEmail, u"Não disponível"_s);
        QCOMPARE(view.formEmail, QVariant(u"ana@x.com"_s));
        QCOMPARE(view.formPhone, QVariant(u"+55 11 9999"_s));
        QCOMPARE(view.formCpf, QVariant()); // no line
        QCOMPARE(view.formDocument, QVariant());
        // The backend's year-first date is turned round: 1990-02-03 becomes 03/02/1990.
        QCOMPARE(view.formBirthday, QVariant(u"03/02/1990"_s));
        QCOMPARE(view.formAddress, QVariant(u"Rua A, 1"_s));

        // Values that are there but unusable. A text that is no date gives "Data inválida", so the
        // operator sees that something was entered, whereas an absent value drops the line.
        const Participant odd = Participant::fromJson(QJsonObject{{u"id"_s, u"p2"_s},
                                                                  {u"participant_name"_s, u""_s},
                                                                  {u"arrived_at"_s, u"ontem"_s},
                                                                  {u"checkin_done_by_id"_s, u"u1"_s},
                                                                  {u"participant_birthday"_s, u"x"_s}});
        const ParticipantDetailsView oddView = ParticipantDetailsView::describe(odd, true);
        QCOMPARE(oddView.arrivedText, u"Data inválida"_s);
        QCOMPARE(oddView.participantName, QVariant()); // an empty name has no line
        QCOMPARE(oddView.participantEmail, QVariant());
        QCOMPARE(oddView.formEmail, QVariant());
        QCOMPARE(oddView.formBirthday, QVariant(u"Data inválida"_s));
    }

    void initials_data()
    {
        QTest::addColumn<QJsonObject>("node");
        QTest::addColumn<QString>("initials");
        const auto named = [](const QString &name) {
            return QJsonObject{{u"id"_s, u"p"_s}, {u"participant_name"_s, name}};
        };
        // Two letters at most, from the first two words: joão pereira santos gives JP, in
        // capitals, and the third word is left out.
        QTest::newRow("two words") << named(u"joão pereira santos"_s) << u"JP"_s;
        QTest::newRow("one word") << named(u"Madonna"_s) << u"M"_s;
        QTest::newRow("empty") << named(u""_s) << u"N/A"_s;
        // Splitting at each single space would give empty words here; they must not use up one of
        // the two letters.
        QTest::newRow("leading and double spaces skipped") << named(u"  ana  beatriz"_s) << u"AB"_s;
        QTest::newRow("spaces only") << named(u"   "_s) << u"N/A"_s;
        // U+00A0 separates words like an ordinary space, also at the start of the name.
        QTest::newRow("no-break space between") << named(u"\u00A0ana\u00A0beatriz"_s) << u"AB"_s;
        QJsonObject avatar = named(u"Ana Lima"_s);
        avatar.insert(u"avatar"_s, u"zeta.png"_s);
        // An avatar text wins over the name and gives one letter: zeta.png gives Z although Ana
        // Lima would give AL.
        QTest::newRow("avatar text first") << avatar << u"Z"_s;
    }

    void initials()
    {
        QFETCH(QJsonObject, node);
        QTEST(ParticipantDetailsView::initialsOf(Participant::fromJson(node)), "initials");
    }

    // Steps past both ends. With a total of 10, adding 15 stops at 10, taking away 1 gives 9, and
    // taking away 15 stops at 0. The absent count is the rest each time: 0, 1 and 10.
    void presentCountStaysWithinZeroAndTotal()
    {
        const int total = m_eventData->total();
        QVERIFY(total > 0);
        QSignalSpy published(m_eventData.get(), &EventDataController::countsChanged);
        m_eventData->adjustPresentCount(total + 5);
        QCOMPARE(m_eventData->present(), total);
        QCOMPARE(m_eventData->absent(), 0);
        // Going down from the total by one shows that the surplus was dropped: had the count
        // remembered the 5 above the total, this step would still show everybody present.
        m_eventData->adjustPresentCount(-1);
        QCOMPARE(m_eventData->present(), total - 1);
        QCOMPARE(m_eventData->absent(), 1);
        m_eventData->adjustPresentCount(-(total + 5));
        QCOMPARE(m_eventData->present(), 0);
        QCOMPARE(m_eventData->absent(), total);
        QCOMPARE(m_eventData->total(), total);
        // One publication for each of the three calls, including those that were cut at a limit.
        QCOMPARE(published.size(), 3);
    }

    void loadFailuresAreShown_data()
    {
        QTest::addColumn<QString>("participation");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("offlineOn");
        QTest::addColumn<QString>("errorStart"); // empty: the card of the kept lists
        // The operator's message, never the technical account of the failure.
        QTest::newRow("backend fails, check-in offline off")
            << u"absentTicket"_s << u"http500"_s << false << u"Falha de conexão. Verifique sua internet."_s;
        // An empty errorStart sends the test down its other branch, where a loaded card is
        // expected in place of an error.
        QTest::newRow("backend fails: the kept lists' card") << u"absentTicket"_s << u"http500"_s << true << QString();
        // The one row without a fault: the backend does answer, and its own message is what the
        // operator sees.
        QTest::newRow("unknown participation")
            << u"00000000-dead-4bee-8000-000000000000"_s << QString() << true << u"One or more nodes were not found"_s;
    }

    void loadFailuresAreShown()
    {
        QFETCH(QString, participation);
        QFETCH(QString, fault);
        QFETCH(bool, offlineOn);
        QFETCH(QString, errorStart);
        // Set before the panel loads, because it decides between the error and the kept lists'
        // card.
        OfflineSwitch::set(offlineOn);
        // The column holds either a fixture name or a plain id. The all-purpose id of the last row
        // is no fixture name, so the lookup comes back empty and the text itself is used.
        const QString id = fixture(participation).isEmpty() ? participation : fixture(participation);
        // A single fault, limited to the details query, so the lists loaded in init() stay usable
        // for the card.
        if (!fault.isEmpty())
            QVERIFY(m_emulator.injectFault(fault, 1, {{u"operation"_s, u"InvitationDetails"_s}}));
        QList<Print> prints;
        auto panel = panelFor(id, false, &prints);
        awaitTask(panel->loadTask());
        if (errorStart.isEmpty()) {
            // The card must show the name held in the event's lists, as the details query has
            // failed.
            const std::optional<ListedParticipation> listed = m_eventData->lists()->find(id);
            QVERIFY(listed);
            QCOMPARE(panel->state(), ParticipantDetailsController::Loaded);
            QCOMPARE(panel->details().name, listed->entry->participantName());
            return;
        }
        QCOMPARE(panel->state(), ParticipantDetailsController::Error);
        // Only the start is compared, since the backend may add more after it, such as the id that
        // was not found.
        QVERIFY2(panel->errorText().startsWith(errorStart), qPrintable(panel->errorText()));
        // A failed load leaves the details as they are when newly made, with nothing half filled
        // in.
        QVERIFY(panel->details() == ParticipantDetailsView());
    }

    void checkInThenConfirmedUndo()
    {
        // Set before the check-in, whose single label is checked below. The preference is kept as
        // the text "true", not as a bool.
        PreferencesStore::instance().setValue(PreferenceKeys::PrintCheckin, u"true"_s);
        const QString id = fixture(u"absentTicket"_s);
        QList<Print> prints;
        auto panel = panelFor(id, false, &prints);
        awaitTask(panel->loadTask());
        QCOMPARE(panel->state(), ParticipantDetailsController::Loaded);
        QCOMPARE(panel->details().checked, false);
        const QJsonArray detailsQueries = m_emulator.requests(u"InvitationDetails"_s);
        QVERIFY(!detailsQueries.isEmpty());
        // A panel not opened from the lists must ask for the person as a ticket participation. The
        // guests' queries carry INVITATION instead, as guestsOneByOne checks.
        QVERIFY(detailsQueries.last()[u"body"_s].toString().contains(u"PARTICIPATION_THROUGH_TICKET"_s));

        // Unset and empty differ: the invalid QVariant reaches the print as no override (nullopt),
        // while the empty string stays an override with an empty text.
        panel->setLabelOverrides(id, {u"Dona Maria"_s, QVariant(), u""_s});
        // Taken before the action starts, so that the baseline is the count from before the
        // check-in.
        auto present = watchPresent(panel.get());
        QList<int> states;
        connect(panel.get(), &ParticipantDetailsController::stateChanged, this, [&] { states.append(panel->state()); });
        awaitTask(panel->checkInTask());
        // The panel passes through Loading on its way back to Loaded; the final state alone would
        // not show that it had reloaded.
        QCOMPARE(states.first(), int(ParticipantDetailsController::Loading));
        QCOMPARE(panel->state(), ParticipantDetailsController::Loaded);
        QCOMPARE(panel->details().checked, true);
        // Asks the emulator itself, so that a check-in shown only by the panel would not pass.
        QVERIFY(!m_emulator.participation(id)[u"arrived_at"_s].toString().isEmpty());
        verifyMovedOnce(*present, +1);
        QCOMPARE(prints.size(), 1);
        QCOMPARE(prints.first().participationId, id);
        QCOMPARE(prints.first().overrides, (LabelOverrides{u"Dona Maria"_s, std::nullopt, u""_s}));

        // The undo, once confirmed (the panel asks).
        QSignalSpy finished(panel.get(), &ParticipantDetailsController::actionFinished);
        // The first watch ended with the check-in, so the undo needs its own, with the raised
        // count as its baseline.
        present = watchPresent(panel.get());
        // Starts the undo without giving back a task to await, so the spy made above is what tells
        // when it has ended. It must exist before this call, or the signal could be missed.
        panel->confirmedUndo();
        QVERIFY(finished.wait());
        QCOMPARE(m_emulator.requests(u"undo_check_in"_s).size(), 1);
        QCOMPARE(panel->state(), ParticipantDetailsController::Loaded);
        QCOMPARE(panel->details().checked, false);
        verifyMovedOnce(*present, -1);
    }

    // A check-in the backend refuses is not shown; the reload tells, and the count stays where the
    // backend has it.
    void refusedCheckInReloadsWithoutCounting()
    {
        // This person is already in, so the backend turns down another check-in.
        const QString id = fixture(u"presentTicket"_s);
        QList<Print> prints;
        auto panel = panelFor(id, false, &prints);
        awaitTask(panel->loadTask());
        QCOMPARE(panel->details().checked, true);
        const int before = m_eventData->present();
        // Leaves room for one more. At the total, a count wrongly raised would be held at the
        // limit and go unnoticed.
        QVERIFY(before < m_eventData->total());
        const int requestsBefore = m_emulator.requests(u"InvitationDetails"_s).size();
        const auto present = watchPresent(panel.get());
        awaitTask(panel->checkInTask());
        // Exactly one more details query: the panel's reload after the refusal.
        QCOMPARE(m_emulator.requests(u"InvitationDetails"_s).size(), requestsBefore + 1);
        QCOMPARE(panel->details().checked, true);
        // Looks at all the values published during the action, so a rise that was taken back at
        // once would be found too.
        QVERIFY2(!present->contains(before + 1), "the refused check-in was counted");
        QCOMPARE(m_eventData->present(), before);
        QVERIFY(prints.isEmpty());

        // An undo the backend refuses (the person is not in) moves nothing either.
        auto other = panelFor(fixture(u"absentTicket"_s), false, &prints);
        awaitTask(other->loadTask());
        awaitTask(other->confirmedUndoTask());
        QCOMPARE(m_eventData->present(), before);
    }

    // With the event's lists loaded, the check-in's own reload of the lists already counts the person:
    // the panel's action moves the count by one in all, whichever comes first.
    void listedPersonCountedOnceAfterPanelActions()
    {
        const QString id = fixture(u"absentTicket"_s);
        // Comparing with an optional also rules out an empty one: the person must be in the loaded
        // lists, and absent there.
        QCOMPARE(m_eventData->listedPresence(id), std::optional<bool>(false));
        QList<Print> prints;
        auto panel = panelFor(id, false, &prints);
        awaitTask(panel->loadTask());
        const int presentBefore = m_eventData->present();
        // Waits in the order things happen: the request is seen, the person's presence changes in
        // the lists, the lists are back to loaded. Comparing the count any earlier could miss a
        // second move made by the reload.
        const auto settled = [&](bool present) {
            // The lists' reload has reached the backend and been applied.
            QTRY_VERIFY(!m_emulator.requests(u"EventLists"_s).isEmpty());
            QTRY_COMPARE(m_eventData->listedPresence(id), std::optional<bool>(present));
            QTRY_COMPARE(m_eventData->participantsState(), EventDataController::ParticipantsLoaded);
        };

        // The panel's own reload answers late, after the lists' reload has been applied.
        const auto slowDetails = [this] {
            // 600 ms is twice ReloadTurnMs: the lists' reload takes its turn after 300 ms and can
            // be applied while the panel still waits for its answer.
            return m_emulator.injectFault(u"delay"_s, 1, {{u"ms"_s, 600}, {u"operation"_s, u"InvitationDetails"_s}});
        };
        QVERIFY(slowDetails());
        awaitTask(panel->checkInTask());
        QCOMPARE(panel->details().checked, true);
        settled(true);
        QCOMPARE(m_eventData->present(), presentBefore + 1);

        // Without this, settled() would be content with the EventLists request left by the
        // check-in and not wait for the undo's.
        QVERIFY(m_emulator.clearRequests());
        // The delay serves one query and was used up by the check-in, so the undo needs another.
        QVERIFY(slowDetails());
        awaitTask(panel->confirmedUndoTask());
        QCOMPARE(panel->details().checked, false);
        settled(false);
        QCOMPARE(m_eventData->present(), presentBefore);
    }

    // The guests view moves the event's count the same way: once per guest, whichever comes first of
    // the lists' reload and the guest's own.
    void guestCountedOnceOnThePage()
    {
        QList<Print> prints;
        auto host = panelFor(fixture(u"hostWithGuests"_s), true, &prints);
        awaitTask(host->loadTask());
        const QString guest = fixture(u"absentGuest"_s);
        QCOMPARE(m_eventData->listedPresence(guest), std::optional<bool>(false));
        GuestsCheckinController guests;
        // Just one guest, so each toggle has one row to move.
        guests.setGuestsIds({guest});
        guests.setEventId(fixture(u"mainEvent"_s));
        guests.setLabelPrintStarter([&prints](const QString &id, bool lists, const LabelOverrides &o) {
            prints.append({id, lists, o});
        });
        // Joins the guests view to the panel as the page does: the sign of delta says whether the
        // guest came in or left, and countGuest moves both the host's number and the event's.
        connect(&guests, &GuestsCheckinController::countChanged, host.get(),
                [&host](int delta, const QString &id) { host->countGuest(id, delta > 0); });
        awaitTask(guests.loadTask());
        const int presentBefore = m_eventData->present();
        const int guestsInBefore = host->details().guestPresentCount;

        // In, then out again. Both passes compare with the numbers from before the loop, so the
        // second one must end where the first began.
        for (const bool arrive : {true, false}) {
            QVERIFY(m_emulator.clearRequests());
            // Holds back the guest's own reload for 600 ms, so that the lists' reload, due after
            // 300 ms, can be applied first.
            QVERIFY(m_emulator.injectFault(u"delay"_s, 1, {{u"ms"_s, 600}, {u"operation"_s, u"InvitationDetails"_s}}));
            QSignalSpy counted(&guests, &GuestsCheckinController::countChanged);
            awaitTask(guests.toggleTask(guest));
            // The view reports the move once, even though its own reload follows.
            QCOMPARE(counted.size(), 1);
            QTRY_VERIFY(!m_emulator.requests(u"EventLists"_s).isEmpty());
            QTRY_COMPARE(m_eventData->listedPresence(guest), std::optional<bool>(arrive));
            QCOMPARE(m_eventData->present(), presentBefore + (arrive ? 1 : 0));
            // The host's own "Presentes" follows without reopening the panel.
            QCOMPARE(host->details().guestPresentCount, guestsInBefore + (arrive ? 1 : 0));
        }
    }

    // Without the backend the guests come from the event's kept lists, and a guest checked in there
    // waits in the queue with the door told so.
    void guestsWithoutTheBackend()
    {
        QList<Print> prints;
        auto host = panelFor(fixture(u"hostWithGuests"_s), true, &prints);
        awaitTask(host->loadTask());
        const QString guest = fixture(u"absentGuest"_s);
        // Cut off only after the host has loaded, so the guests' load and the toggle are what have
        // to manage without the backend.
        m_emulator.setReachable(false);

        GuestsCheckinController guests;
        guests.setGuestsIds({guest});
        guests.setEventId(fixture(u"mainEvent"_s));
        guests.setLabelPrintStarter([&prints](const QString &id, bool lists, const LabelOverrides &o) {
            prints.append({id, lists, o});
        });
        QList<OperatorMessage> messages;
        connect(&guests, &GuestsCheckinController::message, &guests,
                [&messages](const OperatorMessage &message) { messages.append(message); });
        awaitTask(guests.loadTask());
        QVERIFY2(guests.errorText().isEmpty(), qPrintable(guests.errorText()));
        QCOMPARE(guests.rowsOf(GuestsCheckinController::Absent).size(), 1);

        QSignalSpy counted(&guests, &GuestsCheckinController::countChanged);
        awaitTask(guests.toggleTask(guest));
        // Restored before the toggle is checked: a failed check returns from the test at once and
        // would leave the emulator unreachable.
        m_emulator.setReachable(true);
        // A queued check-in counts at the door at once, without waiting to be sent.
        QCOMPARE(counted.size(), 1);
        QCOMPARE(guests.rowsOf(GuestsCheckinController::Present).size(), 1);
        QVERIFY(OfflineQueue::instance().contains(guest));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().subtitle, u"Check-in armazenado localmente"_s);
        // The emulator still has no arrival for the guest: the check-in is in the queue alone.
        QVERIFY(m_emulator.participation(guest)[u"arrived_at"_s].isNull());
    }

    void guestsOneByOne()
    {
        const QString hostId = fixture(u"hostWithGuests"_s);
        QList<Print> prints;
        auto host = panelFor(hostId, true, &prints);
        awaitTask(host->loadTask());
        QCOMPARE(host->state(), ParticipantDetailsController::Loaded);
        const QStringList ids = host->details().guestsIds;
        // With fewer than two guests the comparison of the order below would show nothing.
        QVERIFY(ids.size() >= 2);

        GuestsCheckinController guests;
        guests.setGuestsIds(ids);
        guests.setEventId(fixture(u"mainEvent"_s));
        guests.setLabelPrintStarter([&prints](const QString &id, bool lists, const LabelOverrides &o) {
            prints.append({id, lists, o});
        });
        // Loading is already true before the load starts, so the view does not appear as an empty
        // list first.
        QVERIFY(guests.loading());
        QVERIFY(m_emulator.clearRequests());
        awaitTask(guests.loadTask());
        QVERIFY(!guests.loading());
        QStringList loadedIds;
        for (const QVariant &row : guests.rows())
            loadedIds.append(row.value<GuestRow>().id);
        // Rows keep the order of the ids given, whatever the order of the answers.
        QCOMPARE(loadedIds, ids);
        for (const QJsonValue request : m_emulator.requests(u"InvitationDetails"_s))
            QVERIFY(request[u"body"_s].toString().contains(u"INVITATION"_s));
        const auto counted = [&](GuestsCheckinController::Tab tab) { return guests.rowsOf(tab).size(); };
        const qsizetype presentBefore = counted(GuestsCheckinController::Present);
        // A tab bar still being built asks for tab -1: every row.
        QCOMPARE(guests.rowsOf(-1), guests.rows());
        // Present and Absent split the rows between them: no guest is in both tabs or in neither.
        QCOMPARE(presentBefore + counted(GuestsCheckinController::Absent), ids.size());

        const QString absent = fixture(u"absentGuest"_s);
        QSignalSpy counts(&guests, &GuestsCheckinController::countChanged);

        // Refused by the backend: nothing moves.
        QVERIFY(m_emulator.injectFault(u"checkinCode"_s, 1,
                                       {{u"code"_s, u"invalid"_s}, {u"operation"_s, u"v2_check_in"_s}}));
        awaitTask(guests.toggleTask(absent));
        QCOMPARE(counts.size(), 0);
        QCOMPARE(counted(GuestsCheckinController::Present), presentBefore);

        // The injected refusal was for one request, so the same toggle now goes through.
        awaitTask(guests.toggleTask(absent));
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.last().first().toInt(), 1);
        QCOMPARE(counted(GuestsCheckinController::Present), presentBefore + 1);
        QCOMPARE(prints.size(), 1);
        QCOMPARE(prints.last().participationId, absent);
        // Guests belong to the lists, and their labels carry no overrides, unlike those a panel
        // can be given.
        QVERIFY(prints.last().fromLists);
        QCOMPARE(prints.last().overrides, LabelOverrides());

        // Toggling a guest who is in undoes the check-in, reported as a delta of -1.
        awaitTask(guests.toggleTask(absent));
        QCOMPARE(counts.size(), 2);
        QCOMPARE(counts.last().first().toInt(), -1);
        QCOMPARE(counted(GuestsCheckinController::Present), presentBefore);
        // A guest is marked busy only while an action runs. The mark has to be gone after the
        // refused toggle as well, or the row would stay locked.
        for (const QVariant &row : guests.rows())
            QVERIFY(!row.value<GuestRow>().busy);
    }

    void guestsThatCannotLoadEndTheLoading()
    {
        // With no ids there is nothing to ask for, and the load must still end, with no rows and
        // no error.
        GuestsCheckinController none;
        awaitTask(none.loadTask());
        QVERIFY(!none.loading());
        QVERIFY(none.rows().isEmpty());
        QVERIFY(none.errorText().isEmpty());

        GuestsCheckinController failing;
        failing.setGuestsIds({fixture(u"absentGuest"_s)});
        QVERIFY(m_emulator.injectFault(u"http500"_s, 1, {{u"operation"_s, u"InvitationDetails"_s}}));
        awaitTask(failing.loadTask());
        QVERIFY(!failing.loading());
        QVERIFY(failing.rows().isEmpty());
        // The view's own opening words followed by the operator's message, the same one a panel
        // shows for this fault.
        QCOMPARE(failing.errorText(),
                 GuestsCheckinController::LoadFailedText + u"Falha de conexão. Verifique sua internet."_s);
    }

    void guestAddedAt()
    {
        GuestsCheckinController guests;
        guests.setGuestsIds({fixture(u"absentGuest"_s)});
        awaitTask(guests.loadTask());
        QCOMPARE(guests.rows().size(), 1);
        // Only the form is checked, as the moment depends on the fixtures: 16/12/2026 às 15:05
        // would match, and the anchors allow nothing before or after it.
        QVERIFY(guests.rows().first().value<GuestRow>().addedAt.contains(
            QRegularExpression(u"^\\d\\d/\\d\\d/\\d{4} às \\d\\d:\\d\\d$"_s)));
    }
};

// Supplies main(). The class with Q_OBJECT is declared in a .cpp, so its moc output has to be
// included after it.
QTEST_MAIN(ParticipantDetailsTest)
#include "participantdetailstest.moc"
