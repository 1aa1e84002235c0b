/*
 * Runs a modal dialog that tries effects on a thumbnail and, on request, applies them to the
 * full-size picture. Three graphics carry the state: FPicture and FThumbnail always change
 * together, while FPreview is a throwaway built from FThumbnail. Controls lead to RunEffect, which
 * turns the shown page's settings into a list of operations and hands them to ApplyTransform.
 * FApplied records whether a preview is waiting, and ConfirmPending asks about it before the page
 * changes or OK closes the dialog. The free functions at the end wrap the dialog for a bare
 * graphic and for a picture object in a document.
 */
#include "workspace/pictures/frm_img_transform.h"

#include <QApplication>
#include <QPointer>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/objects/cd_image.h"
#include "core/document/doc_edit.h"
#include "platform/base/delphi_math.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/imaging/transforms.h"
#include "platform/lang/lang.h"
#include "workspace/document/doc_context.h"
#include "workspace/editors/editor_widgets.h"

namespace {

// Serves as the dialog's object name and as the key under which its captions and numbered texts
// are registered and looked up, so all of these must use the same string.
const QString kForm = QStringLiteral("frmImgTransform");
constexpr int kHelpContext = 1580;
constexpr int kThumbnailSide = 150;

// Numbered texts: the question, then the effect list (100 + index) and the Miscellaneous list
// (200 + index).
constexpr int kEffectItems = 100;
constexpr int kMiscItems = 200;
// Must agree with the registered texts 200 to 215 and with the filter order RunEffect relies on,
// where the last row is treated apart from the others.
constexpr int kMiscCount = 16;

// The lambda initialises a function-local static, so the texts are registered once per process
// however many dialogs are opened. Caption keys are the object names given to the controls in the
// constructor and BuildPages; renaming a control there means renaming its key here.
void RegisterImgTransformTexts() {
  static const bool done = [] {
    lang::RegisterCaptions(kForm, {
        {"frmImgTransform", "Image effects", "Efekti slike"},
        {"Label1", "Original image", "Originalna slika"},
        {"Label2", "Preview image", "Pregled slike"},
        {"Label3", "Effect", "Efekat"},
        {"Button1", "&Ok", "&U redu"},
        {"Button2", "&Cancel", "&Otkaži"},
        {"Button3", "&Apply to original", "Primeni na &original"},
        {"Button4", "&Preview", "&Pregled"},
        {"lbJvxSlider1", "Brightness", "Osvetljenost"},
        {"lbJvxSlider2", "Contrast", "Kontrast"},
        {"lbJvxSlider3", "Gamma", "Gama"},
        {"lbJvxSlider4", "Smoothness", "Glatkoća"},
        {"lbJvxSlider5", "Angle", "Ugao"},
        {"lbJvxSlider6", "Skew horizontally", "Horizontalno iskošenje"},
        {"lbJvxSlider7", "Vertical", "Vertikalno"},
        {"rbFormatTrue", "&True color", "&Prave boje"},
        {"rbFormat256c", "&256 colors", "&256 boja"},
        {"rbFormat16c", "&16 colors", "&16 boja"},
        {"rbFormat256g", "2&56 shades of gray", "2&56 nijansi sive"},
        {"rbFormat16g", "1&6 shades of gray", "1&6 nijansi sive"},
        {"rbFormatBW", "&Black and White", "&Crno-belo"},
        {"cbFormatDither", "&Dithering", "&Rasterisanje"},
        {"rbEmbossColor", "&Emboss Color", "R&eljef u boji"},
        {"rbEmbossLight", "Emboss &Light", "Svetao re&ljef"},
        {"rbEmbossMedium", "Emboss &Medium", "Srednji reljef (&M)"},
        {"rbEmbossDark", "Emboss &Dark", "&Tamni reljef"},
        {"rbBlurPlain", "&Blur", "&Zamućenje"},
        {"rbBlurMore", "Blur &More", "&Jače zamućenje"},
        {"rbBlurSoftly", "Blur &Softly", "&Blago zamućenje"},
        {"rbBlurAverage", "Blur &Average", "&Prosečno zamućenje"},
        {"rbBlurGaussian", "&Gaussian Blur", "&Gausovo zamućenje"},
        {"rbBlurBartlett", "Bar&tlett Blur", "Bar&tletovo zamućenje"},
        {"rbBlurMotion", "M&otion Blur", "Zamućenje p&okreta"},
        {"rbEdgeEnhance", "Edge &Enhance", "&Naglašavanje ivica"},
        {"rbEdgeStrong", "Edge Detect &Strong", "&Jako otkrivanje ivica"},
        {"rbEdgeWeak", "Edge Detect &Weak", "&Slabo otkrivanje ivica"},
        {"rbSharpenNormal", "&Sharpen Normal", "&Normalno izoštravanje"},
        {"rbSharpenMore", "Sharpen &More", "&Jače izoštravanje"},
        {"rbSharpenLess", "Sharpen &Less", "&Slabije izoštravanje"},
        {"rbSharpenEvenLess", "Sharpen &Even Less", "&Još slabije izoštravanje"},
        {"rbSharpenDirectional", "&Directional Sharpen", "&Usmereno izoštravanje"},
        {"rbUnsharpMask", "&Unsharp Mask", "&Maska neoštrine"},
    });
    lang::RegisterTexts(kForm, {
        {0, "Current effect is not applied to the original. Do you want to apply it now?",
         "Trenutni efekat nije primenjen na original. Želite li da ga primenite sada?"},
        {kEffectItems + 0, "Brightness / Contrast", "Osvetljenost / kontrast"},
        {kEffectItems + 1, "Reduce colors", "Smanjenje boja"},
        {kEffectItems + 2, "Smooth", "Omekšavanje"},
        {kEffectItems + 3, "Negative", "Negativ"},
        {kEffectItems + 4, "Rotate", "Rotacija"},
        {kEffectItems + 5, "Skew", "Iskošenje"},
        {kEffectItems + 6, "Emboss", "Reljef"},
        {kEffectItems + 7, "Blur", "Zamućenje"},
        {kEffectItems + 8, "Edge", "Ivice"},
        {kEffectItems + 9, "Sharpen", "Izoštravanje"},
        {kEffectItems + 10, "Miscellaneous", "Razno"},
        {kMiscItems + 0, "Glow", "Sjaj"},
        {kMiscItems + 1, "Glowing Edge", "Svetleće ivice"},
        {kMiscItems + 2, "Average", "Prosek"},
        {kMiscItems + 3, "Prewitt", "Previtov filter"},
        {kMiscItems + 4, "Trace Contour", "Obris"},
        {kMiscItems + 5, "Etch", "Gravura"},
        {kMiscItems + 6, "Laplacian HV", "Laplasov HV"},
        {kMiscItems + 7, "Laplacian Omni", "Laplasov u svim smerovima"},
        {kMiscItems + 8, "Sobel Pass", "Sobelov filter"},
        {kMiscItems + 9, "Waggle", "Talasanje"},
        {kMiscItems + 10, "Pattern", "Šara"},
        {kMiscItems + 11, "Jittery", "Podrhtavanje"},
        {kMiscItems + 12, "Sandy", "Pesak"},
        {kMiscItems + 13, "Man Hildreth 5x5", "Man-Hildretov 5x5"},
        {kMiscItems + 14, "Directional Medium", "Usmereno srednje"},
        {kMiscItems + 15, "Directional More", "Usmereno jače"},
    });
    return true;
  }();
  (void)done;
}

// Slider tags 1..7: range, step, default.
struct TSliderSpec {
  // Values are in slider units, not always in the units shown: gamma is held in tenths, so its
  // range 1 to 70 means 0.1 to 7.0 and its default 10 means 1.0.
  int Min, Max, Step, Default;
};
// Entry 0 is padding so that a slider's tag is its index, as in FSliders and FSliderValues.
constexpr TSliderSpec kSliders[8] = {
    {0, 0, 0, 0},       {-100, 100, 10, 0}, {-100, 100, 10, 0}, {1, 70, 10, 10},
    {0, 100, 10, 0},    {-180, 180, 15, 0}, {-90, 90, 15, 0},   {-90, 90, 15, 0},
};

// The value label of a slider.
QString SliderText(int tag, int value) {
  switch (tag) {
    case 1:
    case 2: return QStringLiteral("%1%").arg(value);
    // Gamma is shown as RunEffect uses it, divided by ten: slider value 25 reads 2.5.
    case 3: return QString::number(value / 10.0, 'f', 1);
    case 5: return QStringLiteral("%1°").arg(value);
    case 6:
    // The skew label shows half the slider value and integer division drops the fraction, so 15
    // reads 7° and -15 reads -7°.
    case 7: return QStringLiteral("%1°").arg(value / 2);  // div: toward zero
    default: return QString::number(value);
  }
}

std::unique_ptr<imaging::TDibGraphic> CopyOf(const imaging::TDibGraphic& g) { return g.Clone(); }

}  // namespace

