#include "workspace/editors/frm_edit_shape.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/form_texts.h"
#include "controls/themed_controls.h"
#include "core/document/cd_label.h"
#include "core/drawing/gradient.h"
#include "core/objects/cd_shape.h"
#include "platform/base/delphi_math.h"
#include "platform/lang/lang.h"
#include "workspace/document/doc_context.h"
#include "workspace/editors/editor_widgets.h"

namespace {

const QString kForm = QStringLiteral("frmEditShape");

void RegisterEditShapeTexts() {
  static const bool done = [] {
    lang::RegisterTexts(kForm, {
        {0, "Number of sides", "Broj stranica"},
        {1, "Sides", "Stranice"},
        {2, "Percent rounded", "Procenat zaobljenja"},
        {3, "Round", "Zaobljenje"},
    });
    lang::RegisterCaptions(kForm, {
        {"frmEditShape", "Edit Shape", "Uređivanje oblika"},
        {"Label1", "Fill", "Ispuna"},
        {"Label2", "Frame", "Okvir"},
        {"Label3", "Round", "Zaobljenje"},
        {"Label4", "Gradient", "Prelaz"},
        {"LabelType", "Shape", "Oblik"},
        {"Button1", "&Ok", "&U redu"},
        {"Button2", "&Cancel", "&Otkaži"},
        {"Button3", "&Apply", "&Primeni"},
        {"cmbShapeType.Hint", "Shape type", "Vrsta oblika"},
        {"sePenWidth.Hint", "Frame width", "Debljina okvira"},
        {"btnPenClear.Hint", "No frame", "Bez okvira"},
        {"btnPenColor.Hint", "Frame color", "Boja okvira"},
        {"cmbBrushStyle.Hint", "Fill style", "Vrsta ispune"},
        {"btnBrushColor.Hint", "Fill color", "Boja ispune"},
        {"cmbGradType.Hint", "Gradient style", "Vrsta prelaza"},
        {"btnSecondColor.Hint", "Second color", "Druga boja"},
        {"slRounded.Hint", "Percent rounded", "Procenat zaobljenja"},
    });
    return true;
  }();
  (void)done;
}

QLabel* NewLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

}  // namespace

