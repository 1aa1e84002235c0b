/*
 * Builds a small RGB888 pattern picture from two colours and a style, then stretches it over a
 * rectangle of a picture or a painter, optionally clipped. The setters of TGradient lead to
 * UpdatePattern, which makes a 256-entry colour ramp and lets each pattern pixel pick an entry by
 * the style's geometry. Painting does not recompute colours: StretchInto and StretchOnPainter
 * sample the finished pattern, and both end in StretchRows, where RowWriter copies nearest pixels
 * row by row. An update counter shared by the setters defers the rebuild until the outermost
 * EndUpdate. The free DrawGradientInRegion routines build a temporary pattern and take the same
 * stretching path.
 */
#include "core/drawing/gradient.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/base/delphi_math.h"

#if __has_include("platform/canvas/color.h")
#include "platform/canvas/color.h"
#define QUILLORA_GRADIENT_HAS_CANVAS_COLORS 1
#endif

namespace {

// ---- colours ----

constexpr int kColorActiveCaption = 2;
constexpr int kColorGradientActiveCaption = 27;

// Yields plain channel values with red in the low byte, the order ToEntry unpacks. In the fallback
// branch a top byte of 0xFF marks a system colour and the low byte is its index: 0xFF00001B has
// index 27 and gives 0xF0CAA6. Other values just lose their top byte.
TColor ResolveColor(TColor c) {
#ifdef QUILLORA_GRADIENT_HAS_CANVAS_COLORS
  return canvas::ColorToRGB(c);
#else
  // The classic desktop scheme for the few system colours a gradient meets by default.
  if ((c & 0xFF000000u) == 0xFF000000u) {
    switch (c & 0xFF) {
      case 2:
        return 0x6A240Au;  // active caption
      case 15:
        return 0xC8D0D4u;  // button face
      case 27:
        return 0xF0CAA6u;  // caption gradient
      // An index without an entry here becomes black.
      default:
        return 0;
    }
  }
  return c & 0x00FFFFFFu;
#endif
}

TColor SystemColor(int index) { return ResolveColor(0xFF000000u | static_cast<TColor>(index)); }

// Splits a colour into ramp order, red from the lowest byte: 0x6A240A becomes r 10, g 36, b 106.
TGradientColor ToEntry(TColor c) {
  const TColor v = ResolveColor(c);
  return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
          static_cast<uint8_t>((v >> 16) & 0xFF)};
}

// a x b / c rounded half away from zero, computed without overflow.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t p = static_cast<int64_t>(a) * b;
  int64_t q = p / c;
  const int64_t r = p % c;
  // The division truncates toward zero, so a remainder of at least half the divisor moves the
  // quotient one step away from zero: 255 x 50 / 100 gives 127 remainder 50, hence 128, and -255 x
  // 50 / 100 gives -128.
  if (2 * (r < 0 ? -r : r) >= (c < 0 ? -static_cast<int64_t>(c) : c))
    q += ((p < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int>(q);
}

// ---- pattern geometry ----

QSize PatternSize(TGradientStyle style) {
  // The sizes belong to the index formulas below: across a pattern of this size those formulas
  // stay within 0..255. A radial quarter of 181 x 181 reaches offset 180 both ways, and sqrt(180^2
  // + 180^2) rounds to 255. Change a size only together with its formula.
  switch (style) {
    case gsRadialC:
      return {362, 362};
    case gsRadialT:
    case gsRadialB:
      return {362, 181};
    case gsRadialL:
    case gsRadialR:
      return {181, 362};
    case gsRadialTL:
    case gsRadialTR:
    case gsRadialBL:
    case gsRadialBR:
      return {181, 181};
    // One row is enough for a ramp that varies only by column, since the stretch repeats it down
    // the target.
    case gsLinearH:
      return {256, 1};
    case gsLinearV:
      return {1, 256};
    case gsReflectedH:
      return {1, 512};
    case gsReflectedV:
      return {512, 1};
    case gsDiagonalLF:
    case gsDiagonalLB:
      return {128, 129};
    case gsArrowL:
    case gsArrowR:
      return {129, 256};
    case gsArrowU:
    case gsArrowD:
      return {256, 129};
    case gsDiagonalRF:
    case gsDiagonalRB:
    case gsDiamond:
    case gsButterfly:
      return {256, 256};
    case gsCustom:
      break;
  }
  return {2, 2};
}

// Rounded distances from the origin for |dx|, |dy| up to 181 (the radial patterns' reach).
constexpr int kDistSide = 182;
const std::vector<uint8_t>& DistanceTable() {
  // Computed once, on first use, and shared by the radial styles. The cap at 255 matters at the
  // far corner: (181, 181) rounds to 256, which would wrap to 0 in a byte.
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(kDistSide * kDistSide);
    for (int dy = 0; dy < kDistSide; ++dy)
      for (int dx = 0; dx < kDistSide; ++dx)
        t[dy * kDistSide + dx] = static_cast<uint8_t>(
            std::min(255, qmath::RoundHalfEven(std::sqrt(double(dx * dx + dy * dy)))));
    return t;
  }();
  return table;
}

