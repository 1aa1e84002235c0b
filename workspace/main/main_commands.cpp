/*
 * Carries out the design commands on the active document. The maincmd functions change a label's
 * geometry, stacking order, groups or booklet pages, and most report whether anything changed. The
 * TMainCommands handlers ask FActive for the document on each call and pass such a function to
 * Edit, which marks the edit as changed only on a true result. A function that changes the design
 * must therefore return true, or the change goes unreported. Arrow keys end in SizeBoxChanged, so
 * they follow the same rules as typed sizes.
 */
#include "workspace/main/main_commands.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "controls/themed_controls.h"
#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/doc_edit.h"
#include "core/objects/cd_group.h"
#include "core/objects/cd_image.h"
#include "platform/base/delphi_math.h"
#include "platform/dialogs/message_dlg.h"
#include "workspace/document/doc_commands.h"
#include "workspace/document/frm_doc.h"
#include "workspace/main/main_texts.h"

namespace maincmd {

namespace {

// The list must not be empty. Starting from the first object instead of a zero rectangle keeps the
// point 0,0 out of the result: objects spanning 10..30 and 50..90 give 10..90.
TRect SelectionBounds(const std::vector<TCDObject*>& objects) {
  TRect r = objects.front()->FBounds;
  for (const TCDObject* o : objects) {
    r.Left = std::min(r.Left, o->FBounds.Left);
    r.Top = std::min(r.Top, o->FBounds.Top);
    r.Right = std::max(r.Right, o->FBounds.Right);
    r.Bottom = std::max(r.Bottom, o->FBounds.Bottom);
  }
  return r;
}

// Keeps the size and goes through SetBounds instead of writing FBounds directly.
void MoveTo(TCDObject* o, int left, int top) {
  const TRect b = o->FBounds;
  o->SetBounds(TRect{left, top, left + b.Width(), top + b.Height()});
}

}  // namespace

// Tags 1 to 6 align each object within the selection's bounds, so a single object does not move;
// tags 7 and 8 centre the selection on the current part. The bounds are taken once before the
// loop, so moving one object does not shift the reference for the next.
bool AlignSelection(TCDLabel& label, int tag) {
  const std::vector<TCDObject*> objects = doccmd::SelectedObjects(label);
  if (objects.empty() || tag < 1 || tag > 8) return false;
  const TRect r = SelectionBounds(objects);
  const TRect part = label.CurrentSide()->FRect;
  bool changed = false;
  for (TCDObject* o : objects) {
    const TRect b = o->FBounds;
    int left = b.Left, top = b.Top;
    switch (tag) {
      // With a selection spanning 10..110 and an object 40 wide, left becomes 10 + (100 - 40) / 2
      // = 40.
      case 1: left = r.Left + (r.Width() - b.Width()) / 2; break;
      case 2: top = r.Top + (r.Height() - b.Height()) / 2; break;
      case 3: left = r.Left; break;
      case 4: left = r.Right - b.Width(); break;
      case 5: top = r.Top; break;
      case 6: top = r.Bottom - b.Height(); break;
      // The selection moves as a block and each object keeps its offset in it. On a part spanning
      // 0..400, a selection of 10..110 puts an object from 30 at 0 + 150 + 20 = 170.
      case 7: left = part.Left + (part.Width() - r.Width()) / 2 + (b.Left - r.Left); break;
      case 8: top = part.Top + (part.Height() - r.Height()) / 2 + (b.Top - r.Top); break;
    }
    // Objects already in place are skipped, so repeating an alignment returns false and records no
    // change.
    if (left != b.Left || top != b.Top) {
      MoveTo(o, left, top);
      changed = true;
    }
  }
  return changed;
}

// Rounds to the nearest multiple of 25 first, then steps: 110 becomes 100, so out gives 75 and in
// gives 125. The result is not limited here; out from 25 gives 0, which the caller must bound.
int ZoomStep(int zoom, int tag) {
  const int base = qmath::RoundHalfEven(zoom / 25.0) * 25;
  return tag == 1 ? base - 25 : base + 25;
}

// The 20 added to each dimension leaves a margin and keeps an empty rectangle from dividing by
// zero. A 380 by 180 rectangle in an 800 by 600 view gives min(3, 2), so 200 percent.
int ZoomToFit(const TRect& r, int viewWidth, int viewHeight) {
  const double h = static_cast<double>(viewHeight) / (r.Height() + 20);
  const double w = static_cast<double>(viewWidth) / (r.Width() + 20);
  const double n = std::floor(100.0 * std::min(h, w));
  // Converting a double outside the int range is undefined, so the value is limited before the
  // cast.
  return static_cast<int>(std::clamp(n, -1e6, 1e6));
}

// Finds the scroll position that puts the rectangle's centre in the middle of the view. With Left
// 100, width 200, origin 0, zoom 200 and a view 300 wide, x is 400 - 150 - 1 = 249. The product is
// formed in 64 bits, before the division, to avoid overflow and lost precision.
QPoint ZoomFitScroll(const TRect& r, TPoint origin, int zoom, int viewWidth, int viewHeight) {
  const int64_t x = (int64_t{r.Left} + origin.X + r.Width() / 2) * zoom / 100 - viewWidth / 2 - 1;
  const int64_t y = (int64_t{r.Top} + origin.Y + r.Height() / 2) * zoom / 100 - viewHeight / 2 - 1;
  return QPoint(static_cast<int>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                static_cast<int>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)));
}

