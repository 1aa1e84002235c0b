/*
 * Turns presses, moves and releases into selection changes and drags on the label's current part,
 * and tells the sink what to refresh. A left press on an object opens a drag with BeginDrag, moves
 * beyond the threshold call MoveSelection, and the release either ends the drag or selects by the
 * rubber band. The press point, the handle and the two drag flags carry the gesture from one call
 * to the next, so a press has to come before its moves and its release.
 */
#include "workspace/document/canvas_controller.h"

#include <algorithm>
#include <cstdlib>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "workspace/document/area_redraw.h"

// Opposite handles share a shape because they resize along the same line; the body shows the move
// shape only during a drag.
Qt::CursorShape HandleCursor(TGrabHandle handle, bool dragging) {
  switch (handle) {
    case ghBody: return dragging ? Qt::SizeAllCursor : Qt::ArrowCursor;
    case ghTopLeft:
    case ghBottomRight: return Qt::SizeFDiagCursor;
    case ghTopRight:
    case ghBottomLeft: return Qt::SizeBDiagCursor;
    case ghTopCentre:
    case ghBottomCentre: return Qt::SizeVerCursor;
    case ghMiddleLeft:
    case ghMiddleRight: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
  }
}

void TCanvasController::Handle(const TCanvasEvent& e) {
  switch (e.Kind) {
    case TCanvasEvent::Press: MouseDown(e); break;
    case TCanvasEvent::Move: MouseMove(e); break;
    case TCanvasEvent::Release: MouseUp(e); break;
  }
}

// MouseMove calls this before and after a step, so that both the place the objects left and the
// place they reached are redrawn.
QRect TCanvasController::SelectionArea() const {
  const TCDSide* side = FLabel.CurrentSide();
  if (side == nullptr || side->FObjects == nullptr) return {};
  QRect area;
  for (const TCDObject* obj : side->FObjects->FList)
    if (obj->FSelected) area |= ObjectRedrawArea(*obj, FLabel.FZoom);
  return area;
}

void TCanvasController::MouseDown(const TCanvasEvent& e) {
  FLastDownPoint = e.Pos;
  // A double-click leaves the selection, FDownPoint and the drag flags as they were; only
  // FLastDownPoint has changed.
  if (e.DoubleClick) {
    FSink.Properties();
    return;
  }
  TCDSide* side = FLabel.CurrentSide();
  TGrabHandle h = ghBody;
  const TSideHit hit = FLabel.ObjectAt(e.Pos, h);
  const bool ctrl = e.Modifiers.testFlag(Qt::ControlModifier);
  if (hit.Kind == TSideHit::hkObject && hit.Object != nullptr) {
    TCDObject* obj = hit.Object;
    if (!obj->FSelected) {
      // A plain press on the body of an unselected object replaces the selection; with Ctrl, or on
      // a handle, the object joins it. Pressing an object that is already selected keeps the
      // group, so the whole group can be dragged.
      if (!ctrl && h == ghBody) side->DeselectAll();
      obj->SetSelected(true);
      FSink.RefreshCommands();
    } else if (ctrl && h == ghBody) {
      obj->SetSelected(false);  // Ctrl+click toggles
    }
    if (e.Button == Qt::LeftButton) {
      FDragHandle = h;
      FSink.SetPointer(HandleCursor(h, true));
      // The drag begins only after the selection is settled, as MoveSelection works on what is
      // selected.
      side->BeginDrag();
      FDragging = true;
    }
  } else {
    // Empty space, the part itself or a spine strip: nothing stays selected.
    side->DeselectAll();
    FSink.RefreshCommands();
  }
  FDownPoint = e.Pos;
  FPressButton = e.Button;
  FDragPending = true;
  FSink.Redraw();
  FSink.Repaint({});
  FSink.RefreshToolbox();
}

