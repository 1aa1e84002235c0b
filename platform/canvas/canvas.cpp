/*
 * Draws lines, shapes, text and images into a QImage that the caller owns, using the current pen,
 * brush and font. Painting goes through one QPainter that is started on first use and kept between
 * calls; it gets the stored clip again each time it is fetched, so a clip change takes effect at
 * the next drawing call. Plain rectangle fills without a clip bypass the painter and write the
 * scan lines directly. Thin horizontal and vertical strokes are painted as filled pixel runs,
 * which keeps their dashes independent of the picture's size. Since the painter's state is shared,
 * a method sets its own pen and brush before drawing and sets them again after a nested fill.
 */
#include "platform/canvas/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>
#include <cmath>
#include <cstring>
#include <vector>

namespace canvas {
namespace {

// 8 x 8 hatch patterns, one byte per row, the high bit is column 0.
constexpr uint8_t kHatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal: top-left to bottom-right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

// The result is an 8 x 8 tile whose unset pixels stay transparent, so what lies beneath shows
// between the hatch lines. The style is used as an offset from Horizontal into the table, so the
// hatch styles must keep the table's order; ApplyBrush handles clear, solid and pattern brushes
// before it gets here.
QImage HatchTexture(BrushStyle style, TColor color) {
  const int index = static_cast<int>(style) - static_cast<int>(BrushStyle::Horizontal);
  QImage tex(8, 8, QImage::Format_ARGB32);
  tex.fill(Qt::transparent);
  const QRgb c = ToQRgb(color);
  for (int y = 0; y < 8; ++y) {
    auto* line = reinterpret_cast<QRgb*>(tex.scanLine(y));
    // The mask moves right with x: in row 1 of the forward diagonal, 0x40 equals 0x80 >> 1, so
    // column 1 is set.
    for (int x = 0; x < 8; ++x)
      if (kHatchRows[index][y] & (0x80 >> x)) line[x] = c;
  }
  return tex;
}

// Coordinates far beyond any surface are kept to a range the rasteriser handles exactly; such
// shapes are only ever partly visible.
constexpr int kCoordLimit = 1 << 24;
// Two values kept to this range differ by at most 33,554,432, so the widths and heights computed
// from them cannot overflow an int.
int C(int v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

// A shape's bounding box with its coordinates kept to that range and its corners in order.
void NormalizeBox(int& l, int& t, int& r, int& b) {
  l = C(l);
  t = C(t);
  r = C(r);
  b = C(b);
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
}

// These formats hold a pixel in one 32-bit word, which is what lets FastFill, Pixel and SetPixel
// address scan lines as arrays of such words.
bool Is32Bit(const QImage& im) {
  return im.format() == QImage::Format_RGB32 || im.format() == QImage::Format_ARGB32 ||
         im.format() == QImage::Format_ARGB32_Premultiplied;
}

// A pixel value of the target's format for an opaque colour.
uint32_t NativeValue(const QImage& im, QRgb rgb) {
  // The grey is qGray's weighted mean, not a plain average: pure red (255, 0, 0) becomes 87.
  if (im.format() == QImage::Format_Grayscale8) return static_cast<uint32_t>(qGray(rgb));
  // With full alpha the premultiplied and the plain form of a colour are the same word, so one
  // value serves all the 32-bit formats.
  return rgb | 0xFF000000u;
}

}  // namespace

QFont Font::ToQFont() const {
  QFont f(Name);
  // Points to pixels at the design resolution, rounded as the system rounds font heights.
  // Sizes come from stored records: keep them to what a drawing surface can hold.
  const double px = std::fabs(Size * double(kDesignPixelsPerInch) / 72.0);
  // The sign of the size was dropped above, and the lower bound turns a size of 0 into one pixel,
  // because Qt refuses a pixel size that is not positive.
  f.setPixelSize(static_cast<int>(std::clamp(std::round(px), 1.0, 10000.0)));
  f.setBold(Style & fsBold);
  f.setItalic(Style & fsItalic);
  f.setUnderline(Style & fsUnderline);
  f.setStrikeOut(Style & fsStrikeOut);
  // Glyphs are drawn without smoothed edges, in line with the render hints P() sets. Measuring and
  // drawing both take their font from here, so a change affects text widths as well as looks.
  f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
  f.setHintingPreference(QFont::PreferFullHinting);
  f.setKerning(false);
  return f;
}

// The image is borrowed, not owned: it must stay alive while the canvas may still have a painter
// on it.
Canvas::Canvas(QImage* target) : target_(target) {}

Canvas::~Canvas() { Release(); }

// The old painter is ended while target_ still names the old image, so that image must still exist
// at this call. The clip is dropped with it; pen, brush and font carry over.
void Canvas::SetTarget(QImage* target) {
  Release();
  target_ = target;
  hasClip_ = false;
  clip_ = QPainterPath();
}

// Ends painting on the image. Nothing is lost for later calls, because P() starts a new painter
// with the same hints and the stored clip.
void Canvas::Release() {
  if (painter_) {
    if (painter_->isActive()) painter_->end();
    painter_.reset();
  }
}

int Canvas::Width() const { return target_ ? target_->width() : 0; }
int Canvas::Height() const { return target_ ? target_->height() : 0; }

// Without a usable image the painter is created but stays inactive, which is why callers test
// isActive() before drawing. It is also kept in that state, so begin() is tried again only after
// Release() or SetTarget().
QPainter& Canvas::P() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>();
    if (target_ && !target_->isNull()) painter_->begin(target_);
    if (painter_->isActive()) {
      painter_->setRenderHint(QPainter::Antialiasing, false);
      painter_->setRenderHint(QPainter::TextAntialiasing, false);
      painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
  }
  // The clip setters merely store a path; this call is what brings it to the painter.
  ApplyClip(*painter_);
  return *painter_;
}

// setClipPath replaces the painter's earlier clip rather than intersecting with it, so calling
// this repeatedly does not narrow the area.
void Canvas::ApplyClip(QPainter& p) const {
  if (!p.isActive()) return;
  if (hasClip_)
    p.setClipPath(clip_);
  else
    p.setClipping(false);
}

// flatCap is passed for open lines, whose last pixel is left out so that the next segment can
// start on it; closed shapes pass false.
void Canvas::ApplyPen(QPainter& p, bool flatCap) const {
  if (!PenVisible()) {
    p.setPen(Qt::NoPen);
    return;
  }
  QPen qp(ToQColor(pen.Color));
  const int w = std::max(1, pen.Width);
  // Width 0 is Qt's cosmetic pen, one pixel wide whatever the transformation.
  qp.setWidth(w <= 1 ? 0 : w);
  qp.setJoinStyle(w <= 1 ? Qt::MiterJoin : Qt::RoundJoin);
  qp.setCapStyle(w <= 1 ? (flatCap ? Qt::FlatCap : Qt::SquareCap) : Qt::RoundCap);
  if (w <= 1) {
    // Dash styles apply to one-pixel pens; a wider pen is drawn solid. The numbers must match
    // those in DashRuns, or slanted and axis-parallel lines would show different dashes.
    switch (pen.Style) {
      case PenStyle::Dash: qp.setDashPattern({18, 6}); break;
      case PenStyle::Dot: qp.setDashPattern({3, 3}); break;
      case PenStyle::DashDot: qp.setDashPattern({9, 6, 3, 6}); break;
      case PenStyle::DashDotDot: qp.setDashPattern({9, 3, 3, 3, 3, 3}); break;
      default: break;
    }
  }
  p.setPen(qp);
}

void Canvas::ApplyBrush(QPainter& p) const {
  switch (brush.Style) {
    case BrushStyle::Clear: p.setBrush(Qt::NoBrush); break;
    case BrushStyle::Solid: p.setBrush(ToQColor(brush.Color)); break;
    case BrushStyle::Pattern:
      // A pattern brush without an image falls back to its plain colour, and FastFill makes the
      // same choice.
      if (brush.Pattern.isNull())
        p.setBrush(ToQColor(brush.Color));
      else
        p.setBrush(QBrush(brush.Pattern));
      break;
    default: p.setBrush(QBrush(HatchTexture(brush.Style, brush.Color))); break;
  }
  // Patterns are anchored to the surface's corner, not the shape's, so neighbouring fills join
  // without a seam; FastFill aligns its rows in the same way.
  p.setBrushOrigin(0, 0);
}

namespace {

// The on and off runs of a one-pixel styled pen, in pixels; empty for a solid pen.
std::vector<int> DashRuns(PenStyle style) {
  switch (style) {
    case PenStyle::Dash: return {18, 6};
    case PenStyle::Dot: return {3, 3};
    case PenStyle::DashDot: return {9, 6, 3, 6};
    case PenStyle::DashDotDot: return {9, 3, 3, 3, 3, 3};
    // Styles other than Solid also end up here, so callers check for Solid separately before
    // taking an empty list to mean an unbroken line.
    default: return {};
  }
}

// One-pixel pen runs along a horizontal or vertical line of `length` pixels from (x, y) in the
// direction (dx, dy), the pattern starting `phase` pixels in. Only the part on the picture
// `bounds` is visited, so the dashes lie where they would lie on a picture of any size.
void DrawAxisRun(QPainter& p, const QColor& color, const std::vector<int>& runs, int64_t phase,
                 int64_t x, int64_t y, int dx, int dy, int64_t length, const QRect& bounds) {
  if (length <= 0) return;
  // The steps of the line that land on the picture.
  int64_t first = 0, last = length - 1;
  const auto limit = [&](int64_t start, int d, int64_t lo, int64_t hi) {
    // On the axis that does not move, the line is either wholly within the bounds or wholly
    // outside; last = -1 then makes the range empty, as first is at least 0.
    if (d == 0) {
      if (start < lo || start > hi) last = -1;
      return;
    }
    // start + d * i within lo..hi.
    int64_t a = d > 0 ? lo - start : start - hi;
    int64_t b = d > 0 ? hi - start : start - lo;
    // Example: from x = 10 going left over columns 0..7, a is 3 and b is 10, so steps 3..10 reach
    // columns 7..0; a length of 8 then cuts the range to 3..7.
    first = std::max(first, a);
    last = std::min(last, b);
  };
  limit(x, dx, bounds.left(), bounds.right());
  limit(y, dy, bounds.top(), bounds.bottom());
  if (first > last) return;
  const auto span = [&](int64_t from, int64_t to) {  // steps from..to, inclusive
    const int64_t ax = x + dx * from, bx = x + dx * to;
    const int64_t ay = y + dy * from, by = y + dy * to;
    // The corners are sorted because the run may go left or up. The steps are already limited to
    // the picture, so narrowing to int loses nothing. fillRect takes the colour directly and
    // leaves the painter's pen and brush unused.
    p.fillRect(QRect(QPoint(static_cast<int>(std::min(ax, bx)), static_cast<int>(std::min(ay, by))),
                     QPoint(static_cast<int>(std::max(ax, bx)), static_cast<int>(std::max(ay, by)))),
               color);
  };
  if (runs.empty()) {
    span(first, last);
    return;
  }
  int64_t period = 0;
  for (int r : runs) period += r;
  // Walk the runs from the one that holds the first visible step.
  int64_t at = first - ((phase + first) % period);  // step where the period containing `first` starts
  // at may lie before the first visible step. With runs {18, 6}, phase 20 and first 0, it is -20:
  // the dash covers steps -20..-3, the gap -2..3, and the first visible dash starts at step 4.
  size_t i = 0;
  while (at <= last) {
    const int64_t end = at + runs[i];
    // Even entries are dashes and odd ones gaps, so a run list needs an even length for the walk
    // to wrap around correctly.
    if (i % 2 == 0) {
      const int64_t a = std::max(at, first), b = std::min(end - 1, last);
      if (a <= b) span(a, b);
    }
    at = end;
    i = (i + 1) % runs.size();
  }
}

}  // namespace

// Returns true when nothing is left to do, also for an inactive painter; false tells the caller to
// draw the line through QPainter. The end point is not painted: a line from x = 2 to 6 covers 2,
// 3, 4 and 5.
bool Canvas::DrawThinAxisLine(int x0, int y0, int x1, int y1) {
  if (pen.Width > 1 || !PenVisible() || (x0 != x1 && y0 != y1) || (x0 == x1 && y0 == y1) ||
      !target_ || target_->isNull())
    return false;
  if (DashRuns(pen.Style).empty() && pen.Style != PenStyle::Solid) return false;
  QPainter& p = P();
  if (!p.isActive()) return true;
  const int dx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0), dy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
  // One of the two differences is zero here, so the sum is the length along the other axis.
  const int64_t length = std::abs(int64_t{x1} - x0) + std::abs(int64_t{y1} - y0);
  DrawAxisRun(p, ToQColor(pen.Color), DashRuns(pen.Style), 0, x0, y0, dx, dy, length,
              target_->rect());
  return true;
}

