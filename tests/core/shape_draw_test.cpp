// Shapes drawn on a part: figures, pens, brushes, rounded corners, gradient fills, stored values
// out of range, and the composition with shadow, transparency and the part's mask.
#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <functional>
#include <vector>

#include "core/document/cd_label.h"
#include "core/objects/cd_shape.h"
#include "core/document/cd_side.h"
#include "core/document/front_side.h"
#include "platform/base/delphi_math.h"
#include "platform/canvas/mask.h"

namespace {

constexpr TColor kPen = 0x0000FF;   // red
constexpr TColor kFill = 0xFF0000;  // blue
constexpr QRgb kBg = 0x40C080;      // the canvas under the shapes

QRgb Rgb(TColor c) { return canvas::ToQRgb(c) & 0xFFFFFFu; }

enum Expect { Bg, Pen, Fill, NotBg };

const char* Name(Expect e) {
  switch (e) {
    case Bg: return "background";
    case Pen: return "pen";
    case Fill: return "fill";
    default: return "not background";
  }
}

// A part whose mask lets objects land everywhere on a canvas of w x h pixels.
struct Scene {
  explicit Scene(int w = 200, int h = 120) {
    image = QImage(w, h, QImage::Format_RGB32);
    image.fill(kBg | 0xFF000000u);
    side = label.FFront;
    side->FMask = canvas::NewMask(w, h);
    side->FMask.fill(canvas::kMaskCopy);
    cv.SetTarget(&image);
  }
  ~Scene() { cv.SetTarget(nullptr); }

  // A shape with a red pen 4 pixels wide and a solid blue fill, owned by the part.
  TCDShape* Add(TRect bounds, uint8_t type = stRectangle) {
    auto* s = new TCDShape(side);
    s->FBounds = bounds;
    s->FShapeType = type;
    s->FPenColor = kPen;
    s->FPenWidth = 4;
    s->FBrushColor = kFill;
    side->FObjects->Add(s);
    return s;
  }
  void Draw(TCDShape* s, int zoom = 100) {
    label.SetZoomOnly(zoom);
    s->Draw(cv, zoom);
  }
  QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFFu; }
  bool Is(int x, int y, Expect e) const {
    const QRgb c = At(x, y);
    switch (e) {
      case Bg: return c == kBg;
      case Pen: return c == Rgb(kPen);
      case Fill: return c == Rgb(kFill);
      default: return c != kBg;
    }
  }
  int Count(QRgb c) const {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += At(x, y) == c;
    return n;
  }

  TCDLabel label;  // without a view: every part sits at (0, 0)
  TCDSide* side = nullptr;
  QImage image;
  canvas::Canvas cv;
};

// The canvas after drawing one shape set up by `setup` in a fresh scene.
QImage Drawn(TRect bounds, const std::function<void(TCDShape&)>& setup, int zoom = 100) {
  Scene s;
  TCDShape* shape = s.Add(bounds);
  setup(*shape);
  s.Draw(shape, zoom);
  return s.image.copy();
}

struct Probe {
  int x, y;  // in the shape's box
  Expect e;
};

struct FigureCase {
  uint8_t type;
  std::vector<Probe> probes;
};

