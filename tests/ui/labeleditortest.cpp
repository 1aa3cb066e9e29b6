/*
 * Opens the label editing dialog in a small inline window, without a backend, and checks what it
 * shows, what its saved signal carries and where the keyboard goes. Every test gets a new engine
 * and window; it calls the dialog's openFor with an id and a list of three overrides, types real
 * key presses and leaves by a button or Escape. In those lists null means that a field has no
 * override, which is not the same as an empty text.
 */
#include "orvoqml.h"
#include "quicktesting.h"
#include "testenvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using QuickTesting::find;

// The label editing dialog: prefilled with the owner's overrides, and what "Salvar edição" hands back.
class LabelEditorTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after the engine so that it is destroyed before it: objects made by an engine must
    // not outlive it. cleanup() keeps the same order.
    std::unique_ptr<QObject> m_window;
    // Belongs to the window's object tree; init() finds it again for each test.
    QObject *m_dialog = nullptr;

    QQuickWindow *window() { return qobject_cast<QQuickWindow *>(m_window.get()); }
    QQuickItem *item(const QString &name) { return find<QQuickItem>(m_window.get(), name); }

    // Empties the field directly, then types key by key, so an empty text leaves the field blank.
    // Only Latin-1 characters can be typed, because toLatin1() gives 0 for the others.
    void type(const QString &field, const QString &text)
    {
        QQuickItem *input = item(field);
        input->setProperty("text", QString());
        input->forceActiveFocus();
        // Key presses go to whichever item has the active focus, so typing must wait until this
        // field has it.
        QTRY_VERIFY(input->hasActiveFocus());
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
    }

    void openFor(const QString &id, const QVariantList &current)
    {
        // A QML function with untyped parameters takes QVariant arguments. The list is wrapped so
        // that it arrives as one argument.
        QMetaObject::invokeMethod(m_dialog, "openFor", Q_ARG(QVariant, id), Q_ARG(QVariant, QVariant(current)));
        QTRY_VERIFY(m_dialog->property("opened").toBool());
    }

    QStringList shownTexts()
    {
        return {item(u"labelEditorField1"_s)->property("text").toString(),
                item(u"labelEditorField2"_s)->property("text").toString(),
                item(u"labelEditorField3"_s)->property("text").toString()};
    }

