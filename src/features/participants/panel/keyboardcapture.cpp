#include "keyboardcapture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

KeyboardCapture::KeyboardCapture(QObject *parent) : QObject(parent) {}

KeyboardCapture::~KeyboardCapture()
{
    watchWindow(nullptr);
}

void KeyboardCapture::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

void KeyboardCapture::setScope(QQuickItem *scope)
{
    if (m_scope == scope)
        return;
    if (m_scope)
        disconnect(m_scope, &QQuickItem::windowChanged, this, &KeyboardCapture::watchWindow);
    m_scope = scope;
    if (m_scope)
        connect(m_scope, &QQuickItem::windowChanged, this, &KeyboardCapture::watchWindow);
    watchWindow(m_scope ? m_scope->window() : nullptr);
    Q_EMIT scopeChanged();
}

void KeyboardCapture::setSearchField(QQuickItem *field)
{
    if (m_searchField == field)
        return;
    m_searchField = field;
    Q_EMIT searchFieldChanged();
}

void KeyboardCapture::watchWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // The program's key events are watched as they reach each window, so the page's window is only
    // remembered here; the filter sits on the application while there is a window to serve.
    if (m_window && !window)
        QCoreApplication::instance()->removeEventFilter(this);
    else if (!m_window && window)
        QCoreApplication::instance()->installEventFilter(this);
    m_window = window;
}

quint64 KeyboardCapture::timeOf(const QKeyEvent *key)
{
    // The window system stamps its key events; on X11 the keys typed into a text field reach us
    // through the input method unstamped (0), so those are timed here, on a clock of our own.
    if (key->timestamp() != 0)
        return key->timestamp();
    if (!m_clock.isValid())
        m_clock.start();
    return quint64(m_clock.elapsed()) + 1;
}

bool KeyboardCapture::isVisibleCharacter(const QString &text)
{
    const QList<uint> codePoints = text.toUcs4();
    if (codePoints.size() != 1)
        return false;
    const uint codePoint = codePoints.first();
    // C0 controls (what Backspace, Tab, Escape and Ctrl+letter type), DEL and the C1 controls.
    return codePoint > 0x1F && !(codePoint >= 0x7F && codePoint <= 0x9F);
}

bool KeyboardCapture::isTextInput(const QObject *focus) const
{
    return focus
        && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit") || focus->inherits("QLineEdit")
            || focus->inherits("QTextEdit") || focus->inherits("QPlainTextEdit")
            || focus->inherits("QAbstractSpinBox"));
}

KeyboardCapture::Focus KeyboardCapture::focusFor(QObject *receiver) const
{
    if (!m_active || !m_scope || !m_window || !m_scope->isVisible())
        return Focus::Away;
    auto *window = qobject_cast<QWindow *>(receiver);
    if (!window)
        return Focus::Away;
    QObject *focus = window->focusObject();
    if (window == m_window) {
        QQuickItem *item = m_window->activeFocusItem();
        if (!item || item == m_window->contentItem() || item == m_scope || m_scope->isAncestorOf(item))
            return Focus::Page;
        focus = item;
    }
    // Over the page: a popup of its window, or a window of its own (the printer chooser).
    return isTextInput(focus) ? Focus::OverTextField : Focus::Over;
}

bool KeyboardCapture::focusInTextInput() const
{
    return m_window && isTextInput(m_window->activeFocusItem());
}