// Every figure in a 100 x 60 box at (20, 20), red pen 4 wide (inside frame), blue fill.
TEST(ShapeDraw, EveryFigureInsideOutsideAndOutline) {
  const FigureCase cases[] = {
      {stRectangle, {{50, 30, Fill}, {0, 30, Pen}, {3, 30, Pen}, {4, 30, Fill}, {99, 58, Pen},
                     {96, 30, Pen}, {95, 30, Fill}, {-1, 30, Bg}, {100, 30, Bg}, {50, 60, Bg}}},
      {stRoundRect, {{50, 30, Fill}, {1, 30, Pen}, {50, 1, Pen}, {1, 1, Bg}, {98, 58, Bg},
                     {6, 30, Fill}}},
      // The largest centred square: x 20..79.
      {stCircle, {{50, 30, Fill}, {21, 30, Pen}, {78, 30, Pen}, {50, 1, Pen}, {50, 58, Pen},
                  {15, 30, Bg}, {85, 30, Bg}, {23, 3, Bg}}},
      {stEllipse, {{50, 30, Fill}, {1, 30, Pen}, {98, 30, Pen}, {50, 1, Pen}, {3, 3, Bg},
                   {96, 56, Bg}}},
      // Corners fitted to the box less half the pen: (50, 2), (2, 30), (50, 58), (98, 30).
      {stDiamond, {{50, 30, Fill}, {2, 30, Pen}, {98, 30, Pen}, {50, 3, Pen}, {50, 57, Pen},
                   {10, 10, Bg}, {90, 50, Bg}, {10, 50, Bg}}},
      {stStar, {{50, 30, Fill}, {50, 3, Pen}, {50, 10, Fill}, {2, 2, Bg}, {97, 2, Bg},
                {50, 58, Bg}}},
      // The pentagon's base is pulled down to the box: its frame runs along the bottom.
      {stPolygon, {{50, 30, Fill}, {50, 3, Pen}, {50, 57, Pen}, {50, 54, Fill}, {2, 2, Bg},
                   {97, 2, Bg}}},
      {stLineTop, {{50, 2, Pen}, {0, 2, Pen}, {99, 2, Pen}, {50, 10, Bg}, {50, 30, Bg}}},
      {stLineCenterHoriz, {{50, 29, Pen}, {50, 2, Bg}, {50, 36, Bg}}},
      {stLineBottom, {{50, 58, Pen}, {50, 30, Bg}}},
      {stLineLeft, {{2, 30, Pen}, {2, 0, Pen}, {10, 30, Bg}}},
      {stLineCenterVert, {{49, 30, Pen}, {55, 30, Bg}}},
      {stLineRight, {{98, 30, Pen}, {90, 30, Bg}}},
      {stLineForwardDiagonal, {{50, 30, Pen}, {97, 2, Pen}, {2, 57, Pen}, {10, 10, Bg}, {90, 50, Bg}}},
      {stLineBackwardDiagonal, {{50, 30, Pen}, {2, 2, Pen}, {97, 57, Pen}, {90, 10, Bg}, {10, 50, Bg}}},
  };
  for (const FigureCase& c : cases) {
    Scene s;
    TCDShape* shape = s.Add({20, 20, 120, 80}, c.type);
    s.Draw(shape);
    for (const Probe& p : c.probes)
      EXPECT_TRUE(s.Is(20 + p.x, 20 + p.y, p.e))
          << "figure " << int(c.type) << " at (" << p.x << ", " << p.y << ") expected "
          << Name(p.e) << ", got " << std::hex << s.At(20 + p.x, 20 + p.y);
    // Lines have no fill; closed figures do. Nothing lands outside the box.
    if (c.type >= kFirstLineShape) {
      EXPECT_EQ(s.Count(Rgb(kFill)), 0) << int(c.type);
    } else {
      EXPECT_GT(s.Count(Rgb(kFill)), 0) << int(c.type);
    }
    for (int y = 0; y < s.image.height(); ++y)
      for (int x = 0; x < s.image.width(); ++x)
        if (x < 20 || x >= 120 || y < 20 || y >= 80) {
          ASSERT_TRUE(s.Is(x, y, Bg)) << int(c.type) << " at " << x << "," << y;
        }
  }
}

TEST(ShapeDraw, NewShapeIsAWhiteBoxWithABlackInsideFrame) {
  Scene s;
  auto* shape = new TCDShape(s.side);
  s.side->FObjects->Add(shape);
  EXPECT_EQ(shape->FBounds, (TRect{0, 0, 100, 50}));
  s.Draw(shape);
  const QRgb black = 0x000000, white = 0xFFFFFF;
  const struct {
    int x, y;
    QRgb c;
  } probes[] = {{0, 0, black},  {2, 25, black}, {3, 25, white}, {97, 25, black},
                {96, 25, white}, {50, 2, black}, {50, 3, white}, {50, 47, black},
                {50, 46, white}, {99, 49, black}, {100, 25, kBg}, {50, 50, kBg}};
  for (const auto& p : probes) EXPECT_EQ(s.At(p.x, p.y), p.c) << p.x << "," << p.y;
}

