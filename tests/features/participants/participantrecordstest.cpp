/*
 * Checks that participant records survive being read from JSON and written back. Small hand-made
 * texts and fixture files go through each reader: single entries, guest lists, whole event lists,
 * the event's summary data and a person's details. The results are compared field by field, and
 * most are then written out and read again. Tables of rows feed the bodies: a slot ending in
 * `_data` lists inputs with what they should give, and its partner fetches the columns by name.
 * Broken input is expected to end in an AppError whose message names the faulty member. The tests
 * share no state beyond the fixtures and the small helpers, so they can run alone or in any order.
 */
#include "core/apperror.h"
#include "features/participants/cache/compactlists.h"
#include "features/participants/records/eventdata.h"
#include "features/participants/records/eventlists.h"
#include "features/participants/records/eventlistsreader.h"
#include "features/participants/records/participant.h"
#include "features/participants/records/textbound.h"
#include "features/participants/rows/participantrows.h"
#include "listsjson.h"
#include "messagecapture.h"
#include "testenvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// Gives back the raw bytes, so a test can hand them to the text readers unparsed. A missing file
// ends the whole run through qFatal rather than failing one test, since the data directory is then
// set up wrongly.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(ORVO_TEST_DATA_DIR "/participants/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Text that does not parse gives an empty object here, not a stop; the caller's own comparisons
// are what would then fail.
QJsonObject fixtureObject(const QString &name)
{
    return QJsonDocument::fromJson(fixture(name)).object();
}

// The keys of a JSON object text in their written order (top level only).
QStringList keysInOrder(const QByteArray &text)
{
    // Scanned by hand because QJsonObject sorts its keys and would lose the written order. A key
    // is a string at depth 1 directly followed by a colon: {"a":{"b":1},"c":"d"} gives a and c,
    // while b sits at depth 2 and "d" is followed by a brace. The text must be compact, because a
    // space before the colon would hide the key.
    QStringList keys;
    int depth = 0;
    bool inString = false;
    qsizetype stringStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. Escapes within a key are kept as written, not decoded.
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
                // Looking one byte ahead needs a complete object: at depth 1 at least the closing
                // brace still follows, so i + 1 stays within the text. The depth is tested first
                // for that reason.
                if (depth == 1 && text.at(i + 1) == ':')
                    keys.append(QString::fromUtf8(text.mid(stringStart, i - stringStart)));
            }
        } else if (c == '"') {
            inString = true;
            stringStart = i + 1;
        } else if (c == '{' || c == '[') {
            // Brackets inside strings do not reach this branch, as the string state is handled
            // first; a name holding a brace leaves the depth alone.
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return keys;
}

// Text that cannot be parsed gives an invalid QDateTime, so a mistyped expectation would turn into
// "no arrival" in the tables that use it.
QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
}

} // namespace

