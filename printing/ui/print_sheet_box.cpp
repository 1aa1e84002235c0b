/*
 * Shows a page with its labels in two steps. Prepare works out the zoom and hands each label a
 * scaled picture, then Draw paints the page into an off-screen image that paintEvent merely
 * copies. Drawing and hit testing share the zoom of the last Prepare, so after a change of box
 * size or page Prepare has to run before Draw and LabelAt. Mouse and resize events go out through
 * optional callbacks.
 */
#include "printing/ui/print_sheet_box.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "core/common/globals.h"
#include "platform/base/delphi_math.h"
#include "printing/print_dialog_rules.h"
#include "printing/print_layout.h"

namespace printdlg {

namespace {

const QColor kBackground(0x80, 0x80, 0x80);

// The hourglass while pictures are scaled, shown at the first one only.
struct TWaitCursor {
  // Qt stacks override cursors, so the flag keeps one set matched by one restore however many
  // pictures are scaled.
  bool on = false;
  void Show() {
    if (!on) QApplication::setOverrideCursor(Qt::WaitCursor);
    on = true;
  }
  ~TWaitCursor() {
    if (on) QApplication::restoreOverrideCursor();
  }
};

}  // namespace

// Without tracking, Qt sends move events only while a button is held.
TSheetBox::TSheetBox(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void TSheetBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!FPicture.isNull() && !FSuspended) p.drawImage(0, 0, FPicture);
  else p.fillRect(rect(), kBackground);
}

void TSheetBox::mousePressEvent(QMouseEvent* e) {
  if (OnPress) OnPress(e->position().toPoint(), e->button());
}

void TSheetBox::mouseMoveEvent(QMouseEvent* e) {
  if (OnMove) OnMove(e->position().toPoint());
}

void TSheetBox::resizeEvent(QResizeEvent*) {
  if (OnResize) OnResize();
}

void TSheetBox::Prepare(TPrintLayout* layout, QSizeF pageInches) {
  // Worked out even without a layout, as Draw paints the empty page at this zoom.
  FZoom = SheetZoom(size(), pageInches, ScreenPPI);
  if (!layout) return;
  // Scaling is the slow part: each kind's picture is scaled once for this zoom (under the
  // hourglass) and every label of the kind shares it.
  TWaitCursor wait;
  const auto scaled = [&](const TPrintItem& kind) {
    // The zoom is a percentage, and the 2 pixels make room for the frame: a picture 400 wide at
    // zoom 37 gives 148 - 2 = 146.
    const int w = static_cast<int>(std::trunc(kind.FPicture.width() * FZoom / 100.0)) - 2;
    const int h = static_cast<int>(std::trunc(kind.FPicture.height() * FZoom / 100.0)) - 2;
    TScaled& cached = FScaled[kind.FKind];
    if (w <= 0 || h <= 0) {
      // Too small to show: the empty picture makes Draw leave the label's inside blank.
      cached = TScaled();
    } else if (cached.source != kind.FPicture.cacheKey() || cached.picture.size() != QSize(w, h)) {
      wait.Show();
      cached.source = kind.FPicture.cacheKey();
      cached.picture = kind.FPicture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return cached.picture;
  };
  for (auto& placed : layout->FPlacedItems) {
    const TPrintItem* kind = placed->FItem;
    if (!kind || kind->FPicture.isNull()) continue;
    placed->SetPreview(scaled(*kind));
  }
}

void TSheetBox::Draw(const TPrintLayout* layout, QSizeF pageInches, int selected, bool roundedCard) {
  // At least 1 x 1, because a painter cannot work on an empty image.
  const QSize box = size().expandedTo(QSize(1, 1));
  if (FPicture.size() != box) FPicture = QImage(box, QImage::Format_RGB32);
  FPicture.fill(kBackground);
  QPainter p(&FPicture);
  const auto point = [&](double x, double y) {
    return SheetPoint(x, y, FZoom, box, pageInches, ScreenPPI);
  };
  const QPoint tl = point(0, 0);
  const QPoint br = point(pageInches.width(), pageInches.height());
  // The shadow, 5 pixels down and right, comes first so that the page covers all but its edge.
  p.fillRect(QRect(tl + QPoint(5, 5), br + QPoint(5, 5)), Qt::black);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(QRect(tl, br - QPoint(1, 1)));
  for (size_t i = 0; layout && i < layout->FPlacedItems.size(); ++i) {
    // The selected index counts unticked labels too, so skipped ones must not shift i.
    const TPlacedPrintItem& item = *layout->FPlacedItems[i];
    if (!item.FEnabled || !item.FItem) continue;
    const QRect r = LabelSheetRect(item, FZoom, box, pageInches, ScreenPPI);
    p.setBrush(Qt::NoBrush);
    p.setPen(static_cast<int>(i) == selected ? Qt::red : Qt::black);
    // An outline is drawn one pixel beyond its rectangle's width and height, hence the -1.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (!item.FPreview.isNull() && r.width() > 2 && r.height() > 2)
      p.drawImage(r.adjusted(1, 1, -1, -1), item.FPreview);
    p.setPen(Qt::black);
    const int kind = item.FItem->FKind;
    if (kind == kDiscKind) {
      p.drawEllipse(r.adjusted(0, 0, -1, -1));
    } else if (kind == kCardKind) {
      // A tenth of the picture's height spans the whole corner and half of that is its radius:
      // height 140 gives 14, then radius 7.
      const int radius = qmath::RoundHalfEven(0.1 * item.FPreview.height());
      if (roundedCard) {
        p.drawRoundedRect(r.adjusted(0, 0, -1, -1), radius / 2.0, radius / 2.0);
      } else {
        p.save();
        p.setClipRect(r);
        const int d = r.width();
        // A circle as wide as the label, centred on its height. On a label wider than it is high
        // the clip cuts off top and bottom, leaving the two side arcs.
        p.drawEllipse(QRect(r.left(), r.center().y() - d / 2, d - 1, d - 1));
        p.restore();
      }
    }
  }
  p.end();
  // While suspended the image is still brought up to date, but no repaint is asked for.
  if (!FSuspended) update();
}

int TSheetBox::LabelAt(const TPrintLayout& layout, QPoint p, QSizeF pageInches) const {
  return LabelAtPoint(layout, p, FZoom, size(), pageInches, ScreenPPI);
}

}  // namespace printdlg
