#pragma once

#include <QObject>
#include <QQmlEngine>

// Whether the keyboard is what the operator moves through the controls with right now: on with the
// keys that move the focus (Tab, the arrows, Home, End, the page keys, the menu keys), off with any
// press of the mouse. Focus rings show only while it is on, so a click never leaves a ring behind
// and a ring is always there to follow while walking the page by keyboard. The keys a reader types
// (characters and Enter) leave it as it is.
class FocusVisibility : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool fromKeyboard READ fromKeyboard NOTIFY fromKeyboardChanged)

public:
    static FocusVisibility *instance();
    static FocusVisibility *create(QQmlEngine *, QJSEngine *);

    bool fromKeyboard() const { return m_fromKeyboard; }

    // Whether a key press moves the focus (and so asks for the rings).
    static bool movesFocus(int key, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void fromKeyboardChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusVisibility(QObject *parent = nullptr);
    void setFromKeyboard(bool fromKeyboard);

    bool m_fromKeyboard = false;
};
