/*
 * Checks that DateDisplay::format() turns ISO 8601 text into Brazilian dates in local time, and
 * gives "Data inválida" for input it cannot read. The expected hours are those of UTC-3, so the
 * tests depend on the process running in that time zone.
 */
#include "core/datedisplay.h"
#include "saopaulotime.h"
#include "testenvironment.h"

#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

// Lets the optional travel through the test table, whose columns store their values as Qt meta
// types.
Q_DECLARE_METATYPE(std::optional<QString>)

class DateDisplayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the rows. Under this default, a formatter that relied on the default locale
    // would write Dec instead of dez.
    void initTestCase()
    {
        // The texts are Brazilian whatever the process default says.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void format_data()
    {
        QTest::addColumn<std::optional<QString>>("iso");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("shown");
        const QString full = DateDisplay::LongDayAndTimePattern.toString();
        QTest::newRow("UTC, shown in local time")
            << std::optional(u"2024-03-09T22:30:00Z"_s) << full << u"9 mar. 2024 às 19:30"_s;
        QTest::newRow("milliseconds") << std::optional(u"2024-03-09T22:30:00.000Z"_s) << full
                                      << u"9 mar. 2024 às 19:30"_s;
        // 00:30 at +02:00 is 22:30 UTC of the day before, hence 19:30 on 9 March.
        QTest::newRow("own offset") << std::optional(u"2024-03-10T00:30:00+02:00"_s) << full
                                    << u"9 mar. 2024 às 19:30"_s;
        // Taking off three hours crosses midnight and the year: 01:00 on 1 January becomes 22:00
        // on 31 December 2023.
        QTest::newRow("day before in local time")
            << std::optional(u"2024-01-01T01:00:00Z"_s) << full << u"31 dez. 2023 às 22:00"_s;
        QTest::newRow("short day and time") << std::optional(u"2024-03-09T22:30:00Z"_s)
                                            << DateDisplay::DayAndTimePattern.toString() << u"09/03/2024 às 19:30"_s;
        QTest::newRow("day only") << std::optional(u"2024-03-09T22:30:00Z"_s) << DateDisplay::DayPattern.toString()
                                  << u"09/03/2024"_s;
        // No value at all; the next row holds a value that is a null string. Both must give the
        // same text.
        QTest::newRow("absent") << std::optional<QString>() << full << u"Data inválida"_s;
        QTest::newRow("empty") << std::optional(QString()) << full << u"Data inválida"_s;
        QTest::newRow("words") << std::optional(u"amanhã à noite"_s) << full << u"Data inválida"_s;
        // Well formed, but 2024 is a leap year with 29 days in February, so the date must be
        // refused rather than rolled over to March.
        QTest::newRow("no such day") << std::optional(u"2024-02-30T10:00:00Z"_s) << full << u"Data inválida"_s;
    }

    void format()
    {
        QFETCH(std::optional<QString>, iso);
        QFETCH(QString, pattern);
        QFETCH(QString, shown);
        QCOMPARE(DateDisplay::format(iso, pattern), shown);
    }
};

QTEST_GUILESS_MAIN(DateDisplayTest)
#include "datedisplaytest.moc"
