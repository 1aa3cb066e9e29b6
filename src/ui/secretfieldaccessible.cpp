#include "secretfieldaccessible.h"

#include "ui/quickitemaccessible.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

namespace {

// What a masked field shows on the screen for each character.
constexpr char16_t MaskCharacter = u'\u25CF';

// The text of Qt Quick's `Accessible` attached to the item ("name", "description"), or nothing.
QString accessibleProperty(const QQuickItem *item, const char *name)
{
    return QuickItemAccessible::attached(item, name).toString();
}

// The accessible interface of a secret field. It answers as Qt Quick's does for a text field (its
// place in the tree, its name, focus and caret), except that its role is always that of a password
// field and its text is always masked.
class SecretFieldAccessible : public QuickItemAccessible,
                              public QAccessibleTextInterface,
                              public QAccessibleActionInterface
{
public:
    explicit SecretFieldAccessible(QQuickItem *item) : QuickItemAccessible(item) {}

    QString value() const { return SecretFieldAccessibility::masked(item()->property("text").toString()); }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            // Qt Quick's Accessible.name of a field that masks reads empty.
            const QString name = item()->property("accessibleName").toString();
            return name.isEmpty() ? accessibleProperty(item(), "name") : name;
        }
        case QAccessible::Description:
            return accessibleProperty(item(), "description");
        case QAccessible::Value:
            return value();
        default:
            return QString();
        }
    }

    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QAccessible::State state() const override
    {
        const QQuickItem *field = item();
        const QQuickWindow *window = field->window();
        QAccessible::State state;
        state.passwordEdit = true;
        state.focusable = true;
        state.focused = field->hasActiveFocus();
        state.disabled = !field->isEnabled();
        state.readOnly = field->property("readOnly").toBool();
        state.editable = !state.readOnly;
        state.invisible = !window || !window->isVisible() || !field->isVisible() || qFuzzyIsNull(field->opacity());
        if (window && !QRect(window->mapToGlobal(QPoint(0, 0)), window->size()).intersects(rect()))
            state.offscreen = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return QAccessibleObject::interface_cast(type);
    }

    // The text, for a reader: mask characters, with the caret and the selection where they are.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const bool any = selectionIndex == 0 && selectionCount() == 1;
        *startOffset = any ? item()->property("selectionStart").toInt() : 0;
        *endOffset = any ? item()->property("selectionEnd").toInt() : 0;
    }
    int selectionCount() const override
    {
        return item()->property("selectionStart").toInt() != item()->property("selectionEnd").toInt() ? 1 : 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return item()->property("cursorPosition").toInt(); }
    void setCursorPosition(int position) override { item()->setProperty("cursorPosition", position); }
    QString text(int startOffset, int endOffset) const override
    {
        return value().mid(startOffset, qMax(0, endOffset - startOffset));
    }
    int characterCount() const override { return int(value().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    QStringList actionNames() const override { return {setFocusAction()}; }
    void doAction(const QString &action) override
    {
        if (action == setFocusAction())
            item()->forceActiveFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *secretFieldFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    return item && SecretFieldAccessibility::isSecretField(item) ? new SecretFieldAccessible(item) : nullptr;
}

QAccessible::UpdateHandler &previousHandler()
{
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

void maskSecretEvents(QAccessibleEvent *event);

void pass(QAccessibleEvent *event)
{
    if (QAccessible::UpdateHandler previous = previousHandler()) {
        previous(event);
        return;
    }
    // Without a handler before ours the event goes to the platform's bridge, which Qt calls only while
    // no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&maskSecretEvents);
}

// A text event of a secret field carries the inserted and the removed text: the reader gets mask
// characters instead, as many as there were.
void maskSecretEvents(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    QObject *target = iface ? iface->object() : event->object();
    if (!SecretFieldAccessibility::isSecretField(target)) {
        pass(event);
        return;
    }
    using SecretFieldAccessibility::masked;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *inserted = static_cast<QAccessibleTextInsertEvent *>(event);
        QAccessibleTextInsertEvent copy(target, inserted->changePosition(), masked(inserted->textInserted()));
        pass(&copy);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto *removed = static_cast<QAccessibleTextRemoveEvent *>(event);
        QAccessibleTextRemoveEvent copy(target, removed->changePosition(), masked(removed->textRemoved()));
        pass(&copy);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto *updated = static_cast<QAccessibleTextUpdateEvent *>(event);
        QAccessibleTextUpdateEvent copy(target, updated->changePosition(), masked(updated->textRemoved()),
                                        masked(updated->textInserted()));
        pass(&copy);
        return;
    }
    default:
        pass(event);
        return;
    }
}

} // namespace

void SecretFieldAccessibility::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&secretFieldFactory);
        previousHandler() = QAccessible::installUpdateHandler(&maskSecretEvents);
        return true;
    }();
    Q_UNUSED(installed);
}

bool SecretFieldAccessibility::isSecretField(const QObject *object)
{
    if (!object || !object->inherits("QQuickTextInput"))
        return false;
    // A reader asks for a field's interface while the field is being built, before any of its
    // properties is set: what is known then is its type, and the type of a secret field declares
    // `secret`.
    return object->metaObject()->indexOfProperty("secret") >= 0 || object->property("echoMode").toInt() != 0;
}

QString SecretFieldAccessibility::masked(const QString &text)
{
    return QString(text.size(), QChar(MaskCharacter));
}
