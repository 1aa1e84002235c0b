/*
 * Swaps Qt's tooltips for a themed window by filtering the application's events. Mouse moves reach
 * MouseOver, which finds the control that owns a tooltip and arms ShowNow; ShowNow then arms the
 * hide on the same scheduler, so a show and a hide are not pending together. The window keeps no
 * pointer to its component and asks TmbTBXHint::Active() when it places and paints itself. FSource
 * and FSuppressed carry the state between events: the control being served, and one whose hint was
 * dismissed.
 */
#include "controls/hint_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QtMath>

#include "controls/screen_area.h"
#include "controls/theme.h"

TTimerHintScheduler::TTimerHintScheduler() : FTimer(std::make_unique<QTimer>()) {
  FTimer->setSingleShot(true);
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
    // The call is moved out before it runs because it may arm the timer again, as ShowNow does for
    // the hide; clearing FCall afterwards would lose that new call.
    auto call = std::move(FCall);
    FCall = nullptr;
    if (call) call();
  });
}
TTimerHintScheduler::~TTimerHintScheduler() = default;

void TTimerHintScheduler::Arm(int milliseconds, std::function<void()> call) {
  FCall = std::move(call);
  FTimer->start(milliseconds);
}

void TTimerHintScheduler::Disarm() {
  FTimer->stop();
  FCall = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Hint window

namespace {
TmbTBXHint*& ActiveHint() {
  static TmbTBXHint* active = nullptr;
  return active;
}

QString StateOf(THintPaintMode mode) {
  switch (mode) {
    case pmNormal: return "normal";
    case pmHot: return "over";
    case pmDown: return "down";
    case pmChecked: return "checked";
    case pmCheckedHot: return "checked-hot";
    case pmCheckedDown: return "checked-down";
  }
  return "normal";
}
}  // namespace

TmbTBXHintWindow::TmbTBXHintWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setObjectName("mbTBXHintWindow");
}

TmbTBXHintWindow::~TmbTBXHintWindow() = default;

// The halves are measured from the screen's own corner, so offset screens work too. On a 1920 by
// 1080 screen at 0,0, pointer 100,100 gives 1 and the exact middle, 960,540, gives 2.
int TmbTBXHintWindow::CornerFor(const QPoint& pointer, const QRect& screen) {
  const int x = pointer.x() - screen.left(), y = pointer.y() - screen.top();
  const bool left = x < screen.width() / 2, top = y < screen.height() / 2;
  if (top && left) return 1;
  if (top) return 0;
  if (left) return 3;
  return 2;
}

QRect TmbTBXHintWindow::PlaceHint(const QPoint& pointer, const QRect& screen, const QSize& size, int* corner) {
  const int c = CornerFor(pointer, screen);
  if (corner) *corner = c;
  // The usual arrow cursor extends right and down from its hot spot, where corner 1 places the
  // hint. A hint of 80 by 20 goes from pointer 100,100 to 112,112.
  const int g = c == 1 ? 12 : 5;
  const int X = pointer.x(), Y = pointer.y(), W = size.width(), H = size.height();
  switch (c) {
    case 0: return QRect(QPoint(X - W - g, Y + g), QSize(W, H));
    case 1: return QRect(QPoint(X + g, Y + g), QSize(W, H));
    case 2: return QRect(QPoint(X - W - g, Y - H - g), QSize(W, H));
    default: return QRect(QPoint(X + g, Y - H - g), QSize(W, H));
  }
}

QSize TmbTBXHintWindow::HintSize(const QString& text, const QFont& font, int maxHintWidth) {
  // The text's real (fractional) extent, rounded up: a box of the rounded advance can be a
  // fraction of a pixel too narrow, and the word-wrapped drawing then breaks the line.
  const QFontMetricsF fm(font);
  // The 22 is what paintEvent takes from the width: 16 pixels of arrow column and border, plus 3
  // on each side of the text. Text 50.3 wide gives 51 + 22 = 73. Lines break between words, so one
  // long word can exceed maxHintWidth.
  const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1, maxHintWidth - 22), 100000),
                                   Qt::TextWordWrap, text);
  return QSize(qCeil(r.width()) + 22, qCeil(r.height()) + 6);
}

