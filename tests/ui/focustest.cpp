#include "orvoqml.h"
#include "quicktesting.h"
#include "testenvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using QuickTesting::find;

// The keyboard focus as a person sees it: the ring around a focused control while the keys are in
// use and not while the mouse is, and the focus of a modal popup (it stays inside while the popup is
// open, also when a menu that opened it closes under it, and goes back where it was when it closes).
class FocusTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_window;

    QQuickWindow *window() { return qobject_cast<QQuickWindow *>(m_window.get()); }
    QQuickItem *item(const QString &name) { return find<QQuickItem>(m_window.get(), name); }
    QQuickItem *ringOf(const QString &name)
    {
        return item(name)->findChild<QQuickItem *>(u"focusRing"_s, Qt::FindDirectChildrenOnly);
    }

private Q_SLOTS:
    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        QQmlComponent component(m_engine.get());
        component.setData(R"(
import QtQuick
import QtQuick.Controls
import Orvo.Ui
ApplicationWindow {
    width: 600; height: 500; visible: true
    Column {
        ActionButton { objectName: "first"; text: "Primeiro"; onClicked: dialog.open() }
        ActionButton { objectName: "second"; text: "Segundo"; onClicked: menu.open() }
        InputField { objectName: "field" }
    }
    Popup {
        id: dialog
        objectName: "dialog"
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        FocusReturn { popup: dialog }
        onOpened: inside.forceActiveFocus()
        contentItem: Column {
            ActionButton { id: inside; objectName: "inside"; text: "Dentro" }
            ActionButton { objectName: "inside2"; text: "Dentro 2" }
        }
    }
    Menu {
        id: menu
        objectName: "menu"
        MenuItem { objectName: "menuEntry"; text: "Abrir"; onTriggered: dialog.open() }
    }
}
)",
                          QUrl());
        m_window.reset(component.create());
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

    void cleanup()
    {
        m_window.reset();
        m_engine.reset();
    }

    // The ring follows the focus and the last kind of press: keys show it, a mouse press hides it,
    // a modifier alone changes nothing.
    void ringShowsForTheKeyboardOnly()
    {
        QQuickItem *first = item(u"first"_s);
        QQuickItem *ring = ringOf(u"first"_s);
        QVERIFY(ring);
        first->forceActiveFocus();
        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(590, 490));
        QVERIFY(first->hasActiveFocus());
        QVERIFY2(!ring->isVisible(), "a ring after a mouse press");

        QTest::keyClick(window(), Qt::Key_Shift);
        QVERIFY2(!ring->isVisible(), "Shift alone showed the ring");
        QTest::keyClick(window(), Qt::Key_Tab);
        QVERIFY(item(u"second"_s)->hasActiveFocus());
        QVERIFY2(!ring->isVisible(), "the ring stayed on the control Tab left");
        QVERIFY2(ringOf(u"second"_s)->isVisible(), "no ring on the control Tab reached");
        // Drawn around the button, 4 px out, without changing its size.
        QQuickItem *second = item(u"second"_s);
        const QRectF around =
            ringOf(u"second"_s)->mapRectToItem(second, QRectF(QPointF(), ringOf(u"second"_s)->size()));
        QCOMPARE(around, QRectF(-4, -4, second->width() + 8, second->height() + 8));

        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(590, 490));
        QVERIFY2(!ringOf(u"second"_s)->isVisible(), "the ring stayed while the mouse is used");
    }

    // Enter presses the shared button as Space does.
    void enterPressesTheButton()
    {
        item(u"first"_s)->forceActiveFocus();
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(find(m_window.get(), u"dialog"_s)->property("opened").toBool());
    }

    // Opened from a control, closed by Escape: the focus was inside while open, and is back on the
    // control after.
    void popupTakesAndGivesBackTheFocus()
    {
        QQuickItem *first = item(u"first"_s);
        first->forceActiveFocus();
        QTest::keyClick(window(), Qt::Key_Space);
        QObject *dialog = find(m_window.get(), u"dialog"_s);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(item(u"inside"_s)->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_Tab);
        QTRY_VERIFY(item(u"inside2"_s)->hasActiveFocus());

        // Something behind grabs the focus: it comes back to the popup.
        item(u"field"_s)->forceActiveFocus();
        QTRY_VERIFY(item(u"inside2"_s)->hasActiveFocus());

        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_VERIFY(first->hasActiveFocus());
    }

    // A menu entry that opens the popup: the menu closing under it does not take the keys away.
    void menuClosingUnderThePopupLeavesItTheFocus()
    {
        QQuickItem *second = item(u"second"_s);
        second->forceActiveFocus();
        QTest::keyClick(window(), Qt::Key_Space);
        QObject *menu = find(m_window.get(), u"menu"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        QMetaObject::invokeMethod(item(u"menuEntry"_s), "triggered");
        QObject *dialog = find(m_window.get(), u"dialog"_s);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(!menu->property("visible").toBool());
        QTRY_VERIFY(item(u"inside"_s)->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(!item(u"field"_s)->hasActiveFocus());
    }
};

QTEST_MAIN(FocusTest)
#include "focustest.moc"
