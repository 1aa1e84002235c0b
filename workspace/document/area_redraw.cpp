/*
 * Redraws a piece of the current part by letting the label draw into QImage views that share the
 * pixels of the picture and the mask, so nothing has to be copied back. Around a change, the
 * caller makes a TListReflow first and passes the touched area through Widen afterwards, which
 * adds the contents list's old and new areas when its lines moved. RedrawArea then swaps the
 * part's mask, the view offset and the canvas target for the length of one Redraw.
 */
#include "workspace/document/area_redraw.h"

#include <algorithm>
#include <utility>

#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "platform/canvas/canvas.h"

QRect ObjectRedrawArea(const TCDObject& obj, int zoom) {
  // The grab handles reach half their size beyond the object; a shadow adds its offset.
  const int margin = GrabHandleSize() + 2;
  const TRect r = obj.GetCanvasRect();
  // A QRect made from two points includes both, so Left 10 and Right 20 cover 11 pixels.
  QRect q(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
  if (obj.FShadow.Active) {
    const auto shift = [zoom](int offset) {
      // One extra pixel away from zero leaves room for rounding: an offset that zooms to -6
      // becomes -7. The clamp bounds the 64-bit value before it is narrowed to int.
      const int64_t d = Zoomed64(offset, zoom) + (offset < 0 ? -1 : 1);
      return static_cast<int>(std::clamp<int64_t>(d, -kMaxCanvasSide, kMaxCanvasSide));
    };
    q |= q.translated(shift(obj.FShadow.OffsetX), shift(obj.FShadow.OffsetY));
  }
  return q.adjusted(-margin, -margin, margin, margin);
}

namespace {

int ShownPage(const TCDLabel& label, int side) {
  return side == siBooklet ? label.FBooklet->FPageIndex : 0;
}

}  // namespace

TListReflow::TListReflow(const TCDLabel& label) : FLabel(label) {
  const int side = label.IndexOfSide(label.CurrentSide());
  // Leaving here keeps FSide at -1, which makes Widen hand back its argument unchanged.
  if (!PartTakesList(label, side)) return;
  FSide = side;
  FPage = ShownPage(label, side);
  FBefore = ListOnPart(label, FSide, FPage);
}

QRect TListReflow::Widen(const QRect& area) const {
  // The lines can only be compared on the same part and page as at construction.
  if (FSide < 0 || FLabel.IndexOfSide(FLabel.CurrentSide()) != FSide ||
      ShownPage(FLabel, FSide) != FPage)
    return area;
  const TListOnPart after = ListOnPart(FLabel, FSide, FPage);
  if (after.Lines == FBefore.Lines) return area;
  return area | FBefore.Area | after.Area;
}

bool RedrawArea(TCDLabel& label, canvas::Canvas& canvas, QImage& picture, const QRect& area) {
  if (label.FPrinting || label.FCanvas != &canvas || canvas.Target() != &picture) return false;
  // Both formats take four bytes a pixel, which the byte offset of the window below relies on.
  if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
    return false;
  const QPoint view = label.FViewOffset.ToQPoint();
  const QRect a = area & QRect(view, picture.size());
  if (a.isEmpty()) return true;
  TCDSide* side = label.CurrentSide();
  if (side == nullptr || label.FZoom <= 0) return false;
  // The window starts on a multiple of kAlign canvas pixels, so that patterns tied to the
  // picture's corner (the faint fill outside the label, hatched brushes) keep their phase. The
  // view offset is such a multiple already.
  constexpr int kAlign = 32;
  if (view.x() % kAlign != 0 || view.y() % kAlign != 0) return false;
  // The double modulo rounds down for negative values too: -5 gives a remainder of 27 and so -32,
  // where a plain % would give 0.
  const auto alignDown = [](int v) { return v - (((v % kAlign) + kAlign) % kAlign); };
  const QPoint corner(alignDown(a.left()), alignDown(a.top()));
  // The window in the picture's pixels.
  const QRect w = QRect(corner, a.bottomRight()).translated(-view);
  QImage& mask = side->FMask;
  if (!mask.isNull() && (!mask.rect().contains(w) || mask.format() != QImage::Format_Grayscale8))
    return false;

  canvas.SetTarget(nullptr);
  QImage window(picture.bits() + static_cast<qsizetype>(w.top()) * picture.bytesPerLine() +
                    static_cast<qsizetype>(w.left()) * 4,
                w.width(), w.height(), picture.bytesPerLine(), picture.format());
  QImage maskWindow;
  if (!mask.isNull())
    maskWindow = QImage(mask.bits() + static_cast<qsizetype>(w.top()) * mask.bytesPerLine() +
                            w.left(),
                        w.width(), w.height(), mask.bytesPerLine(), mask.format());

  // Everything is put back however the drawing ends.
  struct TRestore {
    TCDLabel& label;
    TCDSide* side;
    canvas::Canvas& canvas;
    QImage& picture;
    QImage maskWindow;
    TPoint offset;
    // The window image is declared before this guard, so it still exists while the canvas lets go
    // of it here.
    ~TRestore() {
      canvas.SetTarget(nullptr);
      std::swap(side->FMask, maskWindow);
      label.SetViewOffset(offset);
      canvas.SetTarget(&picture);
    }
  } restore{label, side, canvas, picture, QImage(), label.FViewOffset};
  restore.maskWindow = std::move(maskWindow);
  // From here the part draws into the mask's view and the guard holds the real mask; the
  // destructor's swap reverses this.
  std::swap(side->FMask, restore.maskWindow);
  label.SetViewOffset(TPoint{corner.x(), corner.y()});
  canvas.SetTarget(&window);
  label.Redraw();
  return true;
}
