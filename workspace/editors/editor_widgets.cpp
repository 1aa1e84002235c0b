/*
 * Shared editor controls: owner-drawn combo lists for fill and gradient styles, a colour button
 * with a palette menu, a slider that tells dragging from settled changes, and the rules that
 * enable them. Captions come from one text table, registered on first use and read back by id. The
 * list delegate and the closed combo call the same two sample painters, so popup and face match.
 * In the colour button, menu choices go through PickColor, which stores the colour with SetColor
 * and then signals, while filling the button from an object calls SetColor alone and stays silent.
 */
#include "workspace/editors/editor_widgets.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWidgetAction>
#include <cmath>

#include "controls/color_dialog.h"
#include "controls/font_dialog.h"
#include "core/common/globals.h"
#include "core/drawing/gradient.h"
#include "core/objects/cd_shape.h"
#include "platform/base/delphi_math.h"
#include "platform/canvas/canvas.h"
#include "platform/canvas/color.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"

namespace editors {

namespace {

// Key under which the texts are both registered and looked up; the two uses have to agree or no
// caption is found.
const QString kShapeForm = QStringLiteral("ShapeControls");

}  // namespace

// The font dialog returns a font without a colour, so the starting colour is carried over into the
// result. A cancelled dialog gives an empty optional, which callers must test before use.
std::optional<TFontChoice> ChooseFont(const TFontChoice& start, QWidget* parent) {
  const std::optional<QFont> f = RunFontDialog(start.Font, parent);
  if (!f) return std::nullopt;
  return TFontChoice{*f, start.Color};
}

// The item's text is itself the family name, so the model needs no extra role for the font.
void TFontNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  QStyleOptionViewItem o(option);
  // initStyleOption fills the option from the model, font included, so the override of o.font has
  // to come after it.
  initStyleOption(&o, index);
  QFont f(index.data().toString());
  f.setPointSize(12);
  o.font = f;
  // Metrics must belong to the new font, since the style measures and elides the text with them.
  o.fontMetrics = QFontMetrics(f);
  const QWidget* w = option.widget;
  // The view's own style is preferred so that the item looks like the rest of that view; the
  // application style serves when the option carries no widget.
  QStyle* style = w ? w->style() : QApplication::style();
  painter->save();
  style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
  painter->restore();
}

QSize TFontNameDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  // Integer arithmetic, multiplied first to lose less: a height of 17 becomes 51 / 2 = 25.
  s.setHeight(s.height() * 3 / 2);
  return s;
}

// ---- rules ---------------------------------------------------------------------------------------

int SnapAngleTo90(int value) {
  // Dividing by 90.0 keeps the fraction that the rounding needs. 225 gives 2.5, which goes to the
  // even 2 and so 180; 315 gives 3.5, then 4, so the result is 360. Angles are not wrapped into
  // one turn.
  return static_cast<int>(qmath::RoundHalfEven(value / 90.0)) * 90;
}

bool IsSidesShape(int shapeType) { return shapeType == stStar || shapeType == stPolygon; }

// Starts from the struct's defaults, which describe the rounding slider (0 to 100, step 10), and
// overrides them for shapes with a side count. The slider and the fill controls are decided
// independently.
TShapeControlState ShapeControlState(int shapeType, int brushStyle) {
  TShapeControlState s;
  if (IsSidesShape(shapeType)) {
    s.SidesMode = true;
    s.SliderEnabled = true;
    s.Min = 4;
    s.Max = 20;
    s.Step = 1;
    s.HintId = 0;
    s.LabelId = 1;
  } else {
    // Range, hint and label keep the rounding defaults here; among these shapes just the rounded
    // rectangle can use the slider, the others show it disabled.
    s.SliderEnabled = shapeType == stRoundRect;
  }
  // A negative type, such as an empty selection's -1, disables the fill, and the gradient with it,
  // because the next line builds on this result.
  s.FillEnabled = shapeType >= 0 && shapeType < kFirstLineShape;
  s.GradientEnabled = s.FillEnabled && brushStyle == kGradientBrushStyle;
  return s;
}