// The longer side becomes 150 and the other follows in proportion: 300x200 gives 150x100. Half to
// even shows at 1200x100, where 12.5 becomes 12. A very flat picture such as 1000x2 would round to
// 0, so the short side is held at 1. A square takes the second return and gives 150x150, and a
// size of zero or less gives 1x1 instead of a division by zero.
QSize EffectThumbnailSize(int width, int height) {
  if (width <= 0 || height <= 0) return QSize(1, 1);
  if (width < height)
    return QSize(std::max(1, qmath::RoundHalfEven(double(width) * kThumbnailSide / height)), kThumbnailSide);
  return QSize(kThumbnailSide, std::max(1, qmath::RoundHalfEven(double(height) * kThumbnailSide / width)));
}

// Builds the controls first, then fills in the texts, then connects the signals. The three
// graphics start as empty objects rather than null pointers, so RunEffect, ShowPictures and the
// accessors can dereference them before SetPicture is called.
TfrmImgTransform::TfrmImgTransform(QWidget* parent) : QDialog(parent) {
  RegisterImgTransformTexts();
  setObjectName(kForm);
  setProperty(kHelpContextProperty, kHelpContext);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  FPicture = std::make_unique<imaging::TDibGraphic>();
  FThumbnail = std::make_unique<imaging::TDibGraphic>();
  FPreview = std::make_unique<imaging::TDibGraphic>();

  auto* main = new QVBoxLayout(this);
  // The two views side by side.
  auto* views = new QHBoxLayout;
  // The first argument is the label's object name, not its text; ApplyTexts supplies the visible
  // caption later.
  const auto view = [this, views](const char* caption, const char* name) {
    auto* column = new QVBoxLayout;
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(caption));
    label->setAlignment(Qt::AlignHCenter);
    auto* box = new QLabel(this);
    box->setObjectName(QLatin1String(name));
    // Two pixels more each way than the largest thumbnail, and fixed so that the layout does not
    // shift when a rotated or cropped preview changes size.
    box->setFixedSize(152, 152);
    box->setFrameShape(QFrame::StyledPanel);
    box->setFrameShadow(QFrame::Sunken);
    box->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addWidget(box, 0, Qt::AlignHCenter);
    views->addLayout(column);
    return box;
  };
  ImageScrollBox1 = view("Label1", "ImageScrollBox1");
  ImageScrollBox2 = view("Label2", "ImageScrollBox2");
  main->addLayout(views);

  auto* effectRow = new QHBoxLayout;
  auto* Label3 = new QLabel(this);
  Label3->setObjectName(QStringLiteral("Label3"));
  ComboBox1 = new TmbTBXComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // Blank entries reserve the rows; ApplyTexts writes their names by index, which lets a language
  // change rename them without touching the selection.
  for (int i = 0; i < kEffectPages; ++i) ComboBox1->addItem(QString());
  Label3->setBuddy(ComboBox1);
  effectRow->addWidget(Label3);
  effectRow->addWidget(ComboBox1, 1);
  main->addLayout(effectRow);

  PageControl1 = new QStackedWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // Must run before ApplyTexts, which writes into ListBox1, and before the first ComboBox1Select,
  // which compares against the current page.
  BuildPages();
  main->addWidget(PageControl1, 1);

  ProgressBar1 = new TmbTBXProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->SetShowPosText(false);
  ProgressBar1->setFixedHeight(14);
  main->addWidget(ProgressBar1);

  auto* buttons = new QHBoxLayout;
  auto* Button3 = new TmbTBXButton(this);
  Button3->setObjectName(QStringLiteral("Button3"));
  auto* Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  auto* Button2 = new TmbTBXButton(this);
  Button2->setObjectName(QStringLiteral("Button2"));
  buttons->addWidget(Button3);
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  main->addLayout(buttons);

  ApplyTexts();
  resize(437, 400);

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  // Connected only after the items exist: adding the first item to an empty combo box already
  // moves its index to 0, and at that moment PageControl1 was still null.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Select(); });
  // FormCreate: nothing pending, page 0.
  FApplied = true;
  ComboBox1->setCurrentIndex(0);
  ComboBox1Select();
}

