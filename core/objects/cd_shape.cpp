#include "core/objects/cd_shape.h"

#include "core/document/cd_label.h"
#include "core/stream/stream_io.h"

#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "core/document/cd_side.h"
#include "core/stream/document_stream.h"
#include "core/drawing/gradient.h"
#include "core/drawing/object_compositing.h"
#include "platform/base/delphi_math.h"

namespace {

using qmath::RoundHalfEven;

int ClampToInt(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

// Cosine and sine of an angle in degrees, exact where they are 0 (multiples of 90 degrees
// would otherwise leave a remainder of about 1e-16 that tips a corner over a rounding edge).
void CosSin(double degrees, double& c, double& s) {
  const double rad = degrees * std::numbers::pi / 180.0;
  c = std::cos(rad);
  s = std::sin(rad);
  constexpr double kZero = 1e-12;
  if (std::fabs(c) < kZero) {
    c = 0.0;
    s = s < 0 ? -1.0 : 1.0;
  } else if (std::fabs(s) < kZero) {
    s = 0.0;
    c = c < 0 ? -1.0 : 1.0;
  }
}

QVector<TPoint> Shifted(const QVector<TPoint>& points, TPoint by) {
  QVector<TPoint> out;
  out.reserve(points.size());
  for (const TPoint& p : points)
    out.push_back({ClampToInt(int64_t{p.X} - by.X), ClampToInt(int64_t{p.Y} - by.Y)});
  return out;
}

TRect Shifted(const TRect& r, TPoint by) {
  return {ClampToInt(int64_t{r.Left} - by.X), ClampToInt(int64_t{r.Top} - by.Y),
          ClampToInt(int64_t{r.Right} - by.X), ClampToInt(int64_t{r.Bottom} - by.Y)};
}

QRectF ToQRectF(const TRect& r) {
  return QRectF(r.Left, r.Top, static_cast<double>(r.Right) - r.Left,
                static_cast<double>(r.Bottom) - r.Top);
}

// The largest square centred in the box.
TRect CentredSquare(const TRect& b) {
  const int side = std::min(b.Width(), b.Height());
  const int left = b.Left + (b.Width() - side) / 2;
  const int top = b.Top + (b.Height() - side) / 2;
  return {left, top, left + side, top + side};
}

}  // namespace

TCDShape::TCDShape(TCDSide* side) : TCDObject(side) { FBounds = {0, 0, 100, 50}; }

void TCDShape::Assign(const TCDObject& source) {
  const auto* shape = dynamic_cast<const TCDShape*>(&source);
  if (shape == nullptr) return;
  TCDObject::Assign(source);
  FShapeType = shape->FShapeType;
  FPenStyle = shape->FPenStyle;
  FPenColor = shape->FPenColor;
  FPenWidth = shape->FPenWidth;
  FBrushStyle = shape->FBrushStyle;
  FBrushColor = shape->FBrushColor;
  FRounded = shape->FRounded;
  FGradType = shape->FGradType;
  FSecondColor = shape->FSecondColor;
  FSides = shape->FSides;
}

void TCDShape::SetPenWidth(int value) {
  SetNotifying(FPenWidth, std::clamp(value, kMinEditedPenWidth, kMaxEditedPenWidth));
}

void TCDShape::SetPenStyle(canvas::PenStyle value) {
  SetNotifying(FPenStyle, static_cast<uint8_t>(value) <= static_cast<uint8_t>(canvas::PenStyle::InsideFrame)
                             ? static_cast<uint8_t>(value)
                             : static_cast<uint8_t>(canvas::PenStyle::InsideFrame));
}

void TCDShape::SetPenClear(bool clear) {
  SetPenStyle(clear ? canvas::PenStyle::Clear : canvas::PenStyle::InsideFrame);
}

void TCDShape::SetBrushStyle(int value) {
  SetNotifying(FBrushStyle, std::clamp(value, 0, int{kGradientBrushStyle}));
}

void TCDShape::SetGradType(int value) {
  SetNotifying(FGradType, std::clamp(value, kMinShapeGradType, kMaxShapeGradType));
}

void TCDShape::SetRounded(int value) { SetNotifying(FRounded, std::clamp(value, 0, kMaxShapeRounded)); }

void TCDShape::SetSliderValue(int value) {
  if (HasSides())
    SetSides(value);
  else
    SetRounded(value);
}

int TCDShape::BoundedSides(int value) { return std::clamp(value, kMinShapeSides, kMaxShapeSides); }

int TCDShape::BoundedPenWidth(int value) { return std::clamp(value, 0, kMaxShapePenWidth); }

canvas::PenStyle TCDShape::DrawnPenStyle() const {
  if (FPenStyle <= static_cast<uint8_t>(canvas::PenStyle::InsideFrame))
    return static_cast<canvas::PenStyle>(FPenStyle);
  return canvas::PenStyle::InsideFrame;
}

uint8_t TCDShape::DrawnBrushStyle() const {
  return FBrushStyle <= kGradientBrushStyle ? FBrushStyle : uint8_t{0};
}

int TCDShape::DrawnRounded() const { return std::clamp(FRounded, 0, kMaxShapeRounded); }

int TCDShape::DrawnGradType() const {
  return (FGradType >= kMinShapeGradType && FGradType <= kMaxShapeGradType) ? FGradType
                                                                             : kMinShapeGradType;
}

void TCDShape::MakePolygonPoints(QVector<TPoint>& points, int n, const TRect& rect,
                                 bool halfStep) {
  n = BoundedSides(n);
  points.clear();
  points.reserve(n);
  const double c = (static_cast<double>(rect.Right) - rect.Left) / 2.0;
  const double d = (static_cast<double>(rect.Bottom) - rect.Top) / 2.0;
  const double step = 360.0 / n;
  double t = halfStep ? 90.0 + step / 2.0 : 90.0;
  for (int i = 0; i < n; ++i) {
    double cosT = 0.0, sinT = 0.0;
    CosSin(t, cosT, sinT);
    // Where the ray at angle t from the centre meets the ellipse with half axes c and d.
    const double denom = std::sqrt(d * d * cosT * cosT + c * c * sinT * sinT);
    const double radius = denom > 0.0 ? std::fabs(c * d) / denom : 0.0;
    const double x = radius * cosT;
    const double y = radius * sinT;
    points.push_back({RoundHalfEven(rect.Left + c + x), RoundHalfEven(rect.Top + d - y)});
    t += step;
    if (t > 360.0) t -= 360.0;
  }
}

void TCDShape::MakeStarPoints(QVector<TPoint>& points, int n, const TRect& rect) {
  n = BoundedSides(n);
  QVector<TPoint> outer, inner;
  MakePolygonPoints(outer, n, rect, false);
  const int sx = RoundHalfEven((static_cast<double>(rect.Right) - rect.Left) / (n - 1));
  const int sy = RoundHalfEven((static_cast<double>(rect.Bottom) - rect.Top) / (n - 1));
  const TRect innerRect{ClampToInt(int64_t{rect.Left} + sx), ClampToInt(int64_t{rect.Top} + sy),
                        ClampToInt(int64_t{rect.Right} - sx),
                        ClampToInt(int64_t{rect.Bottom} - sy)};
  MakePolygonPoints(inner, n, innerRect, true);
  points.clear();
  points.reserve(2 * n);
  for (int i = 0; i < n; ++i) {
    points.push_back(outer[i]);
    points.push_back(inner[i]);
  }
}

void TCDShape::FitPointsToRect(QVector<TPoint>& points, const TRect& rect) {
  const int64_t w = int64_t{rect.Right} - rect.Left;
  const int64_t h = int64_t{rect.Bottom} - rect.Top;
  const int64_t half = w / 2;
  const int64_t cx = rect.Left + half;
  int64_t mx = 0, my = 0;
  for (const TPoint& p : points) {
    mx = std::max<int64_t>(mx, p.X);
    my = std::max<int64_t>(my, p.Y);
  }
  // Without a point right of the centre (or below 0) there is nothing to stretch by.
  const int64_t spanX = mx - rect.Left - half;
  const double sx = spanX > 0 ? static_cast<double>(w - half) / static_cast<double>(spanX) : 1.0;
  const double sy = my > 0 ? static_cast<double>(h) / static_cast<double>(my) : 1.0;
  for (TPoint& p : points) {
    p.X = ClampToInt(cx + qmath::RoundHalfEven64(static_cast<double>(p.X - cx) * sx));
    p.Y = ClampToInt(qmath::RoundHalfEven64(static_cast<double>(p.Y) * sy) + rect.Top);
  }
}

void TCDShape::RenderFigure(QImage& picture, TPoint offset, int width, int height,
                            int zoom) const {
  if (FShapeType >= kShapeTypeCount || picture.isNull() || width <= 0 || height <= 0) return;
  const canvas::PenStyle penStyle = DrawnPenStyle();
  const bool penVisible = penStyle != canvas::PenStyle::Clear;
  const int penWidth = DrawnPenWidth();
  const int w = RoundHalfEven(penWidth * static_cast<double>(zoom) / 100.0);  // drawn width
  const int p = RoundHalfEven(penWidth * static_cast<double>(zoom) / 200.0);  // half of it
  const uint8_t brushStyle = DrawnBrushStyle();
  const bool closed = FShapeType < kFirstLineShape;
  const bool gradient = closed && brushStyle == kGradientBrushStyle;

  TRect box{0, 0, width, height};
  if (FShapeType == stCircle) box = CentredSquare(box);
  const int rounding =
      RoundHalfEven(DrawnRounded() * static_cast<double>(std::min(width, height)) / 100.0);

  // The corners of the diamond, star and polygon, fitted to the box less half the pen.
  QVector<TPoint> corners;
  if (FShapeType == stDiamond || FShapeType == stStar || FShapeType == stPolygon) {
    if (FShapeType == stDiamond)
      MakePolygonPoints(corners, 4, box, false);
    else if (FShapeType == stStar)
      MakeStarPoints(corners, DrawnSides(), box);
    else
      MakePolygonPoints(corners, DrawnSides(), box, false);
    FitPointsToRect(corners, penVisible ? box.Inflate(-p, -p) : box);
    corners = Shifted(corners, offset);
  }

  if (gradient) {
    QPainterPath region;
    bool clipped = true;
    switch (FShapeType) {
      case stRoundRect: {
        TRect inner = box;
        int corner = rounding;
        if (penVisible) {
          inner = box.Inflate(-p, -p);
          corner = std::max(0, rounding - w);
        }
        if (!inner.IsEmpty())
          region.addRoundedRect(ToQRectF(Shifted(inner, offset)), corner / 2.0, corner / 2.0,
                                Qt::AbsoluteSize);
        break;
      }
      case stCircle:
      case stEllipse:
        region.addEllipse(ToQRectF(Shifted(box, offset)));
        break;
      case stDiamond:
      case stStar:
      case stPolygon: {
        QPolygonF poly;
        for (const TPoint& c : corners) poly << QPointF(c.X, c.Y);
        region.setFillRule(Qt::WindingFill);
        region.addPolygon(poly);
        region.closeSubpath();
        break;
      }
      default: clipped = false; break;
    }
    const TRect at = Shifted(box, offset);
    const QRect rect(at.Left, at.Top, std::max(0, at.Width()), std::max(0, at.Height()));
    DrawGradientInRegion(picture, rect, DrawnGradType(), FBrushColor, FSecondColor,
                         clipped ? &region : nullptr);
  }

  canvas::Canvas cv(&picture);
  cv.pen.Color = FPenColor;
  cv.pen.Style = penStyle;
  cv.pen.Width = w;
  cv.brush.Color = FBrushColor;
  cv.brush.Style = (gradient || !closed) ? canvas::BrushStyle::Clear
                                         : static_cast<canvas::BrushStyle>(brushStyle);

  const TRect at = Shifted(box, offset);
  const auto hLine = [&](int y) {
    cv.MoveTo(at.Left, ClampToInt(int64_t{y} - offset.Y));
    cv.LineTo(at.Right, ClampToInt(int64_t{y} - offset.Y));
  };
  const auto vLine = [&](int x) {
    cv.MoveTo(ClampToInt(int64_t{x} - offset.X), at.Top);
    cv.LineTo(ClampToInt(int64_t{x} - offset.X), at.Bottom);
  };
  const int halfPen = RoundHalfEven(w / 2.0);
  switch (FShapeType) {
    case stRectangle: cv.Rectangle(at); break;
    case stRoundRect:
      cv.RoundRect(at.Left, at.Top, at.Right, at.Bottom, rounding, rounding);
      break;
    case stCircle:
    case stEllipse: cv.Ellipse(at); break;
    case stDiamond:
    case stStar:
    case stPolygon: cv.Polygon(corners); break;
    case stLineTop: hLine(halfPen); break;
    case stLineCenterHoriz: hLine(RoundHalfEven((height - w / 2.0) / 2.0)); break;
    case stLineBottom: hLine(height - halfPen); break;
    case stLineLeft: vLine(halfPen); break;
    case stLineCenterVert: vLine(RoundHalfEven((width - w / 2.0) / 2.0)); break;
    case stLineRight: vLine(width - halfPen); break;
    case stLineForwardDiagonal:
      cv.MoveTo(at.Right, at.Top);
      cv.LineTo(at.Left, at.Bottom);
      break;
    case stLineBackwardDiagonal:
      cv.MoveTo(at.Left, at.Top);
      cv.LineTo(at.Right, at.Bottom);
      break;
    default: break;
  }
  cv.Release();
}

namespace {

// The bytes of the bounds at the start of an object's record.
constexpr qsizetype kBoundsRecordSize = 16;

// Puts the figure's own pixels (opaque in `figure`) over the picture.
void OverlayFigure(QImage& picture, const QImage& figure) {
  const int w = std::min(picture.width(), figure.width());
  const int h = std::min(picture.height(), figure.height());
  for (int y = 0; y < h; ++y) {
    const QRgb* f = reinterpret_cast<const QRgb*>(figure.constScanLine(y));
    QRgb* p = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < w; ++x)
      if (f[x] >> 24) p[x] = f[x];
  }
}

}  // namespace

