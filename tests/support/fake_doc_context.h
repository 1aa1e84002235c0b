#pragma once
// A document context for form tests without a document window: it owns a label (no canvas),
// counts what a form tells the design's window, and can hand out commands by name.
#include <QAction>
#include <QHash>
#include <QString>
#include <memory>

#include "core/document/cd_label.h"
#include "core/document/doc_context.h"

namespace testsupport {

class FakeDocContext : public TDocContext {
 public:
  FakeDocContext() : label_(std::make_unique<TCDLabel>()) {
    // The view's observer, as a document window has it: a notice the label sends while no edit
    // is open reaches the view at once (a window draws it then), besides the edit's own.
    label_->SetOnChange([this](TLabelChange) { ++strayNotices; });
  }

  TCDLabel& Label() override { return *label_; }
  QString FileName() const override { return fileName; }
  void SetModified(bool value) override {
    modified = value;
    ++(value ? modifiedCalls : savedCalls);
  }
  void DesignChanged(TDocChanges changes) override {
    ++changeNotices;
    lastChanges = changes;
  }
  void RedrawCurrentPart() override { ++redrawCalls; }
  void ResizeCanvas() override { ++resizeCalls; }
  void RefreshCommands() override { ++refreshCommandsCalls; }
  void RefreshToolbox() override { ++refreshToolboxCalls; }
  QWidget* DialogParent() const override { return nullptr; }
  QAction* FindAction(const QString& name) const override { return commands.value(name); }

  // A command of that name whose runs are counted in commandRuns.
  QAction* AddCommand(const QString& name) {
    auto* a = new QAction(&owner_);
    a->setObjectName(name);
    QObject::connect(a, &QAction::triggered, [this, name] { ++commandRuns[name]; });
    commands.insert(name, a);
    return a;
  }

  QString fileName;
  bool modified = false;
  int modifiedCalls = 0;  // SetModified(true): one undo step each
  int savedCalls = 0;     // SetModified(false)
  int changeNotices = 0;  // DesignChanged: one per edit that changed the design
  int strayNotices = 0;   // label notices sent while no edit was open
  TDocChanges lastChanges;
  int redrawCalls = 0;
  int resizeCalls = 0;
  int refreshCommandsCalls = 0;
  int refreshToolboxCalls = 0;
  QHash<QString, QAction*> commands;
  QHash<QString, int> commandRuns;

 private:
  std::unique_ptr<TCDLabel> label_;
  QObject owner_;
};

}  // namespace testsupport
