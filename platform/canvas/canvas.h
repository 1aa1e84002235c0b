#pragma once
// A drawing surface with the semantics of the classic Windows drawing calls, over QPainter on a
// QImage. Nothing is antialiased. Shapes exclude their right and bottom edge; a clear pen makes
// a filled shape one pixel smaller in width and height; LineTo does not draw its end point.
//
// The canvas paints on a QImage it does not own (Format_RGB32, Format_ARGB32 or, for masks,
// Format_Grayscale8; see mask.h). It keeps a QPainter open on the target between calls, so call
// Release() (or SetTarget) before the target image is resized, reassigned or destroyed. Direct scanline
// access to the target between calls is safe.
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>
#include <QVector>
#include <memory>

#include "platform/canvas/color.h"
#include "platform/canvas/geometry.h"

class QPainter;

namespace canvas {

enum class PenStyle : uint8_t {
  Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Clear = 5, InsideFrame = 6,
};

// The brush styles, in the order designs store them; Pattern tiles Brush::Pattern.
enum class BrushStyle : uint8_t {
  Solid = 0, Clear = 1, Horizontal = 2, Vertical = 3, FDiagonal = 4, BDiagonal = 5, Cross = 6,
  DiagCross = 7, Pattern = 8,
};

// Font style bits, as font records store them.
enum FontStyleBits : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct Pen {
  TColor Color = clBlack;
  PenStyle Style = PenStyle::Solid;
  int Width = 1;  // pixels; styled pens wider than 1 draw solid
};

// A hatch brush draws its lines in Color and leaves the gaps untouched (transparent background),
// in an 8 x 8 pattern aligned to the surface's origin. A pattern brush tiles Pattern (its own
// colours), also aligned to the surface's origin.
struct Brush {
  TColor Color = clWhite;
  BrushStyle Style = BrushStyle::Solid;
  QImage Pattern;
};

// A font described as designs store it. Size is in points at the design resolution of 96 pixels
// per inch.
struct Font {
  QString Name = QStringLiteral("Arial");
  int Size = 10;
  uint8_t Charset = 1;
  TColor Color = clBlack;
  uint8_t Style = 0;  // FontStyleBits

  friend bool operator==(const Font&, const Font&) = default;
  bool Bold() const { return Style & fsBold; }
  // The QFont for drawing: pixel size from points at 96 pixels per inch, no antialiasing.
  QFont ToQFont() const;
};

constexpr int kDesignPixelsPerInch = 96;

class Canvas {
 public:
  explicit Canvas(QImage* target = nullptr);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void SetTarget(QImage* target);  // also drops the clip region
  QImage* Target() const { return target_; }
  // Ends painting on the target (before it is resized or reassigned).
  void Release();
  int Width() const;
  int Height() const;

  Pen pen;
  Brush brush;
  Font font;

  // Lines: the end point of LineTo is not drawn.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  TPoint PenPos() const { return penPos_; }
  void Polyline(const QVector<TPoint>& points);

  // Filled shapes with the pen's outline, right and bottom edge excluded.
  void Rectangle(int l, int t, int r, int b);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void Ellipse(int l, int t, int r, int b);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  // Corner ellipse of w x h.
  void RoundRect(int l, int t, int r, int b, int w, int h);
  // Filled polygon (alternate filling) with its outline.
  void Polygon(const QVector<TPoint>& points);
  // The elliptic arc in the box, counter-clockwise from the ray through (x3, y3) to the ray
  // through (x4, y4), both from the box's centre. Equal rays draw the full ellipse.
  void Arc(int l, int t, int r, int b, int x3, int y3, int x4, int y4);

  // Brush fill of the rectangle without any outline (right and bottom excluded).
  void FillRect(const TRect& r);
  // One-pixel frame inside the rectangle in the brush's colour.
  void FrameRect(const TRect& r);

  // Text with its top-left corner at (x, y). A clear brush leaves the background; any other
  // brush first fills the text's box with the brush colour.
  void TextOut(int x, int y, const QString& text);
  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text) const;

  // Pixels outside the target read as clNone and are not written.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);

  // Copies src's rectangle into dest's rectangle, stretching (nearest pixel) when they differ.
  void CopyRect(const TRect& dest, const QImage& src, const TRect& srcRect);
  // Copies the whole picture with its top-left corner at (x, y).
  void Draw(int x, int y, const QImage& src);

  // Clip regions: drawing lands only inside them (right and bottom excluded, as for shapes).
  void SetClipRect(const TRect& r);
  void SetClipEllipse(const TRect& r);
  void SetClipRoundRect(const TRect& r, int w, int h);
  void SetClipPolygon(const QVector<TPoint>& points);
  void ClearClip();
  bool HasClip() const { return hasClip_; }
  // The bounding rectangle of the clip region within the target (the whole target when no
  // region is set).
  TRect ClipRect() const;
  // Save and restore of the clip region.
  struct ClipState {
    bool has = false;
    QPainterPath path;
  };
  ClipState SaveClip() const { return {hasClip_, clip_}; }
  void RestoreClip(const ClipState& s);

 private:
  QPainter& P();
  void ApplyPen(QPainter& p, bool flatCap) const;
  void ApplyBrush(QPainter& p) const;
  void ApplyClip(QPainter& p) const;
  bool PenVisible() const { return pen.Style != PenStyle::Clear; }
  void FillPath(const QPainterPath& path);
  bool FastFill(const TRect& r);
  // A one-pixel pen's horizontal or vertical line (end excluded) and a box's outline drawn as
  // runs of pixels: the dashes keep their places however far the picture's edges cut the line.
  // False when the pen or the line is not of that kind (nothing drawn).
  bool DrawThinAxisLine(int x0, int y0, int x1, int y1);
  bool DrawThinRectOutline(int l, int t, int r, int b);

  QImage* target_ = nullptr;
  std::unique_ptr<QPainter> painter_;
  TPoint penPos_;
  bool hasClip_ = false;
  QPainterPath clip_;
};

}  // namespace canvas