TEST(ShapeDraw, ZoomScalesTheBoxAndThePenFromThePartsOrigin) {
  Scene s(300, 200);
  s.side->FOrigin = {10, 5};  // canvas (20, 10) at 200 %
  TCDShape* shape = s.Add({10, 10, 110, 60});
  s.Draw(shape, 200);
  // Box (40, 30)-(240, 130), pen 8 pixels.
  EXPECT_TRUE(s.Is(39, 80, Bg));
  EXPECT_TRUE(s.Is(40, 80, Pen));
  EXPECT_TRUE(s.Is(47, 80, Pen));
  EXPECT_TRUE(s.Is(48, 80, Fill));
  EXPECT_TRUE(s.Is(238, 128, Pen));  // (a wide pen's joins are round)
  EXPECT_TRUE(s.Is(240, 128, Bg));
  EXPECT_TRUE(s.Is(238, 130, Bg));
}

struct PenCase {
  const char* what;
  uint8_t style;
  int width;
  std::vector<Probe> probes;
};

TEST(ShapeDraw, PenStyles) {
  const PenCase cases[] = {
      {"inside frame", 6, 4, {{0, 30, Pen}, {3, 30, Pen}, {4, 30, Fill}, {99, 30, Pen}}},
      // A solid pen is centred on the outline: half of it lies outside the box and is lost.
      {"solid", 0, 4, {{0, 30, Pen}, {1, 30, Pen}, {3, 30, Fill}, {-1, 30, Bg}}},
      // No frame, and the fill stops one pixel short of the right and bottom edges.
      {"clear", 5, 4, {{0, 0, Fill}, {0, 30, Fill}, {98, 58, Fill}, {99, 30, Bg}, {50, 59, Bg}}},
      {"unknown style draws the inside frame", 77, 4, {{0, 30, Pen}, {3, 30, Pen}, {4, 30, Fill}}},
  };
  for (const PenCase& c : cases) {
    Scene s;
    TCDShape* shape = s.Add({20, 20, 120, 80});
    shape->FPenStyle = c.style;
    shape->FPenWidth = c.width;
    s.Draw(shape);
    for (const Probe& p : c.probes)
      EXPECT_TRUE(s.Is(20 + p.x, 20 + p.y, p.e))
          << c.what << " at (" << p.x << ", " << p.y << ") expected " << Name(p.e);
    if (c.style == 5) {
      EXPECT_EQ(s.Count(Rgb(kPen)), 0) << c.what;
    }
  }
  // Dashes and dots of a thin pen: the top edge alternates between pen and fill.
  for (uint8_t style : {1, 2, 3, 4}) {
    Scene s;
    TCDShape* shape = s.Add({20, 20, 120, 80});
    shape->FPenStyle = style;
    shape->FPenWidth = 1;
    s.Draw(shape);
    int pen = 0, fill = 0;
    for (int x = 21; x < 118; ++x) {
      pen += s.Is(x, 20, Pen);
      fill += s.Is(x, 20, Fill);
    }
    EXPECT_GT(pen, 10) << int(style);
    EXPECT_GT(fill, 10) << int(style);
    EXPECT_TRUE(s.Is(60, 21, Fill)) << int(style);
  }
}

TEST(ShapeDraw, BrushStyles) {
  // Clear: the canvas shows inside the frame.
  {
    Scene s;
    TCDShape* shape = s.Add({20, 20, 120, 80});
    shape->FBrushStyle = 1;
    s.Draw(shape);
    EXPECT_TRUE(s.Is(70, 50, Bg));
    EXPECT_EQ(s.Count(Rgb(kFill)), 0);
    EXPECT_TRUE(s.Is(20, 50, Pen));
  }
  // Hatches draw lines in the fill colour and leave the canvas between them.
  for (uint8_t style = 2; style <= 7; ++style) {
    Scene s;
    TCDShape* shape = s.Add({20, 20, 120, 80});
    shape->FBrushStyle = style;
    s.Draw(shape);
    int fill = 0, bg = 0;
    for (int y = 30; y < 70; ++y)
      for (int x = 30; x < 110; ++x) {
        fill += s.Is(x, y, Fill);
        bg += s.Is(x, y, Bg);
      }
    EXPECT_GT(fill, 100) << int(style);
    EXPECT_GT(bg, 1000) << int(style);
    EXPECT_EQ(fill + bg, 80 * 40) << int(style);
  }
  // A stored style beyond the gradient is drawn solid.
  const auto solid = Drawn({20, 20, 120, 80}, [](TCDShape&) {});
  for (int style : {9, 200, 255})
    EXPECT_EQ(Drawn({20, 20, 120, 80}, [&](TCDShape& sh) { sh.FBrushStyle = uint8_t(style); }), solid)
        << style;
}

