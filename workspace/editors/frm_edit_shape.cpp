/*
 * Edits one shape on a private copy and shows the result as a small picture. A control change runs
 * through ShapeControlChange, which stores the value in the copy and redraws the preview; the
 * target shape is written only in Button3Click, which serves both the Apply button and
 * EditShapeObject after OK. Building, loading and storing the shape controls is left to shared
 * editors functions, so the code here mainly fixes the order in which they run. FLoading keeps
 * changes made while the controls are being filled from flowing back into the copy.
 */
#include "workspace/editors/frm_edit_shape.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "core/document/cd_label.h"
#include "core/drawing/gradient.h"
#include "core/objects/cd_shape.h"
#include "core/document/doc_edit.h"
#include "platform/base/delphi_math.h"
#include "platform/lang/lang.h"
#include "workspace/document/doc_context.h"
#include "workspace/editors/editor_widgets.h"
#include "workspace/editors/shape_controls.h"

namespace {

const QString kForm = QStringLiteral("frmEditShape");
// The labels of the shape controls: type, frame, fill, gradient, round.
constexpr editors::TShapeLabelNames kShapeLabels{"LabelType", "Label2", "Label1", "Label4", "Label3"};

// The static local runs its lambda on the first call only, so opening the editor again does not
// register the texts twice.
void RegisterEditShapeTexts() {
  static const bool done = [] {
    lang::RegisterCaptions(kForm, {
        {"frmEditShape", "Edit Shape", "Uređivanje oblika"},
        {"LabelType", "Shape", "Oblik"},
        {"Button1", "&Ok", "&U redu"},
        {"Button2", "&Cancel", "&Otkaži"},
        {"Button3", "&Apply", "&Primeni"},
    });
    editors::RegisterShapeFormTexts(kForm, kShapeLabels);
    return true;
  }();
  (void)done;
}

}  // namespace

QRect ShapePreviewTarget(QSize imageSize, QSize bitmapSize) {
  const int bw = std::max(1, bitmapSize.width()), bh = std::max(1, bitmapSize.height());
  // The tighter side decides the scale. A 380 x 100 bitmap in a 200 x 200 image gives min(190 /
  // 380, 190 / 100) = 0.5, so the result is 190 x 50 at left 5, top 75.
  double s = std::min(double(imageSize.width() - 10) / bw, double(imageSize.height() - 10) / bh);
  if (s > 1) s = 1;
  // An image side below 10 makes the scale negative. It is turned into an empty rectangle, which
  // DrawPreview tests for before it draws.
  if (s < 0) s = 0;
  const int w = qmath::RoundHalfEven(bw * s), h = qmath::RoundHalfEven(bh * s);
  const int left = (imageSize.width() - w) / 2, top = (imageSize.height() - h) / 2;
  return QRect(left, top, w, h);
}

TfrmEditShape::TfrmEditShape(TCDShape& shape, TDocContext* doc, QWidget* parent)
    : QDialog(parent), FTarget(&shape), FDoc(doc) {
  RegisterEditShapeTexts();
  editors::RegisterShapeControlTexts();
  setObjectName(kForm);
  FShape = std::make_unique<TCDShape>(nullptr);
  FShape->Assign(shape);

  auto* main = new QHBoxLayout(this);
  auto* left = new QGridLayout;
  left->setHorizontalSpacing(6);
  left->setVerticalSpacing(8);
  FControls = editors::BuildShapeControls(this, left, kShapeLabels);
  for (QWidget* button : {static_cast<QWidget*>(FControls.btnPenColor), static_cast<QWidget*>(FControls.btnBrushColor),
                          static_cast<QWidget*>(FControls.btnSecondColor)})
    button->setMinimumWidth(56);
  FControls.slRounded->setTickPosition(QSlider::TicksBelow);
  left->setRowStretch(5, 1);

  auto* right = new QVBoxLayout;
  Panel1 = new TmbTBXPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setFrameShadow(QFrame::Sunken);
  auto* pl = new QVBoxLayout(Panel1);
  pl->setContentsMargins(1, 1, 1, 1);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setFixedSize(200, 200);
  Image1->setAutoFillBackground(true);
  pl->addWidget(Image1);
  right->addWidget(Panel1);
  right->addStretch(1);
  auto* buttons = new QHBoxLayout;
  auto* Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  auto* Button2 = new TmbTBXButton(this);
  Button2->setObjectName(QStringLiteral("Button2"));
  auto* Button3 = new TmbTBXButton(this);
  Button3->setObjectName(QStringLiteral("Button3"));
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);

  auto* leftColumn = new QVBoxLayout;
  leftColumn->addLayout(left, 1);
  leftColumn->addLayout(buttons);
  main->addLayout(leftColumn, 1);
  main->addLayout(right);

  ApplyFormTexts(this);
  ApplyFormHints(this, kForm);
  setSizeGripEnabled(false);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // A dialog border: the window keeps the size its controls need.
  main->setSizeConstraint(QLayout::SetFixedSize);
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  editors::ConnectShapeControls(FControls, this, false,
                                [this](editors::TShapeField field, bool) { ShapeControlChange(field); });

  // Filling comes last, because it needs the controls, Image1 and the working copy in place.
  LoadControls();
}