// Like DrawThinAxisLine, returns false when the caller has to draw the outline itself. The right
// and bottom edges are exclusive.
bool Canvas::DrawThinRectOutline(int l, int t, int r, int b) {
  if (pen.Width > 1 || !PenVisible() || !target_ || target_->isNull()) return false;
  const std::vector<int> runs = DashRuns(pen.Style);
  if (runs.empty() && pen.Style != PenStyle::Solid) return false;
  // Below two pixels a side, opposite edges would fall on the same pixels.
  if (r - l < 2 || b - t < 2) return false;
  QPainter& p = P();
  if (!p.isActive()) return true;
  const QColor color = ToQColor(pen.Color);
  const QRect bounds = target_->rect();
  // Clockwise from the top-left corner, the pattern running on around the corners.
  const int64_t w = int64_t{r} - l - 1, h = int64_t{b} - t - 1;
  // Each side starts on its corner and stops before the next, so no corner is painted twice. For
  // the box 0, 0, 10, 6, w is 9 and h is 5: the sides start at phases 0, 9, 14 and 23 and paint 28
  // pixels together.
  DrawAxisRun(p, color, runs, 0, l, t, 1, 0, w, bounds);
  DrawAxisRun(p, color, runs, w, r - 1, t, 0, 1, h, bounds);
  DrawAxisRun(p, color, runs, w + h, r - 1, b - 1, -1, 0, w, bounds);
  DrawAxisRun(p, color, runs, 2 * w + h, l, b - 1, 0, -1, h, bounds);
  return true;
}

