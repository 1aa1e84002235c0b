#pragma once
// The themed control family: every window of the program is built from these classes. Each
// member keeps the whole behaviour of its Qt base widget and adds the theme's look; with
// Themed false it paints exactly as the plain base widget. Every member follows a theme
// switch once (TThemeNexus::ThemeChanged).
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringList>
#include <QTabBar>
#include <QTreeWidget>

#include <functional>

#include "controls/theme.h"

class QButtonGroup;
class QGridLayout;
class QVBoxLayout;
class QToolButton;
class QTimer;

// State shared by the members with hover tracking: 0 normal, 1 over, 2 down; the button
// adds 3 checked and 4 checked and hot.
struct TThemedState {
  bool Themed = true;
  bool HotTracking = true;
  uint8_t FState = 0;
  bool FMouseInside = false;
  bool FPressed = false;
};

// Which painting-state rule a member follows.
enum class TStateRule { Edit, Combo, SpinButton };

// The state name a member paints in: FState 0 "normal", 2 "down", 1 "over" (with
// HotTracking; without it only the combo box and spin button show "over", and only while
// focused); then focus makes an edit "over" (a combo box unless it is down); a disabled
// edit or combo box paints "normal".
QString PaintStateName(TStateRule rule, uint8_t state, bool hotTracking, bool focused, bool enabled);

// The Themed and HotTracking properties and the hover state shared by the members with hover
// tracking, given to a Qt base widget.
template <typename Base>
class TThemedMember : public Base {
 public:
  using Base::Base;
  bool Themed() const { return FThemed.Themed; }
  void SetThemed(bool on) {
    FThemed.Themed = on;
    this->update();
  }
  bool HotTracking() const { return FThemed.HotTracking; }
  void SetHotTracking(bool on) {
    if (FThemed.HotTracking == on) return;
    FThemed.HotTracking = on;
    this->update();
  }
  uint8_t State() const { return FThemed.FState; }

 protected:
  TThemedState FThemed;
};

// The hover, press and focus transitions of the framed entry members (edit, memo, list box,
// tree view, spin edits); the member calls these from its event handlers.
struct TEditStateTracker {
  static void Enter(TThemedState& s, bool focused);
  static void Leave(TThemedState& s, bool focused);
  static void Press(TThemedState& s);
  static void Release(TThemedState& s, bool focused);
  static void FocusIn(TThemedState& s);
  static void FocusOut(TThemedState& s);
};

// Paints the themed ring of an entry member: the theme's frame in the state's look and one
// pixel of the field's colour inside it.
void PaintEditRing(QPainter& p, const QRect& rect, const TItemInfo& info, const QColor& fieldColor,
                   int ringWidth = 2);

// The framed entry members (edit, memo, rich edit, list box, tree view): the themed ring is
// painted after the base widget's own painting, and the hover, press and focus transitions
// of TEditStateTracker follow the mouse and the focus. A scroll area's mouse events arrive
// through its viewport, so its hover follows the area's enter and leave.
template <typename Base>
class TFramedEntry : public TThemedMember<Base> {
 public:
  using TThemedMember<Base>::TThemedMember;

 protected:
  bool event(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

class TmbTBXEdit : public TFramedEntry<QLineEdit> {
  Q_OBJECT
 public:
  explicit TmbTBXEdit(QWidget* parent = nullptr);
  // Shows the system's password character in place of the text.
  bool DefaultPasswordSymbol() const { return echoMode() == QLineEdit::Password; }
  void SetDefaultPasswordSymbol(bool on) { setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal); }
};

// The step buttons' repeat: a press steps nothing at once; while a half stays held the first
// step comes one interval (120 ms) after the press and one more every interval; a release
// before the first step gives exactly one step. Moving the held mouse to the other half
// reverses the direction.
class TSpinRepeat : public QObject {
  Q_OBJECT
 public:
  static constexpr int kInterval = 120;
  // Step: called with 1 for the upper half (up), 0 for the lower half (down).
  TSpinRepeat(QObject* parent, std::function<void(int half)> step);
  void Press(int half);
  void Move(int half);
  void Release();
  QTimer* Timer() const { return FTimer; }
  // Which half is held: 1 upper, 0 lower, 2 none.
  int Half() const { return FHalf; }

