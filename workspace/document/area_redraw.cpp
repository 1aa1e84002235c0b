#include "workspace/document/area_redraw.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "platform/canvas/canvas.h"

bool RedrawArea(TCDLabel& label, canvas::Canvas& canvas, QImage& picture, const QRect& area) {
  if (label.FPrinting || label.FCanvas != &canvas || canvas.Target() != &picture) return false;
  if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
    return false;
  const QRect a = area & picture.rect();
  if (a.isEmpty()) return true;
  TCDSide* side = label.CurrentSide();
  const int zoom = label.FZoom;
  if (side == nullptr || zoom <= 0) return false;
  // The origin moves by a number of design pixels whose zoomed size is whole, so that every
  // object lands on the same pixels as in the whole picture.
  // The window also starts on a multiple of kAlign canvas pixels, so that patterns tied to
  // the picture's corner (the faint fill outside the label, hatched brushes) keep their phase.
  constexpr int kAlign = 32;
  const int step = 100 / std::gcd(zoom, 100);
  const auto shift = [step, zoom](int edge) {
    int64_t d = (int64_t{edge} * 100 / zoom) / step * step;
    while (d > 0 && (d * zoom / 100) % kAlign != 0) d -= step;
    return std::max<int64_t>(d, 0);
  };
  const int64_t dx = shift(a.left());
  const int64_t dy = shift(a.top());
  const int sx = static_cast<int>(dx * zoom / 100), sy = static_cast<int>(dy * zoom / 100);
  const QRect view(QPoint(sx, sy), a.bottomRight());
  QImage& mask = side->FMask;
  if (!mask.isNull() && (!mask.rect().contains(view) || mask.format() != QImage::Format_Grayscale8))
    return false;

  canvas.SetTarget(nullptr);
  uchar* bits = picture.bits();
  QImage window(bits + static_cast<qsizetype>(sy) * picture.bytesPerLine() + sx * 4, view.width(),
                view.height(), picture.bytesPerLine(), picture.format());
  QImage maskWindow;
  if (!mask.isNull())
    maskWindow = QImage(mask.bits() + static_cast<qsizetype>(sy) * mask.bytesPerLine() + sx,
                        view.width(), view.height(), mask.bytesPerLine(), mask.format());

  // Everything is put back however the drawing ends.
  struct TRestore {
    TCDSide* side;
    canvas::Canvas& canvas;
    QImage& picture;
    QImage maskWindow;
    TPoint origin;
    ~TRestore() {
      canvas.SetTarget(nullptr);
      std::swap(side->FMask, maskWindow);
      side->FOrigin = origin;
      canvas.SetTarget(&picture);
    }
  } restore{side, canvas, picture, QImage(), side->FOrigin};
  restore.maskWindow = std::move(maskWindow);
  std::swap(side->FMask, restore.maskWindow);
  side->FOrigin = TPoint{static_cast<int>(side->FOrigin.X - dx), static_cast<int>(side->FOrigin.Y - dy)};
  canvas.SetTarget(&window);
  label.Redraw();
  return true;
}