void Canvas::MoveTo(int x, int y) { penPos_ = {C(x), C(y)}; }

void Canvas::LineTo(int x, int y) {
  // Limited before drawing, so that the position stored at the end is the one the line was drawn
  // to.
  x = C(x);
  y = C(y);
  QPainter& p = P();
  if (p.isActive() && PenVisible()) {
    ApplyPen(p, true);
    if (DrawThinAxisLine(penPos_.X, penPos_.Y, x, y)) {
      // Drawn: its pixels do not depend on the picture's size.
    } else if (pen.Width <= 1)
      p.drawLine(penPos_.X, penPos_.Y, x, y);
    else
      p.drawLine(QPointF(penPos_.X + 0.5, penPos_.Y + 0.5), QPointF(x + 0.5, y + 0.5));
  }
  // The position moves on even when the pen is invisible or there is no surface, so a later LineTo
  // starts from the right point.
  penPos_ = {x, y};
}

// Leaves the position used by MoveTo and LineTo unchanged, and does not close the line.
void Canvas::Polyline(const QVector<TPoint>& points) {
  if (points.size() < 2) return;
  QPainter& p = P();
  if (!p.isActive() || !PenVisible()) return;
  ApplyPen(p, true);
  QPolygonF poly;
  // A wide stroke is centred on pixel centres, half a pixel in from the coordinates; a cosmetic
  // pen takes the whole coordinates.
  const double off = pen.Width <= 1 ? 0.0 : 0.5;
  for (const TPoint& pt : points) poly << QPointF(C(pt.X) + off, C(pt.Y) + off);
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(poly);
}