void TCanvasController::MouseMove(const TCanvasEvent& e) {
  TCDSide* side = FLabel.CurrentSide();
  const bool left = e.Buttons.testFlag(Qt::LeftButton);
  // The comparison is strict: 5 pixels keep the drag pending and 6 release it. The flag is set
  // again only by the next press, so moving back near the press point still moves the objects.
  if (FDragPending && left && FLabel.SelectedCount() > 0 &&
      (std::abs(e.Pos.Y - FDownPoint.Y) > kDragThreshold ||
       std::abs(e.Pos.X - FDownPoint.X) > kDragThreshold))
    FDragPending = false;

  const TPoint o = side->GetZoomedOrigin();
  const TRect r = side->GetZoomedRect();
  // The position is relative to the part's origin: an origin at 40 and a pointer at 55 give x =
  // 15.
  const int x = e.Pos.X - o.X, y = e.Pos.Y - o.Y;
  FSink.ShowPointerPosition(x, y, x >= 0 && x <= r.Right && y >= 0 && y <= r.Bottom);
  FSink.ClearInsertPoint();

  if (!FDragging) {
    TGrabHandle h = ghBody;
    const TSideHit hit = FLabel.ObjectAt(e.Pos, h);
    FDragHandle = h;
    if (left) {
      // The rubber band is only shown, never stored.
      FBandShown = true;
      FSink.ShowRubberBand(QRect(QPoint(std::min(FDownPoint.X, e.Pos.X), std::min(FDownPoint.Y, e.Pos.Y)),
                                 QPoint(std::max(FDownPoint.X, e.Pos.X), std::max(FDownPoint.Y, e.Pos.Y))));
    } else if (hit.Kind != TSideHit::hkObject || hit.Object == nullptr || !hit.Object->FSelected) {
      FSink.SetPointer(Qt::ArrowCursor);
    } else {
      // With several objects selected the handles count as the body.
      FSink.SetPointer(HandleCursor(FLabel.SelectedCount() > 1 ? ghBody : h, false));
    }
  } else if (!FDragPending) {
    // The old area and the list's old lines must be taken before MoveSelection changes the
    // objects, or the traces at their former place would stay on the screen.
    const QRect before = SelectionArea();
    const TListReflow reflow(FLabel);
    // Ctrl keeps the proportions; so does Shift, which the desktop's convention uses for it.
    const bool keepAspect = e.Modifiers.testFlag(Qt::ControlModifier) ||
                            e.Modifiers.testFlag(Qt::ShiftModifier);
    FSink.BeginMove();
    side->MoveSelection(FDragHandle, e.Pos.X, e.Pos.Y, FDownPoint, keepAspect,
                        e.Modifiers.testFlag(Qt::AltModifier));
    FSink.EndMove(reflow.Widen(before | SelectionArea()));
  }
  FSink.MoveRulerMarkers(e.Pos);
  FSink.RefreshSizeToolbar();
}

void TCanvasController::MouseUp(const TCanvasEvent& e) {
  TCDSide* side = FLabel.CurrentSide();
  if (FDragging) {
    // A plain click on an object also gets here, as FDragging is set by the press and not by the
    // first movement.
    side->EndDrag();
    FDragging = false;
    FSink.SetPointer(Qt::ArrowCursor);
    // One undo step per drag, and only when an unlocked object really moved.
    if (side->FDragChanged) FSink.SetModified();
  } else {
    // Only a left drag shows a band, so only a left drag selects by one.
    if (FPressButton == Qt::LeftButton &&
        (std::abs(FDownPoint.X - e.Pos.X) > kDragThreshold ||
         std::abs(FDownPoint.Y - e.Pos.Y) > kDragThreshold)) {
      // The corners are sorted, so a band may be drawn in any direction: a press at (200, 80) and
      // a release at (50, 120) give 50, 80, 200, 120.
      side->SelectInRect(TRect{std::min(FDownPoint.X, e.Pos.X), std::min(FDownPoint.Y, e.Pos.Y),
                               std::max(FDownPoint.X, e.Pos.X), std::max(FDownPoint.Y, e.Pos.Y)});
    }
    // This stands outside the threshold test because a move of 3 pixels already shows a band,
    // although it selects nothing.
    if (FBandShown) {
      FBandShown = false;
      FSink.ShowRubberBand({});
    }
    FSink.RefreshCommands();
    FSink.RefreshToolbox();
    FSink.Repaint({});
  }
  FSink.FocusScrollBox();
}