// Relies on the radial styles standing together in the enum, from gsRadialC to gsRadialBR.
constexpr bool IsRadial(TGradientStyle s) { return s >= gsRadialC && s <= gsRadialBR; }

// The offsets from the radial centre: the column's (of x) and the row's (of y).
constexpr int RadialDx(TGradientStyle style, int x) {
  // Columns 180 and 181 both get offset 0, so the even-sized pattern is symmetric: x = 0 and x =
  // 361 both give 180.
  const int mid = x <= 180 ? 180 - x : x - 181;
  switch (style) {
    case gsRadialC:
    case gsRadialT:
    case gsRadialB:
      return mid;
    case gsRadialL:
    case gsRadialTL:
    case gsRadialBL:
      return x;
    default:
      return 180 - x;  // right, top-right, bottom-right
  }
}

// The row counterpart of RadialDx. The styles it measures from the top edge have their centre at
// row 0; those in the default branch have it at row 180.
constexpr int RadialDy(TGradientStyle style, int y) {
  const int mid = y <= 180 ? 180 - y : y - 181;
  switch (style) {
    case gsRadialT:
    case gsRadialTL:
    case gsRadialTR:
      return y;
    case gsRadialL:
    case gsRadialR:
      return mid;
    default:
      return 180 - y;  // centre, bottom, bottom-left, bottom-right
  }
}

// The ramp index of pattern pixel (x, y) of a non-radial style (gsCustom excepted).
constexpr int RampIndex(TGradientStyle style, int x, int y) {
  // Entry 0 is the ramp's start and 255 its end, so each formula says where the begin colour lies
  // when shift, rotation and reverse are off.
  switch (style) {
    case gsLinearH:
      return x;
    case gsLinearV:
      return y;
    // Rows 255 and 256 both take entry 0, so the ramp starts in the middle and reaches 255 at the
    // top and bottom rows.
    case gsReflectedH:
      return y < 256 ? 255 - y : y - 256;
    case gsReflectedV:
      return x < 256 ? 255 - x : x - 256;
    case gsDiagonalLF:
      return x + y;
    // Runs from the top right corner, 127 - 127 + 0 = 0, to the bottom left one, 127 - 0 + 128 =
    // 255.
    case gsDiagonalLB:
      return 127 - x + y;
    // Entry 0 lies on the diagonal where x + y is 255; the corners (0, 0) and (255, 255) take
    // entry 255.
    case gsDiagonalRF:
      return x + y >= 255 ? x + y - 255 : 255 - x - y;
    case gsDiagonalRB:
      return x >= y ? x - y : y - x;
    // The two halves mirror each other about the middle: rows 127 and 128 both give 128 at x = 0
    // and 0 at x = 128.
    case gsArrowL:
      return y < 128 ? 255 - y - x : y - x;
    case gsArrowR:
      return y < 128 ? 127 + x - y : x + y - 128;
    case gsArrowU:
      return x < 128 ? 255 - y - x : x - y;
    case gsArrowD:
      return x < 128 ? 127 + y - x : x + y - 128;
    // The four corners take entry 255 and the four centre pixels entry 1, for example 255 - 127 -
    // 127 = 1 at (127, 127).
    case gsDiamond:
      if (y < 128) return x < 128 ? 255 - y - x : x - y;
      return x < 128 ? y - x : x + y - 255;
    // The low entries lie at the middle of the left and right edges, the high ones at the middle
    // of the top and bottom: (0, 128) gives 0 and (127, 0) gives 255.
    case gsButterfly:
      if (y < 128) return x < 128 ? 128 + x - y : 383 - y - x;
      return x < 128 ? x + y - 128 : 128 + y - x;
    default:
      return 0;
  }
}

