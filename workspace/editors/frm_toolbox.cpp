/*
 * Builds the toolbox, a scrolling column of five expandable panels, and turns its controls into
 * edits of the selected objects on the current side or into commands for the main window. Values
 * travel two ways: LoadFrom copies an object's properties into the controls while FLoading is set,
 * and the control handlers that edit give up at once while it is set, so a load is never written
 * back. Edits of several objects go through ForSelected and edits of one object through Modified;
 * both wrap the change in a TDocEdit. A slider drag writes previews and sets FSliderPending, and
 * letting go records a single step for the whole drag. The panels must be built before texts are
 * applied or event filters installed, since both reach into their controls.
 */
#include "workspace/editors/frm_toolbox.h"

#include <QAction>
#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/themed_controls.h"
#include "core/document/cd_label.h"
#include "core/document/doc_edit.h"
#include "core/document/cd_side.h"
#include "core/drawing/gradient.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "core/settings/registry_center.h"
#include "platform/base/delphi_math.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/lang/lang.h"
#include "platform/richtext/rich_format.h"
#include "printing/label_layout.h"
#include "workspace/document/doc_context.h"
#include "workspace/editors/editor_widgets.h"

// Points to the toolbox built last: the constructor sets it as its final act, and the destructor
// clears it only when it still points to the object being destroyed.
TfrmToolbox* frmToolbox = nullptr;