void TmbTBXHintWindow::ActivateHint(const QPoint& pointer, const QString& text) {
  FShadow.reset();
  FText = text;
  TmbTBXHint* hint = TmbTBXHint::Active();
  if (!hint) return;
  setFont(hint->Font());
  const QSize size = HintSize(text, hint->Font(), hint->MaxHintWidth());
  QScreen* screen = QGuiApplication::screenAt(pointer);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  // Inside the screen's free area, also a hint larger than the screen's half, beside a panel.
  QRect r = FitInside(PlaceHint(pointer, area, size, &FCorner), screen ? screen->availableGeometry() : area);
  // FBody is in window coordinates and excludes the shadow: a 100 by 30 hint with shadow size 3
  // sits at 0,0 of a 103 by 33 window.
  FBody = QRect(QPoint(0, 0), r.size());
  if (hint->UseShadow()) {
    FShadow = std::make_unique<TShadow>(TShadow{std::clamp(hint->ShadowSize(), 0, 20), std::clamp(hint->ShadowOpacity(), 0, 100), QPixmap()});
    const QRect outer = r.adjusted(0, 0, FShadow->Size, FShadow->Size);
    if (screen && FShadow->Size > 0 && QGuiApplication::platformName() == "xcb") {
      hide();
      const QPoint at = outer.topLeft() - screen->geometry().topLeft();
      FShadow->Behind = screen->grabWindow(0, at.x(), at.y(), outer.width(), outer.height());
      // The window grows only for a picture of exactly the outer size. A failed grab gives an
      // empty pixmap; the hint then keeps its plain size and paintEvent skips the shadow.
      if (FShadow->Behind.size() == outer.size()) r = outer;
      else FShadow->Behind = QPixmap();
    }
  }
  setGeometry(r);
  show();
  raise();
  update();
}

void TmbTBXHintWindow::HideHint() {
  hide();
  FShadow.reset();
}

void TmbTBXHintWindow::hideEvent(QHideEvent* event) {
  FShadow.reset();
  QWidget::hideEvent(event);
}

void TmbTBXHintWindow::paintEvent(QPaintEvent*) {
  TmbTBXHint* hint = TmbTBXHint::Active();
  const TTheme& theme = CurrentTheme();
  QPainter p(this);
  if (FShadow && !FShadow->Behind.isNull()) {
    p.drawPixmap(0, 0, FShadow->Behind);
    const int size = FShadow->Size;
    // Size 3 and opacity 75 give alpha 71, 47 and 23. The right strip takes the corner pixel and
    // the bottom strip stops before it, so the translucent fills do not overlap and darken a pixel
    // twice.
    for (int i = 0; i < size; ++i) {
      // Darkest next to the hint, fading outwards.
      const int alpha = FShadow->Opacity * 255 / 100 * (size - i) / (size + 1) / 2;
      const QColor shade(0, 0, 0, alpha);
      p.fillRect(QRect(QPoint(FBody.right() + 1 + i, FBody.top() + size), QPoint(FBody.right() + 1 + i, FBody.bottom() + 1 + i)), shade);
      p.fillRect(QRect(QPoint(FBody.left() + size, FBody.bottom() + 1 + i), QPoint(FBody.right() + i, FBody.bottom() + 1 + i)), shade);
    }
  }
  const QRect c = FBody.isValid() ? FBody : rect();
  const bool arrowLeft = FCorner == 1 || FCorner == 3;
  const QRect a = arrowLeft ? QRect(QPoint(c.left() + 1, c.top() + 1), QPoint(c.left() + 14, c.bottom() - 1))
                            : QRect(QPoint(c.right() - 14, c.top() + 1), QPoint(c.right() - 1, c.bottom() - 1));
  const QRect t = arrowLeft ? QRect(QPoint(c.left() + 15, c.top() + 1), QPoint(c.right() - 1, c.bottom() - 1))
                            : QRect(QPoint(c.left() + 1, c.top() + 1), QPoint(c.right() - 15, c.bottom() - 1));
  TItemInfo info = FillItemInfo(StateOf(hint ? hint->PaintMode() : pmHot));
  if (hint && hint->MenuBarAppearence()) info.ViewType = vkMenuBar;
  p.fillRect(c, theme.ViewColor(vkPopup));
  const bool rounded = theme.Data().Radius;
  // The radius is zeroed in a copy, so the hint body is square while the current theme keeps its
  // own value.
  TThemeData square = theme.Data();
  square.Radius = 0;
  const TTheme body(square);
  body.PaintButton(p, c, info);
  (void)rounded;
  p.fillRect(t, theme.ViewColor(vkPopup));
  const QPoint origin = FCorner == 0 ? QPoint(a.right() - 2, a.top() + 2)
                        : FCorner == 1 ? QPoint(a.left() + 2, a.top() + 2)
                        : FCorner == 2 ? QPoint(a.right() - 2, a.bottom() - 2)
                                       : QPoint(a.left() + 2, a.bottom() - 2);
  const QColor arrowColor = hint && hint->OverrideArrowColor().isValid() ? hint->OverrideArrowColor()
                                                                          : theme.ItemTextColor(info);
  // The points describe one arrow with its tip at 0,0 towards the upper left, and the signs mirror
  // it. For corner 0 the point 6,1 lands 6 left of the origin and 1 below.
  const int sx = arrowLeft ? 1 : -1;
  const int sy = FCorner <= 1 ? 1 : -1;
  static const int points[18][2] = {{0, 0}, {0, 6}, {1, 6}, {1, 0}, {6, 0}, {6, 1}, {2, 1}, {2, 4}, {5, 7},
                                    {6, 7}, {3, 4}, {3, 3}, {6, 6}, {7, 6}, {3, 2}, {4, 2}, {7, 5}, {7, 6}};
  QPolygon arrow;
  for (const auto& pt : points) arrow << origin + QPoint(sx * pt[0], sy * pt[1]);
  p.setPen(arrowColor);
  p.drawPolyline(arrow);
  p.setPen(theme.Data().Text);
  p.setFont(font());
  p.drawText(t.adjusted(3, 1, -3, -1), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, FText);
}

