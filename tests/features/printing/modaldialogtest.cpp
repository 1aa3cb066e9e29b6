#include "features/printing/modaldialog.h"
#include "testenvironment.h"

#include <QDialog>
#include <QTest>

#include <optional>

// A dialog that can finish the way the native print dialog of Windows does: modally, inside open(),
// before open() returns. Otherwise it stays open until the test answers it, as Qt's own dialogs do.
class ScriptedDialog : public QDialog
{
public:
    bool finishInsideOpen = false;
    int answer = QDialog::Rejected;

    void setVisible(bool visible) override
    {
        QDialog::setVisible(visible);
        if (visible && finishInsideOpen)
            done(answer);
    }
};

class ModalDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void givesTheDialogsAnswer_data()
    {
        QTest::addColumn<bool>("finishInsideOpen");
        QTest::addColumn<int>("answer");
        QTest::newRow("native dialog, printer chosen") << true << int(QDialog::Accepted);
        QTest::newRow("native dialog, cancelled") << true << int(QDialog::Rejected);
        QTest::newRow("widget dialog, printer chosen") << false << int(QDialog::Accepted);
        QTest::newRow("widget dialog, cancelled") << false << int(QDialog::Rejected);
    }

    void givesTheDialogsAnswer()
    {
        QFETCH(bool, finishInsideOpen);
        QFETCH(int, answer);

        ScriptedDialog dialog;
        dialog.finishInsideOpen = finishInsideOpen;
        dialog.answer = answer;

        std::optional<int> result;
        auto wait = [](QDialog *d, std::optional<int> &out) -> QCoro::Task<> { out = co_await ModalDialog::open(d); };
        QCoro::Task<> waiting = wait(&dialog, result);

        if (!finishInsideOpen) {
            QVERIFY(dialog.isVisible());
            QCoreApplication::processEvents();
            QVERIFY(!result.has_value()); // nothing before the operator answers
            dialog.done(answer);
        }
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, answer);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(ModalDialogTest)
#include "modaldialogtest.moc"
