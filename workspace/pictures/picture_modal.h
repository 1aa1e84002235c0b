#pragma once
// How the picture dialogs are run modally: exec(), or a hook that tests install to drive the
// dialog and answer in place of the user (so no test waits on a modal loop).
#include <functional>

class QDialog;

namespace pictures {

// Answers QDialog::Accepted or QDialog::Rejected for a dialog ready to be shown.
using TModalHook = std::function<int(QDialog& dialog)>;
// Installs the hook (empty: exec()); returns the previous one.
TModalHook SetModalHook(TModalHook hook);
// Runs the dialog through the hook, or exec() without one.
int RunModal(QDialog& dialog);

}  // namespace pictures
