#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QSizeF>

// Sizes of the events list page. The grid gets wider cards and more columns as the window grows; the
// content area grows with the window between a laptop-sized and a full-HD-sized box and no further.
//
// The static functions are the rules; an instance binds them for QML: set availableWidth and the
// window size, read the rest.
class EventGridMetrics : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY gridChanged)
    Q_PROPERTY(int columns READ columns NOTIFY gridChanged)
    Q_PROPERTY(qreal cardWidth READ cardWidth NOTIFY gridChanged)
    Q_PROPERTY(qreal cardHeight READ cardHeight NOTIFY gridChanged)
    Q_PROPERTY(qreal pictureHeight READ pictureHeight NOTIFY gridChanged)
    Q_PROPERTY(qreal spacing READ spacing CONSTANT)
    Q_PROPERTY(qreal textBlockHeight READ textBlockHeight CONSTANT)

    Q_PROPERTY(QSizeF windowSize READ windowSize WRITE setWindowSize NOTIFY contentChanged)
    Q_PROPERTY(qreal maxContentWidth READ maxContentWidth NOTIFY contentChanged)
    Q_PROPERTY(qreal maxContentHeight READ maxContentHeight NOTIFY contentChanged)

public:
    static constexpr qreal Spacing = 24;
    static constexpr qreal TextBlockHeight = 100;

    explicit EventGridMetrics(QObject *parent = nullptr);

    // 3 columns from 1280 on, 2 from 1024, otherwise 1.
    static int columnCount(qreal availableWidth);
    static qreal cardWidth(qreal availableWidth);
    // 350 for cards up to 409 wide, 360 from about 593 on, linear in between.
    static qreal cardHeight(qreal availableWidth);
    // The largest the content area may be for a window of this size; it also never exceeds the window.
    static QSizeF maxContentSize(const QSizeF &window);

    qreal availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(qreal width);
    int columns() const { return columnCount(m_availableWidth); }
    qreal cardWidth() const { return cardWidth(m_availableWidth); }
    qreal cardHeight() const { return cardHeight(m_availableWidth); }
    qreal pictureHeight() const { return cardHeight() - TextBlockHeight; }
    qreal spacing() const { return Spacing; }
    qreal textBlockHeight() const { return TextBlockHeight; }

    QSizeF windowSize() const { return m_windowSize; }
    void setWindowSize(const QSizeF &size);
    qreal maxContentWidth() const { return maxContentSize(m_windowSize).width(); }
    qreal maxContentHeight() const { return maxContentSize(m_windowSize).height(); }

Q_SIGNALS:
    void gridChanged();
    void contentChanged();

private:
    qreal m_availableWidth = 0;
    QSizeF m_windowSize;
};
