#pragma once
// The shape editor ("Edit Shape"): every figure, frame, fill, hatch and gradient of one shape,
// edited on a working copy with a live preview. Apply and OK copy the working copy into the
// shape, redraw the design and take one undo step each; Cancel keeps what Apply wrote.
#include <QDialog>
#include <QImage>
#include <memory>

#include "workspace/editors/shape_controls.h"

class QLabel;
class TCDShape;
class TDocContext;
class TmbTBXPanel;

// Where the preview of a bitmap of bitmapSize goes in an image of imageSize: scaled down (never
// up) to leave at least 5 pixels on every side, centred. A bitmap side of 0 counts as 1.
QRect ShapePreviewTarget(QSize imageSize, QSize bitmapSize);

class TfrmEditShape : public QDialog {
  Q_OBJECT
 public:
  // shape and doc must outlive the dialog; doc may be nullptr (nothing to redraw or record).
  TfrmEditShape(TCDShape& shape, TDocContext* doc, QWidget* parent = nullptr);
  ~TfrmEditShape() override;

  void LoadControls();
  void UpdateControls();
  void DrawPreview();
  // Apply: the working copy into the shape, redraw, one undo step.
  void Button3Click();

  // A change of one shape control (the shared binding table): the working copy takes the value
  // through its setter and the preview is redrawn.
  void ShapeControlChange(editors::TShapeField field);

  const TCDShape& WorkingCopy() const { return *FShape; }
  // The last preview drawn (the picture of Image1).
  const QImage& PreviewImage() const { return FPreview; }

  bool FLoading = false;
  bool FApplied = false;  // Apply wrote the shape while the editor was open

 private:
  std::unique_ptr<TCDShape> FShape;  // the working copy
  TCDShape* FTarget;                 // the shape edited, not owned
  TDocContext* FDoc;
  QImage FPreview;

  editors::TShapeControls FControls;  // Label1 "Fill", Label4 "Gradient", Label3 "Round"
  TmbTBXPanel* Panel1 = nullptr;
  QLabel* Image1 = nullptr;
};

// Opens the shape editor on shape; true when it was closed with OK (the shape then holds the
// edited values and the design took one undo step).
// applied (when given) tells whether Apply wrote the shape while the editor was open.
bool EditShapeObject(TCDShape& shape, TDocContext& doc, QWidget* parent = nullptr, bool* applied = nullptr);