// Changes the shared painter's pen and brush, so code that strokes or writes text afterwards must
// set its own again.
void Canvas::FillPath(const QPainterPath& path) {
  QPainter& p = P();
  if (!p.isActive() || brush.Style == BrushStyle::Clear) return;
  p.setPen(Qt::NoPen);
  ApplyBrush(p);
  p.drawPath(path);
}

// Outline and fill of a box shape. The cosmetic outline passes through the pixels l..r-1 and
// t..b-1; a clear pen fills the pixels l..r-2 and t..b-2; a wide pen is centred on the
// cosmetic outline, an inside-frame pen lies wholly inside the box.
namespace {
enum class Shape { Rect, Ellipse, Round };
}

// rw and rh are the full width and height of the corner ellipses, halved here into radii; the
// other shapes ignore them.
static void DrawBoxShape(QPainter& p, Shape shape, const QRectF& r, double rw, double rh) {
  switch (shape) {
    case Shape::Rect: p.drawRect(r); break;
    case Shape::Ellipse: p.drawEllipse(r); break;
    case Shape::Round: p.drawRoundedRect(r, rw / 2.0, rh / 2.0, Qt::AbsoluteSize); break;
  }
}

void Canvas::Rectangle(int l, int t, int r, int b) {
  NormalizeBox(l, t, r, b);
  QPainter& p = P();
  if (!p.isActive()) return;
  if (!PenVisible()) {
    // FillRect's right and bottom are exclusive, so a box from 0 to 10 fills pixels 0..8, one
    // fewer than with an outline.
    if (r - l > 1 && b - t > 1) FillRect({l, t, r - 1, b - 1});
    return;
  }
  const int w = std::max(1, pen.Width);
  ApplyBrush(p);
  ApplyPen(p, false);
  if (w <= 1) {
    // An inside-frame pen is excluded because the run-based outline accepts only solid and dashed
    // styles; at one pixel it takes the plain drawRect below.
    if (r - l >= 2 && b - t >= 2 && pen.Style != PenStyle::InsideFrame) {
      // The fill, then the outline pixel by pixel run: exactly the pixels l..r-1 and t..b-1,
      // the dashes running on around the corners wherever the picture's edges lie.
      p.setPen(Qt::NoPen);
      if (brush.Style != BrushStyle::Clear) p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
      if (DrawThinRectOutline(l, t, r, b)) return;
      // The pen was switched off for the fill and is needed again; the brush goes off instead, so
      // the interior is not painted a second time.
      ApplyPen(p, false);
      p.setBrush(Qt::NoBrush);
    }
    p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
  } else if (pen.Style == PenStyle::InsideFrame) {
    // Moved in by half the pen width, the stroke's outer edge meets the box: with l = 0, r = 20
    // and w = 4 the path runs from 2 to 18 and the stroke covers 0 to 20.
    p.drawRect(QRectF(l + w / 2.0, t + w / 2.0, r - l - w, b - t - w));
  } else {
    // The stroke is centred on the edge pixels, so it reaches outside the box: with l = 0 and w =
    // 3 it covers -1 to 2.
    p.drawRect(QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1));
  }
}

