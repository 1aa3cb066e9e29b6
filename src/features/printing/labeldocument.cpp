#include "labeldocument.h"

#include "core/apperror.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <qrcodegen.hpp>

using namespace Qt::StringLiterals;

namespace {

// Every size in PDF points.
constexpr QSizeF VerticalPage{82.2047, 255.1181}; // 29 × 90 mm
constexpr QSizeF VerticalBox{255.1181, 99.2126};  // 90 × 35 mm, turned along the page
constexpr qreal VerticalBoxPadding = 2;
constexpr qreal VerticalColumnWidth = 170.0787; // 60 mm
constexpr qreal VerticalField3Size = 13;
constexpr QSizeF HorizontalPage{255.1181, 113.3858}; // 90 × 40 mm
constexpr qreal HorizontalPaddingX = 4;
constexpr qreal HorizontalPaddingY = 5;
constexpr qreal HorizontalTopGap = 10;
constexpr qreal HorizontalField1Gap = 8;
constexpr qreal HorizontalTextPadding = 8;
constexpr qreal HorizontalField2Size = 11;
constexpr qreal HorizontalField3Gap = 2;
constexpr qreal HorizontalField3Size = 9;
constexpr qreal HorizontalQrMargin = 8;
constexpr qreal LineGap = 4;
constexpr qreal QrSide = 50;

// Inter first; a glyph it lacks is taken from the next family that has one: DejaVu Sans for other
// letters and marks (Hebrew, Arabic, Georgian), Symbola for emoji. Both are outline fonts, which the
// PDF embeds and a one-colour label printer draws; a colour emoji font's bitmaps would print nothing.
const QStringList FontFamilies = {u"Inter"_s, u"DejaVu Sans"_s, u"Symbola"_s};
// Shared by measuring and drawing; with different flags a text could wrap differently from the
// height computed for it.
constexpr int TextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// What is drawn of a text: composed (NFC), so that a letter written as a base and combining marks
// ("a" + U+0303) is drawn as the one glyph Inter has for it ("ã") instead of a mark placed by guess.
QString drawnForm(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

// Marks with no composed letter for them (a letter with two marks below and above, an enclosing
// circle) are placed on their letter only by the font's own positioning, which needs shaping.
bool needsShaping(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing) {
            // A variation selector picks how a character looks and places nothing.
            if (!(c >= 0xFE00 && c <= 0xFE0F) && !(c >= 0xE0100 && c <= 0xE01EF))
                return true;
        }
    }
    return false;
}

// A font of `points` PDF points on the painter's device, whose coordinates paint() has scaled to points,
// for drawing `text` (its drawn form).
QFont labelFont(const QPainter &painter, qreal points, bool bold, const QString &text)
{
    QFont font;
    font.setFamilies(FontFamilies);
    font.setStyleHint(QFont::SansSerif);
    // Inter's contextual alternates swap in glyphs of no character (the raised hyphen between
    // capitals); unshaped text keeps every glyph mapped back to its character in the PDF. A text whose
    // marks need placing is shaped all the same: a mark beside its letter misreads the name.
    if (!needsShaping(text))
        font.setStyleStrategy(QFont::PreferNoShaping);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setPointSizeF(points * 72.0 / painter.device()->logicalDpiY());
    return font;
}

// Draws the text centred in a band of `width` starting at (x, y), wrapping long texts; gives the
// height used.
qreal drawCentred(QPainter &painter, const QFont &font, qreal x, qreal y, qreal width, const QString &text)
{
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    // Practically unlimited in height, so only the width makes the text wrap.
    const QRectF band(x, y, width, 1e6);
    const qreal height = metrics.boundingRect(band, TextFlags, text).height();
    painter.drawText(QRectF(x, y, width, height), TextFlags, text);
    return height;
}

qreal textHeight(const QPainter &painter, const QFont &font, qreal width, const QString &text)
{
    // Must measure as drawCentred() does, with the same device, flags and width, because
    // paintVertical() places its lines by this height before drawing them.
    const QFontMetricsF metrics(font, painter.device());
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), TextFlags, text).height();
}

} // namespace

