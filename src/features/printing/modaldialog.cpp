#include "modaldialog.h"

#include <QCoroSignal>
#include <QDialog>

QCoro::Task<int> ModalDialog::open(QDialog *dialog)
{
    // Listening starts before the dialog opens (the task runs up to its first wait at once); the
    // answer is delivered through the event loop either way.
    QCoro::Task<int> finished = qCoro(dialog, &QDialog::finished);
    dialog->open();
    co_return co_await finished;
}