void Canvas::Ellipse(int l, int t, int r, int b) {
  NormalizeBox(l, t, r, b);
  QPainter& p = P();
  if (!p.isActive()) return;
  // Without an outline the fill goes through FillPath, which leaves a clear brush undrawn.
  if (!PenVisible()) {
    QPainterPath path;
    path.addEllipse(QRectF(l, t, r - l - 1, b - t - 1));
    FillPath(path);
    return;
  }
  const int w = std::max(1, pen.Width);
  ApplyBrush(p);
  ApplyPen(p, false);
  if (w <= 1)
    DrawBoxShape(p, Shape::Ellipse, QRect(l, t, r - l - 1, b - t - 1), 0, 0);
  else if (pen.Style == PenStyle::InsideFrame)
    DrawBoxShape(p, Shape::Ellipse, QRectF(l + w / 2.0, t + w / 2.0, r - l - w, b - t - w), 0, 0);
  else
    DrawBoxShape(p, Shape::Ellipse, QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1), 0, 0);
}

void Canvas::RoundRect(int l, int t, int r, int b, int cw, int ch) {
  NormalizeBox(l, t, r, b);
  QPainter& p = P();
  if (!p.isActive()) return;
  // Limited before abs, since the absolute value of the smallest int does not fit in an int. A
  // corner wider than the box is cut to the box, so its radius is at most half the side.
  cw = std::min(std::abs(C(cw)), r - l);
  ch = std::min(std::abs(C(ch)), b - t);
  if (!PenVisible()) {
    QPainterPath path;
    path.addRoundedRect(QRectF(l, t, r - l - 1, b - t - 1), cw / 2.0, ch / 2.0, Qt::AbsoluteSize);
    FillPath(path);
    return;
  }
  const int w = std::max(1, pen.Width);
  ApplyBrush(p);
  ApplyPen(p, false);
  if (w <= 1)
    DrawBoxShape(p, Shape::Round, QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1), cw, ch);
  else if (pen.Style == PenStyle::InsideFrame)
    DrawBoxShape(p, Shape::Round, QRectF(l + w / 2.0, t + w / 2.0, r - l - w, b - t - w), cw, ch);
  else
    DrawBoxShape(p, Shape::Round, QRectF(l + 0.5, t + 0.5, r - l - 1, b - t - 1), cw, ch);
}

