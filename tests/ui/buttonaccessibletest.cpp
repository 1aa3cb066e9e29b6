/*
 * Builds a small QML window from inline source and checks the role, name and state that Qt's
 * accessibility layer reports for its controls. The interfaces are installed once, before the
 * first window; Qt Test then runs init() and cleanup() around every test function and every data
 * row, so each starts with a new engine and window. Tests reach a control through accessible(),
 * which goes from a name to the item and on to its interface.
 */
#include "ui/buttonaccessible.h"
#include "orvoqml.h"
#include "quicktesting.h"
#include "testenvironment.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using QuickTesting::find;

// What a screen reader is told of the program's buttons, busy marks and popups: a greyed button is
// disabled, a busy one busy, a Spinner a busy progress bar, a popup named by its title; a StackView
// (busy in Qt's own sense) keeps Qt's interface and its screens.
class ButtonAccessibleTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after m_engine so that it is destroyed before it: members go in reverse order, and
    // the window's bindings need the engine.
    std::unique_ptr<QObject> m_window;

    QQuickWindow *window() { return qobject_cast<QQuickWindow *>(m_window.get()); }
    QAccessibleInterface *accessible(const QString &name)
    {
        // The names are the objectName values in init()'s QML.
        QQuickItem *item = find<QQuickItem>(m_window.get(), name);
        // Qt's accessibility cache owns the returned interface, so callers must not delete it.
        return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    }

private Q_SLOTS:
    // Qt keeps the first interface it makes for an object, so this has to come before any query.
    void initTestCase() { ButtonAccessibility::install(); }

    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        QQmlComponent component(m_engine.get());
        // "send" takes its busy state from the root's working property, which starts false, so a
        // test can switch it from C++.
        component.setData(R"(
import QtQuick
import QtQuick.Controls
import Orvo.Ui
ApplicationWindow {
    width: 600; height: 500; visible: true
    property bool working: false
    Column {
        ActionButton { objectName: "save"; text: "Salvar"; enabled: false }
        ActionButton { objectName: "send"; text: "Enviar"; busy: working }
        Button { objectName: "plain"; text: "Continuar"; enabled: false }
        CheckBox { objectName: "box"; text: "Sons no check-in"; checked: true }
        Spinner { objectName: "mark" }
        StackView { objectName: "stack"; width: 100; height: 40; initialItem: Button { objectName: "inStack"; text: "Dentro" } }
    }
    Popup {
        id: dialog
        objectName: "dialog"
        PopupName { popup: dialog; name: "Configurações" }
        contentItem: Item { objectName: "dialogContent" }
    }
}
)",
                          QUrl());
        // create() hands ownership to the caller and returns null when the QML fails to load;
        // errorString() then gives the reason.
        m_window.reset(component.create());
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

    void cleanup()
    {
        m_window.reset();
        m_engine.reset();
    }

    void statesAsDrawn_data()
    {
        QTest::addColumn<QString>("item");
        // Roles travel as int, and statesAsDrawn() casts the reported role the same way before
        // comparing.
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("disabled");
        QTest::addColumn<bool>("checked");
        QTest::newRow("greyed shared button") << u"save"_s << int(QAccessible::Button) << u"Salvar"_s << true << false;
        QTest::newRow("plain button, greyed")
            << u"plain"_s << int(QAccessible::Button) << u"Continuar"_s << true << false;
        QTest::newRow("enabled button") << u"send"_s << int(QAccessible::Button) << u"Enviar"_s << false << false;
        QTest::newRow("ticked box") << u"box"_s << int(QAccessible::CheckBox) << u"Sons no check-in"_s << false << true;
    }

    void statesAsDrawn()
    {
        QFETCH(QString, item);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(bool, disabled);
        QFETCH(bool, checked);
        QAccessibleInterface *iface = accessible(item);
        QVERIFY(iface);
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        // The state flags are one-bit integer fields, so they are cast to bool to give QCOMPARE
        // two operands of the same type.
        QCOMPARE(bool(iface->state().disabled), disabled);
        QCOMPARE(bool(iface->state().checked), checked);
        QVERIFY(!iface->state().busy);
    }

    void busyWhileItWorks()
    {
        QAccessibleInterface *send = accessible(u"send"_s);
        QVERIFY(!send->state().busy);
        // The binding updates within this call, so the same interface must report busy on the next
        // line without any waiting.
        m_window->setProperty("working", true);
        QVERIFY(send->state().busy);
        QVERIFY(!send->state().disabled);

        QAccessibleInterface *mark = accessible(u"mark"_s);
        QCOMPARE(mark->role(), QAccessible::ProgressBar);
        QCOMPARE(mark->text(QAccessible::Name), u"Carregando"_s);
        QVERIFY(mark->state().busy);
    }

    void stackKeepsItsScreens()
    {
        QVERIFY(!ButtonAccessibility::isCovered(find(m_window.get(), u"stack"_s)));
        QAccessibleInterface *inside = accessible(u"inStack"_s);
        QVERIFY(inside);
        // Climbs from the button inside the stack to the topmost accessible parent, where parent()
        // returns null.
        for (QAccessibleInterface *up = inside->parent(); up; up = up->parent())
            QVERIFY2(up->role() != QAccessible::ProgressBar, "a screen inside a busy mark");
    }

    void popupNamedByItsTitle()
    {
        QObject *dialog = find(m_window.get(), u"dialog"_s);
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        // A Popup is not an item itself. The parent of its content item is the item that carries
        // the popup's role and name.
        QQuickItem *popupItem = find<QQuickItem>(m_window.get(), u"dialogContent"_s)->parentItem();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(popupItem);
        QVERIFY(iface);
        QTRY_COMPARE(iface->text(QAccessible::Name), u"Configurações"_s);
        QCOMPARE(iface->role(), QAccessible::Dialog);
    }
};

// By the time this main() creates the application, testenvironment.h has already redirected HOME
// and the XDG folders.
QTEST_MAIN(ButtonAccessibleTest)
#include "buttonaccessibletest.moc"
