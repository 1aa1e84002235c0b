/*
 * Edits one picture object in a dialog with a zoomable view. The constructor clones the object's
 * graphic into FWork; opening, scanning, cropping, flipping and effects change that copy, and
 * ApplyChanges writes it back on Apply or, through EditPictureProperties, on OK. Turning, tiling
 * and transparency reach the object at once through ChangeDesign, so Cancel does not take them
 * back. TView paints FWork and turns mouse input into calls on the form. Both share FZoom in
 * percent and FSelection in picture pixels; after FWork or FZoom changes size, RefreshView must
 * run.
 */
#include "workspace/pictures/frm_pic_prop.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <exception>

#include "controls/action_rows.h"
#include "controls/color_dialog.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/plain_text.h"
#include "controls/themed_controls.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_image.h"
#include "core/settings/registry_center.h"
#include "core/document/doc_edit.h"
#include "platform/canvas/color.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/lang/lang.h"
#include "workspace/document/doc_context.h"
#include "workspace/document/picture_files.h"
#include "workspace/editors/editor_widgets.h"
#include "workspace/pictures/acquire_image.h"
#include "workspace/pictures/frm_img_transform.h"
#include "workspace/pictures/frm_pic_resize.h"
#include "workspace/pictures/pic_prop_rules.h"

namespace {

const QString kForm = QStringLiteral("frmPicProp");
constexpr int kHelpContext = 1560;
constexpr int kIdsOpenTitle = 1;
// The captions of the commands.
enum : int {
  // Counts up from 10, which keeps these ids apart from kIdsOpenTitle in the same text table.
  kIdsAModeDrag = 10, kIdsAModeSelect, kIdsAOpenFile, kIdsAScan, kIdsAResize, kIdsACrop, kIdsATransparent,
  kIdsATile, kIdsAFlipHor, kIdsAFlipVert, kIdsARotateRight, kIdsARotateLeft, kIdsAEffects, kIdsTransClrDefault,
  kIdsTransMoreColor,
};

// The commands show their icons (their texts are the tool tips): the desktop's, else one of the
// style's own, so that the toolbar never shows texts.
struct TCommandIcon {
  // Has to match a name in ActionRows, as the constructor finds the action by it.
  const char* action;
  const char* icon;
  QStyle::StandardPixmap styleIcon;
};
constexpr TCommandIcon kCommandIcons[] = {
    {"AModeDrag", "list-drag-handle", QStyle::SP_ArrowUp},
    {"AModeSelect", "selection-mode", QStyle::SP_FileDialogDetailedView},
    {"AOpenFile", "document-open", QStyle::SP_DialogOpenButton},
    {"AScan", "scanner", QStyle::SP_DriveFDIcon},
    {"AResize", "zoom-fit-best", QStyle::SP_TitleBarMaxButton},
    {"ACrop", "edit-cut", QStyle::SP_DialogDiscardButton},
    {"ATransparent", "view-conceal", QStyle::SP_TitleBarShadeButton},
    {"ATile", "view-grid", QStyle::SP_FileDialogContentsView},
    {"AFlipHor", "object-flip-horizontal", QStyle::SP_ArrowRight},
    {"AFlipVert", "object-flip-vertical", QStyle::SP_ArrowDown},
    {"ARotateRight", "object-rotate-right", QStyle::SP_BrowserReload},
    {"ARotateLeft", "object-rotate-left", QStyle::SP_MediaSeekBackward},
    {"AEffects", "applications-graphics", QStyle::SP_DesktopIcon},
};
// Means "no transparent colour" in the object as well as in FPaletteColor.
constexpr TColor kNone = TCDImage::kNoTransparentColor;
constexpr int kColorButtonIcon = 20;  // the transparent colour button's face

// The palette of the transparent colour menu.
constexpr TColor kPalette[] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x0000FF, 0x00FFFF,
                               0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0x000080, 0x008080,
                               0x008000, 0x808000, 0x800000, 0x800080};