TEST(ShapeDraw, RoundedCorners) {
  struct Case {
    int rounded;
    std::vector<Probe> probes;
  } cases[] = {
      {0, {{1, 1, Pen}, {98, 58, Pen}, {5, 5, Fill}}},
      // 30 % of 60: corners of 18 x 18.
      {30, {{0, 0, Bg}, {1, 1, Bg}, {9, 0, Pen}, {0, 9, Pen}, {8, 8, Fill}}},
      // 100 %: the short sides are half circles of diameter 60.
      {100, {{0, 0, Bg}, {5, 5, Bg}, {3, 12, Bg}, {0, 30, Pen}, {30, 0, Pen}, {30, 30, Fill},
             {99, 30, Pen}, {96, 5, Bg}}},
  };
  for (const Case& c : cases) {
    Scene s;
    TCDShape* shape = s.Add({20, 20, 120, 80}, stRoundRect);
    shape->FRounded = c.rounded;
    s.Draw(shape);
    for (const Probe& p : c.probes)
      EXPECT_TRUE(s.Is(20 + p.x, 20 + p.y, p.e))
          << c.rounded << "% at (" << p.x << ", " << p.y << ") expected " << Name(p.e);
  }
  // Stored values beyond 0..100 are drawn as the nearest end.
  const auto rounded = [](int value) {
    return Drawn({20, 20, 120, 80}, [=](TCDShape& sh) {
      sh.FShapeType = stRoundRect;
      sh.FRounded = value;
    });
  };
  EXPECT_EQ(rounded(INT_MAX), rounded(100));
  EXPECT_EQ(rounded(-40), rounded(0));
}

constexpr TColor kGradBegin = 0x00FFFF;  // yellow
constexpr TColor kGradEnd = 0x00FF00;    // green

bool IsGradient(QRgb c) {
  // Between yellow (255, 255, 0) and green (0, 255, 0): full green, no blue.
  return qGreen(c) == 255 && qBlue(c) == 0;
}

// Gradient fills stay inside the figure; the pen frames them.
TEST(ShapeDraw, GradientFillsOnlyTheFigure) {
  const struct {
    uint8_t type;
    Probe inside;
    std::vector<Probe> outsideInBox;
  } cases[] = {
      {stRectangle, {50, 30, NotBg}, {}},
      {stRoundRect, {50, 30, NotBg}, {{1, 1, Bg}, {98, 1, Bg}, {1, 58, Bg}}},
      {stCircle, {50, 30, NotBg}, {{10, 30, Bg}, {90, 30, Bg}, {22, 2, Bg}}},
      {stEllipse, {50, 30, NotBg}, {{3, 3, Bg}, {96, 3, Bg}, {3, 56, Bg}, {96, 56, Bg}}},
      {stDiamond, {50, 30, NotBg}, {{10, 10, Bg}, {90, 50, Bg}}},
      {stStar, {50, 30, NotBg}, {{2, 2, Bg}, {50, 58, Bg}}},
      {stPolygon, {50, 30, NotBg}, {{2, 2, Bg}, {97, 2, Bg}}},
  };
  for (bool pen : {true, false}) {
    for (const auto& c : cases) {
      Scene s;
      TCDShape* shape = s.Add({20, 20, 120, 80}, c.type);
      shape->FBrushStyle = kGradientBrushStyle;
      shape->FBrushColor = kGradBegin;
      shape->FSecondColor = kGradEnd;
      shape->FGradType = 10;  // left to right
      if (!pen) shape->FPenStyle = 5;
      s.Draw(shape);
      const QRgb in = s.At(20 + c.inside.x, 20 + c.inside.y);
      EXPECT_TRUE(IsGradient(in)) << int(c.type) << " " << std::hex << in;
      for (const Probe& p : c.outsideInBox)
        EXPECT_TRUE(s.Is(20 + p.x, 20 + p.y, Bg)) << int(c.type) << " pen " << pen << " at ("
                                                  << p.x << ", " << p.y << ")";
      // Only gradient, pen and canvas colours appear: no solid fill behind the gradient.
      int gradient = 0;
      for (int y = 0; y < s.image.height(); ++y)
        for (int x = 0; x < s.image.width(); ++x) {
          const QRgb px = s.At(x, y);
          const bool known = px == kBg || (pen && px == Rgb(kPen)) || IsGradient(px);
          ASSERT_TRUE(known) << int(c.type) << " at " << x << "," << y << std::hex << " " << px;
          gradient += IsGradient(px);
        }
      EXPECT_GT(gradient, 500) << int(c.type);
      if (pen) {
        EXPECT_TRUE(s.Is(70, 23, Pen)) << int(c.type);  // the frame over the gradient
      }
    }
  }
}

