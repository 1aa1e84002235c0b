#include "workspace/document/frm_doc.h"

#include <QAction>
#include <QCloseEvent>

#include "core/document/cd_label.h"
#include "platform/canvas/canvas.h"
#include "workspace/document/canvas_controller.h"
#include "workspace/document/design_canvas.h"
#include "workspace/document/undo_history.h"

int NextUntitledNumber(const QString& prefix, const QStringList& captions) {
  for (int n = 1;; ++n)
    if (!captions.contains(prefix + QString::number(n))) return n;
}

QSize DesignCanvasSize(int extentRight, int extentBottom, int partRight, int partBottom, int zoom,
                       int handleSize) {
  return QSize(std::max(extentRight + handleSize, partRight + zoom * 40 / 100),
               std::max(extentBottom + handleSize, partBottom + zoom * 80 / 100));
}

TfrmDoc::TfrmDoc(TDocHost* host, QWidget* parent)
    : QWidget(parent), FHost(host ? host : &NullDocHost()) {
  setObjectName(QStringLiteral("frmDoc"));
  FBuffer = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
  FBufferCanvas = std::make_unique<canvas::Canvas>(FBuffer.get());
  FLabel = std::make_unique<TCDLabel>(FBufferCanvas.get());
  FUndo = std::make_unique<TUndoHistory>(*FLabel);
  static TCanvasSink nullSink;
  FController = std::make_unique<TCanvasController>(*FLabel, nullSink);
}

TfrmDoc::~TfrmDoc() = default;

void TfrmDoc::SetModified(bool value) { FModified = value; }
void TfrmDoc::RefreshCommands() {}
void TfrmDoc::RefreshToolbox() {}
void TfrmDoc::ResizeCanvas() {}
void TfrmDoc::RedrawCurrentPart() {}
void TfrmDoc::Redraw() {}
void TfrmDoc::ApplyDisplaySettings() {}
bool TfrmDoc::IsEmpty() const { return true; }
void TfrmDoc::GetSelectionBounds(TRect& r) const { r = TRect{}; }
TRect TfrmDoc::GetSelectionBounds() const { return TRect{}; }
void TfrmDoc::RefreshSizeToolbar() {}
void TfrmDoc::UpdateRulers() {}
void TfrmDoc::ShowSelectionOnRulers() {}
void TfrmDoc::EnableToolboxPanel(TToolboxPanel panel, bool value) { FHost->EnableToolboxPanel(panel, value); }
bool TfrmDoc::InsertPictureFile(const QString&) { return false; }
void TfrmDoc::PaintBox1Paint() {}
void TfrmDoc::ApplyZoom(int percent) { FLabel->SetZoom(percent); }
void TfrmDoc::OpenFile(const QString&, bool) {}
void TfrmDoc::SaveToFile(const QString&) {}
QByteArray TfrmDoc::DesignFileBytes() { return FLabel->SaveToBytes(false); }
void TfrmDoc::StartUndoHistory() { FUndo->Start(); }
void TfrmDoc::FormActivate() {}
bool TfrmDoc::FormCloseQuery() { return true; }
void TfrmDoc::FormClose() {}
void TfrmDoc::EditUndo1Execute() {}
void TfrmDoc::EditRedo1Execute() {}
bool TfrmDoc::CanUndo() const { return FUndo->CanUndo(); }
bool TfrmDoc::CanRedo() const { return FUndo->CanRedo(); }
int TfrmDoc::UndoPos() const { return FUndo->Pos(); }
int TfrmDoc::UndoCount() const { return FUndo->Count(); }
QAction* TfrmDoc::FindAction(const QString& name) const {
  for (QAction* a : FActions)
    if (a->objectName() == name) return a;
  return nullptr;
}
void TfrmDoc::closeEvent(QCloseEvent* event) { QWidget::closeEvent(event); }
void TfrmDoc::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }
void TfrmDoc::changeEvent(QEvent* event) { QWidget::changeEvent(event); }
void TfrmDoc::BuildActions() {}
void TfrmDoc::FitCanvasWidget() {}
void TfrmDoc::ApplyLabelSettings() {}
void TfrmDoc::UpdateCaption() {}
