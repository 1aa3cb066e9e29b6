/*
 * Checks how loaded events become cards: EventSearch picks events by name, and EventListModel
 * keeps the manageable ones and turns them into texts and picture addresses. Events are built from
 * JSON through Event::fromJson, so parsing takes part in the tests. Results are read back as lists
 * of ids or through the model's roles. The picture test also hands the model's greyscale address
 * to GreyscaleImageProvider, since the two must agree on how a picture is written into an id.
 */
#include "features/events/eventlistmodel.h"
#include "features/events/eventsearch.h"
#include "features/events/greyscaleimageprovider.h"
#include "saopaulotime.h"
#include "testenvironment.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds an event through the JSON parser. The name is a QJsonValue so that a test can pass JSON
// null for a nameless event, and the default role OWNER makes the event manageable.
Event makeEvent(const QString &id, const QJsonValue &name, const QStringList &roles = {u"OWNER"_s},
                const QJsonObject &extra = {})
{
    // The extra fields go in first, so the id, name and roles given as arguments win over fields
    // of the same key.
    QJsonObject json = extra;
    json.insert(u"id"_s, id);
    json.insert(u"name"_s, name);
    json.insert(u"viewer_access_policy"_s, QJsonObject{{u"user_roles"_s, QJsonArray::fromStringList(roles)}});
    return Event::fromJson(json);
}

QStringList ids(const QList<Event> &events)
{
    QStringList result;
    // An event without an id shows up as ? instead of being dropped, so the list keeps one entry
    // per event.
    for (const Event &e : events)
        result.append(e.id().value_or(u"?"_s));
    return result;
}

// Reads the ids through index() and data(), as a view would, so a wrong row count or role mapping
// shows up here too.
QStringList modelIds(const QAbstractItemModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row, 0).data(EventListModel::IdRole).toString());
    return result;
}

} // namespace

// The events in m_loaded are shared by the search rows and never changed. Their order matters,
// because search results are compared as ordered lists: FEST must give junina before festival.
class EventListModelTest : public QObject
{
    Q_OBJECT