TfrmEditShape::~TfrmEditShape() { DisconnectChildren(this); }

void TfrmEditShape::LoadControls() {
  FLoading = true;
  editors::LoadShapeControls(FControls, *FShape, kForm);
  FLoading = false;
  // The state function receives only the controls, not the shape, so they must already hold their
  // values when it runs.
  UpdateControls();
  DrawPreview();
}

void TfrmEditShape::UpdateControls() { editors::UpdateShapeControlState(FControls, kForm); }

void TfrmEditShape::DrawPreview() {
  FControls.cmbBrushStyle->update();
  FControls.cmbGradType->update();
  const QSize imageSize = Image1->size();
  FPreview = QImage(imageSize, QImage::Format_RGB32);
  FPreview.fill(Qt::white);
  // The copy at the label's zoom, drawn straight at the preview's scale: the design itself is
  // never touched.
  const int zoom = FShape->FSide ? FShape->Zoom() : 100;
  // At least one pixel, because the scale further down divides by this width.
  const int bw = std::max<int64_t>(1, Zoomed64(FShape->FBounds.Width(), zoom));
  const int bh = std::max<int64_t>(1, Zoomed64(FShape->FBounds.Height(), zoom));
  const QRect target = ShapePreviewTarget(imageSize, QSize(bw, bh));
  if (target.width() > 0 && target.height() > 0) {
    const double s = double(target.width()) / bw;
    // The zoom shrinks with the picture: at zoom 100, a copy 380 pixels wide drawn 190 wide gives
    // s = 0.5 and a preview zoom of 50. The lower limit matters for very large shapes, where
    // rounding would give 0.
    const int previewZoom = std::max(1, qmath::RoundHalfEven(zoom * s));
    // The figure gets an image of exactly the target's size, so nothing it draws can spill into
    // the white margin around it.
    QImage figure(target.size(), QImage::Format_RGB32);
    figure.fill(Qt::white);
    FShape->RenderFigure(figure, TPoint{0, 0}, target.width(), target.height(), previewZoom);
    QPainter p(&FPreview);
    p.drawImage(target.topLeft(), figure);
  }
  Image1->setPixmap(QPixmap::fromImage(FPreview));
}

void TfrmEditShape::Button3Click() {
  FApplied = true;
  if (!FDoc) {
    FTarget->Assign(*FShape);
    return;
  }
  // The edit is opened before the shape is touched and told of the change afterwards; keep the
  // assignment between the two.
  TDocEdit edit(*FDoc, TDocChange::Drawing | TDocChange::Extent);
  FTarget->Assign(*FShape);
  edit.Changed();
}

void TfrmEditShape::ShapeControlChange(editors::TShapeField field) {
  if (FLoading) return;
  // When nothing was stored, the preview and the state of the controls are left as they are.
  if (!editors::StoreShapeField(field, FControls, *FShape)) return;
  if (field == editors::TShapeField::ShapeType) {
    // The slider now counts sides or rounding: its range first, then the copy's value.
    UpdateControls();
    editors::ShapeBinding(editors::TShapeField::Slider).Load(FControls, *FShape);
  }
  DrawPreview();
  if (field == editors::TShapeField::BrushStyle) UpdateControls();
}


bool EditShapeObject(TCDShape& shape, TDocContext& doc, QWidget* parent, bool* applied) {
  TfrmEditShape dialog(shape, &doc, parent);
  const bool ok = RunModal(dialog) == QDialog::Accepted;
  // Read before the OK path calls Button3Click, which sets FApplied as well; in the other order a
  // plain OK would be reported as an Apply.
  if (applied) *applied = dialog.FApplied;
  if (ok) dialog.Button3Click();
  return ok;
}
