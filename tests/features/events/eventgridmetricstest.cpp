/*
 * Checks the sizes EventGridMetrics works out for the event grid: columns and card size from the
 * available width, and the largest content size from the window size. The first two table-driven
 * tests call the static functions with plain numbers. The last one sets the same inputs as
 * properties on an object and checks the derived properties and their change signals.
 */
#include "features/events/eventgridmetrics.h"
#include "testenvironment.h"

#include <QSignalSpy>
#include <QTest>

class EventGridMetricsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void grid_data()
    {
        QTest::addColumn<qreal>("available");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("cardWidth");
        QTest::addColumn<qreal>("cardHeight");

        // Worked out by hand: w = (available - (columns - 1) * 24) / columns,
        // height = 350 + 10 * clamp((w - 409) / 184.33, 0, 1).
        QTest::newRow("narrow") << 600.0 << 1 << 600.0 << 360.0;
        QTest::newRow("just under two columns") << 1023.0 << 1 << 1023.0 << 360.0;
        QTest::newRow("two columns from 1024") << 1024.0 << 2 << 500.0 << 350 + 10 * (91 / 184.33);
        QTest::newRow("1100") << 1100.0 << 2 << 538.0 << 350 + 10 * (129 / 184.33);
        // One pixel below the step to three columns the cards are at their widest for two: (1279 -
        // 24) / 2 = 627.5, which is past 409 + 184.33, so the height stays at its cap of 360.
        QTest::newRow("just under three columns") << 1279.0 << 2 << 627.5 << 360.0;
        // The third column narrows the cards from 627.5 to 1232 / 3 = 410.67, barely above 409, so
        // the height falls back to about 350.09.
        QTest::newRow("three columns from 1280")
            << 1280.0 << 3 << 1232.0 / 3 << 350 + 10 * ((1232.0 / 3 - 409) / 184.33);
        // Narrow cards never shrink below the base height.
        QTest::newRow("small window") << 300.0 << 1 << 300.0 << 350.0;
        QTest::newRow("full hd content") << 1876.0 << 3 << 1828.0 / 3 << 360.0;
        QTest::newRow("three columns, mid height") << 1500.0 << 3 << 484.0 << 350 + 10 * (75 / 184.33);
    }

    void grid()
    {
        QFETCH(qreal, available);
        QFETCH(int, columns);
        QFETCH(qreal, cardWidth);
        QFETCH(qreal, cardHeight);
        QCOMPARE(EventGridMetrics::columnCount(available), columns);
        QCOMPARE(EventGridMetrics::cardWidth(available), cardWidth);
        QCOMPARE(EventGridMetrics::cardHeight(available), cardHeight);
    }

    void contentSize_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QSizeF>("content");
        QTest::newRow("small window fills itself") << QSizeF(1000, 600) << QSizeF(1000, 600);
        QTest::newRow("at the lower corner") << QSizeF(1318, 744) << QSizeF(1318, 744);
        // 1318 + (1619 - 1318) / 602 * 558 = 1597; 744 + (912 - 744) / 336 * 136 = 812.
        QTest::newRow("half way") << QSizeF(1619, 912) << QSizeF(1597, 812);
        QTest::newRow("full hd") << QSizeF(1920, 1080) << QSizeF(1876, 880);
        QTest::newRow("beyond full hd") << QSizeF(2560, 1440) << QSizeF(1876, 880);
        // Width and height are worked out separately: the width reaches its cap of 1876 while the
        // height of 700, below 744, passes through unchanged.
        QTest::newRow("wide but short") << QSizeF(2560, 700) << QSizeF(1876, 700);
    }

    void contentSize()
    {
        QFETCH(QSizeF, window);
        QFETCH(QSizeF, content);
        QCOMPARE(EventGridMetrics::maxContentSize(window), content);
    }

    void propertiesFollowTheirInputs()
    {
        EventGridMetrics metrics;
        QSignalSpy grid(&metrics, &EventGridMetrics::gridChanged);
        QSignalSpy content(&metrics, &EventGridMetrics::contentChanged);

        metrics.setProperty("availableWidth", 1100.0);
        QCOMPARE(grid.size(), 1);
        QCOMPARE(metrics.property("columns").toInt(), 2);
        QCOMPARE(metrics.property("cardWidth").toReal(), 538.0);
        // The picture grows by the same share as the card, from a base of 250 instead of 350, so
        // at this width it is about 257 high in a card of about 357.
        QCOMPARE(metrics.property("pictureHeight").toReal(), 250 + 10 * (129 / 184.33));
        // Setting the same width again must not emit: the count stays at 1.
        metrics.setProperty("availableWidth", 1100.0);
        QCOMPARE(grid.size(), 1);

        metrics.setProperty("windowSize", QSizeF(1920, 1080));
        QCOMPARE(content.size(), 1);
        QCOMPARE(metrics.property("maxContentWidth").toReal(), 1876.0);
        QCOMPARE(metrics.property("maxContentHeight").toReal(), 880.0);
    }
};

QTEST_GUILESS_MAIN(EventGridMetricsTest)
#include "eventgridmetricstest.moc"
