/*
 * Checks codeToParticipationId, which takes the raw text of a ticket code and gives back the id in
 * it, or nothing. Each row of the data function pairs such a text with the expected optional, and
 * the test function runs once per row and compares the two. The rows cover v1 codes, links, junk
 * around the id and texts without one.
 */
#include "features/checkin/ticketcode.h"
#include "testenvironment.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

class TicketCodeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheIdentifier_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<std::optional<QString>>("id");
        // Typed as the optional so that rows stream the column's exact type; QTest does not accept
        // a bare nullopt here.
        const std::optional<QString> none;
        const QString uuid = u"0f1e2d3c-aaaa-4bbb-8ccc-123456789abc"_s;

        QTest::newRow("v1 and a hyphen") << u"v1-ab"_s << std::optional(u"ab"_s);
        QTest::newRow("v1 and an underscore") << u"v1_ab"_s << std::optional(u"ab"_s);
        QTest::newRow("upper-case marker, case of the id kept") << u"V1-Ab"_s << std::optional(u"Ab"_s);
        QTest::newRow("link with id=") << u"x?id=abc-123"_s << std::optional(u"abc-123"_s);
        QTest::newRow("space after id= cleaned away") << u"x?id= abc"_s << std::optional(u"abc"_s);
        QTest::newRow("link with id/") << u"id/42"_s << std::optional(u"42"_s);
        // The id/ stands first in the text, yet the result is 2 and not 1: the kind of marker
        // decides, not its place.
        QTest::newRow("id= is tried before id/") << u"a/id/1?id=2"_s << std::optional(u"2"_s);
        QTest::newRow("label's WhatsApp link, lower-cased by the screen")
            << u"https://wa.me/55 (11) 98765-4321?id="_s + uuid << std::optional(uuid);
        QTest::newRow("second marker cut off") << u"v1-abc v1-def"_s << std::optional(u"abc"_s);
        // The text before v1_ and the closing quote, space, tab and return must go, while the
        // hyphens inside the uuid stay.
        QTest::newRow("scanner junk around a valid code") << u"]Q3 «v1_"_s + uuid + u"» \t\r"_s << std::optional(uuid);
        QTest::newRow("no marker") << u"12345"_s << none;
        QTest::newRow("v1 without a separator") << u"v1abc"_s << none;
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("only junk") << u" «» \t"_s << none;
        QTest::newRow("v1 marker at the very end") << u"v1_"_s << none;
        QTest::newRow("id= at the very end") << u"https://x.y/?id="_s << none;
        QTest::newRow("id/ at the very end, junk after") << u"id/  "_s << none;
        // A v1 code that fails is not read as a link.
        QTest::newRow("empty v1 code beats a link") << u"x?id=abc&v1_"_s << none;
    }

    void readsTheIdentifier()
    {
        QFETCH(QString, code);
        QFETCH(std::optional<QString>, id);
        QCOMPARE(codeToParticipationId(code), id);
    }
};

QTEST_GUILESS_MAIN(TicketCodeTest)
#include "ticketcodetest.moc"
