#pragma once
// How every window of the program is run modally: one place, so that each entry routine
// (create, run modally, free) runs its window the same way.
class QDialog;

// Runs the dialog modally and answers its result (QDialog::Accepted or QDialog::Rejected, or
// what the window ended with through done()).
int RunModal(QDialog& dialog);