// Expects an RGB888 picture that already has PatternSize(S). Rows are written as an array of
// TGradientColor, so that type must stay exactly three bytes in r, g, b order.
template <TGradientStyle S>
void FillPatternOf(const TGradientColors& colors, QImage& pattern) {
  const int w = pattern.width();
  if constexpr (IsRadial(S)) {
    // Entry round(sqrt(dx^2 + dy^2)), looked up in one table row per pattern row.
    const uint8_t* table = DistanceTable().data();
    // The column offsets are the same for every row, so they are worked out once.
    std::vector<int> dx(w);
    for (int x = 0; x < w; ++x) dx[x] = std::abs(RadialDx(S, x));
    for (int y = 0; y < pattern.height(); ++y) {
      const uint8_t* row = table + std::abs(RadialDy(S, y)) * kDistSide;
      auto* line = reinterpret_cast<TGradientColor*>(pattern.scanLine(y));
      for (int x = 0; x < w; ++x) line[x] = colors[row[dx[x]]];
    }
  } else {
    for (int y = 0; y < pattern.height(); ++y) {
      auto* line = reinterpret_cast<TGradientColor*>(pattern.scanLine(y));
      // The mask keeps the lookup inside the 256 ramp entries.
      for (int x = 0; x < w; ++x) line[x] = colors[RampIndex(S, x, y) & 0xFF];
    }
  }
}

// The fold compares the style with each number in the sequence and runs the one filler that
// matches; a number outside the sequence leaves the pattern untouched.
template <int... S>
void FillPatternDispatch(TGradientStyle style, const TGradientColors& colors, QImage& pattern,
                         std::integer_sequence<int, S...>) {
  // One loop per style, with the style's pixel rule folded in.
  ((style == S ? FillPatternOf<static_cast<TGradientStyle>(S)>(colors, pattern) : void()), ...);
}

void FillPattern(TGradientStyle style, const TGradientColors& colors, QImage& pattern) {
  FillPatternDispatch(style, colors, pattern,
                      std::make_integer_sequence<int, kGradientStyleCount>{});
}

// ---- stretching ----

enum class PixelKind { Rgb888, Bgr888, Rgb32, Other };

// The three 32-bit formats can share one writer because the pixels written are opaque, and with
// alpha 255 straight and premultiplied values are the same.
PixelKind KindOf(QImage::Format f) {
  switch (f) {
    case QImage::Format_RGB888:
      return PixelKind::Rgb888;
    case QImage::Format_BGR888:
      return PixelKind::Bgr888;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return PixelKind::Rgb32;
    default:
      return PixelKind::Other;
  }
}

// The stretched rectangle in target pixels; 64-bit so that no rectangle overflows.
struct Geometry {
  int64_t left = 0, top = 0, width = 0, height = 0;
  static Geometry Of(const QRect& r) {
    // QRect's right and bottom are inclusive, hence the + 1. Widening before the subtraction keeps
    // extreme coordinates from overflowing int.
    const int64_t l = r.left(), t = r.top();
    return {l, t, int64_t(r.right()) - l + 1, int64_t(r.bottom()) - t + 1};
  }
  bool Empty() const { return width <= 0 || height <= 0; }
  // The part inside a w x h picture, or an empty rect.
  QRect VisibleIn(int w, int h) const {
    if (Empty()) return {};
    // Clips as half-open ranges: left -10 and width 100 in a picture 50 wide leave columns 0 up to
    // 50.
    const int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
    const int64_t r = std::min<int64_t>(left + width, w), b = std::min<int64_t>(top + height, h);
    if (r <= l || b <= t) return {};
    return QRect(int(l), int(t), int(r - l), int(b - t));
  }
};

// Writes rows of the stretched pattern into a target of a scanline format. A row is gathered
// once for each pattern row it takes and copied into every target row that shows it.
class RowWriter {
 public:
  RowWriter(QImage& target, PixelKind kind, const Geometry& g, const QImage& pattern,
            const QRect& vis)
      : target_(target), kind_(kind), g_(g), pattern_(pattern), vis_(vis) {
    bpp_ = kind == PixelKind::Rgb32 ? 4 : 3;
    const int64_t sw = pattern.width();
    srcX_.resize(vis.width());
    for (int i = 0; i < vis.width(); ++i) {
      // Samples at pixel centres: source column = floor((dx + 0.5) x sw / width), in whole
      // numbers. Two pattern columns over a width of 5 give 0, 0, 1, 1, 1. As vis lies inside the
      // rectangle, dx is within 0..width - 1 and the result stays below sw.
      const int64_t dx = int64_t(vis.left()) + i - g.left;
      srcX_[i] = int(((2 * dx + 1) * sw) / (2 * g.width));
    }
    row_.resize(size_t(vis.width()) * bpp_);
    if (kind == PixelKind::Rgb32) source32_.resize(size_t(pattern.width()));
  }

