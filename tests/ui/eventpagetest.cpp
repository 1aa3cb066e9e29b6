#include "backendemulator.h"
#include "backendsetup.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "emulatortest.h"
#include "features/checkin/checkinfeedback.h"
#include "features/checkin/participantdetailscontroller.h"
#include "features/participants/eventdatacontroller.h"
#include "features/participants/rows/participantlistmodel.h"
#include "features/participants/rows/rowactions.h"
#include "messagecapture.h"
#include "orvoqml.h"
#include "quicktesting.h"
#include "testenvironment.h"
#include "ui/buttonaccessible.h"
#include "ui/focusvisibility.h"
#include "ui/navigator.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QColor>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using QuickTesting::find;

// The rows' actions and the scanner's way in, recording what they are asked as lists of their
// arguments; a reprint goes on to the label printing's stand-in, as the real ones go on to
// LabelPrinting. finished() is the test's to emit.
class RecordingRowActions final : public RowActions
{
    Q_OBJECT
    Q_PROPERTY(QVariantList calls MEMBER m_calls)
    // The number of the last check-in or undo started, as its finished() is to carry.
    Q_PROPERTY(int lastAction MEMBER m_lastAction)

public:
    RecordingRowActions(QObject *printing, QObject *parent) : RowActions(parent), m_printing(printing) {}

    Q_INVOKABLE void submitScannedCode(const QString &code)
    {
        m_calls.append(QVariant(QVariantList{u"submitScannedCode"_s, code}));
    }

protected:
    void startCheckIn(int action, const QString &participationId, const QVariantList &labelOverrides,
                      bool fromLists) override
    {
        m_lastAction = action;
        m_calls.append(QVariant(QVariantList{u"checkIn"_s, participationId, QVariant(labelOverrides), fromLists}));
    }
    void startUndoCheckIn(int action, const QString &participationId) override
    {
        m_lastAction = action;
        m_calls.append(QVariant(QVariantList{u"undoCheckIn"_s, participationId}));
    }
    void startReprint(const QString &participationId, bool fromLists, const QVariantList &labelOverrides) override
    {
        QMetaObject::invokeMethod(m_printing, "reprint", Q_ARG(QVariant, participationId), Q_ARG(QVariant, fromLists),
                                  Q_ARG(QVariant, QVariant(labelOverrides)));
    }

private:
    QObject *m_printing;
    QVariantList m_calls;
    int m_lastAction = 0;
};

// The event page of the demo's event under way, opened from the home screen as the operator does,
// with stand-ins for the check-in operations and the label printing that record what they are asked.
class EventPageTest : public EmulatorTest
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QObject *m_operations = nullptr;
    QObject *m_printing = nullptr;

    QQuickItem *item(const QString &name) { return find<QQuickItem>(m_window, name); }
    QObject *page() { return find(m_window, u"eventPage"_s); }
    QAbstractItemModel *rows() { return find<QAbstractItemModel>(m_window, u"participantRows"_s); }
    QVariantList calls(QObject *fake) { return fake->property("calls").toList(); }

    // What the operations were asked, as "checkIn a1 [null,null,null]" lines.
    QStringList operationCalls()
    {
        QStringList lines;
        for (const QVariant &call : calls(m_operations)) {
            QStringList parts;
            for (const QVariant &part : call.toList())
                parts.append(part.typeId() == QMetaType::QVariantList ? describeList(part.toList()) : part.toString());
            lines.append(parts.join(u' '));
        }
        return lines;
    }

    static QString describeList(const QVariantList &list)
    {
        QStringList parts;
        for (const QVariant &value : list)
            parts.append(value.isNull() || !value.isValid() ? u"null"_s : value.toString());
        return u"["_s + parts.join(u',') + u"]"_s;
    }

    QStringList scans()
    {
        QStringList codes;
        for (const QString &line : operationCalls())
            if (line.startsWith(u"submitScannedCode "_s))
                codes.append(line.mid(18));
        return codes;
    }

    QObject *makeFake(const QByteArray &members)
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nQtObject {\n property var calls: []\n" + members + "\n}", QUrl());
        QObject *fake = component.create();
        if (!fake)
            qWarning() << component.errors();
        fake->setParent(m_window);
        return fake;
    }

    // The delegates the list has placed, top to bottom. Asked of the list itself: a delegate waiting
    // in its reuse pool, or one still being made, is still a visible child of the list with a row's
    // old data.
    QList<QQuickItem *> shownRows()
    {
        QList<QQuickItem *> shown;
        QObject *list = find(m_window, u"participantList"_s);
        if (!list)
            return shown;
        const int count = list->property("count").toInt();
        for (int index = 0; index < count; ++index) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            if (row && row->isVisible())
                shown.append(row);
        }
        std::sort(shown.begin(), shown.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return shown;
    }

    QQuickItem *rowWhere(bool present)
    {
        for (QQuickItem *row : shownRows())
            if (row->property("present").toBool() == present)
                return row;
        return nullptr;
    }

    static QQuickItem *inside(QQuickItem *row, const QString &name) { return find<QQuickItem>(row, name); }

    // A key pressed and let go at a given time (ms), as the window system hands it over.
    void press(Qt::Key key, const QString &text, quint64 at, bool autoRepeat = false)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
        down.setTimestamp(at);
        QCoreApplication::sendEvent(m_window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text, autoRepeat);
        up.setTimestamp(at + 1);
        QCoreApplication::sendEvent(m_window, &up);
    }

    // Types `text` with `gap` ms between the keys, starting at `at`; returns the time after the last.
    quint64 typeAt(const QString &text, quint64 at, quint64 gap)
    {
        for (const QChar c : text) {
            press(Qt::Key(c.toUpper().unicode()), QString(c), at);
            at += gap;
        }
        return at;
    }

    QStringList shownRowsAfterClear(QQuickItem *search, int all)
    {
        search->setProperty("text", QString());
        [&] { QTRY_COMPARE(rows()->rowCount(), all); }();
        QStringList firstNames;
        for (QQuickItem *row : shownRows())
            firstNames.append(row->property("name").toString().section(u' ', 0, 0));
        return firstNames;
    }