 private:
  void Tick();
  std::function<void(int)> FStep;
  QTimer* FTimer = nullptr;
  int FHalf = 2;
  bool FRepeatFired = false;
};

// The spin boxes of the family (the integer spin edit and the length field): the themed
// frame with the theme's step buttons, the hover and focus transitions of the entry members,
// and the step buttons' repeat (TSpinRepeat) in place of the base's.
template <typename Base>
class TThemedSpinBox : public TThemedMember<Base> {
 public:
  explicit TThemedSpinBox(QWidget* parent = nullptr);
  // Which half of the step buttons is held: 1 upper, 0 lower, 2 none.
  int Half() const { return FRepeat->Half(); }
  // The clock of the step buttons' repeat.
  QTimer* RepeatTimer() const { return FRepeat->Timer(); }

 protected:
  // One step of the held step button: up for the upper half.
  virtual void RepeatStep(bool up) = 0;
  // A press on the step buttons of a read-only box.
  virtual void ReadOnlyPress() {}
  int HalfAt(const QPoint& pos) const;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool FButtonHot = false;
  TSpinRepeat* FRepeat = nullptr;
};

// Integer entry with limits, step and step buttons. MinValue = MaxValue (0 and 0 at
// creation) means no limits; Value of a text that is no number is MinValue; an up or down
// step on an empty field starts from DefaultValue; with EditorEnabled false only the step
// buttons and arrow keys change the value.
class TmbTBXSpinEdit : public TThemedSpinBox<QSpinBox> {
  Q_OBJECT
 public:
  explicit TmbTBXSpinEdit(QWidget* parent = nullptr);

  int Value() const;
  void SetValue(int value);
  int MinValue() const;
  int MaxValue() const;
  void SetMinValue(int value);
  void SetMaxValue(int value);
  int Increment() const { return singleStep(); }
  void SetIncrement(int value) { setSingleStep(value); }
  int DefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(int value);
  bool EditorEnabled() const { return FEditorEnabled; }
  void SetEditorEnabled(bool on);
  int CheckValue(int value) const;
  // The text as typed (it may hold no number).
  QString Text() const { return lineEdit()->text(); }
  void SetText(const QString& text) { lineEdit()->setText(text); }
  int MaxLength() const { return lineEdit()->maxLength(); }
  virtual bool IsValidChar(QChar key) const;
  virtual void UpClick();
  virtual void DownClick();
  // The least height that shows the font's text: a lower spin edit grows back to it.
  static int MinimumHeightFor(const QFont& font);
  // The sound the spin edit makes on refused input (tests replace it).
  static void SetBeepHandler(std::function<void()> handler);

  void stepBy(int steps) override;
  QValidator::State validate(QString& input, int& pos) const override;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void RepeatStep(bool up) override;
  void ReadOnlyPress() override;

 private:
  // A limit set alone through Qt's setMinimum/setMaximum pairs with the other limit's
  // stored value (0 at creation), as MinValue and MaxValue do.
  void NormaliseRange();
  // New limits leave the text as it stands: a value loaded before its limits stays until it
  // is written again or the focus leaves.
  void SetLimits(int min, int max);
  int FDefaultValue = 0;
  int FEqualLimit = 0;
  bool FEditorEnabled = true;
};
using TmbTBXCustomSpinEdit = TmbTBXSpinEdit;

// The spin button's picture: the theme's edit frame with its spin button is painted into a
// picture 20 pixels wider than the button and drawn at this x offset, so that only the button
// part shows (-18 for the theme named "Default", -19 for the others).
int SpinButtonPictureOffset(const TTheme& theme);
void PaintSpinButton(QPainter& p, const QRect& buttonRect, const TTheme& theme, const TItemInfo& info,
                     int half, bool hot);

// A length or other fractional value (the dialogs' length fields): three decimals in the
// locale's decimal separator.
class TmbTBXFloatSpinEdit : public TThemedSpinBox<QDoubleSpinBox> {
  Q_OBJECT
 public:
  explicit TmbTBXFloatSpinEdit(QWidget* parent = nullptr);