  // Copies columns [x0, x1) of target row y (all inside the visible part).
  void Span(int y, int x0, int x1) {
    if (x1 <= x0) return;
    const int64_t dy = y - g_.top;
    const int sy = int(((2 * dy + 1) * pattern_.height()) / (2 * g_.height));
    // Only the most recently gathered row is kept, so callers should go down the target in order;
    // jumping between rows gives the same pixels but gathers again.
    if (sy != rowSy_) Prepare(sy);
    // The gathered row starts at vis's left edge while the target row starts at column 0, hence
    // the two different offsets.
    std::memcpy(target_.scanLine(y) + size_t(x0) * bpp_,
                row_.data() + size_t(x0 - vis_.left()) * bpp_, size_t(x1 - x0) * bpp_);
  }

 private:
  void Prepare(int sy) {
    rowSy_ = sy;
    const uchar* src = pattern_.constScanLine(sy);
    uchar* out = row_.data();
    const int n = int(srcX_.size());
    switch (kind_) {
      case PixelKind::Rgb888:
        for (int i = 0; i < n; ++i, out += 3) {
          const uchar* p = src + 3 * srcX_[i];
          out[0] = p[0];
          out[1] = p[1];
          out[2] = p[2];
        }
        break;
      case PixelKind::Bgr888:
        for (int i = 0; i < n; ++i, out += 3) {
          const uchar* p = src + 3 * srcX_[i];
          // The pattern is stored red first and this target blue first, so the outer bytes change
          // places.
          out[0] = p[2];
          out[1] = p[1];
          out[2] = p[0];
        }
        break;
      case PixelKind::Rgb32: {
        // The pattern's row is made 32-bit once; the stretched row then copies whole pixels.
        const int pw = pattern_.width();
        for (int x = 0; x < pw; ++x) source32_[x] = qRgb(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
        auto* o = reinterpret_cast<QRgb*>(out);
        const QRgb* s = source32_.data();
        const int* sx = srcX_.data();
        for (int i = 0; i < n; ++i) o[i] = s[sx[i]];
        break;
      }
      // StretchInto sends such targets through a painter, which uses a 32-bit temporary picture
      // instead.
      case PixelKind::Other:
        break;
    }
  }

  // Target and pattern are held by reference, so both must outlive the writer.
  QImage& target_;
  PixelKind kind_;
  Geometry g_;
  const QImage& pattern_;
  QRect vis_;
  int bpp_ = 3;
  std::vector<int> srcX_;
  std::vector<uchar> row_;
  std::vector<QRgb> source32_;
  // -1 matches no pattern row, so the first Span always gathers one.
  int rowSy_ = -1;
};

// The pattern as RGB888 (what the row writer reads), or a null picture when it is empty.
QImage UsablePattern(const QImage& pattern) {
  if (pattern.isNull() || pattern.width() <= 0 || pattern.height() <= 0) return {};
  if (pattern.format() == QImage::Format_RGB888) return pattern;
  return pattern.convertToFormat(QImage::Format_RGB888);
}

// A clip for the stretch: none, a region, or a path (rasterised without antialiasing).
struct Clip {
  // Neither pointer is owned. At most one is meant to be set; where both are tested in
  // StretchRows, the region comes first.
  const QRegion* region = nullptr;
  const QPainterPath* path = nullptr;
  bool Any() const { return region || path; }
};

// A picture of vis's size that holds 255 where the path covers a pixel.
QImage PathMask(const QPainterPath& path, const QRect& vis) {
  QImage mask(vis.size(), QImage::Format_Grayscale8);
  mask.fill(0);
  QPainter p(&mask);
  p.setRenderHint(QPainter::Antialiasing, false);
  // Moves the path so that vis's top left corner falls on mask pixel (0, 0).
  p.translate(-vis.left(), -vis.top());
  p.fillPath(path, QColor(255, 255, 255));
  p.end();
  return mask;
}

// The first column from x on (before n) whose mask byte is (covered) or is not (!covered)
// zero: eight bytes at a time while they are all alike, then byte by byte.
int SkipMask(const uchar* m, int x, int n, bool covered) {
  constexpr uint64_t kLow = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  for (; x + 8 <= n; x += 8) {
    uint64_t word;
    std::memcpy(&word, m + x, 8);
    // Finds a zero byte among eight without a loop: subtracting 1 from a zero byte borrows into
    // its high bit, and ~word rules out bytes whose high bit was set already. The result is
    // non-zero exactly when some byte is zero.
    const bool anyZero = ((word - kLow) & ~word & kHigh) != 0;
    // Stops at the first group holding a byte of the other kind; the loop below then finds its
    // exact column.
    if (covered ? anyZero : word != 0) break;
  }
  while (x < n && (m[x] != 0) == covered) ++x;
  return x;
}

// vis must lie inside both the target and the stretched rectangle, and kind must not be Other;
// StretchInto and StretchThroughPainter see to that.
void StretchRows(QImage& target, PixelKind kind, const Geometry& g, const QImage& pattern,
                 const QRect& vis, const Clip& clip) {
  RowWriter w(target, kind, g, pattern, vis);
  if (clip.region) {
    // Cutting the region to vis keeps every span inside the gathered row and the target.
    const QRegion r = clip.region->intersected(vis);
    // Rectangles come in bands of rows; a band is written row by row so that each gathered
    // row serves all of the band's spans.
    auto it = r.begin();
    const auto end = r.end();
    while (it != end) {
      auto bandEnd = it;
      int bottom = it->bottom();
      while (bandEnd != end && bandEnd->top() == it->top()) {
        bottom = std::max(bottom, bandEnd->bottom());
        ++bandEnd;
      }
      for (int y = it->top(); y <= bottom; ++y)
        for (auto s = it; s != bandEnd; ++s)
          if (y <= s->bottom()) w.Span(y, s->left(), s->right() + 1);
      it = bandEnd;
    }
    return;
  }
  if (clip.path) {
    const QImage mask = PathMask(*clip.path, vis);
    for (int y = 0; y < vis.height(); ++y) {
      const uchar* m = mask.constScanLine(y);
      int x = 0;
      const int n = vis.width();
      // Each turn skips an uncovered run, then measures a covered one: a mask of 0 0 255 255 0
      // yields the span [2, 4), then ends with an empty run that writes nothing.
      while (x < n) {
        x = SkipMask(m, x, n, false);
        const int start = x;
        x = SkipMask(m, x, n, true);
        if (x > start) w.Span(vis.top() + y, vis.left() + start, vis.left() + x);
      }
    }
    return;
  }
  for (int y = vis.top(); y <= vis.bottom(); ++y) w.Span(y, vis.left(), vis.right() + 1);
}

// Pictures larger than this are not painted through a temporary copy.
constexpr int64_t kMaxTemporaryPixels = int64_t(256) * 1000 * 1000;

void StretchThroughPainter(QPainter& painter, const Geometry& g, const QImage& pattern,
                           const QRect& visible, const Clip& clip, bool replaceClip);

void StretchInto(QImage& target, const Geometry& g, const QImage& rawPattern, const Clip& clip) {
  if (target.isNull() || g.Empty()) return;
  const QImage pattern = UsablePattern(rawPattern);
  if (pattern.isNull()) return;
  QRect vis = g.VisibleIn(target.width(), target.height());
  // Narrowing to the clip's bounds keeps the gathered rows, the mask and any temporary picture
  // small; the exact shape is applied later.
  if (clip.region) vis &= clip.region->boundingRect();
  // The control point rectangle contains the whole path and is cheaper than its exact bounds;
  // aligning it rounds outward, so no covered pixel is lost.
  if (clip.path) vis &= clip.path->controlPointRect().toAlignedRect();
  if (vis.isEmpty()) return;
  const PixelKind kind = KindOf(target.format());
  if (kind != PixelKind::Other) {
    StretchRows(target, kind, g, pattern, vis, clip);
    return;
  }
  // For other formats QPainter does the conversion to the target's pixels.
  QPainter p(&target);
  if (!p.isActive()) return;
  StretchThroughPainter(p, g, pattern, vis, clip, true);
}

// Paints the visible part of the stretched pattern through a temporary 32-bit picture.
void StretchThroughPainter(QPainter& painter, const Geometry& g, const QImage& pattern,
                           const QRect& visible, const Clip& clip, bool replaceClip) {
  if (visible.isEmpty() || int64_t(visible.width()) * visible.height() > kMaxTemporaryPixels)
    return;
  QImage tmp(visible.size(), QImage::Format_RGB32);
  if (tmp.isNull()) return;
  // Moves the rectangle so that the temporary picture's (0, 0) stands for visible's top left.
  // Distances from the rectangle's edge stay the same, so the sampling does too: with g.left =
  // -100 and visible.left = 0, column 0 still has offset 100.
  const Geometry local{g.left - visible.left(), g.top - visible.top(), g.width, g.height};
  StretchRows(tmp, PixelKind::Rgb32, local, pattern, tmp.rect(), Clip{});
  // Without replaceClip the painter's own clip stays in force. With it, the given clip takes over,
  // and no clip means unclipped drawing.
  if (replaceClip) {
    if (clip.region)
      painter.setClipRegion(*clip.region, Qt::ReplaceClip);
    else if (clip.path)
      painter.setClipPath(*clip.path, Qt::ReplaceClip);
    else
      painter.setClipping(false);
  }
  painter.drawImage(visible.topLeft(), tmp);
}

// The part of g a painter can show: inside its device (through its transform) and its clip.
QRect PainterVisible(const QPainter& painter, const Geometry& g, const Clip& clip) {
  const QPaintDevice* dev = painter.device();
  if (!dev || g.Empty()) return {};
  bool invertible = false;
  // Works in the painter's own coordinates, so the device's area is mapped back through the
  // inverse transform. A transform without an inverse flattens everything, so nothing is visible.
  const QTransform inv = painter.combinedTransform().inverted(&invertible);
  if (!invertible) return {};
  const QRect bounds =
      inv.mapRect(QRectF(0, 0, dev->width(), dev->height())).toAlignedRect().adjusted(-1, -1, 1, 1);
  // VisibleIn clips against a picture starting at (0, 0), so the rectangle is shifted by the
  // bounds' corner and the result shifted back.
  const Geometry inBounds{g.left - bounds.left(), g.top - bounds.top(), g.width, g.height};
  QRect vis = inBounds.VisibleIn(bounds.width(), bounds.height()).translated(bounds.topLeft());
  if (clip.region) vis &= clip.region->boundingRect();
  if (clip.path) vis &= clip.path->controlPointRect().toAlignedRect();
  return vis;
}

void StretchOnPainter(QPainter& painter, const Geometry& g, const QImage& rawPattern,
                      const Clip& clip, bool replaceClip) {
  if (!painter.isActive()) return;
  const QImage pattern = UsablePattern(rawPattern);
  const QRect vis = pattern.isNull() ? QRect() : PainterVisible(painter, g, clip);
  // With replaceClip an active painter leaves with clipping switched off, even when there was
  // nothing to draw.
  if (vis.isEmpty()) {
    if (replaceClip) painter.setClipping(false);
    return;
  }
  StretchThroughPainter(painter, g, pattern, vis, clip, replaceClip);
  if (replaceClip) painter.setClipping(false);
}

}  // namespace