void RegisterShapeControlTexts() {
  // The static initialiser runs once, so repeated calls cost next to nothing and callers need not
  // track whether the texts are registered.
  static const bool done = [] {
    // Ids are grouped by block: list names are found by adding the list position to 10 for figures
    // and to 30 for fill styles. Inserting or reordering an entry in those blocks shifts what the
    // lists show.
    lang::RegisterTexts(kShapeForm, {
        {0, "Number of sides", "Broj stranica"},
        {1, "Sides", "Stranice"},
        {2, "Percent rounded", "Procenat zaobljenja"},
        {3, "Round", "Zaobljenje"},
        {10, "Rectangle", "Pravougaonik"},
        {11, "Rounded Rectangle", "Zaobljeni pravougaonik"},
        {12, "Circle", "Krug"},
        {13, "Ellipse", "Elipsa"},
        {14, "Diamond", "Romb"},
        {15, "Star", "Zvezda"},
        {16, "Polygon", "Mnogougao"},
        {17, "Line Top", "Linija gore"},
        {18, "Line Center Horiz.", "Linija po sredini vodoravno"},
        {19, "Line Bottom", "Linija dole"},
        {20, "Line Left", "Linija levo"},
        {21, "Line Center Vert.", "Linija po sredini uspravno"},
        {22, "Line Right", "Linija desno"},
        {23, "Line Forward Diagonal", "Kosa linija napred"},
        {24, "Line Backward Diagonal", "Kosa linija nazad"},
        {30, "Solid", "Puna"},
        {31, "Clear", "Bez ispune"},
        {32, "Horizontal", "Vodoravne linije"},
        {33, "Vertical", "Uspravne linije"},
        {34, "Forward Diagonal", "Kose linije napred"},
        {35, "Back Diagonal", "Kose linije nazad"},
        {36, "Cross", "Mreža"},
        {37, "Diagonal Cross", "Kosa mreža"},
        {38, "Gradient", "Prelaz boja"},
        {40, "Default", "Podrazumevana"},
        {41, "More Colors...", "Još boja..."},
    });
    return true;
  }();
  (void)done;
}

QString ShapeText(int id) {
  // Registering first lets any caller ask for a text without a set-up step.
  RegisterShapeControlTexts();
  return lang::Text(kShapeForm, id);
}

QStringList ShapeTypeNames() {
  QStringList names;
  // Position i is the shape type itself, so type 5 reads id 15, "Star".
  for (int i = 0; i < kShapeTypeCount; ++i) names << ShapeText(10 + i);
  return names;
}

QStringList BrushStyleNames() {
  QStringList names;
  // The bound is inclusive because the gradient entry follows the plain brush styles as the last
  // item.
  for (int i = 0; i <= kGradientBrushStyle; ++i) names << ShapeText(30 + i);
  return names;
}

// ---- list drawing ------------------------------------------------------------------------------

void DrawBrushStyleItem(QPainter& p, const QRect& item, int index) {
  // (Left + 5, Top + 1) to (Right - 5, Bottom - 1), right and bottom excluded.
  const QRect r(item.left() + 5, item.top() + 1, item.width() - 10, item.height() - 2);
  // An item 10 pixels wide or 2 high leaves nothing after the insets, and an image of that size
  // could not be painted on.
  if (r.width() <= 0 || r.height() <= 0) return;
  if (index == kGradientBrushStyle) {
    const int h = item.height();
    for (int a = 0; a <= h - 2; ++a) {
      const int grey = h - 2 > 0 ? static_cast<int>(qmath::RoundHalfEven(a * 255.0 / (h - 2))) : 0;
      p.setPen(QColor(grey, grey, grey));
      p.drawLine(r.left(), item.top() + 1 + a, r.right(), item.top() + 1 + a);
    }
    return;
  }
  // The sample through the design's own canvas, so that the hatches look as shapes draw them.
  QImage sample(r.size(), QImage::Format_ARGB32_Premultiplied);
  // Starts fully transparent so that the gaps of a hatch let the item's background, including the
  // selection highlight, show through.
  sample.fill(Qt::transparent);
  {
    QImage rgb(r.size(), QImage::Format_RGB32);
    // Near-white serves as a marker for "not painted": pixels still at exactly 254, 254, 254 after
    // the fill are skipped by the copy below. The brush colour must therefore differ from it.
    rgb.fill(qRgb(254, 254, 254));
    canvas::Canvas c(&rgb);
    c.pen.Style = canvas::PenStyle::Clear;
    c.brush.Color = canvas::clBlack;
    // The clamp keeps the cast within the eight plain styles: -1 draws as 0 and 9 as 7. The
    // gradient index has already returned above.
    c.brush.Style = static_cast<canvas::BrushStyle>(std::clamp(index, 0, 7));
    c.FillRect(TRect{0, 0, r.width(), r.height()});
    for (int y = 0; y < rgb.height(); ++y)
      for (int x = 0; x < rgb.width(); ++x)
        if (rgb.pixel(x, y) != qRgb(254, 254, 254)) sample.setPixel(x, y, rgb.pixel(x, y));
  }
  p.drawImage(r.topLeft(), sample);
}

