/*
 * Gathers the changes made to a label during one scope and settles them when the scope ends. The
 * label's open-edit pointer leads to the outermost edit, which collects the notices and joined
 * edits' changes; ending it takes at most one step, then tells the view once. The doccmd functions
 * build on this, either marking changes in a caller's edit or opening short edits of their own.
 */
#include "core/document/doc_edit.h"

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"

TDocEdit::TDocEdit(TDocContext& doc, TDocChanges kinds)
    : doc_(doc), label_(doc.Label()), outer_(label_.FOpenEdit), kinds_(kinds) {
  // A joined edit leaves the pointer alone, so a third level also joins the outermost edit
  // directly, which must outlive them all.
  if (outer_ == nullptr) label_.FOpenEdit = this;
}

TDocEdit::~TDocEdit() { End(); }

void TDocEdit::Changed(TDocChanges kinds) {
  if (outer_ != nullptr) {
    outer_->Changed(kinds);
    return;
  }
  changed_ = true;
  noticed_ |= kinds;
}

bool TDocEdit::HasChanged() const { return outer_ != nullptr ? outer_->HasChanged() : changed_; }

void TDocEdit::Noticed(TLabelChange kind) {
  changed_ = true;
  switch (kind) {
    case TLabelChange::Drawing: noticed_ |= TDocChange::Drawing; break;
    case TLabelChange::Selection: noticed_ |= TDocChange::Selection; break;
    case TLabelChange::Objects: noticed_ |= TDocChange::Objects; break;
    case TLabelChange::Stepped: noticed_ |= TDocChange::Objects | TDocChange::Drawing; break;
    case TLabelChange::Loaded: noticed_ |= TDocChanges::All(); break;
    case TLabelChange::Extent: noticed_ |= TDocChange::Extent; break;
  }
}

void TDocEdit::End() {
  if (ended_) return;
  ended_ = true;
  // Compared with the count at construction, so an edit opened while an exception is already
  // unwinding can still succeed.
  const bool failed = cancelled_ || std::uncaught_exceptions() > exceptions_;
  if (outer_ != nullptr) {
    // A joined edit: what it said it changes is the outer edit's business now.
    if (!failed && outer_->HasChanged()) outer_->kinds_ |= kinds_;
    return;
  }
  // Detached before the calls below, so that an edit opened from within them starts afresh instead
  // of joining one that is ending.
  label_.FOpenEdit = nullptr;
  if (!changed_) return;
  // Gathered notices count too: an edit declared as Selection still takes a step if a setter
  // noticed Drawing.
  const TDocChanges told = kinds_ | noticed_;
  if (!failed && told.ChangeDesign()) doc_.SetModified(true);
  if (!told.Empty()) doc_.DesignChanged(told);
}

namespace doccmd {

void ApplyLayoutSizes(TDocEdit& edit, const QVector<TPlacedSize>& items) {
  edit.Label().ApplyPrintLayout(items);
  edit.Changed(TDocChange::Sizes);
}

bool ApplyPlacedSize(TDocEdit& edit, const TPlacedSize& item, bool moveInside) {
  TCDLabel& label = edit.Label();
  if (!label.ApplyPlacedItemSize(item)) return false;
  // Kinds count from 1, sides from 0: Kind 1 is side 0.
  const int index = item.Kind - 1;
  if (TCDSide* side = label.GetSide(index)) {
    if (moveInside && side->FObjects)
      for (int o = 0; o < side->FObjects->GetCount(); ++o)
        if (TCDObject* obj = side->FObjects->GetItem(o)) obj->MoveInsideSide();
    label.SetCurrentSide(index);
  }
  edit.Changed(TDocChange::Sizes | TDocChange::PartShown);
  return true;
}

void ViewAfterOutput(TDocContext& doc) {
  TDocEdit edit(doc, TDocChange::PartShown);
  // Nothing notices a change here, and an unmarked edit would end without telling the view.
  edit.Changed();
}

TCDObject* InsertThroughEditor(TDocContext& doc, std::unique_ptr<TCDObject> object,
                               const std::function<void(TCDObject&)>& prepare,
                               const std::function<TEditorResult(TCDObject&)>& edit,
                               const std::function<void(TDocEdit&, TCDObject&)>& kept) {
  TCDSide* side = doc.Label().CurrentSide();
  TCDObject* o = nullptr;
  {
    // Shown at once; the editor takes the step.
    TDocEdit shown(doc, TDocChange::Objects);
    o = side->AddSelected(std::move(object));
    if (prepare) prepare(*o);
    shown.Changed();
    shown.Cancel();
  }
  // The edit above has ended by now, so one opened by the editor does not join it and lose its
  // step to that Cancel.
  const TEditorResult result = edit(*o);
  if (result.Ok) {
    // The editor has taken its step; the selection and where the object reaches are shown.
    TDocEdit shown(doc, TDocChange::Selection | TDocChange::Extent);
    o->SetSelected(true);
    shown.Changed();
    if (kept) kept(shown, *o);
    return o;
  }
  TDocEdit removed(doc, TDocChange::Objects | TDocChange::Extent);
  // Relies on the new object still being the selected one.
  side->DeleteSelected();
  removed.Changed();
  // Apply put the new object into the history: its removal is a step of its own, so that the
  // design and its history agree.
  if (!result.Applied) removed.Cancel();
  return nullptr;
}

}  // namespace doccmd