 protected:
  void RepeatStep(bool up) override;
};

class TmbTBXMemo : public TFramedEntry<QPlainTextEdit> {
  Q_OBJECT
 public:
  explicit TmbTBXMemo(QWidget* parent = nullptr);
};

// A memo that edits rich text (the text editor's edit box), framed as the memo.
class TmbTBXRichEdit : public TFramedEntry<QTextEdit> {
  Q_OBJECT
 public:
  explicit TmbTBXRichEdit(QWidget* parent = nullptr);
};

class TmbTBXListBox : public TFramedEntry<QListWidget> {
  Q_OBJECT
 public:
  explicit TmbTBXListBox(QWidget* parent = nullptr);
};

class TmbTBXTreeView : public TFramedEntry<QTreeWidget> {
  Q_OBJECT
 public:
  explicit TmbTBXTreeView(QWidget* parent = nullptr);
};

// The scroll box framing the design canvas: always the "normal" frame.
class TmbTBXScrollBox : public QScrollArea {
  Q_OBJECT
 public:
  explicit TmbTBXScrollBox(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
};

class TmbTBXComboBox : public TThemedMember<QComboBox> {
  Q_OBJECT
 public:
  explicit TmbTBXComboBox(QWidget* parent = nullptr);
  // Owner-drawn items (the font combo) take their selection colours from the theme.
  bool ThemedSelect() const { return FThemedSelect; }
  void SetThemedSelect(bool on) { FThemedSelect = on; update(); }
  bool CoverBorder() const { return FCoverBorder; }
  void SetCoverBorder(bool on) { FCoverBorder = on; update(); }
  bool DroppedDown() const { return FDroppedDown; }

  void showPopup() override;
  void hidePopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool FThemedSelect = false;
  bool FCoverBorder = false;
  bool FDroppedDown = false;
};

// Lists the installed font families, each drawn in its own face after a small glyph.
class TmbTBXFontCombo : public TmbTBXComboBox {
  Q_OBJECT
 public:
  explicit TmbTBXFontCombo(QWidget* parent = nullptr);
  QString FontName() const { return currentText(); }
  // Selects the family equal to the name ignoring case; an empty name selects nothing; a
  // name that is not installed leaves the selection as it was.
  void SetFontName(const QString& name);
  // Shows a design's font name: selects the installed family of that name, or else adds the
  // name to the list (once, in order) and selects it, so that the box names the font the
  // design asks for, not the family that stands in for it while it is drawn.
  void ShowFontName(const QString& name);
  QString Selected() const { return FontName(); }
  void SetSelected(const QString& name) { SetFontName(name); }
  bool ShowPreview() const { return FShowPreview; }
  void SetShowPreview(bool on);
  // Reloads the installed families (keeping the selection).
  void ReloadFonts();

 private:
  bool FShowPreview = true;
};

enum TGlyphLayout { glyLeft, glyRight, glyTop, glyBottom };
enum TEllipsisStyle { esNone, esEndEllipsis, esPathEllipsis };

class TmbTBXButton : public TThemedMember<QPushButton> {
  Q_OBJECT
 public:
  explicit TmbTBXButton(QWidget* parent = nullptr);
  explicit TmbTBXButton(const QString& text, QWidget* parent = nullptr);

