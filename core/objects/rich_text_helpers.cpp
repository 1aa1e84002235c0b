#include "core/objects/rich_text_helpers.h"

#include <algorithm>
#include <cmath>

#include "platform/imaging/transforms.h"

namespace core {

namespace {

inline bool Content(QRgb pixel, QRgb background) { return (pixel & 0xFFFFFF) != background; }

// Rows are read in blocks of pixels without a branch for each, so that the compiler compares
// several at a time; only a block that holds content is looked at pixel by pixel.
constexpr int kBlock = 32;

inline bool BlockHasContent(const QRgb* p, QRgb background) {
  QRgb differs = 0;
  for (int i = 0; i < kBlock; ++i) differs |= p[i] ^ background;
  return (differs & 0xFFFFFF) != 0;
}

// The first content column in [from, to) of a row, or -1.
int FirstContent(const QRgb* row, int from, int to, QRgb background) {
  int x = from;
  for (; x + kBlock <= to && !BlockHasContent(row + x, background); x += kBlock) {
  }
  for (; x < to; ++x)
    if (Content(row[x], background)) return x;
  return -1;
}

// The last content column in [from, to) of a row, or -1.
int LastContent(const QRgb* row, int from, int to, QRgb background) {
  int x = to;
  for (; x - kBlock >= from && !BlockHasContent(row + x - kBlock, background); x -= kBlock) {
  }
  for (--x; x >= from; --x)
    if (Content(row[x], background)) return x;
  return -1;
}

// First and last content column of a row, or -1 when the row holds none.
void RowContent(const QRgb* row, int width, QRgb background, int& first, int& last) {
  first = FirstContent(row, 0, width, background);
  last = first < 0 ? -1 : LastContent(row, first, width, background);
}

bool RowHasContent(const QRgb* row, int width, QRgb background) {
  return FirstContent(row, 0, width, background) >= 0;
}

// Floor and ceiling of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Narrows [from, to) to the steps x where 0 <= start + x * step < limit.
void InsideRun(int64_t start, int64_t step, int64_t limit, int64_t& from, int64_t& to) {
  if (step == 0) {
    if (start < 0 || start >= limit) to = from;
    return;
  }
  int64_t lo, hi;  // lo <= x < hi
  if (step > 0) {
    lo = CeilDiv(-start, step);
    hi = CeilDiv(limit - start, step);
  } else {
    lo = FloorDiv(start - limit, -step) + 1;
    hi = FloorDiv(start, -step) + 1;
  }
  from = std::max(from, lo);
  to = std::min(to, hi);
}

QImage As32(const QImage& image) {
  if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
    return image;
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QRect AutoCropRect(const QImage& picture, QRgb background, bool cropLeft, bool cropRight,
                   bool cropTop, bool cropBottom) {
  if (picture.width() <= 0 || picture.height() <= 0) return {0, 0, 1, 1};
  TContentExtent extent(background, cropLeft, cropRight, cropTop, cropBottom);
  extent.Add(picture, 0);
  return extent.CropRect(picture.width(), picture.height());
}

TContentExtent::TContentExtent(QRgb background, bool cropLeft, bool cropRight, bool cropTop,
                               bool cropBottom)
    : background_(background & 0xFFFFFF), cropLeft_(cropLeft), cropRight_(cropRight),
      cropTop_(cropTop), cropBottom_(cropBottom) {}

void TContentExtent::Add(const QImage& strip, int top) {
  const QImage img = As32(strip);
  const int w = img.width(), h = img.height();
  if (w <= 0 || h <= 0) return;
  const auto row = [&img](int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); };
  if (cropLeft_ || cropRight_) {
    // Every row's first and last content column.
    for (int y = 0; y < h; ++y) {
      int first, last;
      RowContent(row(y), w, background_, first, last);
      if (first < 0) continue;
      if (firstRow_ < 0) firstRow_ = top + y;
      lastRow_ = top + y;
      minFirst_ = std::min(minFirst_, first);
      maxLast_ = std::max(maxLast_, last);
    }
    return;
  }
  // The first content row from the top, the last from the bottom: rows between are not read.
  int y = 0;
  if (firstRow_ < 0 && cropTop_) {
    for (; y < h && !RowHasContent(row(y), w, background_); ++y) {
    }
    if (y == h) return;
    firstRow_ = top + y;
  }
  if (!cropBottom_) return;
  for (int b = h - 1; b >= y; --b)
    if (RowHasContent(row(b), w, background_)) {
      lastRow_ = top + b;
      return;
    }
}

QRect TContentExtent::CropRect(int w, int h) const {
  if (w <= 0 || h <= 0) return {0, 0, 1, 1};
  int left = 0, top = 0, right = w, bottom = h;
  if (cropTop_ && firstRow_ - 1 > 0) top = firstRow_ - 1;
  if (cropBottom_ && lastRow_ >= 0 && lastRow_ + 3 < bottom) bottom = lastRow_ + 3;
  if (cropLeft_) left = maxLast_ < 0 ? w : minFirst_ - 1;
  if (cropRight_) right = maxLast_ < 0 ? 0 : maxLast_ + 1;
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
      const int64_t fx = std::llround((dx * cs + dy * sn + cx) * kOne);
      const int64_t fy = std::llround((-dx * sn + dy * cs + cy) * kOne);
      // The output pixels whose source lies inside the picture are one run of the row: the
      // run is found exactly, the pixels beside it are the fill and those in it are read
      // without a test each.
      int64_t from = 0, to = outW;
      InsideRun(fx, stepX, int64_t{w} << 32, from, to);
      InsideRun(fy, stepY, int64_t{h} << 32, from, to);
      if (to <= from) from = to = 0;
      std::fill(out, out + from, fill);
      int64_t px = fx + from * stepX, py = fy + from * stepY;
      for (int64_t x = from; x < to; ++x, px += stepX, py += stepY)
        out[x] = reinterpret_cast<const QRgb*>(bits + (py >> 32) * bpl)[px >> 32] | 0xFF000000;
      std::fill(out + to, out + outW, fill);
    }
  });
  return dst;
}

}  // namespace core
