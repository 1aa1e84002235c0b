#pragma once
// What a document window needs from the main window around it: the size toolbar, the mirror
// of the document commands on the main window's own commands, the toolbox, the tab bar, the
// status bar, the zoom box and the list of open documents. The main window implements it;
// tests fake it. Every call has a do-nothing default, so a window also works without a main
// window (a host that answers nothing).
#include <QList>
#include <QString>

class QAction;
class TfrmDoc;
class TCDObject;
class TDocContext;

// The toolbox's panels that follow the selection.
enum class TToolboxPanel { Effects, Text, Picture, Shape };

// The four values of the size toolbar, in the display unit ("MeasUnit"), and whether each box
// is enabled.
struct TSizeToolbarValues {
  double X = 0, Y = 0, Width = 0, Height = 0;
  bool PositionEnabled = false;  // ObjX, ObjY
  bool SizeEnabled = false;      // ObjWidth, ObjHeight
};

class TDocHost {
 public:
  virtual ~TDocHost() = default;

  // ---- open documents ----
  // The window of the selected tab; nullptr when none.
  virtual TfrmDoc* ActiveDocument() const { return nullptr; }
  // Every open document window, in tab order.
  virtual QList<TfrmDoc*> Documents() const { return {}; }

  // ---- tab bar, caption, status bar ----
  // The tab of doc shows caption.
  virtual void SetDocumentCaption(TfrmDoc* /*doc*/, const QString& /*caption*/) {}
  // The tab of doc shows (or hides) the modified mark.
  virtual void SetDocumentModifiedMark(TfrmDoc* /*doc*/, bool /*modified*/) {}
  // Panel 0 of the status bar shows text (empty: cleared), at once.
  virtual void SetStatusText(const QString& /*text*/) {}

  // ---- size toolbar ----
  // Shows the selection's position and size. The host keeps its change events detached while
  // it writes the boxes, so writing them never changes the design.
  virtual void ShowSizeToolbar(const TSizeToolbarValues& /*values*/) {}

  // ---- commands ----
  // The main window's command of this object name (QAction or menu item, or the booklet's page
  // box) takes enabled and checked; unknown names are ignored. Used to mirror the document's commands and to set the
  // main window's commands that follow the selection.
  virtual void SetMainCommandState(const QString& /*name*/, bool /*enabled*/, bool /*checked*/) {}
  // Shows or hides one of the main window's submenus or commands (Picture2, Rotate1).
  virtual void SetMainCommandVisible(const QString& /*name*/, bool /*visible*/) {}
  // The caption of one of the main window's commands in the current language; empty when the
  // host has no such command.
  virtual QString MainCommandCaption(const QString& /*name*/) const { return {}; }
  // The main window's command of this name, for the canvas context menu's items that run the
  // main window's commands (Select All, Group, the alignments, ...); nullptr when none.
  virtual QAction* MainCommand(const QString& /*name*/) const { return nullptr; }
  // The booklet page box shows text ("1 / 3").
  virtual void SetBookletPageText(const QString& /*text*/) {}
  // The zoom box shows the zoom in percent.
  virtual void ShowZoom(int /*percent*/) {}

  // ---- toolbox ----
  // Enables or disables one toolbox panel (spacer items stay as they are).
  virtual void EnableToolboxPanel(TToolboxPanel /*panel*/, bool /*value*/) {}
  // The toolbox loads one object's effects and its kind's properties.
  virtual void LoadToolboxFrom(TCDObject* /*object*/) {}
  // The Labels panel of the toolbox checks one item (the toolbox's item order).
  virtual void CheckToolboxLabelItem(int /*item*/) {}
  // doc's design was replaced as a whole (open, undo, redo): the parts it uses may differ, and
  // the View and Export commands and the toolbox's list of parts follow.
  virtual void DocumentPartsChanged(TfrmDoc* /*doc*/) {}

  // ---- main window's commands a document asks for ----
  // Runs the main window's Save command on doc (Save As when untitled). True only when the
  // design was written; false when the user cancelled the chooser or the write failed.
  virtual bool SaveDocument(TfrmDoc* /*doc*/) { return false; }
  // Puts a path at the top of the recent-files list.
  virtual void AddToRecentFiles(const QString& /*path*/) {}

  // True when the host has commands of the same names and shortcuts that it forwards to the
  // active document: the document's own commands then take no keys (two commands on one key
  // would cancel each other out). False: the document window's shortcuts work by themselves.
  virtual bool ForwardsDocumentShortcuts() const { return false; }
};

// The host that answers nothing.
TDocHost& NullDocHost();
// The active document of host as the narrow context forms take; nullptr when none.
TDocContext* ActiveContext(const TDocHost& host);
