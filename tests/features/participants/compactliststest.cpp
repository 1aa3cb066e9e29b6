#include "features/participants/cache/compactlists.h"
#include "core/apperror.h"
#include "features/participants/records/participantjson.h"
#include "features/participants/records/textbound.h"
#include "messagecapture.h"
#include "testenvironment.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// One guest list and one ticket type whose people cover what the form lays out in its own way.
EventLists edgeLists()
{
    return EventLists::fromJsonText(R"({
      "lists": {"nodes": [{"invitations": {"nodes": [
          {"id": "abcdef12-list-0000", "participant_name": "Lia", "arrived_at": null,
           "plus_ones_count": 2, "plus_ones_ids": ["g-1", "g-2"]},
          {"id": "", "participant_name": "", "arrived_at": "2024-03-09T22:30:00"},
          {"id": "c0ffee00-0003", "participant_name": "José <b>&amp;</b>", "participant_cpf": "123",
           "arrived_at": "2024-03-09T22:30:00.123Z", "form_answers": [{"question": "Q", "answer": "A"}]}
      ]}, "id": "l1", "name": "Lista VIP", "share_link": "x/l1", "confirmed_count": 1,
         "participations_count": 3, "present_count": 2}]},
      "tickets": {"nodes": [{"participations": {"nodes": [
          {"id": "00000000-first", "participant_name": "Ana", "arrived_at": "2024-03-09T22:30:00Z"},
          {"id": "abcdef12-ticket-000", "participant_name": "Téo 🎉", "arrived_at": null}
      ]}, "id": "t1", "name": "Pista — 1º lote", "share_link": "", "participations_count": 2, "present_count": 1}]},
      "ticket_purchases": {"nodes": [{"short_id": "P1", "purchase_items": {"nodes": [{"id": "i1"}, {"id": "i2"}]}}]}
    })");
}

// Names as long as a name may be, and counts past 32 bits.
EventLists longestLists()
{
    EventLists lists = edgeLists();
    ParticipationEntry person;
    person.setId(u"long-0001"_s);
    person.setParticipantName(QString(TextBound::MaxBytes, u'x'));
    lists.tickets[0].participations.append(person);
    lists.tickets[0].name = QString(TextBound::MaxBytes / 2, u'ã');
    lists.tickets[0].participationsCount = qint64(1) << 53;
    lists.lists[0].confirmedCount = qint64(1) << 31;
    return lists;
}

// The bytes of the form earlier versions wrote ("ORL2", counts in 32 bits): one guest list with
// the counts given and nobody in it.
QByteArray form2Bytes(qint32 confirmed, qint32 participations, qint32 present)
{
    QByteArray bytes("ORL2");
    const auto u32 = [&bytes](quint32 value) {
        const quint32 le = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char *>(&le), 4);
    };
    u32(1);
    for (const QByteArray &text : {QByteArray("l1"), QByteArray("Lista"), QByteArray()}) {
        u32(quint32(text.size()));
        bytes.append(text);
    }
    for (const qint32 count : {confirmed, participations, present})
        u32(quint32(count));
    u32(0); // people
    u32(0); // ticket types
    u32(0); // purchases
    return bytes;
}

EventLists realisticLists()
{
    QFile file(QStringLiteral(ORVO_TEST_DATA_DIR "/participants/eventlists.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture");
    return EventLists::fromJsonText(file.readAll());
}

} // namespace

