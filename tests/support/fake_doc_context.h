#pragma once
// A document context for form tests: a label of its own and counters of the calls a form makes
// on the design's window.
#include "core/document/cd_label.h"
#include "core/document/doc_context.h"

namespace testsupport {

class TFakeDocContext : public TDocContext {
 public:
  TCDLabel& Label() override { return label; }
  QString FileName() const override { return label.FFileName; }
  void SetModified(bool value) override { value ? ++modified : ++saved; }
  void RedrawCurrentPart() override { ++redrawn; }
  void ResizeCanvas() override { ++resized; }
  void RefreshCommands() override { ++refreshedCommands; }
  void RefreshToolbox() override { ++refreshedToolbox; }
  QWidget* DialogParent() const override { return nullptr; }

  TCDLabel label;
  int modified = 0;
  int saved = 0;
  int redrawn = 0;
  int resized = 0;
  int refreshedCommands = 0;
  int refreshedToolbox = 0;
};

}  // namespace testsupport
