// Rotation, cropping, watermark blending and the automatic crop of uniform borders.
#include "platform/imaging/transforms.h"

#include "platform/imaging/codecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace imaging {

// ---------------------------------------------------------------- rotation

namespace {

// Quarter counts clockwise quarter turns: 2 reverses rows and pixels, 1 turns clockwise, and any
// other value is taken as the anticlockwise turn (3). Pixels are copied as three bytes, so the
// source must be 24-bit.
QImage RightAngle(const QImage& src, int quarter) {
  const int w = src.width(), h = src.height();
  if (quarter == 2) {
    QImage dst = codec::NewBgr(w, h);
    for (int y = 0; y < h; ++y) {
      const uint8_t* in = src.constScanLine(y);
      uint8_t* out = dst.scanLine(h - 1 - y);
      for (int x = 0; x < w; ++x) std::memcpy(out + 3 * (w - 1 - x), in + 3 * x, 3);
    }
    return dst;
  }
  QImage dst = codec::NewBgr(h, w);
  // Blocks keep both pictures in cache.
  constexpr int kBlock = 64;
  // Work is split by source columns, which become result rows, so no two workers write the same
  // row. A width of 100 gives two blocks, columns 0 to 63 and 64 to 99.
  ParallelRows((w + kBlock - 1) / kBlock, 0, int64_t(h) * kBlock, [&](int b0, int b1) {
    for (int bx = b0 * kBlock; bx < std::min(w, b1 * kBlock); bx += kBlock) {
      for (int by = 0; by < h; by += kBlock) {
        const int xe = std::min(w, bx + kBlock), ye = std::min(h, by + kBlock);
        for (int y = by; y < ye; ++y) {
          const uint8_t* in = src.constScanLine(y);
          for (int x = bx; x < xe; ++x) {
            // Clockwise: source (x, y) goes to (h - 1 - y, x); anticlockwise to (y, w - 1 - x).
            uint8_t* out = quarter == 1 ? dst.scanLine(x) + 3 * (h - 1 - y)
                                        : dst.scanLine(w - 1 - x) + 3 * y;
            std::memcpy(out, in + 3 * x, 3);
          }
        }
      }
    }
  });
  return dst;
}

}  // namespace

// Right angles go to RightAngle. For the rest each result pixel is traced back to a place in the
// source, so the result has no holes; places outside the source take the background.
QImage TRotateTransform::Rotate(const QImage& src) const {
  if (src.isNull() || src.format() != QImage::Format_BGR888)
    throw EImageError("There is no 24-bit picture to rotate");
  if (!std::isfinite(Angle)) throw EImageError("The angle of rotation is invalid");
  // The remainder keeps the sign of Angle, so -90 stays -90 here and becomes 270 below.
  double a = std::fmod(Angle, 360.0);
  if (a < 0) a += 360.0;
  // An angle a hair under 360 rounds to 4 quarters, which the remainder by 4 turns into 0, no turn
  // at all.
  const double nearest = std::round(a / 90.0);
  if (std::fabs(a - nearest * 90.0) < 1e-9) {
    const int q = int(nearest) % 4;
    if (q == 0) return src;
    return RightAngle(src, q);
  }
  const double rad = a * M_PI / 180.0, cs = std::cos(rad), sn = std::sin(rad);
  const int w = src.width(), h = src.height();
  // The small amount taken off keeps rounding noise from adding an empty column or row. A 100 x 50
  // picture turned by 30 degrees needs 86.6 + 25 = 111.6, so 112 columns, and 50 + 43.3 = 93.3, so
  // 94 rows.
  const int64_t nw = int64_t(std::ceil(std::fabs(w * cs) + std::fabs(h * sn) - 1e-6));
  const int64_t nh = int64_t(std::ceil(std::fabs(w * sn) + std::fabs(h * cs) - 1e-6));
  QImage dst = codec::NewBgr(std::max<int64_t>(nw, 1), std::max<int64_t>(nh, 1));
  // Reordered to the blue, green, red bytes of the pixels: 0xFF8000 becomes 00, 80, FF.
  const uint8_t bg[3] = {uint8_t(BackgroundColor & 0xFF), uint8_t((BackgroundColor >> 8) & 0xFF),
                         uint8_t((BackgroundColor >> 16) & 0xFF)};
  // Both pictures turn about their centres. Pixel centres lie at half coordinates, hence the 0.5
  // added before the turn and taken off after it.
  const double cx = w / 2.0, cy = h / 2.0, ncx = dst.width() / 2.0, ncy = dst.height() / 2.0;
  const bool smooth = Smooth;
  ParallelRows(dst.height(), 0, int64_t(dst.width()) * 4, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uint8_t* out = dst.scanLine(y);
      const double dy = y + 0.5 - ncy;
      for (int x = 0; x < dst.width(); ++x) {
        const double dx = x + 0.5 - ncx;
        // Inverse of a clockwise turn on a y-down picture.
        const double sx = dx * cs + dy * sn + cx - 0.5;
        const double sy = -dx * sn + dy * cs + cy - 0.5;
        uint8_t* o = out + 3 * x;
        if (!smooth) {
          const int ix = int(std::floor(sx + 0.5)), iy = int(std::floor(sy + 0.5));
          if (ix < 0 || iy < 0 || ix >= w || iy >= h) std::memcpy(o, bg, 3);
          else std::memcpy(o, src.constScanLine(iy) + 3 * ix, 3);
          continue;
        }
        const int x0 = int(std::floor(sx)), y0i = int(std::floor(sy));
        // A place up to one pixel left of or above the source is still let through, because its
        // other neighbours are real pixels; this blends the edges into the background.
        if (x0 < -1 || y0i < -1 || x0 >= w || y0i >= h) {
          std::memcpy(o, bg, 3);
          continue;
        }
        const double fx = sx - x0, fy = sy - y0i;
        // Weights are in 256ths and each pair adds up to exactly 256, so a flat colour keeps its
        // value. A fraction of 0.25 gives 64 and 192.
        const int wx1 = int(fx * 256 + 0.5), wy1 = int(fy * 256 + 0.5);
        const int wx0 = 256 - wx1, wy0 = 256 - wy1;
        auto px = [&](int xx, int yy) -> const uint8_t* {
          if (xx < 0 || yy < 0 || xx >= w || yy >= h) return bg;
          return src.constScanLine(yy) + 3 * xx;
        };
        const uint8_t *p00 = px(x0, y0i), *p10 = px(x0 + 1, y0i), *p01 = px(x0, y0i + 1),
                      *p11 = px(x0 + 1, y0i + 1);
        for (int c = 0; c < 3; ++c) {
          // The two passes scale by 65536 in all, and 32768 is half of that, for rounding. With
          // 100 on the left, 200 on the right and wx1 = 64, both rows give 32000 and the channel
          // becomes 125. The largest sum fits an int.
          const int top = p00[c] * wx0 + p10[c] * wx1, bottom = p01[c] * wx0 + p11[c] * wx1;
          o[c] = uint8_t((top * wy0 + bottom * wy1 + 32768) >> 16);
        }
      }
    }
  });
  return dst;
}

