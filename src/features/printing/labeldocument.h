#pragma once

#include "labelcontent.h"

#include <QByteArray>
#include <QPageLayout>
#include <QSizeF>

#include <memory>
#include <vector>

class QPainter;

// The two label stocks: the 29 × 90 mm roll of the Brother QL-810W (text turned along the label's
// length) and the 90 × 40 mm label of the Argox printer.
enum class LabelLayout { Vertical, Horizontal };

// A finished label: its content drawn into one layout. The same painting routine produces the PDF
// and the printed page, so what a test measures in the PDF is what the printer receives.
class LabelDocument
{
public:
    LabelDocument(LabelContent content, LabelLayout layout);

    const LabelContent &content() const { return m_content; }
    LabelLayout layout() const { return m_layout; }

    // Page size in PDF points (1/72 inch).
    static QSizeF pageSize(LabelLayout layout);
    QPageLayout pageLayout() const;

    // Paints the label onto the page the painter is active on; the device's resolution decides the
    // scale, its page must be the layout's own with no margins.
    void paint(QPainter &painter) const;
    // The one-page PDF.
    QByteArray toPdf() const;

    // Field 1's size in points for a text of that many characters.
    static qreal field1PointSize(qsizetype length, LabelLayout layout);
    static qreal field2PointSize(qsizetype length);

    // The QR code's modules, row by row (empty when there is no QR text).
    int qrModules() const { return m_qrSize; }
    bool qrModule(int x, int y) const { return m_qr[std::size_t(y) * std::size_t(m_qrSize) + std::size_t(x)]; }

private:
    void paintVertical(QPainter &painter) const;
    void paintHorizontal(QPainter &painter) const;
    void paintQr(QPainter &painter, const QPointF &topLeft) const;

    LabelContent m_content;
    LabelLayout m_layout;
    int m_qrSize = 0;
    std::vector<bool> m_qr;
};

// Builds the label in the layout. Throws AppError when the QR text cannot be encoded (too long).
LabelDocument buildLabelDocument(const LabelContent &content, LabelLayout layout);