// The pattern of a style from two colours, as a temporary painter builds it.
QImage gradient_detail::PatternOf(int style, TColor colorBegin, TColor colorEnd) {
  // Skips the constructor's build and batches the setters, so the pattern is built just once, in
  // EndUpdate.
  TGradient g{TGradient::NoInitialBuild{}};
  g.BeginUpdate();
  g.SetColorBegin(colorBegin);
  g.SetColorEnd(colorEnd);
  g.SetStyle(GradientStyleFromNumber(style));
  g.updatePending_ = true;  // the first build, even when nothing differs from the defaults
  g.EndUpdate();
  return g.Pattern();
}

// ---- styles ----

TGradientStyle GradientStyleFromNumber(int number) {
  // An unknown style number falls back to gsRadialC instead of failing.
  if (number < 0 || number >= kGradientStyleCount) return gsRadialC;
  return static_cast<TGradientStyle>(number);
}

// ---- TGradient ----

TGradient::TGradient() { UpdatePattern(); }

void TGradient::SetColorBegin(TColor value) {
  if (colorBegin_ == value) return;
  colorBegin_ = value;
  // Choosing a colour explicitly ends the use of system colours; setting the value it already has
  // returns earlier and leaves the flag alone.
  useSysColors_ = false;
  UpdatePattern();
}

