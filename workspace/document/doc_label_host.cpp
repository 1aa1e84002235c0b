#include "workspace/document/doc_label_host.h"

#include <QGuiApplication>

#include "core/document/cd_label.h"
#include "workspace/document/frm_doc.h"

int TDocLabelHost::ActiveDocumentZoom() const {
  const TfrmDoc* doc = FHost.ActiveDocument();
  return doc && doc->FLabel ? doc->FLabel->FZoom : 0;
}

void TDocLabelHost::ResizeCanvas() {
  if (TfrmDoc* doc = FHost.ActiveDocument()) doc->ResizeCanvas();
}

void TDocLabelHost::BeginBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void TDocLabelHost::EndBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
