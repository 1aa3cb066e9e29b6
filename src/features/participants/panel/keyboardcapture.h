#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>

#include <optional>

class QKeyEvent;
class QQuickWindow;

// The event page's keyboard capture for barcode readers that type like a keyboard: every key-down
// of a visible character goes into the code buffer, Enter hands the trimmed buffer over and empties
// it, F5 asks for a reload. Releases and the repeats of a held key are left alone.
//
// The page is walked by keyboard too, so an Enter or a Space that comes while no code is being typed
// (the buffer is empty; over the page, nothing was typed there) is left to the control with the
// focus. Inside a code neither reaches a control: a reader's burst never presses a button.
//
// It watches the key events of every window of the program before any item or widget sees them, so
// a scan works whatever has the focus: anything inside `scope` (a button, the list, the search
// field), and any panel, message, menu or chooser opened over the page, in its window or in a window
// of its own. The door's queue does not stop because the operator left a panel open. Only a text
// field outside the scope (the label editor's, say) keeps what is typed into it. The search field
// still gets the characters typed into it; when a scan was typed there, the scanned characters are
// taken back out of it on Enter, so the field shows what the operator had typed.
//
// Over the page only a reader's burst counts: what a person types into a panel or dialog is not a
// code. The characters typed there are held apart, and they join the code only when they came at a
// reader's pace (at most ScanKeyGapMs between two keys, MinScanLength of them) up to the Enter;
// otherwise they are dropped and that Enter is left to what is open.
class KeyboardCapture : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Off while the page is not the one in view.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QQuickItem *scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(QQuickItem *searchField READ searchField WRITE setSearchField NOTIFY searchFieldChanged)
    Q_PROPERTY(QString buffer READ buffer NOTIFY bufferChanged)

public:
    // A reader types a whole code with at most this long between two keys; a person typing does
    // not keep that pace for MinScanLength keys and Enter.
    static constexpr quint64 ScanKeyGapMs = 50;
    static constexpr int MinScanLength = 4;
    // A key press the window system flags as a repeat is a new character when it comes at most this
    // long after the previous press. X11 flags the second of a doubled character ("99") as a repeat
    // when a reader types it within the same millisecond as the release before it; a held key repeats
    // after a delay of a few hundred milliseconds, then every 20 to 40.
    static constexpr quint64 BurstRepeatGapMs = 12;

    explicit KeyboardCapture(QObject *parent = nullptr);
    ~KeyboardCapture() override;

    bool active() const { return m_active; }
    void setActive(bool active);
    QQuickItem *scope() const { return m_scope; }
    void setScope(QQuickItem *scope);
    QQuickItem *searchField() const { return m_searchField; }
    void setSearchField(QQuickItem *field);
    QString buffer() const { return m_buffer; }

    // One character that can be seen: a single code point outside the control ranges.
    static bool isVisibleCharacter(const QString &text);

Q_SIGNALS:
    void activeChanged();
    void scopeChanged();
    void searchFieldChanged();
    void bufferChanged();
    // Enter with a non-empty buffer: the buffer's text, trimmed (not otherwise changed).
    void codeEntered(const QString &code);
    void reloadRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where the keyboard is when a key arrives.
    enum class Focus {
        // Not ours to take: the page is not in view, or a screen covers it.
        Away,
        // The page itself (its search field included).
        Page,
        // A panel, message, menu or chooser over the page.
        Over,
        // A text field outside the page: the operator is typing there.
        OverTextField,
    };

    void watchWindow(QQuickWindow *window);
    Focus focusFor(QObject *receiver) const;
    bool isTextInput(const QObject *focus) const;
    bool focusInTextInput() const;
    void enter(quint64 at, Focus focus);
    // When the key was pressed, in milliseconds.
    quint64 timeOf(const QKeyEvent *key);
    void takeScanOutOfSearchField(quint64 enterTime);
    // The characters typed over the page, once the next key has come: kept when they run on into it
    // at a reader's pace, dropped otherwise.
    void settleTypedOver(quint64 nextAt, Focus focus);
    bool typedOverIsScan() const;
    // Whether characters of a code wait for their Enter where this key lands.
    bool codeUnderWay(Focus focus) const;
    void dropTypedOver();

    bool m_active = false;
    QPointer<QQuickItem> m_scope;
    QPointer<QQuickItem> m_searchField;
    QPointer<QQuickWindow> m_window;
    QString m_buffer;
    // When each character of the buffer was typed (one entry per QString unit).
    QList<quint64> m_typedAt;
    // Where the characters typed over the page begin in the buffer; -1 when there are none.
    qsizetype m_typedOverFrom = -1;
    // When the last key press of any window arrived, repeats included.
    std::optional<quint64> m_lastPressAt;
    // For the keys that come without a time of their own.
    QElapsedTimer m_clock;
};