    const QList<Event> m_loaded = {
        makeEvent(u"junina"_s, u"Festa Junina"_s),          makeEvent(u"joao"_s, u"Show do João"_s),
        makeEvent(u"nameless"_s, QJsonValue::Null),         makeEvent(u"reveillon"_s, u"Réveillon na Praia"_s),
        makeEvent(u"festival"_s, u"FESTIVAL de Inverno"_s),
    };

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("upper finds mixed case") << u"FEST"_s << QStringList{u"junina"_s, u"festival"_s};
        QTest::newRow("lower finds upper case") << u"festival"_s << QStringList{u"festival"_s};
        QTest::newRow("inside a word") << u"inver"_s << QStringList{u"festival"_s};
        QTest::newRow("accented letters fold case") << u"JOÃO"_s << QStringList{u"joao"_s};
        // Case is folded but accents are kept: joao differs from joão in its third letter, so
        // nothing is found.
        QTest::newRow("accents are not ignored") << u"joao"_s << QStringList{};
        QTest::newRow("accent missing the other way") << u"reveillon"_s << QStringList{};
        QTest::newRow("accented capital") << u"rÉveillon"_s << QStringList{u"reveillon"_s};
        // The match runs across the word break of Festa Junina, so the text is searched as one
        // piece and not split into words.
        QTest::newRow("space counts") << u"a j"_s << QStringList{u"junina"_s};
        QTest::newRow("no match") << u"carnaval"_s << QStringList{};
        QTest::newRow("empty restores all, nameless too")
            << QString() << QStringList{u"junina"_s, u"joao"_s, u"nameless"_s, u"reveillon"_s, u"festival"_s};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QCOMPARE(ids(EventSearch::filter(m_loaded, text)), found);
    }

    void namelessEventNeverMatches()
    {
        const Event nameless = makeEvent(u"x"_s, QJsonValue::Null);
        // The text null is tried as well, to make sure a missing name is not turned into that word
        // and then found.
        for (const QString &text : {u"a"_s, u" "_s, u"null"_s})
            QVERIFY2(!EventSearch::matches(nameless, text), qPrintable(text));
        // An empty name is a name: it only matches the empty search.
        QVERIFY(!EventSearch::matches(makeEvent(u"y"_s, u""_s), u"a"_s));
    }

    void keepsOnlyManageableEventsInOrder()
    {
        EventListModel model;
        // The tester listens to the model and checks its structure and signals as it changes; in
        // this mode a broken rule fails the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy countSpy(&model, &EventListModel::countChanged);

        model.setEvents({makeEvent(u"a"_s, u"A"_s, {u"DOORMEN"_s}), makeEvent(u"b"_s, u"B"_s, {u"VIEWER"_s}),
                         makeEvent(u"c"_s, u"C"_s, {u"VIEWER"_s, u"SUPER_ADMIN"_s}), makeEvent(u"d"_s, u"D"_s, {})});
        // One role that may manage is enough: c is a VIEWER too but stays for SUPER_ADMIN. The
        // VIEWER alone and the event without roles are dropped, and the rest keep their order.
        QCOMPARE(modelIds(model), QStringList({u"a"_s, u"c"_s}));
        QCOMPARE(model.property("count").toInt(), 2);
        // One setEvents call gives one count signal, however many events it brings in or leaves
        // out.
        QCOMPARE(countSpy.size(), 1);
        QCOMPARE(model.emptyText(), QString());
    }

    void emptyText_data()
    {
        QTest::addColumn<QList<Event>>("events");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing loaded") << QList<Event>{} << u"Nenhum evento disponível."_s;
        // Events did arrive here but none may be managed, so the text differs from the one for an
        // empty load.
        QTest::newRow("none manageable") << QList<Event>{makeEvent(u"b"_s, u"B"_s, {u"VIEWER"_s})}
                                         << u"Nenhum evento disponível para seu perfil."_s;
        QTest::newRow("one manageable") << QList<Event>{makeEvent(u"b"_s, u"B"_s, {u"VIEWER"_s}),
                                                        makeEvent(u"a"_s, u"A"_s)}
                                        << QString();
    }

    void emptyText()
    {
        QFETCH(QList<Event>, events);
        QFETCH(QString, text);
        EventListModel model;
        // Starts from a list with cards, so every row of the table is a change the grid must hear of.
        model.setEvents({makeEvent(u"z"_s, u"Z"_s)});
        // The spy is attached after the first list, so it counts only the change made by the row's
        // own events.
        QSignalSpy spy(&model, &EventListModel::emptyTextChanged);
        model.setEvents(events);
        QCOMPARE(model.property("emptyText").toString(), text);
        // The first two rows go from no text to a message, which needs exactly one signal. The
        // last still has a card, so the text stays empty and no signal is due.
        QCOMPARE(spy.size(), text.isEmpty() ? 0 : 1);
    }

    void cardTexts_data()
    {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("weekdayLine");

        // The start is given in UTC and shown in São Paulo time, three hours behind: 22:30 becomes
        // 19:30 on the same Saturday.
        QTest::newRow("with start") << QJsonObject{{u"starts_at"_s, u"2024-03-09T22:30:00Z"_s}} << u"Show"_s << u"MAR"_s
                                    << u"9"_s << u"Sábado, 19:30"_s;
        // The shift crosses midnight and the year: 01:05 UTC on 1 January is 22:05 on 31 December,
        // so month, day and weekday must all come from the converted time.
        QTest::newRow("tuesday") << QJsonObject{{u"starts_at"_s, u"2025-01-01T01:05:00Z"_s}} << u"Show"_s << u"DEZ"_s
                                 << u"31"_s << u"Terça-feira, 22:05"_s;
        // Without a start the weekday is empty but the line keeps its separator, hence the leading
        // comma.
        QTest::newRow("without start") << QJsonObject{} << u"Show"_s << QString() << QString() << u", A definir"_s;
        // A time without a zone mark is shown as it stands, 08:05, with no shift. The hour keeps
        // its leading zero while the day, 7, has none.
        QTest::newRow("start but no name") << QJsonObject{{u"starts_at"_s, u"2024-07-07T08:05:00"_s}} << QString()
                                           << u"JUL"_s << u"7"_s << u"Domingo, 08:05"_s;
    }

    void cardTexts()
    {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, name);
        QFETCH(QString, month);
        QFETCH(QString, day);
        QFETCH(QString, weekdayLine);
        EventListModel model;
        model.setEvents({makeEvent(u"e"_s, name, {u"OWNER"_s}, extra)});
        const QModelIndex card = model.index(0, 0);
        QCOMPARE(card.data(EventListModel::NameRole).toString(), name);
        QCOMPARE(card.data(EventListModel::MonthRole).toString(), month);
        QCOMPARE(card.data(EventListModel::DayRole).toString(), day);
        QCOMPARE(card.data(EventListModel::WeekdayLineRole).toString(), weekdayLine);
    }

    void fullWeekdayName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("full");
        QTest::newRow("segunda") << u"SEGUNDA"_s << u"Segunda-feira"_s;
        QTest::newRow("terça") << u"TERÇA"_s << u"Terça-feira"_s;
        QTest::newRow("quarta") << u"QUARTA"_s << u"Quarta-feira"_s;
        QTest::newRow("quinta") << u"QUINTA"_s << u"Quinta-feira"_s;
        QTest::newRow("sexta") << u"SEXTA"_s << u"Sexta-feira"_s;
        QTest::newRow("sábado") << u"SÁBADO"_s << u"Sábado"_s;
        QTest::newRow("domingo") << u"DOMINGO"_s << u"Domingo"_s;
        QTest::newRow("lower case is upper-cased first") << u"sábado"_s << u"Sábado"_s;
        // Only the accented spelling is known; an unknown code gives an empty string, not the code
        // itself.
        QTest::newRow("unaccented is unknown") << u"SABADO"_s << QString();
        QTest::newRow("english is unknown") << u"SATURDAY"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void fullWeekdayName()
    {
        QFETCH(QString, code);
        QFETCH(QString, full);
        QCOMPARE(EventListModel::fullWeekdayName(code), full);
    }

    void pictureFollowsPastFlag()
    {
        const QString url = u"https://cdn.exemplo.com/e1/small.jpg?v=2"_s;
        EventListModel model;
        model.setEvents({makeEvent(u"p"_s, u"P"_s, {u"OWNER"_s}, {{u"photo"_s, QJsonObject{{u"small_url"_s, url}}}}),
                         makeEvent(u"n"_s, u"N"_s, {u"OWNER"_s}, {{u"photo"_s, QJsonObject{{u"small_url"_s, u""_s}}}}),
                         makeEvent(u"a"_s, u"A"_s)});
        // This index is used again after setPast. That works because the change is announced as
        // dataChanged and the rows stay in place; after a model reset it would have to be fetched
        // anew.
        const QModelIndex withPicture = model.index(0, 0);
        QCOMPARE(withPicture.data(EventListModel::PictureUrlRole).toString(), url);
        QCOMPARE(withPicture.data(EventListModel::PictureSourceRole).toUrl(), QUrl(url));

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setPast(true);
        QCOMPARE(changed.size(), 1);
        QVERIFY(model.index(0, 0).data(EventListModel::PastRole).toBool());
        const QUrl grey = withPicture.data(EventListModel::PictureSourceRole).toUrl();
        QCOMPARE(grey.scheme(), u"image"_s);
        // The path begins with a slash that is not part of the id, so mid(1) drops it. The address
        // has its own ?v=2, which must be escaped inside the id; otherwise QUrl would read it as
        // the query of the image address and path() would lose it.
        QCOMPARE(grey.host(), u"greyscale"_s);
        // The provider gets the picture back from the id, query included.
        QCOMPARE(GreyscaleImageProvider::pictureUrlFromId(grey.path().mid(1)), QUrl(url));

        // No picture, or an empty one, leaves the card to its placeholder.
        QCOMPARE(model.index(1, 0).data(EventListModel::PictureSourceRole).toUrl(), QUrl());
        QCOMPARE(model.index(2, 0).data(EventListModel::PictureSourceRole).toUrl(), QUrl());
    }
};

QTEST_GUILESS_MAIN(EventListModelTest)
#include "eventlistmodeltest.moc"
