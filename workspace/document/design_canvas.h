#pragma once
// The design canvas (the paint box): shows the document window's off-screen picture, scaled
// for the screen's device pixel ratio, and forwards the mouse to the window. Painting only
// copies the picture; the design is rendered elsewhere, once per change.
#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>

class TDesignCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit TDesignCanvas(QWidget* parent = nullptr);

  // The picture shown (not owned; must outlive the canvas or be replaced first).
  void SetPicture(const QImage* picture) { FPicture = picture; }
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
  QColor FBackColor = Qt::gray;
  QRect FRubberBand;
  std::function<bool()> FBlocked;
};
