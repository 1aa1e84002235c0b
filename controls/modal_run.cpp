/*
 * Blocks in the dialog's own event loop until it closes.
 */
#include "controls/modal_run.h"

#include <QDialog>

int RunModal(QDialog& dialog) { return dialog.exec(); }