// The body runs while the members still exist and before the QWidget base deletes the child
// controls. A child signal delivered during that later deletion would run a lambda on a dialog
// whose own members are gone.
TfrmImgTransform::~TfrmImgTransform() { DisconnectChildren(this); }

// Pages are added in the order of TEffectPage, because RunEffect switches on the stacked widget's
// index and ComboBox1Select uses the list's index as the page number. A new page needs the same
// position in the enum, here and in the effect texts.
void TfrmImgTransform::BuildPages() {
  const auto page = [this](const char* name) {
    auto* p = new QWidget(PageControl1);
    p->setObjectName(QLatin1String(name));
    PageControl1->addWidget(p);
    return p;
  };
  const auto slider = [this](QWidget* p, QGridLayout* g, int row, int tag) {
    auto* caption = new QLabel(p);
    caption->setObjectName(QStringLiteral("lbJvxSlider%1").arg(tag));
    auto* s = new editors::TEditorSlider(p);
    s->setObjectName(QStringLiteral("JvxSlider%1").arg(tag));
    s->setRange(kSliders[tag].Min, kSliders[tag].Max);
    s->setSingleStep(kSliders[tag].Step);
    s->setPageStep(kSliders[tag].Step);
    s->setTickInterval(kSliders[tag].Step);
    s->setTickPosition(QSlider::TicksBelow);
    // The default is set before Changed is connected below, so building the page does not start an
    // effect.
    s->SetValueQuietly(kSliders[tag].Default);
    auto* value = new QLabel(SliderText(tag, kSliders[tag].Default), p);
    value->setObjectName(QStringLiteral("lbJvxSlider%1Value").arg(tag));
    value->setMinimumWidth(40);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setBuddy(s);
    g->addWidget(caption, row, 0);
    g->addWidget(s, row, 1);
    g->addWidget(value, row, 2);
    FSliders[tag] = s;
    FSliderValues[tag] = value;
    connect(s, &editors::TEditorSlider::Changed, this, [this, tag](int, bool) { SliderChange(tag); });
  };
  // Fills the grid row by row: with two columns, the third name (i = 2) lands in row 1, column 0.
  // The order of names is the order of the returned vector, and RunEffect uses the index from
  // CheckedIndex to pick a filter or format, so both lists must be reordered together.
  const auto radios = [this](QWidget* p, QGridLayout* g, std::initializer_list<const char*> names, int columns) {
    std::vector<TmbTBXRadioButton*> out;
    int i = 0;
    for (const char* name : names) {
      auto* r = new TmbTBXRadioButton(p);
      r->setObjectName(QLatin1String(name));
      g->addWidget(r, i / columns, i % columns);
      // Reacts to clicked rather than toggled, so setChecked in code runs nothing, while clicking
      // the button that is already checked runs the effect again.
      connect(r, &QAbstractButton::clicked, this, [this] { RunEffect(true); });
      out.push_back(r);
      ++i;
    }
    return out;
  };
  const auto grid = [](QWidget* p) {
    auto* g = new QGridLayout(p);
    g->setContentsMargins(4, 6, 4, 4);
    return g;
  };

  {  // Brightness / Contrast
    QWidget* p = page("TabSheet1");
    auto* g = grid(p);
    for (int tag = 1; tag <= 3; ++tag) slider(p, g, tag - 1, tag);
    g->setRowStretch(3, 1);
  }
  {  // Reduce colors
    QWidget* p = page("TabSheet2");
    auto* g = grid(p);
    FFormatRadios = radios(p, g, {"rbFormatTrue", "rbFormat256c", "rbFormat16c", "rbFormat256g", "rbFormat16g",
                                  "rbFormatBW"}, 2);
    // This group starts with a choice made. The emboss, blur, edge and sharpen groups start with
    // none, and RunEffect then falls back to a fixed filter or kernel.
    FFormatRadios[0]->setChecked(true);
    cbFormatDither = new TmbTBXCheckBox(p);
    cbFormatDither->setObjectName(QStringLiteral("cbFormatDither"));
    cbFormatDither->setChecked(true);
    connect(cbFormatDither, &QAbstractButton::clicked, this, [this] { RunEffect(true); });
    g->addWidget(cbFormatDither, 3, 0);
    g->setRowStretch(4, 1);
  }
  {  // Smooth
    QWidget* p = page("TabSheet3");
    auto* g = grid(p);
    slider(p, g, 0, 4);
    g->setRowStretch(1, 1);
  }
  {  // Negative
    QWidget* p = page("TabSheet4");
    auto* g = grid(p);
    auto* Button4 = new TmbTBXButton(p);
    Button4->setObjectName(QStringLiteral("Button4"));
    // This effect has no setting whose change could start a preview, and showing a page does not
    // run its effect, so the page needs a button of its own.
    connect(Button4, &QPushButton::clicked, this, [this] { RunEffect(true); });
    g->addWidget(Button4, 0, 0, Qt::AlignLeft);
    g->setRowStretch(1, 1);
  }
  {  // Rotate
    QWidget* p = page("TabSheet5");
    auto* g = grid(p);
    slider(p, g, 0, 5);
    g->setRowStretch(1, 1);
  }
  {  // Skew (the vertical slider stays hidden at 0)
    QWidget* p = page("TabSheet6");
    auto* g = grid(p);
    slider(p, g, 0, 6);
    slider(p, g, 1, 7);
    // The caption has to be found by its object name because the slider helper keeps only the
    // slider and its value label.
    for (QWidget* w : {static_cast<QWidget*>(FSliders[7]), static_cast<QWidget*>(FSliderValues[7]),
                       static_cast<QWidget*>(p->findChild<QLabel*>(QStringLiteral("lbJvxSlider7")))})
      w->hide();
    g->setRowStretch(2, 1);
  }
  {  // Emboss
    QWidget* p = page("TabSheet7");
    auto* g = grid(p);
    FEmbossRadios = radios(p, g, {"rbEmbossColor", "rbEmbossLight", "rbEmbossMedium", "rbEmbossDark"}, 2);
    g->setRowStretch(2, 1);
  }
  {  // Blur
    QWidget* p = page("TabSheet8");
    auto* g = grid(p);
    FBlurRadios = radios(p, g, {"rbBlurPlain", "rbBlurMore", "rbBlurSoftly", "rbBlurAverage", "rbBlurGaussian",
                                "rbBlurBartlett", "rbBlurMotion"}, 2);
    g->setRowStretch(4, 1);
  }
  {  // Edge
    QWidget* p = page("TabSheet9");
    auto* g = grid(p);
    FEdgeRadios = radios(p, g, {"rbEdgeEnhance", "rbEdgeStrong", "rbEdgeWeak"}, 1);
    g->setRowStretch(3, 1);
  }
  {  // Sharpen
    QWidget* p = page("TabSheet10");
    auto* g = grid(p);
    FSharpenRadios = radios(p, g, {"rbSharpenNormal", "rbSharpenMore", "rbSharpenLess", "rbSharpenEvenLess",
                                   "rbSharpenDirectional", "rbUnsharpMask"}, 2);
    g->setRowStretch(3, 1);
  }
  {  // Miscellaneous
    QWidget* p = page("TabSheet11");
    auto* g = grid(p);
    ListBox1 = new TmbTBXListBox(p);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    for (int i = 0; i < kMiscCount; ++i) ListBox1->addItem(QString());
    connect(ListBox1, &QListWidget::itemClicked, this, [this] {
      if (ListBox1->currentRow() >= 0) RunEffect(true);
    });
    g->addWidget(ListBox1, 0, 0);
  }
}

