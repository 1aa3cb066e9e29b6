/*
 * Turns requests for alerts, notices and two-button dialogs into signals, leaving the drawing to
 * whoever is connected to them. One shared object serves C++ and QML and holds what must outlast a
 * request: whether a result alert is up, the button actions waiting under a dialog id, and the
 * widths that panels occupy at the right edge. The display side has to report back when an alert
 * closes or a dialog is answered or dismissed, since that is what clears the alert flag and the
 * waiting actions.
 */
#include "dialogs.h"

#include "core/zone.h"

#include <algorithm>

using namespace Qt::StringLiterals;

Dialogs *Dialogs::instance()
{
    static Dialogs *dialogs = new Dialogs;
    return dialogs;
}

Dialogs *Dialogs::create(QQmlEngine *, QJSEngine *)
{
    Dialogs *dialogs = instance();
    // Without C++ ownership the QML engine could delete the object, while instance() goes on
    // handing out the same pointer.
    QJSEngine::setObjectOwnership(dialogs, QJSEngine::CppOwnership);
    return dialogs;
}

bool Dialogs::showResultAlert(OrvoDialogIcon kind, const QString &body, const QString &title, const QString &subtitle)
{
    // One result alert at a time: a request made while another is up is dropped, not queued, and
    // false tells the caller so.
    if (m_resultAlertShown)
        return false;
    // Set before the signals go out, so a handler that asks for another alert straight away is
    // refused.
    m_resultAlertShown = true;
    Q_EMIT resultAlertShownChanged();
    Q_EMIT resultAlertRequested(kind, alertBodyText(body), title, subtitle);
    return true;
}

void Dialogs::resultAlertClosed()
{
    if (!m_resultAlertShown)
        return;
    m_resultAlertShown = false;
    Q_EMIT resultAlertShownChanged();
}

QString OperatorMessage::spoken() const
{
    if (!spokenText.isEmpty())
        return spokenText;
    // One sentence after another: a part that ends without its own stop gets one.
    QString said;
    for (const QString &part : {title, subtitle, kind == Kind::ResultAlert ? Dialogs::alertBodyText(text) : text}) {
        if (part.isEmpty())
            continue;
        // A title "Erro" followed by "Tente novamente." becomes "Erro. Tente novamente."; a title
        // "Erro!" gets just a space. Empty parts are skipped above, so they leave no stray stop.
        if (!said.isEmpty())
            said += said.endsWith(u'.') || said.endsWith(u'!') || said.endsWith(u'?') ? u" "_s : u". "_s;
        said += part;
    }
    return said;
}

void Dialogs::show(const OperatorMessage &message)
{
    switch (message.kind) {
    case OperatorMessage::Kind::SuccessNotice:
        showSuccessNotice(message.text, message.spoken());
        break;
    case OperatorMessage::Kind::WarningNotice:
        showWarningNotice(message.text, message.spoken());
        break;
    case OperatorMessage::Kind::ResultAlert:
        // The result is not passed on, so a message of this kind is lost while another alert is
        // up.
        showResultAlert(message.icon, message.text, message.title, message.subtitle);
        break;
    }
}

void Dialogs::showSuccessNotice(const QString &text, const QString &spoken)
{
    Q_EMIT successNoticeRequested(text, spoken.isEmpty() ? text : spoken);
}

void Dialogs::showWarningNotice(const QString &text, const QString &spoken)
{
    Q_EMIT warningNoticeRequested(text, spoken.isEmpty() ? text : spoken);
}

// A positive width registers the panel or updates its width; zero or less releases it. A null
// panel is ignored.
void Dialogs::takeRightEdge(QObject *panel, int width)
{
    if (!panel)
        return;
    if (width > 0) {
        // Connected on the first registration alone, so a panel that changes width repeatedly does
        // not pile up connections.
        if (!m_rightEdgePanels.contains(panel))
            connect(panel, &QObject::destroyed, this, [this, panel] {
                // The panel is already being destroyed here, so its pointer serves just as the map
                // key and is not dereferenced.
                m_rightEdgePanels.remove(panel);
                updateRightEdge();
            });
        m_rightEdgePanels.insert(panel, width);
    } else {
        m_rightEdgePanels.remove(panel);
        // Dropped together with the entry, because registering the panel again makes a new
        // connection.
        disconnect(panel, &QObject::destroyed, this, nullptr);
    }
    updateRightEdge();
}