// ---------------------------------------------------------------------------------------------
// Hint component

TmbTBXHint::TmbTBXHint(QObject* parent, std::unique_ptr<THintScheduler> scheduler)
    : QObject(parent), FScheduler(scheduler ? std::move(scheduler) : std::make_unique<TTimerHintScheduler>()) {
  FWindow = std::make_unique<TmbTBXHintWindow>();
  FFont = QApplication::font();
  // The new component remembers the one before it and takes its place; the earlier one keeps its
  // event filter but ignores events while it is not active.
  FPrevious = ActiveHint();
  ActiveHint() = this;
  qApp->installEventFilter(this);
}

TmbTBXHint::~TmbTBXHint() {
  qApp->removeEventFilter(this);
  FScheduler->Disarm();
  // The hint window never reads a destroyed component.
  if (ActiveHint() == this) ActiveHint() = FPrevious;
}

TmbTBXHint* TmbTBXHint::Active() { return ActiveHint(); }

// FSource stays set: the press handling reads it after this call to know which control to
// suppress.
void TmbTBXHint::CancelHint() {
  FScheduler->Disarm();
  if (FWindow->isVisible()) FWindow->HideHint();
}

void TmbTBXHint::MouseOver(QWidget* widget, const QPoint& global) {
  // A move that a control passed on to its parents is still over that control.
  if (FSource && FSource != widget && widget->isAncestorOf(FSource) &&
      FSource->rect().contains(FSource->mapFromGlobal(global)))
    return;
  QWidget* source = widget;
  while (source && source->toolTip().isEmpty() && !source->isWindow()) source = source->parentWidget();
  if (source && source->toolTip().isEmpty()) source = nullptr;
  // A dismissed control stays quiet until the pointer leaves it or finds another source. Without
  // the null test, a null source would match an empty FSuppressed and the old hint would stay up.
  if (source && source == FSuppressed) return;
  FSuppressed = nullptr;
  if (source == FSource) {
    // A pending hint follows the pointer, a shown one stays put. Nothing is armed again here, so
    // after the automatic hide the hint waits for a change of source.
    if (!FWindow->isVisible()) FPointer = global;
    return;
  }
  // Read before CancelHint hides the window, or the short pause would never apply.
  const bool wasShowing = FWindow->isVisible();
  CancelHint();
  FSource = source;
  FPointer = global;
  if (source) FScheduler->Arm(wasShowing ? HintShortPause : HintPause, [this] { ShowNow(); });
}

void TmbTBXHint::ShowNow() {
  // FSource is a QPointer, so it is null if the control was deleted during the pause.
  if (!FSource || ActiveHint() != this) return;
  QString text = FSource->toolTip();
  if (FOnShowHint && !FOnShowHint(text, FSource)) return;
  if (text.isEmpty()) return;
  FWindow->ActivateHint(FPointer, text);
  FScheduler->Arm(HintHidePause, [this] { FWindow->HideHint(); });
}

bool TmbTBXHint::eventFilter(QObject* watched, QEvent* event) {
  if (ActiveHint() != this) return false;
  switch (event->type()) {
    case QEvent::ToolTip: {
      // A control's own hint shows in the themed window, never in Qt's tooltip; a hint that a
      // view gives per item (no hint on the control) still goes its usual way.
      auto* widget = qobject_cast<QWidget*>(watched);
      for (QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (!w->toolTip().isEmpty()) return true;
      return false;
    }
    case QEvent::MouseMove: {
      auto* widget = qobject_cast<QWidget*>(watched);
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (widget && widget != FWindow.get() && mouse->buttons() == Qt::NoButton)
        MouseOver(widget, mouse->globalPosition().toPoint());
      break;
    }
    case QEvent::Leave:
      if (watched == FSource) {
        CancelHint();
        FSource = nullptr;
        FSuppressed = nullptr;
      }
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::WindowDeactivate:
      // These events only dismiss the hint; the filter still returns false, so the control
      // receives them as usual.
      if (FSource || FWindow->isVisible()) {
        CancelHint();
        FSuppressed = FSource;
      }
      break;
    default:
      break;
  }
  return false;
}