// Only the first selected object moves, even when several are selected. Comparing its index before
// and after makes a move at the end of the stack return false.
bool MoveSelection(TCDLabel& label, bool forward, bool oneStep) {
  TCDObject* o = label.CurrentSide()->FirstSelected();
  if (o == nullptr) return false;
  const TCDObjectList* list = label.CurrentSide()->FObjects;
  const int before = list->IndexOf(o);
  if (forward) o->BringForward(oneStep);
  else o->SendBackward(oneStep);
  return list->IndexOf(o) != before;
}

bool GroupSelection(TCDLabel& label) { return label.CurrentSide()->GroupSelected() != nullptr; }

// Collects the groups into a list of its own, so the caller can ungroup while walking it.
std::vector<TCDObjectGroup*> SelectedGroups(const TCDLabel& label) {
  std::vector<TCDObjectGroup*> groups;
  for (TCDObject* o : doccmd::SelectedObjects(label))
    if (auto* g = dynamic_cast<TCDObjectGroup*>(o)) groups.push_back(g);
  return groups;
}

void Ungroup(TCDLabel& label, TCDObjectGroup* group) { label.CurrentSide()->Ungroup(*group); }

// Acts only when the first selected object is an image that has a picture; an image selected
// behind another kind of object is not looked for.
bool ResetPictureSize(TCDLabel& label, int kind) {
  auto* picture = dynamic_cast<TCDImage*>(label.CurrentSide()->FirstSelected());
  if (picture == nullptr || !picture->HasPicture()) return false;
  const TRect before = picture->FBounds;
  picture->ResetSize(kind);
  return picture->FBounds != before;
}

void BookletAddPage(TCDLabel& label) {
  TBooklet* b = label.FBooklet;
  b->SetPageIndex(b->AddPage());
}

// The clamp needs at least one page, since its upper limit must not fall below 0. Going back from
// the first page lands on the same index and returns false.
bool BookletGo(TCDLabel& label, int delta) {
  TBooklet* b = label.FBooklet;
  const int to = std::clamp(b->FPageIndex + delta, 0, b->PageCount() - 1);
  if (to == b->FPageIndex) return false;
  b->SetPageIndex(to);
  return true;
}

bool BookletDeletePage(TCDLabel& label) {
  TBooklet* b = label.FBooklet;
  // The last page is never deleted here, which keeps the page range that BookletGo clamps to
  // valid.
  if (b->PageCount() <= 1) return false;
  b->DeletePage(b->FPageIndex);
  return true;
}

// A move past either end is refused, not clamped. Setting the index afterwards keeps the moved
// page shown: page index 2 moved by 1 is shown at 3.
bool BookletMovePage(TCDLabel& label, int delta) {
  TBooklet* b = label.FBooklet;
  const int from = b->FPageIndex;
  const int to = from + delta;
  if (to < 0 || to >= b->PageCount()) return false;
  b->MovePage(from, to);
  b->SetPageIndex(to);
  return true;
}

// Reads the part before the slash, so "3 / 8" and "3" both give 3 and "abc" gives -1. Zero and
// negative numbers come back as typed, and the caller must reject them.
int ParsePageBox(const QString& text) {
  const int slash = text.indexOf(QLatin1Char('/'));
  bool ok = false;
  const int n = (slash >= 0 ? text.left(slash) : text).trimmed().toInt(&ok);
  return ok ? n : -1;
}

QString PageBoxText(const TCDLabel& label) {
  // The index counts from 0 and the box from 1: index 2 of 8 pages reads "3 / 8", a form
  // ParsePageBox accepts.
  return QStringLiteral("%1 / %2").arg(label.FBooklet->FPageIndex + 1).arg(label.FBooklet->PageCount());
}

