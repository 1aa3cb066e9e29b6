/*
 * Checks how an event record is read from JSON, shown as Portuguese date texts, and written back.
 * The tests build small JSON objects, or take the filled sample node, pass them to Event::fromJson
 * and compare the getters or the result of toJson. Slots ending in _data fill the table of rows
 * for the slot of the same name, which then runs once per row. Reading is strict about types but
 * lenient about absence: a missing or null member gives an empty optional, while a member of the
 * wrong type throws AppError. The last test applies the same rules to a page of events.
 */
#include "features/events/event.h"
#include "core/apperror.h"
#include "features/events/eventspage.h"
#include "optionaldebug.h"
#include "saopaulotime.h"
#include "testenvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A node as the events query returns it, every member filled.
QJsonObject fullNode()
{
    // The member local_image_path is left out on purpose of the reading tests: readsEveryMember
    // expects it to be absent, and roundTripLosesNothing_data inserts it by hand. Only ends_at
    // carries milliseconds, so both forms of the date text are covered.
    return {
        {u"id"_s, u"evt-1"_s},
        {u"access_token"_s, u"tok-1"_s},
        {u"name"_s, u"Festa Junina"_s},
        {u"description"_s, u"Quadrilha às 20h"_s},
        {u"starts_at"_s, u"2024-06-15T23:00:00Z"_s},
        {u"ends_at"_s, u"2024-06-16T05:30:00.250Z"_s},
        {u"public"_s, false},
        {u"location_type"_s, u"TO_BE_DEFINED"_s},
        {u"address"_s,
         QJsonObject{{u"name"_s, u"Clube"_s},
                     {u"street"_s, u"Rua A"_s},
                     {u"number"_s, u"10"_s},
                     {u"city"_s, u"Recife"_s},
                     {u"state"_s, u"PE"_s},
                     {u"complement"_s, u"Fundos"_s}}},
        {u"photo"_s, QJsonObject{{u"small_url"_s, u"https://cdn.exemplo.com/e1/small.jpg"_s}}},
        {u"share_link"_s, u"https://orvo.app/e/evt-1"_s},
        {u"viewer_access_policy"_s, QJsonObject{{u"user_roles"_s, QJsonArray{u"DOORMEN"_s, u"VIEWER"_s}}}},
    };
}

} // namespace