void DrawGradTypeItem(QPainter& p, const QRect& item, int index, TColor begin, TColor end) {
  const QRect r(item.left() + 5, item.top() + 1, item.width() - 10, item.height() - 2);
  if (r.width() <= 0 || r.height() <= 0) return;
  // List rows count from 0 while gradient styles count from 1, so row 0 draws style 1.
  DrawGradientInRegion(p, r, index + 1, begin, end);
}

TShapeListDelegate::TShapeListDelegate(Kind kind, std::function<std::pair<TColor, TColor>()> colors,
                                       QObject* parent)
    : QStyledItemDelegate(parent), FKind(kind), FColors(std::move(colors)) {}

// Draws background and sample without the base class, so the item's text does not appear. The row
// number alone selects the sample, which means the model's rows must stay in style order.
void TShapeListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  painter->save();
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
  if (FKind == BrushStyles) {
    DrawBrushStyleItem(*painter, option.rect, index.row());
  } else {
    // Colours are asked for at each paint, so a changed fill colour shows at the next repaint
    // without rebuilding the list. Without a callback the sample runs from white to 0.
    const auto [begin, end] = FColors ? FColors() : std::pair<TColor, TColor>{canvas::clWhite, 0};
    DrawGradTypeItem(*painter, option.rect, index.row(), begin, end);
  }
  painter->restore();
}

QSize TShapeListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize s = QStyledItemDelegate::sizeHint(option, index);
  // At least 18 pixels, so that a small font does not squeeze the hatch or ramp.
  s.setHeight(std::max(s.height(), 18));
  return s;
}

TShapeListCombo::TShapeListCombo(TShapeListDelegate::Kind kind,
                                 std::function<std::pair<TColor, TColor>()> colors, QWidget* parent)
    : TmbTBXComboBox(parent), FKind(kind), FColors(colors) {
  // FColors took its copy in the initialiser list, so the parameter can be moved into the delegate
  // here.
  setItemDelegate(new TShapeListDelegate(kind, std::move(colors), this));
}

void TShapeListCombo::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // Emptied so that the style draws frame and arrow without the caption, which would otherwise lie
  // under the sample.
  opt.currentText.clear();
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  if (currentIndex() < 0) return;
  // The sample painters inset by 5 at each side; widening by 3 first leaves a net margin of 2
  // within the edit field.
  const QRect r = field.adjusted(-3, 2, 3, -2);
  if (!isEnabled()) p.setOpacity(0.4);
  if (FKind == TShapeListDelegate::BrushStyles) {
    DrawBrushStyleItem(p, r, currentIndex());
  } else {
    const auto [begin, end] = FColors ? FColors() : std::pair<TColor, TColor>{canvas::clWhite, 0};
    DrawGradTypeItem(p, r, currentIndex(), begin, end);
  }
}

// ---- colour button -------------------------------------------------------------------------------

namespace {

// The palette of the colour menus: a grid of cells, one click chooses.
class TPaletteGrid : public QWidget {
 public:
  static constexpr int kColumns = 8, kCell = 18, kGap = 3;
  TPaletteGrid(std::function<void(TColor)> pick, QWidget* parent)
      : QWidget(parent), FPick(std::move(pick)) {
    // Rounds up so that a partly filled last row still gets space: 40 colours give 47 / 8 = 5
    // rows, and the widget becomes 171 by 108 pixels.
    const int rows = (TColorButton::PaletteColors().size() + kColumns - 1) / kColumns;
    setFixedSize(kColumns * (kCell + kGap) + kGap, rows * (kCell + kGap) + kGap);
    // Without tracking, move events arrive just while a button is held, and the hover frame would
    // not follow the pointer.
    setMouseTracking(true);
  }

