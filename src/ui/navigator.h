#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The application-wide navigation handle. Code without a screen at hand navigates through it; the
// root QML owns the one stack and carries out what is asked here.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(Screen currentScreen READ currentScreen WRITE setCurrentScreen NOTIFY currentScreenChanged)

public:
    // The screens the stack can show, named after their QML types. Each screen states which one it
    // is in its `navigatorScreen` property.
    enum Screen {
        NoScreen,
        StartScreen,
        LoginScreen,
        HomePage,
        ChangePasswordScreen,
    };
    Q_ENUM(Screen)

    enum class Transition {
        Default,        // the ordinary page transition
        SlideFromRight, // slides in from the right edge while fading in
    };
    Q_ENUM(Transition)

    static Navigator *appNavigatorKey();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    // Replaces the top screen; the root reports back through currentScreen once it is shown.
    Q_INVOKABLE void replaceWith(Navigator::Screen screen, Navigator::Transition transition = Transition::Default);
    Q_INVOKABLE void push(Navigator::Screen screen, const QVariantMap &properties = {});
    Q_INVOKABLE void pop();
    // Clears the stack and shows the start screen again (every sign-out ends here).
    Q_INVOKABLE void resetToStart();
    // The account menu floats over whatever screen is shown, so the root owns it; `anchorTop` is the
    // top edge, in window coordinates, of the account chip that opened it.
    Q_INVOKABLE void openAccountMenu(qreal anchorTop);

    Screen currentScreen() const { return m_currentScreen; }
    void setCurrentScreen(Screen screen);

Q_SIGNALS:
    void replaceRequested(Navigator::Screen screen, Navigator::Transition transition);
    void pushRequested(Navigator::Screen screen, const QVariantMap &properties);
    void popRequested();
    void resetRequested();
    void accountMenuRequested(qreal anchorTop);
    void currentScreenChanged();

private:
    // Private, so that QML takes the shared instance from create() instead of making its own.
    explicit Navigator(QObject *parent = nullptr) : QObject(parent) {}
    Screen m_currentScreen = NoScreen;
};