void RegisterPicPropTexts() {
  static const bool done = [] {
    lang::RegisterCaptions(kForm, {
        {"frmPicProp", "Image Properties", "Svojstva slike"},
        {"Button1", "&Ok", "&U redu"},
        {"Button2", "&Apply", "&Primeni"},
        {"Button3", "&Cancel", "&Otkaži"},
        {"btnTransColor.Hint", "Transparent Color", "Providna boja"},
        {"SpTBXComboBoxItem1.Hint", "Zoom level", "Uvećanje"},
        {"AModeDrag.Hint", "Pan mode", "Režim pomeranja"},
        {"AModeSelect.Hint", "Select mode", "Režim izbora"},
        {"AOpenFile.Hint", "Load image", "Učitaj sliku"},
        {"AScan.Hint", "Scan / acquire", "Skeniranje"},
        {"AResize.Hint", "Resize picture", "Promena veličine slike"},
        {"ACrop.Hint", "Crop selection", "Iseci izabrano"},
        {"ATransparent.Hint", "Transparency", "Providnost"},
        {"ATile.Hint", "Image tiled in the placeholder", "Slika popločana u okviru"},
        {"AFlipHor.Hint", "Flip horizontally", "Obrni vodoravno"},
        {"AFlipVert.Hint", "Flip vertically", "Obrni uspravno"},
        {"ARotateRight.Hint", "Rotate right", "Okreni udesno"},
        {"ARotateLeft.Hint", "Rotate left", "Okreni ulevo"},
        {"AEffects.Hint", "Image effects", "Efekti slike"},
    });
    lang::RegisterTexts(kForm, {
        {kIdsOpenTitle, "Open picture", "Otvaranje slike"},
        {kIdsAModeDrag, "Pan mode", "Pomeranje"},
        {kIdsAModeSelect, "Select mode", "Izbor"},
        {kIdsAOpenFile, "&Open file", "&Otvori datoteku"},
        {kIdsAScan, "&Scan", "&Skeniraj"},
        {kIdsAResize, "&Resize picture", "&Promena veličine"},
        {kIdsACrop, "Crop", "Iseci"},
        {kIdsATransparent, "&Transparent", "&Providno"},
        {kIdsATile, "&Tile image", "&Popločaj sliku"},
        {kIdsAFlipHor, "Flip horizontally", "Obrni vodoravno"},
        {kIdsAFlipVert, "Flip vertically", "Obrni uspravno"},
        {kIdsARotateRight, "Rotate &Right", "Okreni &desno"},
        {kIdsARotateLeft, "Rotate &Left", "Okreni &levo"},
        {kIdsAEffects, "Effects", "Efekti"},
        {kIdsTransClrDefault, "Default", "Podrazumevana"},
        {kIdsTransMoreColor, "More Colors...", "Još boja..."},
    });
    return true;
  }();
  (void)done;
}

// A swatch of the colour (kNone: an empty frame in the button-shadow colour over the
// button-face colour), size x size pixels.
QPixmap Swatch(TColor color, int size) {
  QPixmap pixmap(size, size);
  const QPalette palette = QApplication::palette();
  pixmap.fill(color == kNone ? palette.color(QPalette::Button) : canvas::ToQColor(color));
  QPainter p(&pixmap);
  p.setPen(color == kNone ? palette.color(QPalette::Dark) : QColor(Qt::black));
  // A one pixel pen draws one pixel further than the given width, so size - 1 keeps the right and
  // bottom edges inside the pixmap.
  p.drawRect(0, 0, size - 1, size - 1);
  return pixmap;
}

// True when the picture is a part's background or an object of its part: the picture of Set
// Background Picture is neither until the dialog has been closed.
bool PictureInDesign(const TCDImage& image) {
  const TCDSide* side = image.FSide;
  if (side == nullptr) return false;
  // FObjects may be null, so it is tested before the search.
  return side->FBackground.get() == &image || (side->FObjects && side->FObjects->IndexOf(&image) >= 0);
}

}  // namespace

// The working copy at the zoom; panning, the rubber band and picking a colour with the mouse.
class TfrmPicProp::TView : public QWidget {
 public:
  // Created without a parent; ImageScrollBox1 takes ownership when the view is set as its widget.
  explicit TView(TfrmPicProp& form) : QWidget(nullptr), form_(form) {
    setObjectName(QStringLiteral("ImageView"));
  }
  // With mNone a drag neither pans nor selects; TogglePickColor uses it while a colour is being
  // picked.
  enum TMode { mPan = 0, mBand = 2, mNone = 4 };
  TMode Mode = mPan;