TNudge ArrowNudge(int key, Qt::KeyboardModifiers modifiers, int selectedCount, double step) {
  TNudge n;
  const bool shift = modifiers & Qt::ShiftModifier;
  if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
    return n;
  // Moving works on one or more objects, but sizing with Shift needs exactly one, matching what
  // ApplySizeBox accepts for width and height.
  if (!((selectedCount >= 1 && !shift) || selectedCount == 1)) return n;
  double change = (modifiers & Qt::AltModifier) ? step / 10.0 : step;
  if (key == Qt::Key_Left || key == Qt::Key_Up) change = -change;
  const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
  // The box numbers are the tags of ApplySizeBox: 1 left, 2 top, 3 width, 4 height.
  n.Box = shift ? (horizontal ? 3 : 4) : (horizontal ? 1 : 2);
  n.Change = change;
  return n;
}

bool ApplySizeBox(TCDLabel& label, int tag, int pixels, bool lockRatio) {
  const std::vector<TCDObject*> objects = doccmd::SelectedObjects(label);
  if (objects.empty()) return false;
  if (tag == 1 || tag == 2) {
    const TRect r = SelectionBounds(objects);
    // The value is the new edge of the whole selection, and every object shifts by the same
    // distance: an edge at 40 set to 55 moves all by 15.
    const int dx = tag == 1 ? pixels - r.Left : 0;
    const int dy = tag == 2 ? pixels - r.Top : 0;
    if (dx == 0 && dy == 0) return false;
    for (TCDObject* o : objects) MoveTo(o, o->FBounds.Left + dx, o->FBounds.Top + dy);
    return true;
  }
  if ((tag != 3 && tag != 4) || objects.size() != 1) return false;
  TCDObject* o = objects.front();
  const TRect b = o->FBounds;
  int w = b.Width(), h = b.Height();
  const int value = std::max(pixels, kMinObjectSize);
  if (tag == 3) {
    // The height must be computed before w is overwritten, as it needs the old ratio: 200 by 100
    // set to width 300 gives 300 * 100 / 200 = 150.
    if (lockRatio && w > 0) h = std::max(kMinObjectSize, qmath::RoundHalfEven(double(value) * h / w));
    w = value;
  } else {
    if (lockRatio && h > 0) w = std::max(kMinObjectSize, qmath::RoundHalfEven(double(value) * w / h));
    h = value;
  }
  if (w == b.Width() && h == b.Height()) return false;
  o->SetBounds(TRect{b.Left, b.Top, b.Left + w, b.Top + h});
  return true;
}

// Inverts PixelsToMeasUnit by measuring what 96 pixels come to in the current unit. If that is
// 25.4, a value of 50.8 gives 192 pixels. The limit of 1e8 keeps the rounded result well inside
// int.
int MeasUnitToPixels(double value) {
  const double perInch = PixelsToMeasUnit(96);
  if (perInch == 0 || !std::isfinite(value)) return 0;
  return qmath::RoundHalfEven(std::clamp(value * 96.0 / perInch, -1e8, 1e8));
}

}  // namespace maincmd

// ---- handlers ----------------------------------------------------------------------------------

TMainCommands::TMainCommands(std::function<TfrmDoc*()> activeDocument)
    : FActive(std::move(activeDocument)) {}

namespace {

// One edit of the active design by a command: change says whether it changed the design (one
// undo step and one notice to the view); nothing without a design.
void Edit(TfrmDoc* doc, TDocChanges kinds, const std::function<bool(TCDLabel&)>& change) {
  if (!doc) return;
  // The edit is opened before change runs and stays open until the function ends, so Changed is
  // called within it.
  TDocEdit edit(*doc, kinds);
  if (change(doc->Label())) edit.Changed();
}

constexpr TDocChanges kMoved = TDocChange::Drawing | TDocChange::Extent;

}  // namespace

// Serves all eight alignments despite its name; the tag picks one.
void TMainCommands::ACenterHorizExecute(int tag) {
  Edit(FActive(), kMoved, [tag](TCDLabel& label) { return maincmd::AlignSelection(label, tag); });
}

void TMainCommands::AZoomFitExecute(int tag, const std::function<void(int)>& setZoom) {
  TfrmDoc* doc = FActive();
  if (!doc) return;
  const TRect r = tag == 3 ? doc->GetSelectionBounds() : doc->Label().CurrentSide()->FRect;
  QWidget* view = doc->ScrollBox()->viewport();
  // The zoom is set before the scroll position is worked out, because ZoomFitScroll reads the
  // label's zoom and the bars need their new range. The view's size is read again afterwards,
  // since scroll bars may have come or gone.
  setZoom(std::clamp(maincmd::ZoomToFit(r, view->width(), view->height()), 25, 500));
  const QPoint p = maincmd::ZoomFitScroll(r, doc->Label().CurrentSide()->FOrigin, doc->Label().FZoom,
                                          view->width(), view->height());
  // Qt keeps the value within the bar's range, so a negative or too large position ends at the
  // nearest edge.
  doc->ScrollBox()->horizontalScrollBar()->setValue(p.x());
  doc->ScrollBox()->verticalScrollBar()->setValue(p.y());
}

