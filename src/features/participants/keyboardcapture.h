#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>

class QKeyEvent;
class QQuickWindow;

// The event page's keyboard capture for barcode readers that type like a keyboard: every key-down
// of a visible character goes into the code buffer, Enter hands the trimmed buffer over and empties
// it, F5 asks for a reload. Repeats and releases are left alone.
//
// It watches the window's key events before any item sees them, so a scan works whatever has the
// focus inside `scope` (a button, the list, the search field); keys typed into a dialog or menu
// (outside the scope) are not taken. A text field still gets the characters typed into it; when a
// scan was typed into the search field, the scanned characters are taken back out of it on Enter,
// so the field shows what the operator had typed.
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
    void watchWindow(QQuickWindow *window);
    bool capturing() const;
    bool focusInTextInput() const;
    void enter(const QKeyEvent *key);
    void takeScanOutOfSearchField(quint64 enterTime);

    bool m_active = false;
    QPointer<QQuickItem> m_scope;
    QPointer<QQuickItem> m_searchField;
    QPointer<QQuickWindow> m_window;
    QString m_buffer;
    // When each character of the buffer was typed (one entry per QString unit).
    QList<quint64> m_typedAt;
};
