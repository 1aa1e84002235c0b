/*
 * Keeps a design's label, name, modified flag and undo history in step with one another. Loading,
 * saving and stepping through the history each update these parts in a fixed order, and the view
 * is told last, when the rest already agrees.
 */
#include "workspace/document/document.h"

#include <QFileInfo>

#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/label_host.h"
#include "workspace/document/undo_history.h"

namespace {

bool ClearUndoAfterSave() { return settings::Get<settings::ClearUndoAfterSave>(LabelHost()); }

}  // namespace

TDocument::TDocument(canvas::Canvas* canvas)
    : FLabel(std::make_unique<TCDLabel>(canvas)), FUndo(std::make_unique<TUndoHistory>(*FLabel)) {}

TDocument::~TDocument() {
  FUndo.reset();  // the history refers to the label
  FLabel.reset();
}

QString TDocument::FileName() const { return FUntitled ? QString() : FLabel->FFileName; }

void TDocument::SetFileName(const QString& path) {
  FUntitled = path.isEmpty();
  FLabel->SetFileName(path);
}

void TDocument::SetUntitledName(const QString& name) {
  if (FUntitled) FLabel->SetFileName(name);
}

QString TDocument::Caption() const { return QFileInfo(FLabel->FFileName).fileName(); }

// Setting true takes a snapshot on each call, so call it once per user step and after the change.
void TDocument::SetModified(bool value) {
  FModified = value;
  if (value)
    FUndo->Push();
  else if (ClearUndoAfterSave())
    FUndo->Clear();
}

void TDocument::StartHistory() { FUndo->Start(); }

bool TDocument::Step(bool forward) {
  if (forward ? !FUndo->CanRedo() : !FUndo->CanUndo()) return false;
  FModified = true;
  // LastChange is read after the step, because it describes the step just taken.
  const bool stepped = forward ? FUndo->Redo() : FUndo->Undo();
  FLabel->Changed(stepped && !FUndo->LastChange().Whole ? TLabelChange::Stepped
                                                        : TLabelChange::Loaded);
  return stepped;
}

bool TDocument::CanUndo() const { return FUndo->CanUndo(); }
bool TDocument::CanRedo() const { return FUndo->CanRedo(); }

void TDocument::LoadFileBytes(const QByteArray& bytes, const QString& fileName, bool asTemplate) {
  // Reading comes first because it is the step that can throw; name, flag and history are touched
  // once it has succeeded.
  FLabel->LoadFromStream(bytes, false);  // throws and leaves the design as it was
  SetFileName(asTemplate ? QString() : fileName);
  FModified = false;
  FUndo->Start();
  FLabel->Changed(TLabelChange::Loaded);
}

QByteArray TDocument::FileBytes() { return FLabel->SaveToBytes(false); }

void TDocument::Saved(const QString& fileName) {
  SetFileName(fileName);
  FModified = false;
  if (ClearUndoAfterSave()) FUndo->Start();
}

bool TDocument::IsEmpty() const {
  // An object on one part, a second booklet page or a single contents line is each enough to make
  // the design non-empty.
  for (int i = 0; i < kSideCount; ++i) {
    const TCDSide* side = FLabel->GetSide(i);
    if (side && side->FObjects && side->FObjects->GetCount() > 0) return false;
  }
  return FLabel->FBooklet->PageCount() == 1 && FLabel->FFileList.Count() == 0;
}
