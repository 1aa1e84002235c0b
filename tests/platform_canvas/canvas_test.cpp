/*
 * Each test paints on a small QImage through a Canvas and reads the result back pixel by pixel, so
 * the expectations are positions and counts instead of stored reference pictures. Pen, brush and
 * font are plain fields set before a drawing call; they stay set on that canvas until changed, as
 * do the clip and the pen position that MoveTo and LineTo share. Boxes are given as left, top,
 * right, bottom, with the last two just outside the painted area. Where exact pixels depend on
 * rasterising or on fonts, the tests check bounds instead.
 */
#include "platform/canvas/canvas.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/canvas/mask.h"

using canvas::BrushStyle;
using canvas::Canvas;
using canvas::PenStyle;
using canvas::TColor;

namespace {

// TColor keeps red in the low byte and blue in the third, the reverse of QRgb: 0x0000FF here is
// the pixel that QImage calls write as qRgb(255, 0, 0).
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x00FF00;

// The fill is needed because a new QImage has undefined pixels, and Span and the colour counts
// take white to mean untouched.
QImage WhiteImage(int w, int h) {
  QImage im(w, h, QImage::Format_RGB32);
  im.fill(Qt::white);
  return im;
}

// The covered columns of a row: the first and last x whose pixel is not white.
std::pair<int, int> Span(const Canvas& c, int y) {
  // Both stay -1 when the row is entirely white, which the clear pen check relies on. White gaps
  // between the first and last covered pixel go unnoticed.
  int first = -1, last = -1;
  for (int x = 0; x < c.Width(); ++x)
    if (c.Pixel(x, y) != canvas::clWhite) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

// Scans the whole surface for exact matches, so a stray pixel far from the shape changes the count
// and a blended one is not counted.
int CountColor(const Canvas& c, TColor color) {
  int n = 0;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) n += c.Pixel(x, y) == color;
  return n;
}

}  // namespace

TEST(Canvas, ShapesExcludeRightAndBottomEdge) {
  enum class Shape { Rect, Ellipse, Round };
  struct Case {
    const char* what;
    Shape shape;
    PenStyle pen;
    int width;
    int firstX, lastX;  // covered span of the middle row for a box (2, 2, 12, 10)
    int firstY, lastY;  // covered span of the middle column
  };
  // A solid pen one pixel wide covers columns 2 to 11 of the box. Without a pen the shape also
  // loses its last column and row, giving 2 to 10. A pen of width 3 centred on columns 2 and 11
  // reaches one pixel further out on each side, 1 to 12, while InsideFrame moves the same width
  // inwards and keeps 2 to 11.
  const Case cases[] = {
      {"rectangle, solid pen", Shape::Rect, PenStyle::Solid, 1, 2, 11, 2, 9},
      {"rectangle, clear pen is one pixel smaller", Shape::Rect, PenStyle::Clear, 1, 2, 10, 2, 8},
      {"ellipse, solid pen", Shape::Ellipse, PenStyle::Solid, 1, 2, 11, 2, 9},
      {"rounded rectangle, solid pen", Shape::Round, PenStyle::Solid, 1, 2, 11, 2, 9},
      {"inside frame stays inside", Shape::Rect, PenStyle::InsideFrame, 3, 2, 11, 2, 9},
      {"wide pen is centred on the outline", Shape::Rect, PenStyle::Solid, 3, 1, 12, 1, 10},
  };
  for (const Case& k : cases) {
    QImage im = WhiteImage(16, 14);
    Canvas c(&im);
    c.pen.Style = k.pen;
    c.pen.Width = k.width;
    c.pen.Color = canvas::clBlack;
    c.brush.Color = kRed;
    switch (k.shape) {
      case Shape::Rect: c.Rectangle(2, 2, 12, 10); break;
      case Shape::Ellipse: c.Ellipse(2, 2, 12, 10); break;
      case Shape::Round: c.RoundRect(2, 2, 12, 10, 4, 4); break;
    }
    // Row 6 and column 7 run through the middle of the box, (2 + 10) / 2 and (2 + 12) / 2, where
    // the ellipse and the rounded rectangle are at their full extent and share the rectangle's
    // numbers.
    EXPECT_EQ(Span(c, 6), std::make_pair(k.firstX, k.lastX)) << k.what;
    int top = -1, bottom = -1;
    for (int y = 0; y < 14; ++y)
      if (c.Pixel(7, y) != canvas::clWhite) {
        if (top < 0) top = y;
        bottom = y;
      }
    EXPECT_EQ(top, k.firstY) << k.what;
    EXPECT_EQ(bottom, k.lastY) << k.what;
  }
}