 protected:
  // Painting and hit testing share this geometry, so they cannot drift apart. Cell 9 is column 1,
  // row 1, at (24, 24).
  QRect Cell(int i) const {
    return QRect(kGap + (i % kColumns) * (kCell + kGap), kGap + (i / kColumns) * (kCell + kGap), kCell, kCell);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const auto& colors = TColorButton::PaletteColors();
    for (int i = 0; i < colors.size(); ++i) {
      const QRect r = Cell(i);
      p.fillRect(r, canvas::ToQColor(colors[i]));
      p.setPen(i == FHot ? palette().color(QPalette::Highlight) : QColor(128, 128, 128));
      // A one-pixel pen draws a rectangle one pixel larger than its size, hence the -1 to stay
      // inside the cell. The hot cell gets a second frame shifted up and left into the gap, which
      // thickens it.
      p.drawRect(r.adjusted(0, 0, -1, -1));
      if (i == FHot) p.drawRect(r.adjusted(-1, -1, 0, 0));
    }
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // Stays -1 over the gaps, which removes the highlight; a repaint is requested just when the
    // hot cell changes.
    int hot = -1;
    for (int i = 0; i < TColorButton::PaletteColors().size(); ++i)
      if (Cell(i).contains(e->position().toPoint())) hot = i;
    if (hot != FHot) {
      FHot = hot;
      update();
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const auto& colors = TColorButton::PaletteColors();
    // Cells do not overlap, so one release picks at most one colour, and a release in a gap picks
    // nothing and leaves the menu open.
    for (int i = 0; i < colors.size(); ++i)
      if (Cell(i).contains(e->position().toPoint())) FPick(colors[i]);
  }

 private:
  std::function<void(TColor)> FPick;
  int FHot = -1;
};

}  // namespace

const QList<TColor>& TColorButton::PaletteColors() {
  // Built on first use and kept, so the returned reference stays valid. The order here is the
  // grid's order, row by row.
  static const QList<TColor> colors = [] {
    const int rgb[][3] = {
        {0, 0, 0},       {153, 51, 0},    {51, 51, 0},     {0, 51, 0},      {0, 51, 102},
        {0, 0, 128},     {51, 51, 153},   {51, 51, 51},    {128, 0, 0},     {255, 102, 0},
        {128, 128, 0},   {0, 128, 0},     {0, 128, 128},   {0, 0, 255},     {102, 102, 153},
        {128, 128, 128}, {255, 0, 0},     {255, 153, 0},   {153, 204, 0},   {51, 153, 102},
        {51, 204, 204},  {51, 102, 255},  {128, 0, 128},   {153, 153, 153}, {255, 0, 255},
        {255, 204, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},   {0, 204, 255},
        {153, 51, 102},  {192, 192, 192}, {255, 153, 204}, {255, 204, 153}, {255, 255, 153},
        {204, 255, 204}, {204, 255, 255}, {153, 204, 255}, {204, 153, 255}, {255, 255, 255}};
    QList<TColor> list;
    for (const auto& c : rgb) list << canvas::MakeColor(c[0], c[1], c[2]);
    return list;
  }();
  return colors;
}

TColorButton::TColorButton(QWidget* parent) : TmbTBXButton(parent) {
  RegisterShapeControlTexts();
  auto* menu = new QMenu(this);
  QAction* def = menu->addAction(ShapeText(40));
  def->setObjectName(QStringLiteral("Default"));
  def->setCheckable(true);
  // Correct at the start because the colour and the default are both 0.
  def->setChecked(true);
  FDefaultAction = def;
  // FDefault is read at the click, so a default set later is the one applied.
  connect(def, &QAction::triggered, this, [this] { PickColor(FDefault); });
  auto* grid = new QWidgetAction(menu);
  grid->setDefaultWidget(new TPaletteGrid(
      [this, menu](TColor c) {
        // Closed before the colour is applied, so that handlers of ColorChange do not run with the
        // popup still open.
        menu->close();
        PickColor(c);
      },
      menu));
  grid->setObjectName(QStringLiteral("Palette"));
  menu->addAction(grid);
  FPaletteAction = grid;
  QAction* more = menu->addAction(ShapeText(41));
  FMoreAction = more;
  more->setObjectName(QStringLiteral("MoreColors"));
  connect(more, &QAction::triggered, this, [this] {
    // A cancelled dialog returns nothing, and then neither the colour nor a signal follows.
    if (const auto c = RunColorDialog(FColor, this)) PickColor(*c);
  });
  FMenu = menu;
  setMenu(menu);
  setMinimumHeight(24);
  // The menu's items are named after the button, so that every name on a form stays unique.
  connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
    SetItemNames(name + QStringLiteral("Default"), name + QStringLiteral("Palette"),
                 name + QStringLiteral("MoreColors"));
  });
}

void TColorButton::changeEvent(QEvent* event) {
  // The menu's words follow a language switch.
  if (event->type() == QEvent::LanguageChange) {
    FDefaultAction->setText(ShapeText(40));
    FMoreAction->setText(ShapeText(41));
  }
  TmbTBXButton::changeEvent(event);
}

