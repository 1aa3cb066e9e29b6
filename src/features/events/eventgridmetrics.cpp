/*
 * Works out column count, card size and content limits from plain widths and sizes. The setters
 * store the inputs and signal a change, after which QML reads the derived values again; nothing
 * derived is kept.
 */
#include "eventgridmetrics.h"

#include <algorithm>

namespace {

// Below `low` gives `from`, above `high` gives `to`, a straight line in between.
qreal clampedLine(qreal value, qreal low, qreal high, qreal from, qreal to)
{
    if (value <= low)
        return from;
    if (value >= high)
        return to;
    return from + (value - low) / (high - low) * (to - from);
}

} // namespace

EventGridMetrics::EventGridMetrics(QObject *parent) : QObject(parent) {}

int EventGridMetrics::columnCount(qreal availableWidth)
{
    if (availableWidth >= 1280)
        return 3;
    if (availableWidth >= 1024)
        return 2;
    return 1;
}

qreal EventGridMetrics::cardWidth(qreal availableWidth)
{
    const int columns = columnCount(availableWidth);
    // Only the gaps between columns are taken off: 1280 gives (1280 - 48) / 3, about 410.7. The
    // floor of 0 covers negative widths.
    return std::max<qreal>(0, (availableWidth - (columns - 1) * Spacing) / columns);
}

qreal EventGridMetrics::cardHeight(qreal availableWidth)
{
    return 350 + 10 * std::clamp<qreal>((cardWidth(availableWidth) - 409) / 184.33, 0, 1);
}

QSizeF EventGridMetrics::maxContentSize(const QSizeF &window)
{
    const qreal width = clampedLine(window.width(), 1318, 1920, 1318, 1876);
    const qreal height = clampedLine(window.height(), 744, 1080, 744, 880);
    // The line never goes below 1318 by 744, so a smaller window needs this cap: 1000 wide gives
    // 1318, cut to 1000.
    return {std::min(width, window.width()), std::min(height, window.height())};
}

void EventGridMetrics::setAvailableWidth(qreal width)
{
    if (m_availableWidth == width)
        return;
    m_availableWidth = width;
    Q_EMIT gridChanged();
}

void EventGridMetrics::setWindowSize(const QSizeF &size)
{
    if (m_windowSize == size)
        return;
    m_windowSize = size;
    Q_EMIT contentChanged();
}