void TGradient::SetColorEnd(TColor value) {
  if (colorEnd_ == value) return;
  colorEnd_ = value;
  useSysColors_ = false;
  UpdatePattern();
}

void TGradient::SetUseSysColors(bool value) {
  if (useSysColors_ == value) return;
  useSysColors_ = value;
  // Switching off keeps the current colours, so there is nothing to rebuild.
  if (value) UpdateSysColors();
}

void TGradient::SetStyle(TGradientStyle value) {
  // Passing the value through its number also catches a cast enum value outside the known styles.
  value = GradientStyleFromNumber(static_cast<int>(value));
  if (style_ == value) return;
  style_ = value;
  UpdatePattern();
}

void TGradient::SetShift(int value) {
  value = std::clamp(value, kMinShift, kMaxShift);
  if (shift_ == value) return;
  shift_ = value;
  UpdatePattern();
}

void TGradient::SetRotation(int value) {
  // Rotation shares the limits of shift; BuildRamp reads both as percentages.
  value = std::clamp(value, kMinShift, kMaxShift);
  if (rotation_ == value) return;
  rotation_ = value;
  UpdatePattern();
}

void TGradient::SetReverse(bool value) {
  if (reverse_ == value) return;
  reverse_ = value;
  UpdatePattern();
}

void TGradient::BeginUpdate() { ++updateCount_; }

