#pragma once
// The print preview: the recorded pages one at a time, at actual size or fitted to the window
// height, with a page shadow and frame on grey. Print closes with OK (the caller then prints
// for real), Close with Cancel.
#include <QDialog>
#include <QImage>
#include <memory>

#include "printing/preview.h"

class QAction;
class QToolBar;
class TmbTBXScrollBox;

class TPreviewPaintBox;

class TfrmPrintPreview : public QDialog {
  Q_OBJECT
 public:
  // Pages sized for the printer (its device mode is the one printing changes).
  explicit TfrmPrintPreview(printer::TPrinter* printer, QWidget* parent = nullptr);
  ~TfrmPrintPreview() override;

  // The pages the print routine records into.
  TPreview& Preview() { return *FPreview; }
  // Composes the view of the current page (also called on show, resize and by the actions).
  void Render();
  const QImage& View() const { return FView; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolBar* SpTBXToolbar1 = nullptr;
  TmbTBXScrollBox* ScrollBox1 = nullptr;
  TPreviewPaintBox* PaintBox1 = nullptr;
  QAction* APrevPage = nullptr;
  QAction* ANextPage = nullptr;
  QAction* AActual = nullptr;
  QAction* AFull = nullptr;
  QAction* APrint = nullptr;
  QAction* AClose = nullptr;
  std::unique_ptr<TPreview> FPreview;
  QImage FView;
};

using TfrmPreview = TfrmPrintPreview;

// Shows the recorded pages modally; true when the user chose Print.
bool ShowPrintPreview(TfrmPrintPreview& form);
