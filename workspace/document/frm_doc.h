#pragma once
// The window of one open design: the design canvas inside a scroll box with a ruler above and
// one at the left, the design's undo history and the document's commands. The main window
// creates one per document and shows it borderless in a tab; everything it needs from the
// main window goes through TDocHost.
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

#include "core/common/globals.h"
#include "core/objects/cd_object.h"
#include "workspace/document/doc_context.h"
#include "workspace/document/document.h"
#include "workspace/document/doc_host.h"

class QAction;
class QMenu;
class TCDLabel;
class TmbTBXHorizontalRuler;
class TmbTBXVerticalRuler;
class TmbTBXPanel;
class TmbTBXScrollBox;
class TDesignCanvas;
class TCanvasController;
class TUndoHistory;
class TDocument;
namespace canvas { class Canvas; }

// The smallest n >= 1 such that prefix followed by n is none of the captions ("Untitled" ->
// "Untitled1", "Untitled2", ...).
int NextUntitledNumber(const QString& prefix, const QStringList& captions);

// Size of the canvas picture for a part's extent (ex, ey), its zoomed rectangle's right and
// bottom, the zoom and the grab-handle size: the part with room for its origin, caption and
// margins, widened for objects beyond it.
QSize DesignCanvasSize(int extentRight, int extentBottom, int partRight, int partBottom, int zoom,
                       int handleSize);

class TfrmDoc : public QWidget, public TDocContext {
  Q_OBJECT
 public:
  // host: the main window (not owned, must outlive the window); nullptr for none.
  explicit TfrmDoc(TDocHost* host = nullptr, QWidget* parent = nullptr);
  ~TfrmDoc() override;

  // ---- what other windows call ----
  // Marks or clears the modified state; True takes an undo snapshot of the design as it is
  // now (call it after every change), False clears the history when "ClearUndoAfterSave" is on.
  void SetModified(bool value) override;
  // Enables, checks and labels every document-related command, here and on the main window.
  void RefreshCommands() override;
  // Enables the toolbox panels and loads the single selected object into them.
  void RefreshToolbox() override;
  // Sizes the canvas picture and the canvas to the current part at the current zoom.
  void ResizeCanvas() override;
  // Rebuilds the current part's mask, redraws and repaints.
  void RedrawCurrentPart() override;
  // The one notice of an edit: the canvas sized again after a change of sizes, of the part
  // shown or of the extent, the mask after sizes or the part shown (and the main window's part
  // commands after sizes), one redraw, the commands, the toolbox after objects, selection,
  // sizes or the part shown.
  void DesignChanged(TDocChanges changes) override;
  // The rest of the document context.
  TCDLabel& Label() override { return *FLabel; }
  QString FileName() const override;
  bool Modified() const;
  // The document under the window: label, name, modified flag, history, file bytes.
  TDocument& Document() { return *FDocument; }
  QWidget* DialogParent() const override { return const_cast<TfrmDoc*>(this); }
  // Redraws the current part into the canvas picture and repaints (no mask rebuild); inside an
  // update, once when the outermost update ends.
  void Redraw();
  // Updates nest; redraws asked for meanwhile are drawn once by the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  // How often the design was drawn into the canvas picture (for tests and benchmarks).
  int DrawCount() const { return FDrawCount; }
  // "MeasUnit" to the rulers, "BackColor" to the scroll box.
  void ApplyDisplaySettings();
  // True when the design holds nothing at all.
  bool IsEmpty() const;
  // Union of the selected objects' bounds in design pixels; (0, 0, 0, 0) with no selection.
  void GetSelectionBounds(TRect& r) const;
  TRect GetSelectionBounds() const;
  // The selection's position and size on the main window's size toolbar.
  void RefreshSizeToolbar();
  void UpdateRulers();
  void ShowSelectionOnRulers();
  void EnableToolboxPanel(TToolboxPanel panel, bool value);
  // A new picture object from a file on the current part; false (with a message) when the
  // file cannot be read.
  bool InsertPictureFile(const QString& fileName);
  // The same placed at a canvas point of the part shown ((0, 0): as the Insert command places it).
  bool InsertPictureFile(const QString& fileName, TPoint at);
  // Repaints the canvas at once from the canvas picture (no render).
  void PaintBox1Paint();
  // Sets the zoom, resizes the canvas and redraws.
  void ApplyZoom(int percent);
  // Copies the settings the design keeps ("CDDrive", "PrintCutLine", "PrintFoldLine",
  // "PrintDiskLabel") into the label; again whenever stored settings change.
  void ApplyLabelSettings();
  // Texts of the window's commands in the current language.
  void siLangLinked1ChangeLanguage();

  // ---- files (the main window's New, Open, Save and Save As) ----
  // Reads a design file into the label. Throws (TStreamError, std::runtime_error with the
  // message to show) and then leaves the design as it was. asTemplate keeps the window
  // untitled. On success: file name set, not modified, the history holds the opened design.
  void OpenFile(const QString& fileName, bool asTemplate = false);
  // Writes the design to fileName atomically (a failed write leaves the old file). Throws
  // std::runtime_error with the message to show; then nothing else changes. On success: the
  // file name is fileName, not modified, and the history restarts at the saved state when
  // "ClearUndoAfterSave" is on.
  void SaveToFile(const QString& fileName);
  // The design's file bytes (the stream of a saved file).
  QByteArray DesignFileBytes();
  // The history holds exactly one snapshot, of the design as it is; position 1. Used after a
  // new design, an open and a save.
  void StartUndoHistory();

