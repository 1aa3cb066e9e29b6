#pragma once

#include <QCoroTask>

class QDialog;

namespace ModalDialog {

// Opens the dialog and gives its result (QDialog::Accepted or Rejected) once it has finished. Works
// for a dialog that finishes inside open(): the native print dialog of Windows runs its own modal loop
// there and has already reported its end when open() returns. The dialog must outlive the wait.
QCoro::Task<int> open(QDialog *dialog);

} // namespace ModalDialog
