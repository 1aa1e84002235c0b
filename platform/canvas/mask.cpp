/*
 * Builds 8-bit masks and copies or merges pixel blocks under their control. A mask value below 128
 * lets MaskedCopy write the pixel, while 128 or more leaves the destination as it was. MaskedCopy
 * and SrcPaint first bring their inputs to a common format, then let ClipBlock trim the block, so
 * the row loops run without bounds checks. Null images and empty blocks make both return without
 * drawing.
 */
#include "platform/canvas/mask.h"

#include <algorithm>
#include <cstring>

namespace canvas {
namespace {

// Zero marks a format MaskedCopy can't write, and it then leaves the destination untouched.
int BytesPerPixel(const QImage& im) {
  switch (im.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return 4;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888: return 3;
    case QImage::Format_Grayscale8: return 1;
    default: return 0;
  }
}

// Clips a w x h block that is read at (sx, sy) in a and (mx, my) in b and written at (dx, dy)
// in d to the three images. Returns false when nothing remains.
bool ClipBlock(int& dx, int& dy, int& w, int& h, const QSize& d, int& sx, int& sy, const QSize& s,
               int& mx, int& my, const QSize& m) {
  // All three origins move by the same amount, so each destination pixel stays paired with its
  // source and mask pixel.
  auto shift = [&](int amountX, int amountY) {
    dx += amountX; sx += amountX; mx += amountX; w -= amountX;
    dy += amountY; sy += amountY; my += amountY; h -= amountY;
  };
  // The deepest negative origin decides the cut: with dx = -3, sx = 2, mx = 0 and w = 10, the cut
  // is 3, giving dx = 0, sx = 5, mx = 3 and w = 7.
  const int leftCut = std::max({0, -dx, -sx, -mx});
  const int topCut = std::max({0, -dy, -sy, -my});
  shift(leftCut, topCut);
  // This must follow the shift, since the room left to the right and below is measured from the
  // moved origins.
  w = std::min({w, d.width() - dx, s.width() - sx, m.width() - mx});
  h = std::min({h, d.height() - dy, s.height() - sy, m.height() - my});
  return w > 0 && h > 0;
}

}  // namespace

QImage NewMask(int width, int height) {
  if (width <= 0 || height <= 0) return QImage();
  QImage m(width, height, QImage::Format_Grayscale8);
  if (!m.isNull()) m.fill(kMaskKeep);
  return m;
}

void RenewMask(QImage& mask, int width, int height) {
  // A small mask is made anew, which the allocator serves from the block just freed at least as
  // fast; a large one keeps its memory rather than have fresh pages mapped for every band.
  constexpr qsizetype kKeptBytes = qsizetype(1) << 20;
  // A shared mask isn't reused, because fill() would first detach it and allocate anyway. At 1024
  // x 1024 the memory is kept; at 1000 x 1000 it falls short of the limit.
  if (width > 0 && height > 0 && mask.width() == width && mask.height() == height &&
      mask.format() == QImage::Format_Grayscale8 && mask.sizeInBytes() >= kKeptBytes &&
      mask.isDetached()) {
    mask.fill(kMaskKeep);
    return;
  }
  // Dropping the old image first lets its block be freed before the new one is allocated.
  mask = QImage();
  mask = NewMask(width, height);
}

void MaskedCopy(QImage& dst, int dx, int dy, int w, int h, const QImage& src0, int sx, int sy,
                const QImage& mask, int mx, int my) {
  if (dst.isNull() || src0.isNull() || mask.isNull() || w <= 0 || h <= 0) return;
  const int bpp = BytesPerPixel(dst);
  if (bpp == 0) return;
  QImage converted;
  const QImage* src = &src0;
  // With equal formats a pixel can be moved as raw bytes, alpha included and without blending.
  if (src0.format() != dst.format()) {
    converted = src0.convertToFormat(dst.format());
    src = &converted;
  }
  QImage grayMask;
  const QImage* m = &mask;
  if (mask.format() != QImage::Format_Grayscale8) {
    grayMask = mask.convertToFormat(QImage::Format_Grayscale8);
    m = &grayMask;
  }
  if (!ClipBlock(dx, dy, w, h, dst.size(), sx, sy, src->size(), mx, my, m->size())) return;
  for (int row = 0; row < h; ++row) {
    uchar* d = dst.scanLine(dy + row) + dx * bpp;
    const uchar* s = src->constScanLine(sy + row) + sx * bpp;
    const uchar* k = m->constScanLine(my + row) + mx;
    if (bpp == 4) {
      auto* d32 = reinterpret_cast<uint32_t*>(d);
      const auto* s32 = reinterpret_cast<const uint32_t*>(s);
      for (int x = 0; x < w; ++x)
        if (k[x] < 128) d32[x] = s32[x];
    } else {
      for (int x = 0; x < w; ++x)
        if (k[x] < 128) std::memcpy(d + x * bpp, s + x * bpp, bpp);
    }
  }
}

void SrcPaint(QImage& dstMask, int dx, int dy, int w, int h, const QImage& srcMask0, int sx,
              int sy) {
  if (dstMask.isNull() || srcMask0.isNull() || w <= 0 || h <= 0) return;
  if (dstMask.format() != QImage::Format_Grayscale8) return;
  QImage converted;
  const QImage* src = &srcMask0;
  if (srcMask0.format() != QImage::Format_Grayscale8) {
    converted = srcMask0.convertToFormat(QImage::Format_Grayscale8);
    src = &converted;
  }
  // ClipBlock changes its origins by reference, so the source doubles as the mask with its own
  // copies; passing sx and sy twice would shift them twice.
  int mx = sx, my = sy;
  if (!ClipBlock(dx, dy, w, h, dstMask.size(), sx, sy, src->size(), mx, my, src->size())) return;
  for (int row = 0; row < h; ++row) {
    uchar* d = dstMask.scanLine(dy + row) + dx;
    const uchar* s = src->constScanLine(sy + row) + sx;
    // A value of 128 or more in either mask survives the OR, so MaskedCopy skips pixels kept by
    // either.
    for (int x = 0; x < w; ++x) d[x] |= s[x];
  }
}

QImage MaskOfColor(const QImage& picture, QRgb key) {
  if (picture.isNull()) return QImage();
  const QImage p = picture.convertToFormat(QImage::Format_RGB32);
  QImage m(p.width(), p.height(), QImage::Format_Grayscale8);
  // Alpha is ignored on both sides: keys 0xFF00FF00 and 0x0000FF00 match the same pixels.
  const QRgb k = key & 0x00FFFFFFu;
  for (int y = 0; y < p.height(); ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(p.constScanLine(y));
    uchar* d = m.scanLine(y);
    for (int x = 0; x < p.width(); ++x) d[x] = ((s[x] & 0x00FFFFFFu) == k) ? kMaskKeep : kMaskCopy;
  }
  return m;
}

}  // namespace canvas
