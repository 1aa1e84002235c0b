#pragma once
// A document host whose toolbox calls go to a toolbox, as the main window's do: for the
// screenshot program and for tests that pair document windows with a real toolbox. Host is
// the host the rest of the calls come from (TDocHost: none).
#include "workspace/document/doc_host.h"
#include "workspace/editors/frm_toolbox.h"

template <class Host = TDocHost>
class TToolboxHost : public Host {
 public:
  void EnableToolboxPanel(TToolboxPanel panel, bool value) override {
    if (toolbox) toolbox->EnablePanel(panel, value);
  }
  void LoadToolboxFrom(TCDObject* object) override {
    if (toolbox) toolbox->LoadFrom(object);
  }
  void CheckToolboxLabelItem(int item) override {
    if (toolbox) toolbox->CheckLabelItem(item);
  }

  TfrmToolbox* toolbox = nullptr;  // not owned; nullptr: the calls go nowhere
};