void TRotateTransform::Apply(TDibGraphic& graphic) const {
  if (graphic.Empty()) throw EImageError("There is no picture to rotate");
  // The result is complete before the graphic is touched, so a throw from Rotate leaves the
  // picture alone.
  QImage out = Rotate(graphic.Image());
  graphic.MutableImage() = out;
}

// ---------------------------------------------------------------- crop

TCropTransform TCropTransform::Margins(int left, int top, int right, int bottom) {
  TCropTransform t;
  t.MarginMode = true;
  t.Left = left;
  t.Top = top;
  t.Right = right;
  t.Bottom = bottom;
  return t;
}

TCropTransform TCropTransform::Rectangle(int left, int top, int right, int bottom) {
  TCropTransform t = Margins(left, top, right, bottom);
  t.MarginMode = false;
  return t;
}

QRect TCropTransform::KeptRect(int width, int height) const {
  // 64-bit, so that a large negative margin cannot overflow the subtraction. In margin mode a
  // width of 100 with Left 20 and Right 10 keeps columns 20 to 89.
  int64_t l = Left, t = Top, r, b;
  if (MarginMode) {
    r = int64_t(width) - Right;
    b = int64_t(height) - Bottom;
  } else {
    r = Right;
    b = Bottom;
  }
  l = std::clamp<int64_t>(l, 0, width);
  t = std::clamp<int64_t>(t, 0, height);
  r = std::clamp<int64_t>(r, 0, width);
  b = std::clamp<int64_t>(b, 0, height);
  // Edges that meet or cross give an empty rectangle, which Apply reports as an error.
  if (r <= l || b <= t) return QRect();
  return QRect(int(l), int(t), int(r - l), int(b - t));
}

void TCropTransform::Apply(TDibGraphic& graphic) const {
  if (graphic.Empty()) throw EImageError("There is no picture to crop");
  const QRect keep = KeptRect(graphic.Width(), graphic.Height());
  if (keep.isEmpty()) throw EImageError("Nothing of the picture is left by the crop");
  if (keep == QRect(0, 0, graphic.Width(), graphic.Height())) return;
  const QImage& src = graphic.Image();
  QImage dst = codec::NewBgr(keep.width(), keep.height());
  for (int y = 0; y < keep.height(); ++y)
    std::memcpy(dst.scanLine(y), src.constScanLine(keep.top() + y) + 3 * keep.left(),
                size_t(keep.width()) * 3);
  graphic.MutableImage() = dst;
}

// ---------------------------------------------------------------- watermark

namespace {

// round(v / 100) half to even, for v >= 0.
inline int RoundPercent(int v) {
  // Ties go to the even neighbour: 250 gives 2, 350 gives 4, while 251 gives 3.
  int q = v / 100;
  const int r = v % 100;
  if (r > 50 || (r == 50 && (q & 1))) ++q;
  return q;
}

}  // namespace