// Called once by the constructor and again on each language change. Captions are applied by object
// name, whereas list entries go by position: entry i takes text 100 + i in the effect list and 200
// + i in the Miscellaneous list.
void TfrmImgTransform::ApplyTexts() {
  ApplyFormTexts(this);
  for (int i = 0; i < kEffectPages; ++i) ComboBox1->setItemText(i, lang::Text(kForm, kEffectItems + i));
  for (int i = 0; i < kMiscCount; ++i) ListBox1->item(i)->setText(lang::Text(kForm, kMiscItems + i));
}

void TfrmImgTransform::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) ApplyTexts();
  QDialog::changeEvent(event);
}

// FPreview starts as a copy of the thumbnail, so both views show the same picture until an effect
// runs. An empty picture skips the resize; the views are then cleared, and RunEffect does nothing.
void TfrmImgTransform::SetPicture(const imaging::TDibGraphic& picture) {
  FPicture = CopyOf(picture);
  // MakeThumbnail: the nearest pixel, so small pictures keep their crisp pixels.
  auto thumbnail = CopyOf(*FPicture);
  if (!thumbnail->Empty()) {
    const QSize s = EffectThumbnailSize(thumbnail->Width(), thumbnail->Height());
    imaging::TResizeTransform(s.width(), s.height(), false).Apply(*thumbnail);
  }
  FThumbnail = std::move(thumbnail);
  FPreview = CopyOf(*FThumbnail);
  ShowPictures();
}