// Qt Test calls the private slots in the order they are declared, and no slot relies on state left
// by another, so they can be run or moved singly.
class EventTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startTexts_data()
    {
        // The expected texts are wall-clock values three hours behind UTC. The day has no leading
        // zero, the month is a three-letter capital abbreviation and the weekday is in capitals
        // without "-feira".
        QTest::addColumn<QString>("startsAt");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("weekday");

        // 22:30Z less three hours is 19:30 on the same Saturday, 9 March.
        QTest::newRow("utc evening") << u"2024-03-09T22:30:00Z"_s << u"19:30"_s << u"9"_s << u"MAR"_s << u"SÁBADO"_s;
        // Already the next day in UTC, still the evening before here.
        QTest::newRow("utc past midnight")
            << u"2024-03-10T02:30:00Z"_s << u"23:30"_s << u"9"_s << u"MAR"_s << u"SÁBADO"_s;
        // 01:05Z on 1 January 2025 is 22:05 on 31 December 2024, so day, month, year and weekday
        // must all come from the shifted time and not from the text.
        QTest::newRow("year end") << u"2025-01-01T01:05:00Z"_s << u"22:05"_s << u"31"_s << u"DEZ"_s << u"TERÇA"_s;
        // 16:00 at +02:00 is 14:00Z, which is 11:00 here; dropping the offset would show 16:00.
        QTest::newRow("offset") << u"2024-01-01T16:00:00+02:00"_s << u"11:00"_s << u"1"_s << u"JAN"_s << u"SEGUNDA"_s;
        // Without a zone the text is taken as local already, so 08:05 stays 08:05 and no three
        // hours are taken off.
        QTest::newRow("no zone is local")
            << u"2024-07-07T08:05:00"_s << u"08:05"_s << u"7"_s << u"JUL"_s << u"DOMINGO"_s;
        // Fractions longer than milliseconds must still parse; 15:00Z then shows as 12:00.
        QTest::newRow("fractions") << u"2024-02-14T15:00:00.123456Z"_s << u"12:00"_s << u"14"_s << u"FEV"_s
                                   << u"QUARTA"_s;
        // A bare date means local midnight. Read as UTC midnight it would show 21:00 on the 30th.
        QTest::newRow("date only") << u"2024-10-31"_s << u"00:00"_s << u"31"_s << u"OUT"_s << u"QUINTA"_s;
    }

    void startTexts()
    {
        QFETCH(QString, startsAt);
        QFETCH(QString, time);
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, weekday);
        // The object holds nothing but starts_at, so this also shows that no other member is
        // needed to build an event.
        const Event event = Event::fromJson({{u"starts_at"_s, startsAt}});
        // The getters return optionals, and an empty optional never equals a text, so these
        // comparisons fail as well when a text is missing.
        QCOMPARE(event.startTime(), time);
        QCOMPARE(event.startDay(), day);
        QCOMPARE(event.startMonth(), month);
        QCOMPARE(event.startWeekday(), weekday);
    }

    void noStartMeansNoStartTexts_data()
    {
        QTest::addColumn<QJsonObject>("json");
        // An absent key and an explicit null are to be read alike; the backend's null must not
        // count as a broken date.
        QTest::newRow("absent") << QJsonObject{{u"name"_s, u"Show"_s}};
        QTest::newRow("null") << QJsonObject{{u"name"_s, u"Show"_s}, {u"starts_at"_s, QJsonValue::Null}};
    }

    void noStartMeansNoStartTexts()
    {
        QFETCH(QJsonObject, json);
        const Event event = Event::fromJson(json);
        QCOMPARE(event.startsAt(), std::nullopt);
        QCOMPARE(event.startTime(), std::nullopt);
        QCOMPARE(event.startDay(), std::nullopt);
        QCOMPARE(event.startMonth(), std::nullopt);
        QCOMPARE(event.startWeekday(), std::nullopt);
    }

    void brokenMembersFailTheBuild_data()
    {
        // Each row breaks a single member, so a row that fails to throw points straight at the
        // member whose check was lost.
        QTest::addColumn<QJsonObject>("json");
        QTest::newRow("start not a date") << QJsonObject{{u"starts_at"_s, u"amanhã às 20h"_s}};
        // The text has the right shape but names month 13, so checking the pattern alone would let
        // it through.
        QTest::newRow("start out of range") << QJsonObject{{u"starts_at"_s, u"2024-13-01T10:00:00Z"_s}};
        // An empty text is not the same as an absent start: it throws, while null and a missing
        // key give no start.
        QTest::newRow("start empty") << QJsonObject{{u"starts_at"_s, u""_s}};
        // Instants Qt cannot write back as ISO texts: the events would not read back from their JSON form.
        QTest::newRow("start before the year 1 in UTC")
            << QJsonObject{{u"starts_at"_s, u"0001-01-01T00:30:00+01:00"_s}};
        // 23:30 at -03:00 on the last day of 9999 is 02:30Z on 1 January 10000. In the row above,
        // 00:30 at +01:00 on the first day of year 1 is 23:30Z on the day before. Both texts are
        // valid as written and leave the range only once turned into UTC.
        QTest::newRow("end after the year 9999 in UTC") << QJsonObject{{u"ends_at"_s, u"9999-12-31T23:30:00-03:00"_s}};
        QTest::newRow("start a number") << QJsonObject{{u"starts_at"_s, 1710023400}};
        QTest::newRow("end not a date") << QJsonObject{{u"ends_at"_s, u"depois"_s}};
        // Scalars are not converted: 42 does not become "42" and, in the next row, "true" does not
        // become true. The entries of the role list are the exception, see rolesAreReadAsTexts.
        QTest::newRow("name a number") << QJsonObject{{u"name"_s, 42}};
        QTest::newRow("public a text") << QJsonObject{{u"public"_s, u"true"_s}};
        QTest::newRow("address a text") << QJsonObject{{u"address"_s, u"Rua A"_s}};
        // A fault inside a nested object must fail the whole event, not just leave that address or
        // photo empty.
        QTest::newRow("address city a number") << QJsonObject{{u"address"_s, QJsonObject{{u"city"_s, 3}}}};
        QTest::newRow("photo url a list")
            << QJsonObject{{u"photo"_s, QJsonObject{{u"small_url"_s, QJsonArray{u"a"_s}}}}};
        QTest::newRow("roles not a list")
            << QJsonObject{{u"viewer_access_policy"_s, QJsonObject{{u"user_roles"_s, u"OWNER"_s}}}};
    }

    void brokenMembersFailTheBuild()
    {
        QFETCH(QJsonObject, json);
        // Passes only when AppError, or a type derived from it, is thrown; another exception type
        // fails the row.
        QVERIFY_THROWS_EXCEPTION(AppError, Event::fromJson(json));
    }

    void readsEveryMember()
    {
        const Event event = Event::fromJson(fullNode());
        QCOMPARE(event.id(), u"evt-1"_s);
        QCOMPARE(event.accessToken(), u"tok-1"_s);
        QCOMPARE(event.name(), u"Festa Junina"_s);
        QCOMPARE(event.description(), u"Quadrilha às 20h"_s);
        // QDateTime compares instants, so a local time for the same moment would pass here too.
        // The next line therefore checks the time spec on its own.
        QCOMPARE(event.startsAt(), QDateTime(QDate(2024, 6, 15), QTime(23, 0), Qt::UTC));
        QCOMPARE(event.startsAt()->timeSpec(), Qt::UTC);
        QCOMPARE(event.endsAt(), QDateTime(QDate(2024, 6, 16), QTime(5, 30, 0, 250), Qt::UTC));
        QCOMPARE(event.isPublic(), false);
        QCOMPARE(event.locationType(), u"TO_BE_DEFINED"_s);
        QCOMPARE(event.address()->street, u"Rua A"_s);
        QCOMPARE(event.address()->complement, u"Fundos"_s);
        // pictureUrl() is the small_url of the photo, and userRoles() below is the user_roles of
        // the access policy; both spare callers the walk through the nested optionals.
        QCOMPARE(event.pictureUrl(), u"https://cdn.exemplo.com/e1/small.jpg"_s);
        QCOMPARE(event.shareLink(), u"https://orvo.app/e/evt-1"_s);
        QCOMPARE(event.localImagePath(), std::nullopt);
        QCOMPARE(event.userRoles(), QStringList({u"DOORMEN"_s, u"VIEWER"_s}));
        QCOMPARE(event.startTime(), u"20:00"_s);
    }

    void absentMembersStayAbsent()
    {
        const Event event = Event::fromJson({});
        QCOMPARE(event.id(), std::nullopt);
        QCOMPARE(event.name(), std::nullopt);
        QCOMPARE(event.isPublic(), std::nullopt);
        QCOMPARE(event.address(), std::nullopt);
        QCOMPARE(event.photo(), std::nullopt);
        QCOMPARE(event.viewerAccessPolicy(), std::nullopt);
        // These two shortcuts give an empty text and an empty list instead of an empty optional,
        // so callers can use them without a check.
        QCOMPARE(event.pictureUrl(), QString());
        QCOMPARE(event.userRoles(), QStringList());

        // Absent members are written as null, nested ones too.
        const QJsonObject written = event.toJson();
        const QStringList keys = {u"id"_s,
                                  u"access_token"_s,
                                  u"name"_s,
                                  u"description"_s,
                                  u"starts_at"_s,
                                  u"ends_at"_s,
                                  u"public"_s,
                                  u"location_type"_s,
                                  u"address"_s,
                                  u"photo"_s,
                                  u"share_link"_s,
                                  u"local_image_path"_s,
                                  u"viewer_access_policy"_s};
        // QJsonObject returns its keys sorted, so the expected list is sorted first. Comparing the
        // whole list catches a key that is missing as well as one too many; a new member of the
        // event must be added above.
        QCOMPARE(QStringList(written.keys()), [&] {
            QStringList sorted = keys;
            sorted.sort();
            return sorted;
        }());
        // value() gives Undefined for a missing key, and isNull() is false for that, so this
        // accepts only a null that was really written.
        for (const QString &key : keys)
            QVERIFY2(written.value(key).isNull(), qPrintable(key));

        // Objects that are present but empty must stay objects with null members, and not collapse
        // into null themselves.
        const QJsonObject nested = Event::fromJson({{u"address"_s, QJsonObject{{u"city"_s, u"Natal"_s}}},
                                                    {u"photo"_s, QJsonObject{}},
                                                    {u"viewer_access_policy"_s, QJsonObject{}}})
                                       .toJson();
        const QJsonObject address = nested.value(u"address"_s).toObject();
        // Six members are written although only city was given: name, street, number, city, state
        // and complement.
        QCOMPARE(address.size(), 6);
        QCOMPARE(address.value(u"city"_s).toString(), u"Natal"_s);
        QVERIFY(address.value(u"street"_s).isNull());
        QVERIFY(nested.value(u"photo"_s).toObject().value(u"small_url"_s).isNull());
        QVERIFY(nested.value(u"viewer_access_policy"_s).toObject().value(u"user_roles"_s).isNull());
    }

    void roundTripLosesNothing_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QJsonObject withLocalImage = fullNode();
        withLocalImage.insert(u"local_image_path"_s, u"C:/Users/ana/Documents/evt-1.jpg"_s);
        QTest::newRow("full, with a local image") << withLocalImage;
        QTest::newRow("empty") << QJsonObject{};
        // Empty is not absent: an empty name and an empty role list must come back as such, not as
        // null. The start has no zone, so its local time spec has to survive as well.
        QTest::newRow("local start, empty roles, empty texts")
            << QJsonObject{{u"starts_at"_s, u"2024-07-07T08:05:00"_s},
                           {u"name"_s, u""_s},
                           {u"public"_s, true},
                           {u"viewer_access_policy"_s, QJsonObject{{u"user_roles"_s, QJsonArray{}}}}};
        QTest::newRow("offset start") << QJsonObject{{u"starts_at"_s, u"2024-01-01T16:00:00+02:00"_s},
                                                     {u"ends_at"_s, QJsonValue::Null}};
    }

    void roundTripLosesNothing()
    {
        QFETCH(QJsonObject, json);
        const Event first = Event::fromJson(json);
        const QJsonObject written = first.toJson();
        // Through text too, as the record is stored.
        const Event second = Event::fromJson(QJsonDocument::fromJson(QJsonDocument(written).toJson()).object());

        QCOMPARE(second, first);
        // Writing the second event must give the same JSON again, so repeated saving and loading
        // cannot drift.
        QCOMPARE(second.toJson(), written);
        QCOMPARE(second.localImagePath(), first.localImagePath());
        QCOMPARE(second.startsAt().has_value(), first.startsAt().has_value());
        // Equality of dates ignores the time spec, so a local start that came back as UTC would
        // pass the comparison of the events; it is compared here, and only when there is a start
        // to look into.
        if (first.startsAt())
            QCOMPARE(second.startsAt()->timeSpec(), first.startsAt()->timeSpec());
        QCOMPARE(second.startWeekday(), first.startWeekday());
    }

    void writesDatesAsIsoTexts()
    {
        const QJsonObject written = Event::fromJson(fullNode()).toJson();
        // Three digits of milliseconds are written even when they are zero, though the input had
        // none.
        QCOMPARE(written.value(u"starts_at"_s).toString(), u"2024-06-15T23:00:00.000Z"_s);
        QCOMPARE(written.value(u"ends_at"_s).toString(), u"2024-06-16T05:30:00.250Z"_s);
        // A zone offset is kept as the same instant in UTC.
        QCOMPARE(Event::fromJson({{u"starts_at"_s, u"2024-01-01T16:00:00+02:00"_s}})
                     .toJson()
                     .value(u"starts_at"_s)
                     .toString(),
                 u"2024-01-01T14:00:00.000Z"_s);
    }

    void rolesAreReadAsTexts()
    {
        const Event event =
            Event::fromJson({{u"viewer_access_policy"_s,
                              QJsonObject{{u"user_roles"_s, QJsonArray{u"OWNER"_s, 7, true, QJsonValue::Null}}}}});
        // Entries that are not texts are neither skipped nor refused: 7, true and null become "7",
        // "true" and "null", in their original order.
        QCOMPARE(event.userRoles(), QStringList({u"OWNER"_s, u"7"_s, u"true"_s, u"null"_s}));
    }

    void managementRoles_data()
    {
        // The column is a QJsonValue, not an array, so that rows can also carry null, or Undefined
        // for an event with no access policy at all.
        QTest::addColumn<QJsonValue>("roles");
        QTest::addColumn<bool>("manageable");
        QTest::newRow("owner") << QJsonValue(QJsonArray{u"OWNER"_s}) << true;
        QTest::newRow("master admins") << QJsonValue(QJsonArray{u"MASTER_ADMINS"_s}) << true;
        QTest::newRow("super admin") << QJsonValue(QJsonArray{u"SUPER_ADMIN"_s}) << true;
        // One matching role is enough, wherever it stands in the list.
        QTest::newRow("doormen among others") << QJsonValue(QJsonArray{u"VIEWER"_s, u"DOORMEN"_s}) << true;
        QTest::newRow("only other roles") << QJsonValue(QJsonArray{u"VIEWER"_s, u"PROMOTER"_s}) << false;
        // Role names are matched exactly: neither another case nor, in the next row, a missing
        // final S will do.
        QTest::newRow("lower case is another role") << QJsonValue(QJsonArray{u"owner"_s}) << false;
        QTest::newRow("singular admin") << QJsonValue(QJsonArray{u"MASTER_ADMIN"_s}) << false;
        QTest::newRow("empty list") << QJsonValue(QJsonArray{}) << false;
        QTest::newRow("null list") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("no policy") << QJsonValue(QJsonValue::Undefined) << false;
    }

    void managementRoles()
    {
        QFETCH(QJsonValue, roles);
        QJsonObject json;
        // Without this check the last row would build an access policy with no roles in it, which
        // is a different case from having no policy.
        if (!roles.isUndefined())
            json.insert(u"viewer_access_policy"_s, QJsonObject{{u"user_roles"_s, roles}});
        QFETCH(bool, manageable);
        QCOMPARE(Event::fromJson(json).isManageable(), manageable);
    }

    void pageKeepsOrderAndFailsOnAnyBrokenNode()
    {
        // The ids run b, a, so a page that sorted its nodes would be noticed.
        const QJsonObject json{
            {u"nodes"_s, QJsonArray{QJsonObject{{u"id"_s, u"b"_s}}, QJsonObject{{u"id"_s, u"a"_s}}}}};
        const EventsPage page = EventsPage::fromJson(json);
        QCOMPARE(page.nodes().size(), 2);
        QCOMPARE(page.nodes().at(0).id(), u"b"_s);
        QCOMPARE(page.nodes().at(1).id(), u"a"_s);
        QCOMPARE(EventsPage::fromJson(page.toJson()), page);

        // The nodes list is required, unlike the members of an event: missing and null both throw,
        // and so does an entry that is not an object.
        QVERIFY_THROWS_EXCEPTION(AppError, EventsPage::fromJson({}));
        QVERIFY_THROWS_EXCEPTION(AppError, EventsPage::fromJson({{u"nodes"_s, QJsonValue::Null}}));
        QVERIFY_THROWS_EXCEPTION(AppError, EventsPage::fromJson({{u"nodes"_s, QJsonArray{u"evt"_s}}}));
        // The first node is good and the second has a broken start. The whole page must fail
        // instead of quietly coming back one event short.
        QVERIFY_THROWS_EXCEPTION(
            AppError,
            EventsPage::fromJson(
                {{u"nodes"_s, QJsonArray{QJsonObject{{u"id"_s, u"ok"_s}}, QJsonObject{{u"starts_at"_s, u"x"_s}}}}}));
    }
};

// Nothing here draws, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(EventTest)
#include "eventtest.moc"