TEST(Canvas, RectangleHasOutlineInPenAndInteriorInBrush) {
  QImage im = WhiteImage(10, 10);
  Canvas c(&im);
  c.pen.Color = kBlue;
  c.brush.Color = kRed;
  c.Rectangle(1, 1, 8, 7);
  EXPECT_EQ(c.Pixel(1, 1), kBlue);
  EXPECT_EQ(c.Pixel(7, 6), kBlue);
  EXPECT_EQ(c.Pixel(4, 3), kRed);
  EXPECT_EQ(c.Pixel(8, 7), canvas::clWhite);
  // The box is 7 wide and 6 high: two rows of 7, plus two sides of 4 once their corners are
  // counted with the rows.
  EXPECT_EQ(CountColor(c, kBlue), 2 * 7 + 2 * 4);
}

TEST(Canvas, FillRectAndFrameRectCoverExactlyTheRectangle) {
  QImage im = WhiteImage(10, 10);
  Canvas c(&im);
  c.brush.Color = kGreen;
  c.FillRect({2, 3, 6, 5});
  EXPECT_EQ(CountColor(c, kGreen), 4 * 2);
  EXPECT_EQ(c.Pixel(5, 4), kGreen);
  EXPECT_EQ(c.Pixel(6, 4), canvas::clWhite);
  c.brush.Color = kBlue;
  c.FrameRect({0, 0, 10, 10});
  // The frame takes the brush colour, not the pen's, and is one pixel thick: 4 * 10 less the 4
  // corners that two sides share.
  EXPECT_EQ(CountColor(c, kBlue), 36);
}

TEST(Canvas, LineToLeavesItsEndPointAndMovesThePen) {
  QImage im = WhiteImage(10, 10);
  Canvas c(&im);
  c.MoveTo(1, 1);
  c.LineTo(6, 1);
  EXPECT_EQ(Span(c, 1), std::make_pair(1, 5));
  // The pen moves to the end point as given, not to the last painted pixel (5, 1). The next LineTo
  // therefore starts on the pixel left out here, and joined lines paint each corner once.
  EXPECT_EQ(c.PenPos(), (canvas::TPoint{6, 1}));
  c.LineTo(6, 6);
  EXPECT_EQ(c.Pixel(6, 1), canvas::clBlack);  // the corner is the second line's start
  EXPECT_EQ(c.Pixel(6, 5), canvas::clBlack);
  EXPECT_EQ(c.Pixel(6, 6), canvas::clWhite);
}

TEST(Canvas, DottedPenAlternates) {
  QImage im = WhiteImage(40, 3);
  Canvas c(&im);
  c.pen.Style = PenStyle::Dot;
  c.MoveTo(0, 1);
  c.LineTo(30, 1);
  int on = 0;
  for (int x = 0; x < 30; ++x) on += c.Pixel(x, 1) == canvas::clBlack;
  // The bounds only tell dots from a solid line (30) and from nothing (0); the exact length of
  // dots and gaps is left open.
  EXPECT_GT(on, 10);
  EXPECT_LT(on, 20);
  c.pen.Style = PenStyle::Clear;
  // A row of its own, so that the dots on row 1 cannot hide a pixel drawn by the clear pen.
  c.MoveTo(0, 2);
  c.LineTo(30, 2);
  EXPECT_EQ(Span(c, 2).first, -1);
}

