/*
 * Builds label PDFs in both layouts and checks them from the outside: page size, extracted text,
 * word positions and the QR code read back from a rendered image. The usual path is
 * buildLabelDocument, then writePdf into a temporary directory, then PdfProbe on the written file.
 * The error-correction level is read from the document's own modules instead, and a QR text too
 * long to encode must throw. The bundled fonts have to be loaded before the first label is drawn,
 * which initTestCase does.
 */
#include "features/printing/labeldocument.h"
#include "core/apperror.h"
#include "cupsspooler.h"
#include "testenvironment.h"
#include "ui/assets.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(LabelLayout)

namespace {

const QString Id = u"1abe1000-0000-4000-8000-000000000001"_s;
// The members are set by position, with the QR text first and field 1 last. The link keeps its
// spaces and brackets, so reading it back also shows that the text is encoded exactly as given.
const LabelContent Ana{u"https://wa.me/+55 (81) 99876-5432?id="_s + Id, u"Convidada"_s, u"Recife - PE"_s,
                       u"Ana Souza"_s};

// Share of dark pixels in a rectangle given in points of the page.
qreal darkShare(const QImage &image, const QRectF &points, qreal dpi)
{
    // A point is 1/72 inch, so at 150 dpi a 42-point side is 87.5 pixels. The rectangle is widened
    // to whole pixels and then clipped to the image, which keeps pixel() within bounds.
    const QRect r = QRectF(points.topLeft() * dpi / 72, points.size() * dpi / 72).toAlignedRect() & image.rect();
    int dark = 0;
    // QRect's bottom() and right() are the last pixels inside, hence the inclusive limits.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    }
    // An empty rectangle gives 0, which also avoids a division by zero; a caller expecting 0 must
    // first know that its rectangle lies on the page.
    return r.isEmpty() ? 0 : qreal(dark) / (r.width() * r.height());
}

} // namespace

class LabelDocumentTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the path, or an empty string if the file can't be opened or nothing is written. The
    // file is closed on return, so a reader finds it complete. A repeated name overwrites the
    // earlier PDF.
    QString writePdf(const LabelDocument &document, const QString &name)
    {
        const QString path = m_dir.filePath(name + u".pdf"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(document.toPdf()) <= 0)
            return {};
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The directory must be set before loadFonts looks there. If loading fails here, Qt Test
        // skips the other tests instead of measuring text in some other font.
        Assets::setDirForTesting(QCoreApplication::applicationDirPath() + u"/assets"_s);
        QVERIFY(Assets::loadFonts());
    }

    void drawsEachLayout_data()
    {
        QTest::addColumn<LabelLayout>("layout");
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QStringList>("lines");
        // Sizes are in points: 82.2047 by 255.1181 is 29 by 90 mm.
        QTest::newRow("vertical") << LabelLayout::Vertical << QSizeF(82.2047, 255.1181)
                                  << QStringList{u"Ana Souza"_s, u"Convidada"_s, u"Recife - PE"_s};
        // This layout is 90 by 40 mm and prints its text in capitals, so the same content gives
        // different extracted lines.
        QTest::newRow("horizontal") << LabelLayout::Horizontal << QSizeF(255.1181, 113.3858)
                                    << QStringList{u"ANA SOUZA"_s, u"CONVIDADA"_s, u"RECIFE - PE"_s};
    }

    void drawsEachLayout()
    {
        QFETCH(LabelLayout, layout);
        QFETCH(QSizeF, page);
        QFETCH(QStringList, lines);
        const QString pdf = writePdf(buildLabelDocument(Ana, layout), QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!pdf.isEmpty());
        const PdfProbe::Info info = PdfProbe::info(pdf);
        QCOMPARE(info.pages, 1);
        // Half a point of slack absorbs rounding of the page size in the PDF.
        QVERIFY2(qAbs(info.width - page.width()) <= 0.5, qPrintable(QString::number(info.width)));
        QVERIFY2(qAbs(info.height - page.height()) <= 0.5, qPrintable(QString::number(info.height)));
        QCOMPARE(PdfProbe::textLines(pdf).join(u" | "_s), lines.join(u" | "_s));
        const QString png = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".png"_s);
        QVERIFY(PdfProbe::renderPng(pdf, png));
        QCOMPARE(PdfProbe::qrTexts(png), QStringList{Ana.qrText});
    }

    void qrCodeIsAtLevelLExactly_data()
    {
        QTest::addColumn<QString>("qrText");
        // Each leaves room in its version for a higher level, which the encoder would otherwise take.
        QTest::newRow("v1 code") << u"v1_6f1c2a9e-3b4d-4e5f-8a7b-1c2d3e4f5a6b"_s;
        QTest::newRow("chat link") << u"https://wa.me/5581998765432?id=6f1c2a9e-3b4d-4e5f-8a7b-1c2d3e4f5a6b"_s;
        QTest::newRow("short") << u"v1_ab"_s;
    }

    void qrCodeIsAtLevelLExactly()
    {
        QFETCH(QString, qrText);
        LabelContent content = Ana;
        content.qrText = qrText;
        const LabelDocument document = buildLabelDocument(content, LabelLayout::Vertical);
        // There must be a code before its modules are read below.
        QVERIFY(document.qrModules() > 0);
        // The level is in the format bits beside the top-left finder: bits 14 and 13, masked by
        // 0x5412, at (0, 8) and (1, 8). L is 01.
        const int level = ((int(document.qrModule(0, 8)) ^ 1) << 1) | int(document.qrModule(1, 8));
        // In the mask, bit 14 is 1 and bit 13 is 0, so only the first module is inverted. Two dark
        // modules give (1 ^ 1) << 1 | 1 = 01, level L; a dark one followed by a light one would
        // give 00, level M.
        QCOMPARE(level, 0b01);
    }

    void verticalTextRunsAlongTheLabel()
    {
        // Turned a quarter clockwise: field 1's words stand one under the other down the page, and the
        // lines follow from right to left.
        const QString pdf = writePdf(buildLabelDocument(Ana, LabelLayout::Vertical), u"turned"_s);
        const QList<PdfProbe::Word> words = PdfProbe::words(pdf);
        QStringList texts;
        for (const PdfProbe::Word &word : words)
            texts.append(word.text);
        QCOMPARE(texts.join(u' '), u"Ana Souza Convidada Recife - PE"_s);
        // The words come in reading order, so index 3 is Recife, the first word of the third line,
        // after Convidada at index 2.
        const QRectF ana = words.at(0).box;
        const QRectF souza = words.at(1).box;
        const QRectF recife = words.at(3).box;
        QCOMPARE(words.at(0).text, u"Ana"_s);
        QVERIFY(ana.height() > ana.width());
        // Half a point of overlap is allowed, as word boxes may touch.
        QVERIFY(souza.top() > ana.bottom() - 0.5);
        QVERIFY(recife.right() < ana.left());
    }

    void noQrForAnEmptyQrText_data()
    {
        QTest::addColumn<LabelLayout>("layout");
        QTest::addColumn<QRectF>("qrArea"); // points: where the code stands when there is one
        // The code is 50 points square, and 4 points are cut from each side to stay off its edges:
        // across the page, 16.1 to 66.1 becomes 20.1 to 62.1.
        QTest::newRow("vertical") << LabelLayout::Vertical << QRectF(16.1, 172.0787, 50, 50).adjusted(4, 4, -4, -4);
        QTest::newRow("horizontal") << LabelLayout::Horizontal << QRectF(201.1181, 40, 50, 50).adjusted(4, 4, -4, -4);
    }

    void noQrForAnEmptyQrText()
    {
        QFETCH(LabelLayout, layout);
        QFETCH(QRectF, qrArea);
        constexpr int Dpi = 150;
        LabelContent withoutQr = Ana;
        withoutQr.qrText.clear();
        QImage images[2];
        const LabelContent contents[2] = {Ana, withoutQr};
        // The first pass draws the label with its code and the second without, under names ending
        // in 0 and 1, so neither overwrites the other.
        for (int i = 0; i < 2; ++i) {
            const QString name = QString::fromLatin1(QTest::currentDataTag()) + QString::number(i);
            const QString pdf = writePdf(buildLabelDocument(contents[i], layout), name);
            QVERIFY(PdfProbe::renderPng(pdf, m_dir.filePath(name + u".png"_s), Dpi));
            QVERIFY(images[i].load(m_dir.filePath(name + u".png"_s)));
        }
        // This comes first because a misplaced rectangle would be blank in both images and let the
        // next comparison pass for nothing.
        QVERIFY2(darkShare(images[0], qrArea, Dpi) > 0.2, "the code is not where the test looks for it");
        // There is no slack: one dark pixel in the area fails.
        QCOMPARE(darkShare(images[1], qrArea, Dpi), 0.0);
        QVERIFY(PdfProbe::qrTexts(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u"1.png"_s)).isEmpty());
    }

    void field1SizeFollowsItsLength_data()
    {
        QTest::addColumn<LabelLayout>("layout");
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<QList<qreal>>("sizes");
        QTest::newRow("vertical") << LabelLayout::Vertical << QList<int>{20, 21, 30, 31, 40, 41}
                                  << QList<qreal>{15, 12, 12, 10, 10, 6};
        QTest::newRow("horizontal") << LabelLayout::Horizontal << QList<int>{20, 21, 30, 31, 40, 41}
                                    << QList<qreal>{15, 12, 12, 10, 10, 8};
    }

    void field1SizeFollowsItsLength()
    {
        // One long word per label, so its box's short side is the line's height, which grows with the
        // font size; heights divided by the expected sizes must agree.
        QFETCH(LabelLayout, layout);
        QFETCH(QList<int>, lengths);
        QFETCH(QList<qreal>, sizes);
        // It has 43 letters, enough for the longest case of 41, and no space at which a line could
        // break.
        const QString letters = u"Abcdefghijklmnopqrstuvwxyzabcdefghijklmnopq"_s;
        QList<qreal> perPoint;
        for (qsizetype i = 0; i < lengths.size(); ++i) {
            const LabelContent content{QString(), QString(), QString(), letters.left(lengths.at(i))};
            const QString pdf = writePdf(buildLabelDocument(content, layout), u"size"_s + QString::number(i));
            const QList<PdfProbe::Word> words = PdfProbe::words(pdf);
            QCOMPARE(words.size(), 1);
            // Vertical text is turned, so the line's height is its box's width; the smaller side
            // is right for both layouts.
            const QRectF box = words.first().box;
            perPoint.append(qMin(box.width(), box.height()) / sizes.at(i));
        }
        // If 21 characters were still drawn at 15 points, dividing by the expected 12 would give
        // 1.25 times the first value, far outside the 3 percent.
        for (qsizetype i = 1; i < perPoint.size(); ++i)
            QVERIFY2(qAbs(perPoint.at(i) / perPoint.first() - 1) < 0.03,
                     qPrintable(u"%1 characters"_s.arg(lengths.at(i))));
    }

    void tooLongQrTextFails()
    {
        // The 4003 characters include lower-case letters, which need byte mode, and the largest QR
        // code holds 2953 bytes at level L.
        const LabelContent content{u"v1_"_s + u"x"_s.repeated(4000), QString(), QString(), u"Ana"_s};
        QVERIFY_THROWS_EXCEPTION(AppError, buildLabelDocument(content, LabelLayout::Vertical));
    }
};

// Fonts and painting need a GUI application, which this macro creates before the tests run.
QTEST_MAIN(LabelDocumentTest)
#include "labeldocumenttest.moc"