void TWatermarkTransform::Apply(TDibGraphic& target) const {
  if (target.Empty()) throw EImageError("There is no picture to blend onto");
  if (!Overlay || Overlay->Empty()) throw EImageError("There is no overlay picture");
  const int s = std::clamp(Strength, 0, 100);
  const QImage& ov = Overlay->Image();
  // Only the overlap is visited, so X and Y may be negative. With X = -10 and an overlay 50 wide
  // on a wide target, target columns 0 to 39 take overlay columns 10 to 49.
  const QRect area = QRect(X, Y, ov.width(), ov.height()).intersected(
      QRect(0, 0, target.Width(), target.Height()));
  if (area.isEmpty()) return;
  // Each product is rounded on its own, so a sum can pass 255: at strength 50 two channels of 255
  // give 128 each, 256 together, which the blend clamps.
  uint8_t lookupOverlay[256], lookupTarget[256];
  for (int v = 0; v < 256; ++v) {
    lookupOverlay[v] = uint8_t(std::min(255, RoundPercent(s * v)));
    lookupTarget[v] = uint8_t(std::min(255, RoundPercent((100 - s) * v)));
  }
  QImage& img = target.MutableImage();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    uint8_t* t = img.scanLine(y) + 3 * area.left();
    const uint8_t* o = ov.constScanLine(y - Y) + 3 * (area.left() - X);
    for (int i = 0; i < area.width() * 3; ++i)
      t[i] = uint8_t(std::min(255, lookupOverlay[o[i]] + lookupTarget[t[i]]));
  }
}

// ---------------------------------------------------------------- automatic crop

void AutoCropGraphic(TDibGraphic& graphic, bool cropLeft, bool cropRight, bool cropTop,
                     bool cropBottom) {
  AutoCropGraphic(graphic, graphic.BrushColor(), cropLeft, cropRight, cropTop, cropBottom);
}

void AutoCropGraphic(TDibGraphic& graphic, uint32_t backgroundRgb, bool cropLeft, bool cropRight,
                     bool cropTop, bool cropBottom) {
  if (graphic.Empty()) return;
  const int w = graphic.Width(), h = graphic.Height();
  const uint8_t bb = backgroundRgb & 0xFF, bg = (backgroundRgb >> 8) & 0xFF,
                br = (backgroundRgb >> 16) & 0xFF;
  const QImage& img = graphic.Image();
  // The match is exact: a pixel one step off in a single channel already counts as content.
  auto isContent = [&](const uint8_t* p) { return p[0] != bb || p[1] != bg || p[2] != br; };
  auto rowHasContent = [&](int y) {
    const uint8_t* p = img.constScanLine(y);
    for (int x = 0; x < w; ++x)
      if (isContent(p + 3 * x)) return true;
    return false;
  };
  // Right and bottom are exclusive. A side whose flag is off keeps its starting value here.
  int left = 0, top = 0, right = w, bottom = h;
  if (cropTop) {
    for (int r = 0; r < h; ++r) {
      if (rowHasContent(r)) {
        // First content in row 5 gives top 4; in row 0 or 1 top stays 0.
        if (r - 1 > 0) top = r - 1;
        break;
      }
    }
  }
  if (cropBottom) {
    for (int r = h - 1; r >= 0; --r) {
      if (rowHasContent(r)) {
        // Last content in row 50 gives bottom 53, keeping rows 51 and 52; near the lower edge
        // bottom stays at the height.
        if (r + 3 < bottom) bottom = r + 3;
        break;
      }
    }
  }
  if (cropLeft) {
    // Starts at the far edge, so a picture without content ends with left at w and meets the empty
    // test below. The row scans leave top and bottom alone in that case.
    left = w;
    for (int y = 0; y < h; ++y) {
      const uint8_t* p = img.constScanLine(y);
      for (int x = 0; x < w; ++x) {
        if (isContent(p + 3 * x)) {
          // Content in column 0 gives -1 here, which is raised to 0 before the crop.
          left = std::min(left, x - 1);
          break;
        }
      }
    }
  }
  if (cropRight) {
    right = 0;
    for (int y = 0; y < h; ++y) {
      const uint8_t* p = img.constScanLine(y);
      for (int x = w - 1; x >= 0; --x) {
        if (isContent(p + 3 * x)) {
          // One past the last content column, so no margin is kept on the right.
          right = std::max(right, x + 1);
          break;
        }
      }
    }
  }
  if (right <= left || bottom <= top) {
    left = 0;
    top = 0;
    right = 1;
    bottom = 1;
  }
  left = std::max(left, 0);
  top = std::max(top, 0);
  try {
    TCropTransform::Rectangle(left, top, right, bottom).Apply(graphic);
  } catch (const EImageError&) {
    // A crop that cannot apply leaves the picture as it was.
  }
}

}  // namespace imaging