// Thin outlines and lines cut by the picture's edges keep every pixel, dashes included, where
// they lie on a larger picture: a window of a canvas shows what the whole canvas shows.
TEST(Canvas, ThinLinesCutByThePictureKeepTheirDashes) {
  for (PenStyle style : {PenStyle::Solid, PenStyle::Dot, PenStyle::Dash, PenStyle::DashDot,
                         PenStyle::DashDotDot}) {
    SCOPED_TRACE(static_cast<int>(style));
    // Draws one fixed scene shifted by (-dx, -dy), so the picture acts as a window whose top left
    // corner lies at (dx, dy). The dashes must be counted from a line's real start, not from where
    // it enters the picture: the line from x = -50 is 50 pixels into its pattern at the left edge
    // of the whole picture and 82 pixels in at a window starting at 32.
    const auto draw = [style](QImage& im, int dx, int dy) {
      Canvas c(&im);
      c.pen.Style = style;
      c.brush.Color = 0x00FF00;
      c.Rectangle(5 - dx, 7 - dy, 131 - dx, 97 - dy);
      // The second rectangle encloses the first, so a filled brush would paint over it.
      c.brush.Style = BrushStyle::Clear;
      c.Rectangle(-40 - dx, -33 - dy, 180 - dx, 150 - dy);
      c.MoveTo(-50 - dx, 60 - dy);
      c.LineTo(170 - dx, 60 - dy);
      c.MoveTo(90 - dx, 140 - dy);
      c.LineTo(90 - dx, -45 - dy);
    };
    QImage whole = WhiteImage(200, 160);
    draw(whole, 0, 0);
    for (const QPoint corner : {QPoint(0, 0), QPoint(32, 32), QPoint(64, 96), QPoint(100, 20)}) {
      QImage part = WhiteImage(70, 50);
      draw(part, corner.x(), corner.y());
      // Each window lies inside the 200 x 160 picture; this matters because QImage::copy fills
      // whatever lies beyond the edge with zero pixels, which would never match the white
      // background.
      EXPECT_EQ(part, whole.copy(QRect(corner, part.size()))) << corner.x() << "," << corner.y();
    }
  }
}

TEST(Canvas, ArcWithEqualEndPointsDrawsTheFullEllipse) {
  QImage full = WhiteImage(24, 24);
  Canvas a(&full);
  // The last two points are the start and the end of the arc, both at (22, 12). Equal points mean
  // a full turn, not an empty arc.
  a.Arc(2, 2, 22, 22, 22, 12, 22, 12);
  QImage outline = WhiteImage(24, 24);
  Canvas b(&outline);
  b.brush.Style = BrushStyle::Clear;
  b.Ellipse(2, 2, 22, 22);
  const int arcPixels = CountColor(a, canvas::clBlack);
  const int ellipsePixels = CountColor(b, canvas::clBlack);
  EXPECT_GT(arcPixels, 50);
  // Only the number of pixels is compared, within a tenth, so the two outlines may be rasterised
  // differently.
  EXPECT_NEAR(arcPixels, ellipsePixels, ellipsePixels / 10);
  // Each quadrant holds part of it.
  EXPECT_EQ(Span(a, 12).first, 2);
  EXPECT_EQ(Span(a, 12).second, 21);
}

TEST(Canvas, ArcRunsCounterClockwiseFromStartToEnd) {
  // From the ray to the right (0 degrees) to the ray up (90 degrees): the upper right quarter.
  QImage im = WhiteImage(24, 24);
  Canvas c(&im);
  // The end points need not lie on the ellipse: only their direction from the centre (12, 12)
  // counts, here straight right and straight up.
  c.Arc(2, 2, 22, 22, 30, 12, 12, -5);
  int upperRight = 0, elsewhere = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      if (c.Pixel(x, y) == canvas::clBlack) {
        // The quarter is widened by a pixel past the centre column, and two pixels elsewhere are
        // tolerated below, to allow for rounding at the ends of the arc.
        if (x >= 11 && y <= 12)
          ++upperRight;
        else
          ++elsewhere;
      }
  EXPECT_GT(upperRight, 8);
  EXPECT_LE(elsewhere, 2);
}

TEST(Canvas, HatchBrushDrawsLinesAndLeavesTheGaps) {
  struct Case {
    BrushStyle style;
    int perTile;  // coloured pixels per 8 x 8 tile
  };
  // The cross has 8 + 8 - 1 pixels because its two lines share one. The two diagonals of an 8 x 8
  // tile share none, hence 16.
  const Case cases[] = {{BrushStyle::Horizontal, 8}, {BrushStyle::Vertical, 8},
                        {BrushStyle::FDiagonal, 8},  {BrushStyle::BDiagonal, 8},
                        {BrushStyle::Cross, 15},     {BrushStyle::DiagCross, 16}};
  for (const Case& k : cases) {
    QImage im(16, 16, QImage::Format_RGB32);
    // A green ground shows that the gaps keep what was there; on white, a brush that painted its
    // gaps white would pass unnoticed.
    im.fill(QColor(0, 255, 0));
    Canvas c(&im);
    c.brush.Style = k.style;
    c.brush.Color = kRed;
    c.FillRect({0, 0, 16, 16});
    EXPECT_EQ(CountColor(c, kRed), 4 * k.perTile) << int(k.style);
    EXPECT_EQ(CountColor(c, kGreen), 256 - 4 * k.perTile) << int(k.style);
  }
  // The pattern is aligned to the surface, not to the filled rectangle.
  QImage a = WhiteImage(16, 16), b = WhiteImage(16, 16);
  Canvas ca(&a), cb(&b);
  ca.brush.Style = cb.brush.Style = BrushStyle::FDiagonal;
  ca.brush.Color = cb.brush.Color = kRed;
  ca.FillRect({0, 0, 16, 16});
  cb.FillRect({3, 5, 16, 16});
  // Only the area both fills cover is compared. ASSERT stops at the first difference instead of
  // reporting up to 143 of them.
  for (int y = 5; y < 16; ++y)
    for (int x = 3; x < 16; ++x) ASSERT_EQ(ca.Pixel(x, y), cb.Pixel(x, y)) << x << "," << y;
}

