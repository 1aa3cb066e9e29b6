/*
 * Drives the real dialog with simulated clicks, keys and wheel turns, and checks it against the
 * preferences store. A test first writes raw values into the store, then opens the dialog from the
 * signed-in home page and compares the controls with the expected labels. After leaving the dialog
 * it reads the store again to see what was or wasn't written. Settings, controls and expectations
 * travel as string lists that share one order, the one in storedKeys(). The store has to be filled
 * before the dialog opens, and read only once the dialog has gone.
 */
#include "backendemulator.h"
#include "backendsetup.h"
#include "core/storage/preferencekeys.h"
#include "core/storage/preferencesstore.h"
#include "emulatortest.h"
#include "quicktesting.h"
#include "testenvironment.h"
#include "ui/navigator.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace Qt::StringLiterals;
using QuickTesting::find;

// The print settings dialog, reached through the account menu's "Configurações": what it reads back
// from the stored settings and exactly what "Salvar" stores.
class PrintSettingsTest : public EmulatorTest
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Filled by showScreen() together with the engine, and nulled in cleanup() so that no window
    // pointer outlives its engine.
    QQuickWindow *m_window = nullptr;

    // The position in this list is the contract between store(), stored(), shown() and the data
    // rows: two check boxes, three label fields, then the sounds. Moving a key means moving it in
    // all of them.
    static const QStringList &storedKeys()
    {
        static const QStringList keys{PreferenceKeys::PrintCheckin, PreferenceKeys::PrinterModel,
                                      PreferenceKeys::LabelField1,  PreferenceKeys::LabelField2,
                                      PreferenceKeys::LabelField3,  PreferenceKeys::CheckinSounds};
        return keys;
    }

    // Looks the item up on each call, so a QTRY_ macro that repeats the expression also finds
    // items created while it waits.
    QQuickItem *item(const QString &name) { return find<QQuickItem>(m_window, name); }
    QObject *dialog() { return find(m_window, u"printSettingsDialog"_s); }
    bool dialogOpen() { return dialog() && dialog()->property("opened").toBool(); }
    // Not the opposite of dialogOpen(): while a popup is closing, "opened" is already false but
    // "visible" still true. Both return false when the dialog isn't found.
    bool dialogGone() { return dialog() && !dialog()->property("visible").toBool(); }

    // A null string removes its key, while an empty but non-null one is stored as a value. Keys
    // beyond the end of a shorter list keep what they had.
    static void store(const QStringList &values)
    {
        PreferencesStore &store = PreferencesStore::instance();
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (values.at(i).isNull())
                store.remove(storedKeys().at(i));
            else
                store.setValue(storedKeys().at(i), values.at(i));
        }
    }

    // The marker keeps a missing key apart from one that holds an empty text.
    static QStringList stored()
    {
        QStringList values;
        for (const QString &key : storedKeys())
            values.append(PreferencesStore::instance().value(key).value_or(u"<absent>"_s));
        return values;
    }

    // Fields are read as the label on display, not the stored key: "email" in the store appears
    // here as "E-mail". The items are used unchecked, so the dialog must exist.
    QStringList shown()
    {
        QStringList values{item(u"printCheckinBox"_s)->property("checked").toBool() ? u"checked"_s : u"cleared"_s,
                           item(u"argoxBox"_s)->property("checked").toBool() ? u"checked"_s : u"cleared"_s};
        for (int field = 1; field <= 3; ++field)
            values.append(item(u"fieldChooser%1"_s.arg(field))->property("displayText").toString());
        values.append(item(u"checkinSoundsBox"_s)->property("checked").toBool() ? u"checked"_s : u"cleared"_s);
        return values;
    }

    // Each click waits for the popup before it to be fully open, since an entry can't be relied on
    // to take a click during the opening transition.
    void openSettings()
    {
        QTRY_VERIFY(item(u"accountChip"_s) && item(u"accountChip"_s)->isVisible());
        QuickTesting::click(item(u"accountChip"_s));
        QObject *menu = find(m_window, u"accountMenu"_s);
        QTRY_VERIFY(menu->property("opened").toBool());
        QuickTesting::click(item(u"settingsEntry"_s));
        QTRY_VERIFY(dialogOpen());
        // "Configurações" closes the menu behind the dialog.
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

private Q_SLOTS:
    void initTestCase() { startEmulator(); }

    // Runs before every test function and every data row, so each gets its own engine and window.
    void init()
    {
        startSignedIn();
        QVERIFY(QuickTesting::showScreen(m_engine, m_window, Navigator::HomePage));
    }

    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
    }

    // Saving writes all six keys, even untouched ones: in "first use" nothing is stored
    // beforehand, yet "false", "vazio" and "true" are there afterwards.
    void readsBackAndSaves_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("expectedShown");
        QTest::addColumn<QStringList>("expectedSaved");

        // Default-constructed, therefore null, which store() turns into a removal.
        const QString absent;
        // The sounds (last) are on unless stored as exactly "false".
        QTest::newRow("first use") << QStringList{absent, absent, absent, absent, absent, absent}
                                   << QStringList{u"cleared"_s, u"cleared"_s, u"Vazio"_s,
                                                  u"Vazio"_s,   u"Vazio"_s,   u"checked"_s}
                                   << QStringList{u"false"_s, u"false"_s, u"vazio"_s,
                                                  u"vazio"_s, u"vazio"_s, u"true"_s};
        QTest::newRow("switched on, chosen fields")
            << QStringList{u"true"_s, u"true"_s, u"email"_s, u"participanChannelName"_s, u"textoPadrao"_s, u"true"_s}
            << QStringList{u"checked"_s,          u"checked"_s,         u"E-mail"_s,
                           u"Nome do ingresso"_s, u"Cidade + Estado"_s, u"checked"_s}
            << QStringList{u"true"_s, u"true"_s, u"email"_s, u"participanChannelName"_s, u"textoPadrao"_s, u"true"_s};
        QTest::newRow("sounds switched off")
            << QStringList{absent, absent, absent, absent, absent, u"false"_s}
            << QStringList{u"cleared"_s, u"cleared"_s, u"Vazio"_s, u"Vazio"_s, u"Vazio"_s, u"cleared"_s}
            << QStringList{u"false"_s, u"false"_s, u"vazio"_s, u"vazio"_s, u"vazio"_s, u"false"_s};
        // Only the exact lower-case text switches a box on; a key no longer offered reads as "vazio".
        QTest::newRow("capitals and an unknown key")
            << QStringList{u"TRUE"_s, u"True"_s, u"participantCompany"_s, u"vazio"_s, u""_s, u"FALSE"_s}
            << QStringList{u"cleared"_s, u"cleared"_s, u"Vazio"_s, u"Vazio"_s, u"Vazio"_s, u"checked"_s}
            << QStringList{u"false"_s, u"false"_s, u"vazio"_s, u"vazio"_s, u"vazio"_s, u"true"_s};
    }

    void readsBackAndSaves()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, expectedShown);
        QFETCH(QStringList, expectedSaved);

        // The home page is already loaded by now, so the expected values can appear only if the
        // dialog picks up settings changed after that.
        store(before);
        openSettings();
        // The content item's parent is the popup's own item, whose size includes padding, header
        // and footer.
        auto *box = qvariant_cast<QQuickItem *>(dialog()->property("contentItem"))->parentItem();
        QCOMPARE(box->size(), QSizeF(426, 638));
        QCOMPARE(box->mapToScene(QPointF(box->width() / 2, box->height() / 2)),
                 QPointF(m_window->width() / 2.0, m_window->height() / 2.0));
        QCOMPARE(shown(), expectedShown);
        // "Cancelar" and "Salvar" share the foot of the dialog equally.
        QCOMPARE(item(u"printSettingsCancel"_s)->width(), item(u"printSettingsSave"_s)->width());

        QuickTesting::click(item(u"printSettingsSave"_s));
        QTRY_VERIFY(dialogGone());
        QCOMPARE(stored(), expectedSaved);
    }

    void choicesChangeNothingUntilSaved()
    {
        // The null last value leaves the sounds key absent, so leaving without saving must not
        // write even the default "true".
        store({u"false"_s, u"false"_s, u"name"_s, u"vazio"_s, u"vazio"_s, QString()});
        openSettings();
        QCOMPARE(item(u"printCheckinHelp"_s)->property("tip").toString(),
                 u"Quando habilitado, o layout padrão será defindo para impressora Brother QL-810W, \n com "
                 "dimensões de 29 mm x 90,3 mm e impressão na vertical"_s);
        QQuickItem *chooser = item(u"fieldChooser3"_s);
        const QStringList offered = chooser->property("model").toStringList();
        QCOMPARE(offered,
                 (QStringList{u"Vazio"_s, u"Nome"_s, u"E-mail"_s, u"RG"_s, u"CPF"_s, u"CNPJ"_s, u"Telefone"_s,
                              u"Data de Nascimento"_s, u"Endereço"_s, u"Cidade"_s, u"Estado"_s,
                              u"E-mail do Comprador"_s, u"Nome do ingresso"_s, u"Cidade + Estado"_s}));

        // Pick the last entry with the keyboard, tick both boxes, then leave in the three ways that
        // store nothing.
        const auto change = [&] {
            // Fourteen presses start from "Vazio" at index 0, and the last entry is index 13; the
            // extra press shows that the choice stops at the end instead of wrapping. The clicks
            // below toggle, so the result holds only when the dialog starts from the stored state.
            chooser->forceActiveFocus();
            for (int i = 0; i < offered.size(); ++i)
                QTest::keyClick(m_window, Qt::Key_Down);
            QuickTesting::click(item(u"printCheckinBox"_s));
            QuickTesting::click(item(u"argoxBox"_s));
            QuickTesting::click(item(u"checkinSoundsBox"_s));
            QCOMPARE(
                shown(),
                (QStringList{u"checked"_s, u"checked"_s, u"Nome"_s, u"Vazio"_s, u"Cidade + Estado"_s, u"cleared"_s}));
        };
        const QStringList before = stored();
        for (const QString &leave : {u"printSettingsCancel"_s, u"printSettingsClose"_s, u"escape"_s}) {
            change();
            if (leave == u"escape"_s)
                QTest::keyClick(m_window, Qt::Key_Escape);
            else
                QuickTesting::click(item(leave));
            QTRY_VERIFY(dialogGone());
            QCOMPARE(stored(), before);
            // Reopening proves the abandoned choices were dropped, and gives the next round, or
            // the final save, an open dialog in its starting state.
            openSettings();
            QCOMPARE(shown(),
                     (QStringList{u"cleared"_s, u"cleared"_s, u"Nome"_s, u"Vazio"_s, u"Vazio"_s, u"checked"_s}));
        }

        change();
        QuickTesting::click(item(u"printSettingsSave"_s));
        QTRY_VERIFY(dialogGone());
        QCOMPARE(stored(), (QStringList{u"true"_s, u"true"_s, u"name"_s, u"vazio"_s, u"textoPadrao"_s, u"false"_s}));
    }

    // A chooser's list opens scrolled to the current choice; the wheel takes it up to "Vazio" and back
    // down, and changes nothing chosen.
    void theWheelScrollsAChoosersList()
    {
        // The last entry is chosen so that the list has to open scrolled down.
        store({u"false"_s, u"false"_s, u"vazio"_s, u"vazio"_s, u"textoPadrao"_s, QString()});
        openSettings();
        QQuickItem *chooser = item(u"fieldChooser3"_s);
        QCOMPARE(chooser->property("displayText").toString(), u"Cidade + Estado"_s);
        QuickTesting::click(chooser);
        QObject *popup = chooser->property("popup").value<QObject *>();
        QTRY_VERIFY(popup->property("opened").toBool());
        auto *list = find<QQuickItem>(popup, u"choiceList"_s);
        QVERIFY(list);
        // A list view's origin can move away from zero, so the distance from it is measured; 0
        // means the very top.
        const auto top = [&] { return list->property("contentY").toReal() - list->property("originY").toReal(); };
        // "Vazio" is out of sight: the list shows its end.
        QTRY_VERIFY(top() > 0);
        // A row far out of view may have no item at all, which counts as not shown, as does a row
        // only partly inside the list.
        const auto shows = [&](int index) {
            QQuickItem *option = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, option), Q_ARG(int, index));
            if (!option)
                return false;
            const QRectF inList = option->mapRectToItem(list, QRectF(0, 0, option->width(), option->height()));
            return inList.top() >= 0 && inList.bottom() <= list->height();
        };
        QVERIFY(!shows(0));

        // One notch is 120 units of angle delta; positive turns scroll up, negative ones down.
        const auto wheel = [&](int notches) {
            const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
            QWheelEvent event(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window, &event);
        };
        const qreal opened = top();
        wheel(1);
        QTRY_VERIFY(top() < opened);
        // Stops at the top or after ten more notches, so a list that doesn't move fails the
        // comparison below instead of looping forever.
        for (int notch = 0; notch < 10 && top() > 0; ++notch)
            wheel(1);
        QTRY_COMPARE(top(), 0.0);
        QVERIFY(shows(0) && shows(1)); // "Vazio" and "Nome"
        // A single event of -1200 units, not ten separate ones.
        wheel(-10);
        QTRY_VERIFY(top() > 0);
        QVERIFY(shows(offeredCount() - 1));
        QVERIFY(popup->property("opened").toBool());
        QCOMPARE(chooser->property("displayText").toString(), u"Cidade + Estado"_s);
    }

    // Not run as a test although it stands among the slots, because Qt Test runs only those that
    // return void.
    int offeredCount() { return item(u"fieldChooser3"_s)->property("count").toInt(); }
};

// The moc output is included below because the Q_OBJECT class is defined in this source file
// rather than in a header.
QTEST_MAIN(PrintSettingsTest)
#include "printsettingstest.moc"
