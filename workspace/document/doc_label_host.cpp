/*
 * Pushes and pops the application's wait cursor; Qt stacks override cursors, so each begin needs
 * its matching end.
 */
#include "workspace/document/doc_label_host.h"

#include <QCursor>
#include <QGuiApplication>

void TDocLabelHost::BeginBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void TDocLabelHost::EndBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