  bool Checkable() const { return isCheckable(); }
  void SetCheckable(bool on) { setCheckable(on); }
  bool Checked() const { return isChecked(); }
  // Sets the checked state, releases the other checked buttons of the group and fires Change
  // (also when the button is not checkable).
  void SetChecked(bool on);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int index);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool on) { FAllowAllUp = on; }
  TGlyphLayout GlyphLayout() const { return FGlyphLayout; }
  void SetGlyphLayout(TGlyphLayout layout);
  int GlyphSpacing() const { return FGlyphSpacing; }
  void SetGlyphSpacing(int spacing);
  TEllipsisStyle EllipsisStyle() const { return FEllipsisStyle; }
  void SetEllipsisStyle(TEllipsisStyle style) { FEllipsisStyle = style; update(); }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool on);
  bool ShowFocus() const { return FShowFocus; }
  void SetShowFocus(bool on) { FShowFocus = on; update(); }
  bool Framed() const { return FFramed; }
  void SetFramed(bool on) { FFramed = on; update(); }
  bool ExtraFrame() const { return FExtraFrame; }
  void SetExtraFrame(bool on) { FExtraFrame = on; update(); }
  // The state name the next paint uses.
  QString PaintStateName() const;

  QSize sizeHint() const override;

 signals:
  void Change();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void nextCheckState() override;

 private:
  void WriteChecked(bool on, bool fromClick);
  void GroupMessage();
  int FGroupIndex = 0;
  bool FAllowAllUp = false;
  TGlyphLayout FGlyphLayout = glyLeft;
  int FGlyphSpacing = 4;
  TEllipsisStyle FEllipsisStyle = esNone;
  bool FAutoSize = false;
  bool FShowFocus = true;
  bool FFramed = true;
  bool FExtraFrame = false;
  bool FInNextCheckState = false;
  bool FSpaceChanged = false;
};

// Check box and radio button: painted by the style bridge; a theme switch recolours their
// text with the theme's text colour.
class TmbTBXCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit TmbTBXCheckBox(QWidget* parent = nullptr);
  explicit TmbTBXCheckBox(const QString& text, QWidget* parent = nullptr);
};

class TmbTBXRadioButton : public QRadioButton {
  Q_OBJECT
 public:
  explicit TmbTBXRadioButton(QWidget* parent = nullptr);
  explicit TmbTBXRadioButton(const QString& text, QWidget* parent = nullptr);
};

class TmbTBXGroupBox : public TThemedMember<QGroupBox> {
  Q_OBJECT
 public:
  explicit TmbTBXGroupBox(QWidget* parent = nullptr);
  explicit TmbTBXGroupBox(const QString& title, QWidget* parent = nullptr);
  bool ThemedBackground() const { return FThemedBackground; }
  void SetThemedBackground(bool on) { FThemedBackground = on; update(); }
  bool GradientBorder() const { return FGradientBorder; }
  void SetGradientBorder(bool on) { FGradientBorder = on; update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool FThemedBackground = false;
  bool FGradientBorder = true;
};

// A group box of radio buttons made from Items; ItemIndex is the checked one (-1 none),
// kept within -1..count-1; Columns 1..16, filled column by column.
class TmbTBXRadioGroup : public TmbTBXGroupBox {
  Q_OBJECT
 public:
  explicit TmbTBXRadioGroup(QWidget* parent = nullptr);
  void SetItems(const QStringList& items);
  QStringList Items() const { return FItems; }
  int ItemIndex() const;
  void SetItemIndex(int index);
  void SetColumns(int columns);
  int Columns() const { return FColumns; }
  int Count() const { return FButtons.size(); }
  TmbTBXRadioButton* Button(int index) const;

 signals:
  void Click();