QRect ShapePreviewTarget(QSize imageSize, QSize bitmapSize) {
  const int bw = std::max(1, bitmapSize.width()), bh = std::max(1, bitmapSize.height());
  double s = std::min(double(imageSize.width() - 10) / bw, double(imageSize.height() - 10) / bh);
  if (s > 1) s = 1;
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
  left->addWidget(NewLabel(this, "LabelType"), 0, 0);
  cmbShapeType = new TmbTBXComboBox(this);
  cmbShapeType->setObjectName(QStringLiteral("cmbShapeType"));
  cmbShapeType->addItems(editors::ShapeTypeNames());
  left->addWidget(cmbShapeType, 0, 1, 1, 3);

  Label2 = NewLabel(this, "Label2");
  left->addWidget(Label2, 1, 0);
  sePenWidth = new TmbTBXSpinEdit(this);
  sePenWidth->setObjectName(QStringLiteral("sePenWidth"));
  sePenWidth->setRange(1, 100);
  left->addWidget(sePenWidth, 1, 1);
  btnPenClear = new TmbTBXButton(this);
  btnPenClear->setObjectName(QStringLiteral("btnPenClear"));
  btnPenClear->setCheckable(true);
  btnPenClear->setIcon(QIcon::fromTheme(QStringLiteral("format-border-set-none")));
  if (btnPenClear->icon().isNull()) btnPenClear->setText(QStringLiteral("∅"));
  btnPenClear->setFixedSize(28, 26);
  left->addWidget(btnPenClear, 1, 2);
  btnPenColor = new editors::TColorButton(this);
  btnPenColor->setObjectName(QStringLiteral("btnPenColor"));
  btnPenColor->setMinimumWidth(56);
  left->addWidget(btnPenColor, 1, 3);

  const auto colors = [this] {
    return std::pair<TColor, TColor>{FShape->FBrushColor, FShape->FSecondColor};
  };
  Label1 = NewLabel(this, "Label1");
  left->addWidget(Label1, 2, 0);
  cmbBrushStyle = new editors::TShapeListCombo(editors::TShapeListDelegate::BrushStyles, colors, this);
  cmbBrushStyle->setObjectName(QStringLiteral("cmbBrushStyle"));
  cmbBrushStyle->addItems(editors::BrushStyleNames());
  left->addWidget(cmbBrushStyle, 2, 1, 1, 2);
  btnBrushColor = new editors::TColorButton(this);
  btnBrushColor->setObjectName(QStringLiteral("btnBrushColor"));
  btnBrushColor->SetDefaultColor(canvas::clWhite);
  btnBrushColor->setMinimumWidth(56);
  left->addWidget(btnBrushColor, 2, 3);

  Label4 = NewLabel(this, "Label4");
  left->addWidget(Label4, 3, 0);
  cmbGradType = new editors::TShapeListCombo(editors::TShapeListDelegate::GradTypes, colors, this);
  cmbGradType->setObjectName(QStringLiteral("cmbGradType"));
  for (int i = 1; i < kGradientStyleCount; ++i) cmbGradType->addItem(QString::number(i));
  left->addWidget(cmbGradType, 3, 1, 1, 2);
  btnSecondColor = new editors::TColorButton(this);
  btnSecondColor->setObjectName(QStringLiteral("btnSecondColor"));
  btnSecondColor->setMinimumWidth(56);
  left->addWidget(btnSecondColor, 3, 3);

  Label3 = NewLabel(this, "Label3");
  left->addWidget(Label3, 4, 0);
  slRounded = new editors::TEditorSlider(this);
  slRounded->setObjectName(QStringLiteral("slRounded"));
  slRounded->setTickPosition(QSlider::TicksBelow);
  left->addWidget(slRounded, 4, 1, 1, 3);
  left->setColumnStretch(1, 1);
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
  for (QWidget* w : findChildren<QWidget*>()) {
    const QString hint = lang::Caption(kForm, w->objectName() + QStringLiteral(".Hint"));
    if (!w->objectName().isEmpty() && !hint.isEmpty()) w->setToolTip(hint);
  }
  setSizeGripEnabled(false);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(cmbShapeType, &QComboBox::currentIndexChanged, this, [this] { cmbShapeTypeChange(); });
  connect(sePenWidth, &QSpinBox::valueChanged, this, [this] { sePenWidthChange(); });
  connect(btnPenClear, &QPushButton::toggled, this, [this] { btnPenClearChange(); });
  connect(btnPenColor, &editors::TColorButton::ColorChange, this, [this] { btnPenColorColorChange(); });
  connect(btnBrushColor, &editors::TColorButton::ColorChange, this, [this] { btnBrushColorColorChange(); });
  connect(btnSecondColor, &editors::TColorButton::ColorChange, this, [this] { btnSecondColorColorChange(); });
  connect(cmbGradType, &QComboBox::currentIndexChanged, this, [this] { cmbGradTypeChange(); });
  connect(cmbBrushStyle, &QComboBox::currentIndexChanged, this, [this] { cmbBrushStyleChange(); });
  connect(slRounded, &QSlider::valueChanged, this, [this] { slRoundedChange(); });

  LoadControls();
}

TfrmEditShape::~TfrmEditShape() = default;

void TfrmEditShape::LoadControls() {
  FLoading = true;
  const TCDShape& s = *FShape;
  cmbShapeType->setCurrentIndex(s.FShapeType < kShapeTypeCount ? s.FShapeType : -1);
  sePenWidth->setValue(s.FPenWidth);
  btnPenClear->setChecked(false);
  btnPenClear->setChecked(s.FPenStyle == static_cast<uint8_t>(canvas::PenStyle::Clear));
  btnPenColor->SetColor(s.FPenColor);
  cmbBrushStyle->setCurrentIndex(s.FBrushStyle <= kGradientBrushStyle ? s.FBrushStyle : -1);
  cmbGradType->setCurrentIndex(s.FGradType - 1);
  btnBrushColor->SetColor(s.FBrushColor);
  btnSecondColor->SetColor(s.FSecondColor);
  UpdateControls();
  slRounded->SetValueQuietly(editors::IsSidesShape(s.FShapeType) ? s.FSides : s.FRounded);
  FLoading = false;
  UpdateControls();
  DrawPreview();
}