void Dialogs::updateRightEdge()
{
    // Panels overlap rather than add up: widths 320 and 400 take 400, releasing the wider leaves
    // 320, and no panels gives 0.
    int widest = 0;
    for (const int width : std::as_const(m_rightEdgePanels))
        widest = std::max(widest, width);
    if (widest == m_rightEdgeTaken)
        return;
    m_rightEdgeTaken = widest;
    Q_EMIT rightEdgeTakenChanged();
}

void Dialogs::showTwoButtonDialog(const TwoButtonOptions &options, const Button &first, const Button &second)
{
    const int id = m_nextDialogId++;
    // Stored before the signal is sent, so a dialog answered during the signal already finds its
    // actions.
    m_actions.insert(id, {first.action, second.action});
    const auto buttonSpec = [](const Button &button) {
        return QVariantMap{
            {u"label"_s, button.label}, {u"background"_s, button.background}, {u"labelColor"_s, button.labelColor}};
    };
    const QVariantMap spec{{u"icon"_s, options.icon},
                           {u"title"_s, options.title},
                           {u"subtitle"_s, options.subtitle},
                           {u"message"_s, messageWithoutHighlight(options.message, options.highlight)},
                           {u"highlight"_s, options.highlight},
                           {u"autoCloseSeconds"_s, options.autoCloseSeconds},
                           {u"height"_s, options.height},
                           {u"width"_s, options.width},
                           {u"first"_s, buttonSpec(first)},
                           {u"second"_s, buttonSpec(second)}};
    Q_EMIT twoButtonDialogRequested(id, spec);
}

// The form for QML callers: it converts the script values and hands them to the C++ overload.
// Absent options fall back to no automatic close, a height of 170 and a width of 426.
void Dialogs::showTwoButtonDialog(const QVariantMap &options, const QJSValue &first, const QJSValue &second)
{
    TwoButtonOptions o;
    o.icon = options.value(u"icon"_s).toUrl();
    o.title = options.value(u"title"_s).toString();
    o.subtitle = options.value(u"subtitle"_s).toString();
    o.message = options.value(u"message"_s).toString();
    o.highlight = options.value(u"highlight"_s).toString();
    o.autoCloseSeconds = options.value(u"autoCloseSeconds"_s, 0).toInt();
    o.height = options.value(u"height"_s, 170).toInt();
    o.width = options.value(u"width"_s, 426).toInt();
    const auto toButton = [](const QJSValue &value) {
        Button button;
        button.label = value.property(u"label"_s).toString();
        button.background = QColor(value.property(u"background"_s).toString());
        button.labelColor = QColor(value.property(u"labelColor"_s).toString());
        const QJSValue action = value.property(u"action"_s);
        // A missing or non-callable action leaves the function empty, and twoButtonPressed() then
        // runs nothing.
        if (action.isCallable())
            button.action = [action]() mutable { action.call(); };
        return button;
    };
    showTwoButtonDialog(o, toButton(first), toButton(second));
}

void Dialogs::twoButtonPressed(int dialogId, int button)
{
    // Taking the entry out makes each dialog answer once: a second press, or an unknown id, yields
    // empty functions and ends below. Button 0 is the first; another number means the second.
    const auto actions = m_actions.take(dialogId);
    const auto &action = button == 0 ? actions.first : actions.second;
    if (!action)
        return;
    try {
        action();
    } catch (...) {
        Zone::handle(std::current_exception());
    }
}

void Dialogs::twoButtonDismissed(int dialogId)
{
    // Drops both actions without running either.
    m_actions.remove(dialogId);
}

QString Dialogs::alertBodyText(const QString &body)
{
    // Removes one enclosing pair: "[Erro]" gives "Erro", "[[a]]" gives "[a]" and "[]" gives an
    // empty text. The length check keeps a lone bracket from counting as both ends.
    if (body.size() >= 2 && body.startsWith(u'[') && body.endsWith(u']'))
        return body.mid(1, body.size() - 2);
    return body;
}

QString Dialogs::messageWithoutHighlight(const QString &message, const QString &highlight)
{
    if (highlight.isEmpty())
        return message;
    // Works on a copy, since remove() edits in place. All occurrences go: "Remover Ana?" with
    // highlight "Ana" leaves "Remover ?".
    QString result = message;
    return result.remove(highlight);
}