TEST(Canvas, PatternBrushTilesFromTheOrigin) {
  QImage pattern(4, 4, QImage::Format_RGB32);
  pattern.fill(Qt::white);
  pattern.setPixel(0, 0, qRgb(0, 0, 0));
  pattern.setPixel(2, 2, qRgb(0, 0, 0));
  // The pattern stays RGB32 while the target also takes a one-byte grey format, so the fill has to
  // convert pixels and still place them alike.
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8}) {
    QImage im(9, 9, format);
    im.fill(Qt::white);
    Canvas c(&im);
    c.brush.Style = BrushStyle::Pattern;
    c.brush.Pattern = pattern;
    c.FillRect({1, 1, 9, 9});
    EXPECT_EQ(c.Pixel(0, 0), canvas::clWhite);  // outside the fill
    EXPECT_EQ(c.Pixel(4, 4), canvas::clBlack);
    EXPECT_EQ(c.Pixel(6, 6), canvas::clBlack);
    // The pattern pixel for (x, y) is (x mod 4, y mod 4) although the fill starts at (1, 1): (5,
    // 4) reads (1, 0), which is white, and (6, 6) reads (2, 2), which is black.
    EXPECT_EQ(c.Pixel(5, 4), canvas::clWhite);
    EXPECT_EQ(c.Pixel(2, 2), canvas::clBlack);
    EXPECT_EQ(CountColor(c, canvas::clBlack), 8);  // (4,4) (4,8) (8,4) (8,8) (2,2) (2,6) (6,2) (6,6)
  }
}

TEST(Canvas, ClipRegionsKeepDrawingInside) {
  struct Case {
    const char* what;
    std::function<void(Canvas&)> clip;
    // -1 leaves the count open for curved and slanted edges; it then only has to lie between 1 and
    // 399 of the 400 pixels.
    int inside;  // red pixels after filling the whole picture
  };
  const Case cases[] = {
      {"rectangle", [](Canvas& c) { c.SetClipRect({2, 3, 7, 5}); }, 10},
      {"ellipse", [](Canvas& c) { c.SetClipEllipse({0, 0, 20, 20}); }, -1},
      {"polygon", [](Canvas& c) { c.SetClipPolygon({{0, 0}, {20, 0}, {0, 20}}); }, -1},
      {"rounded", [](Canvas& c) { c.SetClipRoundRect({0, 0, 20, 20}, 8, 8); }, -1},
  };
  for (const Case& k : cases) {
    QImage im = WhiteImage(20, 20);
    Canvas c(&im);
    k.clip(c);
    c.brush.Color = kRed;
    c.pen.Style = PenStyle::Clear;
    // Reaches beyond the picture on all sides, even without the column and row a clear pen drops,
    // so only the clip can leave pixels white.
    c.Rectangle(-5, -5, 30, 30);
    const int red = CountColor(c, kRed);
    if (k.inside >= 0) {
      EXPECT_EQ(red, k.inside) << k.what;
    }
    EXPECT_GT(red, 0) << k.what;
    EXPECT_LT(red, 400) << k.what;
    c.ClearClip();
    // Reaching all 400 pixels proves that ClearClip removed the region, since the same canvas was
    // limited by it just before.
    c.FillRect({0, 0, 20, 20});
    EXPECT_EQ(CountColor(c, kRed), 400) << k.what;
  }
  QImage im = WhiteImage(20, 20);
  Canvas c(&im);
  c.SetClipEllipse({0, 0, 20, 20});
  c.brush.Color = kRed;
  c.FillRect({0, 0, 20, 20});
  EXPECT_EQ(c.Pixel(0, 0), canvas::clWhite);
  EXPECT_EQ(c.Pixel(10, 10), kRed);
  // Column 19 is the last one inside the box, so the clip must reach the full width of the ellipse
  // at its middle row.
  EXPECT_EQ(c.Pixel(19, 10), kRed);
}

