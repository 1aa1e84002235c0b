#pragma once
// Mouse editing on the design canvas, without widgets: presses, moves and releases in canvas
// coordinates (paint-box pixels at the current zoom) select objects, drag and resize the
// selection and select with a rubber band. What the window must do in answer (refresh its
// commands, repaint, set the pointer shape, mark the design modified) goes to a sink.
#include <QRect>
#include <QString>
#include <Qt>

#include "core/common/globals.h"
#include "core/objects/cd_object.h"

class TCDLabel;

// One mouse event on the canvas.
struct TCanvasEvent {
  enum TKind { Press, Move, Release };
  TKind Kind = Move;
  TPoint Pos;
  Qt::MouseButton Button = Qt::NoButton;     // the button pressed or released
  Qt::MouseButtons Buttons = Qt::NoButton;   // the buttons held (moves)
  Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
  bool DoubleClick = false;                  // a press that is the second of a double-click
};

// What the controller asks of the window. Defaults do nothing.
class TCanvasSink {
 public:
  virtual ~TCanvasSink() = default;
  virtual void RefreshCommands() {}
  virtual void RefreshToolbox() {}
  virtual void RefreshSizeToolbar() {}
  // The design changed (one undo snapshot).
  virtual void SetModified() {}
  // Double-click: the properties of what is under the pointer.
  virtual void Properties() {}
  // Render the current part into the canvas picture (a full redraw).
  virtual void Redraw() {}
  // Copy the canvas picture to the screen; dirty is the canvas area that changed (empty: all).
  virtual void Repaint(const QRect& /*dirty*/) {}
  // Around one step of a drag: the part moves the selection (and redraws, unless the window
  // takes the redraw over in BeginMove), then dirty is the canvas area the step changed.
  virtual void BeginMove() {}
  virtual void EndMove(const QRect& dirty) { Repaint(dirty); }
  // The rubber band to show (empty: none).
  virtual void ShowRubberBand(const QRect& /*band*/) {}
  virtual void SetPointer(Qt::CursorShape /*shape*/) {}
  // The pointer's position over the part (inside false: outside the part; the status is empty).
  virtual void ShowPointerPosition(int /*x*/, int /*y*/, bool /*inside*/) {}
  // Markers of the rulers at the canvas point.
  virtual void MoveRulerMarkers(TPoint /*canvasPoint*/) {}
  // Forget the context-menu insertion point.
  virtual void ClearInsertPoint() {}
  // The scroll box takes the keyboard focus.
  virtual void FocusScrollBox() {}
};

// The pointer shape of a grab handle.
Qt::CursorShape HandleCursor(TGrabHandle handle, bool dragging);

class TCanvasController {
 public:
  // The pointer has to move more than this many pixels from the press in either axis before a
  // drag moves anything or a rubber band selects.
  static constexpr int kDragThreshold = 5;

  TCanvasController(TCDLabel& label, TCanvasSink& sink) : FLabel(label), FSink(sink) {}

  void Handle(const TCanvasEvent& e);
  void MouseDown(const TCanvasEvent& e);
  void MouseMove(const TCanvasEvent& e);
  void MouseUp(const TCanvasEvent& e);

  bool FDragPending = false;
  bool FDragging = false;
  TPoint FDownPoint;
  TGrabHandle FDragHandle = ghBody;
  TPoint FLastDownPoint;

 private:
  // Canvas area of the selection (shadows and grab handles included); empty without one.
  QRect SelectionArea() const;

  TCDLabel& FLabel;
  TCanvasSink& FSink;
  bool FBandShown = false;
  Qt::MouseButton FPressButton = Qt::NoButton;
};
