/*
 * Decides which piece of the canvas the off-screen picture should hold, and paints the widget from
 * that picture. While painting, the widget compares the area to show with the picture's place on
 * the canvas, calls OnNeedArea if something is lacking, copies what is there, fills the rest with
 * the back colour and draws the rubber band on top. Mouse and menu events go straight to the
 * callbacks that are set.
 */
#include "workspace/document/design_canvas.h"

#include <QMouseEvent>
#include <algorithm>
#include <QPainter>

QRect DesignCanvasWindow(const QSize& size, const QRect& shown) {
  const QRect canvas(QPoint(0, 0), size.expandedTo(QSize(1, 1)));
  const qint64 pixels = qint64{canvas.width()} * canvas.height();
  if (pixels <= kMinWindowedCanvasPixels) return canvas;
  if (pixels <= kMaxWholeCanvasPixels && shown.normalized().isEmpty()) return canvas;
  constexpr int kAlign = 32;
  QRect want = shown.normalized() & canvas;
  // A view wholly outside the canvas falls back to the top-left corner.
  if (want.isEmpty()) want = QRect(QPoint(0, 0), QSize(1, 1));
  // Far larger than any screen (a window spanning the canvas): the corner that is shown first.
  want.setWidth(std::min(want.width(), 4096));
  want.setHeight(std::min(want.height(), 4096));
  want.adjust(-kCanvasWindowMargin, -kCanvasWindowMargin, kCanvasWindowMargin,
              kCanvasWindowMargin);
  want &= canvas;
  // Moving only the left edge widens the window instead of shifting it: 300 becomes 288 and the
  // right edge stays. The clip before it ensures the value is not negative, so the division rounds
  // down.
  want.setLeft(want.left() / kAlign * kAlign);
  want.setTop(want.top() / kAlign * kAlign);
  // For a canvas of 2000 x 1000, a window of 1024 x 1000 keeps the whole canvas (2,048,000 reaches
  // 2,000,000), but one of 1000 x 900 does not.
  if (pixels <= kMaxWholeCanvasPixels &&
      pixels <= qint64{kWholeCanvasWindowFactor} * want.width() * want.height())
    return canvas;
  return want;
}

TDesignCanvas::TDesignCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PaintBox1"));
  setMouseTracking(true);
  // Qt then does not erase the background, so paintEvent has to cover the dirty area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TDesignCanvas::SetRubberBand(const QRect& r) {
  const QRect old = FRubberBand;
  FRubberBand = r;
  // The margin includes the outline, which drawRect puts one pixel beyond the rectangle at the
  // right and bottom.
  update(old.adjusted(-1, -1, 2, 2));
  update(r.adjusted(-1, -1, 2, 2));
}

void TDesignCanvas::paintEvent(QPaintEvent* event) {
  if (FBlocked && FBlocked()) return;
  QPainter p(this);
  const QRect dirty = event->rect();
  // The picture is in design-view pixels; widget coordinates are the same logical pixels, and
  // the painter scales them for the screen's device pixel ratio.
  if (FPicture && !FPicture->isNull()) {
    QRect pic(FPictureOrigin, FPicture->size());
    const QRect need = dirty & QRect(QPoint(0, 0), FCanvasSize);
    if (OnNeedArea && !need.isEmpty() && !pic.contains(need)) {
      OnNeedArea(need);
      // The callback may have replaced the picture's origin and size, so both are read again
      // before copying.
      pic = QRect(FPictureOrigin, FPicture->size());
    }
    const QRect copy = dirty & pic;
    // Canvas column 500 with the origin at 480 comes from picture column 20.
    if (!copy.isEmpty()) p.drawImage(copy.topLeft(), *FPicture, copy.translated(-FPictureOrigin));
    // Uncovered space right of and below the canvas shows the workspace colour.
    const QRegion rest = QRegion(dirty) - QRegion(pic);
    for (const QRect& r : rest) p.fillRect(r, FBackColor);
  } else {
    p.fillRect(dirty, FBackColor);
  }
  if (!FRubberBand.isNull()) {
    QPen pen(Qt::black);
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(FRubberBand.normalized());
  }
}

void TDesignCanvas::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown) OnMouseDown(event);
}
void TDesignCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event);
}
void TDesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseUp) OnMouseUp(event);
}
void TDesignCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this event in place of the second press, so without a handler of its own it is passed
  // on as a press.
  if (OnDoubleClick)
    OnDoubleClick(event);
  else if (OnMouseDown)
    OnMouseDown(event);
}
void TDesignCanvas::contextMenuEvent(QContextMenuEvent* event) {
  if (OnContextMenu) OnContextMenu(event);
}
