#pragma once
// The label host of the workspace: settings from the settings store (as the default host) and
// the program's busy cursor.
#include "core/document/label_host.h"

class TDocLabelHost : public TLabelHost {
 public:
  // The wait cursor over the whole program while the model reads pictures and folders.
  void BeginBusyCursor() override;
  void EndBusyCursor() override;
};
