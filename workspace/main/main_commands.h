#pragma once
// The design commands the main window carries out itself (alignment, zoom to fit, object
// order, grouping, picture size, booklet pages, arrow-key nudging and the size toolbar's boxes):
// what each does to the active design as free functions on the label, and TMainCommands, whose
// handlers act on the active document window and take one undo step each. The main window
// connects each of its actions to one handler.
#include <QString>
#include <Qt>
#include <functional>
#include <vector>

#include "core/common/globals.h"

class TCDLabel;
class TCDObjectGroup;
class TfrmDoc;

namespace maincmd {

// Aligns the current part's selected objects by the command's tag: 1 centre horizontally,
// 2 centre vertically, 3 left, 4 right, 5 top, 6 bottom (each within the selection's bounds),
// 7 and 8 the whole selection centred on the part horizontally or vertically. False when no
// object moved.
bool AlignSelection(TCDLabel& label, int tag);

// Zoom Out (tag 1) and Zoom In (tag 2) from zoom z: the nearest multiple of 25, minus or plus
// 25 (not yet kept within 25..500).
int ZoomStep(int zoom, int tag);
// The zoom at which r plus 10 pixels on each side fills a view of viewWidth x viewHeight.
int ZoomToFit(const TRect& r, int viewWidth, int viewHeight);
// The scroll position that puts r's centre at the view's centre at the zoom.
QPoint ZoomFitScroll(const TRect& r, TPoint origin, int zoom, int viewWidth, int viewHeight);

// The first selected object one step or all the way towards the front (forward) or the back;
// false without a selection.
bool MoveSelection(TCDLabel& label, bool forward, bool oneStep);
// Groups two or more selected objects into a new selected group; false otherwise.
bool GroupSelection(TCDLabel& label);
// The selected groups of the current part, back to front.
std::vector<TCDObjectGroup*> SelectedGroups(const TCDLabel& label);
// Puts the group's children back into the current part at its place, selected, and frees the
// emptied group.
void Ungroup(TCDLabel& label, TCDObjectGroup* group);
// Picture size: 0 natural, 1 keep the width, 2 keep the height; false unless the first
// selected object is a picture.
bool ResetPictureSize(TCDLabel& label, int kind);

// Booklet pages: add (and show) a page; go by delta; delete the current page; move the current
// page by delta. False when nothing changed.
void BookletAddPage(TCDLabel& label);
bool BookletGo(TCDLabel& label, int delta);
bool BookletDeletePage(TCDLabel& label);
bool BookletMovePage(TCDLabel& label, int delta);
// The page number typed into the page box ("3 / 4" gives 3); -1 when it does not read.
int ParsePageBox(const QString& text);
// What the page box shows: "2 / 4".
QString PageBoxText(const TCDLabel& label);

// An arrow key's change of the size toolbar: the box (1 ObjX, 2 ObjY, 3 ObjWidth,
// 4 ObjHeight; 0 none) and the change in the boxes' unit (step: the boxes' step).
struct TNudge {
  int Box = 0;
  double Change = 0;
};
TNudge ArrowNudge(int key, Qt::KeyboardModifiers modifiers, int selectedCount, double step);

// A size toolbar box's new value (design pixels) applied to the selection: 1 and 2 move the
// whole selection so that its bounds start there, 3 and 4 size the one selected object
// (keeping its proportions when lockRatio). False when nothing changed.
bool ApplySizeBox(TCDLabel& label, int tag, int pixels, bool lockRatio);
// Design pixels of a value in the display unit ("MeasUnit").
int MeasUnitToPixels(double value);

}  // namespace maincmd

// The handlers of the main window's design commands on the active document. Each does nothing
// without an active document.
class TMainCommands {
 public:
  explicit TMainCommands(std::function<TfrmDoc*()> activeDocument);

  void ACenterHorizExecute(int tag);   // the eight alignment commands, by tag
  void AZoomFitExecute(int tag, const std::function<void(int)>& setZoom);  // 3 selected, 4 page
  void AMoveUpExecute(bool oneStep);   // AMoveUp (true), AMoveToFront (false)
  void AMoveDownExecute(bool oneStep); // AMoveDown (true), AMoveToBack (false)
  void AGroupExecute();
  void AUngroupExecute();
  void ASelectAllExecute();
  void AResetSizeExecute(int tag);     // AResetSize 0, AResetRatioKeepHor 1, AResetRatioKeepVer 2
  void ABookAddExecute();
  void ABookPrevExecute(int tag);      // ABookPrev -1, ABookNext 1
  void ABookDeleteExecute();           // asks first
  void ABookPageLeftExecute(int tag);  // ABookPageLeft -1, ABookPageRight 1
  // The page box's accepted text; answers what the box shows afterwards.
  QString TBXEditItem1Accept(const QString& text);
  // A size box's new value in the display unit (tag 1..4).
  void SizeBoxChanged(int tag, double value, bool lockRatio);
  // An arrow key seen by the main window (it lets the key go on): the selection moves or, with
  // Shift and one object, is sized by the boxes' step (in the display unit; a tenth with Alt).
  // True when a box changed.
  bool Nudge(int key, Qt::KeyboardModifiers modifiers, double step, bool lockRatio);

 private:
  std::function<TfrmDoc*()> FActive;
};