 private:
  void Rebuild();
  QStringList FItems;
  int FColumns = 1;
  QButtonGroup* FGroup = nullptr;
  QGridLayout* FGrid = nullptr;
  QList<TmbTBXRadioButton*> FButtons;
};
using TmbTBXCustomRadioGroup = TmbTBXRadioGroup;

class TmbTBXPanel : public TThemedMember<QFrame> {
  Q_OBJECT
 public:
  explicit TmbTBXPanel(QWidget* parent = nullptr);
  // The whole area (not only the outer ring) is painted by the theme.
  bool ThemeBackground() const { return FThemeBackground; }
  void SetThemeBackground(bool on) { FThemeBackground = on; update(); }
  // The panel looks like a pressed theme button.
  bool ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(bool on) { FButtonStyle = on; update(); }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& caption) { FCaption = caption; update(); }
  Qt::Alignment Alignment() const { return FAlignment; }
  void SetAlignment(Qt::Alignment alignment) { FAlignment = alignment; update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool FThemeBackground = false;
  bool FButtonStyle = false;
  QString FCaption;
  Qt::Alignment FAlignment = Qt::AlignCenter;
};

enum TBevelStyle { bsBox, bsLeftLine, bsTopLine, bsRightLine, bsBottomLine };

// A box (the default) or one edge line in a colour blended from the theme, over the
// control's colour (not filled when Transparent).
class TmbTBXBevel : public QFrame {
  Q_OBJECT
 public:
  explicit TmbTBXBevel(QWidget* parent = nullptr);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle style);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool on) { FTransparent = on; update(); }
  QColor LineColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TBevelStyle FStyle = bsBox;
  bool FTransparent = false;
};

// A theme-painted progress bar with a centred position text ("25%", or the position itself
// with a prefix and suffix).
class TmbTBXProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  explicit TmbTBXProgressBar(QWidget* parent = nullptr);
  int Position() const { return value() < minimum() ? minimum() : value(); }
  // Stores the value kept within minimum..maximum.
  void SetPosition(int value);
  bool Percentage() const { return FPercentage; }
  void SetPercentage(bool on) { FPercentage = on; update(); }
  bool ShowPosText() const { return FShowPosText; }
  void SetShowPosText(bool on) { FShowPosText = on; update(); }
  QString PosTextPrefix() const { return FPrefix; }
  void SetPosTextPrefix(const QString& text) { FPrefix = text; update(); }
  QString PosTextSuffix() const { return FSuffix; }
  void SetPosTextSuffix(const QString& text) { FSuffix = text; update(); }
  bool Chunked() const { return FChunked; }
  void SetChunked(bool on) { FChunked = on; update(); }
  // The number of chunks drawn for the current value.
  int ChunkCount() const;
  QString text() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool FPercentage = true;
  bool FShowPosText = true;
  bool FChunked = false;
  QString FPrefix, FSuffix;
};

enum TPanelArrowPosition { apTop, apMiddle, apBottom, apWithCaption };
enum TPanelArrowAlignment { aaLeft, aaRight };

// A panel with a caption bar that collapses to the caption and expands again. Collapsed it is
// the header height + 9 pixels high; OriginalHeight is the height it expands to (the last
// height it had while expanded).
class TmbTBXExpandablePanel : public QWidget {
  Q_OBJECT
 public:
  explicit TmbTBXExpandablePanel(const QString& caption = QString(), QWidget* parent = nullptr);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& caption);
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool expanded);
  int OriginalHeight() const { return FOriginalHeight; }
  void SetOriginalHeight(int height);
  bool ShowArrow() const { return FShowArrow; }
  void SetShowArrow(bool on) { FShowArrow = on; update(); }
  TPanelArrowPosition ArrowPosition() const { return FArrowPosition; }
  void SetArrowPosition(TPanelArrowPosition position) { FArrowPosition = position; update(); }
  TPanelArrowAlignment ArrowAlign() const { return FArrowAlign; }
  void SetArrowAlign(TPanelArrowAlignment align) { FArrowAlign = align; update(); }
  int HeaderHeight() const { return FHeaderHeight; }
  int CollapsedHeight() const { return FHeaderHeight + 9; }
  QRect ArrowRect() const;
  // The area the panel's controls go into.
  QWidget* Content() const { return FContent; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void ExpandedChanged(bool expanded);
  void CaptionClick();
  void BtnClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void UpdateHeader();
  void ApplyHeight();
  QWidget* FContent = nullptr;
  QString FCaption;
  bool FExpanded = true;
  int FOriginalHeight = 150;
  bool FOriginalHeightSet = false;  // else an expanded panel is as high as its content wants
  bool FShowArrow = true;
  TPanelArrowPosition FArrowPosition = apWithCaption;
  TPanelArrowAlignment FArrowAlign = aaLeft;
  int FHeaderHeight = 18;
  int FCaptionTop = 3;
  bool FArrowHot = false;
  bool FArrowDown = false;
  bool FApplying = false;
};