  // ---- window events ----
  // Each time the window becomes active: untitled name, captions, redraw, refreshes.
  void FormActivate();
  // Whether the window may close; asks to save a modified design (Yes / No / Cancel). Cancel,
  // or a save that did not happen (chooser cancelled, write failed), keeps the window open.
  bool FormCloseQuery();
  // Recent files and releasing the design; the window is then deleted.
  void FormClose();

  // ---- undo and redo ----
  void EditUndo1Execute();
  void EditRedo1Execute();
  void StepHistory(bool forward);
  bool CanUndo() const;
  bool CanRedo() const;
  int UndoPos() const;    // 1-based position of the current state; 0 while empty
  int UndoCount() const;  // number of snapshots
  TUndoHistory& UndoHistory();

  // ---- document commands (each changes the design and takes one undo step) ----
  void AInsertTextExecute();
  void AInsertCircledTextExecute();
  void AInsertShapeExecute();
  void AInsertPictureExecute();
  void AScanExecute();
  // One scanned picture (stored as PCX with its resolutions) on the current part.
  void InsertScannedImage(const QImage& image, double xdpi, double ydpi);
  void ADeleteExecute();
  void APropertiesExecute();
  void AChangeBkColorExecute();
  // tag 1 a quarter turn left, 2 a half turn, 3 a quarter turn right.
  void ARotate90Execute(int tag);
  void ALockExecute();
  void ASetAsBackgroundExecute();
  void ASideBkColorExecute();
  void ASetBackgroundExecute();
  void AClearBackgroundExecute();
  // delta +1 (AColInc) or -1 (AColDec).
  void AColIncExecute(int delta);
  void AReadDriveExecute();
  // The contents list from the drive (after the drive chooser); false when nothing changed.
  bool ReadDrive(const QString& drive);
  void AEditSpineExecute();
  // The part of the view command of that name.
  void AViewFrontExecute(const QString& actionName);
  // Copy (cut false) or Cut (cut true) of the selection to the clipboard.
  void EditCut1Execute(bool cut);
  void EditPaste1Execute();
  // Pastes what data offers; false when nothing was added (nothing is then modified).
  bool PasteMimeData(const class QMimeData* data);
  // The window's numbered texts.
  enum { IDS_1 = 1, IDS_2 = 2, IDS_4 = 4, IDS_5 = 5, IDS_6 = 6, IDS_7 = 7, IDS_8 = 8,
         IDS_10 = 10, IDS_14 = 14 };
  static QString FormText(int id);

  // ---- commands ----
  // The window's command of that object name; nullptr when none.
  QAction* FindAction(const QString& name) const override;
  QList<QAction*> Actions() const { return FActions; }

  // ---- parts for the main window and tests ----
  TDesignCanvas* Canvas() const { return PaintBox1; }
  TmbTBXScrollBox* ScrollBox() const { return ScrollBox1; }
  TCanvasController& Controller() { return *FController; }
  const QImage& Buffer() const { return *FBuffer; }
  TDocHost& Host() const { return *FHost; }

  // ---- fields ----
  TPoint FInsertPoint;  // where the context menu was opened; (0, 0) for none

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildActions();
  // The design's observer: what changed is redrawn, and the commands and the toolbox follow.
  void LabelChanged(TLabelChange kind);
  // Draws one area of the part again after an undo step that replaced objects only.
  void RedrawStepArea(const QRect& area);
  void BuildPopupMenu();
  // A new object placed on top and selected, then its editor; Cancel removes it again.
  void InsertWithEditor(std::unique_ptr<TCDObject> object, bool centre, bool shape);
  // A new picture on the current part: the large-picture question, selection, centring on the
  // insert point when centre and not asked, one undo step.
  void InsertNewPicture(std::unique_ptr<class TCDImage> picture, bool centre);
  void FitCanvasWidget();
  void UpdateCaption();
  // Says that pictures of a design or a paste were left out for the pixel budget.
  void TellPicturesRefused();
  void ScrollBox1MouseWheel(int delta);
  void PopupMenu1Popup(const QPoint& canvasPoint);
  bool eventFilter(QObject* watched, QEvent* event) override;
  class TSink;
  friend class TSink;
  QWidget* RulerTopWidget() const;
  QWidget* RulerLeftWidget() const;

  TDocHost* FHost;
  TCDLabel* FLabel = nullptr;  // the document's label (Label())
  TmbTBXHorizontalRuler* RulerTop = nullptr;
  TmbTBXVerticalRuler* RulerLeft = nullptr;
  TmbTBXPanel* Panel2 = nullptr;
  TmbTBXScrollBox* ScrollBox1 = nullptr;
  TDesignCanvas* PaintBox1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QList<QAction*> FActions;

  std::unique_ptr<QImage> FBuffer;  // the off-screen picture the design renders into
  std::unique_ptr<canvas::Canvas> FBufferCanvas;
  std::unique_ptr<TDocument> FDocument;
  std::unique_ptr<TCanvasController> FController;
  std::unique_ptr<TSink> FSink;
  bool FClosed = false;
  bool FCanvasRecreated = false;  // the picture was made anew since the last repaint
  bool FInMove = false;           // a drag step: its end redraws the area it touched
  int FUpdateDepth = 0;
  bool FRedrawPending = false;
  int FDrawCount = 0;
};

// An update of a document window for a scope: the redraws asked for meanwhile are drawn once
// when it ends. doc may be null.
class TDocUpdate {
 public:
  explicit TDocUpdate(TfrmDoc* doc) : FDoc(doc) {
    if (FDoc) FDoc->BeginUpdate();
  }
  ~TDocUpdate() {
    if (FDoc) FDoc->EndUpdate();
  }
  TDocUpdate(const TDocUpdate&) = delete;
  TDocUpdate& operator=(const TDocUpdate&) = delete;

 private:
  TfrmDoc* FDoc;
};
