#pragma once

#include <QColor>
#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#include <functional>

class OperatorMessage;

// The dialogs every screen shares: the two-button dialog, the result alert and the success notice.
// Callable from C++ and QML; the root QML draws what is requested here.
class Dialogs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool resultAlertShown READ resultAlertShown NOTIFY resultAlertShownChanged)
    // How much of the window's right edge an open side panel takes: notices stand clear of it, so
    // they never hide the panel's title or the person it shows.
    Q_PROPERTY(int rightEdgeTaken READ rightEdgeTaken NOTIFY rightEdgeTakenChanged)

public:
    enum class OrvoDialogIcon { Success, Warning, Error };
    Q_ENUM(OrvoDialogIcon)

    struct Button
    {
        QString label;
        std::function<void()> action;
        QColor background;
        QColor labelColor;
    };

    struct TwoButtonOptions
    {
        QUrl icon;
        QString title;
        QString subtitle;
        QString message;
        QString highlight;
        int autoCloseSeconds = 0;
        int height = 170;
        int width = 426;
    };

    static Dialogs *instance();
    static Dialogs *create(QQmlEngine *, QJSEngine *);

    // Shows the alert unless one is already open; returns whether it was shown.
    Q_INVOKABLE bool showResultAlert(Dialogs::OrvoDialogIcon kind, const QString &body, const QString &title = {},
                                     const QString &subtitle = {});
    // Called by the alert when it closes, for whatever reason.
    Q_INVOKABLE void resultAlertClosed();
    bool resultAlertShown() const { return m_resultAlertShown; }

    // What an operation told its screen, shown as the notice or alert it asks for.
    Q_INVOKABLE void show(const OperatorMessage &message);

    Q_INVOKABLE void showSuccessNotice(const QString &text, const QString &spoken = {});
    // The same notice, in the warning colours and for longer: something went wrong that the operator
    // should know of, without a dialog taking the keyboard.
    Q_INVOKABLE void showWarningNotice(const QString &text, const QString &spoken = {});

    void showTwoButtonDialog(const TwoButtonOptions &options, const Button &first, const Button &second);
    // QML form: options as in TwoButtonOptions, buttons as {label, background, labelColor, action}.
    Q_INVOKABLE void showTwoButtonDialog(const QVariantMap &options, const QJSValue &first, const QJSValue &second);
    // Called by the dialog after it closed because a button was pressed (0 = first, 1 = second).
    Q_INVOKABLE void twoButtonPressed(int dialogId, int button);
    Q_INVOKABLE void twoButtonDismissed(int dialogId);

    // A panel against the window's right edge, `width` wide, is open (or closed, with 0). A panel that
    // goes away without saying so gives its edge back too.
    Q_INVOKABLE void takeRightEdge(QObject *panel, int width);
    int rightEdgeTaken() const { return m_rightEdgeTaken; }

    // A body wrapped in square brackets is shown without them.
    Q_INVOKABLE static QString alertBodyText(const QString &body);
    // The message with every occurrence of the highlight removed (the highlight follows in bold).
    Q_INVOKABLE static QString messageWithoutHighlight(const QString &message, const QString &highlight);

Q_SIGNALS:
    void resultAlertRequested(Dialogs::OrvoDialogIcon kind, const QString &body, const QString &title,
                              const QString &subtitle);
    void resultAlertShownChanged();
    // `spoken`: what a screen reader says of it (the text, or the text with whom it is about).
    void successNoticeRequested(const QString &text, const QString &spoken);
    void warningNoticeRequested(const QString &text, const QString &spoken);
    void twoButtonDialogRequested(int dialogId, const QVariantMap &spec);
    void rightEdgeTakenChanged();

private:
    // Private, so that QML takes the shared instance from create() instead of making its own.
    explicit Dialogs(QObject *parent = nullptr) : QObject(parent) {}

    void updateRightEdge();

    bool m_resultAlertShown = false;
    QHash<QObject *, int> m_rightEdgePanels;
    int m_rightEdgeTaken = 0;
    int m_nextDialogId = 1;
    QHash<int, std::pair<std::function<void()>, std::function<void()>>> m_actions;
};

// What an operation has to tell the operator when it ends: a success or warning notice, or a result
// alert. Controllers emit it and never open a dialog themselves; the screen that started the
// operation shows it (`onMessage: (message) => Dialogs.show(message)`), or lets it go when nobody is
// looking any more.
class OperatorMessage
{
    Q_GADGET
    QML_VALUE_TYPE(operatorMessage)

    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)

public:
    enum class Kind { SuccessNotice, WarningNotice, ResultAlert };
    Q_ENUM(Kind)

    static OperatorMessage success(const QString &text, const QString &spokenText = {})
    {
        return {Kind::SuccessNotice, {}, text, {}, {}, spokenText};
    }
    static OperatorMessage warning(const QString &text, const QString &spokenText = {})
    {
        return {Kind::WarningNotice, {}, text, {}, {}, spokenText};
    }
    static OperatorMessage alert(Dialogs::OrvoDialogIcon icon, const QString &body, const QString &title = {},
                                 const QString &subtitle = {})
    {
        return {Kind::ResultAlert, icon, body, title, subtitle, {}};
    }

    // What a screen reader says of it: the spoken text when one was given (a notice's short text
    // with whom it is about), otherwise the title, the subtitle and the text as shown.
    QString spoken() const;
    // A notice (success or warning), which says nothing to a screen reader by itself; an alert does.
    bool isNotice() const { return kind != Kind::ResultAlert; }

    bool operator==(const OperatorMessage &) const = default;

    Kind kind = Kind::SuccessNotice;
    // The alert's icon; notices have none.
    Dialogs::OrvoDialogIcon icon = Dialogs::OrvoDialogIcon::Warning;
    // The notice's text, or the alert's body.
    QString text;
    QString title;
    QString subtitle;
    // Said instead of what is shown, when set.
    QString spokenText;
};
