#pragma once
// The label host of the workspace: settings from the settings store (as the default host),
// and the active document window of the main window for the zoom and for resizing the canvas.
#include "core/document/label_host.h"
#include "workspace/document/doc_host.h"

class TDocLabelHost : public TLabelHost {
 public:
  explicit TDocLabelHost(TDocHost& host) : FHost(host) {}
  int ActiveDocumentZoom() const override;
  void ResizeCanvas() override;
  // The wait cursor over the whole program while the model reads pictures and folders.
  void BeginBusyCursor() override;
  void EndBusyCursor() override;

 private:
  TDocHost& FHost;
};
