/*
 * Runs a ParticipantListModel against small event lists and compares the rows it shows, the
 * signals it emits and the actions it starts. A JSON fixture is parsed into an EventLists,
 * published through the ParticipantsRepository under an event id of its own, and read back from
 * the model role by role. Cases then change the tab, search or presence filter, or publish again
 * for the same id, and as a rule wait until the model stops working before they read its rows. Row
 * buttons are driven through a recording RowActions, which keeps each call as text and ends an
 * action when the case says so.
 */
#include "features/participants/rows/participantlistmodel.h"
#include "core/backgroundrelease.h"
#include "features/participants/participantsrepository.h"
#include "features/participants/rows/participantrows.h"
#include "features/participants/rows/rowactions.h"
#include "messagecapture.h"
#include "testenvironment.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Two ticket types and one guest list. João has a CPF (never searched); the second ticket type's
// name holds "JOAO"; Joaozinho is already in.
constexpr char Fixture[] = R"({
  "tickets": {"nodes": [
    {"id": "tt1", "name": "Pista", "participations": {"nodes": [
      {"id": "a1b2c3d4-0001", "participant_name": "João Silva", "participant_cpf": "123.456.789-00"},
      {"id": "e5f6a7b8-0002", "participant_name": "Joaozinho Souza", "arrived_at": "2026-12-16T22:30:00Z"},
      {"id": "c0ffee00-0003", "participant_name": "Maria"}]}},
    {"id": "tt2", "name": "Camarote do JOAO", "participations": {"nodes": [
      {"id": "0badcafe-0004", "participant_name": "Ana Lima"},
      {"id": "x9", "participant_name": "Bia"}]}}]},
  "lists": {"nodes": [
    {"id": "gl1", "name": "Lista VIP", "invitations": {"nodes": [
      {"id": "11111111-l1", "participant_name": "Pedro Alves", "plus_ones_ids": ["g1", "g2"]},
      {"id": "22222222-l2", "participant_name": "Rita", "plus_ones_ids": ["g3"]},
      {"id": "33333333-l3", "participant_name": "Carla Dias Souza"}]}}]}
})";

// Parses the JSON anew on each call, so a case may edit its lists or compare them with a second
// fixture without the two sharing an object.
std::shared_ptr<EventLists> fixture()
{
    return std::make_shared<EventLists>(EventLists::fromJsonText(Fixture));
}

// Ticket holders are walked before guest-list members, and the id has to match exactly, letter
// case included. The pointer leads into `lists` itself, so it is good only until the list holding
// the entry grows or shrinks. Callers dereference the result unchecked, so an id that is not in
// the fixture crashes the case instead of failing it.
ParticipationEntry *findEntry(EventLists &lists, const QString &id)
{
    for (TicketType &ticket : lists.tickets)
        for (ParticipationEntry &entry : ticket.participations)
            if (entry.id() == id)
                return &entry;
    for (GuestList &list : lists.lists)
        for (ParticipationEntry &entry : list.invitations)
            if (entry.id() == id)
                return &entry;
    return nullptr;
}

// Row actions that only record what they were asked, as "checkIn <id> <fromLists>" lines, and end
// when told; with `endAtOnce` each ends before its start has returned.
class RecordedActions final : public RowActions
{
public:
    QStringList calls;
    bool endAtOnce = false;

    // Emits the end by hand, with whatever number the case picks. To free a row the number has to
    // be the one its action was started with; the cases also pass 0 or a number belonging to
    // nothing, to see that the row stays busy.
    void end(const QString &participationId, int action) { Q_EMIT finished(participationId, action); }

protected:
    // The label overrides are left out of the line, so a check-in case cannot tell whether they
    // arrived. A check-in from the lists tab reads "checkIn 33333333-l3 lists", one from the
    // tickets tab has no suffix.
    void startCheckIn(int action, const QString &participationId, const QVariantList &, bool fromLists) override
    {
        calls.append(u"checkIn "_s + participationId + (fromLists ? u" lists"_s : u""_s));
        // Ending here emits `finished` while the caller is still inside its call to start, before
        // it can have received the action's number. Code that marks a row busy only after the
        // start returns would leave it busy for good.
        if (endAtOnce)
            end(participationId, action);
    }
    void startUndoCheckIn(int action, const QString &participationId) override
    {
        calls.append(u"undoCheckIn "_s + participationId);
        if (endAtOnce)
            end(participationId, action);
    }
    // Records the first override alone; with an empty list `value(0)` gives an invalid variant and
    // the line ends in a space. A reprint has no action number, so it ends nothing even with
    // `endAtOnce` set.
    void startReprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides) override
    {
        calls.append(u"reprint "_s + participationId + (fromLists ? u" lists "_s : u" "_s)
                     + labelOverrides.value(0).toString());
    }
};

} // namespace

