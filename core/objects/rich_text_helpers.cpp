#include "core/objects/rich_text_helpers.h"

#include <algorithm>
#include <cmath>

#include "platform/imaging/transforms.h"

namespace core {

namespace {

inline bool Content(QRgb pixel, QRgb background) { return (pixel & 0xFFFFFF) != background; }

// First and last content column of a row, or -1 when the row holds none.
void RowContent(const QRgb* row, int width, QRgb background, int& first, int& last) {
  first = last = -1;
  for (int x = 0; x < width; ++x)
    if (Content(row[x], background)) {
      first = x;
      break;
    }
  if (first < 0) return;
  for (int x = width - 1; x >= first; --x)
    if (Content(row[x], background)) {
      last = x;
      break;
    }
}

bool RowHasContent(const QRgb* row, int width, QRgb background) {
  for (int x = 0; x < width; ++x)
    if (Content(row[x], background)) return true;
  return false;
}

QImage As32(const QImage& image) {
  if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
    return image;
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QRect AutoCropRect(const QImage& picture, QRgb background, bool cropLeft, bool cropRight,
                   bool cropTop, bool cropBottom) {
  const QImage img = As32(picture);
  const int w = img.width(), h = img.height();
  if (w <= 0 || h <= 0) return {0, 0, 1, 1};
  background &= 0xFFFFFF;
  const auto row = [&img](int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); };

  int left = 0, top = 0, right = w, bottom = h;
  if (cropTop)
    for (int y = 0; y < h; ++y)
      if (RowHasContent(row(y), w, background)) {
        if (y - 1 > 0) top = y - 1;
        break;
      }
  if (cropBottom)
    for (int y = h - 1; y >= 0; --y)
      if (RowHasContent(row(y), w, background)) {
        if (y + 3 < bottom) bottom = y + 3;
        break;
      }
  if (cropLeft || cropRight) {
    int minFirst = w, maxLast = -1;
    for (int y = 0; y < h; ++y) {
      int first, last;
      RowContent(row(y), w, background, first, last);
      if (first < 0) continue;
      minFirst = std::min(minFirst, first);
      maxLast = std::max(maxLast, last);
    }
    if (cropLeft) left = maxLast < 0 ? w : minFirst - 1;
    if (cropRight) right = maxLast < 0 ? 0 : maxLast + 1;
  }
  if (right <= left || bottom <= top) return {0, 0, 1, 1};
  left = std::max(left, 0);
  top = std::max(top, 0);
  return QRect(left, top, right - left, bottom - top);
}

void DrawWithoutKey(QImage& target, int x, int y, const QImage& source, QRgb key) {
  if (target.isNull() || source.isNull()) return;
  const QImage src = As32(source);
  key &= 0xFFFFFF;
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(src.width(), target.width() - x);
  const int y1 = std::min(src.height(), target.height() - y);
  if (x1 <= x0 || y1 <= y0) return;
  const bool opaque = target.format() == QImage::Format_RGB32 ||
                      target.format() == QImage::Format_ARGB32;
  if (!opaque) {
    QImage t = target.convertToFormat(QImage::Format_RGB32);
    DrawWithoutKey(t, x, y, src, key);
    target = t.convertToFormat(target.format());
    return;
  }
  for (int sy = y0; sy < y1; ++sy) {
    const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
    QRgb* d = reinterpret_cast<QRgb*>(target.scanLine(sy + y)) + x;
    // Written without a branch, so that the compiler works several pixels at a time.
    for (int sx = x0; sx < x1; ++sx) {
      const QRgb v = s[sx];
      d[sx] = (v & 0xFFFFFF) != key ? v | 0xFF000000 : d[sx];
    }
  }
}

QImage RotateCentre(const QImage& source, int angleCcw, QRgb fill, int keepWidth, int keepHeight) {
  const QImage src = As32(source);
  const int w = src.width(), h = src.height();
  if (w <= 0 || h <= 0) return {};
  // The clockwise turn of the imaging layer, with exact sines at right angles.
  int clockwise = (360 - angleCcw % 360) % 360;
  double cs, sn;
  switch (clockwise) {
    case 0: cs = 1, sn = 0; break;
    case 90: cs = 0, sn = 1; break;
    case 180: cs = -1, sn = 0; break;
    case 270: cs = 0, sn = -1; break;
    default: {
      const double rad = clockwise * M_PI / 180.0;
      cs = std::cos(rad);
      sn = std::sin(rad);
    }
  }
  const int64_t nw = std::max<int64_t>(
      1, int64_t(std::ceil(std::fabs(w * cs) + std::fabs(h * sn) - 1e-6)));
  const int64_t nh = std::max<int64_t>(
      1, int64_t(std::ceil(std::fabs(w * sn) + std::fabs(h * cs) - 1e-6)));
  const int64_t cropX = std::max<int64_t>(0, (nw - keepWidth) / 2);
  const int64_t cropY = std::max<int64_t>(0, (nh - keepHeight) / 2);
  const int64_t outW = nw - 2 * cropX, outH = nh - 2 * cropY;
  if (outW <= 0 || outH <= 0 || outW > 30000 || outH > 30000) return {};
  QImage dst(int(outW), int(outH), QImage::Format_RGB32);
  if (dst.isNull()) return {};
  fill |= 0xFF000000;
  const double cx = w / 2.0, cy = h / 2.0, ncx = nw / 2.0, ncy = nh / 2.0;
  // Source positions in 32.32 fixed point: the nearest pixel is a shift, and stepping along a row
  // is an addition.
  constexpr double kOne = 4294967296.0;
  const int64_t stepX = std::llround(cs * kOne), stepY = std::llround(-sn * kOne);
  const uchar* const bits = src.constBits();
  const qsizetype bpl = src.bytesPerLine();
  imaging::ParallelRows(int(outH), 0, outW * 2, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      QRgb* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
      const double dy = double(y + cropY) + 0.5 - ncy;
      const double dx = double(cropX) + 0.5 - ncx;
      // The source position of output pixel 0, half a pixel added so that the shift rounds to
      // the nearest pixel.
      int64_t fx = std::llround((dx * cs + dy * sn + cx) * kOne);
      int64_t fy = std::llround((-dx * sn + dy * cs + cy) * kOne);
      for (int x = 0; x < outW; ++x, fx += stepX, fy += stepY) {
        const int64_t ix = fx >> 32, iy = fy >> 32;
        out[x] = (uint64_t(ix) >= uint64_t(w) || uint64_t(iy) >= uint64_t(h))
                     ? fill
                     : (reinterpret_cast<const QRgb*>(bits + iy * bpl)[ix] | 0xFF000000);
      }
    }
  });
  return dst;
}

}  // namespace core