TEST(ShapeDraw, GradientRunsAcrossTheFiguresBox) {
  // Linear left to right over the ellipse's box: yellow at the left edge, green at the right.
  Scene s;
  TCDShape* shape = s.Add({20, 20, 120, 80}, stEllipse);
  shape->FBrushStyle = kGradientBrushStyle;
  shape->FBrushColor = kGradBegin;
  shape->FSecondColor = kGradEnd;
  shape->FGradType = 10;
  shape->FPenStyle = 5;
  s.Draw(shape);
  EXPECT_GT(qRed(s.At(21, 50)), 240);
  EXPECT_LT(qRed(s.At(118, 50)), 15);
  EXPECT_NEAR(qRed(s.At(70, 50)), 127, 6);
  // A circle's gradient spans its square, not the whole box.
  Scene c;
  shape = c.Add({20, 20, 120, 80}, stCircle);
  shape->FBrushStyle = kGradientBrushStyle;
  shape->FBrushColor = kGradBegin;
  shape->FSecondColor = kGradEnd;
  shape->FGradType = 10;
  shape->FPenStyle = 5;
  c.Draw(shape);
  EXPECT_GT(qRed(c.At(41, 50)), 240);
  EXPECT_LT(qRed(c.At(98, 50)), 15);
}

TEST(ShapeDraw, GradientOnALineIsIgnored) {
  for (uint8_t type = kFirstLineShape; type < kShapeTypeCount; ++type) {
    const auto plain = Drawn({20, 20, 120, 80}, [=](TCDShape& sh) { sh.FShapeType = type; });
    const auto graded = Drawn({20, 20, 120, 80}, [=](TCDShape& sh) {
      sh.FShapeType = type;
      sh.FBrushStyle = kGradientBrushStyle;
      sh.FSecondColor = kGradEnd;
    });
    EXPECT_EQ(graded, plain) << int(type);
  }
}

TEST(ShapeDraw, UnknownGradientStylesDrawTheDefaultStyle) {
  const auto graded = [](int style) {
    return Drawn({20, 20, 120, 80}, [=](TCDShape& sh) {
      sh.FShapeType = stEllipse;
      sh.FBrushStyle = kGradientBrushStyle;
      sh.FBrushColor = kGradBegin;
      sh.FSecondColor = kGradEnd;
      sh.FGradType = uint8_t(style);
    });
  };
  const QImage radial = graded(1);
  EXPECT_NE(graded(10), radial);
  for (int style : {0, 24, 200, 255}) EXPECT_EQ(graded(style), radial) << style;
}

TEST(ShapeDraw, StoredSideCountsAndPenWidthsAreBounded) {
  for (uint8_t type : {stStar, stPolygon}) {
    const auto sides = [=](int n) {
      return Drawn({20, 20, 120, 80}, [=](TCDShape& sh) {
        sh.FShapeType = type;
        sh.FSides = n;
      });
    };
    const QImage three = sides(3), hundred = sides(100);
    EXPECT_NE(three, sides(4)) << int(type);
    for (int n : {INT_MIN, -1, 0, 1, 2}) EXPECT_EQ(sides(n), three) << int(type) << " " << n;
    for (int n : {101, 5000, INT_MAX}) EXPECT_EQ(sides(n), hundred) << int(type) << " " << n;
  }
  const auto pen = [](int w, uint8_t type) {
    return Drawn({20, 20, 120, 80}, [=](TCDShape& sh) {
      sh.FShapeType = type;
      sh.FPenWidth = w;
    }, 400);
  };
  for (uint8_t type : {stRectangle, stRoundRect, stStar, stLineCenterHoriz}) {
    EXPECT_EQ(pen(INT_MAX, type), pen(kMaxShapePenWidth, type)) << int(type);
    EXPECT_EQ(pen(INT_MIN, type), pen(0, type)) << int(type);
  }
  // The setter keeps the count within the bounds too.
  TCDShape shape(nullptr);
  shape.SetSides(0);
  EXPECT_EQ(shape.FSides, kMinShapeSides);
  shape.SetSides(12);
  EXPECT_EQ(shape.FSides, 12);
  shape.SetSides(INT_MAX);
  EXPECT_EQ(shape.FSides, kMaxShapeSides);
}

