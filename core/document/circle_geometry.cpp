/*
 * Converts between canvas points and polar coordinates, draws arcs, and builds and fills the
 * outlines of the disc and the business card. DrawArc takes both of its end points from
 * PolarToPoint, and PointToPolar goes the other way. EllipseArea and BusinessCardArea answer
 * painter paths through pixel centres, which FillArea paints by narrowing the clip region. Nothing
 * is kept between calls.
 */
#include "core/document/circle_geometry.h"

#include <cmath>
#include <numbers>

#include "platform/base/delphi_math.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// The box through the centres of the outline's pixels, as the canvas draws box shapes.
QRectF OutlineBox(const TRect& r) {
  const int l = std::min(r.Left, r.Right), rr = std::max(r.Left, r.Right);
  const int t = std::min(r.Top, r.Bottom), b = std::max(r.Top, r.Bottom);
  // A rectangle from 0 to 10 covers pixels 0 to 9, whose centres run from 0.5 to 9.5, so the width
  // is 10 - 0 - 1 = 9. An empty rectangle gives width 0, not -1.
  return QRectF(l + 0.5, t + 0.5, std::max(0, rr - l - 1), std::max(0, b - t - 1));
}

}  // namespace

void PolarToPoint(const TPoint& centre, TPoint& p, double radius, double angle) {
  if (!std::isfinite(radius) || !std::isfinite(angle)) {
    p = centre;
    return;
  }
  // Whole turns are taken off first, so large angles keep their precision.
  const double a = std::fmod(angle, 360.0) * kDegree;
  p.X = qmath::RoundHalfEven(centre.X + radius * std::cos(a));
  p.Y = qmath::RoundHalfEven(centre.Y - radius * std::sin(a));
}

void PointToPolar(const TPoint& p, const TPoint& centre, int& radius, int& angle) {
  const double dx = static_cast<double>(p.X) - centre.X;
  const double dy = static_cast<double>(centre.Y) - p.Y;  // upwards is positive
  radius = qmath::RoundHalfEven(std::hypot(dx, dy));
  int a;
  if (dx == 0.0) {
    if (dy == 0.0) {
      radius = 0;
      angle = 0;
      return;
    }
    a = dy > 0 ? 90 : -90;
  } else {
    a = qmath::RoundHalfEven(std::atan(dy / dx) / kDegree);
    // The arctangent covers only the right half, so points on the left are turned by half a
    // circle: dx = -1, dy = 1 gives -45 + 180 = 135. Lower right gives -45, which becomes 315
    // below.
    if (dx < 0) a += 180;
  }
  a %= 360;
  if (a < 0) a += 360;
  angle = a;
}

void DrawArc(canvas::Canvas& canvas, const TPoint& centre, int radius, int angle1, int angle2) {
  TPoint p1, p2;
  PolarToPoint(centre, p1, radius, angle1);
  PolarToPoint(centre, p2, radius, angle2);
  canvas.Arc(centre.X - radius, centre.Y - radius, centre.X + radius, centre.Y + radius, p1.X, p1.Y,
             p2.X, p2.Y);
  canvas.MoveTo(p2.X, p2.Y);
}

TRect CentredHoleRect(const TRect& rect, int zoom, double diameterInches) {
  const int side = std::max(0, InchesToPixels(0, zoom * diameterInches / 100.0));
  const int left = rect.Left + (rect.Width() - side) / 2;
  const int top = rect.Top + (rect.Height() - side) / 2;
  return {left, top, left + side, top + side};
}

QPainterPath EllipseArea(const TRect& r) {
  QPainterPath path;
  path.addEllipse(OutlineBox(r));
  return path;
}

QPainterPath BusinessCardArea(const TRect& r, bool rounded, int radius) {
  QPainterPath path;
  if (rounded) {
    const QRectF box = OutlineBox(r);
    // The radius argument is the corner's full size, so Qt gets half of it. Capping it at the
    // shorter side keeps opposite corners from overlapping.
    const double c = std::min<double>(std::abs(radius), std::min(box.width(), box.height()));
    path.addRoundedRect(box, c / 2.0, c / 2.0, Qt::AbsoluteSize);
    return path;
  }
  // The disc of the card's width, cut by the card's top and bottom edges.
  const int w = r.Width();
  // Centres the disc on the card's height: width 340 and height 200 put its top 70 above the card.
  const int top = r.Top - (w - r.Height()) / 2;
  path.addEllipse(OutlineBox({r.Left, top, r.Right, top + w}));
  QPainterPath box;
  box.addRect(OutlineBox(r));
  return path.intersected(box);
}

void FillArea(canvas::Canvas& canvas, const QPainterPath& area) {
  const canvas::Canvas::ClipState saved = canvas.SaveClip();
  // The shape is applied as a clip, so the rectangle below only has to cover its bounds.
  canvas.RestoreClip({true, saved.has ? saved.path.intersected(area) : area});
  const QRectF b = area.boundingRect();
  canvas.FillRect({static_cast<int>(std::floor(b.left())), static_cast<int>(std::floor(b.top())),
                   static_cast<int>(std::ceil(b.right())) + 1,
                   static_cast<int>(std::ceil(b.bottom())) + 1});
  canvas.RestoreClip(saved);
}