LabelDocument::LabelDocument(LabelContent content, LabelLayout layout) : m_content(std::move(content)), m_layout(layout)
{
    // A blank text is no error: encoding is skipped, and the layouts test m_qrSize before drawing
    // a code.
    if (isBlank(m_content.qrText))
        return;
    try {
        const QByteArray utf8 = m_content.qrText.toUtf8();
        // Level L exactly: the library would raise the level whenever the data still fits, which
        // makes the modules smaller on a 50-point code and harder for the door's readers.
        const std::vector<qrcodegen::QrSegment> segments = qrcodegen::QrSegment::makeSegments(utf8.constData());
        // The library picks the smallest version that holds the data; -1 leaves the mask to it and
        // false turns off the raising of the level. A text too long for the largest version
        // throws, and the handler below turns that into an AppError.
        const qrcodegen::QrCode code =
            qrcodegen::QrCode::encodeSegments(segments, qrcodegen::QrCode::Ecc::LOW, qrcodegen::QrCode::MIN_VERSION,
                                              qrcodegen::QrCode::MAX_VERSION, -1, false);
        m_qrSize = code.getSize();
        m_qr.resize(std::size_t(m_qrSize) * std::size_t(m_qrSize));
        for (int y = 0; y < m_qrSize; ++y) {
            for (int x = 0; x < m_qrSize; ++x)
                m_qr[std::size_t(y) * std::size_t(m_qrSize) + std::size_t(x)] = code.getModule(x, y);
        }
    } catch (const std::exception &e) {
        throw AppError(u"Código QR da etiqueta inválido: "_s + QString::fromUtf8(e.what()));
    }
}

LabelDocument buildLabelDocument(const LabelContent &content, LabelLayout layout)
{
    return LabelDocument(content, layout);
}

QSizeF LabelDocument::pageSize(LabelLayout layout)
{
    return layout == LabelLayout::Horizontal ? HorizontalPage : VerticalPage;
}

QPageLayout LabelDocument::pageLayout() const
{
    // ExactMatch keeps the custom size; the default policy could replace it with a standard page
    // of nearly the same size.
    const QPageSize size(pageSize(m_layout), QPageSize::Point, QString(), QPageSize::ExactMatch);
    // Portrait uses the size as given. The horizontal page is already wider than tall, and
    // Landscape would swap its sides. Zero margins put the painter's origin at the corner of the
    // page.
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
}

qreal LabelDocument::field1PointSize(qsizetype length, LabelLayout layout)
{
    // The limits are inclusive: 20 characters print at 15 points and 21 at 12. The layouts differ
    // only above 40.
    if (length <= 20)
        return 15;
    if (length <= 30)
        return 12;
    if (length <= 40)
        return 10;
    return layout == LabelLayout::Horizontal ? 8 : 6;
}

qreal LabelDocument::field2PointSize(qsizetype length)
{
    return length <= 25 ? 18 : 12;
}

void LabelDocument::paint(QPainter &painter) const
{
    // Paired with restore() at the end, so the caller's painter gets back its transform, pen and
    // hints.
    painter.save();
    const QPaintDevice *device = painter.device();
    // From here one painter unit is one point; labelFont() relies on this scale being in place.
    painter.scale(device->logicalDpiX() / 72.0, device->logicalDpiY() / 72.0);
    // Keeps the edges of the QR modules hard on raster devices instead of blending them to grey.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    if (m_layout == LabelLayout::Horizontal)
        paintHorizontal(painter);
    else
        paintVertical(painter);
    painter.restore();
}