  void Resize() {
    const QSize s = form_.FWork->Image().size();
    // Fractions are cut off, so 250 pixels at 33% give 82. The lower limit of 1 keeps the view
    // from vanishing with tiny pictures.
    resize(std::max(1, int(s.width() * form_.FZoom / 100.0)),
           std::max(1, int(s.height() * form_.FZoom / 100.0)));
    update();
  }
  QPoint ToPicture(QPoint p) const {
    // The reverse of the scaling in Resize, again cutting off fractions: at 200% the view
    // positions 10 and 11 both mean picture pixel 5. FZoom must not be 0.
    return QPoint(int(p.x() * 100.0 / form_.FZoom), int(p.y() * 100.0 / form_.FZoom));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Smooths only when the picture is shrunk; at 100% and above the single pixels stay sharp.
    p.setRenderHint(QPainter::SmoothPixmapTransform, form_.FZoom < 100);
    p.drawImage(rect(), form_.FWork->Image());
    if (!form_.FSelection.isEmpty()) {
      const double z = form_.FZoom / 100.0;
      const QRect r = form_.FSelection;
      p.setPen(QPen(Qt::black, 1, Qt::DashLine));
      // The selection is kept in picture pixels and scaled on each paint, so it follows the zoom.
      // The -1 keeps the line on its last pixel: 10 pixels from 10 on at 200% are drawn from 20 to
      // 39.
      p.drawRect(QRectF(r.left() * z, r.top() * z, r.width() * z - 1, r.height() * z - 1));
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    press_ = e->position().toPoint();
    // Picking a colour takes precedence over the mouse mode and ends the handling here.
    if (form_.FPicking) {
      form_.PictureMouseDown(ToPicture(press_));
      return;
    }
    if (Mode == mPan) {
      QScrollArea* area = form_.ImageScrollBox1;
      scroll_ = QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
      // Global coordinates are needed because scrolling moves the view itself under the mouse;
      // local ones would shift with each step and make the picture jitter.
      panStart_ = e->globalPosition().toPoint();
    }
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (!(e->buttons() & Qt::LeftButton)) return;
    if (Mode == mPan) {
      const QPoint d = e->globalPosition().toPoint() - panStart_;
      // The offset is taken from the values at the press, not from the last move, so no error adds
      // up. Dragging 30 pixels to the right lowers the scroll value by 30 and the picture follows
      // the mouse.
      form_.ImageScrollBox1->horizontalScrollBar()->setValue(scroll_.x() - d.x());
      form_.ImageScrollBox1->verticalScrollBar()->setValue(scroll_.y() - d.y());
    } else if (Mode == mBand) {
      // normalized() lets the band be drawn in any direction; SetSelection clips it to the
      // picture.
      form_.SetSelection(QRect(ToPicture(press_), ToPicture(e->position().toPoint())).normalized());
    }
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    if (form_.AEffects->isEnabled()) form_.AEffects->trigger();
    // Runs after the effects command has returned, and leaves the view in pan mode without a
    // selection.
    form_.SetSelectMode(false);
  }

 private:
  TfrmPicProp& form_;
  QPoint press_, panStart_, scroll_;
};

const std::vector<TActionRow<TfrmPicProp>>& TfrmPicProp::ActionRows() {
  using F = TfrmPicProp;
  // Commands that need an argument or a further choice are given as lambdas, the others as member
  // functions. The names are looked up again in the constructor and in kCommandIcons.
  static const std::vector<TActionRow<F>> rows = {
      {{"AModeDrag", kIdsAModeDrag, nullptr, nullptr, nullptr, 0, true},
       [](F& f, QAction*) { f.SetSelectMode(false); }},
      {{"AModeSelect", kIdsAModeSelect, nullptr, nullptr, nullptr, 0, true},
       [](F& f, QAction*) { f.SetSelectMode(true); }},
      {{"AOpenFile", kIdsAOpenFile}, &F::OpenFile},
      {{"AScan", kIdsAScan}, &F::Scan},
      {{"AResize", kIdsAResize}, &F::ResizeWorkingCopy},
      {{"ACrop", kIdsACrop}, &F::Crop},
      {{"ATransparent", kIdsATransparent, nullptr, nullptr, nullptr, 0, true}, &F::TransparentChanged},
      {{"ATile", kIdsATile, nullptr, nullptr, nullptr, 0, true}, &F::TileChanged},
      {{"AFlipHor", kIdsAFlipHor}, [](F& f, QAction*) { f.Flip(true); }},
      {{"AFlipVert", kIdsAFlipVert}, [](F& f, QAction*) { f.Flip(false); }},
      {{"ARotateRight", kIdsARotateRight}, [](F& f, QAction*) { f.Rotate(true); }},
      {{"ARotateLeft", kIdsARotateLeft}, [](F& f, QAction*) { f.Rotate(false); }},
      {{"AEffects", kIdsAEffects}, &F::Effects},
      {{"TransClrDefault", kIdsTransClrDefault, nullptr, nullptr, nullptr, 0, true},
       [](F& f, QAction*) { f.SetPaletteColor(kNone); }},
      {{"TransMoreColor", kIdsTransMoreColor},
       [](F& f, QAction*) {
         // The dialog starts at white when no colour is set. Without a chosen colour nothing
         // changes.
         if (auto c = RunColorDialog(f.FPaletteColor == kNone ? canvas::clWhite : f.FPaletteColor, &f))
           f.SetPaletteColor(*c);
       }},
  };
  return rows;
}

TfrmPicProp::TfrmPicProp(TCDImage& image, TDocContext& doc, QWidget* parent)
    : QDialog(parent), FImage(&image), FDoc(&doc), FPaletteColor(image.FTransparentColor),
      FInDesign(PictureInDesign(image)) {
  RegisterPicPropTexts();
  setObjectName(kForm);
  setProperty(kHelpContextProperty, kHelpContext);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setSizeGripEnabled(true);
  setMinimumSize(420, 220);

  // The working copy and the scale that keeps a picture pixel's size on the label.
  FImageFormat = image.Graphic() != nullptr ? imaging::GraphicToImageFormat(*image.Graphic()) : 0;
  // A clone, so that edits do not touch the object before ApplyChanges. An object without a
  // graphic gets an empty one here.
  FWork = image.Graphic() != nullptr ? image.Graphic()->Clone() : std::make_unique<imaging::TDibGraphic>();
  // An empty picture would make the two divisions below divide by zero.
  if (FWork->Empty()) FWork->NewImage(1, 1);
  // Box units per picture pixel. A 300 wide box over a 600 pixel picture gives 0.5, so after a
  // crop to 200 pixels the matching box is 100 wide.
  FScaleX = double(image.FBounds.Width()) / FWork->Width();
  FScaleY = double(image.FBounds.Height()) / FWork->Height();

  TActionOptions options;
  options.textForm = kForm;
  options.addToOwner = false;
  FActions = CreateActions(this, this, ActionRows(), options);
  for (const TCommandIcon& c : kCommandIcons)
    actions::Find(FActions, c.action)->setIcon(QIcon::fromTheme(QLatin1String(c.icon), style()->standardIcon(c.styleIcon)));
  AModeDrag = actions::Find(FActions, "AModeDrag");
  AModeSelect = actions::Find(FActions, "AModeSelect");
  AOpenFile = actions::Find(FActions, "AOpenFile");
  AScan = actions::Find(FActions, "AScan");
  AResize = actions::Find(FActions, "AResize");
  ACrop = actions::Find(FActions, "ACrop");
  ATransparent = actions::Find(FActions, "ATransparent");
  ATile = actions::Find(FActions, "ATile");
  AFlipHor = actions::Find(FActions, "AFlipHor");
  AFlipVert = actions::Find(FActions, "AFlipVert");
  ARotateRight = actions::Find(FActions, "ARotateRight");
  ARotateLeft = actions::Find(FActions, "ARotateLeft");
  AEffects = actions::Find(FActions, "AEffects");
  TransClrDefault = actions::Find(FActions, "TransClrDefault");
  TransMoreColor = actions::Find(FActions, "TransMoreColor");
  AModeDrag->setChecked(true);
  ACrop->setEnabled(false);
  ATransparent->setChecked(image.FTransparentColor != kNone);
  ATile->setChecked(image.FTile);

  SpTBXToolbar1 = new QToolBar(this);
  SpTBXToolbar1->setObjectName(QStringLiteral("SpTBXToolbar1"));
  SpTBXToolbar1->setIconSize(QSize(16, 16));
  SpTBXToolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  SpTBXToolbar1->addAction(AModeDrag);
  SpTBXToolbar1->addAction(AModeSelect);
  SpTBXToolbar1->addSeparator();
  SpTBXToolbar1->addAction(AOpenFile);
  SpTBXToolbar1->addAction(AScan);
  SpTBXComboBoxItem1 = new TmbTBXComboBox(SpTBXToolbar1);
  SpTBXComboBoxItem1->setObjectName(QStringLiteral("SpTBXComboBoxItem1"));
  // Editable, so that a percentage outside the list can be typed; AcceptZoomText handles typed and
  // picked texts alike.
  SpTBXComboBoxItem1->setEditable(true);
  SpTBXComboBoxItem1->addItems({QStringLiteral("33%"), QStringLiteral("50%"), QStringLiteral("67%"),
                                QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%"),
                                QStringLiteral("Whole"), QStringLiteral("Width")});
  SpTBXComboBoxItem1->setCurrentText(QStringLiteral("100%"));
  SpTBXToolbar1->addWidget(SpTBXComboBoxItem1);
  SpTBXToolbar1->addSeparator();
  SpTBXToolbar1->addAction(AResize);
  SpTBXToolbar1->addAction(ACrop);
  SpTBXToolbar1->addAction(ATransparent);
  btnTransColor = new QToolButton(SpTBXToolbar1);
  btnTransColor->setObjectName(QStringLiteral("btnTransColor"));
  // Splits the button: its arrow opens the menu, while a click on its face reaches
  // TogglePickColor.
  btnTransColor->setPopupMode(QToolButton::MenuButtonPopup);
  btnTransColor->setToolButtonStyle(Qt::ToolButtonIconOnly);
  btnTransColor->setIconSize(QSize(kColorButtonIcon, kColorButtonIcon));
  auto* menu = new QMenu(btnTransColor);
  menu->setObjectName(QStringLiteral("TransColorMenu"));
  menu->addAction(TransClrDefault);
  // A plain menu action cannot hold a grid of buttons, so the swatches are wrapped in a widget
  // action between "Default" and "More Colors...".
  auto* paletteAction = new QWidgetAction(menu);
  auto* palette = new QWidget(menu);
  palette->setObjectName(QStringLiteral("TransColorPalette"));
  auto* grid = new QGridLayout(palette);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(2);
  int cell = 0;
  for (TColor c : kPalette) {
    auto* swatch = new QToolButton(palette);
    swatch->setObjectName(QStringLiteral("TransColorSwatch%1").arg(cell));
    swatch->setFixedSize(18, 18);
    swatch->setAutoRaise(true);
    swatch->setIconSize(QSize(12, 12));
    swatch->setIcon(QIcon(Swatch(c, 12)));
    connect(swatch, &QToolButton::clicked, this, [this, c, menu] {
      // A click on a widget embedded in a menu does not close the menu, so this is done by hand
      // before the colour is applied.
      menu->close();
      SetPaletteColor(c);
    });
    // Eight swatches to a row: cell 10 lands in row 1, column 2.
    grid->addWidget(swatch, cell / 8, cell % 8);
    ++cell;
  }
  paletteAction->setDefaultWidget(palette);
  menu->addAction(paletteAction);
  menu->addAction(TransMoreColor);
  btnTransColor->setMenu(menu);
  connect(btnTransColor, &QToolButton::clicked, this, [this] { TogglePickColor(); });
  SpTBXToolbar1->addWidget(btnTransColor);
  SpTBXToolbar1->addAction(ATile);
  SpTBXToolbar1->addSeparator();
  SpTBXToolbar1->addAction(AFlipHor);
  SpTBXToolbar1->addAction(AFlipVert);
  SpTBXToolbar1->addAction(ARotateLeft);
  SpTBXToolbar1->addAction(ARotateRight);
  SpTBXToolbar1->addAction(AEffects);

  Panel1 = new TmbTBXPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  ImageScrollBox1 = new QScrollArea(Panel1);
  ImageScrollBox1->setObjectName(QStringLiteral("ImageScrollBox1"));
  // The bars are hidden but still hold the scroll position, which TView reads and sets while
  // panning.
  ImageScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ImageScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ImageScrollBox1->setAlignment(Qt::AlignCenter);
  FView = new TView(*this);
  ImageScrollBox1->setWidget(FView);
  panelLayout->addWidget(ImageScrollBox1);

  Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new TmbTBXButton(this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setDefault(true);  // Enter applies without closing
  Button3 = new TmbTBXButton(this);
  Button3->setObjectName(QStringLiteral("Button3"));

  auto* main = new QVBoxLayout(this);
  main->addWidget(SpTBXToolbar1);
  main->addWidget(Panel1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  main->addLayout(buttons);

  // OK only ends the dialog here; EditPictureProperties applies the changes after RunModal has
  // returned.
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, [this] { ApplyChanges(); });
  connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
  // Covers an entry picked from the list; the connection below covers text typed and finished with
  // Enter.
  connect(SpTBXComboBoxItem1, &QComboBox::textActivated, this,
          [this](const QString& text) { AcceptZoomText(text); });
  connect(SpTBXComboBoxItem1->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { AcceptZoomText(SpTBXComboBoxItem1->currentText()); });

  // Needs the actions, btnTransColor and the zoom box, so it cannot run before they are created.
  ApplyTexts();
  UpdateColorButton();
  // Wide enough for the whole toolbar, so that no command hides behind its extension button.
  const QMargins margins = layout()->contentsMargins();
  // Measured once the toolbar holds all its items, since the hint grows with them.
  const int toolbarWidth = SpTBXToolbar1->sizeHint().width() + margins.left() + margins.right();
  resize(std::max(450, toolbarWidth), 341);
  // The place and size it had when it was last closed, else centred on the screen.
  if (TRegistryCenter* rc = GetSettings()) {
    const TKeyValues& v = rc->Values();
    const int w = settings::Get<settings::PicDlgWidth>(v);
    const int h = settings::Get<settings::PicDlgHeight>(v);
    // Zero means that no size has been stored. A stored size is raised to the minimum: a width of
    // 300 with a toolbar needing 500 opens at 500.
    if (w != 0 && h != 0) resize(std::max({w, 420, toolbarWidth}), std::max(h, 220));
    if (settings::Get<settings::PicDlgLeft>(v) != 0)
      move(settings::Get<settings::PicDlgLeft>(v), settings::Get<settings::PicDlgTop>(v));
  }
  // Gives the view its first size, which depends on FWork and FZoom.
  RefreshView();
}

TfrmPicProp::~TfrmPicProp() {
  // ~QDialog hides the window after this object's members are gone; a control losing the
  // focus then (the zoom box's text accepted) must not reach them.
  for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
  // Being in the destructor, this stores the window's place after Cancel as well as after OK.
  // GetSettings() may return null, and then nothing is stored.
  if (TRegistryCenter* rc = GetSettings()) {
    TKeyValues& v = rc->Values();
    settings::Set<settings::PicDlgLeft>(v, x());
    settings::Set<settings::PicDlgTop>(v, y());
    settings::Set<settings::PicDlgWidth>(v, width());
    settings::Set<settings::PicDlgHeight>(v, height());
  }
}

void TfrmPicProp::ApplyTexts() {
  ApplyFormTexts(this);
  actions::TranslateActions(FActions);
  btnTransColor->setToolTip(PlainToolTip(lang::Caption(kForm, QStringLiteral("btnTransColor.Hint"))));
  SpTBXComboBoxItem1->setToolTip(PlainToolTip(lang::Caption(kForm, QStringLiteral("SpTBXComboBoxItem1.Hint"))));
}

void TfrmPicProp::RefreshView() {
  FView->Resize();
  UpdateCrop();
}

void TfrmPicProp::UpdateCrop() {
  // A cleared selection has width 0, so it disables the command as pan mode does. Crop relies on
  // this state as its guard.
  ACrop->setEnabled(AModeSelect->isChecked() && FSelection.width() >= 1 && FSelection.height() >= 1);
}

void TfrmPicProp::ApplyChanges() {
  // Builds a new graphic of the class for FImageFormat and copies FWork into it. FWork stays with
  // the dialog, so editing can go on after Apply.
  std::unique_ptr<imaging::TDibGraphic> picture = imaging::GraphicClassOfFormat(FImageFormat);
  picture->Assign(*FWork);
  // Read before the lambda runs, because picture is null once it has been moved into the object.
  const QSize size(picture->Width(), picture->Height());
  ChangeDesign([&] {
    FImage->SetGraphic(std::move(picture));
    // The box is worked out from the new pixel size and the kept scales, so a cropped picture gets
    // a smaller box instead of being stretched over the old one.
    FImage->SetBounds(pictures::RescaledBox(FImage->FBounds, size, FScaleX, FScaleY));
    FImage->InvalidateScaledCache();
    return true;
  });
}

void TfrmPicProp::ChangeDesign(const std::function<bool()>& change) {
  // A picture not yet in the design (a new background) is recorded by its caller once.
  if (!FInDesign) {
    // The result is not needed here, as no edit is recorded.
    change();
    return;
  }
  // The edit is opened before the change runs and learns of it only when the lambda returns true.
  // ResizeWorkingCopy uses this to report nothing when the box stayed the same.
  TDocEdit edit(*FDoc, TDocChange::Drawing | TDocChange::Extent);
  if (change()) edit.Changed();
}

void TfrmPicProp::SetSelectMode(bool select) {
  // The two buttons are kept opposite by hand. A click on the one already checked would uncheck
  // it, and setting both here puts it right again.
  AModeSelect->setChecked(select);
  AModeDrag->setChecked(!select);
  FView->Mode = select ? TView::mBand : TView::mPan;
  // Choosing a mouse mode also ends colour picking, with its cursor, and drops the selection.
  FPicking = false;
  FView->unsetCursor();
  SetSelection(QRect());
}

void TfrmPicProp::SetSelection(const QRect& r) {
  // Clipped to the picture, so later code can rely on a valid area: in a picture 100 pixels wide a
  // band from 80 to 129 becomes 80 to 99. Passing QRect() clears the selection.
  FSelection = r.intersected(QRect(QPoint(0, 0), FWork->Image().size()));
  FView->update();
  UpdateCrop();
}

void TfrmPicProp::Crop() {
  // Keeps a direct call from going on without a selection: QImage::copy takes the whole picture
  // when given a null rectangle.
  if (!ACrop->isEnabled()) return;
  FWork->MutableImage() = FWork->Image().copy(FSelection);
  // The old selection refers to coordinates of the picture before the crop, so it is dropped
  // before the view is resized.
  SetSelection(QRect());
  RefreshView();
}

void TfrmPicProp::Flip(bool horizontal) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The arguments are the horizontal and the vertical mirror; exactly one of them is set, so
  // Flip(true) swaps left and right.
  FWork->MutableImage() = FWork->Image().mirrored(horizontal, !horizontal);
  QApplication::restoreOverrideCursor();
  RefreshView();
}

void TfrmPicProp::Rotate(bool right) {
  // The object changed: one undo step, so that the design is marked modified and the turn
  // can be taken back.
  ChangeDesign([&] {
    // The object takes a direction number: 0 is used for a right turn and 2 for a left turn.
    FImage->Rotate(right ? 0 : 2);
    return true;
  });
  // The view shows FWork, so it takes a fresh clone of the object's turned graphic. When the
  // object has no graphic, FWork is kept.
  if (FImage->Graphic() != nullptr) FWork = FImage->Graphic()->Clone();
  SetSelection(QRect());
  RefreshView();
}

// Goes through the action, so the check mark flips together with the effect.
void TfrmPicProp::ToggleTransparent() { ATransparent->trigger(); }

void TfrmPicProp::TransparentChanged() {
  // A checkable action changes its state before its handler runs, so this is already the new
  // state.
  const bool on = ATransparent->isChecked();
  // The copy gets the flag too, because ApplyChanges later replaces the object's graphic with one
  // made from it.
  FWork->SetTransparent(on);
  ChangeDesign([&] {
    // FPaletteColor is not cleared when transparency is switched off, so switching it on again
    // brings the same colour back.
    FImage->SetTransparentColor(on ? FPaletteColor : kNone);
    return true;
  });
  FView->update();
}

void TfrmPicProp::ToggleTile() { ATile->trigger(); }

void TfrmPicProp::TileChanged() {
  ChangeDesign([&] {
    FImage->SetTile(ATile->isChecked());
    return true;
  });
}

void TfrmPicProp::SetPaletteColor(TColor color) {
  FPaletteColor = color;
  TransClrDefault->setChecked(color == kNone);
  ATransparent->setChecked(true);
  // kNone is a marker and not a colour, so it is not converted; only the flag below is cleared
  // then. The graphic takes an RGB value, while the object takes the TColor itself.
  if (color != kNone) FWork->SetTransparentColor(ColorToRGBValue(color));
  FWork->SetTransparent(color != kNone);
  ChangeDesign([&] {
    FImage->SetTransparentColor(color);
    return true;
  });
  FView->update();
  UpdateColorButton();
}

void TfrmPicProp::UpdateColorButton() {
  // The button's face: its icon with a swatch of the palette colour along the bottom.
  QPixmap face(kColorButtonIcon, kColorButtonIcon);
  face.fill(Qt::transparent);
  QPainter p(&face);
  const QIcon icon = QIcon::fromTheme(QStringLiteral("color-select"),
                                      style()->standardIcon(QStyle::SP_DialogResetButton));
  // The face is 20 pixels high: the icon gets the upper 15 and the colour strip the lower 5.
  if (!icon.isNull()) p.drawPixmap(0, 0, icon.pixmap(kColorButtonIcon, kColorButtonIcon - 5));
  // An 18 pixel swatch is cut to its top 5 rows and drawn from x = 1, which leaves one pixel free
  // on either side.
  p.drawPixmap(1, kColorButtonIcon - 5, Swatch(FPaletteColor, kColorButtonIcon - 2)
                                            .copy(0, 0, kColorButtonIcon - 2, 5));
  // Painting has to be finished before the pixmap is handed to the icon.
  p.end();
  btnTransColor->setIcon(QIcon(face));
}

void TfrmPicProp::TogglePickColor() {
  FPicking = !FPicking;
  if (FPicking) {
    // Keeps a drag from panning or selecting while a click is meant to pick a colour.
    FView->Mode = TView::mNone;
    FView->setCursor(Qt::PointingHandCursor);
  } else {
    // The checked button still tells which mode was active before picking began, so no extra field
    // is needed for it.
    FView->Mode = AModeDrag->isChecked() ? TView::mPan : TView::mBand;
    FView->unsetCursor();
  }
}

void TfrmPicProp::PictureMouseDown(QPoint pixel) {
  if (!FPicking) return;
  const QImage& image = FWork->Image();
  // PixelRgb needs a position inside the picture. A click elsewhere is ignored and picking goes
  // on.
  if (!QRect(QPoint(0, 0), image.size()).contains(pixel)) return;
  const uint32_t rgb = FWork->PixelRgb(pixel.x(), pixel.y());
  FPicking = false;
  FView->unsetCursor();  // the mouse mode stays "none"
  FWork->SetTransparentColor(rgb);
  // Does the rest: sets the object's colour, ticks the transparency command and redraws the
  // button's face.
  SetPaletteColor(RGBValueToColor(rgb));
}

void TfrmPicProp::OpenFile() {
  const QString file = PictureDialogs().OpenPicture(this, lang::Text(kForm, kIdsOpenTitle));
  if (file.isEmpty()) return;
  try {
    std::unique_ptr<imaging::TDibGraphic> picture;
    // GIF files go through their own loader. For the others the extension chooses the class that
    // reads the file; suffix() comes without its dot, so one is put in front.
    if (QFileInfo(file).suffix().compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0) {
      picture = TCDImage::LoadGifAsPng(file);
    } else {
      picture = imaging::GraphicClassOfFormat(
          imaging::ExtToImageFormat(QLatin1Char('.') + QFileInfo(file).suffix()));
      picture->LoadFromFile(file);
    }
    // Reached only when loading succeeded. A loader that throws leaves the working copy, its
    // format and the selection as they were.
    FWork = std::move(picture);
    // Taken from the loaded graphic and not from the file name, because a GIF arrives as another
    // format.
    FImageFormat = imaging::GraphicToImageFormat(*FWork);
    SetSelection(QRect());
    RefreshView();
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromStdString(e.what()), this);
  }
}