// Qt Test calls each private slot as a case, and one with a `_data` partner once per row of its
// table. Cases share nothing but the event counter and the repository, which is why each takes a
// new event id: lists published by an earlier case must not show up in a later one.
class ParticipantListModelTest : public QObject
{
    Q_OBJECT

    int m_events = 0;

    // A fresh event id for each case: the repository lives for the whole run.
    QString newEvent() { return u"model-test-%1"_s.arg(++m_events); }

    // Every value is turned into text, so the boolean roles come back as "true" and "false";
    // comparisons of PresentRole and BusyRole depend on that spelling.
    static QStringList column(const QAbstractItemModel &model, int role)
    {
        QStringList values;
        for (int row = 0; row < model.rowCount(); ++row)
            values.append(model.data(model.index(row, 0), role).toString());
        return values;
    }

    // A model showing `lists` published for a new event, its rows in place.
    std::unique_ptr<ParticipantListModel> showing(std::shared_ptr<EventLists> lists, QString *eventId = nullptr)
    {
        const QString id = newEvent();
        if (eventId)
            *eventId = id;
        // Published before the model is given the id, so the lists are already there when it
        // starts to observe the event.
        ParticipantsRepository::instance().observe(id)->publish(std::move(lists));
        auto model = std::make_unique<ParticipantListModel>();
        model->setEventId(id);
        // QTRY_VERIFY leaves the enclosing function with a bare `return` when it times out, which
        // would not compile in a function returning a pointer. The lambda gives it a void function
        // to leave. After a timeout the failure is recorded and the model is still handed back, so
        // the case runs on.
        [&] { QTRY_VERIFY(model->ready() && !model->working()); }();
        return model;
    }

    // Lets the event loop run until the model has no work left. A timeout ends this function
    // alone, not the case that called it. If the model is not working at the moment of the call
    // there is no wait at all, so a setter or a publish with work still to come has to have set
    // `working` before it returns.
    static void settle(ParticipantListModel &model) { QTRY_VERIFY(!model.working()); }

private Q_SLOTS:
    // Presence is 0 for everybody, 1 for those who have arrived and 2 for those who have not. The
    // names are expected in the fixture's order, so each row checks the order as well as the
    // match.
    void rowFilter_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("presence");
        QTest::addColumn<QStringList>("names");