// Qt Test runs the private slots, calling a `_data` slot first and then its partner once for each
// row. The class has no members, so whatever a test needs is built inside it. The QCOMPARE and
// QVERIFY macros leave the slot on failure, which is why later lines may rely on what earlier ones
// checked.
class ParticipantRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The values of a row must be streamed in the order and with the exact types of the columns
    // below. Rows with an error leave the remaining columns at placeholders, since the body
    // returns before comparing them.
    void entryShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error"); // a word of the error, or empty when it builds
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("arrivedAt"); // invalid = no arrival
        QTest::addColumn<int>("plusOnesCount");
        QTest::addColumn<QStringList>("plusOnesIds");

        // A default-built QDateTime is invalid, which the body takes as "not arrived".
        const QDateTime none;
        QTest::newRow("absent members take defaults")
            << "{}"_ba << u""_s << u""_s << u""_s << none << 0 << QStringList();
        // An explicit null must read the same as a missing member, so a sender may use either.
        QTest::newRow("null members take defaults")
            << R"({"id":null,"participant_name":null,"arrived_at":null,"plus_ones_count":null,"plus_ones_ids":null,"participant_cpf":null})"_ba
            << u""_s << u""_s << u""_s << none << 0 << QStringList();
        QTest::newRow("backend row")
            << R"({"id":"a82d79bb-2094","participant_name":"Otávio Mourão","arrived_at":"2026-12-16T11:06:15Z","plus_ones_ids":["x","y"],"plus_ones_count":2})"_ba
            << u""_s << u"a82d79bb-2094"_s << u"Otávio Mourão"_s << utc(u"2026-12-16T11:06:15Z"_s) << 2
            << QStringList{u"x"_s, u"y"_s};
        // 08:06:15 at three hours behind UTC is 11:06:15 in UTC, and it is that instant which is
        // kept, not the offset.
        QTest::newRow("arrival with an offset is the same instant")
            << R"({"arrived_at":"2026-12-16T08:06:15.000-03:00"})"_ba << u""_s << u""_s << u""_s
            << utc(u"2026-12-16T11:06:15Z"_s) << 0 << QStringList();
        QTest::newRow("arrival with milliseconds")
            << R"({"arrived_at":"2026-12-16T11:06:15.250Z"})"_ba << u""_s << u""_s << u""_s
            << utc(u"2026-12-16T11:06:15.250Z"_s) << 0 << QStringList();
        // A text that is no valid date costs the arrival but not the entry. A value of another
        // JSON type, as in the row with a bare number further down, refuses the entry instead.
        QTest::newRow("arrival on a day that does not exist is absent")
            << R"({"arrived_at":"2026-02-30T10:00:00Z"})"_ba << u""_s << u""_s << u""_s << none << 0 << QStringList();
        QTest::newRow("arrival that is not a date is absent")
            << R"({"arrived_at":"ontem à noite"})"_ba << u""_s << u""_s << u""_s << none << 0 << QStringList();
        // Read as the year 1 BC once, then written back as "" and lost at the next reading of the cache.
        QTest::newRow("arrival with a letter in its year is absent")
            << R"({"arrived_at":"2p26-12-16T11:25:02Z"})"_ba << u""_s << u""_s << u""_s << none << 0 << QStringList();
        QTest::newRow("arrival with a sign in its minutes is absent")
            << R"({"arrived_at":"2026-12-16T11:-6:15.000Z"})"_ba << u""_s << u""_s << u""_s << none << 0
            << QStringList();
        // The range is judged after conversion: half past midnight on the first day of year 1, one
        // hour ahead of UTC, is 23:30 of the day before, which lies outside the four-digit years.
        QTest::newRow("arrival before the year 1 in UTC is absent")
            << R"({"arrived_at":"0001-01-01T00:30:00+01:00"})"_ba << u""_s << u""_s << u""_s << none << 0
            << QStringList();
        // The same at the upper end: 23:30 plus three hours is 02:30 on 1 January 10000 in UTC,
        // although the written year is still 9999.
        QTest::newRow("arrival after the year 9999 in UTC is absent")
            << R"({"arrived_at":"9999-12-31T23:30:00-03:00"})"_ba << u""_s << u""_s << u""_s << none << 0
            << QStringList();
        // The last second of 9999 is still inside the range, so the upper limit is inclusive.
        QTest::newRow("arrival on the last second of the year 9999")
            << R"({"arrived_at":"9999-12-31T23:59:59Z"})"_ba << u""_s << u""_s << u""_s
            << utc(u"9999-12-31T23:59:59Z"_s) << 0 << QStringList();
        // The word null in quotes is a text and not a JSON null; it ends as an absent arrival
        // because it is no date.
        QTest::newRow("arrival written as the text null is absent")
            << R"({"arrived_at":"null"})"_ba << u""_s << u""_s << u""_s << none << 0 << QStringList();
        // Each element becomes the text of its JSON value, with even null kept as the word, so
        // positions in the list do not shift. The count stays 0 beside five ids: it is read from
        // its own member and not derived from the list.
        QTest::newRow("guest ids of any type become texts")
            << R"({"plus_ones_ids":[7,2.5,"g",null,true]})"_ba << u""_s << u""_s << u""_s << none << 0
            << QStringList{u"7"_s, u"2.5"_s, u"g"_s, u"null"_s, u"true"_s};
        QTest::newRow("name of the wrong type")
            << R"({"participant_name":5})"_ba << u"participant_name"_s << u""_s << u""_s << none << 0 << QStringList();
        // The quotes are part of the expected text because the message opens with "Lista de
        // participantes inválida", and "inválida" contains the letters id. Without them the check
        // would pass for an error about another member.
        QTest::newRow("id of the wrong type")
            << R"({"id":12})"_ba << u"\"id\""_s << u""_s << u""_s << none << 0 << QStringList();
        QTest::newRow("arrival that is not a text")
            << R"({"arrived_at":1710023400})"_ba << u"arrived_at"_s << u""_s << u""_s << none << 0 << QStringList();
        QTest::newRow("count as a text") << R"({"plus_ones_count":"3"})"_ba << u"plus_ones_count"_s << u""_s << u""_s
                                         << none << 0 << QStringList();
        // A fraction is refused and not rounded or cut to 2.
        QTest::newRow("count with a fraction")
            << R"({"plus_ones_count":2.5})"_ba << u"plus_ones_count"_s << u""_s << u""_s << none << 0 << QStringList();
        QTest::newRow("guest ids not a list")
            << R"({"plus_ones_ids":"a,b"})"_ba << u"plus_ones_ids"_s << u""_s << u""_s << none << 0 << QStringList();
        // The list itself is valid here; it is the element, a text where an object belongs, that
        // refuses the entry.
        QTest::newRow("form answer not an object")
            << R"({"form_answers":["G"]})"_ba << u"form_answers"_s << u""_s << u""_s << none << 0 << QStringList();
        QTest::newRow("malformed text") << R"({"id":"a",)"_ba << u"JSON"_s << u""_s << u""_s << none << 0
                                        << QStringList();
        // Valid JSON of the wrong top-level kind gets a message of its own, apart from the one for
        // malformed text.
        QTest::newRow("not an object") << R"(["a"])"_ba << u"objeto"_s << u""_s << u""_s << none << 0 << QStringList();
    }

    void entryShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QDateTime, arrivedAt);
        QFETCH(int, plusOnesCount);
        QFETCH(QStringList, plusOnesIds);

        // A non-empty error means the row must throw. The body then returns, because there is no
        // entry to compare.
        if (!error.isEmpty()) {
            try {
                ParticipationEntry::fromJsonText(json);
                // Reached when nothing was thrown; without it a reader that wrongly accepts the
                // text would pass unnoticed.
                QFAIL("built a broken entry");
            } catch (const AppError &e) {
                // The opening words tell the user which data was broken and the rest names the
                // member, so both halves are checked separately.
                QVERIFY2(e.message().startsWith(u"Lista de participantes inválida: "_s), qPrintable(e.message()));
                QVERIFY2(e.message().contains(error), qPrintable(e.message()));
            }
            return;
        }
        const ParticipationEntry entry = ParticipationEntry::fromJsonText(json);
        QCOMPARE(entry.id(), id);
        QCOMPARE(entry.participantName(), name);
        // Presence must follow from the arrival alone: a date that was dropped as invalid also
        // makes the person not present.
        QCOMPARE(entry.isPresent(), arrivedAt.isValid());
        // The optional may be dereferenced here because the comparison above has already left the
        // slot if the entry holds no arrival.
        if (arrivedAt.isValid()) {
            QCOMPARE(*entry.arrivedAt(), arrivedAt);
            // QDateTime compares instants whatever their time zone, so the equality above would
            // also hold for a local time. The spec needs its own check.
            QCOMPARE(entry.arrivedAt()->timeSpec(), Qt::UTC);
        }
        QCOMPARE(entry.plusOnesCount(), plusOnesCount);
        QCOMPARE(entry.plusOnesIds(), plusOnesIds);
        // The defaults of the members the row did not carry.
        QCOMPARE(entry.participantCpf(), u""_s);
        // This member is a QJsonValue and not a QString because it can arrive as a text or as a
        // number; the fixture test further down reads it as a number. Its default is an empty
        // text, not null.
        QCOMPARE(entry.participantCnpj(), QJsonValue(u""_s));
        QVERIFY(entry.formAnswers().isEmpty());
    }

    // Compared byte for byte, since going through QJsonObject would hide a change of order. A
    // default entry still writes all 21 members: empty texts, null dates, empty lists and a count
    // of 0.
    void entryJsonFormKeepsItsKeyOrder()
    {
        const QByteArray text = [] {
            JsonTextWriter writer;
            ParticipationEntry().writeJson(writer);
            return writer.take();
        }();
        QCOMPARE(text,
                 R"({"id":"","participant_name":"","inviter_id":"","inviter_name":"","participant_birthday":null,)"
                 R"("participant_cnpj":"","participant_cpf":"","participant_email":"","participant_phone_number":"",)"
                 R"("participant_user_id":"","participant_identity_document_number":"","short_id":"",)"
                 R"("ticket_purchase_item_id":"","checkin_done_by_name":"","checkin_done_by_email":"",)"
                 R"("buyer_name":"","buyer_email":"","arrived_at":null,"form_answers":[],"plus_ones_count":0,)"
                 R"("plus_ones_ids":[]})"_ba);
        // Arrivals are written with milliseconds and a Z even when the text read had none:
        // 22:30:00Z comes back as 22:30:00.000Z.
        const ParticipationEntry arrived = ParticipationEntry::fromJsonText(R"({"arrived_at":"2024-03-09T22:30:00Z"})");
        QCOMPARE(arrived.toJson().value(u"arrived_at"_s).toString(), u"2024-03-09T22:30:00.000Z"_s);
    }

    // Covers where a guest list finds its members, `invitations` or `participations`, and which
    // shapes of either holder are accepted, read as empty or refused.
    void holderShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("memberIds");
        QTest::addColumn<int>("presentCount");

        // Neither member has an arrival, yet the present count is 1: the number is taken as sent
        // and not worked out from the members.
        QTest::newRow("backend members under participations")
            << R"({"participations":{"nodes":[{"id":"a"},{"id":"b"}]},"present_count":1})"_ba << u""_s
            << QStringList{u"a"_s, u"b"_s} << 1;
        QTest::newRow("own form under invitations")
            << R"({"invitations":{"nodes":[{"id":"c"}]}})"_ba << u""_s << QStringList{u"c"_s} << 0;
        // The two holders are not merged; when both carry members, a is dropped and c is kept.
        QTest::newRow("invitations win over participations")
            << R"({"participations":{"nodes":[{"id":"a"}]},"invitations":{"nodes":[{"id":"c"}]}})"_ba << u""_s
            << QStringList{u"c"_s} << 0;
        // Null counts as absent when choosing the holder; otherwise this list would come out
        // empty.
        QTest::newRow("null invitations fall back to participations")
            << R"({"invitations":null,"participations":{"nodes":[{"id":"a"}]}})"_ba << u""_s << QStringList{u"a"_s}
            << 0;
        QTest::newRow("node list without nodes") << R"({"participations":{}})"_ba << u""_s << QStringList() << 0;
        QTest::newRow("nodes null") << R"({"participations":{"nodes":null}})"_ba << u""_s << QStringList() << 0;
        QTest::newRow("missing counts are 0") << R"({"present_count":null})"_ba << u""_s << QStringList() << 0;
        // The expected word is the holder's name, `participations`, in this row and the next two,
        // so the message points at the list and not just at `nodes`.
        QTest::newRow("node list that is a list")
            << R"({"participations":[{"id":"a"}]})"_ba << u"participations"_s << QStringList() << 0;
        QTest::newRow("nodes that is not a list")
            << R"({"participations":{"nodes":{"id":"a"}}})"_ba << u"participations"_s << QStringList() << 0;
        QTest::newRow("node that is not an object")
            << R"({"participations":{"nodes":["a"]}})"_ba << u"participations"_s << QStringList() << 0;
        QTest::newRow("count as a text") << R"({"present_count":"1"})"_ba << u"present_count"_s << QStringList() << 0;
        // The good first member does not save the list. One broken member refuses the whole of it,
        // and the message names the member's own field.
        QTest::newRow("broken member fails the list")
            << R"({"participations":{"nodes":[{"id":"a"},{"arrived_at":[]}]}})"_ba << u"arrived_at"_s << QStringList()
            << 0;
    }

    void holderShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        QFETCH(QStringList, memberIds);
        QFETCH(int, presentCount);

        // The same row is read in two ways: as an object parsed by Qt, through guestListOf, and as
        // raw text, through EventListsReader::guestList.
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        if (!error.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(AppError, guestListOf(object));
            try {
                EventListsReader::guestList(json);
            } catch (const AppError &e) {
                QVERIFY2(e.message().contains(error), qPrintable(e.message()));
            }
            return;
        }
        const GuestList list = guestListOf(object);
        QStringList ids;
        for (const ParticipationEntry &entry : list.invitations)
            ids.append(entry.id());
        QCOMPARE(ids, memberIds);
        QCOMPARE(list.presentCount, presentCount);
        // No row carries a confirmed count, so this checks the default next to whatever the row
        // did set.
        QCOMPARE(list.confirmedCount, 0);

        // Written back, the members are always under `invitations`, and the counts are numbers.
        const QByteArray written = [&] {
            JsonTextWriter writer;
            list.writeJson(writer);
            return writer.take();
        }();
        // keysInOrder looks at the top level alone, so the ids and names of the members inside
        // `invitations` do not appear among these keys.
        QCOMPARE(keysInOrder(written),
                 (QStringList{u"invitations"_s, u"id"_s, u"name"_s, u"share_link"_s, u"confirmed_count"_s,
                              u"participations_count"_s, u"present_count"_s}));
        // A list read from `participations` is written under `invitations` and must still compare
        // equal, so the choice of holder leaves no trace in the record.
        QCOMPARE(guestListOf(QJsonDocument::fromJson(written).object()), list);
    }

    // Empty containers still write their holders with an empty `nodes` list, so a reader meets the
    // same shape whether or not there is anyone in them.
    void containersWriteTheirKeysInOrder()
    {
        QCOMPARE(EventLists().toJsonText(),
                 R"({"lists":{"nodes":[]},"tickets":{"nodes":[]},"ticket_purchases":{"nodes":[]}})"_ba);
        JsonTextWriter ticket;
        TicketType().writeJson(ticket);
        // Unlike a guest list, a ticket type keeps its people under `participations` and has no
        // confirmed count.
        QCOMPARE(keysInOrder(ticket.text()),
                 (QStringList{u"participations"_s, u"id"_s, u"name"_s, u"share_link"_s, u"participations_count"_s,
                              u"present_count"_s}));
        // The record holds a plain list of items, while its JSON keeps the wrapping `nodes`
        // object; toJson has to put that wrapper back to equal the source.
        const TicketPurchase purchase = ticketPurchaseOf(
            QJsonDocument::fromJson(R"({"short_id":"P1","purchase_items":{"nodes":[{"id":"i1"}]}})").object());
        QCOMPARE(purchase.shortId, u"P1"_s);
        QCOMPARE(purchase.purchaseItems, (QList<PurchaseItem>{PurchaseItem{u"i1"_s}}));
        QCOMPARE(purchase.toJson(),
                 QJsonDocument::fromJson(R"({"short_id":"P1","purchase_items":{"nodes":[{"id":"i1"}]}})").object());
        // A wrong type refuses the text at any depth: first the holder itself, then the id of a
        // ticket type nested inside one.
        QVERIFY_THROWS_EXCEPTION(AppError, EventLists::fromJsonText(R"({"lists":5})"));
        QVERIFY_THROWS_EXCEPTION(AppError, EventLists::fromJsonText(R"({"tickets":{"nodes":[{"id":3}]}})"));
    }

    // Reads one larger fixture and sends it through each form of the lists. The sizes and values
    // checked first are those of eventlists.json, so a change to that file has to be matched here.
    void realisticListsRoundTrip()
    {
        const QByteArray text = fixture(u"eventlists.json"_s);
        const EventLists lists = EventLists::fromJsonText(text);
        QCOMPARE(lists.lists.size(), 3);
        QCOMPARE(lists.tickets.size(), 4);
        QCOMPARE(lists.ticketPurchases.size(), 1);
        QVERIFY(lists.peopleCount() > 50);

        const ParticipationEntry &detailed = lists.tickets.first().participations.first();
        // Sent as a number, it stays a number. Fourteen digits are well under 2^53, so the double
        // holds the value exactly.
        QCOMPARE(detailed.participantCnpj(), QJsonValue(12345678000190.0));
        QCOMPARE(detailed.buyerName(), u"Patrícia Araújo"_s);
        QCOMPARE(detailed.formAnswers().first().content, QJsonArray{u"G"_s});
        QCOMPARE(*detailed.participantBirthday(), utc(u"1990-05-01T00:00:00Z"_s));

        // Every form gives the same record back, and the text form equals the QJsonObject form.
        QCOMPARE(EventLists::fromJsonText(lists.toJsonText(JsonForm::Full)), lists);
        // The sparse text must give equal records although it is much shorter, which works because
        // the reader fills in defaults for members that are absent.
        QCOMPARE(EventLists::fromJsonText(lists.toJsonText(JsonForm::Sparse)), lists);
        QCOMPARE(eventListsOf(lists.toJson()), lists);
        // Both sides are objects here, so this compares content and not the order of keys.
        QCOMPARE(lists.toJson(), QJsonDocument::fromJson(lists.toJsonText()).object());
        // Guards the reason for having a sparse form: if it began writing out defaults again, the
        // round trip would still pass and this alone would fail.
        QVERIFY(lists.toJsonText(JsonForm::Sparse).size() < lists.toJsonText(JsonForm::Full).size() / 2);

        // The JSON form of the fixture's detailed entry carries its source's values (dates as instants)
        // and every other member with its default.
        QJsonObject source =
            fixtureObject(u"eventlists.json"_s)[u"tickets"_s][u"nodes"_s][0][u"participations"_s][u"nodes"_s][0]
                .toObject();
        QJsonObject written = detailed.toJson();
        // take removes the member from both objects as it reads it. The arrival is compared as an
        // instant because the writer adds milliseconds, so its text may differ from the source's;
        // the loop below can then compare the rest as plain values.
        QCOMPARE(utc(written.take(u"arrived_at"_s).toString()), utc(source.take(u"arrived_at"_s).toString()));
        // The 21 members of an entry less the arrival just taken. A member added to the JSON form
        // has to be counted here too.
        QCOMPARE(written.size(), 20);
        // Runs over the source and not the written object, as the source need not carry every
        // member. Other dates are compared as text, so the fixture must spell the birthday just as
        // the writer does.
        for (auto it = source.constBegin(); it != source.constEnd(); ++it)
            QCOMPARE(written.value(it.key()), it.value());
        QCOMPARE(written.value(u"plus_ones_count"_s), QJsonValue(0));
        QCOMPARE(written.value(u"plus_ones_ids"_s), QJsonValue(QJsonArray()));
    }

    // One name typed in another encoding must not keep the door from the list: the bad bytes read as
    // U+FFFD in that name alone, every other person is read, and the log names the participant.
    void aBadByteSpoilsOneNameNotTheList()
    {
        // Enough people for a list the size of a large event, with the same number written by hand
        // as `participations_count` in the answer below.
        constexpr int People = 100000;
        QByteArray answer = "{\"data\":{\"node\":{\"lists\":{\"nodes\":[]},\"tickets\":{\"nodes\":[{\"id\":\"t1\","
                            "\"name\":\"Pista\",\"participations_count\":100000,\"present_count\":0,"
                            "\"participations\":{\"nodes\":[";
        for (int i = 0; i < People; ++i) {
            if (i)
                answer += ',';
            // 0xE3 is ã in Latin-1, but in UTF-8 it opens a three-byte character, which the plain
            // o after it cannot continue. 0xFF and 0xFE do not occur in UTF-8 at all.
            const QByteArray name = i == 4242 ? QByteArray("Jo\xe3o \xff\xfeSilva") : "Pessoa " + QByteArray::number(i);
            answer += "{\"id\":\"p-" + QByteArray::number(i) + "\",\"participant_name\":\"" + name + "\"}";
        }
        answer += "]}}]}}}}";
        // Created before the reading, so that what the reader logs is there to be looked at
        // afterwards.
        MessageCapture log;
        const std::optional<EventLists> lists = EventListsReader::answer(answer);
        QVERIFY(lists);
        QCOMPARE(lists->tickets.first().participations.size(), People);
        const QString spoilt = lists->tickets.first().participations.at(4242).participantName();
        // The start and the end are compared, not the whole name: how many replacement characters
        // stand for the two bytes before Silva is left open.
        QVERIFY(spoilt.startsWith(u"Jo\uFFFDo "_s) && spoilt.endsWith(u"Silva"_s));
        // The person right after the bad one shows that the reader found the end of the spoilt
        // string and went on from the right place.
        QCOMPARE(lists->tickets.first().participations.at(4243).participantName(), u"Pessoa 4243"_s);
        QVERIFY2(log.contains(u"p-4242"_s), qPrintable(log.joined()));
        // The entry read from the cache the same way; only text that is not JSON at all is refused.
        QVERIFY(EventLists::fromJsonText("{\"tickets\":{\"nodes\":[{\"participations\":{\"nodes\":[{\"id\":\"a\","
                                         "\"participant_name\":\"\xc3(\"}]}}]}}")
                    .tickets.first()
                    .participations.first()
                    .participantName()
                    .contains(QChar::ReplacementCharacter));
        // Here the bad byte stands outside a string, where a value should begin. There is no text
        // it could spoil, so the whole input is refused.
        QVERIFY_THROWS_EXCEPTION(AppError, EventLists::fromJsonText("{\"tickets\": \xff}"));
    }

    // Half a character ("\ud800" with no second half: a name cut in the middle of an emoji by the
    // sender) reads as U+FFFD in that text alone, in the answer, the cache's entry and the rarely set
    // members read with Qt's reader; what was read writes JSON that reads back the same.
    void halfACharacterSpoilsOneTextNotTheList_data()
    {
        // The escapes are raw literals, so the backslashes reach the JSON reader instead of being
        // turned into characters by the compiler.
        QTest::addColumn<QByteArray>("escaped");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lone high") << QByteArray(R"(Ana \ud83d)") << u"Ana \uFFFD"_s;
        QTest::newRow("lone low") << QByteArray(R"(\udc00Ana)") << u"\uFFFDAna"_s;
        QTest::newRow("high before a letter") << QByteArray(R"(A\ud800na)") << u"A\uFFFDna"_s;
        QTest::newRow("two highs, then a low") << QByteArray(R"(\ud83d\ud83d\ude00)") << u"\uFFFD\U0001F600"_s;
        QTest::newRow("low, then a pair") << QByteArray(R"(\ude00\ud83d\ude00!)") << u"\uFFFD\U0001F600!"_s;
        QTest::newRow("an escaped backslash is no escape") << QByteArray(R"(\\ud800 \ud800)") << u"\\ud800 \uFFFD"_s;
        // D800 with DC00 is the lowest pair there is, U+10000; DBFF is the last of the high halves
        // and stands alone here.
        QTest::newRow("upper-case digits") << QByteArray(R"(\uD800\uDC00 \uDBFF)") << u"\U00010000 \uFFFD"_s;
    }

    void halfACharacterSpoilsOneTextNotTheList()
    {
        QFETCH(QByteArray, escaped);
        QFETCH(QString, expected);
        // The same text goes into a name, a question title and an answer's content, so one row
        // covers the fast path and the members read by Qt's reader.
        const QByteArray person = "{\"id\":\"p-1\",\"participant_name\":\"" + escaped
            + "\",\"form_answers\":[{\"id\":\"fa1\",\"question_title\":\"" + escaped
            + "\",\"form_question_id\":\"q1\",\"content\":[\"" + escaped + "\"]}]}";
        // The node on its own has the shape of a cache entry, and wrapped in `data` it is a server
        // answer, so both readers get identical bytes.
        const QByteArray node = "{\"lists\":{\"nodes\":[]},\"tickets\":{\"nodes\":[{\"id\":\"t1\",\"name\":\"Pista\","
                                "\"participations\":{\"nodes\":[{\"id\":\"p-0\",\"participant_name\":\"Bia\"},"
            + person + "]}}]}}";
        const QByteArray answer = "{\"data\":{\"node\":" + node + "}}";

        MessageCapture log;
        const std::optional<EventLists> fromAnswer = EventListsReader::answer(answer);
        QVERIFY(fromAnswer);
        QVERIFY2(log.contains(u"p-1"_s), qPrintable(log.joined()));
        const EventLists fromEntry = EventLists::fromJsonText(node);
        QCOMPARE(fromEntry, *fromAnswer);

        const QList<ParticipationEntry> &people = fromEntry.tickets.first().participations;
        QCOMPARE(people.size(), 2);
        QCOMPARE(people.at(0).participantName(), u"Bia"_s);
        QCOMPARE(people.at(1).participantName(), expected);
        const FormAnswer &form = people.at(1).details().formAnswers.first();
        QCOMPARE(form.questionTitle, expected);
        QCOMPARE(form.content, QJsonArray{expected});
        // By now U+FFFD is an ordinary character of the record, so writing it and reading it again
        // must change nothing more, in either form.
        for (const JsonForm jsonForm : {JsonForm::Full, JsonForm::Sparse})
            QCOMPARE(EventLists::fromJsonText(fromEntry.toJsonText(jsonForm)), fromEntry);
    }

    // A name past its bound (a person's, a ticket type's, a list's) is cut where it is read, between
    // two characters, by every reader: the lists' answer, the cache's forms, the event data and the
    // details. `name` is the text as the JSON string writes it (escapes included).
    void longNamesAreCutWhereRead_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("expected");
        // Says whether the log must name the owners; a name that just fits must leave it silent.
        QTest::addColumn<bool>("cut");

        // The bound counts bytes of UTF-8, not characters, so the expected length depends on what
        // the name is made of.
        const qsizetype bound = TextBound::MaxBytes;
        QTest::newRow("exactly at the bound") << QByteArray(bound, 'a') << QString(bound, u'a') << false;
        QTest::newRow("one byte over") << QByteArray(bound + 1, 'a') << QString(bound, u'a') << true;
        // bound - 1 letters and a two-byte character make bound + 1 bytes. The character goes as a
        // whole and bound - 1 bytes remain, one short of the limit, instead of leaving half of it
        // behind.
        QTest::newRow("two-byte character across the bound")
            << QByteArray(bound - 1, 'a') + "é" << QString(bound - 1, u'a') << true;
        QTest::newRow("two-byte character ending at the bound")
            << QByteArray(bound - 2, 'a') + "é" << QString(bound - 2, u'a') + u"é"_s << false;
        // The € does not fit, and the b after it is dropped too, though one more byte would have
        // had room: a cut ends the name and does not skip over a character.
        QTest::newRow("three-byte character across the bound")
            << QByteArray(bound - 2, 'a') + "€b" << QString(bound - 2, u'a') << true;
        QTest::newRow("emoji across the bound") << QByteArray(bound - 1, 'a') + "🎉" << QString(bound - 1, u'a') << true;
        // The pair is twelve bytes as an escape but four as UTF-8, and the decoded size is what
        // counts: bound - 3 + 4 is one over. Both halves go together, so no lone surrogate is
        // left.
        QTest::newRow("escaped surrogate pair across the bound")
            << QByteArray(bound - 3, 'a') + "\\ud83c\\udf89" << QString(bound - 3, u'a') << true;
        // bound - 4 + 4 is exactly the bound, so the emoji stays although the JSON string is eight
        // bytes longer than the limit.
        QTest::newRow("escaped surrogate pair ending at the bound")
            << QByteArray(bound - 4, 'a') + "\\ud83c\\udf89" << QString(bound - 4, u'a') + u"🎉"_s << false;
        QTest::newRow("16 MB") << QByteArray(16 * 1024 * 1024, 'x') << QString(bound, u'x') << true;
        QByteArray accents;
        for (int i = 0; i < 8 * 1024 * 1024; ++i)
            accents += "ã";
        // At two bytes a character, the bound holds bound / 2 of them, so the cut text has half as
        // many characters as in the row before.
        QTest::newRow("16 MB of two-byte characters") << accents << QString(bound / 2, u'ã') << true;
    }

    void longNamesAreCutWhereRead()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, expected);
        QFETCH(bool, cut);
        // Checks the table itself: each expected text must fit the bound in bytes, or the row
        // would be asking for a name that is too long.
        QVERIFY(QString::fromUtf8(expected.toUtf8()).toUtf8().size() <= TextBound::MaxBytes);

        // The name is placed on a list, a ticket type and a person, each with an id of its own to
        // look for in the log. Bia and Ana have short names and must come through whole.
        const QByteArray node = "{\"lists\":{\"nodes\":[{\"id\":\"list-1\",\"name\":\"" + name
            + "\",\"confirmed_count\":1,\"participations\":{\"nodes\":[{\"id\":\"guest-1\",\"participant_name\":"
              "\"Bia\"}]}}]},"
              "\"tickets\":{\"nodes\":[{\"id\":\"ticket-1\",\"name\":\""
            + name + "\",\"participations\":{\"nodes\":[{\"id\":\"person-1\",\"participant_name\":\"" + name
            + "\"},{\"id\":\"person-2\",\"participant_name\":\"Ana\"}]}}]}}";
        MessageCapture log;
        const std::optional<EventLists> lists = EventListsReader::answer("{\"data\":{\"node\":" + node + "}}");
        QVERIFY(lists);
        QCOMPARE(lists->tickets[0].name, expected);
        QCOMPARE(lists->lists[0].name, expected);
        QCOMPARE(lists->tickets[0].participations[0].participantName(), expected);
        QCOMPARE(lists->tickets[0].participations[1].participantName(), u"Ana"_s);
        // The developer log names whose name was cut, and nothing is said of a name within its bound.
        for (const QString &owner : {u"ticket-1"_s, u"list-1"_s, u"person-1"_s})
            QVERIFY2(log.contains(owner) == cut, qPrintable(owner + u": "_s + log.joined().left(2000)));
        // Ana's short name sits right after the long one, so a warning that leaked on to the next
        // person would show here.
        QVERIFY(!log.contains(u"person-2"_s));

        // The cache's forms read the same lists back, and the cut lists are what every reader gives.
        QCOMPARE(EventLists::fromJsonText(node), *lists);
        // Names that were cut already fit, so a second reading cuts nothing more and the records
        // stay equal through repeated caching.
        QCOMPARE(EventLists::fromJsonText(lists->toJsonText()), *lists);
        QCOMPARE(EventLists::fromJsonText(lists->toJsonText(JsonForm::Sparse)), *lists);
        QCOMPARE(CompactLists::decode(CompactLists::encode(*lists)), *lists);
        QCOMPARE(eventListsOf(QJsonDocument::fromJson(node).object()), *lists);

        // The event data's summaries and a person's details, read with Qt's reader.
        const QJsonObject summaryNode = QJsonDocument::fromJson(node).object();
        // The same node, now read as the event's data. Its `tickets` and `lists` are optional
        // there, hence the arrows.
        const EventData data = EventData::fromJson(summaryNode);
        QCOMPARE(data.tickets->at(0).name, expected);
        QCOMPARE(data.lists->at(0).name, expected);
        // What is kept of that answer for opening the event offline holds the cut names.
        const QJsonObject kept = EventData::boundedNode(summaryNode);
        // boundedNode gives back JSON of the same shape as the node, so it can be read like a
        // fresh answer, as the next line does.
        QCOMPARE(kept[u"tickets"_s][u"nodes"_s][0][u"name"_s].toString(), expected);
        QCOMPARE(EventData::fromJson(kept).lists->at(0).name, expected);
        const QJsonObject details = QJsonDocument::fromJson("{\"id\":\"person-1\",\"participant_name\":\"" + name
                                                            + "\",\"participation_channel_name\":\"" + name + "\"}")
                                        .object();
        // The details bound two names separately, the person's own and that of the channel they
        // came through.
        const Participant participant = Participant::fromJson(details);
        QCOMPARE(participant.name, expected);
        QCOMPARE(participant.participanChannelName, expected);
    }

    // Counts read as whole numbers of 64 bits, and one below zero as zero: a broken count never
    // takes people off the summary, and one past 32 bits never refuses the whole answer. A count that
    // is not a whole number refuses the answer, which the page then tells.
    void countsAreWholeNumbersNeverBelowZero_data()
    {
        // The count is the bare JSON value, so each row also decides its type. `expected` has no
        // meaning in the refused rows.
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("refused");

        QTest::newRow("zero") << "0"_ba << qint64(0) << false;
        QTest::newRow("null") << "null"_ba << qint64(0) << false;
        QTest::newRow("below zero") << "-31"_ba << qint64(0) << false;
        QTest::newRow("far below zero") << "-9007199254740992"_ba << qint64(0) << false;
        // One past the largest signed 32-bit value, 2147483647, so a count read through an int
        // would overflow here.
        QTest::newRow("2^31") << "2147483648"_ba << (qint64(1) << 31) << false;
        QTest::newRow("2^53") << "9007199254740992"_ba << (qint64(1) << 53) << false;
        // The value decides and not the spelling: 12.0 and 1e3 are whole numbers, while 2.5 is
        // not.
        QTest::newRow("whole number written with a fraction") << "12.0"_ba << qint64(12) << false;
        QTest::newRow("whole number with an exponent") << "1e3"_ba << qint64(1000) << false;
        QTest::newRow("not a whole number") << "2.5"_ba << qint64(0) << true;
        // 1e19 is whole but larger than a signed 64-bit number can hold, about 9.22e18, so it is
        // refused and not capped.
        QTest::newRow("past 64 bits") << "1e19"_ba << qint64(0) << true;
        QTest::newRow("a text") << "\"12\""_ba << qint64(0) << true;
        QTest::newRow("a boolean") << "true"_ba << qint64(0) << true;
    }

    void countsAreWholeNumbersNeverBelowZero()
    {
        QFETCH(QByteArray, count);
        QFETCH(qint64, expected);
        QFETCH(bool, refused);

        // The count stands in six places at once: three on the list, one on its guest and two on
        // the ticket type.
        const QByteArray node = "{\"lists\":{\"nodes\":[{\"id\":\"l1\",\"confirmed_count\":" + count
            + ",\"participations_count\":" + count + ",\"present_count\":" + count
            + ",\"participations\":{\"nodes\":[{\"id\":\"g1\",\"plus_ones_count\":" + count
            + "}]}}]},\"tickets\":{\"nodes\":[{\"id\":\"t1\",\"participations_count\":" + count
            + ",\"present_count\":" + count + "}]}}";
        const QByteArray answer = "{\"data\":{\"node\":" + node + "}}";
        const QJsonObject object = QJsonDocument::fromJson(node).object();
        // Qt gives an empty object for text it cannot parse, and an empty object would hold no
        // counts to test, so a slip in the text above must stop the row here.
        QVERIFY(!object.isEmpty());
        if (refused) {
            // The answer, the cache's text and the event data go through different entry points,
            // and all three have to refuse the same count.
            QVERIFY_THROWS_EXCEPTION(AppError, EventListsReader::answer(answer));
            QVERIFY_THROWS_EXCEPTION(AppError, EventLists::fromJsonText(node));
            QVERIFY_THROWS_EXCEPTION(AppError, EventData::fromJson(object));
            return;
        }
        const std::optional<EventLists> lists = EventListsReader::answer(answer);
        QVERIFY(lists);
        const GuestList &list = lists->lists[0];
        const TicketType &ticket = lists->tickets[0];
        QCOMPARE(list.confirmedCount, expected);
        QCOMPARE(list.participationsCount, expected);
        QCOMPARE(list.presentCount, expected);
        QCOMPARE(ticket.participationsCount, expected);
        QCOMPARE(ticket.presentCount, expected);
        // The guests a person brings are held in 32 bits: past them, the most they hold.
        QCOMPARE(qint64(list.invitations[0].plusOnesCount()), std::min<qint64>(expected, 2147483647));
        QCOMPARE(EventLists::fromJsonText(lists->toJsonText()), *lists);
        QCOMPARE(CompactLists::decode(CompactLists::encode(*lists)), *lists);

        const EventData data = EventData::fromJson(object);
        // The event data tells "not given" from zero: null stays empty here, while the lists above
        // read it as 0. A negative count is still a given one and comes out as 0.
        QCOMPARE(data.lists->at(0).participationsCount, count == "null" ? std::nullopt : std::optional(expected));
        QCOMPARE(data.tickets->at(0).presentCount, count == "null" ? std::nullopt : std::optional(expected));
        // The row makes all counts null together, so this shows that a list without counts is not
        // marked as one, but not which count decides it.
        QCOMPARE(data.lists->at(0).isList, count != "null");
    }

    // One ticket type's 16 MB name among a few thousand people costs its bound once: the lists, the
    // rows' index and the cache's entry keep one short text, not one per person.
    void aHugeTicketTypeNameIsKeptOnce()
    {
        constexpr int People = 3000;
        QByteArray answer = "{\"data\":{\"node\":{\"lists\":{\"nodes\":[]},\"tickets\":{\"nodes\":[{\"id\":\"t1\","
                            "\"name\":\""
            + QByteArray(16 * 1024 * 1024, 'N') + "\",\"participations\":{\"nodes\":[";
        for (int i = 0; i < People; ++i)
            answer += (i ? ","_ba : ""_ba) + "{\"id\":\"p-" + QByteArray::number(i)
                + "\",\"participant_name\":\"Pessoa " + QByteArray::number(i) + "\"}";
        answer += "]}}]}}}}";
        const std::optional<EventLists> lists = EventListsReader::answer(answer);
        // Drops the answer's 16 MB before the records are used, so what follows reads texts the
        // records hold for themselves and not a view into the answer.
        answer.clear();
        QVERIFY(lists);
        const TicketType &ticket = lists->tickets[0];
        QCOMPARE(ticket.participations.size(), People);
        // The name is plain ASCII, so its number of characters equals its number of bytes.
        QCOMPARE(ticket.name.size(), TextBound::MaxBytes);

        // Every row's holder is that one text, shared, not a copy per row.
        const ParticipantRows::ListsSnapshot snapshot = ParticipantRows::ListsSnapshot::of(*lists);
        QCOMPARE(snapshot.tickets.size(), size_t(1));
        // The addresses are compared and not the texts: QString shares its data between copies, so
        // an equal pointer proves there is one buffer, while a deep copy would be equal but lie
        // elsewhere.
        QCOMPARE(snapshot.tickets[0].name.constData(), ticket.name.constData());
        const ParticipantRows::TabIndex index = ParticipantRows::TabIndex::build(snapshot.tickets);
        QCOMPARE(index.size(), People);
        // No person's name contains nnnn, so every row is found through its ticket type's name.
        // The search is in lower case and the name is in capitals, so it also shows that case does
        // not matter.
        QCOMPARE(index.search(u"nnnn"_s).size(), size_t(People));

        // The cache's entry: the people and one name within its bound.
        const QByteArray stored = CompactLists::encode(*lists);
        // Allows 40 bytes a person, 120,000 for the 3000, on top of one bounded name. Storing the
        // name with each person would go past this at once.
        QVERIFY2(stored.size() < TextBound::MaxBytes + People * 40, qPrintable(QString::number(stored.size())));
    }

    void answerFeedsTheSameRecords()
    {
        const QByteArray answer = fixture(u"eventlists-answer.json"_s);
        const std::optional<EventLists> lists = EventListsReader::answer(answer);
        QVERIFY(lists);
        // The streaming reader and the one working on Qt's parsed object must agree on a realistic
        // answer, which makes each a check on the other.
        QCOMPARE(*lists, eventListsOf(QJsonDocument::fromJson(answer)[u"data"_s][u"node"_s].toObject()));
        // List members arrive under `participations` and are read as the list's invitations.
        QVERIFY(!lists->lists.first().invitations.isEmpty());
        // At least one guest in the fixture must bring others, so that the comparison above covers
        // a count other than zero.
        QVERIFY(std::any_of(lists->lists.cbegin(), lists->lists.cend(), [](const GuestList &list) {
            return std::any_of(list.invitations.cbegin(), list.invitations.cend(),
                               [](const ParticipationEntry &e) { return e.plusOnesCount() > 0; });
        }));

        // Anything but a plain success is left to the gateway's reading.
        QCOMPARE(EventListsReader::answer(R"({"errors":[{"message":"x"}],"data":null})"), std::nullopt);
        // Errors win over data: even with a node present, a non-empty list of errors leaves the
        // answer to the gateway.
        QCOMPARE(EventListsReader::answer(R"({"data":{"node":{}},"errors":[{"message":"x"}]})"), std::nullopt);
        QCOMPARE(EventListsReader::answer(R"({})"), std::nullopt);
        QCOMPARE(EventListsReader::answer("<html>erro</html>"), std::nullopt);
        // An empty list of errors is still a success, and a node without holders gives lists that
        // are simply empty.
        QVERIFY(EventListsReader::answer(R"({"data":{"node":{}},"errors":[]})"));
        // These have the outline of a success, so they are not passed on as "nothing"; a null node
        // or a broken list inside it is told as an error.
        QVERIFY_THROWS_EXCEPTION(AppError, EventListsReader::answer(R"({"data":{"node":null}})"));
        QVERIFY_THROWS_EXCEPTION(AppError, EventListsReader::answer(R"({"data":{"node":{"lists":{"nodes":[5]}}}})"));
    }

    // An answer with room after it is read where it is, and what lies in that room changes nothing:
    // the same lists, the same refusals, a text cut short still cut short.
    void answerReadInPlaceIgnoresTheRoomAfterIt_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("the fixture") << fixture(u"eventlists-answer.json"_s);
        // Ends in the middle of a string. If the reader went on into the room, a quote there would
        // close the name and the text would look less cut short than it is.
        QTest::newRow("cut inside a name")
            << QByteArray("{\"data\":{\"node\":{\"tickets\":{\"nodes\":[{\"participations\":"
                          "{\"nodes\":[{\"id\":\"a\",\"participant_name\":\"An");
        QTest::newRow("cut after a key") << QByteArray("{\"data\":{\"node\":{\"tickets\"");
        // Ends in a digit, so a 1 lying in the room would lengthen the number if it were read.
        QTest::newRow("a bare number at the end") << QByteArray("{\"data\":{\"node\":{}}} 12");
        QTest::newRow("errors") << QByteArray("{\"errors\":[{\"message\":\"x\"}],\"data\":null}");
    }

    void answerReadInPlaceIgnoresTheRoomAfterIt()
    {
        QFETCH(QByteArray, answer);
        // Turns the three possible results, lists, nothing or an error, into one text each, so a
        // single comparison covers them all and a refusal must match down to its message.
        const auto outcome = [](QByteArrayView json, qsizetype room) -> QString {
            try {
                const std::optional<EventLists> lists = EventListsReader::answer(json, room);
                return lists ? QString::fromUtf8(lists->toJsonText()) : u"nothing"_s;
            } catch (const AppError &error) {
                return error.message();
            }
        };
        // The yardstick: the same answer read with no room offered.
        const QString copied = outcome(answer, 0);
        // The room filled with what would change the reading if it were read as text.
        for (const char filler : {'"', '}', '1', '\\'}) {
            // Reserved before the append so that the spare bytes lie directly after the answer in
            // the same buffer, at least ReadAhead of them.
            QByteArray roomy;
            roomy.reserve(answer.size() + EventListsReader::ReadAhead);
            roomy.append(answer);
            QCOMPARE(EventListsReader::roomAfter(roomy), roomy.capacity() - answer.size());
            QVERIFY(EventListsReader::roomAfter(roomy) >= EventListsReader::ReadAhead);
            // Writes past the size but within the capacity, over the closing null byte as well, so
            // nothing after the text marks its end. The array must not be shared or changed from
            // here on, since a new allocation would lose the filler.
            std::memset(roomy.data() + roomy.size(), filler, size_t(EventListsReader::roomAfter(roomy)));
            QCOMPARE(outcome(roomy, EventListsReader::roomAfter(roomy)), copied);
        }
        // Raw data offers no room.
        QCOMPARE(EventListsReader::roomAfter(QByteArray::fromRawData(answer.constData(), answer.size())), 0);
    }

    // The two files stand for the two ways a person gets in, by ticket and by guest list; the body
    // tells them apart by the word ticket in the file name.
    void participantFromDetails_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("ticket participation") << u"details-ticket.json"_s;
        QTest::newRow("list invitation") << u"details-invitation.json"_s;
    }

    void participantFromDetails()
    {
        QFETCH(QString, file);
        const QJsonObject node = fixtureObject(file)[u"data"_s][u"node"_s].toObject();
        const Participant p = Participant::fromJson(node);
        QCOMPARE(p.id, node[u"id"_s].toString());
        QCOMPARE(p.name, node[u"participant_name"_s].toString());
        // Never asked for by the details query.
        QCOMPARE(p.avatar, std::nullopt);
        QCOMPARE(p.listId, std::nullopt);
        QCOMPARE(p.location, u""_s);
        QCOMPARE(p.invited, false);

        const QByteArray text = p.toJsonText();
        // The details are read with the backend's member names but written with the record's own,
        // and this pins the order of all 36. Members without a value are written too, as the
        // avatar's null below shows.
        QCOMPARE(keysInOrder(text),
                 (QStringList{u"id"_s,
                              u"avatar"_s,
                              u"name"_s,
                              u"createdId"_s,
                              u"email"_s,
                              u"documentNumber"_s,
                              u"cpf"_s,
                              u"cnpj"_s,
                              u"phoneNumber"_s,
                              u"whatsappNumber"_s,
                              u"birthday"_s,
                              u"address"_s,
                              u"city"_s,
                              u"state"_s,
                              u"gender"_s,
                              u"location"_s,
                              u"ticketNumber"_s,
                              u"invited"_s,
                              u"inviterId"_s,
                              u"inviterName"_s,
                              u"ticketPurchaseItemId"_s,
                              u"checked"_s,
                              u"arrivedAt"_s,
                              u"checkedByName"_s,
                              u"checkedByEmail"_s,
                              u"buyerName"_s,
                              u"buyerEmail"_s,
                              u"listId"_s,
                              u"formAnswers"_s,
                              u"guestCount"_s,
                              u"guestPresentCount"_s,
                              u"guestsIds"_s,
                              u"participantUserId"_s,
                              u"participanChannelName"_s,
                              u"orderId"_s,
                              u"formSubmission"_s}));
        const QJsonObject json = p.toJson();
        QCOMPARE(json, QJsonDocument::fromJson(text).object());
        QCOMPARE(json[u"avatar"_s], QJsonValue(QJsonValue::Null));

        if (file.contains(u"ticket"_s)) {
            QCOMPARE(json[u"participanChannelName"_s].toString(), u"Pista — 2º lote"_s);
            QCOMPARE(json[u"city"_s].toString(), u"Belo Horizonte"_s);
            QCOMPARE(json[u"whatsappNumber"_s].toString(), u"+5531970652802"_s);
            QCOMPARE(json[u"checked"_s].toBool(), true);
            // The birthday is written as a plain day, without a time or zone, unlike the arrivals
            // in the lists.
            QCOMPARE(json[u"birthday"_s].toString(), u"1956-03-13"_s);
            QCOMPARE(json[u"formAnswers"_s].toArray().size(), 2);
            // The form's flags move to the top level.
            const QJsonObject form = json[u"formSubmission"_s].toObject();
            QCOMPARE(form[u"request_company"_s].toBool(), true);
            QCOMPARE(form[u"request_cnpj"_s].toBool(), false);
            QVERIFY(form[u"terms_of_use"_s].toString().startsWith(u"Ao se inscrever"_s));
            // The nested `form` object must be gone once its flags have moved up, or the same data
            // would be written twice.
            QVERIFY(!form.contains(u"form"_s));
            QVERIFY(p.isPresent());
        } else {
            // The count and the number of ids are compared separately, as they come from separate
            // members.
            QCOMPARE(json[u"guestCount"_s].toInt(), 3);
            QCOMPARE(json[u"guestsIds"_s].toArray().size(), 3);
            QCOMPARE(json[u"whatsappNumber"_s], QJsonValue(QJsonValue::Null));
            QCOMPARE(json[u"formSubmission"_s], QJsonValue(QJsonValue::Null));
            QCOMPARE(json[u"checked"_s].toBool(), false);
            QVERIFY(!p.isPresent());
        }
    }

    // Details are stricter than list entries about the id: missing or null refuses the person,
    // while ParticipationEntry reads both as an empty text. An id that is present but empty is
    // accepted.
    void participantShapes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing id") << R"({"participant_name":"A"})"_ba << u"\"id\""_s;
        QTest::newRow("null id") << R"({"id":null})"_ba << u"\"id\""_s;
        QTest::newRow("empty id builds") << R"({"id":""})"_ba << u""_s;
        QTest::newRow("address not an object")
            << R"({"id":"a","participant_address":"Rua"})"_ba << u"participant_address"_s;
        QTest::newRow("count as text") << R"({"id":"a","plus_ones_count":"1"})"_ba << u"plus_ones_count"_s;
        QTest::newRow("form answer not an object") << R"({"id":"a","form_answers":[1]})"_ba << u"form_answers"_s;
        QTest::newRow("flag not a boolean")
            << R"({"id":"a","form_submission":{"form":{"request_cpf":"sim"}}})"_ba << u"request_cpf"_s;
    }

    void participantShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        const QJsonObject node = QJsonDocument::fromJson(json).object();
        // There is one row that builds, and its id is the empty text, which is why the expected
        // value can be written here.
        if (error.isEmpty()) {
            QCOMPARE(Participant::fromJson(node).id, u""_s);
            return;
        }
        try {
            Participant::fromJson(node);
            QFAIL("built a broken participant");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
    }

    // The event data is the event's node: a broken member is told as the event's, down to its lists'
    // and ticket types' own members, never as a participant's.
    void eventDataShapes_data()
    {
        // The errors are whole messages and not single words, so the opening that blames the event
        // is checked along with the member and the type it should have had.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("name") << R"({"name":5,"tickets":{"nodes":[]}})"_ba
                              << u"Evento inválido: o campo \"name\" deveria ser um texto"_s;
        QTest::newRow("photo") << R"({"photo":"x.png"})"_ba
                               << u"Evento inválido: o campo \"photo\" deveria ser um objeto"_s;
        QTest::newRow("check-in session")
            << R"({"checkin_sessions":[1]})"_ba
            << u"Evento inválido: o campo \"checkin_sessions\" deveria ser uma lista de objetos"_s;
        QTest::newRow("ticket type's name") << R"({"tickets":{"nodes":[{"id":"t1","name":[]}]}})"_ba
                                            << u"Evento inválido: o campo \"name\" deveria ser um texto"_s;
        QTest::newRow("guest list's count")
            << R"({"lists":{"nodes":[{"id":"l1","confirmed_count":"3"}]}})"_ba
            << u"Evento inválido: o campo \"confirmed_count\" deveria ser um número inteiro"_s;
        // The message names `nodes` itself here, while the guest list reader names the holder
        // around it.
        QTest::newRow("tickets' nodes") << R"({"tickets":{"nodes":{}}})"_ba
                                        << u"Evento inválido: o campo \"nodes\" deveria ser uma lista"_s;
    }

    void eventDataShapes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        const QJsonObject node = QJsonDocument::fromJson(json).object();
        // Guards the table: a row that Qt cannot parse would become an empty object with no broken
        // member in it.
        QVERIFY(!node.isEmpty());
        try {
            EventData::fromJson(node);
            QFAIL("read broken event data");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), error);
        }
    }

    // `checked` follows from who did the check-in and isPresent from the arrival, so the two can
    // differ: this person has been checked by u1 but has no arrival and does not count as present.
    void checkedWithoutArrival()
    {
        const Participant p = Participant::fromJson(
            QJsonDocument::fromJson(R"({"id":"a","checkin_done_by_id":"u1","arrived_at":null,"inviter":{"id":"x"}})")
                .object());
        QCOMPARE(p.checked, true);
        QCOMPARE(p.arrivedAt, std::nullopt);
        // Taken from the inviter object, which is the one trace of an invitation in this node.
        QCOMPARE(p.invited, true);
        QVERIFY(!p.isPresent());
    }
};

// Makes a main without a GUI application, so the test runs on machines with no display. The moc
// file is included below because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(ParticipantRecordsTest)
#include "participantrecordstest.moc"