void TfrmPicProp::Scan() {
  // Without a scanned page nothing changes. Otherwise FWork takes over the pixels and the
  // resolution, while FImageFormat stays, so ApplyChanges still writes the earlier format.
  if (auto page = AcquireImage(this)) {
    FWork->SetImage(page->Image);
    FWork->SetDotsPerInch(page->XDpi, page->YDpi);
    SetSelection(QRect());
    RefreshView();
  }
}

void TfrmPicProp::Effects() {
  bool quarterTurn = false;
  // The effects work directly on FWork; when the call returns false, the scales, selection and
  // view are left alone.
  if (!EditPictureEffects(*FWork, this, &quarterTurn)) return;
  // A quarter turn turns the box with the picture: each axis keeps the scale it had.
  if (quarterTurn) std::swap(FScaleX, FScaleY);
  SetSelection(QRect());
  RefreshView();
}

void TfrmPicProp::ResizeWorkingCopy() {
  // The resize dialog works from the object's box and picture: edits that changed the size
  // are applied first.
  const imaging::TDibGraphic* current = FImage->Graphic();
  // An object without a graphic counts as changed as well, so that it has one before the dialog
  // opens.
  if (current == nullptr || current->Width() != FWork->Width() || current->Height() != FWork->Height())
    ApplyChanges();
  bool resized = false;
  // The dialog may change the box: a change of the design from the start.
  ChangeDesign([&] {
    // Kept from before the dialog, to tell afterwards whether the box was changed.
    const TRect box = FImage->FBounds;
    resized = ResizePicture(*FImage, *FWork, this);
    // Only an accepted resize that altered the box is reported to ChangeDesign as a change.
    return resized && FImage->FBounds != box;
  });
  if (!resized) return;
  // A picture pixel keeps its new size from now on.
  FScaleX = double(FImage->FBounds.Width()) / std::max(1, FWork->Width());
  // The lower limit of 1 guards the division against an empty picture.
  FScaleY = double(FImage->FBounds.Height()) / std::max(1, FWork->Height());
  SetSelection(QRect());
  RefreshView();
}

void TfrmPicProp::AcceptZoomText(const QString& text) {
  // The viewport and picture sizes are passed along because "Whole" and "Width" can only be turned
  // into a percentage with them.
  const pictures::TZoomText z = pictures::ZoomOfText(text, ImageScrollBox1->viewport()->size(),
                                                     FWork->Image().size());
  FZoom = z.Zoom;
  // Shows the text that belongs to the zoom now in use, which may differ from what was typed.
  SpTBXComboBoxItem1->setCurrentText(z.Text);
  RefreshView();
}


void TfrmPicProp::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) ApplyTexts();
  QDialog::changeEvent(event);
}

bool EditPictureProperties(TCDImage& image, TDocContext& doc, QWidget* parent) {
  // Without a parent of its own the dialog belongs to the one the document context names.
  TfrmPicProp form(image, doc, parent != nullptr ? parent : doc.DialogParent());
  const int result = RunModal(form);
  // Changes already written with Apply stay in the object; only what is still in FWork is lost.
  if (result != QDialog::Accepted) return false;
  // The form is still alive after RunModal, so its working copy can be written back just as Apply
  // does.
  form.ApplyChanges();
  return true;
}
