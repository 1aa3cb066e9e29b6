/*
 * Moves a view's contentY when the mouse wheel turns over it, by filtering the events of the
 * window that holds the view. setFlickable calls watch at once and again on each windowChanged, so
 * the filter follows the item from window to window. eventFilter then does the scrolling and
 * swallows the wheel events it used.
 */
#include "wheelscroll.h"

#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>

WheelScroll::WheelScroll(QObject *parent) : QObject(parent) {}

WheelScroll::~WheelScroll()
{
    watch(nullptr);
}

void WheelScroll::setFlickable(QQuickItem *flickable)
{
    if (m_flickable == flickable)
        return;
    if (m_flickable)
        disconnect(m_flickable, &QQuickItem::windowChanged, this, &WheelScroll::watch);
    m_flickable = flickable;
    if (m_flickable)
        connect(m_flickable, &QQuickItem::windowChanged, this, &WheelScroll::watch);
    watch(m_flickable ? m_flickable->window() : nullptr);
    Q_EMIT flickableChanged();
}

void WheelScroll::setStep(qreal step)
{
    if (qFuzzyCompare(m_step, step))
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void WheelScroll::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

bool WheelScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Wheel || !m_flickable || !m_flickable->isVisible())
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (!m_flickable->contains(m_flickable->mapFromScene(wheel->position())))
        return false;
    // A pixel delta is used as it is. Otherwise 120 angle units make one notch: an angle of -120
    // with a step of 60 gives -60, which moves contentY down by 60.
    const qreal delta =
        wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0 * m_step;
    // A list view's content may start above or below 0 (originY) once its delegates have been laid
    // out from the middle, as a chooser's list that opens at the current choice.
    const qreal top = m_flickable->property("originY").toReal();
    const qreal height = m_flickable->height();
    // Content shorter than the view makes bottom equal to top, so the clamp keeps a valid range.
    const qreal bottom = top + std::max<qreal>(0, m_flickable->property("contentHeight").toReal() - height);
    const qreal now = m_flickable->property("contentY").toReal();
    m_flickable->setProperty("contentY", std::clamp(now - delta, top, bottom));
    wheel->accept();
    return true;
}