void TGradient::EndUpdate() {
  // A surplus EndUpdate is ignored, so the counter cannot go below zero.
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0 && updatePending_) UpdatePattern();
}

void TGradient::UpdateSysColors() {
  // Batches the two colour changes into one rebuild. The guard object closes the batch on leaving
  // the method, also when an exception is thrown.
  BeginUpdate();
  struct End {
    TGradient* g;
    ~End() { g->EndUpdate(); }
  } end{this};
  SetColorBegin(SystemColor(kColorActiveCaption));
  SetColorEnd(SystemColor(kColorGradientActiveCaption));
  // Must follow the two setters, which clear the flag. It still precedes the rebuild, because the
  // guard calls EndUpdate only at the end of the scope.
  useSysColors_ = true;
}

void TGradient::UpdatePattern() {
  // Noted before the counter is checked, so a change made inside a batch is remembered for the
  // last EndUpdate.
  updatePending_ = true;
  if (updateCount_ != 0) return;
  updatePending_ = false;

  TGradientColor c1 = ToEntry(colorBegin_);
  TGradientColor c2 = ToEntry(colorEnd_);
  if (reverse_) std::swap(c1, c2);
  BuildRamp(c1, c2);

  // While this is set, both Paint methods do nothing, so an OnCustom handler cannot paint a
  // half-built pattern. The guard clears it even if the handler throws.
  building_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{building_};
  BuildPattern(c1, c2);
  // The flag is cleared before the area is asked to repaint.
  building_ = false;
  if (OnInvalidate) OnInvalidate();
}

void TGradient::BuildRamp(const TGradientColor& unshifted1, const TGradientColor& unshifted2) {
  int a[3] = {unshifted1.r, unshifted1.g, unshifted1.b};
  int z[3] = {unshifted2.r, unshifted2.g, unshifted2.b};
  for (int c = 0; c < 3; ++c) {
    // A positive shift moves the start towards the end, a negative one moves the end towards the
    // start. For a channel from 0 to 200, shift 50 gives a ramp of 100..200 and shift -50 one of
    // 0..100.
    if (shift_ > 0)
      a[c] += MulDiv(z[c] - a[c], shift_, 100);
    else if (shift_ < 0)
      z[c] += MulDiv(z[c] - a[c], shift_, 100);
  }
  const int e = MulDiv(255, rotation_, 100);
  for (int i = 0; i < 256; ++i) {
    int v[3];
    for (int c = 0; c < 3; ++c) {
      const int d = z[c] - a[c];
      if (e == 0) {
        v[c] = a[c] + d * i / 255;
      } else if (e > 0) {
        // The ramp climbs to the end colour at entry n and returns to the begin colour at 255.
        // Rotation 50 gives e = 128 and n = 127, so the peak is at entry 127. With e = 255, n is 0
        // and the dividing branch by n is not taken.
        const int n = 255 - e;
        v[c] = i < n ? a[c] + d * i / n : a[c] + d * (255 - i) / e;
      } else {
        // The mirror case: end colour at both ends, begin colour at entry f, which is 128 for
        // rotation -50. With f = 255 the first branch serves every entry, so 255 - f is not used
        // as a divisor.
        const int f = -e;
        v[c] = i <= f ? z[c] - d * i / f : z[c] - d * (255 - i) / (255 - f);
      }
      v[c] = std::clamp(v[c], 0, 255);
    }
    colors_[i] = {uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2])};
  }
}

