/*
 * Checks how EventSummary turns the state of an EventDataController into card texts, counts, ring
 * shares and one row per ticket type or guest list. The rounding of percentages is tested on plain
 * numbers. The other tests attach a summary to a real controller, let a local HTTP server answer
 * with a fixture, and read the summary once both the event data and the participants have loaded.
 * Server and temporary directory are shared by the whole class, so the backend is pointed at them
 * once, before a controller opens.
 */
#include "features/participants/rows/eventsummary.h"
#include "backendsetup.h"
#include "features/participants/eventdatacontroller.h"
#include "saopaulotime.h"
#include "testenvironment.h"
#include "testhttpserver.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives an empty array, which openOn turns into a test failure before
// anything is requested.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(ORVO_TEST_DATA_DIR "/participants/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "name 3/8 0.375" per block, so a failure shows the whole card at once.
QStringList describe(const SummaryBlockModel *model)
{
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row);
        // QString::number keeps six significant digits by default, so a progress of 1/3 is
        // compared as "0.333333" and 2/5 as "0.4".
        lines.append(index.data(SummaryBlockModel::NameRole).toString() + u" | "_s
                     + index.data(SummaryBlockModel::CheckedInLineRole).toString() + u" | "_s
                     + QString::number(index.data(SummaryBlockModel::ProgressRole).toReal()));
    }
    return lines;
}

} // namespace

class EventSummaryTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds one body at a time and gives it to every request, so the event data and the
    // participants are both read from the same fixture.
    TestHttpServer m_backend;

    // A controller opened on an event whose every answer is the fixture, once its data and its
    // participants have loaded (the participants recount the totals when they arrive).
    void openOn(EventDataController &controller, const QString &eventId, const QString &fixtureName)
    {
        const QByteArray body = fixture(fixtureName);
        QVERIFY(!body.isEmpty());
        // Set before open, or the controller's requests could be answered with the previous test's
        // body.
        m_backend.setBody(body);
        controller.open(eventId);
        // A failing check returns from this helper only: the test is marked as failed, but its
        // caller carries on.
        QTRY_COMPARE(controller.eventState(), EventDataController::EventDataLoaded);
        QTRY_COMPARE(controller.participantsState(), EventDataController::ParticipantsLoaded);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend.setStatus(200);
        QVERIFY(BackendSetup::pointAt(m_dir.path(), m_backend.url(u"/graphql"_s).toString()));
    }

    void percentText_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("shown");
        // Exact halves round away from zero: 37.5 becomes 38 here, and -37.5 becomes -38 further
        // down, where rounding halves upwards would give -37.
        QTest::newRow("3 of 8 (37.5 up)") << qint64(3) << qint64(8) << u"38%"_s;
        QTest::newRow("5 of 8 (62.5 up)") << qint64(5) << qint64(8) << u"63%"_s;
        QTest::newRow("1 of 3 (down)") << qint64(1) << qint64(3) << u"33%"_s;
        QTest::newRow("2 of 3 (up)") << qint64(2) << qint64(3) << u"67%"_s;
        QTest::newRow("1 of 200 (a half)") << qint64(1) << qint64(200) << u"1%"_s;
        // 1/201 is about 0.4975 percent, just under the half that takes 1/200 up to 1%.
        QTest::newRow("1 of 201 (under a half)") << qint64(1) << qint64(201) << u"0%"_s;
        QTest::newRow("everyone") << qint64(8) << qint64(8) << u"100%"_s;
        QTest::newRow("nobody of some") << qint64(0) << qint64(5) << u"0%"_s;
        QTest::newRow("nobody at all") << qint64(0) << qint64(0) << u"0%"_s;
        // A total of zero gives 0% whatever the count, so there is never a division by zero.
        QTest::newRow("count without total") << qint64(5) << qint64(0) << u"0%"_s;
        QTest::newRow("below zero, half away from zero") << qint64(-3) << qint64(8) << u"-38%"_s;
        QTest::newRow("a hundred thousand people") << qint64(33'333) << qint64(100'000) << u"33%"_s;
        // Multiplying 2^61 by 100 would overflow 64 bits, so the percentage cannot be had from a
        // plain qint64 product.
        QTest::newRow("counts past 2^53") << (qint64(1) << 61) << (qint64(1) << 62) << u"50%"_s;
        QTest::newRow("the most 64 bits hold")
            << std::numeric_limits<qint64>::max() / 4 << std::numeric_limits<qint64>::max() << u"25%"_s;
    }

    void percentText()
    {
        QFETCH(qint64, count);
        QFETCH(qint64, total);
        QFETCH(QString, shown);
        QCOMPARE(EventSummary::percentText(count, total), shown);
    }

    void showsTheLoadedEvent_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QUrl>("picture");
        QTest::addColumn<QList<int>>("counts");    // total, present, absent
        QTest::addColumn<QStringList>("percents"); // present, absent
        QTest::addColumn<QList<int>>("ring");      // absent, present
        QTest::addColumn<QStringList>("ratios");   // everyone, tickets, lists
        QTest::addColumn<QStringList>("tickets");
        QTest::addColumn<QStringList>("lists");

        // The totals are the sums of both kinds of holder: 1/3 in tickets and 2/5 in lists make
        // 3/8. Each percentage is rounded on its own, so 37.5 and 62.5 show as 38% and 63%, which
        // add up to 101. Holders without a name get a fallback text, and an empty holder has
        // progress 0.
        QTest::newRow("mixed: 3 of 8 in, unnamed and empty holders")
            << u"eventdata-mixed.json"_s << u"Sarau da Vila"_s << u"Início: 9 mar. 2024 às 19:30"_s
            << QUrl(u"http://127.0.0.1:9/sarau.png"_s) << QList<int>{8, 3, 5} << QStringList{u"38%"_s, u"63%"_s}
            << QList<int>{5, 3} << QStringList{u"3/8"_s, u"1/3"_s, u"2/5"_s}
            << QStringList{u"Pista | Fizeram check-in: 1/3 | 0.333333"_s,
                           u"Ingresso sem nome | Fizeram check-in: 0/0 | 0"_s}
            << QStringList{u"Lista da Casa | Fizeram check-in: 2/5 | 0.4"_s,
                           u"Lista sem nome | Fizeram check-in: 0/0 | 0"_s};
        // With nobody at all the ring gets 100 absent and 0 present instead of the two zero
        // counts, while the counts themselves stay at zero.
        QTest::newRow("nobody, no name, no date, no photo")
            << u"eventdata-nobody.json"_s << u"Sem nome"_s << u"Início: Data inválida"_s << QUrl()
            << QList<int>{0, 0, 0} << QStringList{u"0%"_s, u"0%"_s} << QList<int>{100, 0}
            << QStringList{u"0/0"_s, u"0/0"_s, u"0/0"_s} << QStringList() << QStringList();
    }

    void showsTheLoadedEvent()
    {
        QFETCH(QString, fixtureName);
        EventDataController controller;
        EventSummary summary;
        summary.setController(&controller);
        // Attaching a controller is not enough: the summary counts as loaded only after the event
        // data has arrived.
        QVERIFY(!summary.loaded());
        // The fixture name doubles as the event id. Participant lists are cached per event, so
        // each row needs an id of its own to avoid starting from another row's lists.
        openOn(controller, fixtureName, fixtureName);

        QVERIFY(summary.loaded());
        QTEST(summary.name(), "name");
        QTEST(summary.startText(), "start");
        QTEST(summary.pictureUrl(), "picture");
        QTEST((QList<int>{int(summary.total()), int(summary.present()), int(summary.absent())}), "counts");
        QTEST((QStringList{summary.presentPercent(), summary.absentPercent()}), "percents");
        QTEST((QList<int>{int(summary.ringAbsent()), int(summary.ringPresent())}), "ring");
        QTEST((QStringList{summary.everyoneRatio(), summary.ticketsRatio(), summary.listsRatio()}), "ratios");
        QTEST(describe(summary.tickets()), "tickets");
        QTEST(describe(summary.lists()), "lists");
    }

    void countsMoveWhileTheDetailsKeepTheLastAnswer()
    {
        EventDataController controller;
        EventSummary summary;
        summary.setController(&controller);
        openOn(controller, u"moving"_s, u"eventdata-mixed.json"_s);
        // The spies start after loading, so the signals sent while the event was opening are not
        // counted.
        QSignalSpy counts(&summary, &EventSummary::countsChanged);
        QSignalSpy details(&summary, &EventSummary::eventDataChanged);

        // A check-in from the details panel: one more present.
        controller.adjustPresentCount(1);
        // Compared without waiting: the one signal has to arrive before adjustPresentCount
        // returns. Present goes from 3 to 4 of 8, which leaves 4 absent and 50% on both sides.
        QCOMPARE(counts.size(), 1);
        QCOMPARE((QList<int>{int(summary.total()), int(summary.present()), int(summary.absent())}),
                 (QList<int>{8, 4, 4}));
        QCOMPARE((QStringList{summary.presentPercent(), summary.absentPercent()}), (QStringList{u"50%"_s, u"50%"_s}));
        QCOMPARE((QList<int>{int(summary.ringAbsent()), int(summary.ringPresent())}), (QList<int>{4, 4}));
        QCOMPARE(details.size(), 0);
        // The ratios come from the last event answer, not from the moving counts, so this stays at
        // 3/8 while present is already 4.
        QCOMPARE(summary.everyoneRatio(), u"3/8"_s);
    }

    void aControllerThatGoesAwayLeavesNothingShown()
    {
        // Declared outside the inner block so that it outlives the controller; in the other tests
        // the summary is destroyed first.
        EventSummary summary;
        {
            EventDataController controller;
            summary.setController(&controller);
            openOn(controller, u"leaving"_s, u"eventdata-mixed.json"_s);
            QCOMPARE(summary.name(), u"Sarau da Vila"_s);
        }
        QVERIFY(!summary.controller());
        QVERIFY(!summary.loaded());
        // Empty, not the "Sem nome" fallback, which belongs to a loaded event that has no name.
        QCOMPARE(summary.name(), QString());
        QCOMPARE(summary.total(), 0);
        QCOMPARE(summary.tickets()->rowCount(), 0);
    }
};

// Runs on a QCoreApplication, with no GUI. The .moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(EventSummaryTest)
#include "eventsummarytest.moc"
