#include "orvoqml.h"
#include "quicktesting.h"
#include "testenvironment.h"
#include "ui/navigator.h"
#include "ui/secretfieldaccessible.h"

#include <QAccessible>
#include <QTest>

using namespace Qt::StringLiterals;
using QuickTesting::find;

namespace {

// What reached the platform's accessibility bridge: each event's type and its texts.
struct Heard
{
    QAccessible::Event type;
    QString removed;
    QString inserted;
};

QList<Heard> &heard()
{
    static QList<Heard> events;
    return events;
}

// Stands where the platform's bridge would: the last handler an event passes through.
void bridge(QAccessibleEvent *event)
{
    Heard record{event->type(), {}, {}};
    if (event->type() == QAccessible::TextInserted)
        record.inserted = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
    else if (event->type() == QAccessible::TextRemoved)
        record.removed = static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved();
    else if (event->type() == QAccessible::TextUpdated) {
        record.removed = static_cast<QAccessibleTextUpdateEvent *>(event)->textRemoved();
        record.inserted = static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
    }
    heard().append(record);
}

const QString Typed = u"MinhaSenha#2024"_s;
const QString Dots = QString(Typed.size(), QChar(0x25CF));

} // namespace

// The password fields as a screen reader reads them: a password field with its name, whose text is
// mask characters whether the eye shows the password on the screen or not; and the text events a
// secret field sends carry mask characters only.
class SecretFieldTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // The recording bridge first: the masking installed at start passes what it lets through to it.
        QAccessible::installUpdateHandler(&bridge);
    }

    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
        heard().clear();
    }

    void aReaderGetsTheNameAndMaskCharacters_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shownInClear");
        const QList<std::tuple<Navigator::Screen, QString, QString>> fields = {
            {Navigator::LoginScreen, u"passwordField"_s, u"Senha"_s},
            {Navigator::ChangePasswordScreen, u"currentPasswordField"_s, u"Senha atual"_s},
            {Navigator::ChangePasswordScreen, u"newPasswordField"_s, u"Nova senha"_s},
            {Navigator::ChangePasswordScreen, u"confirmationField"_s, u"Confirmar nova senha"_s},
        };
        for (const auto &[screen, field, name] : fields) {
            for (const bool shown : {false, true}) {
                QTest::newRow(qPrintable(field + (shown ? u", shown in clear"_s : u", masked"_s)))
                    << int(screen) << field << name << shown;
            }
        }
    }

    void aReaderGetsTheNameAndMaskCharacters()
    {
        QFETCH(int, screen);
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(bool, shownInClear);
        QVERIFY(QuickTesting::showScreen(m_engine, m_window, Navigator::Screen(screen)));
        QQuickItem *input = find<QQuickItem>(m_window, field);
        QVERIFY(input);
        input->setProperty("text", Typed);
        if (shownInClear) {
            input->setProperty("hidden", false);
            QCOMPARE(input->property("echoMode").toInt(), QuickTesting::enumValue(input, "EchoMode", "Normal"));
        }

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(input);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->state().passwordEdit);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QVERIFY(!iface->text(QAccessible::Description).contains(u"Senha#"_s));
        QCOMPARE(iface->text(QAccessible::Value), Dots);
        QAccessibleTextInterface *text = iface->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), Typed.size());
        QCOMPARE(text->text(0, text->characterCount()), Dots);
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(3, QAccessible::LineBoundary, &start, &end), Dots);

        // In its place in the tree: its parent lists it, and its eye button is its child.
        QAccessibleInterface *parent = iface->parent();
        QVERIFY(parent);
        QVERIFY(parent->indexOfChild(iface) >= 0);
        QCOMPARE(iface->childCount(), 1);
        QCOMPARE(iface->child(0)->role(), QAccessible::Button);
        QCOMPARE(iface->child(0)->text(QAccessible::Name), shownInClear ? u"Ocultar senha"_s : u"Mostrar senha"_s);
        QCOMPARE(iface->indexOfChild(iface->child(0)), 0);
    }

    // A field that holds no secret keeps Qt Quick's own interface and shows what was typed.
    void otherFieldsReadAsTyped()
    {
        QVERIFY(QuickTesting::showScreen(m_engine, m_window, Navigator::LoginScreen));
        QQuickItem *email = find<QQuickItem>(m_window, u"emailField"_s);
        QVERIFY(email);
        QVERIFY(!SecretFieldAccessibility::isSecretField(email));
        email->setProperty("text", u"ana@x.com"_s);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(email);
        QVERIFY(iface);
        QVERIFY(!iface->state().passwordEdit);
        QCOMPARE(iface->text(QAccessible::Value), u"ana@x.com"_s);
    }

    // What a secret field tells the bridge about its text changing: as many mask characters.
    void textEventsOfASecretFieldAreMasked()
    {
        QVERIFY(QuickTesting::showScreen(m_engine, m_window, Navigator::ChangePasswordScreen));
        QQuickItem *input = find<QQuickItem>(m_window, u"newPasswordField"_s);
        QVERIFY(input);
        // The handler installed at start, called as Qt calls it (the offscreen platform has no bridge,
        // so Qt itself would not pass events on here).
        const QAccessible::UpdateHandler masking = QAccessible::installUpdateHandler(&bridge);
        QAccessible::installUpdateHandler(masking);
        QVERIFY(masking && masking != &bridge);
        heard().clear();
        QAccessibleTextInsertEvent inserted(input, 0, Typed);
        masking(&inserted);
        QAccessibleTextRemoveEvent removed(input, 0, u"Zq9"_s);
        masking(&removed);
        QAccessibleTextUpdateEvent updated(input, 0, u"Zq9"_s, Typed);
        masking(&updated);
        // Another object's event goes on as it was.
        QObject other;
        QAccessibleTextInsertEvent plain(&other, 0, u"ana@x.com"_s);
        masking(&plain);

        QList<Heard> texts;
        for (const Heard &event : heard()) {
            if (event.type == QAccessible::TextInserted || event.type == QAccessible::TextRemoved
                || event.type == QAccessible::TextUpdated)
                texts.append(event);
        }
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts.at(0).inserted, Dots);
        QCOMPARE(texts.at(1).removed, u"\u25CF\u25CF\u25CF"_s);
        QCOMPARE(texts.at(2).removed, u"\u25CF\u25CF\u25CF"_s);
        QCOMPARE(texts.at(2).inserted, Dots);
        QCOMPARE(texts.at(3).inserted, u"ana@x.com"_s);
    }
};

QTEST_MAIN(SecretFieldTest)
#include "secretfieldtest.moc"
