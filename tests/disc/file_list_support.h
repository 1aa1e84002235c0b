#pragma once
// What the contents-list tests share: a document context that counts what the editor asked of
// it, and the program's settings in a store of the test's own.
#include "core/document/cd_label.h"
#include "core/settings/registry_center.h"
#include "workspace/document/doc_context.h"

#include <QTemporaryDir>

namespace disctest {

class FakeDocContext : public TDocContext {
 public:
  explicit FakeDocContext(TCDLabel& label) : label_(label) {}
  TCDLabel& Label() override { return label_; }
  QString FileName() const override { return {}; }
  void SetModified(bool value) override {
    if (value) ++modified;
  }
  void RedrawCurrentPart() override { ++redrawn; }
  void ResizeCanvas() override {}
  void RefreshCommands() override { ++commandsRefreshed; }
  void RefreshToolbox() override { ++toolboxRefreshed; }
  QWidget* DialogParent() const override { return nullptr; }
  QAction* FindAction(const QString&) const override { return nullptr; }

  int modified = 0;  // undo steps taken
  int redrawn = 0;
  int commandsRefreshed = 0;
  int toolboxRefreshed = 0;

 private:
  TCDLabel& label_;
};

class ScopedProgramSettings {
 public:
  ScopedProgramSettings() : center_(dir_.filePath(QStringLiteral("settings.dat"))) {
    settings::SetupProgramSettings(center_);
    previous_ = SetSettings(&center_);
  }
  ~ScopedProgramSettings() { SetSettings(previous_); }
  TRegistryCenter& Center() { return center_; }

 private:
  QTemporaryDir dir_;
  TRegistryCenter center_;
  TRegistryCenter* previous_ = nullptr;
};

}  // namespace disctest
