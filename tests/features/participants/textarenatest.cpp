#include "features/participants/textarena.h"
#include "testenvironment.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The packed texts read exactly as QString::fromUtf8 reads the same bytes, and behave as strings of
// their own: copies outlive the arena, a change to one leaves its neighbours alone.
class TextArenaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsFromUtf8_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("ASCII id") << QByteArray("0badcafe-0004-4b1e-9a1c-1234567890ab");
        QTest::newRow("accented name") << QByteArray("Jo\xc3\xa3o da Concei\xc3\xa7\xc3\xa3o");
        QTest::newRow("outside the BMP") << QByteArray("Ana \xf0\x9f\x8e\x89");
        QTest::newRow("a byte that is not UTF-8") << QByteArray("Jos\xe9 Silva");
        QTest::newRow("a sequence cut at the end") << QByteArray("Maria \xc3");
        QTest::newRow("markup stays text") << QByteArray("<b>Ana</b> &amp;");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("10 000 characters") << QByteArray(10000, 'x');
    }

    void readsAsFromUtf8()
    {
        QFETCH(QByteArray, utf8);
        TextArena arena;
        const QString before = arena.text("abc");
        const QString text = arena.text(utf8);
        const QString after = arena.text("xyz");
        QCOMPARE(text, QString::fromUtf8(utf8));
        QCOMPARE(text.size(), QString::fromUtf8(utf8).size());
        // Terminated, as every allocated QString is.
        QCOMPARE(text.utf16()[text.size()], u'\0');
        QCOMPARE(before, u"abc"_s);
        QCOMPARE(after, u"xyz"_s);
    }

    void textsOutliveTheArenaAndChangeAlone()
    {
        QStringList texts;
        {
            TextArena arena;
            // Several blocks' worth.
            for (int i = 0; i < 20000; ++i)
                texts.append(arena.text(QByteArray::number(i) + "-participante"));
        }
        for (int i = 0; i < texts.size(); i += 997)
            QCOMPARE(texts.at(i), QString::number(i) + u"-participante"_s);

        QString changed = texts.at(10);
        changed.append(u" (editado)"_s);
        changed[0] = u'X';
        QCOMPARE(changed, u"X0-participante (editado)"_s);
        QCOMPARE(texts.at(10), u"10-participante"_s);
        QCOMPARE(texts.at(11), u"11-participante"_s);

        // The last holder of a block may change its text in place without touching anything freed.
        QString last = texts.takeLast();
        texts.clear();
        last.append(QString(5000, u'z'));
        QCOMPARE(last.size(), qsizetype(18 + 5000));
        last.squeeze();
        QVERIFY(last.startsWith(u"19999-participante"_s));
    }
};

QTEST_GUILESS_MAIN(TextArenaTest)
#include "textarenatest.moc"
