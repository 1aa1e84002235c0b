#pragma once
// The themed hint window: once a TmbTBXHint exists, every tooltip of the application appears
// in a TmbTBXHintWindow painted in the current theme, with an arrow towards the mouse
// pointer, placed in the screen quadrant that keeps it towards the middle of the screen.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

// The clock of the hint timings: arms one pending call (a new Arm replaces it).
class THintScheduler {
 public:
  virtual ~THintScheduler() = default;
  virtual void Arm(int milliseconds, std::function<void()> call) = 0;
  virtual void Disarm() = 0;
};

// The real clock: a single-shot timer.
class TTimerHintScheduler : public THintScheduler {
 public:
  TTimerHintScheduler();
  ~TTimerHintScheduler() override;
  void Arm(int milliseconds, std::function<void()> call) override;
  void Disarm() override;

 private:
  std::unique_ptr<QTimer> FTimer;
  std::function<void()> FCall;
};

enum THintPaintMode { pmNormal, pmHot, pmDown, pmChecked, pmCheckedHot, pmCheckedDown };

class TmbTBXHint;

class TmbTBXHintWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TmbTBXHintWindow(QWidget* parent = nullptr);
  ~TmbTBXHintWindow() override;

  // Sizes, places and shows the hint for a pointer at Pointer (global coordinates).
  void ActivateHint(const QPoint& pointer, const QString& text);
  void HideHint();
  QString Text() const { return FText; }
  // 0: left of and below the pointer; 1: right and below; 2: left and above; 3: right and above.
  int Corner() const { return FCorner; }
  bool HasShadow() const { return FShadow != nullptr; }

  // The quadrant rule and the placement, for a pointer on a screen area.
  static int CornerFor(const QPoint& pointer, const QRect& screen);
  static QRect PlaceHint(const QPoint& pointer, const QRect& screen, const QSize& size, int* corner);
  // The outer size of a hint with this text: the wrapped text + 22 by + 6.
  static QSize HintSize(const QString& text, const QFont& font, int maxHintWidth);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The shadow: the screen behind the hint and its right and bottom edge, darkened. Without a
  // picture of the screen (no such access on the platform) the hint shows without it.
  struct TShadow {
    int Size;
    int Opacity;
    QPixmap Behind;
  };
  QRect FBody;
  QString FText;
  int FCorner = 1;
  std::unique_ptr<TShadow> FShadow;
};

// Makes every tooltip appear in the themed hint window with these timings: 500 ms before a
// hint shows, 25 ms when another hint was just showing, hidden after 5000 ms. The last one
// created is the active one.
class TmbTBXHint : public QObject {
  Q_OBJECT
 public:
  explicit TmbTBXHint(QObject* parent = nullptr, std::unique_ptr<THintScheduler> scheduler = nullptr);
  ~TmbTBXHint() override;

  static TmbTBXHint* Active();
  static constexpr int HintPause = 500;
  static constexpr int HintShortPause = 25;
  static constexpr int HintHidePause = 5000;

  THintPaintMode PaintMode() const { return FPaintMode; }
  void SetPaintMode(THintPaintMode mode) { FPaintMode = mode; }
  int MaxHintWidth() const { return FMaxHintWidth; }
  void SetMaxHintWidth(int width) { FMaxHintWidth = std::max(40, width); }
  QFont Font() const { return FFont; }
  void SetFont(const QFont& font) { FFont = font; }
  // Colour of the arrow; invalid: the theme's text colour.
  QColor OverrideArrowColor() const { return FOverrideArrowColor; }
  void SetOverrideArrowColor(const QColor& color) { FOverrideArrowColor = color; }
  int ShadowSize() const { return FShadowSize; }
  void SetShadowSize(int size) { FShadowSize = size; }
  int ShadowOpacity() const { return FShadowOpacity; }
  void SetShadowOpacity(int opacity) { FShadowOpacity = opacity; }
  bool UseShadow() const { return FUseShadow; }
  void SetUseShadow(bool on) { FUseShadow = on; }
  bool MenuBarAppearence() const { return FMenuBarAppearence; }
  void SetMenuBarAppearence(bool on) { FMenuBarAppearence = on; }
  // Called for every hint before it shows; it may change the text or return false to show none.
  void SetOnShowHint(std::function<bool(QString& text, QWidget* control)> handler) { FOnShowHint = std::move(handler); }

  TmbTBXHintWindow* Window() const { return FWindow.get(); }
  // The control whose hint is pending or showing.
  QWidget* Source() const { return FSource; }
  // Hides a shown hint and forgets a pending one.
  void CancelHint();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MouseOver(QWidget* widget, const QPoint& global);
  void ShowNow();
  std::unique_ptr<THintScheduler> FScheduler;
  std::unique_ptr<TmbTBXHintWindow> FWindow;
  QPointer<QWidget> FSource;
  QPointer<QWidget> FSuppressed;
  QPoint FPointer;
  THintPaintMode FPaintMode = pmHot;
  int FMaxHintWidth = 200;
  QFont FFont;
  QColor FOverrideArrowColor;
  int FShadowSize = 3;
  int FShadowOpacity = 75;
  bool FUseShadow = true;
  bool FMenuBarAppearence = false;
  std::function<bool(QString&, QWidget*)> FOnShowHint;
  TmbTBXHint* FPrevious = nullptr;
};
