#pragma once
// Shape objects: one vector figure in the object's box (rectangle, rounded rectangle, circle,
// ellipse, diamond, star, regular polygon or one of eight lines) with a frame pen and a fill
// that is a solid colour, a hatch, nothing, or a two-colour gradient clipped to the figure.
// A shape renders into an off-screen picture of its canvas rectangle and goes through the
// common object composition (shadow, transparency, side mask).
#include <QByteArray>
#include <QImage>
#include <QVector>
#include <cstdint>

#include "core/objects/cd_object.h"
#include "core/common/globals.h"

// The figures, in the order of the editors' lists (the stored FShapeType).
enum TShapeType : uint8_t {
  stRectangle = 0,
  stRoundRect = 1,
  stCircle = 2,
  stEllipse = 3,
  stDiamond = 4,
  stStar = 5,
  stPolygon = 6,
  stLineTop = 7,
  stLineCenterHoriz = 8,
  stLineBottom = 9,
  stLineLeft = 10,
  stLineCenterVert = 11,
  stLineRight = 12,
  stLineForwardDiagonal = 13,
  stLineBackwardDiagonal = 14,
};
constexpr int kShapeTypeCount = 15;
// Figures below this one are closed (they have a fill); the rest are lines.
constexpr int kFirstLineShape = stLineTop;

// FBrushStyle 0..7 are the canvas's brush styles (solid, clear and the six hatches); 8 is the
// gradient fill.
constexpr uint8_t kGradientBrushStyle = 8;

// Bounds that keep stored values harmless: star points and polygon corners (the editors offer
// 4..20), pen widths in design pixels (the editors offer 1..100), corner rounding in percent,
// and the gradient style numbers a shape can use.
constexpr int kMinShapeSides = 3;
constexpr int kMaxShapeSides = 100;
constexpr int kMaxShapePenWidth = 1000;
constexpr int kMaxShapeRounded = 100;
constexpr int kMinShapeGradType = 1;
constexpr int kMaxShapeGradType = 23;
// The frame widths the editors offer.
constexpr int kMinEditedPenWidth = 1;
constexpr int kMaxEditedPenWidth = 100;

class TCDShape : public TCDObject {
 public:
  // Defaults: a rectangle, inside-frame black pen 3 pixels wide, solid white brush, rounding
  // 30 %, gradient style 1 to black, 5 sides; bounds (0, 0, 100, 50).
  explicit TCDShape(TCDSide* side);

  // Only from another shape: its side and bounds, then all ten shape fields. Any other source
  // changes nothing.
  void Assign(const TCDObject& source) override;
  // Renders the figure into a picture of the canvas rectangle and composes it onto the canvas
  // (key colour $FEFEFE, shadow, transparency, side mask). A figure number above 14 draws
  // nothing.
  void Draw(canvas::Canvas& canvas, int zoom) override;
  TObjectTypeTag TypeTag() const override { return otShape; }
  // The record: the common part, then Byte figure, Byte pen style, Int32 pen colour, Int32
  // pen width, Byte brush style, Int32 brush colour, Int32 rounding, Byte gradient style,
  // Int32 second colour, Int32 sides. Records before version 4 have no sides (the shape keeps
  // its own) and the figure numbers of the time. A pen width read is kept within
  // 0..kMaxShapePenWidth and a side count within kMinShapeSides..kMaxShapeSides; the other
  // values are kept as stored and brought into range where they are drawn. A record that ends
  // early throws TStreamError.
  void SaveToStream(TStreamWriter& writer) override;
  void LoadFromStream(TStreamReader& reader) override;

  // The setters tell the label when a value changes (NotifyDrawing).
  void SetShapeType(uint8_t value) { SetNotifying(FShapeType, value); }
  // Stores the value kept within kMinShapeSides..kMaxShapeSides.
  void SetSides(int value) { SetNotifying(FSides, BoundedSides(value)); }

