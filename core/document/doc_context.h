#pragma once
// What a form needs of one open design: the label it edits and the calls that tell the design's
// window what changed. The document window implements it; every editor and dialog takes it
// instead of the whole window, and tests hand forms a small fake (tests/support).
#include <QString>

class QAction;
class QWidget;
class TCDLabel;

class TDocContext {
 public:
  virtual ~TDocContext() = default;

  // The design, owned by the document; lives as long as the context.
  virtual TCDLabel& Label() = 0;
  // The design's file name; empty while untitled.
  virtual QString FileName() const = 0;
  // Marks the design modified (true: one undo step of the design as it is now) or saved.
  virtual void SetModified(bool value) = 0;
  // Rebuilds the current part's mask, redraws and repaints it.
  virtual void RedrawCurrentPart() = 0;
  // Sizes the canvas to the current part at the current zoom.
  virtual void ResizeCanvas() = 0;
  // Enables, checks and labels the design's commands.
  virtual void RefreshCommands() = 0;
  // The toolbox follows the selection again.
  virtual void RefreshToolbox() = 0;
  // The window a dialog on this design is shown over; nullptr for none.
  virtual QWidget* DialogParent() const = 0;
  // The design's command of that name (AReadDrive, ASetAsBackground, ...); nullptr when none.
  virtual QAction* FindAction(const QString& name) const = 0;
};