void TfrmImgTransform::ShowPictures() {
  const auto show = [](QLabel* view, const imaging::TDibGraphic& g) {
    view->setPixmap(g.Empty() ? QPixmap() : QPixmap::fromImage(g.Image()));
  };
  show(ImageScrollBox1, *FThumbnail);
  show(ImageScrollBox2, *FPreview);
}

// The label is updated first and does not depend on the effect, so it follows the slider even when
// RunEffect returns early because there is no picture.
void TfrmImgTransform::SliderChange(int tag) {
  FSliderValues[tag]->setText(SliderText(tag, FSliders[tag]->value()));
  RunEffect(true);
}

// Gives -1 when no button in the group is checked, so callers must handle that before using the
// result as an array index.
int TfrmImgTransform::CheckedIndex(const std::vector<TmbTBXRadioButton*>& group) const {
  for (size_t i = 0; i < group.size(); ++i)
    if (group[i]->isChecked()) return int(i);
  return -1;
}

// Rotated and skewed graphics are cropped, others are left alone. For a skew the brush colour is
// set to 0 before the crop and stays so in the graphic afterwards.
void TfrmImgTransform::PostProcess(imaging::TDibGraphic& g, TPost post) const {
  // The preview is post-processed as Apply does it, so it shows what Apply will give.
  if (post == TPost::Skew) g.SetBrushColor(0);
  if (post != TPost::None) imaging::AutoCropGraphic(g, true, true, true, true);
}