void TfrmEditShape::UpdateControls() {
  const editors::TShapeControlState s =
      editors::ShapeControlState(cmbShapeType->currentIndex(), cmbBrushStyle->currentIndex());
  slRounded->setEnabled(s.SliderEnabled);
  slRounded->setToolTip(lang::Text(kForm, s.HintId));
  {
    const QSignalBlocker block(slRounded);
    slRounded->setRange(s.Min, s.Max);
    slRounded->setSingleStep(s.Step);
    slRounded->setPageStep(s.Step);
    slRounded->setTickInterval(s.Step);
  }
  Label3->setText(lang::Text(kForm, s.LabelId));
  Label3->setEnabled(s.SliderEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{cmbBrushStyle, btnBrushColor, Label1})
    w->setEnabled(s.FillEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{cmbGradType, btnSecondColor, Label4})
    w->setEnabled(s.GradientEnabled);
}

void TfrmEditShape::DrawPreview() {
  cmbBrushStyle->update();
  cmbGradType->update();
  const QSize imageSize = Image1->size();
  FPreview = QImage(imageSize, QImage::Format_RGB32);
  FPreview.fill(Qt::white);
  // The copy at the label's zoom, drawn straight at the preview's scale: the design itself is
  // never touched.
  const int zoom = FShape->FSide ? FShape->Zoom() : 100;
  const int bw = std::max<int64_t>(1, Zoomed64(FShape->FBounds.Width(), zoom));
  const int bh = std::max<int64_t>(1, Zoomed64(FShape->FBounds.Height(), zoom));
  const QRect target = ShapePreviewTarget(imageSize, QSize(bw, bh));
  if (target.width() > 0 && target.height() > 0) {
    const double s = double(target.width()) / bw;
    const int previewZoom = std::max(1, qmath::RoundHalfEven(zoom * s));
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
  FTarget->Assign(*FShape);
  if (!FDoc) return;
  FDoc->RedrawCurrentPart();
  FDoc->SetModified(true);
}

void TfrmEditShape::cmbShapeTypeChange() {
  if (FLoading) return;
  const int type = cmbShapeType->currentIndex();
  if (type < 0) return;
  FShape->SetShapeType(static_cast<uint8_t>(type));
  UpdateControls();
  slRounded->SetValueQuietly(editors::IsSidesShape(type) ? FShape->FSides : FShape->FRounded);
  DrawPreview();
}

void TfrmEditShape::sePenWidthChange() {
  if (FLoading) return;
  FShape->FPenWidth = sePenWidth->value();
  DrawPreview();
}

void TfrmEditShape::btnPenClearChange() {
  if (FLoading) return;
  FShape->FPenStyle = static_cast<uint8_t>(btnPenClear->isChecked() ? canvas::PenStyle::Clear
                                                                    : canvas::PenStyle::InsideFrame);
  DrawPreview();
}

void TfrmEditShape::btnPenColorColorChange() {
  if (FLoading) return;
  FShape->FPenColor = btnPenColor->Color();
  DrawPreview();
}

void TfrmEditShape::btnBrushColorColorChange() {
  if (FLoading) return;
  FShape->FBrushColor = btnBrushColor->Color();
  DrawPreview();
}

void TfrmEditShape::btnSecondColorColorChange() {
  if (FLoading) return;
  FShape->FSecondColor = btnSecondColor->Color();
  DrawPreview();
}

void TfrmEditShape::cmbGradTypeChange() {
  if (FLoading) return;
  const int index = cmbGradType->currentIndex();
  if (index < 0) return;
  FShape->FGradType = static_cast<uint8_t>(index + 1);
  DrawPreview();
}

void TfrmEditShape::cmbBrushStyleChange() {
  if (FLoading) return;
  const int index = cmbBrushStyle->currentIndex();
  if (index < 0) return;
  FShape->FBrushStyle = static_cast<uint8_t>(index);
  DrawPreview();
  UpdateControls();
}

void TfrmEditShape::slRoundedChange() {
  if (FLoading) return;
  if (editors::IsSidesShape(FShape->FShapeType))
    FShape->SetSides(slRounded->value());
  else
    FShape->FRounded = slRounded->value();
  DrawPreview();
}

void TfrmEditShape::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    editors::ShowHelp(-1, focusWidget());  // the focused control's help
    return;
  }
  QDialog::keyPressEvent(event);
}

bool EditShapeObject(TCDShape& shape, TDocContext& doc, QWidget* parent, bool* applied) {
  TfrmEditShape dialog(shape, &doc, parent);
  const bool ok = dialog.exec() == QDialog::Accepted;
  if (applied) *applied = dialog.FApplied;
  if (ok) dialog.Button3Click();
  return ok;
}