// The cache's compact form gives back the very lists it was made from, and refuses bytes that are
// not that form with an error, never a crash or lists that are quietly wrong.
class CompactListsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<EventLists>("lists");
        QTest::newRow("realistic fixture") << realisticLists();
        QTest::newRow("guests, details, local and UTC arrivals, empty texts") << edgeLists();
        QTest::newRow("names at their bound, counts past 32 bits") << longestLists();
        QTest::newRow("nothing") << EventLists();
    }

    void roundTrip()
    {
        QFETCH(EventLists, lists);
        const QByteArray bytes = CompactLists::encode(lists);
        const EventLists read = CompactLists::decode(bytes);
        QCOMPARE(read, lists);
        QCOMPARE(read.toJsonText(), lists.toJsonText());
        QCOMPARE(CompactLists::encode(read), bytes);
    }

    void textsOutliveTheBytes()
    {
        ParticipationEntry kept;
        {
            QByteArray bytes = CompactLists::encode(edgeLists());
            const EventLists read = CompactLists::decode(bytes);
            kept = read.tickets[0].participations[1];
            // A change to the caller's bytes leaves the texts read from them alone.
            bytes.fill('\0');
            QCOMPARE(read.tickets[0].participations[0].participantName(), u"Ana"_s);
        }
        QCOMPARE(kept.id(), u"abcdef12-ticket-000"_s);
        QCOMPARE(kept.participantName(), u"Téo 🎉"_s);
    }

    void damagedBytesAreRefused()
    {
        const QByteArray bytes = CompactLists::encode(edgeLists());
        // Cut anywhere.
        for (qsizetype size = 0; size < bytes.size(); ++size)
            QVERIFY_THROWS_EXCEPTION(AppError, CompactLists::decode(bytes.left(size)));
        // More after the end.
        QVERIFY_THROWS_EXCEPTION(AppError, CompactLists::decode(bytes + '\0'));
        // Another form: JSON text, or another magic.
        QVERIFY_THROWS_EXCEPTION(AppError, CompactLists::decode(edgeLists().toJsonText()));
        QByteArray other = bytes;
        other[3] = '9';
        QVERIFY_THROWS_EXCEPTION(AppError, CompactLists::decode(other));
        // A count far past what the bytes hold is refused before any room is taken for it.
        QByteArray huge = bytes;
        const quint32 many = qToLittleEndian(quint32(0x7fffffff));
        huge.replace(4, 4, reinterpret_cast<const char *>(&many), 4);
        QVERIFY_THROWS_EXCEPTION(AppError, CompactLists::decode(huge));
        // A person's flags this form does not have: the guest list's first person, after its three
        // texts, three counts and its people's count.
        QByteArray flags = bytes;
        const qsizetype firstPerson = 4 + 4 + (4 + 2) + (4 + 9) + (4 + 4) + 3 * 8 + 4;
        QCOMPARE(quint8(flags[firstPerson]), quint8(0x08));
        flags[firstPerson] = char(0x80);
        QVERIFY_THROWS_EXCEPTION(AppError, CompactLists::decode(flags));
    }

    // Entries written by earlier versions: 32-bit counts, and names that were never bounded. They
    // read as an answer reads: counts below zero as zero, names cut at their bound and told of.
    void earlierEntriesReadAsAnAnswerReads()
    {
        const EventLists old = CompactLists::decode(form2Bytes(-3, 2147483647, 2));
        QCOMPARE(old.lists.size(), 1);
        QCOMPARE(old.lists[0].name, u"Lista"_s);
        QCOMPARE(old.lists[0].confirmedCount, 0);
        QCOMPARE(old.lists[0].participationsCount, 2147483647);
        QCOMPARE(old.lists[0].presentCount, 2);
        QCOMPARE(CompactLists::decode(CompactLists::encode(old)), old);
        for (qsizetype size = 0; size < form2Bytes(1, 2, 3).size(); ++size)
            QVERIFY_THROWS_EXCEPTION(AppError, CompactLists::decode(form2Bytes(1, 2, 3).left(size)));

        // Lists held in memory past the bound (as an earlier version kept them) are cut on reading.
        EventLists unbounded = edgeLists();
        unbounded.tickets[0].name = QString(16 * 1024 * 1024, u'x');
        unbounded.lists[0].name = QString(TextBound::MaxBytes - 1, u'a') + u"é"_s;
        ParticipationEntry person;
        person.setId(u"long-0001"_s);
        person.setParticipantName(QString(TextBound::MaxBytes - 2, u'a') + u"🎉"_s);
        unbounded.tickets[0].participations.append(person);
        MessageCapture log;
        const EventLists read = CompactLists::decode(CompactLists::encode(unbounded));
        QCOMPARE(read.tickets[0].name, QString(TextBound::MaxBytes, u'x'));
        QCOMPARE(read.lists[0].name, QString(TextBound::MaxBytes - 1, u'a'));
        QCOMPARE(read.tickets[0].participations.last().participantName(), QString(TextBound::MaxBytes - 2, u'a'));
        QCOMPARE(read.tickets[0].participations.first().participantName(), u"Ana"_s);
        QVERIFY2(log.contains(u"t1"_s) && log.contains(u"l1"_s) && log.contains(u"long-0001"_s),
                 qPrintable(log.joined()));
        QCOMPARE(CompactLists::decode(CompactLists::encode(read)), read);
    }
};

QTEST_GUILESS_MAIN(CompactListsTest)
#include "compactliststest.moc"
