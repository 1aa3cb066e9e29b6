#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

class QQuickWindow;

// Scrolls a Flickable of one of our modal panels or dialogs with the mouse wheel. Qt Quick 6.4 hands
// the wheel over a modal popup to nothing (only dragging moved such a view), so this watches the
// window's wheel events before the popup machinery sees them and scrolls the view under the pointer:
//
//     Flickable { id: view; WheelScroll { flickable: view } }
class WheelScroll : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    // Pixels per notch of an ordinary wheel.
    Q_PROPERTY(qreal step READ step WRITE setStep NOTIFY stepChanged)

public:
    explicit WheelScroll(QObject *parent = nullptr);
    ~WheelScroll() override;

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);
    qreal step() const { return m_step; }
    void setStep(qreal step);

Q_SIGNALS:
    void flickableChanged();
    void stepChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QQuickWindow *window);

    QPointer<QQuickItem> m_flickable;
    QPointer<QQuickWindow> m_window;
    qreal m_step = 60;
};
