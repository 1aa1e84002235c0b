/*
 * Runs a dialog through one replaceable hook kept for the whole process; SetModalHook returns the
 * previous hook so that it can be restored.
 */
#include "workspace/pictures/picture_modal.h"

#include <QDialog>
#include <utility>

namespace pictures {

namespace {
TModalHook& Hook() {
  static TModalHook hook;
  return hook;
}
}  // namespace

TModalHook SetModalHook(TModalHook hook) { return std::exchange(Hook(), std::move(hook)); }

int RunModal(QDialog& dialog) {
  if (Hook()) return Hook()(dialog);
  return dialog.exec();
}

}  // namespace pictures