namespace {

using editors::TColorButton;
using editors::TEditorSlider;
using editors::TShapeListCombo;

// Items of the Labels panel in panel order: caption object name, Tag (part index + 1), command.
struct TLabelItem {
  const char* name;
  int tag;
  const char* action;
};
// The place in this table is the item number that SetLabelItemVisible and CheckLabelItem take,
// while clicks go by the tag. The two differ: the sleeve is item 3 but has tag 8. Reordering rows
// therefore changes what callers of those two methods reach.
constexpr TLabelItem kLabelItems[] = {
    {"tboxLabelsFront", 1, "AViewFront"},     {"tboxLabelsInside", 2, "AViewInside"},
    {"tboxLabelsBack", 3, "AViewBack"},       {"tboxLabelsSleeve", 8, "AViewSleeve"},
    {"tboxLabelsDVD", 5, "AViewDVD"},         {"tboxLabelsBooklet", 6, "AViewBooklet"},
    {"tboxLabelsDisk", 4, "AViewLabel"},      {"tboxLabelsBusiness", 7, "AViewBus"},
};

// Controls whose value the mouse wheel would change: they take it only while focused.
bool TakesWheelOnlyFocused(const QWidget* w) {
  return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         qobject_cast<const QComboBox*>(w);
}

// The font sizes of the size list.
constexpr int kFontSizes[] = {4, 6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The largest font size the size box takes (as the rich text keeps sizes).
constexpr int kMaxFontSize = 1638;

// The labels of the shape controls: type, frame, fill, gradient, round.
constexpr editors::TShapeLabelNames kShapeLabels{"lblShapeType", "lblFrame", "lblFill", "lblGradient", "lblRound"};

void RegisterToolboxTexts() {
  // The static initialiser runs once per process, so a second toolbox does not register the
  // captions again.
  static const bool done = [] {
    lang::RegisterCaptions(kToolboxForm, {
        {"frmToolbox", "Toolbox", "Kutija sa alatima"},
        {"tboxLabels", "Labels", "Nalepnice"},
        {"tboxEffects", "Effects", "Efekti"},
        {"tboxText", "Text", "Tekst"},
        {"tboxPicture", "Picture", "Slika"},
        {"tboxShape", "Shape", "Oblik"},
        {"tboxLabelsFront", "Front", "Prednja strana"},
        {"tboxLabelsInside", "Inside", "Unutrašnja strana"},
        {"tboxLabelsBack", "Back", "Zadnja strana"},
        {"tboxLabelsSleeve", "Sleeve", "Omot"},
        {"tboxLabelsDVD", "DVD Box", "DVD kutija"},
        {"tboxLabelsBooklet", "Booklet", "Knjižica"},
        {"tboxLabelsDisk", "Disk", "Disk"},
        {"tboxLabelsBusiness", "Business Card", "Vizitkarta"},
        {"tboxLabelsGetFromLayout", "Get From Print Layout", "Preuzmi iz rasporeda štampe"},
        {"tboxLabelsProperties", "Label properties", "Svojstva nalepnice"},
        {"cmbLayout.Hint", "Print layout", "Raspored štampe"},
        {"lblTransparency", "Transparency", "Providnost"},
        {"slTransparency.Hint", "Transparency", "Providnost"},
        {"cbShadowActive", "Shadow", "Senka"},
        {"lblOffsetX", "Offset X", "Pomak X"},
        {"lblOffsetY", "Y", "Y"},
        {"seShOffsetX.Hint", "Shadow horizontal distance", "Vodoravno rastojanje senke"},
        {"seShOffsetY.Hint", "Shadow vertical distance", "Uspravno rastojanje senke"},
        {"lblShTransparency", "Shadow transparency", "Providnost senke"},
        {"slShTransparency.Hint", "Shadow transparency", "Providnost senke"},
        {"cmbFontName.Hint", "Font name", "Ime fonta"},
        {"cmbFontSize.Hint", "Font size", "Veličina fonta"},
        {"btnFontColor.Hint", "Font color", "Boja fonta"},
        {"btnFontBold.Hint", "Bold", "Podebljano"},
        {"btnFontItalic.Hint", "Italic", "Kurziv"},
        {"btnFontUnderline.Hint", "Underline", "Podvučeno"},
        {"btnLeftJust.Hint", "Left", "Levo"},
        {"btnCenterJust.Hint", "Center", "Centrirano"},
        {"btnRightJust.Hint", "Right", "Desno"},
        {"mbTBXButton1.Hint", "Justified", "Poravnato obostrano"},
        {"btnTransparent.Hint", "Transparent background", "Providna pozadina"},
        {"btnBkColor.Hint", "Background color", "Boja pozadine"},
        {"lblAngle", "Angle", "Ugao"},
        {"slAngle.Hint", "Angle", "Ugao"},
        {"tboxTextMore", "More options...", "Još opcija..."},
        {"btnFlipHor.Hint", "Flip horizontally", "Preokreni vodoravno"},
        {"btnFlipVert.Hint", "Flip vertically", "Preokreni uspravno"},
        {"btnEffects", "Image effects", "Efekti slike"},
        {"btnResize", "Resize picture", "Promeni veličinu slike"},
        {"btnSetAsBack", "Set as background", "Postavi za pozadinu"},
        {"btnResetSize", "Reset size", "Vrati veličinu"},
        {"btnResetRatioKeepHor", "Reset ratio keep width", "Vrati razmeru, zadrži širinu"},
        {"btnResetRatioKeepVer", "Reset ratio keep height", "Vrati razmeru, zadrži visinu"},
        {"btnTile.Hint", "Tile", "Popločaj"},
        {"tboxPictureMore", "More options...", "Još opcija..."},
        {"lblShapeType", "Type", "Vrsta"},
    });
    editors::RegisterShapeFormTexts(kToolboxForm, kShapeLabels);
    return true;
  }();
  (void)done;
}

// A square tool button with a theme icon, or a short text when the theme has none.
TmbTBXButton* ToolButton(QWidget* parent, const char* name, const char* icon, const QString& fallback,
                         bool checkable) {
  auto* b = new TmbTBXButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  const QIcon i = QIcon::fromTheme(QString::fromLatin1(icon));
  if (i.isNull())
    b->setText(fallback);
  else
    b->setIcon(i);
  b->setCheckable(checkable);
  // With an icon the text is empty and the button gets the fixed 28 by 26 size. A fallback of one
  // or two characters fits that as well; a longer one keeps its natural width and only the height
  // is fixed.
  if (b->text().size() > 2)
    b->setFixedHeight(26);
  else
    b->setFixedSize(28, 26);
  // A click leaves the keyboard focus where it was, for example in the font size box.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QLabel* NewLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

TmbTBXButton* LinkItem(QWidget* parent, const char* name) {
  auto* b = new TmbTBXButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setFlat(true);
  b->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 6px;"));
  b->setFocusPolicy(Qt::NoFocus);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

// ---- creation ----------------------------------------------------------------------------------

TfrmToolbox::TfrmToolbox(TDocHost* host, QWidget* parent)
    : QWidget(parent), FHost(host ? host : &NullDocHost()) {
  // Comes first because siLangLinked1ChangeLanguage further down looks the captions up. FHost is
  // already set and never null: without a host it is the shared null host.
  RegisterToolboxTexts();
  editors::RegisterShapeControlTexts();
  setObjectName(kToolboxForm);
  FLoading = false;

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = FScroll = new TmbTBXScrollBox(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Sideways scrolling is off, so anything wider than the view would be cut off; FitWidth keeps
  // the minimum width large enough to prevent that.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  outer->addWidget(scroll);
  auto* body = FBody = new QWidget(scroll);
  body->setObjectName(QStringLiteral("ToolboxBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(6);
  // The order fixes the indexes in FPanels: 0 Labels, 1 Effects, 2 Text, 3 Picture, 4 Shape. The
  // Build methods, EnablePanel, the name list in ApplyTexts and the bits of PanelStates rely on
  // it, so a new panel in the middle means changing them together.
  for (const char* name : {"tboxLabels", "tboxEffects", "tboxText", "tboxPicture", "tboxShape"}) {
    auto* panel = new TmbTBXExpandablePanel(QString(), body);
    panel->setObjectName(QString::fromLatin1(name));
    FPanels << panel;
    column->addWidget(panel);
  }
  // Takes up the spare height, so that collapsed panels stay together at the top instead of
  // spreading out.
  column->addStretch(1);
  scroll->setWidget(body);

  // The controls made here are used without null checks by the texts, the enabling and the event
  // filter below, so this has to stay ahead of them.
  BuildLabelsPanel();
  BuildEffectsPanel();
  BuildTextPanel();
  BuildPicturePanel();
  BuildShapePanel();
  // The combo boxes fit the toolbox's width, whatever their longest item.
  for (QComboBox* c : findChildren<QComboBox*>()) {
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(6);
    c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  // Has to follow the loop, which made this box expanding along with the others; it shares its row
  // with the colour button and keeps its fixed width of 60.
  cmbFontSize->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The same captions as after a language switch.
  siLangLinked1ChangeLanguage();
  // Nothing is loaded yet, so the four panels that edit objects start disabled. The Labels panel
  // stays usable because its commands need no selected object.
  for (TToolboxPanel p : {TToolboxPanel::Effects, TToolboxPanel::Text, TToolboxPanel::Picture,
                          TToolboxPanel::Shape})
    EnablePanel(p, false);
  FitWidth();
  // Watches for the layout requests that tell FitWidth the panels may need a different width.
  FBody->installEventFilter(this);
  // The mouse wheel scrolls the panels: a spin box, slider or list takes it only after the user
  // clicked into it or tabbed to it.
  for (QWidget* w : FBody->findChildren<QWidget*>()) {
    if (!TakesWheelOnlyFocused(w)) continue;
    // Qt gives spin boxes and combo boxes a policy that lets the wheel itself take the focus.
    // StrongFocus leaves clicking and tabbing, without which the focus test in eventFilter would
    // not hold the wheel back.
    w->setFocusPolicy(Qt::StrongFocus);
    w->installEventFilter(this);
  }
  frmToolbox = this;
}

TfrmToolbox::~TfrmToolbox() {
  // Done first because the child widgets are deleted later by the QWidget base, when FPanels,
  // FLayouts and the other members no longer exist. A handler started by a dying child at that
  // point would touch destroyed members.
  DisconnectChildren(this);
  // Another toolbox may have been created in the meantime; its pointer must not be cleared by the
  // older one going away.
  if (frmToolbox == this) frmToolbox = nullptr;
}

void TfrmToolbox::BuildLabelsPanel() {
  QWidget* c = FPanels[0]->Content();
  auto* l = new QVBoxLayout(c);
  l->setContentsMargins(6, 4, 6, 6);
  l->setSpacing(0);
  FLabelGroup = new QButtonGroup(this);
  // Checking one item unchecks the previous one, so neither the click handler nor CheckLabelItem
  // has to clear the others.
  FLabelGroup->setExclusive(true);
  for (const TLabelItem& item : kLabelItems) {
    TmbTBXButton* b = LinkItem(c, item.name);
    b->setCheckable(true);
    // JvXPBar1Items0Click finds the button again by this property.
    b->setProperty("Tag", item.tag);
    FLabelGroup->addButton(b);
    FLabelItems << b;
    l->addWidget(b);
    const int tag = item.tag;
    // Uses clicked rather than toggled, so that CheckLabelItem can mark an item from code without
    // running its view command.
    connect(b, &QPushButton::clicked, this, [this, tag] { JvXPBar1Items0Click(tag); });
  }
  FSpacer1 = LinkItem(c, "tboxLabelsSpacer1");
  FSpacer1->setEnabled(false);
  FSpacer2 = LinkItem(c, "tboxLabelsSpacer2");
  // The part items, two spacers, then the two commands.
  l->addWidget(FSpacer1);
  l->addWidget(FSpacer2);
  FSpacer1->setFixedHeight(6);
  FSpacer2->setFixedHeight(6);
  FGetFromLayout = LinkItem(c, "tboxLabelsGetFromLayout");
  FLabelProperties = LinkItem(c, "tboxLabelsProperties");
  connect(FGetFromLayout, &QPushButton::clicked, this, [this] { tboxLabelsItems8Click(); });
  connect(FLabelProperties, &QPushButton::clicked, this, [this] { tboxLabelsItems6Click(); });
  l->addWidget(FGetFromLayout);
  l->addWidget(FLabelProperties);
  l->addSpacing(4);
  cmbLayout = new TmbTBXComboBox(c);
  cmbLayout->setObjectName(QStringLiteral("cmbLayout"));
  l->addWidget(cmbLayout);
  // The activated signal comes from the user's choice and not from setCurrentIndex, so filling the
  // list does not resize the design. The true marks the change as the user's, which makes it an
  // undo step.
  connect(cmbLayout, &QComboBox::activated, this, [this](int) { cmbLayoutChange(true); });
}

void TfrmToolbox::BuildEffectsPanel() {
  QWidget* c = FPanels[1]->Content();
  auto* g = new QGridLayout(c);
  g->setContentsMargins(6, 4, 6, 6);
  g->setVerticalSpacing(4);
  g->addWidget(NewLabel(c, "lblTransparency"), 0, 0, 1, 4);
  slTransparency = new TEditorSlider(c);
  slTransparency->setObjectName(QStringLiteral("slTransparency"));
  slTransparency->setRange(0, 100);
  slTransparency->setPageStep(10);
  g->addWidget(slTransparency, 1, 0, 1, 4);
  cbShadowActive = new TmbTBXCheckBox(c);
  cbShadowActive->setObjectName(QStringLiteral("cbShadowActive"));
  g->addWidget(cbShadowActive, 2, 0, 1, 4);
  lblOffsetX = NewLabel(c, "lblOffsetX");
  seShOffsetX = new TmbTBXSpinEdit(c);
  seShOffsetX->setObjectName(QStringLiteral("seShOffsetX"));
  seShOffsetX->setRange(-500, 500);
  seShOffsetX->setSingleStep(5);
  lblOffsetY = NewLabel(c, "lblOffsetY");
  seShOffsetY = new TmbTBXSpinEdit(c);
  seShOffsetY->setObjectName(QStringLiteral("seShOffsetY"));
  seShOffsetY->setRange(-300, 300);
  seShOffsetY->setSingleStep(5);
  // Without keyboard tracking the value is reported once, on Enter, on leaving the field or on a
  // step. With it, typing 150 would write 1, 15 and 150 to the objects and record three changes.
  for (TmbTBXSpinEdit* s : {seShOffsetX, seShOffsetY}) s->setKeyboardTracking(false);
  g->addWidget(lblOffsetX, 3, 0);
  g->addWidget(seShOffsetX, 3, 1);
  g->addWidget(lblOffsetY, 3, 2);
  g->addWidget(seShOffsetY, 3, 3);
  lblShTransparency = NewLabel(c, "lblShTransparency");
  g->addWidget(lblShTransparency, 4, 0, 1, 4);
  slShTransparency = new TEditorSlider(c);
  slShTransparency->setObjectName(QStringLiteral("slShTransparency"));
  slShTransparency->setRange(0, 100);
  slShTransparency->setPageStep(10);
  g->addWidget(slShTransparency, 5, 0, 1, 4);

  connect(slTransparency, &TEditorSlider::Changed, this,
          [this](int, bool dragging) { slTransparencyChange(dragging); });
  connect(slTransparency, &TEditorSlider::Finished, this, [this] { SliderFinished(); });
  // The check box and both offsets share one handler, because the shadow is written as a whole
  // whichever part changed.
  connect(cbShadowActive, &QCheckBox::toggled, this, [this] { seShOffsetXChange(); });
  connect(seShOffsetX, &QSpinBox::valueChanged, this, [this] { seShOffsetXChange(); });
  connect(seShOffsetY, &QSpinBox::valueChanged, this, [this] { seShOffsetXChange(); });
  // Does the same as seShOffsetXChange but can run as a preview. Since the complete shadow is
  // written, selected objects with different offsets all take the offsets shown here once this
  // slider moves.
  connect(slShTransparency, &TEditorSlider::Changed, this, [this](int, bool dragging) {
    if (FLoading) return;
    TObjectShadow s;
    s.Active = cbShadowActive->isChecked();
    s.OffsetX = seShOffsetX->text().trimmed().isEmpty() ? 0 : seShOffsetX->value();
    s.OffsetY = seShOffsetY->text().trimmed().isEmpty() ? 0 : seShOffsetY->value();
    s.Transparency = slShTransparency->value();
    ForSelected([](TCDObject*) { return true; }, [&](TCDObject* o) { o->SetShadow(s); },
                SliderEdit(dragging));
    SliderChanged(dragging);
  });
  connect(slShTransparency, &TEditorSlider::Finished, this, [this] {
    // Same rule as in SliderFinished, with the extent named among the changes because a shadow can
    // reach beyond its object. A change made without dragging was recorded when it happened and
    // leaves nothing pending.
    if (FLoading || !FSliderPending) return;
    FSliderPending = false;
    Modified({}, TDocChange::Drawing | TDocChange::Extent);
  });
}

void TfrmToolbox::BuildTextPanel() {
  QWidget* c = FPanels[2]->Content();
  auto* v = new QVBoxLayout(c);
  v->setContentsMargins(6, 4, 6, 6);
  v->setSpacing(4);
  cmbFontName = new TmbTBXFontCombo(c);
  cmbFontName->setObjectName(QStringLiteral("cmbFontName"));
  v->addWidget(cmbFontName);
  auto* row1 = new QHBoxLayout;
  cmbFontSize = new TmbTBXComboBox(c);
  cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
  cmbFontSize->setEditable(true);
  // A typed size such as 13 is applied but not added to the list.
  cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
  for (int s : kFontSizes) cmbFontSize->addItem(QString::number(s));
  cmbFontSize->setFixedWidth(60);
  // Key presses in an editable combo box go to its inner line edit, so the digit filter has to sit
  // there and not on the box.
  cmbFontSize->lineEdit()->installEventFilter(this);
  // The boxes start on the font of new texts, by the name a design gives it.
  const richtext::TextAttributes fresh;
  cmbFontName->ShowFontName(fresh.name);
  cmbFontSize->setEditText(QString::number(fresh.size));
  row1->addWidget(cmbFontSize);
  btnFontColor = new TColorButton(c);
  btnFontColor->setObjectName(QStringLiteral("btnFontColor"));
  btnFontColor->setIcon(QIcon::fromTheme(QStringLiteral("format-text-color")));
  if (btnFontColor->icon().isNull()) btnFontColor->setText(QStringLiteral("A"));
  btnFontColor->setFixedSize(42, 26);
  row1->addWidget(btnFontColor);
  row1->addStretch(1);
  v->addLayout(row1);

  auto* row2 = new QHBoxLayout;
  row2->setSpacing(2);
  btnFontBold = ToolButton(c, "btnFontBold", "format-text-bold", QStringLiteral("B"), true);
  btnFontItalic = ToolButton(c, "btnFontItalic", "format-text-italic", QStringLiteral("I"), true);
  btnFontUnderline = ToolButton(c, "btnFontUnderline", "format-text-underline", QStringLiteral("U"), true);
  int tag = 1;
  for (TmbTBXButton* b : {btnFontBold, btnFontItalic, btnFontUnderline}) {
    row2->addWidget(b);
    const int t = tag++;
    // The tags 1, 2 and 3 mean bold, italic and underline in btnFontBoldClick. The toggled signal
    // also fires when LoadTextProperties sets the buttons, and there FLoading stops the handler.
    connect(b, &QPushButton::toggled, this, [this, t] { btnFontBoldClick(t); });
  }
  row2->addSpacing(6);
  btnLeftJust = ToolButton(c, "btnLeftJust", "format-justify-left", QStringLiteral("L"), true);
  btnCenterJust = ToolButton(c, "btnCenterJust", "format-justify-center", QStringLiteral("C"), true);
  btnRightJust = ToolButton(c, "btnRightJust", "format-justify-right", QStringLiteral("R"), true);
  mbTBXButton1 = ToolButton(c, "mbTBXButton1", "format-justify-fill", QStringLiteral("J"), true);
  FAlignGroup = new QButtonGroup(this);
  FAlignGroup->setExclusive(true);
  tag = 1;
  for (TmbTBXButton* b : {btnLeftJust, btnCenterJust, btnRightJust, mbTBXButton1}) {
    FAlignGroup->addButton(b, tag);
    row2->addWidget(b);
    const int t = tag++;
    connect(b, &QPushButton::toggled, this, [this, t](bool on) {
      // One click in the exclusive group toggles two buttons, the old one off and the new one on.
      // Acting on the second alone gives a single change.
      if (on) btnLeftJustClick(t);
    });
  }
  row2->addStretch(1);
  v->addLayout(row2);

  auto* row3 = new QHBoxLayout;
  row3->setSpacing(2);
  btnTransparent = ToolButton(c, "btnTransparent", "edit-select-none", QStringLiteral("T"), true);
  row3->addWidget(btnTransparent);
  btnBkColor = new TColorButton(c);
  btnBkColor->setObjectName(QStringLiteral("btnBkColor"));
  btnBkColor->setIcon(QIcon::fromTheme(QStringLiteral("color-fill")));
  if (btnBkColor->icon().isNull()) btnBkColor->setText(QStringLiteral("▨"));
  btnBkColor->setFixedSize(42, 26);
  btnBkColor->SetDefaultColor(canvas::clWhite);
  row3->addWidget(btnBkColor);
  row3->addStretch(1);
  v->addLayout(row3);
  v->addWidget(NewLabel(c, "lblAngle"));
  slAngle = new TEditorSlider(c);
  slAngle->setObjectName(QStringLiteral("slAngle"));
  slAngle->setRange(-180, 180);
  slAngle->setSingleStep(45);
  slAngle->setPageStep(45);
  slAngle->setTickInterval(45);
  slAngle->setTickPosition(QSlider::TicksBelow);
  v->addWidget(slAngle);
  TmbTBXButton* more = LinkItem(c, "tboxTextMore");
  v->addWidget(more);

  connect(cmbFontName, &QComboBox::activated, this, [this](int) { cmbFontNameChange(); });
  connect(cmbFontSize, &QComboBox::activated, this, [this](int) { cmbFontSizeSelect(); });
  connect(btnFontColor, &TColorButton::ColorChange, this, [this] { btnFontColorColorChange(); });
  connect(btnTransparent, &QPushButton::clicked, this, [this] { btnTransparentClick(); });
  connect(btnBkColor, &TColorButton::ColorChange, this, [this] { btnBkColorColorChange(); });
  connect(slAngle, &TEditorSlider::Changed, this, [this](int, bool dragging) { slAngleChange(dragging); });
  connect(slAngle, &TEditorSlider::Finished, this, [this] { SliderFinished(); });
  connect(more, &QPushButton::clicked, this, [this] { tboxTextItems3Click(); });
}

void TfrmToolbox::BuildPicturePanel() {
  QWidget* c = FPanels[3]->Content();
  auto* v = new QVBoxLayout(c);
  v->setContentsMargins(6, 4, 6, 6);
  v->setSpacing(2);
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  TmbTBXButton* flipH = ToolButton(c, "btnFlipHor", "object-flip-horizontal", QStringLiteral("↔"), false);
  TmbTBXButton* flipV = ToolButton(c, "btnFlipVert", "object-flip-vertical", QStringLiteral("↕"), false);
  // Tile is a lasting property and therefore checkable; the two flips are one-time actions and
  // keep no state.
  btnTile = ToolButton(c, "btnTile", "view-grid", QStringLiteral("▦"), true);
  row->addWidget(flipH);
  row->addWidget(flipV);
  row->addWidget(btnTile);
  row->addStretch(1);
  v->addLayout(row);
  connect(flipH, &QPushButton::clicked, this, [this] { btnFlipHorClick(1); });
  connect(flipV, &QPushButton::clicked, this, [this] { btnFlipHorClick(2); });
  connect(btnTile, &QPushButton::clicked, this, [this] { btnTileClick(); });
  // Adds a text item below the previous one and wires it up, so the order of the calls is the
  // order on the panel.
  const auto link = [&](const char* name, std::function<void()> f) {
    TmbTBXButton* b = LinkItem(c, name);
    v->addWidget(b);
    connect(b, &QPushButton::clicked, this, std::move(f));
  };
  link("btnEffects", [this] { btnEffectsClick(); });
  link("btnResize", [this] { btnResizeClick(); });
  link("btnSetAsBack", [this] { btnSetAsBackClick(); });
  link("btnResetSize", [this] { btnResetSizeClick(QStringLiteral("AResetSize")); });
  link("btnResetRatioKeepHor", [this] { btnResetSizeClick(QStringLiteral("AResetRatioKeepHor")); });
  link("btnResetRatioKeepVer", [this] { btnResetSizeClick(QStringLiteral("AResetRatioKeepVer")); });
  link("tboxPictureMore", [this] { tboxTextItems3Click(); });
}

void TfrmToolbox::BuildShapePanel() {
  QWidget* c = FPanels[4]->Content();
  auto* g = new QGridLayout(c);
  g->setContentsMargins(6, 4, 6, 6);
  g->setVerticalSpacing(4);
  g->setHorizontalSpacing(4);
  FShapeControls = editors::BuildShapeControls(c, g, kShapeLabels);
  // As with the shadow offsets, a typed width is reported once and not digit by digit.
  FShapeControls.sePenWidth->setKeyboardTracking(false);
  FShapeControls.btnPenClear->setFocusPolicy(Qt::NoFocus);
  for (QWidget* button : {static_cast<QWidget*>(FShapeControls.btnPenColor),
                          static_cast<QWidget*>(FShapeControls.btnBrushColor),
                          static_cast<QWidget*>(FShapeControls.btnSecondColor)})
    button->setFixedHeight(26);
  editors::ConnectShapeControls(
      FShapeControls, this, true,
      [this](editors::TShapeField field, bool dragging) { ShapeControlChange(field, dragging); },
      [this] { SliderFinished(); });
  // Brings the controls into a consistent state before the first shape is loaded.
  UpdateShapeControls();
}

void TfrmToolbox::ApplyTexts() {
  ApplyFormTexts(this);
  static const char* const kPanels[] = {"tboxLabels", "tboxEffects", "tboxText", "tboxPicture", "tboxShape"};
  // Takes the captions by position, so kPanels must list the names in the order in which the
  // constructor created the panels.
  for (int i = 0; i < FPanels.size(); ++i)
    FPanels[i]->SetCaption(lang::Caption(kToolboxForm, QString::fromLatin1(kPanels[i])));
  ApplyFormHints(this, kToolboxForm);
  // The spacers show a single blank and no hint.
  for (TmbTBXButton* s : {FSpacer1, FSpacer2}) {
    s->setText(QStringLiteral(" "));
    s->setToolTip(QString());
  }
  const QStringList types = editors::ShapeTypeNames(), styles = editors::BrushStyleNames();
  TmbTBXComboBox* typeList = FShapeControls.cmbShapeType;
  TmbTBXComboBox* styleList = FShapeControls.cmbBrushStyle;
  // The items are renamed in place because clearing and refilling the lists would lose the current
  // choice. The double limit covers a name list and a combo box of different length.
  for (int i = 0; i < typeList->count() && i < types.size(); ++i) typeList->setItemText(i, types[i]);
  for (int i = 0; i < styleList->count() && i < styles.size(); ++i) styleList->setItemText(i, styles[i]);
  // Runs after the general texts so that captions which depend on the current shape type or fill
  // win over the ones just applied.
  UpdateShapeControls();
  // Captions in another language can be wider, so the minimum width is worked out again.
  if (FBody) FitWidth();
}

void TfrmToolbox::FitWidth() {
  // Never narrower than its panels: the dock keeps the whole width in view and nothing has
  // to scroll sideways.
  FBody->layout()->activate();
  // The bar's width is counted even while it is hidden, so that expanding a panel does not cover
  // part of the content. With a body of 200, a bar of 16 and no frame, the minimum width is 216.
  const int bar = FScroll->verticalScrollBar()->sizeHint().width();
  FScroll->setMinimumWidth(FBody->minimumSizeHint().width() + bar + 2 * FScroll->frameWidth());
}

void TfrmToolbox::ScrollToTop() { FScroll->verticalScrollBar()->setValue(0); }

void TfrmToolbox::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) siLangLinked1ChangeLanguage();
  QWidget::changeEvent(event);
}

void TfrmToolbox::siLangLinked1ChangeLanguage() {
  // Goes first because it sets the captions of all items again; the two taken from the main
  // window's commands then replace theirs. With an empty caption from the host the toolbox's own
  // text stays.
  ApplyTexts();
  // The two command items follow the main window's commands when it names them.
  const QString get = FHost->MainCommandCaption(QStringLiteral("AGetDimFromLayout"));
  if (!get.isEmpty()) {
    // Menu captions mark their shortcut letter with an ampersand, which has no use here: "&Label"
    // becomes "Label".
    FGetFromLayout->setText(QString(get).remove(u'&'));
    FGetFromLayout->setToolTip(FGetFromLayout->text());
  }
  const QString props = FHost->MainCommandCaption(QStringLiteral("ALabelProperties"));
  if (!props.isEmpty()) {
    FLabelProperties->setText(QString(props).remove(u'&'));
    FLabelProperties->setToolTip(FLabelProperties->text());
  }
}

// ---- panels ------------------------------------------------------------------------------------

void TfrmToolbox::EnablePanel(TToolboxPanel panel, bool value) {
  // The offset skips the Labels panel at index 0, which cannot be disabled through here. Only the
  // content is switched, not the panel around it.
  const int index = 1 + static_cast<int>(panel);
  FPanels[index]->Content()->setEnabled(value);
}

// Packs the open panels into one number, with bit i for FPanels[i]. Labels and Text open gives 1 +
// 4 = 5, and SetPanelStates(5) opens those two and closes the rest.
int TfrmToolbox::PanelStates() const {
  int bits = 0;
  for (int i = 0; i < FPanels.size(); ++i)
    if (FPanels[i]->Expanded()) bits |= 1 << i;
  return bits;
}

void TfrmToolbox::SetPanelStates(int bits) {
  for (int i = 0; i < FPanels.size(); ++i) FPanels[i]->SetExpanded((bits & (1 << i)) != 0);
}

void TfrmToolbox::SetLabelItemVisible(int item, bool visible) {
  // The item is an index into kLabelItems, not a tag; numbers outside the table are ignored.
  if (item < 0 || item >= FLabelItems.size()) return;
  FLabelItems[item]->setVisible(visible);
}

void TfrmToolbox::CheckLabelItem(int item) {
  if (item < 0 || item >= FLabelItems.size()) return;
  // Marks the item without running its command, as setChecked does not emit clicked.
  FLabelItems[item]->setChecked(true);
}

// ---- the selection -------------------------------------------------------------------------------

TDocContext* TfrmToolbox::ActiveDoc() const { return ActiveContext(*FHost); }

int TfrmToolbox::ForSelected(const std::function<bool(TCDObject*)>& accept,
                             const std::function<void(TCDObject*)>& f, TSelectionEdit how) {
  // Applies f to the selected objects of the current side that accept lets through and returns how
  // many there were. Without a document, side or object list it returns 0 and opens no edit.
  TDocContext* doc = ActiveDoc();
  if (!doc) return 0;
  TCDSide* side = doc->Label().CurrentSide();
  if (!side || !side->FObjects) return 0;
  // Opened before the first object is touched and closed when the method returns, so one call
  // covers the whole selection, however many objects it has.
  TDocEdit edit(*doc, TDocChange::Drawing | TDocChange::Extent);
  int n = 0;
  // A copy: a change never adds or removes objects, but the list stays untouched by the walk.
  const std::vector<TCDObject*> objects(side->FObjects->FList.begin(), side->FObjects->FList.end());
  for (TCDObject* o : objects) {
    if (!o || !o->FSelected || !accept(o)) continue;
    f(o);
    ++n;
  }
  // Marks the edit as changed when at least one object was handled. With Noticed this is left out,
  // so that writing a value the objects already had does not count as a change.
  if (n > 0 && how != TSelectionEdit::Noticed) edit.Changed();
  // A preview is shown but takes no undo step, hence the cancel after the change has been marked.
  // The step follows in SliderFinished when the slider is let go.
  if (how == TSelectionEdit::Preview) edit.Cancel();
  return n;
}

// The static cast is sound because accept has already tested the same object with a dynamic cast.
// ForSelectedShapes works in the same way.
int TfrmToolbox::ForSelectedTexts(const std::function<void(TCDText*)>& f, TSelectionEdit how) {
  return ForSelected([](TCDObject* o) { return dynamic_cast<TCDText*>(o) != nullptr; },
                     [&](TCDObject* o) { f(static_cast<TCDText*>(o)); }, how);
}

int TfrmToolbox::ForSelectedShapes(const std::function<void(TCDShape*)>& f, TSelectionEdit how) {
  return ForSelected([](TCDObject* o) { return dynamic_cast<TCDShape*>(o) != nullptr; },
                     [&](TCDObject* o) { f(static_cast<TCDShape*>(o)); }, how);
}

// Looks at the first selected object alone: with a text selected first and a picture second the
// result is null, and the picture commands do nothing.
TCDImage* TfrmToolbox::FirstSelectedPicture() const {
  TDocContext* doc = ActiveDoc();
  if (!doc) return nullptr;
  TCDSide* side = doc->Label().CurrentSide();
  return side ? dynamic_cast<TCDImage*>(side->FirstSelected()) : nullptr;
}

// Runs change inside an edit and marks it as changed without comparing anything. An empty change
// is allowed: SliderFinished uses it to record what the previews have already written.
void TfrmToolbox::Modified(const std::function<void()>& change, TDocChanges changes) {
  TDocContext* doc = ActiveDoc();
  if (!doc) return;
  TDocEdit edit(*doc, changes);
  if (change) change();
  edit.Changed();
}

// While dragging, the change is a preview; otherwise it is made in the way the caller asks for,
// which is Noticed for the shape slider.
TfrmToolbox::TSelectionEdit TfrmToolbox::SliderEdit(bool dragging, TSelectionEdit otherwise) {
  return dragging ? TSelectionEdit::Preview : otherwise;
}

void TfrmToolbox::SliderChanged(bool dragging) {
  TDocContext* doc = ActiveDoc();
  if (!doc) return;
  // Remembers that a drag has written values which no step covers yet. Changes by key or click
  // were recorded when they were made and must not set the flag, or they would be recorded twice.
  if (dragging) FSliderPending = true;
}

void TfrmToolbox::SliderFinished() {
  // Only a drag is left to record: any other change took its step when it was made.
  if (FLoading || !FSliderPending) return;
  FSliderPending = false;
  // The objects already hold the final value from the last preview, so there is nothing left to
  // change, only to record.
  Modified();
}

void TfrmToolbox::RunMainCommand(const QString& action) {
  if (OnMainCommand) OnMainCommand(action);
}

// ---- loading -----------------------------------------------------------------------------------

void TfrmToolbox::LoadFrom(TCDObject* o) {
  // A null object leaves the controls as they are. The effects are loaded for any kind of object,
  // then the one panel that matches its type.
  if (!o) return;
  LoadEffectProperties(o);
  if (auto* t = dynamic_cast<TCDText*>(o))
    LoadTextProperties(t);
  else if (auto* p = dynamic_cast<TCDImage*>(o))
    LoadPictureProperties(p);
  else if (auto* s = dynamic_cast<TCDShape*>(o))
    LoadShapeProperties(s);
}

void TfrmToolbox::LoadEffectProperties(TCDObject* o) {
  if (!o) return;
  // setChecked and setValue emit signals. Without the flag, ticking the shadow box would at once
  // write the new state together with the previous object's offsets to the selected objects.
  FLoading = true;
  slTransparency->SetValueQuietly(o->FTransparency);
  cbShadowActive->setChecked(o->FShadow.Active);
  seShOffsetX->setValue(o->FShadow.OffsetX);
  seShOffsetY->setValue(o->FShadow.OffsetY);
  slShTransparency->SetValueQuietly(o->FShadow.Transparency);
  EnableShadowControls();
  FLoading = false;
}

void TfrmToolbox::LoadTextProperties(TCDText* text) {
  if (!text) return;
  FLoading = true;
  richtext::TRichText& rich = text->GetRichEdit();
  // The attributes are read from the selection, so the whole text is selected first. This moves
  // the selection inside the object's own rich text, not in a copy.
  rich.SelectAll();
  const richtext::TextAttributes a = rich.SelAttributes();
  cmbFontName->ShowFontName(a.name);
  cmbFontSize->setEditText(QString::number(a.size));
  for (TmbTBXButton* b : {btnFontBold, btnFontItalic, btnFontUnderline}) b->setChecked(false);
  btnFontBold->setChecked(a.style & richtext::kBold);
  btnFontItalic->setChecked(a.style & richtext::kItalic);
  btnFontUnderline->setChecked(a.style & richtext::kUnderline);
  btnFontColor->SetColor(a.color);
  btnBkColor->SetColor(text->FBackColor);
  btnTransparent->setChecked(text->FTransparent);
  const richtext::ParaAlignment align = rich.Alignment();
  // An exclusive group refuses to uncheck its last checked button. Lifting the rule lets all four
  // end up unchecked, as happens for a justified text.
  FAlignGroup->setExclusive(false);
  btnLeftJust->setChecked(align == richtext::ParaAlignment::Left);
  btnCenterJust->setChecked(align == richtext::ParaAlignment::Center);
  btnRightJust->setChecked(align == richtext::ParaAlignment::Right);
  mbTBXButton1->setChecked(false);  // loading never sets Justified
  FAlignGroup->setExclusive(true);
  slAngle->SetValueQuietly(text->FAngle);
  FLoading = false;
}

void TfrmToolbox::LoadPictureProperties(TCDImage* picture) {
  if (!picture) return;
  FLoading = true;
  btnTile->setChecked(picture->FTile);
  FLoading = false;
}

void TfrmToolbox::LoadShapeProperties(TCDShape* shape) {
  if (!shape) return;
  FLoading = true;
  editors::LoadShapeControls(FShapeControls, *shape, kToolboxForm);
  FLoading = false;
}

// ---- Labels panel ------------------------------------------------------------------------------

void TfrmToolbox::JvXPBar1Items0Click(int tag) {
  for (const TLabelItem& item : kLabelItems)
    if (item.tag == tag) {
      // The mark is set before the command runs and is found by tag, so a direct call also leaves
      // the right item checked. An unknown tag matches nothing and runs no command.
      for (TmbTBXButton* b : FLabelItems)
        if (b->property("Tag").toInt() == tag) b->setChecked(true);
      RunMainCommand(QString::fromLatin1(item.action));
    }
}

void TfrmToolbox::tboxLabelsItems8Click() { RunMainCommand(QStringLiteral("AGetDimFromLayout")); }
void TfrmToolbox::tboxLabelsItems6Click() { RunMainCommand(QStringLiteral("ALabelProperties")); }
// Serves the "More options" items of both the Text and the Picture panel.
void TfrmToolbox::tboxTextItems3Click() { RunMainCommand(QStringLiteral("AProperties")); }

void TfrmToolbox::LoadPrintLayouts(const QString& folder) {
  // Stays empty without a settings store, and then no layout is selected.
  QString last;
  if (const TRegistryCenter* store = GetSettings())
    last = settings::Get<settings::LastPrintLayout>(store->Values());
  FillPrintLayouts(folder, last);
  // Applies the remembered layout's sizes, without an undo step as the user did not choose it.
  // When it is no longer in the list, the design is left alone.
  if (cmbLayout->currentIndex() >= 0) cmbLayoutChange(false);
}

void TfrmToolbox::RefreshPrintLayouts(const QString& folder) {
  // The layout shown stays shown; the design keeps its sizes.
  FillPrintLayouts(folder, cmbLayout->currentIndex() >= 0 ? cmbLayout->currentText() : QString());
}

// Reads the layouts again and rebuilds the list. Layouts without placed items are kept in FLayouts
// but not offered, so a row and its index can differ: if the second of three is empty, rows 0 and
// 1 carry the indexes 0 and 2.
void TfrmToolbox::FillPrintLayouts(const QString& folder, const QString& selected) {
  cmbLayout->clear();
  FLayouts.clear();
  const QString dir = folder.isEmpty() ? GetLayoutsFolder() : folder;
  // Unreadable files are skipped (with a warning), in name order.
  FLayouts = LoadLayoutsFromFolder(dir, {});
  // An item holds its layout's place in FLayouts, which changes only here.
  for (size_t i = 0; i < FLayouts.size(); ++i)
    if (!FLayouts[i]->FPlacedItems.empty()) cmbLayout->addItem(FLayouts[i]->FName, static_cast<qulonglong>(i));
  // Adding the first item to an empty combo box makes it current, so "nothing selected" has to be
  // set explicitly. A name that is not found gives -1 as well.
  cmbLayout->setCurrentIndex(selected.isEmpty() ? -1 : cmbLayout->findText(selected, Qt::MatchExactly));
}

void TfrmToolbox::cmbLayoutChange(bool bySender) {
  TDocContext* doc = ActiveDoc();
  if (!doc) return;
  const int index = cmbLayout->currentIndex();
  if (index < 0) {
    // With no layout chosen there are no sizes to take over, so the label works out its side sizes
    // itself.
    doc->Label().UpdateSideSizes();
    return;
  }
  bool ok = false;
  const qulonglong at = cmbLayout->itemData(index).toULongLong(&ok);
  // The index comes from the item's data, not from its row; a missing or outdated value is dropped
  // before it reaches FLayouts.
  if (!ok || at >= FLayouts.size()) return;
  const TPrintLayout* layout = FLayouts[at].get();
  {
    // The inner block ends the edit before the settings are touched.
    TDocEdit edit(*doc, TDocChange::Sizes);
    doccmd::ApplyLayoutSizes(edit, PlacedSizesOf(*layout));
    // A layout the program chose (not the user) is shown but is no undo step.
    if (!bySender) edit.Cancel();
  }
  // Stored for the program's choice too, which only writes back the name that LoadPrintLayouts has
  // just read.
  if (TRegistryCenter* store = GetSettings())
    settings::Set<settings::LastPrintLayout>(store->Values(), layout->FName);
}

// ---- Effects panel -----------------------------------------------------------------------------

void TfrmToolbox::EnableShadowControls() {
  const bool on = cbShadowActive->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{seShOffsetX, seShOffsetY, slShTransparency,
                                                    lblOffsetX, lblOffsetY, lblShTransparency})
    w->setEnabled(on);
}

void TfrmToolbox::seShOffsetXChange() {
  if (FLoading) return;
  TObjectShadow s;
  s.Active = cbShadowActive->isChecked();
  // An emptied field still reports its last number through value(), so the text is tested and an
  // empty field counts as 0.
  s.OffsetX = seShOffsetX->text().trimmed().isEmpty() ? 0 : seShOffsetX->value();
  s.OffsetY = seShOffsetY->text().trimmed().isEmpty() ? 0 : seShOffsetY->value();
  s.Transparency = slShTransparency->value();
  ForSelected([](TCDObject*) { return true; }, [&](TCDObject* o) { o->SetShadow(s); });  // may widen the canvas
  // The check box may be what changed, so the other shadow controls follow its new state.
  EnableShadowControls();
}

void TfrmToolbox::slTransparencyChange(bool dragging) {
  if (FLoading) return;
  // Read once, so that each selected object gets the same value even if the slider moves on.
  const int v = slTransparency->value();
  ForSelected([](TCDObject*) { return true; }, [&](TCDObject* o) { o->SetTransparency(v); },
              SliderEdit(dragging));
  SliderChanged(dragging);
}

// ---- Text panel --------------------------------------------------------------------------------

void TfrmToolbox::cmbFontNameChange() {
  if (FLoading) return;
  const QString name = cmbFontName->FontName();
  // No font name in the box means nothing to apply.
  if (name.isEmpty()) return;
  ForSelectedTexts([&](TCDText* t) {
    // The SetSel methods act on the selection, so the whole text is selected before each such
    // change.
    t->GetRichEdit().SelectAll();
    t->GetRichEdit().SetSelName(name);
  });
}

void TfrmToolbox::cmbFontSizeSelect() {
  if (FLoading) return;
  bool ok = false;
  const int typed = cmbFontSize->currentText().trimmed().toInt(&ok);
  ForSelectedTexts([&](TCDText* t) {
    t->GetRichEdit().SelectAll();
    // Without a usable number the size read from the text itself is applied, text by text. Sizes
    // are capped: 2000 becomes 1638.
    const double size = ok && typed > 0 ? std::min(typed, kMaxFontSize) : t->GetRichEdit().SelAttributes().size;
    t->GetRichEdit().SetSelSize(size);
  });
}

// Applies a size typed and confirmed with Enter. It goes to the first selected object, provided
// that is a text, while a choice from the list goes to all selected texts.
void TfrmToolbox::cmbFontSizeEnter() {
  bool ok = false;
  const int typed = cmbFontSize->currentText().trimmed().toInt(&ok);
  // An empty box or 0 is no size: nothing changes.
  if (!ok || typed <= 0) return;
  TDocContext* doc = ActiveDoc();
  if (!doc) return;
  TCDSide* side = doc->Label().CurrentSide();
  auto* t = side ? dynamic_cast<TCDText*>(side->FirstSelected()) : nullptr;
  if (!t) return;
  Modified([&] {
    t->GetRichEdit().SelectAll();
    t->GetRichEdit().SetSelSize(std::min(typed, kMaxFontSize));
  });
  // Leaves the number selected, so the next digits replace it instead of being added to it.
  cmbFontSize->lineEdit()->selectAll();
}

bool TfrmToolbox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* w = qobject_cast<QWidget*>(watched);
    // A focused control keeps the wheel; one the pointer merely passes over while the user scrolls
    // must not change its value.
    if (w && TakesWheelOnlyFocused(w) && !w->hasFocus()) {
      event->ignore();  // on to the panels' scroll area
      return true;
    }
  }
  // A theme, font or text change that makes the panels wider widens the dock too.
  if (watched == FBody && event->type() == QEvent::LayoutRequest) {
    FitWidth();
    // The request has to reach the body as well, or its layout would not be redone.
    return false;
  }
  // cmbFontSize is used without a null check: BuildTextPanel creates it before installing the
  // first filter, and the constructor adds the others after that.
  if (watched == cmbFontSize->lineEdit() && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // The key is consumed, so the combo box does not see Enter and cannot report the same size
        // a second time.
        cmbFontSizeEnter();
        return true;
      case Qt::Key_Backspace:
      case Qt::Key_Escape:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Home:
      case Qt::Key_End:
      case Qt::Key_Delete:
      case Qt::Key_Tab:
      case Qt::Key_Up:
      case Qt::Key_Down:
        // Keys for moving, deleting, leaving the field and stepping through the list go on to the
        // line edit.
        return false;
      default:
        break;
    }
    const QString t = k->text();
    // Digits are the only characters let through. Ctrl+V gives a control character and is
    // swallowed like a letter, so pasting by that key does nothing.
    if (t.size() == 1 && t[0] >= u'0' && t[0] <= u'9') return false;
    return true;  // every other key is swallowed
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmToolbox::btnFontColorColorChange() {
  if (FLoading) return;
  const TColor c = btnFontColor->Color();
  ForSelectedTexts([&](TCDText* t) {
    t->GetRichEdit().SelectAll();
    t->GetRichEdit().SetSelColor(c);
  });
}

void TfrmToolbox::btnFontBoldClick(int tag) {
  if (FLoading) return;
  const int bit = tag == 1 ? richtext::kBold : tag == 2 ? richtext::kItalic : richtext::kUnderline;
  TmbTBXButton* b = tag == 1 ? btnFontBold : tag == 2 ? btnFontItalic : btnFontUnderline;
  // The button has already toggled when the signal arrives, so this is the state to apply.
  const bool down = b->isChecked();
  ForSelectedTexts([&](TCDText* t) {
    richtext::TRichText& r = t->GetRichEdit();
    // Run by run, so that the other styles of each run stay as they are.
    struct Piece { int from, length, style; };
    // The runs are gathered before any of them is changed, because a new format can split or join
    // fragments and so upset the iteration over them.
    std::vector<Piece> pieces;
    for (QTextBlock b = r.Document()->begin(); b.isValid(); b = b.next())
      for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        pieces.push_back({f.position(), f.length(), richtext::FromCharFormat(f.charFormat()).style});
      }
    for (const Piece& p : pieces) {
      r.SetSelection(p.from, p.length);
      // Sets or clears a single bit. With bold switched on, an italic run becomes bold italic and
      // a plain run becomes bold; switched off, they return to italic and plain.
      r.SetSelStyle(down ? (p.style | bit) : (p.style & ~bit));
    }
    // An empty text has no fragments, so the style is set on the empty selection instead.
    if (pieces.empty()) {
      r.SelectAll();
      const int style = r.SelAttributes().style;
      r.SetSelStyle(down ? (style | bit) : (style & ~bit));
    }
    // Ends with the whole text selected, as the other font handlers do, instead of just its last
    // run.
    r.SelectAll();
  });
}

void TfrmToolbox::btnLeftJustClick(int tag) {
  if (FLoading) return;
  // The tags follow the button order; any tag other than 1, 2 or 3 means justified.
  const richtext::ParaAlignment a = tag == 1   ? richtext::ParaAlignment::Left
                                    : tag == 2 ? richtext::ParaAlignment::Center
                                    : tag == 3 ? richtext::ParaAlignment::Right
                                               : richtext::ParaAlignment::Justify;
  ForSelectedTexts([&](TCDText* t) { t->GetRichEdit().SetAllAlignment(a); });
}

void TfrmToolbox::btnTransparentClick() {
  if (FLoading) return;
  const bool down = btnTransparent->isChecked();
  ForSelectedTexts([&](TCDText* t) { t->SetTransparent(down); });
}

void TfrmToolbox::btnBkColorColorChange() {
  if (FLoading) return;
  const TColor c = btnBkColor->Color();
  ForSelectedTexts([&](TCDText* t) {
    t->SetBackColor(c);
    // A transparent text does not show its background, so choosing a colour makes it opaque as
    // well.
    t->SetTransparent(false);
  });
  // The button is brought in line with what was just written; the flag keeps this from being taken
  // for another edit.
  FLoading = true;
  btnTransparent->setChecked(false);
  FLoading = false;
}

void TfrmToolbox::slAngleChange(bool dragging) {
  if (FLoading) return;
  // Held while the slider is corrected and the texts are written, so that neither can start this
  // handler again.
  FLoading = true;
  const int v = slAngle->value();
  // The slider moves in single degrees, but texts take multiples of 90. At 100 it is put back to
  // 90 and the texts get 90, so the handle jumps between five positions from -180 to 180.
  if (v % 90 != 0) slAngle->SetValueQuietly(editors::SnapAngleTo90(v));
  const int angle = slAngle->value();
  ForSelectedTexts([&](TCDText* t) { t->SetAngle(angle); }, SliderEdit(dragging));
  FLoading = false;
  SliderChanged(dragging);
}

// ---- Picture panel -----------------------------------------------------------------------------

void TfrmToolbox::btnFlipHorClick(int tag) {
  TDocContext* doc = ActiveDoc();
  if (!doc) return;
  TCDImage* picture = FirstSelectedPicture();
  // No picture: nothing to flip and nothing to record.
  if (!picture || !picture->Graphic()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Modified([&] {
    imaging::TDibGraphic* g = picture->Graphic();
    // mirrored takes the horizontal flag first: tag 1 swaps left and right, any other tag swaps
    // top and bottom.
    g->SetImage(g->Image().mirrored(tag == 1, tag != 1));
    g->MarkModified();
    // Both caches hold images made from the old pixels; unless they are dropped, the picture would
    // still be drawn unflipped.
    picture->InvalidateImageCache();
    picture->InvalidateScaledCache();
  });
  QApplication::restoreOverrideCursor();
}

void TfrmToolbox::btnEffectsClick() {
  // The dialog's entry routine replaces the picture, keeps the box's scale and takes the undo
  // step itself.
  TCDImage* picture = FirstSelectedPicture();
  // Needs a picture with a graphic and a connected handler; if one is missing, the click does
  // nothing.
  if (picture && picture->Graphic() && OnPictureEffects) OnPictureEffects(*picture);
}

void TfrmToolbox::btnResizeClick() {
  TCDImage* picture = FirstSelectedPicture();
  if (picture && picture->Graphic() && OnPictureResize) OnPictureResize(*picture);
}

void TfrmToolbox::btnTileClick() {
  if (FLoading) return;
  TCDImage* picture = FirstSelectedPicture();
  if (!picture) return;
  // The button has toggled already: the picture takes the opposite of what it showed.
  Modified([&] { picture->SetTile(btnTile->isChecked()); });
}

void TfrmToolbox::btnSetAsBackClick() {
  if (TDocContext* doc = ActiveDoc())
    if (QAction* a = doc->FindAction(QStringLiteral("ASetAsBackground"))) {
      // The document's own action comes first, and the return keeps the main window's command from
      // running as well. That one is the fallback when there is no document or it lacks the
      // action.
      a->trigger();
      return;
    }
  RunMainCommand(QStringLiteral("ASetAsBackground"));
}

void TfrmToolbox::btnResetSizeClick(const QString& action) { RunMainCommand(action); }

// ---- Shape panel -------------------------------------------------------------------------------

void TfrmToolbox::UpdateShapeControls() {
  // The earlier value is put back instead of false, so that a call made in the middle of a load
  // does not end the load's protection.
  const bool wasLoading = FLoading;
  FLoading = true;
  editors::UpdateShapeControlState(FShapeControls, kToolboxForm);
  FLoading = wasLoading;
}

void TfrmToolbox::ShapeControlChange(editors::TShapeField field, bool dragging) {
  using editors::TShapeField;
  if (FLoading) return;
  TCDShape* first = nullptr;
  // Stays true when no shape is selected, so the controls still adapt to each other, for example
  // the slider to a newly chosen type. With several shapes it holds the result for the last one.
  bool valid = true;
  // A value the shapes already had takes no step; the slider's step comes when it is let go.
  ForSelectedShapes(
      [&](TCDShape* s) {
        valid = editors::StoreShapeField(field, FShapeControls, *s);
        // The first shape stands for the selection when the slider has to show a value again.
        if (!first) first = s;
      },
      field == TShapeField::Slider ? SliderEdit(dragging, TSelectionEdit::Noticed) : TSelectionEdit::Noticed);
  // A value that could not be stored leaves the dependent controls as they are.
  if (!valid) return;
  switch (field) {
    case TShapeField::Slider:
      SliderChanged(dragging);
      // No other control depends on the slider, so there is nothing further to refresh.
      return;
    case TShapeField::ShapeType:
      // The slider now counts sides or rounding: its range first, then the first shape's value.
      UpdateShapeControls();
      if (first) editors::ShapeBinding(TShapeField::Slider).Load(FShapeControls, *first);
      break;
    case TShapeField::BrushColor:
    case TShapeField::SecondColor:
      FShapeControls.cmbGradType->update();  // the gradient samples follow the colours
      break;
    default:
      break;
  }
  if (field == TShapeField::BrushStyle) UpdateShapeControls();
}