// Preview mode changes only FPreview and marks it as waiting. Apply mode runs the same operation
// on the thumbnail and the picture, then makes the preview match the new thumbnail. Work happens
// on local copies that are moved in at the end, so an exception from op leaves the members as they
// were.
void TfrmImgTransform::ApplyTransform(bool preview, const TOperation& op, TPost post) {
  if (preview) {
    auto p = CopyOf(*FPreview);
    op(*p, {});
    PostProcess(*p, post);
    FPreview = std::move(p);
    FApplied = false;
    return;
  }
  // Both copies are made before either is replaced: a transform that fails leaves the two
  // working copies as they were, and in step.
  auto thumbnail = CopyOf(*FThumbnail);
  // The empty progress callback means no reporting; operations must test it before calling. Only
  // the full-size run below drives the bar.
  op(*thumbnail, {});
  auto picture = CopyOf(*FPicture);
  op(*picture, [this](int percent) {
    ProgressBar1->SetPosition(percent);
    // The effect runs inside this call without returning to the event loop, so an ordinary update
    // would not be painted until it ended; repaint draws at once.
    ProgressBar1->repaint();
  });
  PostProcess(*thumbnail, post);
  PostProcess(*picture, post);
  FThumbnail = std::move(thumbnail);
  FPicture = std::move(picture);
  FApplied = true;
  FPreview = CopyOf(*FThumbnail);
}

namespace {

// Holds back the user's input to a window while it works, without disabling it: a disabled
// window gives up the focus, and a slider moved with the keys would then move one step only.
// The focus widget is the same afterwards.
class TInputBlock : public QObject {
 public:
  explicit TInputBlock(QWidget* window) : window_(window), focus_(QApplication::focusWidget()) {
    // Installed on the application object, so the filter sees events for every widget in the GUI
    // thread, including children created later; eventFilter narrows them down to the one window.
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~TInputBlock() override {
    QCoreApplication::instance()->removeEventFilter(this);
    // Focus is given back only if it moved and the widget still exists and is visible. The
    // QPointer becomes null if the widget was deleted meanwhile.
    if (focus_ && QApplication::focusWidget() != focus_ && focus_->isVisible()) focus_->setFocus();
  }
  TInputBlock(const TInputBlock&) = delete;
  TInputBlock& operator=(const TInputBlock&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Returning true swallows the event. isAncestorOf counts only widgets within the same
        // window, so a message box that is its own window still gets its input, even when this
        // dialog is its parent. Painting and other event types always pass.
        return widget != nullptr && window_ != nullptr &&
               (widget == window_ || window_->isAncestorOf(widget));
      }
      default:
        return false;
    }
  }

 private:
  QPointer<QWidget> window_;
  QPointer<QWidget> focus_;
};

}  // namespace