private Q_SLOTS:
    void initTestCase()
    {
        startEmulator();
        // As start-up does.
        ButtonAccessibility::install();
        FocusVisibility::instance();
    }

    void init()
    {
        startSignedIn();
        // Signing in switches printing on; only the cases about the reprint buttons keep it.
        const QByteArray testName = QTest::currentTestFunction();
        const bool printing = testName.startsWith("reprint") || testName.startsWith("rightClick");
        PreferencesStore::instance().setValue(PreferenceKeys::PrintCheckin, printing ? u"true"_s : u"false"_s);
        QVERIFY(QuickTesting::showScreen(m_engine, m_window, Navigator::HomePage));
        m_window->showNormal();
        m_window->resize(1366, 768);
        QObject *home = find(m_window, u"homePage"_s);
        QVERIFY(QMetaObject::invokeMethod(home, "chooseEvent", Q_ARG(QVariant, m_emulator.fixture(u"mainEvent"_s)),
                                          Q_ARG(QVariant, u"secret-access-token"_s)));
        QTRY_VERIFY(page());
        auto *controller = qobject_cast<EventDataController *>(find(m_window, u"eventDataController"_s));
        QTRY_COMPARE_WITH_TIMEOUT(controller->eventState(), EventDataController::EventDataLoaded, 10000);
        // The page first shows the lists kept from the last visit, then the backend's: the rows are
        // settled once the backend's lists are in and the model has nothing left to build. A row
        // looked up before may be rebuilt under the pointer.
        QTRY_COMPARE_WITH_TIMEOUT(controller->participantsState(), EventDataController::ParticipantsLoaded, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(rows()->property("ready").toBool() && !rows()->property("working").toBool(), 10000);
        QTRY_VERIFY(!find(m_window, u"navigationStack"_s)->property("busy").toBool());
        QTRY_VERIFY(!shownRows().isEmpty());

        m_printing = makeFake(R"(
 function reprint(participationId, fromLists, labelOverrides) { calls = calls.concat([[participationId, fromLists, labelOverrides]]) })");
        auto *operations = new RecordingRowActions(m_printing, m_window);
        m_operations = operations;
        page()->setProperty("rowActions", QVariant::fromValue(static_cast<RowActions *>(operations)));
        page()->setProperty("checkinOperations", QVariant::fromValue(m_operations));
        page()->setProperty("labelPrinting", QVariant::fromValue(m_printing));
    }

    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
    }

    void showsTheHeaderTheSummarySlotAndThePanel()
    {
        QCOMPARE(item(u"eventPageHeader"_s)->height(), 62.0);
        QCOMPARE(item(u"eventPageTitle"_s)->property("text").toString(), u"Check-in dos participantes"_s);
        QVERIFY(item(u"backButton"_s)->isVisible());
        QCOMPARE(item(u"ticketsTab"_s)->property("text").toString(), u"INGRESSOS"_s);
        QCOMPARE(item(u"listsTab"_s)->property("text").toString(), u"LISTAS"_s);
        QCOMPARE(item(u"participantSearch"_s)->property("placeholderText").toString(),
                 u"Pesquise por CPF, nome, tipo ou número de ingresso"_s);
        QStringList headings;
        for (const QString &name : {u"nameHeading"_s, u"labelHeading"_s, u"chipHeading"_s, u"actionHeading"_s})
            headings.append(item(name)->property("text").toString());
        QCOMPARE(headings,
                 (QStringList{u"Nome do participante"_s, u"Nome do ingresso"_s, u"Nº do ingresso"_s,
                              u"Check-in do participante"_s}));

        // The summary column's place, the 24 gap, the panel at most 900 wide.
        QQuickItem *slot = item(u"summaryColumnSlot"_s);
        QQuickItem *panel = item(u"participantsPanel"_s);
        QCOMPARE(slot->width(), 314.0);
        QCOMPARE(panel->mapToScene({}).x() - slot->mapToScene({}).x(), 314.0 + 24.0);
        QVERIFY(panel->width() <= 900.0);

        // Below 1920 the name and label columns share 4:3; then 124 and 191.
        QCOMPARE(m_window->width() < 1920, true);
        const qreal name = item(u"labelHeading"_s)->x() - item(u"nameHeading"_s)->x();
        const qreal label = item(u"chipHeading"_s)->x() - item(u"labelHeading"_s)->x();
        QCOMPARE(qRound(name * 3), qRound(label * 4));
        QCOMPARE(item(u"actionHeading"_s)->x() - item(u"chipHeading"_s)->x(), 124.0);

        // Rows: initials, name, ticket type, ticket number, the button in the style of the arrival.
        QQuickItem *absent = rowWhere(false);
        QQuickItem *present = rowWhere(true);
        QVERIFY(absent && present);
        const QString id = absent->property("participationId").toString();
        QCOMPARE(inside(absent, u"participantChipText"_s)->property("text").toString(), id.left(8).toUpper());
        QVERIFY(!inside(absent, u"participantInitials"_s)->property("text").toString().isEmpty());
        QCOMPARE(inside(absent, u"checkinButton"_s)->property("text").toString(), u"Fazer check-in"_s);
        QCOMPARE(inside(present, u"checkinButton"_s)->property("text").toString(), u"Desfazer check-in"_s);
        QCOMPARE(inside(absent, u"checkinButton"_s)->size(), QSizeF(159, 24));
        // Printing is off: no reprint buttons.
        QVERIFY(!inside(absent, u"reprintButton"_s)->isVisible());
        // The access token is a credential: nothing on the screen shows it.
        for (QObject *object : m_window->contentItem()->findChildren<QObject *>())
            QVERIFY(!object->property("text").toString().contains(u"secret-access-token"_s));
        m_window->grabWindow().save(QCoreApplication::applicationDirPath() + u"/eventpage.png"_s);
    }

    // At 1024 px the summary column and the ticket number give way: a name keeps 24 characters, the
    // search hint and every heading are drawn whole, and the check-in button keeps its size.
    void narrowWindowKeepsNamesHintAndHeadings()
    {
        m_window->resize(1024, 768);
        QQuickItem *name = inside(rowWhere(false), u"participantNameText"_s);
        QFont nameFont(u"Inter"_s);
        nameFont.setPixelSize(14);
        nameFont.setWeight(QFont::Medium);
        // 24 characters of a long Brazilian name, wide letters included.
        QTRY_VERIFY2(name->width() >= QFontMetricsF(nameFont).horizontalAdvance(u"Maria Aparecida Gonçalve"_s),
                     qPrintable(QString::number(name->width())));
        QTRY_COMPARE(item(u"summaryColumnSlot"_s)->width(), qRound(314 * 1024 / 1366.0));

        QQuickItem *search = item(u"participantSearch"_s);
        QFont hintFont(u"Inter"_s);
        hintFont.setPixelSize(14);
        const qreal room =
            search->width() - search->property("leftPadding").toReal() - search->property("rightPadding").toReal();
        QVERIFY2(QFontMetricsF(hintFont).horizontalAdvance(search->property("placeholderText").toString()) <= room,
                 qPrintable(QString::number(room)));
        for (const QString &heading : {u"nameHeading"_s, u"labelHeading"_s, u"chipHeading"_s, u"actionHeading"_s})
            QVERIFY2(!item(heading)->property("truncated").toBool(), qPrintable(heading));
        QCOMPARE(inside(rowWhere(false), u"checkinButton"_s)->width(), 159.0);
    }

    // However narrow the window, a row's chip shows the whole ticket number (the eight characters the
    // operator reads against a ticket) and the whole guests count on the lists tab.
    void chipsShowTheirWholeText_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366 x 768") << QSize(1366, 768);
        QTest::newRow("1024 x 768") << QSize(1024, 768);
        QTest::newRow("800 x 600") << QSize(800, 600);
    }

    void chipsShowTheirWholeText()
    {
        QFETCH(QSize, size);
        m_window->resize(size);
        // The page has followed the window once the summary column has.
        QTRY_COMPARE(item(u"summaryColumnSlot"_s)->width(), qRound(314 * size.width() / 1366.0));
        const auto wholeChips = [this](int length) -> QString {
            const QList<QQuickItem *> shown = shownRows();
            if (shown.isEmpty())
                return u"no rows"_s;
            for (QQuickItem *row : shown) {
                QQuickItem *chip = inside(row, u"participantChipText"_s);
                const QString text = chip->property("text").toString();
                if (length && text.size() != length)
                    return u"the chip reads "_s + text;
                if (chip->property("truncated").toBool()
                    || chip->property("contentWidth").toReal() > chip->width() + 0.5)
                    return u"the chip "_s + text + u" is cut"_s;
            }
            return {};
        };
        QTRY_COMPARE(wholeChips(8), QString());
        QuickTesting::click(item(u"listsTab"_s));
        QTRY_VERIFY(rows()->property("shownTab").toInt() == ParticipantListModel::Lists);
        QTRY_COMPARE(wholeChips(0), QString());
    }

    // A screen reader hears what the icon-only controls do, whose check-in a row's buttons are,
    // the row's cells under their headings, and which tab and which presence filter are chosen.
    void controlsHaveAccessibleNames()
    {
        const auto nameOf = [](QQuickItem *control) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
            return face ? face->text(QAccessible::Name) : u"(no accessible interface)"_s;
        };
        const auto roleOf = [](QQuickItem *control) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
            return face ? face->role() : QAccessible::NoRole;
        };
        // As with a screen reader running: the controls name themselves only then.
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        QQuickItem *row = rowWhere(false);
        const QString name = row->property("name").toString();
        const QString presentName = rowWhere(true)->property("name").toString();
        QCOMPARE(nameOf(inside(row, u"participantName"_s)), name);
        QCOMPARE(nameOf(inside(row, u"checkinButton"_s)), u"Fazer check-in de "_s + name);
        QCOMPARE(nameOf(inside(rowWhere(true), u"checkinButton"_s)), u"Desfazer check-in de "_s + presentName);
        QCOMPARE(nameOf(inside(row, u"reprintButton"_s)), u"Reimprimir etiqueta de "_s + name);
        QCOMPARE(roleOf(row), QAccessible::Row);
        QCOMPARE(nameOf(row), name);
        QQuickItem *label = inside(row, u"participantRowLabel"_s);
        QCOMPARE(roleOf(label), QAccessible::Cell);
        QCOMPARE(nameOf(label), row->property("rowLabel").toString());
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Description), u"Nome do ingresso"_s);
        QQuickItem *chip = inside(row, u"participantChip"_s);
        QCOMPARE(roleOf(chip), QAccessible::Cell);
        QCOMPARE(nameOf(chip), row->property("chip").toString());
        QCOMPARE(QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Description), u"Nº do ingresso"_s);
        for (const QString &heading : {u"nameHeading"_s, u"labelHeading"_s, u"chipHeading"_s, u"actionHeading"_s}) {
            QCOMPARE(roleOf(item(heading)), QAccessible::ColumnHeader);
            QCOMPARE(nameOf(item(heading)), item(heading)->property("text").toString());
        }
        QCOMPARE(nameOf(item(u"backButton"_s)), u"Voltar"_s);
        QCOMPARE(nameOf(item(u"participantSearch"_s)), u"Pesquise por CPF, nome, tipo ou número de ingresso"_s);

        const auto stateOf = [](QQuickItem *control) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
            return face ? face->state() : QAccessible::State();
        };
        QCOMPARE(nameOf(item(u"allFilter"_s)), u"Todos"_s);
        QVERIFY(stateOf(item(u"allFilter"_s)).checked);
        QVERIFY(!stateOf(item(u"absentFilter"_s)).checked);
        QuickTesting::click(item(u"absentFilter"_s));
        QTRY_VERIFY(stateOf(item(u"absentFilter"_s)).checked);
        QVERIFY(!stateOf(item(u"allFilter"_s)).checked);
        QCOMPARE(nameOf(item(u"ticketsTab"_s)), u"INGRESSOS"_s);
        QVERIFY(stateOf(item(u"ticketsTab"_s)).selected);
        QVERIFY(!stateOf(item(u"listsTab"_s)).selected);
    }

    // The ring of the control with the keyboard focus, when it has one of its own and shows it.
    static bool ringShown(QQuickItem *control)
    {
        for (QQuickItem *child : control->childItems()) {
            if (child->objectName() == u"focusRing"_s)
                return child->isVisible();
        }
        return false;
    }

    // The nearest item with an object name that holds the keyboard focus.
    QString focusedName()
    {
        for (QQuickItem *item = m_window->activeFocusItem(); item; item = item->parentItem()) {
            if (!item->objectName().isEmpty())
                return item->objectName();
        }
        return QString();
    }

    // Tab walks the page in reading order, the list being one stop, each stop ringed; a click takes
    // the rings away while the keyboard focus stays.
    void tabWalksThePageInReadingOrder()
    {
        qobject_cast<QQuickItem *>(find(m_window, u"eventPageFocus"_s))->forceActiveFocus();
        QStringList reached;
        for (int press = 0; press < 30 && !reached.contains(u"participantName"_s); ++press) {
            QTest::keyClick(m_window, Qt::Key_Tab);
            QQuickItem *focused = m_window->activeFocusItem();
            QVERIFY(focused);
            const QString name = focusedName();
            if (qobject_cast<QQuickItem *>(page())->isAncestorOf(focused)) {
                reached.append(name);
                if (name != u"participantSearch"_s)
                    QVERIFY2(ringShown(focused), qPrintable(name));
            }
        }
        QCOMPARE(reached,
                 (QStringList{u"backButton"_s, u"eventDetailsButton"_s, u"ticketsTab"_s, u"listsTab"_s,
                              u"participantSearch"_s, u"allFilter"_s, u"presentFilter"_s, u"absentFilter"_s,
                              u"participantName"_s}));
        QQuickItem *name = m_window->activeFocusItem();
        QCOMPARE(name->parentItem(), shownRows().first());

        // The mouse takes the ring away, not the focus; the next key that moves the focus brings it back.
        QQuickItem *label = inside(shownRows().value(2), u"participantRowLabel"_s);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, label->mapToScene(QPointF(4, label->height() / 2)).toPoint());
        QTRY_VERIFY(!ringShown(name));
        QVERIFY(name->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_Down);
        QTRY_COMPARE(m_window->activeFocusItem()->parentItem(), shownRows().value(1));
        QVERIFY(ringShown(m_window->activeFocusItem()));
    }

    // The keyboard on the list's first row, on the control of the given column (0 the name, 1 the
    // check-in button), as Tab and Right put it there.
    QQuickItem *focusFirstRow(int column)
    {
        item(u"participantSearch"_s)->forceActiveFocus();
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab})
            QTest::keyClick(m_window, key);
        for (int right = 0; right < column; ++right)
            QTest::keyClick(m_window, Qt::Key_Right);
        return m_window->activeFocusItem();
    }

    // A reader's burst while a row's button has the focus is a code, spaces and Enter included, and
    // presses nothing; a Space or an Enter that comes with no code under way presses the button.
    void aBurstPassesTheFocusedButtonThatSpacePresses()
    {
        QQuickItem *first = shownRows().first();
        QQuickItem *button = focusFirstRow(1);
        QCOMPARE(button, inside(first, u"checkinButton"_s));
        const QString id = first->property("participationId").toString();
        const bool present = first->property("present").toBool();
        quint64 at = typeAt(u"v1_abc 123"_s, 70000, 1);
        press(Qt::Key_Return, u"\r"_s, at);
        QCOMPARE(scans(), QStringList{u"v1_abc 123"_s});
        QCOMPARE(operationCalls().size(), 1);

        press(Qt::Key_Space, u" "_s, at + 2000);
        QCOMPARE(operationCalls().size(), 2);
        QCOMPARE(operationCalls().last(),
                 present ? u"undoCheckIn "_s + id : u"checkIn "_s + id + u" [null,null,null] false"_s);
        // Busy: a screen reader is told so, and the keyboard stays on the row, on the button's place.
        QVERIFY(!button->isEnabled());
        {
            QAccessible::setActive(true);
            const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
            QVERIFY(face);
            QVERIFY(face->state().busy);
            QCOMPARE(face->role(), QAccessible::Button);
            QCOMPARE(face->text(QAccessible::Name),
                     (present ? u"Desfazer check-in de "_s : u"Fazer check-in de "_s)
                         + first->property("name").toString());
        }
        QVERIFY(first->hasActiveFocus());
        const int action = m_operations->property("lastAction").toInt();
        QVERIFY(QMetaObject::invokeMethod(m_operations, "finished", Q_ARG(QString, id), Q_ARG(int, action)));
        QTRY_VERIFY(button->isEnabled());
        QTRY_VERIFY(button->hasActiveFocus());
        QVERIFY(!QAccessible::queryAccessibleInterface(button)->state().busy);

        // Enter on a name opens its details.
        QSignalSpy details(page(), SIGNAL(detailsRequested(QString, bool)));
        QTest::keyClick(m_window, Qt::Key_Left);
        QCOMPARE(m_window->activeFocusItem(), inside(first, u"participantName"_s));
        press(Qt::Key_Return, u"\r"_s, at + 4000);
        QCOMPARE(details.size(), 1);
        QCOMPARE(details.first().first().toString(), id);
    }

    // Escape with nothing open over the page, and Alt+Left, go back to the events; in the search
    // field Escape first clears what was typed.
    void keysLeaveThePage_data()
    {
        QTest::addColumn<bool>("inSearch");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("leaves");
        QTest::newRow("Escape") << false << int(Qt::Key_Escape) << int(Qt::NoModifier) << 1;
        QTest::newRow("Alt+Left") << false << int(Qt::Key_Left) << int(Qt::AltModifier) << 1;
        QTest::newRow("Escape in the search field") << true << int(Qt::Key_Escape) << int(Qt::NoModifier) << 0;
        QTest::newRow("Alt+Left in the search field") << true << int(Qt::Key_Left) << int(Qt::AltModifier) << 1;
    }

    void keysLeaveThePage()
    {
        QFETCH(bool, inSearch);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, leaves);
        auto *search = item(u"participantSearch"_s);
        qobject_cast<QQuickItem *>(find(m_window, u"eventPageFocus"_s))->forceActiveFocus();
        if (inSearch) {
            QuickTesting::click(search);
            QTRY_VERIFY(search->hasActiveFocus());
            search->setProperty("text", u"ana"_s);
        }
        QSignalSpy replaced(Navigator::appNavigatorKey(), &Navigator::replaceRequested);
        QTest::keyClick(m_window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(replaced.size(), leaves);
        if (leaves)
            QCOMPARE(replaced.first().first().value<Navigator::Screen>(), Navigator::HomePage);
        else
            QCOMPARE(search->property("text").toString(), QString());
    }

    // What opens over the page by keyboard takes the keyboard, closes with Escape and gives it back
    // to the row it was opened from.
    void escapeClosesWhatOpensOverThePage()
    {
        QQuickItem *name = focusFirstRow(0);
        QCOMPARE(name->objectName(), u"participantName"_s);
        QTest::keyClick(m_window, Qt::Key_Return);
        QPointer<QObject> panel = find(m_window, u"participantDetailsPanel"_s);
        QVERIFY(panel);
        QTRY_VERIFY(panel->property("opened").toBool());
        QTRY_COMPARE(focusedName(), u"detailsCloseButton"_s);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!panel);
        QTRY_VERIFY(name->hasActiveFocus());

        QTest::keyClick(m_window, Qt::Key_Right);
        QQuickItem *button = m_window->activeFocusItem();
        QTest::keyClick(m_window, Qt::Key_F10, Qt::ShiftModifier);
        QObject *menu = find(m_window, u"rowMenu"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        QTest::keyClick(m_window, Qt::Key_Down);
        QTest::keyClick(m_window, Qt::Key_Return);
        QObject *editor = find(page(), u"labelEditorDialog"_s);
        QTRY_VERIFY(editor->property("opened").toBool());
        QTRY_VERIFY(!menu->property("visible").toBool());
        QTRY_COMPARE(focusedName(), u"labelEditorField1"_s);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!editor->property("visible").toBool());
        QTRY_VERIFY(button->hasActiveFocus());
        QCOMPARE(operationCalls(), QStringList{});
    }

    // After a check-in the participants panel is washed green, after a refusal red, and the wash fades
    // away by itself.
    void checkInOutcomesWashThePanel()
    {
        struct Silent final : CheckinSpeaker
        {
            void play(Sound) override {}
        };
        CheckinFeedback *feedback = CheckinFeedback::instance();
        feedback->setSpeaker(std::make_unique<Silent>());
        const auto restore = qScopeGuard([feedback] { feedback->setSpeaker(nullptr); });
        QQuickItem *wash = item(u"checkinWash"_s);
        QVERIFY(!wash->isVisible());
        for (const auto &[outcome, colour] :
             {std::pair{CheckinFeedback::CheckedIn, u"#24ae5b"_s}, std::pair{CheckinFeedback::Refused, u"#c53548"_s}}) {
            feedback->report(outcome);
            QTRY_VERIFY(wash->isVisible());
            QCOMPARE(wash->property("color").value<QColor>().name(), colour);
            QTRY_VERIFY(!wash->isVisible());
        }
    }

    void tabsSearchAndFilterNarrowTheRows()
    {
        const int all = rows()->rowCount();
        auto *search = item(u"participantSearch"_s);
        search->setProperty("text", u"zzzz-nobody"_s);
        QTRY_COMPARE(rows()->rowCount(), 0);
        QTRY_VERIFY(item(u"emptyState"_s)->isVisible());
        QCOMPARE(item(u"emptyTitle"_s)->property("text").toString(),
                 u"Não encontramos nenhum resultado para a sua pesquisa!"_s);

        // A person's first name narrows the list to the rows that hold it.
        const QString someone = shownRowsAfterClear(search, all).value(0);
        QVERIFY(!someone.isEmpty());
        search->setProperty("text", someone);
        QTRY_VERIFY(rows()->rowCount() > 0 && rows()->rowCount() < all);

        QuickTesting::click(item(u"absentFilter"_s));
        QTRY_VERIFY(!shownRows().isEmpty() || rows()->rowCount() == 0);
        for (QQuickItem *row : shownRows())
            QVERIFY(!row->property("present").toBool());

        // The tab changes alone: the search and the filter stay.
        search->setProperty("text", QString());
        QuickTesting::click(item(u"listsTab"_s));
        QTRY_COMPARE(item(u"labelHeading"_s)->property("text").toString(), u"Nome da lista"_s);
        QCOMPARE(item(u"chipHeading"_s)->property("text").toString(), u"Convidados"_s);
        QCOMPARE(rows()->property("presenceFilter").toInt(), 2);
        const QRegularExpression guests(u"^\\d+ convidados?$"_s);
        const auto guestChipsOnly = [&] {
            const QList<QQuickItem *> shown = shownRows();
            return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](QQuickItem *row) {
                return guests.match(inside(row, u"participantChipText"_s)->property("text").toString()).hasMatch()
                    && !row->property("present").toBool();
            });
        };
        QTRY_VERIFY(guestChipsOnly());
    }

    void keysReachTheOperation_data()
    {
        QTest::addColumn<QString>("typed"); // "\n" stands for Enter, "\r" for the keypad's Enter
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("V, 1, minus, A, B, Enter") << u"v1-ab\n"_s << QStringList{u"v1-ab"_s};
        QTest::newRow("shifted letters are passed as typed") << u"V1-AB\n"_s << QStringList{u"V1-AB"_s};
        QTest::newRow("Enter with an empty buffer does nothing") << u"\n"_s << QStringList{};
        QTest::newRow("spaces alone do nothing") << u"   \n"_s << QStringList{};
        QTest::newRow("spaces around are trimmed") << u" v1_ab \n"_s << QStringList{u"v1_ab"_s};
        QTest::newRow("the keypad's Enter") << u"v1_cd\r"_s << QStringList{u"v1_cd"_s};
        QTest::newRow("each Enter ends one code") << u"ab\ncd\n\n"_s << QStringList{u"ab"_s, u"cd"_s};
        QTest::newRow("no Enter, no code") << u"v1_ef"_s << QStringList{};
    }

    void keysReachTheOperation()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        for (const QChar c : typed) {
            if (c == u'\n')
                QTest::keyClick(m_window, Qt::Key_Return);
            else if (c == u'\r')
                QTest::keyClick(m_window, Qt::Key_Enter, Qt::KeypadModifier);
            else
                QTest::keyClick(m_window, c.toLatin1());
        }
        QCOMPARE(scans(), codes);
    }

    void controlKeysRepeatsAndReleasesAreNotTyped()
    {
        press(Qt::Key_A, u"a"_s, 1000);
        press(Qt::Key_A, u"a"_s, 1500, true); // held down: the repeats, after the delay and then
        press(Qt::Key_A, u"a"_s, 1533, true); // at the keyboard's rate
        press(Qt::Key_A, u"a"_s, 1566, true);
        press(Qt::Key_Backspace, u"\b"_s, 1020);
        press(Qt::Key_Escape, u"\x1b"_s, 1030);
        press(Qt::Key_Delete, u"\x7f"_s, 1040);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_B, Qt::NoModifier, u"b"_s);
        QCoreApplication::sendEvent(m_window, &release);
        press(Qt::Key_C, u"c"_s, 1050);
        press(Qt::Key_Return, u"\r"_s, 1060);
        QCOMPARE(scans(), QStringList{u"ac"_s});
    }

    // A reader types a whole code in a few milliseconds: every character arrives, in order.
    void aFastBurstArrivesWholeAndInOrder()
    {
        QString first = u"v1_"_s;
        QString second = u"https://orvo.app/checkin?id="_s;
        for (int i = 0; i < 120; ++i) {
            first += QChar(u"abcdef0123456789-"_s.at(i % 17));
            second += QChar(u"0123456789abcdef"_s.at((i * 7) % 16));
        }
        for (const QString &code : {first, second}) {
            for (const QChar c : code)
                QTest::keyClick(m_window, c.toLatin1());
            QTest::keyClick(m_window, Qt::Key_Return);
        }
        QCOMPARE(scans(), (QStringList{first, second}));
        QCOMPARE(find(m_window, u"keyboardCapture"_s)->property("buffer").toString(), QString());
    }

    // A reader typing a key a millisecond: the window system flags the second of a doubled character
    // as a repeat, yet it is a character of the code, on the page and in the search field alike.
    void doubledCharactersOfAFastReaderArriveWhole()
    {
        const QString code = u"v1_99cc-aa11-0ff0"_s;
        const auto scan = [&](quint64 at) {
            QChar previous;
            for (const QChar c : code) {
                press(Qt::Key(c.toUpper().unicode()), QString(c), at, c == previous);
                previous = c;
                at += 1;
            }
            press(Qt::Key_Return, u"\r"_s, at);
        };
        scan(5000);
        QCOMPARE(scans(), QStringList{code});

        auto *search = item(u"participantSearch"_s);
        QuickTesting::click(search);
        QTRY_VERIFY(search->hasActiveFocus());
        scan(9000);
        QCOMPARE(scans(), (QStringList{code, code}));
        QCOMPARE(search->property("text").toString(), QString());
    }

    // A panel, message or menu left open over the page does not stop the queue: the scanner's codes
    // still reach the page, and what is open stays open.
    void scansReachThePageOverItsPanelsAndMenus()
    {
        QQuickItem *row = rowWhere(false);
        QVERIFY(row);
        QuickTesting::click(inside(row, u"participantName"_s));
        QPointer<QObject> panel = find(m_window, u"participantDetailsPanel"_s);
        QVERIFY(panel);
        QTRY_VERIFY(panel->property("opened").toBool());
        typeAt(u"v1_abc12345"_s, 20000, 2);
        press(Qt::Key_Return, u"\r"_s, 20100);
        QCOMPARE(scans(), QStringList{u"v1_abc12345"_s});
        QVERIFY(panel && panel->property("opened").toBool());
        QMetaObject::invokeMethod(panel, "close");
        QTRY_VERIFY(!panel);

        const QPoint onRow = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::RightButton, {}, onRow);
        QObject *menu = find(m_window, u"rowMenu"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        typeAt(u"v1_def67890"_s, 30000, 2);
        press(Qt::Key_Return, u"\r"_s, 30100);
        QCOMPARE(scans(), (QStringList{u"v1_abc12345"_s, u"v1_def67890"_s}));
        QVERIFY(menu->property("opened").toBool());
        QMetaObject::invokeMethod(menu, "close");
    }

    // Runs of keys written "text/gap" (ms between the keys), 400 ms apart, then Enter 2 ms after the
    // last key.
    void typeRunsAndEnter(const QStringList &keyRuns, quint64 at)
    {
        for (const QString &run : keyRuns) {
            const qsizetype slash = run.lastIndexOf(u'/');
            at = typeAt(run.left(slash), at, run.mid(slash + 1).toULongLong()) + 400;
        }
        press(Qt::Key_Return, u"\r"_s, at - 398);
    }

    QObject *openDetailsPanel()
    {
        QuickTesting::click(inside(rowWhere(false), u"participantName"_s));
        QObject *panel = find(m_window, u"participantDetailsPanel"_s);
        if (panel)
            [&] { QTRY_VERIFY(panel->property("opened").toBool()); }();
        return panel;
    }

    // What a person types into a panel over the page is not a code; a reader's burst there still is.
    void keysTypedOverAPanelAreNoCode_data()
    {
        QTest::addColumn<QStringList>("keyRuns");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("a person's typing") << QStringList{u"v1_abc12345/150"_s} << QStringList{};
        QTest::newRow("a reader's burst") << QStringList{u"v1_abc12345/2"_s} << QStringList{u"v1_abc12345"_s};
        QTest::newRow("a person's keys, then a burst")
            << QStringList{u"xyz/150"_s, u"v1_def67890/2"_s} << QStringList{u"v1_def67890"_s};
        QTest::newRow("a burst too short for a code") << QStringList{u"v1_/2"_s} << QStringList{};
        QTest::newRow("quick keys of a person among slow ones")
            << QStringList{u"ab/30"_s, u"cd/30"_s, u"ef/30"_s} << QStringList{};
    }

    void keysTypedOverAPanelAreNoCode()
    {
        QFETCH(QStringList, keyRuns);
        QFETCH(QStringList, codes);
        QPointer<QObject> panel = openDetailsPanel();
        QVERIFY(panel);
        typeRunsAndEnter(keyRuns, 40000);
        QCOMPARE(scans(), codes);
        QCOMPARE(find(m_window, u"keyboardCapture"_s)->property("buffer").toString(), QString());
        QVERIFY(panel && panel->property("opened").toBool());
    }

    // The page's own keys are kept across a panel opened and closed in between, as across any other
    // interruption; a burst begun on the page and ended over a panel that opened meanwhile is whole.
    void keysOfThePageOutlastAPanel()
    {
        typeAt(u"ab"_s, 10000, 200);
        QPointer<QObject> panel = openDetailsPanel();
        QVERIFY(panel);
        typeRunsAndEnter({u"cd/200"_s}, 11000);
        QCOMPARE(scans(), QStringList{});
        QCOMPARE(find(m_window, u"keyboardCapture"_s)->property("buffer").toString(), u"ab"_s);
        QMetaObject::invokeMethod(panel, "close");
        QTRY_VERIFY(!panel);
        press(Qt::Key_Return, u"\r"_s, 13000);
        QCOMPARE(scans(), QStringList{u"ab"_s});

        const quint64 at = typeAt(u"v1_ab"_s, 20000, 1);
        panel = openDetailsPanel();
        QVERIFY(panel);
        typeRunsAndEnter({u"cdef/1"_s}, at);
        QCOMPARE(scans(), (QStringList{u"ab"_s, u"v1_abcdef"_s}));
    }

    // Every dialog of ours over the page takes the keyboard when it opens: a person's typing there
    // never becomes a code (in the label editor it fills "Campo 1"), while a reader's burst over a
    // dialog without a text field with the focus still checks the person in.
    void dialogsTakeTheKeyboardFromThePage_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("firstFieldFocused");
        QTest::newRow("details panel") << u"participantDetailsPanel"_s << false;
        QTest::newRow("row menu") << u"rowMenu"_s << false;
        QTest::newRow("label editor") << u"labelEditorDialog"_s << true;
        QTest::newRow("print settings") << u"printSettingsDialog"_s << false;
        QTest::newRow("refused check-ins") << u"refusedCheckinsDialog"_s << false;
        QTest::newRow("event details") << u"eventDetailsDialog"_s << false;
        QTest::newRow("account menu") << u"accountMenu"_s << false;
    }

    void dialogsTakeTheKeyboardFromThePage()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, firstFieldFocused);
        // The operator was typing in the search field; it has the keyboard again once the dialog closes.
        auto *search = item(u"participantSearch"_s);
        QuickTesting::click(search);
        QTRY_VERIFY(search->hasActiveFocus());
        QQuickItem *row = rowWhere(false);
        QVERIFY(row);
        const QPoint onRow = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        QObject *opened = nullptr;
        if (dialog == u"participantDetailsPanel"_s) {
            opened = openDetailsPanel();
        } else if (dialog == u"rowMenu"_s || dialog == u"labelEditorDialog"_s) {
            QTest::mouseClick(m_window, Qt::RightButton, {}, onRow);
            opened = find(m_window, u"rowMenu"_s);
            QTRY_VERIFY(opened->property("opened").toBool());
            if (dialog == u"labelEditorDialog"_s) {
                QuickTesting::click(item(u"editLabelEntry"_s));
                opened = find(page(), u"labelEditorDialog"_s);
            }
        } else if (dialog == u"printSettingsDialog"_s) {
            // As the operator reaches it: "Configurações" in the account menu.
            QObject *menu = find(m_window, u"accountMenu"_s);
            QVERIFY(QMetaObject::invokeMethod(menu, "openBelow", Q_ARG(QVariant, 0)));
            QTRY_VERIFY(menu->property("opened").toBool());
            QuickTesting::click(item(u"settingsEntry"_s));
            opened = find(m_window, dialog);
        } else if (dialog == u"accountMenu"_s) {
            opened = find(m_window, dialog);
            QVERIFY(QMetaObject::invokeMethod(opened, "openBelow", Q_ARG(QVariant, 0)));
        } else {
            opened = find(m_window, dialog);
            QVERIFY(QMetaObject::invokeMethod(opened, "open"));
        }
        QVERIFY(opened);
        QTRY_VERIFY(opened->property("opened").toBool());
        QQuickItem *focused = m_window->activeFocusItem();
        QVERIFY(focused);
        QVERIFY2(!qobject_cast<QQuickItem *>(page())->isAncestorOf(focused), qPrintable(focused->objectName()));

        typeRunsAndEnter({u"v1_abc12345/150"_s}, 50000);
        QCOMPARE(scans(), QStringList{});
        QCOMPARE(find(m_window, u"keyboardCapture"_s)->property("buffer").toString(), QString());
        QVERIFY(opened->property("opened").toBool());
        if (firstFieldFocused) {
            QQuickItem *first = find<QQuickItem>(opened, u"labelEditorField1"_s);
            QVERIFY(first->hasActiveFocus());
            QCOMPARE(first->property("text").toString(), u"v1_abc12345"_s);
        } else {
            typeRunsAndEnter({u"v1_def67890/1"_s}, 60000);
            QCOMPARE(scans(), QStringList{u"v1_def67890"_s});
            QVERIFY(opened->property("opened").toBool());
        }
        QVERIFY(QMetaObject::invokeMethod(opened, "close"));
        QTRY_VERIFY(search->hasActiveFocus());
        QCOMPARE(search->property("text").toString(), QString());
    }

    // With the focus in the search field the field gets what the operator types; a scan still
    // reaches the operation, and the field is left as it was before the scan.
    void scanWhileTheSearchFieldHasFocus()
    {
        auto *search = item(u"participantSearch"_s);
        QuickTesting::click(search);
        QTRY_VERIFY(search->hasActiveFocus());
        quint64 at = typeAt(u"ma"_s, 10000, 180); // a person's pace
        QCOMPARE(search->property("text").toString(), u"ma"_s);
        QTRY_VERIFY(!rows()->property("working").toBool());
        const int narrowed = rows()->rowCount();

        at = typeAt(u"v1_0a1b2c3d"_s, at + 900, 4); // a reader's
        press(Qt::Key_Return, u"\r"_s, at);
        QCOMPARE(scans(), QStringList{u"mav1_0a1b2c3d"_s});
        QCOMPARE(search->property("text").toString(), u"ma"_s);
        QVERIFY(search->hasActiveFocus());
        QTRY_VERIFY(!rows()->property("working").toBool());
        QCOMPARE(rows()->rowCount(), narrowed);

        // Enter typed by the operator in the field hands the text over too, and leaves the field.
        typeAt(u"ria"_s, at + 1000, 200);
        press(Qt::Key_Return, u"\r"_s, at + 2000);
        QCOMPARE(scans().last(), u"ria"_s);
        QCOMPARE(search->property("text").toString(), u"maria"_s);
    }

    // F5 loads the event again in place: the page is neither greyed nor hidden meanwhile.
    void f5ReloadsTheEvent()
    {
        QQuickItem *layer = item(u"eventLoadingLayer"_s);
        QQuickItem *content = item(u"eventContent"_s);
        QVERIFY(!layer->isVisible());
        QVERIFY(content->isVisible());
        bool greyed = false;
        bool hidden = false;
        QObject watching;
        connect(layer, &QQuickItem::visibleChanged, &watching, [&] { greyed = greyed || layer->isVisible(); });
        connect(content, &QQuickItem::visibleChanged, &watching, [&] { hidden = hidden || !content->isVisible(); });
        auto *controller = qobject_cast<EventDataController *>(find(m_window, u"eventDataController"_s));
        QVERIFY(controller);
        QSignalSpy answered(controller, &EventDataController::eventStateChanged);
        const qsizetype before = m_emulator.requests(u"EventData"_s).size();
        QTest::keyClick(m_window, Qt::Key_F5);
        QTRY_COMPARE(m_emulator.requests(u"EventData"_s).size(), before + 1);
        QTRY_VERIFY(!answered.isEmpty());
        QCOMPARE(controller->eventState(), EventDataController::EventDataLoaded);
        QVERIFY(!greyed);
        QVERIFY(!hidden);
        QCOMPARE(scans(), QStringList{});
    }

    void aDoublePressStartsOneOperation()
    {
        QQuickItem *row = rowWhere(false);
        QVERIFY(row);
        const QString id = row->property("participationId").toString();
        QQuickItem *button = inside(row, u"checkinButton"_s);
        QuickTesting::click(button);
        QVERIFY(!button->isEnabled());
        QVERIFY(inside(row, u"checkinBusy"_s)->property("active").toBool());
        QuickTesting::click(button);
        QCOMPARE(operationCalls(), QStringList{u"checkIn "_s + id + u" [null,null,null] false"_s});

        // A scan of the same person ending meanwhile is not the row's operation: the row stays busy.
        QVERIFY(QMetaObject::invokeMethod(m_operations, "finished", Q_ARG(QString, id), Q_ARG(int, 0)));
        QCoreApplication::processEvents();
        QVERIFY(!button->isEnabled());
        QVERIFY(QMetaObject::invokeMethod(m_operations, "finished", Q_ARG(QString, id), Q_ARG(int, 1)));
        QTRY_VERIFY(button->isEnabled());
        QVERIFY(!inside(row, u"checkinBusy"_s)->property("active").toBool());

        QQuickItem *present = rowWhere(true);
        QVERIFY(present);
        QuickTesting::click(inside(present, u"checkinButton"_s));
        QCOMPARE(operationCalls().last(), u"undoCheckIn "_s + present->property("participationId").toString());

        // A row of the lists tab is a guest-list invitation, and its check-in says so.
        QuickTesting::click(item(u"listsTab"_s));
        QTRY_COMPARE(item(u"labelHeading"_s)->property("text").toString(), u"Nome da lista"_s);
        QTRY_VERIFY(!rows()->property("working").toBool());
        QQuickItem *guest = rowWhere(false);
        QVERIFY(guest);
        QuickTesting::click(inside(guest, u"checkinButton"_s));
        QCOMPARE(operationCalls().last(),
                 u"checkIn "_s + guest->property("participationId").toString() + u" [null,null,null] true"_s);
    }

    void reprintOnlyForPresentPeople()
    {
        QQuickItem *absent = inside(rowWhere(false), u"reprintButton"_s);
        QQuickItem *present = inside(rowWhere(true), u"reprintButton"_s);
        QVERIFY(absent->isVisible() && present->isVisible());
        QVERIFY(!absent->isEnabled());
        QCOMPARE(absent->opacity(), 0.4);
        QVERIFY(present->isEnabled());
        QCOMPARE(present->opacity(), 1.0);

        MessageCapture messages;
        const QString id = rowWhere(true)->property("participationId").toString();
        QuickTesting::click(present);
        const QVariantList call = calls(m_printing).value(0).toList();
        QCOMPARE(call.value(0).toString(), id);
        QCOMPARE(call.value(1).toBool(), false);
        QCOMPARE(describeList(call.value(2).toList()), u"[null,null,null]"_s);
        QVERIFY(messages.contains(u"Comando de reimpressão enviado para o participante: "_s + id));
    }

    void nameAndContextMenuAskForTheirPanels()
    {
        QSignalSpy details(page(), SIGNAL(detailsRequested(QString, bool)));
        QSignalSpy labels(page(), SIGNAL(labelEditRequested(QString, QString, QVariant)));
        QQuickItem *row = shownRows().first();
        const QString id = row->property("participationId").toString();
        QuickTesting::click(inside(row, u"participantName"_s));
        QCOMPARE(details.size(), 1);
        QCOMPARE(details.first(), (QVariantList{id, false}));
        // The name opened the details panel; it goes before the row's menu is asked for.
        QPointer<QObject> detailsPanel = find(m_window, u"participantDetailsPanel"_s);
        QVERIFY(detailsPanel);
        QMetaObject::invokeMethod(detailsPanel, "close");
        QTRY_VERIFY(!detailsPanel);

        const QPoint onRow = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::RightButton, {}, onRow);
        QObject *menu = find(m_window, u"rowMenu"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        QuickTesting::click(item(u"editLabelEntry"_s));
        QTRY_COMPARE(labels.size(), 1);
        QCOMPARE(labels.first().value(0).toString(), id);
        QCOMPARE(labels.first().value(1).toString(), row->property("name").toString());
    }

    // A right click is the row's menu wherever it lands, on the buttons too: it neither checks in,
    // undoes nor reprints.
    void rightClickOpensTheRowMenuOnly_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("target");
        QTest::newRow("check-in button of an absent person") << false << u"checkinButton"_s;
        QTest::newRow("undo button of a present person") << true << u"checkinButton"_s;
        QTest::newRow("reprint button of a present person") << true << u"reprintButton"_s;
        QTest::newRow("name") << false << u"participantName"_s;
        QTest::newRow("ticket number") << true << u"participantChip"_s;
    }

    void rightClickOpensTheRowMenuOnly()
    {
        QFETCH(bool, present);
        QFETCH(QString, target);
        QQuickItem *row = rowWhere(present);
        QVERIFY(row);
        QQuickItem *control = inside(row, target);
        QVERIFY(control && control->isVisible() && control->isEnabled());
        const QPoint at = control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::RightButton, {}, at);
        QObject *menu = find(m_window, u"rowMenu"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menu->property("participationId").toString(), row->property("participationId").toString());
        QCOMPARE(operationCalls(), QStringList{});
        QCOMPARE(calls(m_printing), QVariantList{});
        QVERIFY(!row->property("busy").toBool());
        QVERIFY(!find(m_window, u"participantDetailsPanel"_s));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!menu->property("visible").toBool());

        // The left button still does what the control is for.
        QuickTesting::click(control);
        if (target == u"checkinButton"_s)
            QCOMPARE(operationCalls().size(), 1);
        else if (target == u"reprintButton"_s)
            QCOMPARE(calls(m_printing).size(), 1);
        else if (target == u"participantName"_s)
            QTRY_VERIFY(find(m_window, u"participantDetailsPanel"_s));
    }

    // The panel opened from a name: against the right edge, as tall as the window, with the blocks of
    // a pending ticket holder; the close button and a click beside it both close it.
    void nameOpensTheDetailsPanel()
    {
        QQuickItem *row = rowWhere(false);
        QVERIFY(row);
        const QString name = row->property("name").toString();
        QuickTesting::click(inside(row, u"participantName"_s));
        QObject *panel = find(m_window, u"participantDetailsPanel"_s);
        QVERIFY(panel);
        QTRY_VERIFY(panel->property("opened").toBool());
        QCOMPARE(panel->property("width").toReal(), 450.0);
        QCOMPARE(panel->property("height").toReal(), qreal(m_window->height()));
        QCOMPARE(panel->property("x").toReal(), qreal(m_window->width() - 450));
        QCOMPARE(item(u"detailsTitle"_s)->property("text").toString(), u"Detalhes dos participantes"_s);
        QTRY_VERIFY(item(u"detailsView"_s));
        QCOMPARE(item(u"detailsName"_s)->property("text").toString(), name);
        QCOMPARE(item(u"checkinStatus"_s)->property("text").toString(), u"Check-in pendente"_s);
        QCOMPARE(item(u"detailsCheckinButton"_s)->property("text").toString(), u"Fazer check-in"_s);
        QCOMPARE(item(u"detailsCheckinButton"_s)->size(), QSizeF(370, 48));
        // Only the left button checks in: a right click leaves the panel as it was.
        QQuickItem *wide = item(u"detailsCheckinButton"_s);
        QTest::mouseClick(m_window, Qt::RightButton, {},
                          wide->mapToScene(QPointF(wide->width() / 2, wide->height() / 2)).toPoint());
        QCOMPARE(find(m_window, u"participantDetailsController"_s)->property("state").toInt(),
                 int(ParticipantDetailsController::Loaded));
        QVERIFY(panel->property("opened").toBool());
        QVERIFY(item(u"ticketNumbers"_s)->isVisible());
        QVERIFY(!item(u"checkinDetailsCard"_s)->isVisible());
        QVERIFY(!item(u"guestsCard"_s)->isVisible());
        QVERIFY(!item(u"labelButtons"_s)->isVisible()); // printing is off

        // The form view, its title and the way back.
        QuickTesting::click(item(u"formInfoLink"_s));
        QTRY_COMPARE(item(u"detailsTitle"_s)->property("text").toString(), u"Informações do formulário"_s);
        QVERIFY(item(u"detailsBackButton"_s)->isVisible());
        QVERIFY(!item(u"detailsCloseButton"_s)->isVisible());
        QuickTesting::click(item(u"detailsBackButton"_s));
        QTRY_COMPARE(item(u"detailsTitle"_s)->property("text").toString(), u"Detalhes dos participantes"_s);

        QPointer<QObject> closing(panel);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(40, m_window->height() / 2));
        QTRY_VERIFY(!closing);
        QVERIFY(!find(m_window, u"participantDetailsPanel"_s));

        // Opened again: the start view, and the close button closes it.
        QuickTesting::click(inside(rowWhere(false), u"participantName"_s));
        QTRY_VERIFY(item(u"detailsCloseButton"_s) && item(u"detailsCloseButton"_s)->isVisible());
        closing = find(m_window, u"participantDetailsPanel"_s);
        QuickTesting::click(item(u"detailsCloseButton"_s));
        QTRY_VERIFY(!closing);
    }

    // With printing on, the panel's reprint carries the panel's own label texts, not the list's.
    void reprintFromTheDetailsPanel()
    {
        QQuickItem *row = rowWhere(true);
        QVERIFY(row);
        const QString id = row->property("participationId").toString();
        const QVariant listTexts = QVariantList{u"da lista"_s, QVariant(), QVariant()};
        QVERIFY(QMetaObject::invokeMethod(item(u"participantsPanel"_s), "setLabelOverrides", Q_ARG(QVariant, id),
                                          Q_ARG(QVariant, listTexts)));
        QuickTesting::click(inside(row, u"participantName"_s));
        // The reprint waits for the details to say the person is in.
        QTRY_VERIFY(item(u"detailsReprintButton"_s) && item(u"labelButtons"_s)->isVisible()
                    && item(u"detailsReprintButton"_s)->isEnabled());
        // The label buttons are at the foot of the view, which scrolls.
        QQuickItem *view = item(u"detailsView"_s);
        const auto scrollToFoot = [&] {
            view->setProperty("contentY", view->property("contentHeight").toReal() - view->height());
        };
        scrollToFoot();

        // "Editar Etiqueta" opens the label editor with the panel's texts (none yet); the saved texts
        // are trimmed, and an empty one stays no override.
        QuickTesting::click(item(u"editLabelButton"_s));
        QQuickItem *editor = nullptr;
        const auto openedEditor = [&]() -> QQuickItem * {
            for (QObject *dialog : QuickTesting::findAll(m_window, u"labelEditorDialog"_s)) {
                if (dialog->property("opened").toBool())
                    return qvariant_cast<QQuickItem *>(dialog->property("contentItem"));
            }
            return nullptr;
        };
        QTRY_VERIFY((editor = openedEditor()));
        for (int field = 1; field <= 3; ++field)
            QCOMPARE(find(editor, u"labelEditorField%1"_s.arg(field))->property("text").toString(), QString());
        auto *second = find<QQuickItem>(editor, u"labelEditorField2"_s);
        second->forceActiveFocus();
        QTRY_VERIFY(second->hasActiveFocus());
        for (const QChar c : u"  do painel "_s)
            QTest::keyClick(m_window, c.toLatin1());
        // A text field over the page keeps what the operator types into it.
        QCOMPARE(find(m_window, u"keyboardCapture"_s)->property("buffer").toString(), QString());
        QuickTesting::click(find<QQuickItem>(editor, u"labelEditorSave"_s));
        QTRY_VERIFY(!openedEditor());
        scrollToFoot();
        QQuickItem *reprint = item(u"detailsReprintButton"_s);
        QVERIFY(reprint->isEnabled());
        QVERIFY(reprint->mapToScene(QPointF(0, reprint->height())).y() <= m_window->height());
        QuickTesting::click(reprint);
        const QVariantList call = calls(m_printing).value(0).toList();
        QCOMPARE(call.value(0).toString(), id);
        QCOMPARE(describeList(call.value(2).toList()), u"[null,do painel,null]"_s);
    }
};

QTEST_MAIN(EventPageTest)
#include "eventpagetest.moc"