void TGradient::BuildPattern(const TGradientColor& c1, const TGradientColor& c2) {
  if (style_ == gsCustom) {
    if (OnCustom) {
      // The handler is given an RGB888 picture, and since it may put another format in its place,
      // the result is converted again afterwards. A null picture is left as it is and paints
      // nothing.
      if (pattern_.format() != QImage::Format_RGB888)
        pattern_ = pattern_.convertToFormat(QImage::Format_RGB888);
      OnCustom(*this, colors_, pattern_);
      if (!pattern_.isNull() && pattern_.format() != QImage::Format_RGB888)
        pattern_ = pattern_.convertToFormat(QImage::Format_RGB888);
      return;
    }
    // Without a handler the custom style is a 2 x 2 checkerboard of the two colours, taken before
    // shift and rotation but after reverse.
    pattern_ = QImage(2, 2, QImage::Format_RGB888);
    auto put = [this](int x, int y, const TGradientColor& c) {
      std::memcpy(pattern_.scanLine(y) + 3 * x, &c, 3);
    };
    put(0, 0, c1);
    put(1, 1, c1);
    put(1, 0, c2);
    put(0, 1, c2);
    return;
  }
  const QSize size = PatternSize(style_);
  // The picture is allocated again only when size or format differ; FillPattern overwrites every
  // pixel, so old contents don't matter.
  if (pattern_.size() != size || pattern_.format() != QImage::Format_RGB888)
    pattern_ = QImage(size, QImage::Format_RGB888);
  FillPattern(style_, colors_, pattern_);
}

void TGradient::Paint(QImage& target, const QRect& rect) const {
  if (building_) return;
  StretchInto(target, Geometry::Of(rect), pattern_, Clip{});
}

void TGradient::Paint(QPainter& painter, const QRect& rect) const {
  if (building_) return;
  // Passing false keeps whatever clip the caller has set on the painter.
  StretchOnPainter(painter, Geometry::Of(rect), pattern_, Clip{}, false);
}

// ---- free routines ----

void StretchPattern(QImage& target, const QRect& rect, const QImage& pattern,
                    const QPainterPath* clip) {
  // A null clip paints the whole rectangle, whereas an empty region in the overload below paints
  // nothing.
  StretchInto(target, Geometry::Of(rect), pattern, Clip{nullptr, clip});
}

void StretchPattern(QImage& target, const QRect& rect, const QImage& pattern, const QRegion& clip) {
  StretchInto(target, Geometry::Of(rect), pattern, Clip{&clip, nullptr});
}

void DrawGradientInRegion(QImage& canvas, const QRect& rect, int style, TColor colorBegin,
                          TColor colorEnd, const QPainterPath* clipRgn) {
  if (canvas.isNull() || rect.isEmpty()) return;
  // The pattern is built anew on each call; a TGradient object keeps its pattern between paints.
  StretchInto(canvas, Geometry::Of(rect), gradient_detail::PatternOf(style, colorBegin, colorEnd),
              Clip{nullptr, clipRgn});
}

void DrawGradientInRegion(QImage& canvas, const QRect& rect, int style, TColor colorBegin,
                          TColor colorEnd, const QRegion& clipRgn) {
  if (canvas.isNull() || rect.isEmpty()) return;
  StretchInto(canvas, Geometry::Of(rect), gradient_detail::PatternOf(style, colorBegin, colorEnd),
              Clip{&clipRgn, nullptr});
}

void DrawGradientInRegion(QPainter& canvas, const QRect& rect, int style, TColor colorBegin,
                          TColor colorEnd, const QPainterPath* clipRgn) {
  // An empty rectangle still switches clipping off, so the painter is left in the same state as
  // after a drawing call.
  if (rect.isEmpty()) {
    if (canvas.isActive()) canvas.setClipping(false);
    return;
  }
  // The painter's earlier clip is replaced, not combined: with a null clipRgn the whole rectangle
  // is painted, and clipping is off afterwards.
  StretchOnPainter(canvas, Geometry::Of(rect),
                   gradient_detail::PatternOf(style, colorBegin, colorEnd), Clip{nullptr, clipRgn},
                   true);
}

void DrawGradientInRegion(QPainter& canvas, const QRect& rect, int style, TColor colorBegin,
                          TColor colorEnd, const QRegion& clipRgn) {
  if (rect.isEmpty()) {
    if (canvas.isActive()) canvas.setClipping(false);
    return;
  }
  StretchOnPainter(canvas, Geometry::Of(rect),
                   gradient_detail::PatternOf(style, colorBegin, colorEnd), Clip{&clipRgn, nullptr},
                   true);
}