// Collects the page's settings into a list of operations and runs them in order as one. Settings
// are captured by value, so the thumbnail and the full-size picture get identical parameters.
// FRunning turns away a nested call that arrives during the work.
void TfrmImgTransform::RunEffect(bool preview) {
  if (FRunning || FPicture->Empty()) return;
  FRunning = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const TInputBlock block(this);
  ProgressBar1->SetPosition(0);
  using namespace imaging;
  try {
    // Each preview starts afresh from the working thumbnail, so previews do not pile up: moving
    // brightness to 10 and then to 20 shows 20, not 30.
    if (preview) FPreview = CopyOf(*FThumbnail);
    std::vector<TOperation> ops;
    TPost post = TPost::None;
    const auto filter = [&ops, this](TFilter f) {
      // The seed is copied and RunEffect does not advance it, so the thumbnail, the picture and
      // repeated previews all get the same one.
      const uint32_t seed = FSeed;
      ops.push_back([f, seed](TDibGraphic& g, const TProgressProc& p) { FilterEffect(g, f, p, seed); });
    };
    switch (PageControl1->currentIndex()) {
      case epBrightness: {
        const int b = FSliders[1]->value(), c = FSliders[2]->value();
        const double gamma = FSliders[3]->value() / 10.0;
        ops.push_back([b](TDibGraphic& g, const TProgressProc& p) { BrightnessEffect(g, b, p); });
        // Contrast goes in as a direction and an amount: -30 becomes false and 30.
        ops.push_back([c](TDibGraphic& g, const TProgressProc& p) { ContrastEffect(g, c >= 0, std::abs(c), p); });
        ops.push_back([gamma](TDibGraphic& g, const TProgressProc& p) { GammaEffect(g, gamma, p); });
        break;
      }
      case epReduceColors: {
        static constexpr TColorFormat kFormats[] = {cfTrueColor, cfColor256, cfColor16, cfGrey256, cfGrey16,
                                                    cfBlackWhite};
        // With no button checked the index -1 is raised to 0, which is cfTrueColor.
        const TColorFormat f = kFormats[std::max(0, CheckedIndex(FFormatRadios))];
        const bool dither = cbFormatDither->isChecked();
        ops.push_back([f, dither](TDibGraphic& g, const TProgressProc& p) { ReduceColorsEffect(g, f, dither, p); });
        // These two formats get a second pass to cfGrey256 with the same dither setting, and the
        // progress bar is then shared between two operations.
        if (f == cfBlackWhite || f == cfGrey16)
          ops.push_back([dither](TDibGraphic& g, const TProgressProc& p) { ReduceColorsEffect(g, cfGrey256, dither, p); });
        break;
      }
      case epSmooth: {
        const int factor = FSliders[4]->value() & 0xFF;
        ops.push_back([factor](TDibGraphic& g, const TProgressProc& p) { SmoothEffect(g, factor, p); });
        break;
      }
      case epNegative:
        ops.push_back([](TDibGraphic& g, const TProgressProc& p) { NegativeEffect(g, p); });
        break;
      case epRotate: {
        const int angle = FSliders[5]->value();
        // The background is read once from the full-size picture, so the thumbnail is turned
        // against the same colour.
        const uint32_t background = FPicture->BrushColor();
        ops.push_back([angle, background](TDibGraphic& g, const TProgressProc& p) {
          TRotateTransform(angle, background).Apply(g);
          if (p) p(100);
        });
        post = TPost::Rotate;
        break;
      }
      case epSkew: {
        const int angle = FSliders[6]->value();
        if (angle != 0) {
          ops.push_back([angle](TDibGraphic& g, const TProgressProc& p) { ShearEffect(g, angle, g.BrushColor(), p); });
          post = TPost::Skew;
        }
        break;
      }
      case epEmboss: {
        static constexpr TFilter kEmboss[] = {TFilter::EmbossColor, TFilter::EmbossLight, TFilter::EmbossMedium};
        const int i = CheckedIndex(FEmbossRadios);
        filter(i >= 0 && i < 3 ? kEmboss[i] : TFilter::EmbossDark);
        break;
      }
      case epBlur: {
        static constexpr TFilter kBlur[] = {TFilter::Blur, TFilter::BlurMore, TFilter::BlurSoftly,
                                            TFilter::BlurAverage, TFilter::BlurGaussian, TFilter::BlurBartlett};
        const int i = CheckedIndex(FBlurRadios);
        if (i >= 0 && i < 6) {
          filter(kBlur[i]);
        } else {  // Motion Blur, or none chosen
          const TKernel k = MotionBlurKernel();
          ops.push_back([k](TDibGraphic& g, const TProgressProc& p) { ConvolveEffect(g, k, p); });
        }
        break;
      }
      case epEdge: {
        const int i = CheckedIndex(FEdgeRadios);
        filter(i == 0 ? TFilter::EdgeEnhance : i == 1 ? TFilter::EdgesStrong : TFilter::EdgesWeak);
        break;
      }
      case epSharpen: {
        static constexpr TFilter kSharpen[] = {TFilter::SharpenNormal, TFilter::SharpenMore, TFilter::SharpenLess,
                                               TFilter::SharpenEvenLess, TFilter::SharpenDirectional};
        const int i = CheckedIndex(FSharpenRadios);
        filter(i >= 0 && i < 5 ? kSharpen[i] : TFilter::UnsharpMask);
        break;
      }
      case epMisc: {
        const int i = ListBox1->currentRow();
        // Rows 0 to 14 map onto consecutive TFilter values starting at Glow, so row 3 is Glow + 3;
        // the enum must keep the order of the list. Row 15, or no row at all, gives
        // DirectionalMore.
        filter(i >= 0 && i < kMiscCount - 1 ? TFilter(int(TFilter::Glow) + i) : TFilter::DirectionalMore);
        break;
      }
      default: break;
    }
    if (!ops.empty()) {
      const size_t n = ops.size();
      ApplyTransform(preview, [&ops, n](TDibGraphic& g, const TProgressProc& progress) {
        for (size_t i = 0; i < n; ++i) {
          TProgressProc step;
          // Each operation gets an equal share of the bar. With three operations, the second (i =
          // 1) at 50 percent reports (100 + 50) / 3 = 50. Without a progress callback step stays
          // empty and the operations report nothing.
          if (progress) step = [&progress, i, n](int percent) { progress(int((int64_t(i) * 100 + percent) / int64_t(n))); };
          ops[i](g, step);
        }
      }, post);
      if (!preview && post == TPost::Rotate) {
        // Reached only after the apply succeeded. A turn nearer to a quarter than to none or a
        // half flips the flag: 90 and -120 do, while 45, 135 and 180 (which becomes 0) do not. Two
        // applied turns of 90 cancel out.
        const int a = std::abs(FSliders[5]->value()) % 180;
        if (a > 45 && a < 135) FAxesSwapped = !FAxesSwapped;
      }
    }
  } catch (const std::exception& e) {
    ProgressBar1->SetPosition(0);
    // The wait cursor and FRunning are reset before the message box opens, because it runs its own
    // event loop. The views are redrawn afterwards since FPreview may already have been reset to
    // the thumbnail.
    QApplication::restoreOverrideCursor();
    FRunning = false;
    dialogs::ShowError(QString::fromUtf8(e.what()), this);
    ShowPictures();
    return;
  }
  QApplication::restoreOverrideCursor();
  ProgressBar1->SetPosition(0);
  FRunning = false;
  ShowPictures();
  // When the apply was the answer to a change in the effect list, the list is already ahead of the
  // page; with FApplied now true this shows the new page. After a plain click on the button the
  // two indexes agree and nothing happens.
  if (!preview) ComboBox1Select();
}