bool KeyboardCapture::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWindowType())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const quint64 at = timeOf(key);
    const std::optional<quint64> previousPress = m_lastPressAt;
    m_lastPressAt = at;
    const Focus focus = focusFor(watched);
    if (focus == Focus::Away || focus == Focus::OverTextField)
        return false;
    if (key->isAutoRepeat()) {
        const bool inBurst = previousPress && at >= *previousPress && at - *previousPress <= BurstRepeatGapMs;
        if (!inBurst)
            return false;
    }
    switch (key->key()) {
    case Qt::Key_F5:
        Q_EMIT reloadRequested();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: // the keypad's: some readers are set up to end a code with it
        if (focus == Focus::Over) {
            // Over the page an Enter that ends no reader's burst belongs to what is open there (a
            // menu's entry, a chooser's button, a dialog's default), and what a person typed there
            // goes with it.
            if (!typedOverIsScan()) {
                dropTypedOver();
                return false;
            }
        } else {
            settleTypedOver(at, focus);
            // No code under way: the Enter is the operator's, for the control with the focus (a
            // row's name opens its details, a button is pressed).
            if (m_buffer.isEmpty())
                return false;
        }
        enter(at, focus);
        return true;
    default:
        break;
    }
    const QString text = key->text();
    if (!isVisibleCharacter(text))
        return false;
    settleTypedOver(at, focus);
    // A space that begins nothing presses the focused button; inside a code it stays in the code.
    // Reading a code drops spaces anyway, so one left out of the buffer changes no code.
    if (text == u" "_s && !codeUnderWay(focus))
        return false;
    if (focus == Focus::Over && m_typedOverFrom < 0)
        m_typedOverFrom = m_buffer.size();
    m_buffer += text;
    for (qsizetype unit = 0; unit < text.size(); ++unit)
        m_typedAt.append(at);
    Q_EMIT bufferChanged();
    // The search field types the character too; nothing else may act on it (a space inside a code
    // must not press the button that has the focus).
    return !(focus == Focus::Page && focusInTextInput());
}

bool KeyboardCapture::codeUnderWay(Focus focus) const
{
    // Over the page only what was typed there counts: the page's own keys wait for the page.
    return focus == Focus::Over ? m_typedOverFrom >= 0 : !m_buffer.isEmpty();
}

void KeyboardCapture::settleTypedOver(quint64 nextAt, Focus focus)
{
    if (m_typedOverFrom < 0)
        return;
    const quint64 lastAt = m_typedAt.last();
    if (nextAt < lastAt || nextAt - lastAt > ScanKeyGapMs)
        dropTypedOver();
    else if (focus != Focus::Over)
        m_typedOverFrom = -1; // a burst that went on after what was open closed
}

bool KeyboardCapture::typedOverIsScan() const
{
    if (m_typedOverFrom < 0)
        return false;
    // The burst may have begun on the page, before what is open over it appeared.
    qsizetype start = m_buffer.size() - 1;
    while (start > 0 && m_typedAt.at(start) >= m_typedAt.at(start - 1)
           && m_typedAt.at(start) - m_typedAt.at(start - 1) <= ScanKeyGapMs)
        --start;
    return start <= m_typedOverFrom && m_buffer.mid(start).trimmed().size() >= MinScanLength;
}

void KeyboardCapture::dropTypedOver()
{
    if (m_typedOverFrom < 0)
        return;
    m_buffer.truncate(m_typedOverFrom);
    m_typedAt.resize(m_typedOverFrom);
    m_typedOverFrom = -1;
    Q_EMIT bufferChanged();
}

void KeyboardCapture::enter(quint64 at, Focus focus)
{
    const QString code = m_buffer.trimmed();
    if (m_buffer.isEmpty())
        return;
    if (focus == Focus::Page && m_searchField && m_window && m_window->activeFocusItem() == m_searchField)
        takeScanOutOfSearchField(at);
    m_buffer.clear();
    m_typedAt.clear();
    m_typedOverFrom = -1;
    Q_EMIT bufferChanged();
    if (!code.isEmpty())
        Q_EMIT codeEntered(code);
}

void KeyboardCapture::takeScanOutOfSearchField(quint64 enterTime)
{
    // The scan is the run of characters at the end of the buffer typed at a reader's pace, up to
    // the Enter.
    qsizetype start = m_buffer.size();
    quint64 next = enterTime;
    while (start > 0 && next >= m_typedAt.at(start - 1) && next - m_typedAt.at(start - 1) <= ScanKeyGapMs) {
        --start;
        next = m_typedAt.at(start);
    }
    const QString scanned = m_buffer.mid(start);
    if (scanned.trimmed().size() < MinScanLength)
        return;
    const QString shown = m_searchField->property("text").toString();
    if (shown.endsWith(scanned))
        m_searchField->setProperty("text", shown.chopped(scanned.size()));
}
