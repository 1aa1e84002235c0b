#pragma once
// One edit of an open design, for a scope: a form or command opens it with the kinds of change
// it makes, changes the model through its setters, and when the edit ends the design takes
// exactly one undo step and its view is told once (TDocContext::DesignChanged), whatever the
// setters noticed meanwhile. The label's notices during an edit are gathered, not drawn.
//
//   {
//     TDocEdit edit(doc, TDocChange::Sizes);
//     edit.Label().SetColumns(4);   // setters notify; the edit gathers the notice
//   }                               // one step, one notice with Sizes | Drawing
//
// - An edit that changed nothing (no notice, no Changed() call) takes no step and tells the view
//   nothing. Changed() marks a change the setters do not notice, or one a form wants to be a
//   step whatever happened.
// - An edit whose kinds are only Selection or PartShown tells the view but takes no step.
// - An edit opened while another is open on the same label joins it: its kinds and changes go
//   to the outer edit, which alone takes the step.
// - An edit ended by an exception or by Cancel() takes no step; if it changed something the view
//   is still told, so that it shows the design as it is (a form shows a change it has not
//   committed yet in this way).
#include <QVector>
#include <exception>
#include <functional>
#include <memory>

#include "core/document/doc_context.h"
#include "core/document/placed_size.h"

class TCDLabel;
class TCDObject;
enum class TLabelChange;

class TDocEdit {
 public:
  TDocEdit(TDocContext& doc, TDocChanges kinds);
  ~TDocEdit();
  TDocEdit(const TDocEdit&) = delete;
  TDocEdit& operator=(const TDocEdit&) = delete;

  TCDLabel& Label() const { return label_; }
  TDocContext& Doc() const { return doc_; }
  // Marks the design changed (and adds kinds to what the view is told).
  void Changed(TDocChanges kinds = {});
  // True once a setter noticed a change or Changed() was called (in a joined edit: in the
  // outer one).
  bool HasChanged() const;
  // The edit ends without a step (a dialog's Cancel); see above.
  void Cancel() { cancelled_ = true; }
  // Ends the edit now (what the destructor would do); later calls do nothing.
  void End();

 private:
  friend class TCDLabel;
  // A notice of the label while the edit is open.
  void Noticed(TLabelChange kind);

  TDocContext& doc_;
  TCDLabel& label_;
  TDocEdit* outer_;
  TDocChanges kinds_;
  TDocChanges noticed_;
  bool changed_ = false;
  bool cancelled_ = false;
  bool ended_ = false;
  int exceptions_ = std::uncaught_exceptions();
};

// How an object's editor ended: OK or Cancel, and whether Apply recorded the design before
// (an Apply took a step, so that a later Cancel must take a step of its own).
struct TEditorResult {
  bool Ok = false;
  bool Applied = false;
};

namespace doccmd {

// Takes a print layout's placed label sizes into the design inside edit: every valid size, and
// the parts of the placed kinds are made visible. The edit is marked changed (Sizes), so that
// it takes its step even when every size was already the design's.
void ApplyLayoutSizes(TDocEdit& edit, const QVector<TPlacedSize>& items);

// Takes one placed label's size into the design inside edit (its part is not made visible
// here); when taken, the part is shown and, with moveInside, its objects are moved inside it.
// False (nothing changed) when the size is refused.
bool ApplyPlacedSize(TDocEdit& edit, const TPlacedSize& item, bool moveInside);

// Output (printing, its preview, an export) drew the design with its own part, zoom and canvas
// and put them back: the view takes its part again (canvas, mask, drawing). No step.
void ViewAfterOutput(TDocContext& doc);

// A new object (made for the current part) inserted through its editor:
// - it is put on top of the part and selected alone, and `prepare` sets it up (its place, its
//   text); the view shows it at once, but that takes no step: the editor's OK or Apply does;
// - `edit` runs the editor on it;
// - OK: it stays selected; `kept` may change it further inside the edit that shows this, which
//   takes a step when it marks a change of the design (Changed with Drawing, Objects, ...);
// - Cancel: it is removed again, a step of its own when Apply had recorded it, else none.
// Answers the object when it stayed, nullptr when it was removed.
TCDObject* InsertThroughEditor(TDocContext& doc, std::unique_ptr<TCDObject> object,
                               const std::function<void(TCDObject&)>& prepare,
                               const std::function<TEditorResult(TCDObject&)>& edit,
                               const std::function<void(TDocEdit&, TCDObject&)>& kept = {});

}  // namespace doccmd
