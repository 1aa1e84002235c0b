#pragma once
// Pieces shared by the toolbox, the shape editor and the text editor: the colour button with
// its palette menu, the slider, the two drawn lists of the shape controls (fill styles and
// gradient styles), the rule that enables the shape controls, the angle snap, and the colour
// and font choosers (replaceable, so that tests never wait on a modal window).
#include <QFont>
#include <QMenu>
#include <QSlider>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include "controls/themed_controls.h"
#include "core/common/globals.h"

class QLabel;

namespace editors {

// ---- choosers ------------------------------------------------------------------------------
// A font (family, point size, bold, italic, underline) and its colour.
struct TFontChoice {
  QFont Font;
  TColor Color = 0;
};
// The font chooser on start's font: the chosen font with start's colour, or nothing when
// cancelled.
std::optional<TFontChoice> ChooseFont(const TFontChoice& start, QWidget* parent);

// Draws each font family of a list in its own face at 12 points, items one and a half times the
// normal height.
class TFontNameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// ---- rules -----------------------------------------------------------------------------------
// The nearest multiple of 90, ties to the even multiple (45 -> 0, 135 -> 180, -135 -> -180).
int SnapAngleTo90(int value);

// What the shape controls show for a figure and a fill style.
struct TShapeControlState {
  bool SidesMode = false;     // star or polygon: the slider counts sides
  bool SliderEnabled = false;
  int Min = 0, Max = 100, Step = 10;
  int HintId = 2;             // the form's IDS_2 "Percent rounded" or IDS_0 "Number of sides"
  int LabelId = 3;            // IDS_3 "Round" or IDS_1 "Sides"
  bool FillEnabled = true;    // fill style list, fill colour, "Fill"
  bool GradientEnabled = false;  // gradient list, second colour, "Gradient"
};
TShapeControlState ShapeControlState(int shapeType, int brushStyle);
// The value the slider shows for a shape: its sides for a star or polygon, else its rounding.
bool IsSidesShape(int shapeType);

// Names of the figures and of the fill styles, in list order, in the current language.
QStringList ShapeTypeNames();
QStringList BrushStyleNames();
// Registers the texts the shape controls share (form "ShapeControls").
void RegisterShapeControlTexts();
QString ShapeText(int id);

// ---- drawing of the two lists ---------------------------------------------------------------
// One item of the fill-style list: a rectangle (Left + 5, Top + 1)-(Right - 5, Bottom - 1) in the
// brush style (0..7), or for item 8 a grey ramp from black to white.
void DrawBrushStyleItem(QPainter& p, const QRect& rect, int index);
// One item of the gradient-style list: style index + 1 from begin to end, in the same rectangle.
void DrawGradTypeItem(QPainter& p, const QRect& rect, int index, TColor begin, TColor end);

// The item painter of both lists: the item's background (highlight when selected), then the
// sample. For the gradient list, Colors gives the current fill and second colours.
class TShapeListDelegate : public QStyledItemDelegate {
 public:
  enum Kind { BrushStyles, GradTypes };
  TShapeListDelegate(Kind kind, std::function<std::pair<TColor, TColor>()> colors, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  Kind FKind;
  std::function<std::pair<TColor, TColor>()> FColors;
};

// A combo box whose closed face shows the chosen item's sample too.
class TShapeListCombo : public TmbTBXComboBox {
  Q_OBJECT
 public:
  TShapeListCombo(TShapeListDelegate::Kind kind, std::function<std::pair<TColor, TColor>()> colors,
                  QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TShapeListDelegate::Kind FKind;
  std::function<std::pair<TColor, TColor>()> FColors;
};

// ---- colour button -----------------------------------------------------------------------------
// A button with a colour bar under its caption or icon and a menu: "Default", a palette of
// forty colours and "More Colors...". Choosing a colour emits ColorChange; SetColor (filling
// from an object) emits nothing.
class TColorButton : public TmbTBXButton {
  Q_OBJECT
 public:
  explicit TColorButton(QWidget* parent = nullptr);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  TColor DefaultColor() const { return FDefault; }
  void SetDefaultColor(TColor color);
  // As the user's choice: takes the colour and emits ColorChange.
  void PickColor(TColor color);
  // Object names of the menu's items ("Default", the palette, "More Colors..."); naming the
  // button names them after it (<name>Default, <name>Palette, <name>MoreColors).
  void SetItemNames(const QString& defaultItem, const QString& palette, const QString& more);
  // The palette's colours.
  static const QList<TColor>& PaletteColors();
  // Split: a click on the face emits clicked() (the caller applies the colour shown) and only
  // the arrow at the right end opens the menu.
  void SetSplit(bool on);
  bool Split() const { return FSplit; }
  QMenu* ColorMenu() const { return FMenu; }
  // The arrow's part of a split button.
  QRect ArrowRect() const;

 signals:
  void ColorChange();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QMenu* FMenu = nullptr;
  bool FSplit = false;
  TColor FColor = 0;
  TColor FDefault = 0;
  QAction* FDefaultAction = nullptr;  // shown checked while the colour is the default
  QAction* FPaletteAction = nullptr;
  QAction* FMoreAction = nullptr;
};

// ---- slider ----------------------------------------------------------------------------------------
// A horizontal slider. Changed() fires for every value; Finished() once when a drag ends with a
// changed value, or with every change that is not a drag (keys, clicks on the track).
class TEditorSlider : public QSlider {
  Q_OBJECT
 public:
  explicit TEditorSlider(QWidget* parent = nullptr);
  // Sets the value without signals.
  void SetValueQuietly(int value);

 signals:
  void Changed(int value, bool dragging);
  void Finished();

 private:
  bool FDragChanged = false;
};

}  // namespace editors
