/*
 * Calls Dialogs and checks what then appears in the loaded root window: result alerts, passing
 * notices and the two-button dialog. The table tests for bodyText and spokenText look only at
 * returned strings and open nothing. The others call the singleton, wait for the popup to turn up
 * by name in the window, check it, and wait for it to go. The engine, the window and the singleton
 * are shared by all tests, so a popup left open by one would be counted by the next.
 */
#include "ui/dialogs.h"
#include "orvoqml.h"
#include "quicktesting.h"
#include "testenvironment.h"

#include <QQuickItem>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// There is no init() or cleanup() here: each test that opens something ends by waiting until it
// has closed or gone.
class DialogsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Borrowed from m_engine, which has to outlive every use of it; set once in initTestCase().
    QQuickWindow *m_window = nullptr;

    int openAlerts() const
    {
        int count = 0;
        // Being found is not enough: an alert whose opened property is false, such as one on its
        // way out, does not count.
        for (QObject *alert : QuickTesting::findAll(m_window, u"resultAlert"_s))
            count += alert->property("opened").toBool() ? 1 : 0;
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_engine = QuickTesting::loadRoot();
        m_window = QuickTesting::rootWindow(*m_engine);
        QVERIFY(m_window);
        // Clicks, layout and grabWindow() in the later tests need a window that is really on show.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void bodyText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        // Brackets go only as a pair around the whole text. One with no partner at the end stays,
        // and so do those in the middle, as the next two rows show.
        QTest::newRow("brackets stripped") << u"[Ingresso já utilizado]"_s << u"Ingresso já utilizado"_s;
        QTest::newRow("only leading bracket") << u"[Aviso sem fim"_s << u"[Aviso sem fim"_s;
        QTest::newRow("brackets inside kept") << u"Falha [3] no item"_s << u"Falha [3] no item"_s;
        QTest::newRow("plain") << u"Check-in realizado"_s << u"Check-in realizado"_s;
    }

    void bodyText()
    {
        QFETCH(QString, body);
        QFETCH(QString, shown);
        QCOMPARE(Dialogs::alertBodyText(body), shown);
    }

    // What a screen reader is told of a message: the spoken text when one was given, else what the
    // operator sees, title first, an alert's body without its brackets.
    void spokenText_data()
    {
        QTest::addColumn<OperatorMessage>("message");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<bool>("notice");
        QTest::newRow("notice with whose it was") << OperatorMessage::success(
            u"Check-in realizado com sucesso!"_s, u"Check-in de Ana realizado com sucesso!"_s)
                                                  << u"Check-in de Ana realizado com sucesso!"_s << true;
        // With no spoken text given, the visible text is what is spoken.
        QTest::newRow("notice alone") << OperatorMessage::warning(u"Sem impressora"_s) << u"Sem impressora"_s << true;
        // The parts are joined in the order title, name, body. "Ana" gains a full stop, "Atenção!"
        // keeps its own mark, and the body loses its brackets, giving "Atenção! Ana. Ingresso
        // inválido."
        QTest::newRow("alert") << OperatorMessage::alert(Dialogs::OrvoDialogIcon::Warning, u"[Ingresso inválido.]"_s,
                                                         u"Atenção!"_s, u"Ana"_s)
                               << u"Atenção! Ana. Ingresso inválido."_s << false;
    }

    void spokenText()
    {
        QFETCH(OperatorMessage, message);
        QFETCH(QString, spoken);
        QFETCH(bool, notice);
        QCOMPARE(message.spoken(), spoken);
        QCOMPARE(message.isNotice(), notice);
    }

    void resultAlertIsAloneAndClosesItself()
    {
        Dialogs *dialogs = Dialogs::instance();
        // The return value says whether the alert was shown; nothing is open yet, so it has to be
        // true.
        QVERIFY(dialogs->showResultAlert(Dialogs::OrvoDialogIcon::Error, u"[Evento errado]"_s, u"Atenção"_s));
        QTRY_COMPARE(openAlerts(), 1);
        QCOMPARE(QuickTesting::find(m_window, u"resultAlertBody"_s)->property("text").toString(), u"Evento errado"_s);
        QCOMPARE(QuickTesting::find(m_window, u"resultAlertTitle"_s)->property("text").toString(), u"Atenção"_s);

        // A second result while the first is open is not shown.
        QVERIFY(!dialogs->showResultAlert(Dialogs::OrvoDialogIcon::Success, u"outro"_s));
        // The count is already 1, so a retrying check would pass at once. The fixed wait gives a
        // wrongly accepted second alert time to appear.
        QTest::qWait(100);
        QCOMPARE(openAlerts(), 1);
        QVERIFY(dialogs->resultAlertShown());

        // A click outside does not close it; the 5-second timer does.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(5, m_window->height() - 5));
        QTest::qWait(100);
        QCOMPARE(openAlerts(), 1);
        // The limit leaves two seconds beyond the alert's own five.
        QTRY_VERIFY_WITH_TIMEOUT(!dialogs->resultAlertShown(), 7000);
        QTRY_COMPARE(openAlerts(), 0);

        // Once the first alert has gone a new one is accepted again, so the refusal lasts only
        // while one is open.
        QVERIFY(dialogs->showResultAlert(Dialogs::OrvoDialogIcon::Warning, u"de novo"_s));
        QTRY_COMPARE(openAlerts(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!dialogs->resultAlertShown(), 7000);
    }

    void successNoticesOverlapAndGoAway()
    {
        Dialogs::instance()->showSuccessNotice(u"Check-in realizado com sucesso!"_s);
        Dialogs::instance()->showSuccessNotice(u"Outro aviso"_s);
        // Unlike result alerts, notices do not refuse each other: both exist at the same time.
        QTRY_COMPARE(QuickTesting::findAll(m_window, u"successNotice"_s).size(), 2);
        QCOMPARE(QuickTesting::find(m_window, u"successNoticeText"_s)->property("text").toString(),
                 u"Check-in realizado com sucesso!"_s);
        // Nothing here closes the notices; they have to remove themselves.
        QTRY_COMPARE_WITH_TIMEOUT(QuickTesting::findAll(m_window, u"successNotice"_s).size(), 0, 5000);
    }

    // Notices keep off the top of the window (the account chip, the event page's status) and to the
    // left of a panel open at the right edge, for as long as it is open.
    void noticesStandClearOfTheTopAndASidePanel()
    {
        // A bare QObject is enough to play the panel, since the edge is held for as long as the
        // object lives.
        auto panel = std::make_unique<QObject>();
        Dialogs::instance()->takeRightEdge(panel.get(), 450);
        QCOMPARE(Dialogs::instance()->rightEdgeTaken(), 450);
        Dialogs::instance()->showWarningNotice(u"Etiqueta não impressa: nenhuma impressora padrão disponível."_s);
        QQuickItem *notice = nullptr;
        // The assignment sits inside the condition so that each retry looks the notice up again.
        QTRY_VERIFY((notice = QuickTesting::find<QQuickItem>(m_window, u"warningNotice"_s)));
        const auto shown = [&] { return notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height())); };
        // The notice's right edge stands 24 px from the panel: in a window 1366 wide that is 1366
        // - 450 - 24 = 892.
        QTRY_COMPARE(notice->property("x").toReal() + notice->width(), m_window->width() - 450.0 - 24);
        QVERIFY2(shown().top() > m_window->height() / 2, qPrintable(QString::number(shown().top())));

        // A panel that goes away gives its edge back.
        panel.reset();
        // The edge is released as soon as the object is destroyed, hence no retry here. The notice
        // may take a moment to move, so the next check does retry.
        QCOMPARE(Dialogs::instance()->rightEdgeTaken(), 0);
        QTRY_COMPARE(notice->property("x").toReal() + notice->width(), m_window->width() - 24.0);
        QTRY_COMPARE_WITH_TIMEOUT(QuickTesting::findAll(m_window, u"warningNotice"_s).size(), 0, 15000);
    }

    void twoButtonDialogClosesThenRunsTheAction()
    {
        int first = 0;
        int second = 0;
        // Starts true so that the final check passes only if the action ran and found the dialog
        // closed.
        bool dialogOpenDuringAction = true;
        Dialogs::TwoButtonOptions options;
        options.title = u"Desfazer check-in?"_s;
        options.message = u"Deseja desfazer o check-in de Ana Souza?"_s;
        options.highlight = u"Ana Souza"_s;
        Dialogs::instance()->showTwoButtonDialog(options,
                                                 {u"Sim"_s,
                                                  [&] {
                                                      ++first;
                                                      QObject *dialog =
                                                          QuickTesting::find(m_window, u"twoButtonDialog"_s);
                                                      // A dialog that no longer exists counts as closed
                                                      // too.
                                                      dialogOpenDuringAction =
                                                          dialog && dialog->property("opened").toBool();
                                                  },
                                                  QColor(u"#004ED2"_s), Qt::white},
                                                 {u"Não"_s, [&] { ++second; }, Qt::white, Qt::black});

        QObject *dialog = nullptr;
        QTRY_VERIFY((dialog = QuickTesting::find(m_window, u"twoButtonDialog"_s))
                    && dialog->property("opened").toBool());
        const QString message = QuickTesting::find(m_window, u"twoButtonMessage"_s)->property("text").toString();
        QCOMPARE(message, u"Deseja desfazer o check-in de ?<b>Ana Souza</b>"_s);

        auto *button = QuickTesting::find<QQuickItem>(m_window, u"twoButtonFirst"_s);
        QTRY_VERIFY(button && button->width() > 0);
        // Waits until the enter transition, if there is one, has stopped: a dialog still being
        // animated could be grabbed with other colours or in another place.
        QTRY_VERIFY(!dialog->property("enter").value<QObject *>()
                    || !dialog->property("enter").value<QObject *>()->property("running").toBool());

        // The coloured first button fills its half but leaves the dialog's rounded lower-left corner
        // to whatever lies behind the dialog.
        const QImage drawn = m_window->grabWindow();
        const QPointF lowerLeft = button->mapToScene(QPointF(0, button->height()));
        const QColor blue(u"#004ED2"_s);
        // Allows each channel to be off by up to 11. For #004ED2 (0, 78, 210) that accepts green
        // from 67 to 89 and blue from 199 to 221.
        const auto isBlue = [&](QPointF at) {
            const QColor pixel = drawn.pixelColor(at.toPoint());
            return qAbs(pixel.red() - blue.red()) < 12 && qAbs(pixel.green() - blue.green()) < 12
                && qAbs(pixel.blue() - blue.blue()) < 12;
        };
        // The first point is well inside the button, 20 px in and 24 px up. The second is 1 px in
        // and 2 px up, within the part the rounded corner cuts away.
        QVERIFY(isBlue(lowerLeft + QPointF(20, -24)));
        QVERIFY(!isBlue(lowerLeft + QPointF(1, -2)));

        QuickTesting::click(button);
        QTRY_COMPARE(first, 1);
        QCOMPARE(second, 0);
        QVERIFY(!dialogOpenDuringAction);
        // The dialog has to be gone from the window, not just closed, or the next test would find
        // this one by the same name.
        QTRY_VERIFY(!QuickTesting::find(m_window, u"twoButtonDialog"_s));
    }

    // A dialog with room to spare keeps its buttons on its lower edge and across its whole width, and
    // a line break in the message stays one. A name that runs on for pages keeps the dialog at the size
    // asked for: the message is cut above the buttons.
    void twoButtonDialogButtonsSitOnItsLowerEdge_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("highlight");
        QTest::newRow("as tall as its content") << 170 << QString();
        QTest::newRow("room to spare") << 320 << QString();
        // 10 characters plus 666 times 15 make the 10 000, and the question mark follows.
        QTest::newRow("a name of 10 000 characters")
            << 170 << u"Maria Inês"_s + u" de Albuquerque"_s.repeated(666) + u"?"_s;
    }

    void twoButtonDialogButtonsSitOnItsLowerEdge()
    {
        QFETCH(int, height);
        QFETCH(QString, highlight);
        Dialogs::TwoButtonOptions options;
        options.title = u"Encerrar conta"_s;
        options.message = u"Primeira linha.\nSegunda linha."_s;
        options.highlight = highlight;
        options.height = height;
        Dialogs::instance()->showTwoButtonDialog(options, {u"Sim"_s, [] {}, QColor(u"#004ED2"_s), Qt::white},
                                                 {u"Não"_s, [] {}, Qt::white, Qt::black});
        QQuickItem *dialogItem = nullptr;
        QObject *dialog = nullptr;
        QTRY_VERIFY((dialog = QuickTesting::find(m_window, u"twoButtonDialog"_s))
                    && dialog->property("opened").toBool());
        // The dialog is a popup, not an item, so its box is measured on its content item.
        dialogItem = qvariant_cast<QQuickItem *>(dialog->property("contentItem"));
        QVERIFY(dialogItem);
        auto *first = QuickTesting::find<QQuickItem>(m_window, u"twoButtonFirst"_s);
        auto *second = QuickTesting::find<QQuickItem>(m_window, u"twoButtonSecond"_s);
        auto *messageItem = QuickTesting::find<QQuickItem>(m_window, u"twoButtonMessage"_s);
        // Sizes are zero until the layout has run, and the rectangles below are read only once.
        QTRY_VERIFY(first->width() > 0 && second->width() > 0);
        // The items may have different parents, so all four rectangles are taken in scene
        // coordinates before they are compared.
        const QRectF box = dialogItem->mapRectToScene(QRectF(0, 0, dialogItem->width(), dialogItem->height()));
        const QRectF one = first->mapRectToScene(QRectF(0, 0, first->width(), first->height()));
        const QRectF two = second->mapRectToScene(QRectF(0, 0, second->width(), second->height()));
        const QRectF message = messageItem->mapRectToScene(QRectF(0, 0, messageItem->width(), messageItem->height()));
        // The requested height holds in every row, the long name included. With 320 the buttons
        // start 272 px below the top edge, since they stay 48 high at the bottom.
        QCOMPARE(box.size(), QSizeF(426, height));
        QCOMPARE(one.height(), 48.0);
        QCOMPARE(one.bottom(), box.bottom());
        QCOMPARE(two.bottom(), box.bottom());
        QCOMPARE(one.left(), box.left());
        QCOMPARE(two.right(), box.right());
        QVERIFY2(message.bottom() <= one.top() && message.right() <= box.right(),
                 qPrintable(u"the message reaches %1, %2"_s.arg(message.right()).arg(message.bottom())));
        // Only the row with the long name may cut the message; the two short ones must show it
        // whole.
        QVERIFY(messageItem->property("truncated").toBool() == !highlight.isEmpty());
        if (highlight.isEmpty()) {
            const QString text = messageItem->property("text").toString();
            // The line break reaches the text item as a <br> tag, not as a newline character.
            QCOMPARE(text, u"Primeira linha.<br>Segunda linha."_s);
        }
        // Closes the dialog without pressing either button, then waits for it to go so that the
        // next row finds only its own.
        QMetaObject::invokeMethod(dialog, "close");
        QTRY_VERIFY(!QuickTesting::find(m_window, u"twoButtonDialog"_s));
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogstest.moc"