TEST(Canvas, PixelsOutsideTheSurfaceAreIgnored) {
  QImage im = WhiteImage(4, 4);
  Canvas c(&im);
  c.SetPixel(-1, 0, kRed);
  c.SetPixel(4, 4, kRed);
  c.SetPixel(3, 3, kRed);
  EXPECT_EQ(c.Pixel(3, 3), kRed);
  EXPECT_EQ(c.Pixel(-1, 0), canvas::clNone);
  // One red pixel in total: neither outside write was moved to the nearest edge or wrapped into
  // another row.
  EXPECT_EQ(CountColor(c, kRed), 1);
  // A canvas without a picture accepts drawing calls without effect and reads as clNone.
  Canvas none;
  none.Rectangle(0, 0, 5, 5);
  EXPECT_EQ(none.Pixel(0, 0), canvas::clNone);
}

TEST(Canvas, TextIsMeasuredAndDrawnWithoutSmoothing) {
  QImage im = WhiteImage(200, 40);
  Canvas c(&im);
  c.font.Name = "Arial";
  c.font.Size = 12;
  const int w = c.TextWidth("Booklet");
  EXPECT_GT(w, 30);
  EXPECT_GT(c.TextHeight("Booklet"), 12);
  c.font.Style = canvas::fsBold;
  EXPECT_GT(c.TextWidth("Booklet"), w);
  // Leaves the white behind the letters alone, so that a pixel neither red nor white can only come
  // from the glyphs.
  c.brush.Style = BrushStyle::Clear;
  c.font.Color = kRed;
  c.TextOut(5, 5, "Booklet");
  int red = 0, other = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      const TColor p = c.Pixel(x, y);
      if (p == kRed) {
        ++red;
      } else if (p != canvas::clWhite) {
        ++other;
      }
    }
  EXPECT_GT(red, 40);
  EXPECT_EQ(other, 0);  // no blended edge pixels
}

TEST(Canvas, CopyRectStretchesByNearestPixel) {
  QImage src = WhiteImage(2, 1);
  src.setPixel(1, 0, qRgb(255, 0, 0));
  QImage im = WhiteImage(8, 4);
  Canvas c(&im);
  // Each of the two source pixels is spread over 4 columns: x = 3 maps to 3 * 2 / 8 = 0 and x = 4
  // to 1. The red half is 4 columns by 4 rows, with no mixed colours in between.
  c.CopyRect({0, 0, 8, 4}, src, {0, 0, 2, 1});
  EXPECT_EQ(c.Pixel(3, 2), canvas::clWhite);
  EXPECT_EQ(c.Pixel(4, 2), kRed);
  EXPECT_EQ(CountColor(c, kRed), 16);
}

TEST(Canvas, ValuesFarBeyondTheSurfaceAreSafe) {
  QImage im = WhiteImage(10, 10);
  Canvas c(&im);
  c.brush.Color = kRed;
  c.pen.Style = PenStyle::Clear;
  c.SetClipRect({0, 0, 10, 10});  // forces the general (painter) path
  // Each corner fits an int, but the width of 4,000,000,000 does not, so right minus left cannot
  // be taken in int arithmetic.
  c.Rectangle(-2'000'000'000, -2'000'000'000, 2'000'000'000, 2'000'000'000);
  EXPECT_EQ(CountColor(c, kRed), 100);
  c.ClearClip();
  c.pen.Style = PenStyle::Solid;
  // From here on, apart from the text height, nothing is checked but that the calls return;
  // coordinates, corner sizes and font sizes sit at the limits of int.
  c.Ellipse(std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max(), 5);
  c.RoundRect(0, 0, 10, 10, std::numeric_limits<int>::min(), 3);
  c.MoveTo(std::numeric_limits<int>::min(), 0);
  c.LineTo(std::numeric_limits<int>::max(), 9);
  c.font.Size = std::numeric_limits<int>::max();
  EXPECT_GT(c.TextHeight("x"), 100);
  c.font.Size = std::numeric_limits<int>::min();
  c.TextOut(0, 0, "x");
  SUCCEED();
}
