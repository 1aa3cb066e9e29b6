#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The application-wide navigation handle. Code without a screen at hand navigates through it; the
// root QML owns the one stack and carries out what is asked here. Screens are named by their QML
// type ("StartScreen", "LoginScreen", "HomePage").
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString currentScreen READ currentScreen WRITE setCurrentScreen NOTIFY currentScreenChanged)

public:
    enum class Transition {
        Default,        // the ordinary page transition
        SlideFromRight, // slides in from the right edge while fading in
    };
    Q_ENUM(Transition)

    static Navigator *appNavigatorKey();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    // Replaces the top screen; the root reports back through currentScreen once it is shown.
    Q_INVOKABLE void replaceWith(const QString &screen, Navigator::Transition transition = Transition::Default);
    Q_INVOKABLE void push(const QString &screen, const QVariantMap &properties = {});
    Q_INVOKABLE void pop();
    // Clears the stack and shows the start screen again (every sign-out ends here).
    Q_INVOKABLE void resetToStart();

    QString currentScreen() const { return m_currentScreen; }
    void setCurrentScreen(const QString &screen);

Q_SIGNALS:
    void replaceRequested(const QString &screen, Navigator::Transition transition);
    void pushRequested(const QString &screen, const QVariantMap &properties);
    void popRequested();
    void resetRequested();
    void currentScreenChanged();

private:
    // Private, so that QML takes the shared instance from create() instead of making its own.
    explicit Navigator(QObject *parent = nullptr) : QObject(parent) {}
    QString m_currentScreen;
};
