#include "features/participants/records/textarena.h"
#include "testenvironment.h"

#include <QTest>
#include <QThread>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

QByteArray bytesOf(QUtf8StringView view)
{
    return QByteArray(view.data(), view.size());
}

} // namespace

// The packed texts hold exactly the bytes handed in, side by side with their neighbours, and behave
// as values of their own: copies outlive the arena and may be dropped on any thread, and a text
// dropped while its block is still being filled frees nothing early.
class TextArenaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsTheBytes_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("ASCII") << QByteArray("0badcafe-0004-4b1e-9a1c-1234567890ab") << QByteArray("Ana Souza");
        QTest::newRow("accents") << QByteArray("c0ffee00-0001") << QByteArray("Jo\xc3\xa3o da Concei\xc3\xa7\xc3\xa3o");
        QTest::newRow("outside the BMP") << QByteArray("c0ffee00-0002") << QByteArray("Ana \xf0\x9f\x8e\x89");
        QTest::newRow("markup stays text") << QByteArray("c0ffee00-0003") << QByteArray("<b>Ana</b> &amp;");
        QTest::newRow("no name") << QByteArray("c0ffee00-0004") << QByteArray();
        QTest::newRow("no id") << QByteArray() << QByteArray("Sem Id");
        QTest::newRow("neither") << QByteArray() << QByteArray();
        QTest::newRow("10 000 characters, a block of its own") << QByteArray("c0ffee00-0005") << QByteArray(10000, 'x');
    }

    void keepsTheBytes()
    {
        QFETCH(QByteArray, id);
        QFETCH(QByteArray, name);
        TextArena arena;
        const EntryTexts before = arena.texts("before", "Primeiro");
        const EntryTexts texts = arena.texts(id, name);
        const EntryTexts after = arena.texts("after", "Seguinte");
        QCOMPARE(bytesOf(texts.id()), id);
        QCOMPARE(bytesOf(texts.name()), name);
        QCOMPARE(QString(texts.name().toString()), QString::fromUtf8(name));
        QCOMPARE(bytesOf(before.id()), QByteArray("before"));
        QCOMPARE(bytesOf(before.name()), QByteArray("Primeiro"));
        QCOMPARE(bytesOf(after.id()), QByteArray("after"));
        QCOMPARE(bytesOf(after.name()), QByteArray("Seguinte"));

        // The same texts in a block of their own read the same.
        const EntryTexts own(id, name);
        QCOMPARE(bytesOf(own.id()), id);
        QCOMPARE(bytesOf(own.name()), name);
    }

    void textsOutliveTheArenaOnAnyThread()
    {
        std::vector<EntryTexts> texts;
        {
            TextArena arena;
            // Several blocks' worth, with some dropped while their block is still being filled.
            for (int i = 0; i < 20000; ++i) {
                texts.push_back(arena.texts(QByteArray::number(i), "-participante"));
                if (i % 10 == 9)
                    texts.pop_back();
            }
        }
        QCOMPARE(texts.size(), size_t(18000));
        for (size_t i = 0; i < texts.size(); i += 997) {
            const int number = int(i / 9 * 10 + i % 9);
            QCOMPARE(bytesOf(texts[i].id()), QByteArray::number(number));
            QCOMPARE(bytesOf(texts[i].name()), QByteArray("-participante"));
        }

        // Copies and assignments share; the last holder frees the block, on whichever thread it is.
        EntryTexts kept = texts[5];
        EntryTexts assigned;
        assigned = texts[6];
        EntryTexts &same = assigned;
        assigned = same;
        EntryTexts moved = std::move(texts[7]);
        QVERIFY(texts[7].id().isEmpty());
        std::vector<EntryTexts> half(texts.begin(), texts.begin() + qsizetype(texts.size() / 2));
        QThread *dropper = QThread::create([dropping = std::move(texts)]() mutable { dropping.clear(); });
        dropper->start();
        half.clear();
        QVERIFY(dropper->wait(10000));
        delete dropper;
        QCOMPARE(bytesOf(kept.id()), QByteArray("5"));
        QCOMPARE(bytesOf(assigned.id()), QByteArray("6"));
        QCOMPARE(bytesOf(moved.id()), QByteArray("7"));
    }
};

QTEST_GUILESS_MAIN(TextArenaTest)
#include "textarenatest.moc"
