#pragma once
// The design canvas (the paint box): shows the document window's off-screen picture, scaled
// for the screen's device pixel ratio, and forwards the mouse to the window. Painting only
// copies the picture; the design is rendered elsewhere, once per change. The picture holds the
// whole canvas, or, when the canvas is too large for one picture, a window of it around what
// is shown: the canvas asks for the window to move when it is to show what the picture lacks.
#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>

// Largest canvas held whole in one picture (pixels); a larger canvas is held as a window.
// About what a large view shows with the margin around it: a canvas larger than that (a part
// zoomed to 400 % is over 4 MP) is drawn only where it is seen, so each redraw stays small.
constexpr qint64 kMaxWholeCanvasPixels = 3'000'000;
// A canvas up to this size is always held whole, however little of it is shown: drawing it
// whole costs little, and scrolling it never draws again.
constexpr qint64 kMinWindowedCanvasPixels = 1'000'000;
// Between the two sizes a canvas is held whole unless the view shows so little of it that the
// whole would be more than this many times the window (a long part in a short view: its
// objects below the view are drawn when it scrolls there, not at every change).
constexpr int kWholeCanvasWindowFactor = 2;
// The room a window leaves around what is shown (pixels each way, before alignment): a scroll
// within it only copies; beyond it the window moves and is drawn again (a few ms at 400 %).
constexpr int kCanvasWindowMargin = 128;

// The part of a canvas of `size` that the picture holds when `shown` (canvas coordinates) is
// to be seen: the whole canvas while it has at most kMinWindowedCanvasPixels, or at most
// kMaxWholeCanvasPixels and no more than kWholeCanvasWindowFactor times the window (or nothing
// is shown yet); else the window: `shown` with kCanvasWindowMargin around it, its corner on a
// multiple of 32 pixels, within the canvas. Never empty (at least 1 x 1).
QRect DesignCanvasWindow(const QSize& size, const QRect& shown);

class TDesignCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit TDesignCanvas(QWidget* parent = nullptr);

  // The picture shown (not owned; must outlive the canvas or be replaced first).
  void SetPicture(const QImage* picture) { FPicture = picture; }
  // Where the picture's top-left corner lies on the canvas.
  void SetPictureOrigin(const QPoint& origin) { FPictureOrigin = origin; }
  QPoint PictureOrigin() const { return FPictureOrigin; }
  // The size of the design's canvas (the picture may hold only a window of it); the widget may
  // be larger, and shows the back colour beyond it.
  void SetCanvasSize(const QSize& size) { FCanvasSize = size; }
  QSize CanvasSize() const { return FCanvasSize; }
  // Called while painting when an area of the canvas is to be shown that the picture does not
  // hold: the window moves the picture (and draws it) to hold it.
  std::function<void(const QRect&)> OnNeedArea;
  // The colour shown where the canvas is larger than the picture.
  void SetBackColor(const QColor& color) { FBackColor = color; }
  // A dashed rubber band (canvas coordinates) drawn over the picture; an empty rect hides it.
  void SetRubberBand(const QRect& r);
  QRect RubberBand() const { return FRubberBand; }
  // Suppresses painting (the label renders for output).
  void SetPaintBlocked(std::function<bool()> blocked) { FBlocked = std::move(blocked); }

  // Mouse forwarding to the window.
  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp, OnDoubleClick;
  std::function<void(QContextMenuEvent*)> OnContextMenu;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  const QImage* FPicture = nullptr;
  QPoint FPictureOrigin;
  QSize FCanvasSize;
  QColor FBackColor = Qt::gray;
  QRect FRubberBand;
  std::function<bool()> FBlocked;
};