void TColorButton::SetItemNames(const QString& defaultItem, const QString& palette, const QString& more) {
  FDefaultAction->setObjectName(defaultItem);
  FPaletteAction->setObjectName(palette);
  FMoreAction->setObjectName(more);
}

void TColorButton::SetColor(TColor color) {
  // Comes before the early return on purpose: clicking the checkable "Default" item while it is
  // checked makes Qt uncheck it, and the unchanged colour would otherwise leave it that way.
  if (FDefaultAction) FDefaultAction->setChecked(color == FDefault);
  if (color == FColor) return;
  FColor = color;
  update();
}

void TColorButton::SetDefaultColor(TColor color) {
  FDefault = color;
  if (FDefaultAction) FDefaultAction->setChecked(FColor == FDefault);
}

void TColorButton::PickColor(TColor color) {
  SetColor(color);
  // Emitted even when the colour is the same as before, so picking the current colour again still
  // lets the owner apply it.
  emit ColorChange();
}

void TColorButton::SetSplit(bool on) {
  if (FSplit == on) return;
  FSplit = on;
  // Detaching the menu lets a click on the face act as a plain click. FMenu keeps pointing to it,
  // and as a child of the button it lives on for the arrow to open.
  setMenu(on ? nullptr : FMenu);
  update();
}

// The rightmost 14 pixels at full height, for both the press test and the drawing.
QRect TColorButton::ArrowRect() const { return QRect(width() - 14, 0, 14, height()); }

void TColorButton::mousePressEvent(QMouseEvent* event) {
  if (FSplit && event->button() == Qt::LeftButton && ArrowRect().contains(event->position().toPoint())) {
    // The base class does not see this press, so the arrow does not push the face down or lead to
    // clicked(). popup returns at once instead of waiting for the menu to close.
    FMenu->popup(mapToGlobal(rect().bottomLeft()));
    event->accept();
    return;
  }
  TmbTBXButton::mousePressEvent(event);
}

void TColorButton::paintEvent(QPaintEvent* event) {
  TmbTBXButton::paintEvent(event);
  QPainter p(this);
  if (FSplit) {
    // The arrow part, set off from the face by a line.
    const QRect a = ArrowRect();
    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(a.left(), a.top() + 4, a.left(), a.bottom() - 4);
    const QPoint c = a.center();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygon({QPoint(c.x() - 3, c.y() - 1), QPoint(c.x() + 4, c.y() - 1), QPoint(c.x(), c.y() + 3)}));
    p.setRenderHint(QPainter::Antialiasing, false);
    // The brush must be off again, or the bar's outline below would be filled with the arrow's ink
    // and hide the colour.
    p.setBrush(Qt::NoBrush);
  }
  // The colour bar under the icon or caption: 15 x 3 pixels, or 3/4 of the width without icon.
  const int w = icon().isNull() ? std::max(15, width() - 30) : 15;
  const int x = icon().isNull() ? 8 : 6;
  const QRect bar(x, height() - 8, w, 4);
  p.fillRect(bar, isEnabled() ? canvas::ToQColor(FColor) : palette().color(QPalette::Mid));
  p.setPen(QColor(96, 96, 96));
  p.drawRect(bar.adjusted(0, 0, -1, -1));
}

// ---- slider --------------------------------------------------------------------------------------

TEditorSlider::TEditorSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setTracking(true);
  connect(this, &QSlider::valueChanged, this, [this](int v) {
    // Changed is sent first, then Finished, unless a drag is running; in that case the flag
    // postpones Finished to the release. Dragging from 10 through 11 to 12 gives two Changed and
    // one Finished.
    const bool dragging = isSliderDown();
    emit Changed(v, dragging);
    if (dragging)
      FDragChanged = true;
    else
      emit Finished();
  });
  connect(this, &QSlider::sliderReleased, this, [this] {
    // Pressing and releasing the handle without moving it reports nothing. A drag that returns to
    // its starting value still finishes, since the flag records any change on the way.
    if (!FDragChanged) return;
    FDragChanged = false;
    emit Finished();
  });
}

void TEditorSlider::SetValueQuietly(int value) {
  // Blocks valueChanged as well, so the constructor's handler does not run and the drag flag stays
  // as it was. The blocker restores the former state when it goes out of scope.
  const QSignalBlocker block(this);
  setValue(value);
}

}  // namespace editors