class TmbTBXJvTabBar;

// Paints the document tab bar through the theme. Its three caption fonts (enabled, selected
// and disabled tabs) are Tahoma of 11 pixels at creation; each has a colour, by default the
// window text colour (the theme's text colour for the tab's face) and, for disabled tabs,
// the grey text colour (the theme's disabled text).
class TJvmbTBXTabBarPainter : public QObject {
  Q_OBJECT
 public:
  explicit TJvmbTBXTabBarPainter(QObject* parent = nullptr);
  QFont Font() const { return FFont; }
  void SetFont(const QFont& font) { FFont = font; emit Changed(); }
  QFont SelectedFont() const { return FSelectedFont; }
  void SetSelectedFont(const QFont& font) { FSelectedFont = font; emit Changed(); }
  QFont DisabledFont() const { return FDisabledFont; }
  void SetDisabledFont(const QFont& font) { FDisabledFont = font; emit Changed(); }
  // The fonts' colours; an invalid colour stands for the default.
  QColor FontColor() const { return FFontColor; }
  void SetFontColor(const QColor& color) { FFontColor = color; emit Changed(); }
  QColor SelectedFontColor() const { return FSelectedFontColor; }
  void SetSelectedFontColor(const QColor& color) { FSelectedFontColor = color; emit Changed(); }
  QColor DisabledFontColor() const { return FDisabledFontColor; }
  void SetDisabledFontColor(const QColor& color) { FDisabledFontColor = color; emit Changed(); }
  // Fixed tab width; 0 sizes each tab to its caption (negative values are stored as 0).
  int TabWidth() const { return FTabWidth; }
  void SetTabWidth(int width);
  bool ToolbarBackground() const { return FToolbarBackground; }
  void SetToolbarBackground(bool on);
  bool AllowSelectedHot() const { return FAllowSelectedHot; }
  void SetAllowSelectedHot(bool on);

  int GetDividerWidth() const { return 1; }
  QSize GetTabSize(const TmbTBXJvTabBar& bar, int index) const;
  QRect GetCloseRect(const QRect& tabRect) const;
  // The colour of a button's top edge in a state (the base line and the hot mark).
  QColor ProbeColor(const QString& stateName) const;

  void DrawBackground(QPainter& p, const TmbTBXJvTabBar& bar, const QRect& rect) const;
  void DrawTab(QPainter& p, const TmbTBXJvTabBar& bar, int index, const QRect& rect) const;
  void DrawDivider(QPainter& p, const TmbTBXJvTabBar& bar, int leftIndex, const QRect& rect) const;

 signals:
  void Changed();

 private:
  QFont FFont, FSelectedFont, FDisabledFont;
  QColor FFontColor, FSelectedFontColor, FDisabledFontColor;
  int FTabWidth = 0;
  bool FToolbarBackground = true;
  bool FAllowSelectedHot = true;
};

// The document tab bar: one tab per open document, a close button per tab that shows a
// block while the document has unsaved changes.
class TmbTBXJvTabBar : public QTabBar {
  Q_OBJECT
 public:
  explicit TmbTBXJvTabBar(QWidget* parent = nullptr);
  TJvmbTBXTabBarPainter* Painter() const { return FPainter; }
  void SetTabModified(int index, bool modified);
  bool TabModified(int index) const;
  int HotTab() const { return FHotTab; }
  // Whether close buttons are shown (QTabBar's tabsClosable).
  bool CloseButtons() const { return tabsClosable(); }
  int PressedClose() const { return FPressedClose; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void tabInserted(int index) override;
  void tabRemoved(int index) override;

 private:
  TJvmbTBXTabBarPainter* FPainter = nullptr;
  QList<bool> FModified;
  int FHotTab = -1;
  int FPressedClose = -1;
};