void TCDShape::Draw(canvas::Canvas& canvas, int zoom) {
  if (FShapeType >= kShapeTypeCount || FSide == nullptr) return;
  QImage* target = canvas.Target();
  if (target == nullptr || target->isNull()) return;
  const TRect r = GetCanvasRect();
  const int64_t width = int64_t{r.Right} - r.Left;
  const int64_t height = int64_t{r.Bottom} - r.Top;
  if (width <= 0 || height <= 0) return;

  // Only the part of the box that can reach the canvas is rendered: the canvas itself and,
  // with a shadow, the places whose shadow falls on it.
  int64_t dx = 0, dy = 0;
  if (FShadow.Active) {
    dx = std::llabs(core::ZoomedShadowOffset(FShadow.OffsetX, zoom));
    dy = std::llabs(core::ZoomedShadowOffset(FShadow.OffsetY, zoom));
  }
  const TRect reach{ClampToInt(-dx), ClampToInt(-dy), ClampToInt(target->width() + dx),
                    ClampToInt(target->height() + dy)};
  TRect part = r.Intersected(reach);
  if (part.IsEmpty()) return;
  // Hatches are aligned to the picture's origin: keep it on the box's 8-pixel grid.
  part.Left = ClampToInt(int64_t{r.Left} + (int64_t{part.Left} - r.Left) / 8 * 8);
  part.Top = ClampToInt(int64_t{r.Top} + (int64_t{part.Top} - r.Top) / 8 * 8);

  // A shape with a shadow or transparency starts from the key colour (its empty pixels);
  // otherwise it is drawn straight over the canvas under it.
  const bool onKey = FTransparency > 0 || FShadow.Active;
  const TPoint offset{ClampToInt(int64_t{part.Left} - r.Left), ClampToInt(int64_t{part.Top} - r.Top)};
  const int boxWidth = static_cast<int>(std::min<int64_t>(width, std::numeric_limits<int>::max()));
  const int boxHeight = static_cast<int>(std::min<int64_t>(height, std::numeric_limits<int>::max()));
  const auto render = [&](QImage& picture) { RenderFigure(picture, offset, boxWidth, boxHeight, zoom); };
  const auto keyFilled = [&](QRgb rgb) {
    QImage picture(part.Width(), part.Height(), QImage::Format_RGB32);
    picture.fill(rgb | 0xFF000000u);
    return picture;
  };

  // The figure depends on nothing but the shape's fields, the box's size, the zoom and the part
  // of the box rendered, so the design view keeps it between redraws (output never does): a
  // moved shape, or one loaded back by undo, finds it again. Kept on the key colour (a shape
  // with a shadow or transparency), or as its own pixels alone (opaque in an ARGB32 picture).
  const bool printing = FSide->FLabel != nullptr && FSide->FLabel->FPrinting;
  QByteArray key;
  if (!printing && core::TObjectPictureCache::Enabled()) {
    TStreamWriter record;
    SaveToStream(record);
    const int32_t place[] = {zoom, onKey, boxWidth, boxHeight, offset.X, offset.Y,
                             part.Width(), part.Height()};
    key = QByteArrayLiteral("shape");
    key.append(reinterpret_cast<const char*>(place), sizeof place);
    key.append(record.Data().mid(kBoundsRecordSize));  // everything but where the shape is
  }
  const std::optional<core::TObjectPictureCache::TKept> found =
      key.isEmpty() ? std::nullopt : core::TObjectPictureCache::Find(key);
  const QImage* kept = found ? &found->picture : nullptr;

  QImage picture;
  if (!onKey && printing && FShapeType == stRectangle) {
    // Output draws a rectangle straight over the canvas in strips of rows on the box's 8-pixel
    // grid, so that no copy of the canvas under a large box (a part's background) is held. Its
    // edges lie on whole pixels, so the strips are the rows of the rectangle drawn at once
    // (slanted and curved edges may step a pixel apart where a strip starts).
    const int stripRows =
        static_cast<int>(std::max<int64_t>(32, (int64_t{1} << 18) / part.Width() / 32 * 32));
    for (int top = part.Top; top < part.Bottom;) {
      const TRect strip{part.Left, top, part.Right,
                        ClampToInt(std::min<int64_t>(part.Bottom, int64_t{top} + stripRows))};
      picture = target->copy(strip.ToQRect()).convertToFormat(QImage::Format_RGB32);
      RenderFigure(picture, {offset.X, ClampToInt(int64_t{offset.Y} + top - part.Top)}, boxWidth,
                   boxHeight, zoom);
      core::ComposeObject(*target, FSide->FMask, picture, strip, zoom, core::kObjectKeyColor,
                          FShadow, FTransparency, core::KeyPixels::ShowBackground);
      top = strip.Bottom;
    }
    return;
  }
  if (onKey) {
    if (kept) {
      picture = *kept;
    } else {
      picture = keyFilled(canvas::ToQRgb(core::kObjectKeyColor));
      render(picture);
      if (!key.isEmpty()) core::TObjectPictureCache::Store(key, picture);
    }
  } else {
    // A kept figure goes straight onto the canvas, its own pixels where the side mask lets them.
    if (kept && kept->width() == part.Width() && kept->height() == part.Height() &&
        core::OverlayOwnPixels(*target, FSide->FMask, *kept, part.Left, part.Top))
      return;
    picture = target->copy(part.ToQRect()).convertToFormat(QImage::Format_RGB32);
    if (kept) {
      OverlayFigure(picture, *kept);
    } else if (!key.isEmpty() && key == FSeenKey && !FSeenRefused &&
               int64_t{part.Width()} * part.Height() * 4 <=
                   core::TObjectPictureCache::kMaxPictureBytes) {
      // Drawn the same way a second time (not a step of a resize): the figure is worth keeping.
      // Rendered on two backgrounds, a pixel that both give alike is the figure's own; one that
      // gives each background back is the canvas. Any other pixel would depend on what lies
      // under the shape: such a figure is not kept.
      QImage light = keyFilled(0xFFFFFF), dark = keyFilled(0x000000);
      render(light);
      render(dark);
      QImage figure(part.Width(), part.Height(), QImage::Format_ARGB32);
      bool own = !figure.isNull();
      for (int y = 0; own && y < figure.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(light.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(dark.constScanLine(y));
        QRgb* f = reinterpret_cast<QRgb*>(figure.scanLine(y));
        for (int x = 0; x < figure.width(); ++x) {
          const QRgb pa = a[x] & 0xFFFFFFu, pb = b[x] & 0xFFFFFFu;
          if (pa == pb) f[x] = 0xFF000000u | pa;
          else if (pa == 0xFFFFFFu && pb == 0) f[x] = 0;
          else { own = false; break; }
        }
      }
      if (own) {
        core::TObjectPictureCache::Store(key, figure);
        OverlayFigure(picture, figure);
      } else {
        render(picture);
        FSeenRefused = true;  // not tried again while the shape draws the same way
      }
    } else {
      render(picture);
      if (key != FSeenKey) {
        FSeenKey = key;
        FSeenRefused = false;
      }
    }
  }
  core::ComposeObject(*target, FSide->FMask, picture, part, zoom, core::kObjectKeyColor, FShadow,
                      FTransparency, core::KeyPixels::ShowBackground);
}