void Canvas::Polygon(const QVector<TPoint>& points) {
  if (points.size() < 2) return;
  QPainter& p = P();
  if (!p.isActive()) return;
  // The half-pixel shift belongs to a wide stroke; with a thin or invisible pen the corners stay
  // on whole coordinates.
  const double off = (PenVisible() && pen.Width > 1) ? 0.5 : 0.0;
  QPolygonF poly;
  for (const TPoint& pt : points) poly << QPointF(C(pt.X) + off, C(pt.Y) + off);
  ApplyBrush(p);
  ApplyPen(p, false);
  // The outline is closed back to the first point. Under the odd-even rule, parts covered twice
  // stay empty, such as the middle of a five-pointed star drawn in one stroke.
  p.drawPolygon(poly, Qt::OddEvenFill);
}

// Draws the part of the box's ellipse running counter-clockwise from the ray through (x3, y3) to
// the ray through (x4, y4). The points give directions only and need not lie on the ellipse.
void Canvas::Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4) {
  NormalizeBox(l, t, r, b);
  QPainter& p = P();
  if (!p.isActive() || !PenVisible()) return;
  const double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  // The lower bound keeps a box without width or height from causing a division by zero below.
  const double a = std::max(0.5, (r - l) / 2.0), bb = std::max(0.5, (b - t) / 2.0);
  // Angles of the rays as parameters of the ellipse (what the path's arc takes).
  auto param = [&](int x, int y) {
    // Dividing by the half axes turns the ellipse into a circle, and y is negated because rows
    // count downwards while angles count upwards. In a box of 20 x 10 at the origin, (20, 5) gives
    // 0 degrees and (10, 0) gives 90.
    return qRadiansToDegrees(std::atan2(-(y - cy) / bb, (x - cx) / a));
  };
  const double start = param(x3, y3);
  // A difference that is not positive is raised by full turns: from 90 to 0 degrees gives -90,
  // hence 270. Two rays in the same direction give the whole ellipse.
  double span = param(x4, y4) - start;
  while (span <= 0) span += 360.0;
  if (span > 360.0) span = 360.0;
  if (x3 == x4 && y3 == y4) span = 360.0;
  // Through the centres of the pixels l and r - 1 (and t and b - 1), as Ellipse draws.
  const QRectF box(l + 0.5, t + 0.5, r - l - 1, b - t - 1);
  QPainterPath path;
  // Starts the path on the arc itself; without it, arcTo would add a line from the path's current
  // position.
  path.arcMoveTo(box, start);
  path.arcTo(box, start, span);
  ApplyPen(p, false);
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

// Returns true when the fill is finished and false when the painter has to do it: with a clip, a
// hatched or partly transparent brush, or a pixel format not handled here.
bool Canvas::FastFill(const TRect& r0) {
  if (hasClip_ || !target_) return false;
  const bool solid = brush.Style == BrushStyle::Solid ||
                     (brush.Style == BrushStyle::Pattern && brush.Pattern.isNull());
  const bool pattern = brush.Style == BrushStyle::Pattern && !brush.Pattern.isNull() &&
                       !brush.Pattern.hasAlphaChannel();
  if (!solid && !pattern) return false;
  const bool gray = target_->format() == QImage::Format_Grayscale8;
  if (!gray && !Is32Bit(*target_)) return false;
  // The loops below write to memory without bounds checks, so the rectangle must be cut to the
  // image first.
  const TRect r = r0.Intersected({0, 0, target_->width(), target_->height()});
  // Nothing is visible, which counts as finished and spares the caller the painter.
  if (r.IsEmpty()) return true;
  if (solid) {
    const uint32_t v = NativeValue(*target_, ToQRgb(brush.Color));
    for (int y = r.Top; y < r.Bottom; ++y) {
      uchar* line = target_->scanLine(y);
      if (gray)
        std::memset(line + r.Left, static_cast<int>(v), r.Width());
      else
        std::fill_n(reinterpret_cast<uint32_t*>(line) + r.Left, r.Width(), v);
    }
    return true;
  }
  // One prepared row per pattern row, aligned to the surface's origin, copied into each line.
  const QImage pat = brush.Pattern.convertToFormat(QImage::Format_RGB32);
  const int pw = pat.width(), ph = pat.height();
  const int bpp = gray ? 1 : 4;
  const int width = r.Width();
  std::vector<std::vector<uchar>> rows(static_cast<size_t>(ph));
  for (int py = 0; py < ph; ++py) {
    std::vector<uchar>& row = rows[static_cast<size_t>(py)];
    row.resize(static_cast<size_t>(width) * bpp);
    const auto* prow = reinterpret_cast<const QRgb*>(pat.constScanLine(py));
    for (int i = 0; i < width; ++i) {
      // r.Left is not negative after the cut, so the remainder is a valid column: with a pattern 8
      // wide and Left at 10, the first pixel comes from column 2.
      const QRgb c = prow[(r.Left + i) % pw];
      if (gray)
        row[static_cast<size_t>(i)] = static_cast<uchar>(qGray(c));
      else
        reinterpret_cast<uint32_t*>(row.data())[i] = c | 0xFF000000u;
    }
  }
  // The pattern row depends on the surface's y, not on the distance from the rectangle's top,
  // which keeps the pattern anchored vertically too.
  for (int y = r.Top; y < r.Bottom; ++y)
    std::memcpy(target_->scanLine(y) + static_cast<size_t>(r.Left) * bpp,
                rows[static_cast<size_t>(y % ph)].data(), static_cast<size_t>(width) * bpp);
  return true;
}

// Edges given in reverse are swapped rather than refused; right and bottom are exclusive.
void Canvas::FillRect(const TRect& r0) {
  TRect r = r0;
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
  if (r.IsEmpty() || brush.Style == BrushStyle::Clear) return;
  if (FastFill(r)) return;
  // Only the painter's route needs the limited coordinates, as FastFill cuts the rectangle to the
  // image itself.
  r = {C(r.Left), C(r.Top), C(r.Right), C(r.Bottom)};
  QPainterPath path;
  path.addRect(QRectF(r.Left, r.Top, r.Width(), r.Height()));
  FillPath(path);
}

// Paints a one-pixel border from four strips inside the rectangle, in the brush's colour; the pen
// plays no part.
void Canvas::FrameRect(const TRect& r) {
  if (r.IsEmpty()) return;
  const Brush saved = brush;
  // The strips would vanish with a clear brush and break up with a hatched one, so the style is
  // forced to solid and the caller's brush is put back at the end.
  brush.Style = BrushStyle::Solid;
  FillRect({r.Left, r.Top, r.Right, r.Top + 1});
  FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
  FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
  FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
  brush = saved;
}

void Canvas::TextOut(int x, int y, const QString& text) {
  QPainter& p = P();
  if (!p.isActive() || text.isEmpty()) return;
  const QFont qf = font.ToQFont();
  const QFontMetrics fm(qf);
  // Unless the brush is clear, the text gets a solid box in the brush's colour behind it, as wide
  // as its advance and one line high.
  if (brush.Style != BrushStyle::Clear) {
    const Brush saved = brush;
    brush.Style = BrushStyle::Solid;
    FillRect({x, y, x + fm.horizontalAdvance(text), y + fm.height()});
    brush = saved;
  }
  // Set after the background, because FillRect may go through FillPath, which changes the pen and
  // brush of this same painter.
  p.setFont(qf);
  p.setPen(ToQColor(font.Color));
  p.setBrush(Qt::NoBrush);
  // y is the top of the text, while drawText expects the baseline, hence the added ascent.
  p.drawText(QPoint(x, y + fm.ascent()), text);
}

int Canvas::TextWidth(const QString& text) const {
  return QFontMetrics(font.ToQFont()).horizontalAdvance(text);
}

// The height comes from the font alone, so empty text has a full line's height too.
int Canvas::TextHeight(const QString&) const { return QFontMetrics(font.ToQFont()).height(); }

// Outside the image, or without one, the answer is clNone rather than an error.
TColor Canvas::Pixel(int x, int y) const {
  if (!target_ || x < 0 || y < 0 || x >= target_->width() || y >= target_->height())
    return clNone;
  if (target_->format() == QImage::Format_Grayscale8) {
    const uchar v = target_->constScanLine(y)[x];
    return MakeColor(v, v, v);
  }
  if (Is32Bit(*target_))
    return FromQRgb(reinterpret_cast<const QRgb*>(target_->constScanLine(y))[x]);
  return FromQRgb(target_->pixel(x, y));
}

// Writes to the image directly, so the clip has no effect here; positions outside the image are
// ignored.
void Canvas::SetPixel(int x, int y, TColor c) {
  if (!target_ || x < 0 || y < 0 || x >= target_->width() || y >= target_->height()) return;
  const QRgb rgb = ToQRgb(c);
  if (target_->format() == QImage::Format_Grayscale8)
    target_->scanLine(y)[x] = static_cast<uchar>(qGray(rgb));
  else if (Is32Bit(*target_))
    reinterpret_cast<QRgb*>(target_->scanLine(y))[x] = rgb;
  else
    target_->setPixel(x, y, rgb);
}

void Canvas::CopyRect(const TRect& dest, const QImage& src, const TRect& srcRect) {
  if (dest.IsEmpty() || srcRect.IsEmpty() || src.isNull()) return;
  QPainter& p = P();
  if (!p.isActive()) return;
  // Source mode replaces the destination pixels, alpha included, instead of blending. It must be
  // undone below, since later shapes use the same painter. A size difference is scaled without
  // smoothing, as P() set the hints.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()), src,
              QRectF(srcRect.Left, srcRect.Top, srcRect.Width(), srcRect.Height()));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// A null image has no width or height and is turned away by CopyRect.
void Canvas::Draw(int x, int y, const QImage& src) {
  CopyRect({x, y, x + src.width(), y + src.height()}, src, {0, 0, src.width(), src.height()});
}

// Replaces the earlier clip. An empty rectangle still sets hasClip_, with an empty path: ClipRect
// then reports an empty area, whereas ClearClip opens the whole surface.
void Canvas::SetClipRect(const TRect& r) {
  QPainterPath path;
  if (!r.IsEmpty()) path.addRect(QRectF(r.Left, r.Top, r.Width(), r.Height()));
  clip_ = path;
  hasClip_ = true;
}

void Canvas::SetClipEllipse(const TRect& r) {
  QPainterPath path;
  if (!r.IsEmpty()) path.addEllipse(QRectF(r.Left, r.Top, r.Width(), r.Height()));
  clip_ = path;
  hasClip_ = true;
}

// w and h are full corner sizes like those of RoundRect; their signs are ignored and halves are
// used as radii.
void Canvas::SetClipRoundRect(const TRect& r, int w, int h) {
  QPainterPath path;
  if (!r.IsEmpty())
    path.addRoundedRect(QRectF(r.Left, r.Top, r.Width(), r.Height()), std::abs(w) / 2.0,
                        std::abs(h) / 2.0, Qt::AbsoluteSize);
  clip_ = path;
  hasClip_ = true;
}

void Canvas::SetClipPolygon(const QVector<TPoint>& points) {
  QPolygonF poly;
  for (const TPoint& pt : points) poly << QPointF(pt.X, pt.Y);
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  // Fewer than three points enclose no area, so the path stays empty while the clip is still
  // switched on.
  if (poly.size() >= 3) path.addPolygon(poly);
  path.closeSubpath();
  clip_ = path;
  hasClip_ = true;
}

void Canvas::ClearClip() {
  hasClip_ = false;
  clip_ = QPainterPath();
}

// Flag and path are put back as a pair, so a saved state without a clip switches clipping off
// again.
void Canvas::RestoreClip(const ClipState& s) {
  hasClip_ = s.has;
  clip_ = s.path;
}

// Gives the bounding box of the clip, cut to the surface; for an ellipse it therefore includes
// corners that are not drawn to. Rounding goes outwards, so bounds of 2.5 to 7.5 become 2 to 8 and
// partly covered pixels are kept.
TRect Canvas::ClipRect() const {
  const TRect all{0, 0, Width(), Height()};
  if (!hasClip_) return all;
  const QRectF b = clip_.boundingRect();
  const TRect r{static_cast<int>(std::floor(b.left())), static_cast<int>(std::floor(b.top())),
                static_cast<int>(std::ceil(b.right())), static_cast<int>(std::ceil(b.bottom()))};
  return r.Intersected(all);
}

}  // namespace canvas