        const int tickets = ParticipantListModel::Tickets;
        const int lists = ParticipantListModel::Lists;
        QTest::newRow("no search: every ticket holder, in order")
            << tickets << QString() << 0
            << QStringList{u"João Silva"_s, u"Joaozinho Souza"_s, u"Maria"_s, u"Ana Lima"_s, u"Bia"_s};
        // In lower case "João Silva" holds "joão", which is not "joao". "Camarote do JOAO" does
        // hold it, so both holders of that ticket type are shown although neither name matches.
        QTest::newRow("joao: not João, but Joaozinho and the ticket type named JOAO")
            << tickets << u"joao"_s << 0 << QStringList{u"Joaozinho Souza"_s, u"Ana Lima"_s, u"Bia"_s};
        QTest::newRow("upper-case search is compared in lower case")
            << tickets << u"JOAOZINHO"_s << 0 << QStringList{u"Joaozinho Souza"_s};
        QTest::newRow("the accented name only with the accent")
            << tickets << u"joão"_s << 0 << QStringList{u"João Silva"_s};
        // The id a1b2c3d4-0001 is searched by its first eight characters, "a1b2c3d4", which hold
        // the lower-cased "a1b2c3".
        QTest::newRow("ticket number as printed on the chip")
            << tickets << u"A1B2C3"_s << 0 << QStringList{u"João Silva"_s};
        QTest::newRow("an id shorter than eight characters is searched whole")
            << tickets << u"x9"_s << 0 << QStringList{u"Bia"_s};
        // "0001" ends the id a1b2c3d4-0001, beyond the eight characters that are searched.
        QTest::newRow("only the first eight characters of the id") << tickets << u"0001"_s << 0 << QStringList{};
        QTest::newRow("a CPF finds nothing") << tickets << u"123.456"_s << 0 << QStringList{};
        QTest::newRow("ticket type name")
            << tickets << u"pista"_s << 0 << QStringList{u"João Silva"_s, u"Joaozinho Souza"_s, u"Maria"_s};
        QTest::newRow("no trimming: a trailing space is searched too") << tickets << u"maria "_s << 0 << QStringList{};
        QTest::newRow("present only") << tickets << QString() << 1 << QStringList{u"Joaozinho Souza"_s};
        // The search alone finds three people; Joaozinho has arrived, so the filter takes him out
        // and leaves two.
        QTest::newRow("absent only, with a search")
            << tickets << u"joao"_s << 2 << QStringList{u"Ana Lima"_s, u"Bia"_s};
        QTest::newRow("lists tab") << lists << QString() << 0
                                   << QStringList{u"Pedro Alves"_s, u"Rita"_s, u"Carla Dias Souza"_s};
        // Nobody on the fixture's guest list has arrived, so the absent filter removes no one and
        // the list's name alone decides.
        QTest::newRow("lists tab, list name")
            << lists << u"vip"_s << 2 << QStringList{u"Pedro Alves"_s, u"Rita"_s, u"Carla Dias Souza"_s};
        // Joaozinho Souza matches too, but as a ticket holder he must not appear on this tab.
        QTest::newRow("lists tab, name") << lists << u"souza"_s << 0 << QStringList{u"Carla Dias Souza"_s};
    }

    void rowFilter()
    {
        QFETCH(int, tab);
        QFETCH(QString, search);
        QFETCH(int, presence);
        QFETCH(QStringList, names);
        auto model = showing(fixture());
        // The tester listens to the model for the whole case and fails it when row signals,
        // indexes and row counts contradict one another, which a comparison of the final names
        // would not notice.
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The three settings are changed back to back with one wait at the end, so a result worked
        // out for an earlier setting must not be what remains on show.
        model->setTab(ParticipantListModel::ParticipantsTab(tab));
        model->setSearchText(search);
        model->setPresenceFilter(presence);
        settle(*model);
        QCOMPARE(column(*model, ParticipantListModel::NameRole), names);
        // Read through the property system, by name, so the declared property is checked and not
        // just `rowCount`.
        QCOMPARE(model->property("count").toInt(), names.size());
    }

    // The search, tab and filter stay as they are while the lists are republished.
    void chipsAndLabelsFollowTheTab()
    {
        auto model = showing(fixture());
        // The chip is the first eight characters of the id in upper case: c0ffee00-0003 gives
        // C0FFEE00, and the two-character x9 is taken whole as X9.
        QCOMPARE(column(*model, ParticipantListModel::ChipRole),
                 (QStringList{u"A1B2C3D4"_s, u"E5F6A7B8"_s, u"C0FFEE00"_s, u"0BADCAFE"_s, u"X9"_s}));
        QCOMPARE(column(*model, ParticipantListModel::RowLabelRole),
                 (QStringList{u"Pista"_s, u"Pista"_s, u"Pista"_s, u"Camarote do JOAO"_s, u"Camarote do JOAO"_s}));
        QCOMPARE(column(*model, ParticipantListModel::InitialsRole),
                 (QStringList{u"JS"_s, u"JS"_s, u"M"_s, u"AL"_s, u"B"_s}));
        model->setTab(ParticipantListModel::Lists);
        settle(*model);
        QCOMPARE(model->shownTab(), ParticipantListModel::Lists);
        // On this tab the chip counts the entries of `plus_ones_ids`: two for Pedro, one for Rita,
        // and zero for Carla, who has no such member. Just the count of one takes the singular.
        QCOMPARE(column(*model, ParticipantListModel::ChipRole),
                 (QStringList{u"2 convidados"_s, u"1 convidado"_s, u"0 convidados"_s}));
        QCOMPARE(column(*model, ParticipantListModel::RowLabelRole), QStringList(3, u"Lista VIP"_s));
    }

    // Initials are the upper-cased first letters of the first two words, where a word ends at any
    // Unicode space. Runs of spaces count as one break and leading ones are skipped, so "  maria
    // da  silva " gives MD and a name with no letters gives an empty text.
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("two words") << u"João Silva"_s << u"JS"_s;
        QTest::newRow("three words: the first two") << u"carla dias souza"_s << u"CD"_s;
        QTest::newRow("one word") << u"Ana"_s << u"A"_s;
        QTest::newRow("spaces around and between") << u"  maria   da  silva "_s << u"MD"_s;
        QTest::newRow("accented letters") << u"élan ígor"_s << u"ÉÍ"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only spaces") << u"   "_s << QString();
        // A split at the plain space character would see one word here and give "M".
        QTest::newRow("no-break space between") << u"maria\u00A0silva"_s << u"MS"_s;
        QTest::newRow("tab and em space") << u"\tjosé\u2003lima"_s << u"JL"_s;
    }

    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(ParticipantRows::initials(name), initials);
    }

    // The lists tab has one title whether the search found nothing or nobody is there, with no
    // second line. The tickets tab tells the two apart, so its rows need both a fixture with
    // people and an empty one.
    void emptyState_data()
    {
        QTest::addColumn<bool>("people");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        const QString lists = u"Este evento ainda não possui participantes por lista"_s;
        QTest::newRow("lists tab, no match")
            << true << int(ParticipantListModel::Lists) << u"zzz"_s << lists << QString();
        QTest::newRow("lists tab, nobody")
            << false << int(ParticipantListModel::Lists) << QString() << lists << QString();
        QTest::newRow("tickets tab, no match") << true << int(ParticipantListModel::Tickets) << u"zzz"_s
                                               << u"Não encontramos nenhum resultado para a sua pesquisa!"_s
                                               << u"Ajuste os termos ou verifique a ortografia e tente novamente."_s;
        QTest::newRow("tickets tab, nobody")
            << false << int(ParticipantListModel::Tickets) << QString() << u"Sem participantes cadastrados!"_s
            << u"Este evento ainda não possui participantes."_s;
    }

    void emptyState()
    {
        QFETCH(bool, people);
        QFETCH(int, tab);
        QFETCH(QString, search);
        QFETCH(QString, title);
        QFETCH(QString, line);
        // Empty lists are still published, and `showing` still waits for `ready`: an event with
        // nobody in it counts as loaded, not as loading.
        auto model = showing(people ? fixture() : std::make_shared<EventLists>());
        model->setTab(ParticipantListModel::ParticipantsTab(tab));
        model->setSearchText(search);
        settle(*model);
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(model->emptyTitle(), title);
        QCOMPARE(model->emptyLine(), line);
    }

    // A check-in changes one arrival in the published lists and publishes them again: the one row
    // changes in place, or leaves a filtered view, and nothing is reset.
    void checkInUpdatesOneRowInPlace_data()
    {
        // Every row checks in Maria, the third ticket holder. With the absent filter she is one of
        // four and leaves; with the present filter she joins Joaozinho and has to land after him,
        // as in the fixture.
        QTest::addColumn<int>("presence");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("all: the row stays and redraws")
            << 0 << QStringList{u"João Silva"_s, u"Joaozinho Souza"_s, u"Maria"_s, u"Ana Lima"_s, u"Bia"_s};
        QTest::newRow("absent: the row leaves") << 2 << QStringList{u"João Silva"_s, u"Ana Lima"_s, u"Bia"_s};
        QTest::newRow("present: the row arrives") << 1 << QStringList{u"Joaozinho Souza"_s, u"Maria"_s};
    }

    void checkInUpdatesOneRowInPlace()
    {
        QFETCH(int, presence);
        QFETCH(QStringList, after);
        QString eventId;
        // The pointer is kept because the case edits this same object and publishes it again, as a
        // check-in does. Old and new lists are then one object, so the change cannot be found by
        // comparing them.
        std::shared_ptr<EventLists> lists = fixture();
        auto model = showing(lists, &eventId);
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        model->setPresenceFilter(presence);

        // The spies are made after the filter is set, so the row changes the filter itself causes
        // are not counted.
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(model.get(), &QAbstractItemModel::rowsRemoved);
        findEntry(*lists, u"c0ffee00-0003"_s)->setArrivedAt(QDateTime::currentDateTimeUtc());
        ParticipantsRepository::instance().observe(eventId)->publish(lists);

        // There is no wait after publishing: the row has to be right as soon as `publish` returns.
        QCOMPARE(column(*model, ParticipantListModel::NameRole), after);
        QCOMPARE(resets.size(), 0);
        // The sum allows one signal of one kind. A row removed and inserted again would give two,
        // even though the names would end up the same.
        QCOMPARE(changes.size() + inserts.size() + removes.size(), 1);
        if (presence == 0) {
            QCOMPARE(changes.first().at(0).toModelIndex().row(), 2);
            QVERIFY(model->data(model->index(2), ParticipantListModel::PresentRole).toBool());
        }
    }

    // A fresh answer from the backend (a new EventLists) that differs only in arrivals updates
    // the rows in place too; one with other people is shown anew.
    void freshListsUpdateInPlaceWhenOnlyArrivalsDiffer()
    {
        QString eventId;
        auto model = showing(fixture(), &eventId);
        // The search leaves Joaozinho, Ana and Bia, so Ana's arrival has to be reported at row 1
        // of the shown rows, not at her place among all ticket holders.
        model->setSearchText(u"joao"_s);
        settle(*model);
        QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);

        std::shared_ptr<EventLists> fresh = fixture();
        findEntry(*fresh, u"0badcafe-0004"_s)->setArrivedAt(QDateTime::currentDateTimeUtc());
        ParticipantsRepository::instance().observe(eventId)->publish(fresh);
        // The fresh lists are another object, so the change is waited for here rather than
        // expected at once.
        QTRY_COMPARE(changes.size(), 1);
        settle(*model);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(column(*model, ParticipantListModel::PresentRole), (QStringList{u"true"_s, u"true"_s, u"false"_s}));

        std::shared_ptr<EventLists> other = fixture();
        // Bia's new name does not hold "joao", but her ticket type's does, so she stays in the
        // third row. The set of rows is the same and the name alone has to cause the reset.
        other->tickets[1].participations[1].setParticipantName(u"Joaquina"_s);
        ParticipantsRepository::instance().observe(eventId)->publish(other);
        QTRY_COMPARE(resets.size(), 1);
        settle(*model);
        QCOMPARE(column(*model, ParticipantListModel::NameRole),
                 (QStringList{u"Joaozinho Souza"_s, u"Ana Lima"_s, u"Joaquina"_s}));
        // The search stayed.
        QCOMPARE(model->searchText(), u"joao"_s);
    }

    // Whatever a fresh answer changes, the rows end up as a model built from it alone shows them: an
    // answer that only moves arrivals is applied in place, any other is shown anew.
    void freshAnswerShowsWhatAFullBuildShows_data()
    {
        // `inPlace` means that no modelReset is emitted. Publishing an equal copy counts as in
        // place too, so a refresh that brings nothing new must not reset the view.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("arrivals moved") << u"arrivals"_s << true;
        QTest::newRow("a person added") << u"added"_s << false;
        QTest::newRow("a person removed") << u"removed"_s << false;
        QTest::newRow("a person renamed") << u"renamed"_s << false;
        QTest::newRow("a guest added") << u"guest"_s << false;
        QTest::newRow("a list added") << u"list"_s << false;
        QTest::newRow("nothing changed") << u"none"_s << true;
    }

    void freshAnswerShowsWhatAFullBuildShows()
    {
        QFETCH(QString, edit);
        QFETCH(bool, inPlace);
        std::shared_ptr<EventLists> fresh = fixture();
        if (edit == u"arrivals"_s) {
            findEntry(*fresh, u"0badcafe-0004"_s)->setArrivedAt(QDateTime::currentDateTimeUtc());
            // One arrival is taken back while others are set, so the update has to work in both
            // directions. Rita's arrival below gives the lists tab a change of its own.
            findEntry(*fresh, u"e5f6a7b8-0002"_s)->setArrivedAt(std::nullopt);
            findEntry(*fresh, u"22222222-l2"_s)->setArrivedAt(QDateTime::currentDateTimeUtc());
        } else if (edit == u"added"_s) {
            ParticipationEntry newcomer;
            newcomer.setId(u"44444444-new"_s);
            newcomer.setParticipantName(u"Nova Pessoa"_s);
            fresh->tickets[0].participations.insert(1, newcomer);
        } else if (edit == u"removed"_s) {
            fresh->tickets[0].participations.removeAt(0);
        } else if (edit == u"renamed"_s) {
            findEntry(*fresh, u"c0ffee00-0003"_s)->setParticipantName(u"Maria Clara"_s);
        } else if (edit == u"guest"_s) {
            // This changes no name and no row, just Carla's chip, from "0 convidados" to "1
            // convidado".
            findEntry(*fresh, u"33333333-l3"_s)->setPlusOnesIds({u"g9"_s});
        } else if (edit == u"list"_s) {
            GuestList list;
            list.id = u"gl2"_s;
            list.name = u"Imprensa"_s;
            ParticipationEntry member;
            member.setId(u"55555555-l5"_s);
            member.setParticipantName(u"Davi"_s);
            list.invitations.append(member);
            fresh->lists.append(list);
        }

        // Each edit is tried on both tabs with the same expectation, so a change on a guest list
        // has to reset the tickets tab as well, though its rows look the same.
        for (const auto tab : {ParticipantListModel::Tickets, ParticipantListModel::Lists}) {
            QString eventId;
            auto updated = showing(fixture(), &eventId);
            updated->setTab(tab);
            settle(*updated);
            // Made after the tab switch has settled, so a reset from the switch is not taken for
            // one from the publish.
            QSignalSpy resets(updated.get(), &QAbstractItemModel::modelReset);
            ParticipantsRepository::instance().observe(eventId)->publish(
                makeSharedReleasedInBackground<EventLists>(*fresh));
            settle(*updated);

            // The reference model gets its own copy of the same lists under another event id and
            // never sees the earlier ones, so a difference below can come only from the update.
            auto built = showing(makeSharedReleasedInBackground<EventLists>(*fresh));
            built->setTab(tab);
            settle(*built);
            QCOMPARE(updated->rowCount(), built->rowCount());
            for (const int role : {int(ParticipantListModel::IdRole), int(ParticipantListModel::NameRole),
                                   int(ParticipantListModel::RowLabelRole), int(ParticipantListModel::ChipRole),
                                   int(ParticipantListModel::PresentRole)})
                QCOMPARE(column(*updated, role), column(*built, role));
            QCOMPARE(resets.isEmpty(), inPlace);
        }
    }

    void busyMarksOneRow()
    {
        auto model = showing(fixture());
        RecordedActions actions;
        model->setActions(&actions);
        QSignalSpy changes(model.get(), &QAbstractItemModel::dataChanged);
        // Called on the actions directly, not through the model's button, which would ignore the
        // second press. The model has to notice both starts by itself and mark the row once.
        const int first = actions.checkIn(u"c0ffee00-0003"_s);
        const int second = actions.checkIn(u"c0ffee00-0003"_s);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 2);
        QCOMPARE(column(*model, ParticipantListModel::BusyRole),
                 (QStringList{u"false"_s, u"false"_s, u"true"_s, u"false"_s, u"false"_s}));
        // One of the two actions is still running, so the row stays busy and is not redrawn; the
        // second end frees it and gives the second dataChanged.
        actions.end(u"c0ffee00-0003"_s, first);
        QCOMPARE(changes.size(), 1);
        actions.end(u"c0ffee00-0003"_s, second);
        QCOMPARE(changes.size(), 2);
        QVERIFY(!model->isBusy(u"c0ffee00-0003"_s));
    }

    // A row's button through the model: busy from the start of its action to that action's end, and
    // deaf while busy. Steps: "press <name>" (the row's check-in button; the fixture shows Joaozinho
    // present), "press! <name>" (its action ends before its start returns), "end <name> <number>"
    // (an action ends), "scan <name>" (a scanned check-in of that person ends).
    void busyFollowsTheRowsActions_data()
    {
        // `busy` holds first names in alphabetical order, and `calls` the lines recorded by the
        // actions in the order they were started. Action numbers run from 1 across all rows of one
        // RecordedActions, so Joaozinho's action, pressed after Maria's, is number 2.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("busy");
        QTest::addColumn<QStringList>("calls");
        const QString maria = u"checkIn c0ffee00-0003"_s;
        const QString undoJoaozinho = u"undoCheckIn e5f6a7b8-0002"_s;
        QTest::newRow("started") << QStringList{u"press Maria"_s} << QStringList{u"Maria"_s} << QStringList{maria};
        QTest::newRow("ended") << QStringList{u"press Maria"_s, u"end Maria 1"_s} << QStringList{}
                               << QStringList{maria};
        QTest::newRow("ended before its start returned")
            << QStringList{u"press! Maria"_s} << QStringList{} << QStringList{maria};
        QTest::newRow("free again after ending before its start returned")
            << QStringList{u"press! Maria"_s, u"press Maria"_s} << QStringList{u"Maria"_s} << QStringList{maria, maria};
        // One call for two presses: the second never reaches the actions.
        QTest::newRow("pressed again while busy")
            << QStringList{u"press Maria"_s, u"press Maria"_s} << QStringList{u"Maria"_s} << QStringList{maria};
        QTest::newRow("a scan of the same person ending is not the row's")
            << QStringList{u"press Maria"_s, u"scan Maria"_s} << QStringList{u"Maria"_s} << QStringList{maria};
        QTest::newRow("another action's end")
            << QStringList{u"press Maria"_s, u"end Maria 2"_s} << QStringList{u"Maria"_s} << QStringList{maria};
        // The number is that of Maria's action but the person is Ana, so an end has to match in
        // both to free a row.
        QTest::newRow("an end on another row")
            << QStringList{u"press Maria"_s, u"end Ana 1"_s} << QStringList{u"Maria"_s} << QStringList{maria};
        QTest::newRow("two rows at once")
            << QStringList{u"press Maria"_s, u"press Joaozinho"_s} << QStringList{u"Joaozinho"_s, u"Maria"_s}
            << QStringList{maria, undoJoaozinho};
        QTest::newRow("two rows, the later ends first")
            << QStringList{u"press Maria"_s, u"press Joaozinho"_s, u"end Joaozinho 2"_s} << QStringList{u"Maria"_s}
            << QStringList{maria, undoJoaozinho};
        QTest::newRow("two rows, both ended")
            << QStringList{u"press Maria"_s, u"press Joaozinho"_s, u"end Maria 1"_s, u"end Joaozinho 2"_s}
            << QStringList{} << QStringList{maria, undoJoaozinho};
    }

    void busyFollowsTheRowsActions()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, busy);
        QFETCH(QStringList, calls);
        auto model = showing(fixture());
        // Declared after the model and so destroyed before it; the model has to bear its actions
        // going first.
        RecordedActions actions;
        model->setActions(&actions);
        // Finds a row by the first word of the name, which works because no two ticket holders in
        // the fixture share one. An unknown name gives an invalid index, and the step is then
        // reported as failed.
        const auto rowOf = [&](const QString &firstName) {
            for (int row = 0; row < model->rowCount(); ++row)
                if (model->index(row).data(ParticipantListModel::NameRole).toString().section(u' ', 0, 0) == firstName)
                    return model->index(row);
            return QModelIndex();
        };
        for (const QString &step : steps) {
            const QStringList words = step.split(u' ');
            const QModelIndex row = rowOf(words.at(1));
            QVERIFY2(row.isValid(), qPrintable(step));
            const QString id = row.data(ParticipantListModel::IdRole).toString();
            // Set anew for each step, so after "press! Maria" a plain "press Maria" starts an
            // action that stays open.
            actions.endAtOnce = words.first() == u"press!"_s;
            // Takes in both "press" and "press!". The row's own presence is passed along, which is
            // why pressing Joaozinho, already in, records an undo.
            if (words.first().startsWith(u"press"_s))
                model->toggleCheckIn(id, row.data(ParticipantListModel::PresentRole).toBool(), {});
            else if (words.first() == u"end"_s)
                actions.end(id, words.at(2).toInt());
            else
                actions.end(id, 0);
        }
        QStringList shownBusy;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex at = model->index(row);
            // The role and `isBusy` are two ways to ask the same thing and have to agree on every
            // row, not just on the busy ones.
            QCOMPARE(at.data(ParticipantListModel::BusyRole).toBool(),
                     model->isBusy(at.data(ParticipantListModel::IdRole).toString()));
            if (at.data(ParticipantListModel::BusyRole).toBool())
                shownBusy.append(at.data(ParticipantListModel::NameRole).toString().section(u' ', 0, 0));
        }
        shownBusy.sort();
        QCOMPARE(shownBusy, busy);
        QCOMPARE(actions.calls, calls);
    }

    // The rows of the lists tab are guest-list invitations; a reprint carries the row's texts and
    // writes its log line.
    void rowActionsCarryTheTab()
    {
        auto model = showing(fixture());
        RecordedActions actions;
        model->setActions(&actions);
        model->setTab(ParticipantListModel::Lists);
        settle(*model);
        // Captures from here on, so it has to exist before the reprint writes its line.
        MessageCapture messages;
        // The call names no tab; the " lists" in the recorded line comes from the tab the model is
        // on.
        model->toggleCheckIn(u"33333333-l3"_s, false, {});
        model->reprint(u"11111111-l1"_s, {u"Pedro A."_s, QVariant(), QVariant()});
        QCOMPARE(actions.calls, (QStringList{u"checkIn 33333333-l3 lists"_s, u"reprint 11111111-l1 lists Pedro A."_s}));
        QVERIFY(messages.contains(u"Comando de reimpressão enviado para o participante: 11111111-l1"_s));
    }

    // Actions that are no longer the model's leave no row busy, and no longer move its marks.
    void replacedActionsLeaveNoBusyRow()
    {
        auto model = showing(fixture());
        RecordedActions first;
        RecordedActions second;
        model->setActions(&first);
        model->toggleCheckIn(u"c0ffee00-0003"_s, false, {});
        QVERIFY(model->isBusy(u"c0ffee00-0003"_s));
        // The first check-in has not ended and its end could no longer be heard, so the mark has
        // to go now or the row would stay busy for good.
        model->setActions(&second);
        QVERIFY(!model->isBusy(u"c0ffee00-0003"_s));
        first.checkIn(u"0badcafe-0004"_s);
        QVERIFY(!model->isBusy(u"0badcafe-0004"_s));
        // This press gets through only because the old mark is gone, and it has to reach the new
        // actions alone.
        model->toggleCheckIn(u"c0ffee00-0003"_s, false, {});
        QCOMPARE(second.calls, QStringList{u"checkIn c0ffee00-0003"_s});
    }

    // The model here has no event and no actions: the log line depends on the id passed in and
    // nothing else.
    void reprintWritesTheLogLine()
    {
        MessageCapture messages;
        ParticipantListModel model;
        model.noteReprint(u"abc-123"_s);
        QVERIFY(messages.contains(u"Comando de reimpressão enviado para o participante: abc-123"_s));
    }
};

// Starts the cases under a QCoreApplication, whose event loop the waits need, without any window
// system. The moc include below is needed because a class with Q_OBJECT is defined in this source
// file.
QTEST_GUILESS_MAIN(ParticipantListModelTest)
#include "participantlistmodeltest.moc"