  // The setters the editors change a shape through; each keeps its value within the range the
  // editors offer (reading a design keeps the stored values, see LoadFromStream).
  // Frame width in design pixels, kMinEditedPenWidth..kMaxEditedPenWidth.
  void SetPenWidth(int value);
  // Frame pen style; a number beyond the canvas's pen styles gives the inside frame.
  void SetPenStyle(canvas::PenStyle value);
  // The frame without a pen (clear) or with the inside-frame pen.
  void SetPenClear(bool clear);
  bool PenClear() const { return FPenStyle == static_cast<uint8_t>(canvas::PenStyle::Clear); }
  void SetPenColor(TColor value) { SetNotifying(FPenColor, value); }
  // Fill style 0..kGradientBrushStyle.
  void SetBrushStyle(int value);
  void SetBrushColor(TColor value) { SetNotifying(FBrushColor, value); }
  // Gradient style kMinShapeGradType..kMaxShapeGradType.
  void SetGradType(int value);
  void SetSecondColor(TColor value) { SetNotifying(FSecondColor, value); }
  // Corner rounding in percent, 0..kMaxShapeRounded.
  void SetRounded(int value);
  // The slider's value: the number of sides of a star or polygon, else the rounding.
  int SliderValue() const { return HasSides() ? FSides : FRounded; }
  void SetSliderValue(int value);
  // A star or a polygon (the figures that count sides).
  bool HasSides() const { return FShapeType == stStar || FShapeType == stPolygon; }

  // Draws the figure (fill, gradient, frame) into picture, whose top-left pixel is the pixel
  // (offset.X, offset.Y) of the object's zoomed box of width x height canvas pixels; pixels of
  // the picture outside the box are left as they are. zoom scales the pen.
  void RenderFigure(QImage& picture, TPoint offset, int width, int height, int zoom) const;

  // The values Draw uses: the stored ones, brought into their ranges (unknown pen styles give
  // the inside frame, unknown brush styles the solid brush, unknown gradient styles style 1).
  canvas::PenStyle DrawnPenStyle() const;
  uint8_t DrawnBrushStyle() const;  // 0..8
  int DrawnPenWidth() const { return BoundedPenWidth(FPenWidth); }
  int DrawnRounded() const;
  int DrawnGradType() const;
  int DrawnSides() const { return BoundedSides(FSides); }

  static int BoundedSides(int value);
  static int BoundedPenWidth(int value);

  // n corners on the ellipse inscribed in rect: the first at the top (90 degrees), or half a
  // step further counter-clockwise with halfStep, then every 360 / n degrees
  // counter-clockwise; each corner rounded half to even. n is kept within
  // kMinShapeSides..kMaxShapeSides except that 4 (the diamond) is always allowed.
  static void MakePolygonPoints(QVector<TPoint>& points, int n, const TRect& rect, bool halfStep);
  // 2 n points of a star, alternating outer and inner corners; the inner corners lie on the
  // ellipse of rect shrunk by round(width / (n - 1)) left and right and round(height / (n - 1))
  // at the top and bottom. n is kept within kMinShapeSides..kMaxShapeSides.
  static void MakeStarPoints(QVector<TPoint>& points, int n, const TRect& rect);
  // Stretches points made in a box whose top-left corner is (0, 0) so that they fill rect:
  // horizontally about rect's centre until the rightmost point reaches the right edge,
  // vertically from 0 until the lowest point reaches the height, then down by rect's top. A
  // direction without a point beyond the centre (or below 0) is not stretched.
  static void FitPointsToRect(QVector<TPoint>& points, const TRect& rect);

  uint8_t FShapeType = stRectangle;
  uint8_t FPenStyle = static_cast<uint8_t>(canvas::PenStyle::InsideFrame);
  TColor FPenColor = canvas::clBlack;
  int32_t FPenWidth = 3;
  uint8_t FBrushStyle = 0;
  TColor FBrushColor = canvas::clWhite;
  int32_t FRounded = 30;
  uint8_t FGradType = 1;
  TColor FSecondColor = canvas::clBlack;
  int32_t FSides = 5;

 private:
  // The key of the last drawing that kept nothing (a plain shape's figure is kept when drawn
  // twice alike).
  QByteArray FSeenKey;
  bool FSeenRefused = false;  // its figure depends on the canvas under it (never kept)
};