private Q_SLOTS:
    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        // The modules' files sit at qrc:/Orvo/<module>/.
        m_engine->addImportPath(u"qrc:/"_s);
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Orvo.Printing\n"
                          "ApplicationWindow { width: 900; height: 700; visible: true\n"
                          "  LabelEditorDialog { objectName: \"editor\" } }",
                          QUrl());
        m_window.reset(component.create());
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        m_dialog = find(m_window.get(), u"editor"_s);
        QVERIFY(m_dialog);
    }

    void cleanup()
    {
        m_window.reset();
        m_engine.reset();
    }

    void prefillsAndSaves_data()
    {
        QTest::addColumn<QVariantList>("current");
        QTest::addColumn<QStringList>("expectedShown");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QVariantList>("expectedSaved");

        // Reaches QML as null, the mark of a field without an override.
        const QVariant none = QVariant::fromValue(nullptr);
        QTest::newRow("no overrides, one typed")
            << QVariantList{none, none, none} << QStringList{u""_s, u""_s, u""_s}
            << QStringList{u"Ana Souza"_s, u""_s, u""_s} << QVariantList{u"Ana Souza"_s, none, none};
        // Spaces only are no override (the field falls back to its normal content); text is trimmed.
        QTest::newRow("blank and padded")
            << QVariantList{u"Ana"_s, u"VIP"_s, none} << QStringList{u"Ana"_s, u"VIP"_s, u""_s}
            << QStringList{u"   "_s, u"  Camarote  "_s, u"Recife"_s} << QVariantList{none, u"Camarote"_s, u"Recife"_s};
    }

    void prefillsAndSaves()
    {
        QFETCH(QVariantList, current);
        QFETCH(QStringList, expectedShown);
        QFETCH(QStringList, typed);
        QFETCH(QVariantList, expectedSaved);

        // The signal is named by its text signature because the dialog's type exists only in QML.
        // The spy is set before anything can be saved.
        QSignalSpy saved(m_dialog, SIGNAL(saved(QString, QVariant)));
        openFor(u"3f2a9c1e-0000"_s, current);
        // The content item's parent is the popup's own item, which includes the padding, so this
        // measures the whole box and not just its content.
        auto *box = qvariant_cast<QQuickItem *>(m_dialog->property("contentItem"))->parentItem();
        QCOMPARE(box->size(), QSizeF(470, 340));
        QCOMPARE(shownTexts(), expectedShown);
        QCOMPARE(item(u"labelEditorCancel"_s)->width(), item(u"labelEditorSave"_s)->width());

        // The object names count from 1 and the lists from 0: index 0 goes to labelEditorField1.
        for (int field = 0; field < 3; ++field)
            type(u"labelEditorField%1"_s.arg(field + 1), typed.at(field));
        QuickTesting::click(item(u"labelEditorSave"_s));
        QTRY_VERIFY(!m_dialog->property("visible").toBool());
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().at(0).toString(), u"3f2a9c1e-0000"_s);
        // The list made in QML arrives as a QJSValue inside the variant and has to be unwrapped
        // before it can be read as a list.
        const QVariantList overrides = saved.first().at(1).value<QJSValue>().toVariant().toList();
        QCOMPARE(overrides.size(), 3);
        for (int field = 0; field < 3; ++field) {
            // Null is compared on its own first, because a null variant and an empty text both
            // turn into an empty string and would look equal.
            QCOMPARE(overrides.at(field).isNull(), expectedSaved.at(field).isNull());
            if (!expectedSaved.at(field).isNull())
                QCOMPARE(overrides.at(field).toString(), expectedSaved.at(field).toString());
        }
    }

    void cancelAndCloseHandNothingBack()
    {
        QSignalSpy saved(m_dialog, SIGNAL(saved(QString, QVariant)));
        // One spy covers both ways out, so the count of 0 after the loop holds for the two
        // together. Each round types a change first, so there is something to drop.
        for (const QString &leave : {u"labelEditorCancel"_s, u"labelEditorClose"_s}) {
            openFor(u"abc"_s, {u"Ana"_s, QVariant::fromValue(nullptr), QVariant::fromValue(nullptr)});
            type(u"labelEditorField1"_s, u"Outra"_s);
            QuickTesting::click(item(leave));
            QTRY_VERIFY(!m_dialog->property("visible").toBool());
        }
        QCOMPARE(saved.size(), 0);
        // Opening again shows the owner's overrides, not what was typed and dropped.
        openFor(u"abc"_s, {u"Ana"_s, QVariant::fromValue(nullptr), QVariant::fromValue(nullptr)});
        QCOMPARE(shownTexts(), (QStringList{u"Ana"_s, u""_s, u""_s}));
    }

    // Each opening puts the keyboard in "Campo 1", whichever field had it last time: what is typed
    // at once goes there.
    void opensWithTheKeyboardInTheFirstField()
    {
        // The second round matters most: the first one ends with the focus in field 3, which the
        // dialog must not keep.
        for (int opening = 0; opening < 2; ++opening) {
            openFor(u"abc"_s, {u"Ana"_s, QVariant::fromValue(nullptr), QVariant::fromValue(nullptr)});
            QTRY_VERIFY(item(u"labelEditorField1"_s)->hasActiveFocus());
            // Moves the cursor behind the prefilled text and drops any selection, so that "Ana"
            // and " Souza" give "Ana Souza" wherever the cursor stood on opening.
            QTest::keyClick(window(), Qt::Key_End);
            for (const QChar c : u" Souza"_s)
                QTest::keyClick(window(), c.toLatin1());
            QCOMPARE(shownTexts(), (QStringList{u"Ana Souza"_s, u""_s, u""_s}));
            item(u"labelEditorField3"_s)->forceActiveFocus();
            QuickTesting::click(item(u"labelEditorCancel"_s));
            QTRY_VERIFY(!m_dialog->property("visible").toBool());
        }
    }

    // Opened from a row's menu, which closes as the editor opens, and the page behind takes the
    // keyboard back: the keys stay in the editor, and Escape closes it.
    void keepsTheKeyboardWhenOpenedFromAMenu()
    {
        // This test needs a page with a menu and a field behind the dialog, so it builds a second
        // window on the same engine. Its items are looked up from that window, not through item().
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Orvo.Ui\nimport Orvo.Printing\n"
                          "ApplicationWindow { width: 900; height: 700; visible: true\n"
                          "  TextField { objectName: \"behind\"; focus: true }\n"
                          "  ContextMenu { objectName: \"rowMenu\"\n"
                          "    ContextMenuItem { objectName: \"editLabel\"; text: \"Editar etiqueta\"\n"
                          "      onTriggered: menuEditor.openFor(\"abc\", null) } }\n"
                          "  LabelEditorDialog { id: menuEditor; objectName: \"menuEditor\" } }",
                          QUrl());
        // A local owner, so this window is gone before cleanup() resets the engine.
        std::unique_ptr<QObject> other(component.create());
        QVERIFY2(other, qPrintable(component.errorString()));
        auto *otherWindow = qobject_cast<QQuickWindow *>(other.get());
        QVERIFY(QTest::qWaitForWindowExposed(otherWindow));
        auto *behind = find<QQuickItem>(other.get(), u"behind"_s);
        behind->forceActiveFocus();
        QObject *menu = find(other.get(), u"rowMenu"_s);
        QMetaObject::invokeMethod(menu, "open");
        QTRY_VERIFY(menu->property("opened").toBool());
        // Emitting the signal runs the entry's handler without a click; the menu's closing is
        // waited for separately below.
        QMetaObject::invokeMethod(find(other.get(), u"editLabel"_s), "triggered");
        QObject *editor = find(other.get(), u"menuEditor"_s);
        QTRY_VERIFY(editor->property("opened").toBool());
        QTRY_VERIFY(!menu->property("visible").toBool());
        auto *field = find<QQuickItem>(other.get(), u"labelEditorField1"_s);
        QTRY_VERIFY(field->hasActiveFocus());
        // The page takes its keyboard back once its menu is gone, as a page with a scanner does.
        behind->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(otherWindow, 'x');
        // The entry passes null in place of the list, which leaves the field empty, so the typed x
        // is its whole text.
        QCOMPARE(field->property("text").toString(), u"x"_s);
        QCOMPARE(behind->property("text").toString(), QString());
        QTest::keyClick(otherWindow, Qt::Key_Escape);
        QTRY_VERIFY(!editor->property("visible").toBool());
    }
};

QTEST_MAIN(LabelEditorTest)
#include "labeleditortest.moc"
