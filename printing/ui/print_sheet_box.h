#pragma once
// The print dialog's sheet: the page of the selected layout, scaled to fit the box, with the
// labels placed on it, each showing its part of the design. Presses and pointer moves over it
// go to the dialog.
#include <QImage>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <map>

class TPrintLayout;

namespace printdlg {

class TSheetBox : public QWidget {
 public:
  explicit TSheetBox(QWidget* parent);

  std::function<void(QPoint, Qt::MouseButton)> OnPress;
  std::function<void(QPoint)> OnMove;
  std::function<void()> OnResize;

  // While suspended the box shows grey and a drawing does not repaint it (a layout is being
  // chosen; its sheet shows once it is drawn).
  void SetSuspended(bool on) { FSuspended = on; }
  bool Suspended() const { return FSuspended; }
  // Fits the page onto the box and scales each kind's picture of the layout's labels for that
  // zoom; every label of a kind shares one picture.
  void Prepare(TPrintLayout* layout, QSizeF pageInches);
  // Draws the page with the layout's ticked labels (the selected one framed in red); a rounded
  // business card has round corners, another is cut round at its sides.
  void Draw(const TPrintLayout* layout, QSizeF pageInches, int selected, bool roundedCard);
  // The label under a point of the box; -1 for none.
  int LabelAt(const TPrintLayout& layout, QPoint p, QSizeF pageInches) const;
  int Zoom() const { return FZoom; }
  // The sheet as last drawn.
  const QImage& Picture() const { return FPicture; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  // A kind's picture as scaled for the sheet and the picture it was scaled from; kept while the
  // zoom stays.
  struct TScaled {
    qint64 source = 0;
    QImage picture;
  };
  std::map<int, TScaled> FScaled;
  QImage FPicture;
  int FZoom = 100;
  bool FSuspended = false;
};

}  // namespace printdlg