bool TfrmImgTransform::ConfirmPending() {
  if (FApplied) return true;
  switch (dialogs::MessageDlg(lang::Text(kForm, 0), dialogs::mtConfirmation, dialogs::mbYesNoCancel, this)) {
    case dialogs::mrYes:
      Button3Click();
      return true;
    // Declining drops only the preview: it goes back to the working thumbnail, and effects applied
    // earlier stay.
    case dialogs::mrNo:
      FApplied = true;
      FPreview = CopyOf(*FThumbnail);
      ShowPictures();
      return true;
    default:
      return false;
  }
}

// The question comes before the page changes because RunEffect reads the effect from the shown
// page; answering yes therefore applies the effect that was previewed, not the one just chosen. On
// Cancel the list goes back to the shown page, with its signals blocked so that this does not
// count as another choice.
void TfrmImgTransform::ComboBox1Select() {
  if (ComboBox1->currentIndex() == PageControl1->currentIndex()) return;
  if (ConfirmPending()) {
    PageControl1->setCurrentIndex(ComboBox1->currentIndex());
    return;
  }
  const QSignalBlocker block(ComboBox1);
  ComboBox1->setCurrentIndex(PageControl1->currentIndex());
}

void TfrmImgTransform::Button3Click() { RunEffect(false); }

void TfrmImgTransform::Button1Click() {
  if (ConfirmPending()) accept();
}


// The caller's graphic is written only on OK, while the dialog that owns the result is still
// alive. OK returns true even when no effect was applied. axesSwapped, if given, is always set,
// and to false on Cancel.
bool EditPictureEffects(imaging::TDibGraphic& picture, QWidget* parent, bool* axesSwapped) {
  TfrmImgTransform dialog(parent);
  dialog.SetPicture(picture);
  const bool ok = RunModal(dialog) == QDialog::Accepted;
  if (ok) picture.Assign(dialog.Picture());
  if (axesSwapped) *axesSwapped = ok && dialog.AxesSwapped();
  return ok;
}

bool ExecuteImageEffects(TDocContext& doc, TCDImage& picture, QWidget* parent) {
  const imaging::TDibGraphic* old = picture.Graphic();
  if (!old || old->Empty()) return false;
  // Box units per pixel for each axis, taken before editing. Keeping these fixed means that an
  // effect which crops or enlarges the picture resizes the box instead of stretching the content.
  double rx = double(picture.FBounds.Width()) / old->Width();
  double ry = double(picture.FBounds.Height()) / old->Height();
  std::unique_ptr<imaging::TDibGraphic> edited = old->Clone();
  bool swapped = false;
  if (!EditPictureEffects(*edited, parent ? parent : doc.DialogParent(), &swapped)) return false;
  // A quarter turn turns the box with the picture: each axis keeps the scale it had.
  if (swapped) std::swap(rx, ry);
  TRect box = picture.FBounds;
  box.Right = box.Left + qmath::RoundHalfEven(edited->Width() * rx);
  box.Bottom = box.Top + qmath::RoundHalfEven(edited->Height() * ry);
  // Opened only after OK, so cancelling leaves the document without an edit, and before the object
  // is touched. The new box is already computed, because the move below empties edited, and old is
  // not used once the graphic is replaced.
  TDocEdit edit(doc, TDocChange::Objects | TDocChange::Extent);
  picture.SetGraphic(std::move(edited));
  picture.SetBounds(box);
  edit.Changed();
  return true;
}