TEST(ShapeDraw, FigureNumbersBeyondTheListDrawNothing) {
  for (int type : {15, 100, 255}) {
    Scene s;
    TCDShape* shape = s.Add({20, 20, 120, 80}, uint8_t(type));
    TObjectShadow shadow;
    shadow.Active = true;
    shape->SetShadow(shadow);
    s.Draw(shape);
    EXPECT_EQ(s.Count(kBg), s.image.width() * s.image.height()) << type;
  }
}

TEST(ShapeDraw, ClearPenPolygonFillsTheWholeBox) {
  for (uint8_t type : {stDiamond, stStar, stPolygon}) {
    Scene s;
    TCDShape* shape = s.Add({20, 20, 120, 80}, type);
    shape->FPenStyle = 5;
    s.Draw(shape);
    int top = 0, bottom = 0, left = 0, right = 0;
    for (int x = 20; x < 120; ++x) {
      top += s.Is(x, 20, Fill) || s.Is(x, 21, Fill);
      bottom += s.Is(x, 79, Fill) || s.Is(x, 78, Fill);
    }
    for (int y = 20; y < 80; ++y) {
      left += s.Is(20, y, Fill) || s.Is(21, y, Fill);
      right += s.Is(119, y, Fill) || s.Is(118, y, Fill);
    }
    EXPECT_GT(top, 0) << int(type);
    EXPECT_GT(left, 0) << int(type);
    EXPECT_GT(right, 0) << int(type);
    if (type != stStar) {
      EXPECT_GT(bottom, 0) << int(type);
    }
    EXPECT_EQ(s.Count(Rgb(kPen)), 0) << int(type);
  }
}

// ---- composition ------------------------------------------------------------------------------

QRgb Blend(QRgb over, QRgb under, int strength) {
  const auto ch = [&](int o, int u) {
    return qmath::RoundHalfEven(strength * o / 100.0) +
           qmath::RoundHalfEven((100 - strength) * u / 100.0);
  };
  return qRgb(ch(qRed(over), qRed(under)), ch(qGreen(over), qGreen(under)),
              ch(qBlue(over), qBlue(under))) & 0xFFFFFFu;
}

TEST(ShapeDraw, ShadowFollowsTheFiguresSilhouette) {
  Scene s;
  TCDShape* shape = s.Add({20, 20, 120, 80}, stEllipse);
  TObjectShadow shadow;
  shadow.Active = true;
  shadow.OffsetX = 6;
  shadow.OffsetY = 8;
  shadow.Transparency = 0;  // solid black
  shape->SetShadow(shadow);
  s.Draw(shape);
  EXPECT_TRUE(s.Is(70, 50, Fill));
  EXPECT_TRUE(s.Is(21, 50, Pen));
  EXPECT_EQ(s.At(122, 56), 0x000000u);  // right of the ellipse: its shadow
  EXPECT_EQ(s.At(70, 84), 0x000000u);   // below it
  // The box's corners are no object: they cast no shadow, and the canvas shows there.
  EXPECT_TRUE(s.Is(121, 83, Bg));
  EXPECT_TRUE(s.Is(118, 78, Bg));
  EXPECT_TRUE(s.Is(20, 20, Bg));

  // Half transparent shadow: the canvas darkened by half.
  Scene h;
  shape = h.Add({20, 20, 120, 80}, stRectangle);
  shadow.Transparency = 50;
  shape->SetShadow(shadow);
  h.Draw(shape);
  EXPECT_EQ(h.At(123, 50), Blend(0x000000, kBg, 50));
  EXPECT_TRUE(h.Is(118, 50, Pen));
}

