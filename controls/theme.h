#pragma once
// The theme engine of the themed control family: one current theme object with the painting
// operations the controls call, a list of named themes (each one a set of colours, gradients
// and radii read by one painter), the change notification and the colour blend.
#include <QColor>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

// The named themes, ApplyTheme and ThemeNames are available.
#define QUILLORA_NAMED_THEMES 1

class QPainter;
class QIcon;

// View kinds passed to the theme.
enum : int {
  vkToolbar = 0x1000,         // a toolbar's own face (the spin button's background)
  vkToolbarStandard = 0x1001, // the controls' view: every themed control fills its record with it
  vkMenuBar = 0x1002,
  vkPopup = 0x4000,           // popup menus and the hint window's text area
  vkPopupStandard = 0x4001,   // the rulers' scale background
};

// The theme item record: what a control tells the theme about the item it paints.
struct TItemInfo {
  int ViewType = vkToolbarStandard;
  int ItemOptions = 0x21;
  bool Enabled = true;
  bool Pushed = false;
  uint8_t HoverKind = 0;  // 0 none, 2 mouse hover
  bool Selected = false;
};

// Builds the record from a state name: "normal", "over", "hot", "down", "checked",
// "checkedhot", "checked-hot", "checked-down"; any other name leaves the state fields zero.
// TabDown: the tab painter's "down" also sets selected; PanelCheckedDown: the expandable
// panel's "checked-down" has no hover.
TItemInfo FillItemInfo(const QString& stateName, bool enabled = true, bool tabDown = false,
                       bool panelCheckedDown = false);

// The edit-button record of the combo box and the spin button.
enum : int { ebkNone = 0, ebkDropDown = 1, ebkSpin = 2 };
enum : int { ebsNormal = 0, ebsHot = 2, ebsDown = 4, ebsLowerDown = 8 };
struct TEditBtnInfo {
  int LeftBtnWidth = 0;
  int RightBtnWidth = 0;
  int LeftBtnKind = 0;
  int LeftBtnState = 0;
  int RightBtnKind = ebkNone;
  int RightBtnState = ebsNormal;
};

// The look of one item state: face gradient (top, bottom), border and text.
struct TStateLook {
  QColor FaceTop;
  QColor FaceBottom;
  QColor Border;
  QColor Text;
  QColor InnerGlow;  // a 1-pixel highlight inside the border; invalid: none
};

// A named theme as data: everything the painter reads.
struct TThemeData {
  QString Name;
  bool Dark = false;
  // Window surfaces.
  QColor Window;        // dialog background
  QColor Base;          // entry fields and lists
  QColor Text;          // text on Window and Base
  QColor DisabledText;
  QColor DockTop, DockBottom;      // toolbar docks and the toolbar view
  QColor MenuBar;
  QColor Popup;                    // popup menus, the hint's text area
  QColor PopupBorder;
  QColor Shadow;                   // clBtnShadow
  QColor Separator;
  QColor Highlight, HighlightText; // list selection
  QColor Accent;                   // focus marks, check marks, progress
  QColor ToolWindow;               // tool window caption
  QColor Link;
  // Item states.
  TStateLook Normal, Over, Down, Checked, CheckedHot, Disabled;
  QColor EditBorder;       // border of an entry field in the normal state
  int Radius = 3;          // corner radius of buttons
  int EditRadius = 2;      // corner radius of edit frames
  bool Classic3D = false;  // raised and sunken edges in place of flat borders
  bool Metric5 = false;    // boolean metric 5
  int Metric65 = 15;       // integer metric 65: width of an edit box button
};

class TTheme {
 public:
  explicit TTheme(TThemeData data) : D(std::move(data)) {}

  const TThemeData& Data() const { return D; }
  QString Name() const { return D.Name; }

  const TStateLook& Look(const TItemInfo& info) const;
  QColor ItemColor(const TItemInfo& info) const;
  QColor ItemTextColor(const TItemInfo& info) const;
  QColor ViewColor(int viewType) const;
  bool BoolMetric(int index) const { return index == 5 ? D.Metric5 : false; }
  int IntMetric(int index) const { return index == 65 ? D.Metric65 : 0; }

  void PaintBackground(QPainter& p, const QRect& dockRect, const QRect& rect, const QRect& clip,
                       const QColor& color, bool transparent, int viewType) const;
  void PaintButton(QPainter& p, const QRect& rect, const TItemInfo& info) const;
  void PaintFrame(QPainter& p, const QRect& rect, const TItemInfo& info) const;
  void PaintEditFrame(QPainter& p, const QRect& rect, const TItemInfo& info,
                      const TEditBtnInfo& btn) const;
  void PaintDock(QPainter& p, const QRect& clientRect, const QRect& dockRect, int position) const;
  void PaintDropDownArrow(QPainter& p, const QRect& rect, const TItemInfo& info) const;
  void PaintCaption(QPainter& p, const QRect& rect, const TItemInfo& info, const QString& text,
                    int flags, bool rotated) const;
  void PaintImage(QPainter& p, const QRect& rect, const TItemInfo& info, const QIcon& icon) const;
  void PaintSeparator(QPainter& p, const QRect& rect, const TItemInfo& info, bool horizontal,
                      bool lineSeparator) const;

  // Additions for the standard controls that the theme pack painted itself.
  void PaintCheckMark(QPainter& p, const QRect& box, const TItemInfo& info, Qt::CheckState state) const;
  void PaintRadioMark(QPainter& p, const QRect& box, const TItemInfo& info, bool checked) const;
  void PaintArrow(QPainter& p, const QRect& rect, Qt::ArrowType arrow, const QColor& color) const;
  // The theme frame recipe: frame, view background, dock, background or dock by metric 5,
  // button face. SecondBackground: the colour of the second background call.
  void PaintFrameRecipe(QPainter& p, const QRect& rect, const TItemInfo& info,
                        const QColor& secondBackground) const;

 private:
  TThemeData D;
};

// Colour blend: each channel (c1 x W + c2 x (100 - W) + 50) div 100 (per mille above 99),
// clamped to 0..255.
QColor ColorBlend(const QColor& c1, const QColor& c2, int weight);

// The named themes. "Vista" is the default and the theme of an empty or unknown name.
QStringList ThemeNames();
const TTheme* FindTheme(const QString& name);  // null when unknown
// Adds or replaces a named theme (tests add a flat theme of solid colours).
void RegisterTheme(const TThemeData& data);
const TTheme& CurrentTheme();
// Makes the named theme current (unknown or empty: "Vista") and tells every member once.
// Returns the name now current.
QString SetCurrentTheme(const QString& name);
// SetCurrentTheme, and the whole application follows: the style bridge and the palette.
QString ApplyTheme(const QString& name);
// The application palette of a theme.
class QPalette;
QPalette ThemePalette(const TTheme& theme);

// The change notification: one signal per theme switch.
class TThemeNexus : public QObject {
  Q_OBJECT
 public:
  static TThemeNexus* Instance();
 signals:
  void ThemeChanged();
};

// Calls member->method-like handler once per theme switch while the receiver lives.
template <typename Receiver, typename Handler>
void RegisterThemeListener(Receiver* receiver, Handler handler) {
  QObject::connect(TThemeNexus::Instance(), &TThemeNexus::ThemeChanged, receiver, handler);
}

// Whether the keyboard cues (underlined access keys) are shown now; see TVistaAltFix.
bool KeyboardCuesVisible();
void SetKeyboardCuesVisible(bool on);
// Whether the cues follow the Alt key (hidden until it is pressed) rather than always shown.
bool KeyboardCuesFollowAlt();
void SetKeyboardCuesFollowAlt(bool on);
