#pragma once

#include <QObject>
#include <QQmlEngine>

// Whether the keyboard focus should be drawn: true after a key was pressed, false again after the
// mouse (or a touch, or a pen) was pressed. A ring around whatever has the focus helps a person who
// walks the screen with Tab and the arrows, and only distracts one who clicks, so the rings
// (FocusRing) follow this instead of the focus alone. It watches every event of the application
// before any item sees it, which also covers keys that an item accepts and mouse presses that land
// on nothing focusable.
class FocusVisibility : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool byKeyboard READ byKeyboard NOTIFY byKeyboardChanged)

public:
    // Watches the application's events from the moment it is made.
    explicit FocusVisibility(QObject *parent = nullptr);
    ~FocusVisibility() override;

    static FocusVisibility *instance();
    static FocusVisibility *create(QQmlEngine *, QJSEngine *);

    bool byKeyboard() const { return m_byKeyboard; }

Q_SIGNALS:
    void byKeyboardChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setByKeyboard(bool byKeyboard);

    bool m_byKeyboard = false;
};