void LabelDocument::paintVertical(QPainter &painter) const
{
    // The box is laid out as if the label were 90 mm wide and turned a quarter clockwise onto the
    // 29 mm roll, about its centre.
    painter.translate(VerticalPage.width() / 2, VerticalPage.height() / 2);
    painter.rotate(90);
    painter.translate(-VerticalBox.width() / 2, -VerticalBox.height() / 2);

    const QRectF inner(VerticalBoxPadding, VerticalBoxPadding, VerticalBox.width() - 2 * VerticalBoxPadding,
                       VerticalBox.height() - 2 * VerticalBoxPadding);
    struct Line
    {
        QString text;
        QFont font;
        qreal gapAfter;
        qreal height = 0;
    };
    QList<Line> lines;
    const LabelContent &c = m_content;
    const auto makeLine = [&painter](const QString &text, qreal points, bool bold, qreal gapAfter) {
        const QString drawn = drawnForm(text);
        return Line{drawn, labelFont(painter, points, bold, drawn), gapAfter};
    };
    if (!isBlank(c.field1))
        lines.append(makeLine(c.field1, field1PointSize(c.field1.size(), m_layout), true, LineGap));
    if (!isBlank(c.field2))
        lines.append(makeLine(c.field2, field2PointSize(c.field2.size()), false, LineGap));
    if (!isBlank(c.field3))
        lines.append(makeLine(c.field3, VerticalField3Size, false, 0));
    qreal total = 0;
    for (Line &line : lines) {
        line.height = textHeight(painter, line.font, VerticalColumnWidth, line.text);
        total += line.height + line.gapAfter;
    }
    qreal y = inner.top() + (inner.height() - total) / 2;
    for (const Line &line : lines)
        y += drawCentred(painter, line.font, inner.left(), y, VerticalColumnWidth, line.text) + line.gapAfter;

    if (m_qrSize > 0)
        paintQr(painter, QPointF(inner.left() + VerticalColumnWidth, inner.top() + (inner.height() - QrSide) / 2));
}

void LabelDocument::paintHorizontal(QPainter &painter) const
{
    const qreal left = HorizontalPaddingX;
    const qreal width = HorizontalPage.width() - 2 * HorizontalPaddingX;
    qreal y = HorizontalPaddingY + HorizontalTopGap;
    const LabelContent &c = m_content;
    if (!isBlank(c.field1)) {
        const QString drawn = drawnForm(c.field1.toUpper());
        const QFont font = labelFont(painter, field1PointSize(c.field1.size(), m_layout), true, drawn);
        y += drawCentred(painter, font, left, y, width, drawn);
    }
    y += HorizontalField1Gap;

    const bool withQr = m_qrSize > 0;
    const qreal partWidth = withQr ? width - HorizontalQrMargin - QrSide : width;
    const qreal textLeft = left + HorizontalTextPadding;
    const qreal textWidth = partWidth - HorizontalTextPadding;
    qreal textY = y;
    if (!isBlank(c.field2)) {
        const QString drawn = drawnForm(c.field2.toUpper());
        textY += drawCentred(painter, labelFont(painter, HorizontalField2Size, false, drawn), textLeft, textY,
                             textWidth, drawn);
    }
    if (!isBlank(c.field3)) {
        textY += HorizontalField3Gap;
        const QString drawn = drawnForm(c.field3.toUpper());
        drawCentred(painter, labelFont(painter, HorizontalField3Size, false, drawn), textLeft, textY, textWidth, drawn);
    }
    if (withQr)
        paintQr(painter, QPointF(left + width - QrSide, y));
}

void LabelDocument::paintQr(QPainter &painter, const QPointF &topLeft) const
{
    // Each dark run of a row is one rectangle, so neighbouring modules leave no hairline between them.
    const qreal module = QrSide / m_qrSize;
    painter.save();
    // An outline would widen the dark runs into the light modules next to them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int y = 0; y < m_qrSize; ++y) {
        int x = 0;
        while (x < m_qrSize) {
            if (!qrModule(x, y)) {
                ++x;
                continue;
            }
            // The run ends at a light module or at the row's edge: dark, dark, light, dark gives
            // one rectangle two modules wide and another of one.
            const int start = x;
            while (x < m_qrSize && qrModule(x, y))
                ++x;
            painter.drawRect(
                QRectF(topLeft.x() + start * module, topLeft.y() + y * module, (x - start) * module, module));
        }
    }
    painter.restore();
}

QByteArray LabelDocument::toPdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the bytes are returned. The painter is
        // declared after it and so is destroyed first, also when the exception leaves the block.
        QPdfWriter writer(&buffer);
        writer.setCreator(u"Orvo Check-in"_s);
        writer.setPageLayout(pageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            throw AppError(u"Não foi possível gerar o PDF da etiqueta"_s);
        paint(painter);
        // Ending the painting makes the writer complete the file in the buffer, so this has to
        // come before the bytes are used.
        painter.end();
    }
    return bytes;
}