TEST(ShapeDraw, TransparencyBlendsTheFigureAndLeavesItsEmptyPixels) {
  Scene s;
  TCDShape* shape = s.Add({20, 20, 120, 80}, stEllipse);
  shape->SetTransparency(40);
  s.Draw(shape);
  EXPECT_EQ(s.At(70, 50), Blend(Rgb(kFill), kBg, 60));
  EXPECT_EQ(s.At(21, 50), Blend(Rgb(kPen), kBg, 60));
  // Outside the ellipse but inside its box the canvas stays as it was.
  EXPECT_TRUE(s.Is(21, 21, Bg));
  EXPECT_TRUE(s.Is(118, 78, Bg));

  Scene gone;
  shape = gone.Add({20, 20, 120, 80}, stRectangle);
  shape->SetTransparency(100);
  gone.Draw(shape);
  EXPECT_EQ(gone.Count(kBg), gone.image.width() * gone.image.height());
}

TEST(ShapeDraw, SideMaskKeepsShapesOnTheLabel) {
  Scene s;
  // Only the left half of the canvas belongs to the label.
  for (int y = 0; y < s.side->FMask.height(); ++y)
    std::fill_n(s.side->FMask.scanLine(y) + 70, s.side->FMask.width() - 70, canvas::kMaskKeep);
  TCDShape* shape = s.Add({20, 20, 120, 80});
  s.Draw(shape);
  EXPECT_TRUE(s.Is(50, 50, Fill));
  EXPECT_TRUE(s.Is(69, 50, Fill));
  EXPECT_TRUE(s.Is(70, 50, Bg));
  EXPECT_TRUE(s.Is(118, 50, Bg));
}

// A shape cut by the canvas's edges composes exactly as the same part of it on a canvas that
// holds it whole, shadow and transparency included; the shadow of the part beyond the edge
// still falls onto the canvas.
TEST(ShapeDraw, ShapeCutByTheCanvasEdgeMatchesTheWholeShape) {
  const struct {
    TObjectShadow shadow;
    int transparency;
    uint8_t brush;
  } cases[] = {{{false, 5, 5, 50}, 0, kGradientBrushStyle},
               {{true, -9, 12, 30}, 0, kGradientBrushStyle},
               {{true, 14, -6, 0}, 35, kGradientBrushStyle},
               {{false, 5, 5, 50}, 60, kGradientBrushStyle},
               {{false, 5, 5, 50}, 0, 7},
               {{true, -3, -21, 20}, 0, 4}};
  for (const auto& c : cases) {
    const auto setup = [&](TCDShape& sh) {
      sh.FShapeType = stStar;
      sh.FBrushStyle = c.brush;
      sh.FBrushColor = kGradBegin;
      sh.FSecondColor = kGradEnd;
      sh.SetShadow(c.shadow);
      sh.SetTransparency(c.transparency);
    };
    // The whole shape at (60, 50)-(260, 170) on a 320 x 220 canvas.
    Scene whole(320, 220);
    TCDShape* a = whole.Add({60, 50, 260, 170});
    setup(*a);
    whole.Draw(a, 100);
    // A 120 x 90 window whose top-left lies at (150, 100) of the whole canvas.
    Scene cut(120, 90);
    TCDShape* b = cut.Add({60 - 150, 50 - 100, 260 - 150, 170 - 100});
    setup(*b);
    cut.Draw(b, 100);
    EXPECT_EQ(cut.image, whole.image.copy(150, 100, 120, 90))
        << c.shadow.OffsetX << " brush " << int(c.brush);
  }
}

TEST(ShapeDraw, HugeShapesDrawOnlyWhatTheCanvasShows) {
  Scene s;
  TCDShape* shape = s.Add({-2000000, -1000000, 2000000, 1000000}, stEllipse);
  shape->FPenWidth = 1000;
  s.Draw(shape, 100);
  EXPECT_EQ(s.Count(Rgb(kFill)), s.image.width() * s.image.height());
  // Zoomed far beyond the 32-bit range: nothing breaks.
  Scene z;
  shape = z.Add({INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2}, stPolygon);
  z.Draw(shape, 5000);
}

}  // namespace