void TMainCommands::AMoveUpExecute(bool oneStep) {
  Edit(FActive(), TDocChange::Drawing,
       [oneStep](TCDLabel& label) { return maincmd::MoveSelection(label, true, oneStep); });
}

void TMainCommands::AMoveDownExecute(bool oneStep) {
  Edit(FActive(), TDocChange::Drawing,
       [oneStep](TCDLabel& label) { return maincmd::MoveSelection(label, false, oneStep); });
}

void TMainCommands::AGroupExecute() { Edit(FActive(), TDocChange::Objects, maincmd::GroupSelection); }

void TMainCommands::AUngroupExecute() {
  // The document is fetched once, so all groups are undone in the same design.
  TfrmDoc* doc = FActive();
  if (!doc) return;
  // Each group undone is an undo step of its own.
  for (TCDObjectGroup* group : maincmd::SelectedGroups(doc->Label()))
    Edit(doc, TDocChange::Objects, [group](TCDLabel& label) {
      maincmd::Ungroup(label, group);
      return true;
    });
}

void TMainCommands::ASelectAllExecute() {
  Edit(FActive(), TDocChange::Selection, [](TCDLabel& label) {
    label.CurrentSide()->SelectAll();
    return true;
  });
}

void TMainCommands::AResetSizeExecute(int tag) {
  Edit(FActive(), kMoved, [tag](TCDLabel& label) { return maincmd::ResetPictureSize(label, tag); });
}

void TMainCommands::ABookAddExecute() {
  Edit(FActive(), TDocChange::Objects | TDocChange::Extent, [](TCDLabel& label) {
    maincmd::BookletAddPage(label);
    return true;
  });
}

void TMainCommands::ABookPrevExecute(int tag) {
  // Another page shown is no change of the design.
  Edit(FActive(), TDocChange::PartShown, [tag](TCDLabel& label) { return maincmd::BookletGo(label, tag); });
}

void TMainCommands::ABookDeleteExecute() {
  TfrmDoc* doc = FActive();
  // Tested before the question, so the user is not asked about a deletion that BookletDeletePage
  // would refuse.
  if (!doc || doc->Label().FBooklet->PageCount() <= 1) return;
  if (dialogs::MessageDlg(MainText(maintext::kDeletePageQuestion), dialogs::mtConfirmation,
                          dialogs::mbYesNo, doc) != dialogs::mrYes)
    return;
  Edit(doc, TDocChange::Objects | TDocChange::Extent, maincmd::BookletDeletePage);
}

void TMainCommands::ABookPageLeftExecute(int tag) {
  Edit(FActive(), TDocChange::Drawing, [tag](TCDLabel& label) { return maincmd::BookletMovePage(label, tag); });
}

// Returns the text the box should show next. Entering "5" selects index 4, while unreadable text
// or 0 leaves the page and brings the current position back.
QString TMainCommands::TBXEditItem1Accept(const QString& text) {
  TfrmDoc* doc = FActive();
  if (!doc) return text;
  const int n = maincmd::ParsePageBox(text);
  Edit(doc, TDocChange::PartShown, [n](TCDLabel& label) {
    if (n > 0) label.FBooklet->SetPageIndex(n - 1);
    return true;
  });
  return maincmd::PageBoxText(doc->Label());
}

void TMainCommands::SizeBoxChanged(int tag, double value, bool lockRatio) {
  Edit(FActive(), kMoved, [=](TCDLabel& label) {
    return maincmd::ApplySizeBox(label, tag, maincmd::MeasUnitToPixels(value), lockRatio);
  });
}

bool TMainCommands::Nudge(int key, Qt::KeyboardModifiers modifiers, double step, bool lockRatio) {
  TfrmDoc* doc = FActive();
  if (!doc) return false;
  const maincmd::TNudge n = maincmd::ArrowNudge(key, modifiers, doc->Label().SelectedCount(), step);
  if (n.Box == 0) return false;
  const TRect b = doc->GetSelectionBounds();
  // Indexed by the box number; slot 0 only fills the place of "no box".
  const int current[] = {0, b.Left, b.Top, b.Width(), b.Height()};
  // The step is added in the user's unit and then converted to pixels: where 96 pixels are 25.4
  // units, a left edge at 96 nudged by 1 becomes 26.4 units, or 100 pixels.
  SizeBoxChanged(n.Box, PixelsToMeasUnit(current[n.Box]) + n.Change, lockRatio);
  doc->RefreshSizeToolbar();
  // True means the key was taken as a nudge, even if the rounded position stayed the same.
  return true;
}
