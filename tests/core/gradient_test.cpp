/*
 * Checks the gradient painter in three stages: the 256-entry colour ramp, the small pattern image
 * each style builds from it, and the drawing that stretches that pattern over a rectangle.
 * TGradient holds the properties and rebuilds ramp and pattern when one changes, or once at the
 * end of an update block. DrawGradientInRegion does the whole job in one call, on an image or a
 * painter, with an optional path or region as clip. Most drawing tests fill the target with a
 * marker colour first, so that untouched pixels can be told from painted ones.
 */
#include "core/drawing/gradient.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// Colours of type TColor hold red in the lowest byte, so 0x0000FF is red. QRgb values such as the
// marker are built with qRgb instead.
constexpr TColor kBlack = 0x000000;
constexpr TColor kWhite = 0xFFFFFF;
// Pure red is no grey, so it cannot occur in a ramp from black to white. A pixel that still has it
// was not painted.
const QRgb kMarker = qRgb(255, 0, 0);

// With black as begin and white as end colour, ramp entry i is the grey i, so a pixel's grey
// level is the ramp index the style asked for.
struct Probe {
  const char* name;
  int expected;  // ramp index
};

// Expected ramp indexes at nine points of a style's own pattern. For the centred radial style the
// pattern is 362 wide, so a corner lies about 181 times the square root of 2, or 256, from the
// middle and reaches the last entry, 255.
struct StyleCase {
  TGradientStyle style;
  // A size of 1 means the colour does not vary in that direction; drawing stretches the single row
  // or column.
  int w, h;  // pattern size
  // top-left, top-right, bottom-left, bottom-right, centre, top middle, bottom middle,
  // left middle, right middle
  int tl, tr, bl, br, c, t, b, l, r;
};

// Worked out by hand from each style's pixel rule.
const std::vector<StyleCase> kStyles = {
    {gsRadialC, 362, 362, 255, 255, 255, 255, 1, 180, 181, 180, 180},
    {gsRadialT, 362, 181, 180, 180, 255, 255, 90, 0, 180, 201, 201},
    {gsRadialB, 362, 181, 255, 255, 180, 180, 90, 180, 0, 201, 201},
    {gsRadialL, 181, 362, 180, 255, 180, 255, 90, 201, 201, 0, 180},
    {gsRadialR, 181, 362, 255, 180, 255, 180, 90, 201, 201, 180, 0},
    {gsRadialTL, 181, 181, 0, 180, 180, 255, 127, 90, 201, 90, 201},
    {gsRadialTR, 181, 181, 180, 0, 255, 180, 127, 90, 201, 201, 90},
    {gsRadialBL, 181, 181, 180, 255, 0, 180, 127, 201, 90, 90, 201},
    {gsRadialBR, 181, 181, 255, 180, 180, 0, 127, 201, 90, 201, 90},
    {gsLinearH, 256, 1, 0, 255, 0, 255, 128, 128, 128, 0, 255},
    {gsLinearV, 1, 256, 0, 0, 255, 255, 128, 0, 255, 128, 128},
    {gsReflectedH, 1, 512, 255, 255, 255, 255, 0, 255, 255, 0, 0},
    {gsReflectedV, 512, 1, 255, 255, 255, 255, 0, 0, 0, 255, 255},
    {gsDiagonalLF, 128, 129, 0, 127, 128, 255, 128, 64, 192, 64, 191},
    {gsDiagonalLB, 128, 129, 127, 0, 255, 128, 127, 63, 191, 191, 64},
    {gsDiagonalRF, 256, 256, 255, 0, 0, 255, 1, 127, 128, 127, 128},
    {gsDiagonalRB, 256, 256, 0, 255, 255, 0, 0, 128, 127, 128, 127},
    {gsArrowL, 129, 256, 255, 127, 255, 127, 64, 191, 191, 128, 0},
    {gsArrowR, 129, 256, 127, 255, 127, 255, 64, 191, 191, 0, 128},
    {gsArrowU, 256, 129, 255, 255, 127, 127, 64, 128, 0, 191, 191},
    {gsArrowD, 256, 129, 127, 127, 255, 255, 64, 0, 128, 191, 191},
    {gsDiamond, 256, 256, 255, 255, 255, 255, 1, 128, 128, 128, 128},
    {gsButterfly, 256, 256, 128, 128, 127, 128, 128, 255, 255, 0, 1},
};

// A probe position relative to the area's top left corner, with the ramp index expected there.
struct Point {
  const char* name;
  int x, y;
  int expected;
};

// The nine probe points of a w x h area with the case's expected ramp indexes.
std::vector<Point> ProbesOf(const StyleCase& s, int w, int h) {
  // Halves are cut to whole pixels: 362 / 2 is 181, the first column right of the true middle.
  // With a width of 1, left, middle and right all read column 0.
  return {{"top-left", 0, 0, s.tl},
          {"top-right", w - 1, 0, s.tr},
          {"bottom-left", 0, h - 1, s.bl},
          {"bottom-right", w - 1, h - 1, s.br},
          {"centre", w / 2, h / 2, s.c},
          {"top middle", w / 2, 0, s.t},
          {"bottom middle", w / 2, h - 1, s.b},
          {"left middle", 0, h / 2, s.l},
          {"right middle", w - 1, h / 2, s.r}};
}

// The default format is the one the reference images use. QImage equality also compares formats,
// so expected and actual images must share it.
QImage Filled(int w, int h, QRgb c, QImage::Format f = QImage::Format_RGB888) {
  QImage img(w, h, f);
  img.fill(QColor::fromRgb(c));
  return img;
}

bool IsGrey(QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }

// The casts are needed because braces do not accept an int where a uint8_t is stored.
TGradientColor Rgb(int r, int g, int b) { return {uint8_t(r), uint8_t(g), uint8_t(b)}; }

TGradientColor RampAt(const TGradient& g, int i) { return g.Colors()[i]; }

std::string Str(const TGradientColor& c) {
  return QString("(%1,%2,%3)").arg(c.r).arg(c.g).arg(c.b).toStdString();
}

// Sets all properties in one update block, so the pattern is built once, from the final values.
// The image is returned by value and stays valid after the local gradient is gone.
QImage Pattern(TGradientStyle style, TColor c1, TColor c2, bool reverse = false) {
  TGradient g;
  g.BeginUpdate();
  g.SetColorBegin(c1);
  g.SetColorEnd(c2);
  g.SetStyle(style);
  g.SetReverse(reverse);
  g.EndUpdate();
  return g.Pattern();
}

// ---- patterns ----

TEST(GradientPattern, EveryStyleHasItsSizeAndValuesAtCornersEdgesAndCentre) {
  for (const StyleCase& s : kStyles) {
    SCOPED_TRACE("style " + std::to_string(int(s.style)));
    const QImage p = Pattern(s.style, kBlack, kWhite);
    // A wrong size ends the test here, before the probes could read positions that the pattern
    // does not have.
    ASSERT_EQ(p.size(), QSize(s.w, s.h));
    for (const Point& pt : ProbesOf(s, s.w, s.h)) {
      const QRgb c = p.pixel(pt.x, pt.y);
      EXPECT_TRUE(IsGrey(c)) << pt.name;
      EXPECT_EQ(qRed(c), pt.expected) << pt.name;
    }
  }
}

TEST(GradientPattern, ReverseExchangesTheColoursInEveryStyle) {
  // The two colours differ in every channel, so a channel that was not exchanged would show.
  const TColor a = 0x2080C0, b = 0xF01005;
  for (int s = 0; s < kGradientStyleCount; ++s) {
    SCOPED_TRACE("style " + std::to_string(s));
    const auto style = static_cast<TGradientStyle>(s);
    // Style 0 is the custom style, so the checker pattern has to obey Reverse as well.
    EXPECT_EQ(Pattern(style, a, b, true), Pattern(style, b, a, false));
    // Without this check a Reverse that did nothing to a symmetric use of the colours would pass
    // unnoticed.
    EXPECT_NE(Pattern(style, a, b, true), Pattern(style, a, b, false));
  }
}

TEST(GradientPattern, CustomStyleWithoutHandlerIsACheckerOfTheUnshiftedColours) {
  TGradient g;
  g.BeginUpdate();
  g.SetColorBegin(0x0000FF);  // red
  g.SetColorEnd(0xFF0000);    // blue
  // A shift of 60 would move the ramp's begin colour towards blue, yet the checker below still
  // shows pure red and pure blue.
  g.SetShift(60);
  g.SetStyle(gsCustom);
  g.EndUpdate();
  const QImage& p = g.Pattern();
  ASSERT_EQ(p.size(), QSize(2, 2));
  EXPECT_EQ(p.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(p.pixel(1, 1), qRgb(255, 0, 0));
  EXPECT_EQ(p.pixel(1, 0), qRgb(0, 0, 255));
  EXPECT_EQ(p.pixel(0, 1), qRgb(0, 0, 255));

  // Stretched over a rectangle it shows four blocks.
  QImage img = Filled(8, 6, kMarker);
  // Each of the 2 by 2 pattern pixels covers 4 by 3 target pixels, so the colour changes between
  // columns 3 and 4 and between rows 2 and 3.
  DrawGradientInRegion(img, QRect(0, 0, 8, 6), gsCustom, 0x0000FF, 0xFF0000);
  EXPECT_EQ(img.pixel(3, 2), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(4, 2), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(3, 3), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(7, 5), qRgb(255, 0, 0));
}

TEST(GradientPattern, CustomHandlerDrawsThePatternFromTheRamp) {
  TGradient g;
  int calls = 0;
  // The handler is set before the style because choosing gsCustom triggers the build that calls
  // it. It gets the finished ramp and replaces the pattern image with its own, of whatever size it
  // likes.
  g.OnCustom = [&](TGradient& sender, const TGradientColors& colors, QImage& pattern) {
    ++calls;
    EXPECT_EQ(&sender, &g);
    pattern = QImage(3, 1, QImage::Format_ARGB32);  // another format is taken too
    for (int x = 0; x < 3; ++x) {
      // Reads the entries 0, 127 and 254, the greys that the painted image must show below.
      const TGradientColor c = colors[x * 127];
      pattern.setPixel(x, 0, qRgb(c.r, c.g, c.b));
    }
  };
  g.BeginUpdate();
  g.SetColorBegin(kBlack);
  g.SetColorEnd(kWhite);
  g.SetStyle(gsCustom);
  g.EndUpdate();
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(g.Pattern().size(), QSize(3, 1));
  // Six columns over a pattern of three: each pattern pixel is painted twice.
  QImage img = Filled(6, 2, kMarker);
  g.Paint(img, QRect(0, 0, 6, 2));
  const int expected[6] = {0, 0, 127, 127, 254, 254};
  for (int x = 0; x < 6; ++x)
    EXPECT_EQ(img.pixel(x, 1), qRgb(expected[x], expected[x], expected[x]));
}

TEST(GradientPattern, PaintDuringABuildDrawsNothing) {
  TGradient g;
  QImage img = Filled(4, 4, kMarker);
  g.OnCustom = [&](TGradient& sender, const TGradientColors&, QImage& pattern) {
    EXPECT_TRUE(sender.Building());
    // The pattern is only half made at this point, so Paint must return without touching the
    // image, which is compared with a fresh marker image at the end.
    sender.Paint(img, QRect(0, 0, 4, 4));
    pattern = QImage(1, 1, QImage::Format_RGB888);
    pattern.fill(Qt::black);
  };
  // Outside an update block the setter builds at once, so the handler has run by the time this
  // line returns.
  g.SetStyle(gsCustom);
  EXPECT_FALSE(g.Building());
  EXPECT_EQ(img, Filled(4, 4, kMarker));
}

TEST(GradientPattern, AFailingCustomHandlerLeavesThePainterUsable) {
  TGradient g;
  g.OnCustom = [](TGradient&, const TGradientColors&, QImage&) { throw std::runtime_error("x"); };
  // The handler's exception passes through the setter to the caller.
  EXPECT_THROW(g.SetStyle(gsCustom), std::runtime_error);
  // If the building state stayed on after the exception, later calls to Paint would draw nothing.
  EXPECT_FALSE(g.Building());
  g.OnCustom = nullptr;
  g.SetStyle(gsLinearH);
  EXPECT_EQ(g.Pattern().size(), QSize(256, 1));
}

// ---- the ramp ----

struct RampCase {
  // Properties for one ramp and the entries to check in it, each as an index with its colour.
  const char* name;
  TColor c1, c2;
  int shift, rotation;
  bool reverse;
  std::vector<std::pair<int, TGradientColor>> entries;
};

TGradientColor G(int v) { return Rgb(v, v, v); }

// Shift moves an end colour before the ramp is filled: with 50, black moves by 127.5, rounded to
// 128, and entry 128 is 128 + 128 * 127 / 255, cut to 191. Rotation then places the turning point:
// 50 puts the end colour at entry 127, and entry 63 is 63 * 255 / 127, cut to 126. Reverse
// exchanges the colours before the shift: 255 moves by -128 to 127.
TEST(GradientRamp, ShiftRotationAndReverseShapeTheRamp) {
  const std::vector<RampCase> cases = {
      {"plain", kBlack, kWhite, 0, 0, false, {{0, G(0)}, {127, G(127)}, {255, G(255)}}},
      {"rotation 100 runs back from the end colour",
       kBlack,
       kWhite,
       0,
       100,
       false,
       {{0, G(255)}, {100, G(155)}, {255, G(0)}}},
      {"rotation 50 peaks at entry 127",
       kBlack,
       kWhite,
       0,
       50,
       false,
       {{0, G(0)}, {63, G(126)}, {126, G(252)}, {127, G(255)}, {191, G(127)}, {255, G(0)}}},
      {"rotation -50 dips to the begin colour at entry 128",
       kBlack,
       kWhite,
       0,
       -50,
       false,
       {{0, G(255)}, {64, G(128)}, {128, G(0)}, {129, G(3)}, {255, G(255)}}},
      {"rotation -100 runs from the end colour down",
       kBlack,
       kWhite,
       0,
       -100,
       false,
       {{0, G(255)}, {255, G(0)}}},
      {"shift 50 moves the begin colour halfway",
       kBlack,
       kWhite,
       50,
       0,
       false,
       {{0, G(128)}, {128, G(191)}, {255, G(255)}}},
      {"shift -50 moves the end colour halfway",
       kBlack,
       kWhite,
       -50,
       0,
       false,
       {{0, G(0)}, {128, G(63)}, {255, G(127)}}},
      {"shift 100 leaves only the end colour",
       kBlack,
       kWhite,
       100,
       0,
       false,
       {{0, G(255)}, {200, G(255)}}},
      {"reverse", kBlack, kWhite, 0, 0, true, {{0, G(255)}, {55, G(200)}, {255, G(0)}}},
      {"reverse, then the shift rounds half away from zero",
       kBlack,
       kWhite,
       50,
       0,
       true,
       {{0, G(127)}, {255, G(0)}}},
      {"channels apart, falling ones truncate towards zero",
       0x1EC80A,
       0x1E00FA,
       0,
       0,
       false,
       {{0, Rgb(10, 200, 30)},
        {1, Rgb(10, 200, 30)},
        {128, Rgb(130, 100, 30)},
        {255, Rgb(250, 0, 30)}}},
  };
  for (const RampCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    TGradient g;
    g.BeginUpdate();
    g.SetColorBegin(rc.c1);
    g.SetColorEnd(rc.c2);
    // The setters may run in any order here, since the ramp is computed only when the block ends.
    g.SetShift(rc.shift);
    g.SetRotation(rc.rotation);
    g.SetReverse(rc.reverse);
    g.EndUpdate();
    for (const auto& [i, expected] : rc.entries)
      EXPECT_EQ(RampAt(g, i), expected) << "entry " << i << " is " << Str(RampAt(g, i));
  }
}

TEST(GradientRamp, ShiftAndRotationAreClampedToTheirRange) {
  struct Case {
    int given, stored;
  };
  // The extreme integers check that the limit is applied to the given value itself, without
  // arithmetic that could overflow first.
  for (const Case c : {Case{150, 100}, Case{-150, -100}, Case{100, 100}, Case{-7, -7},
                       Case{INT_MAX, 100}, Case{INT_MIN, -100}}) {
    TGradient g;
    g.SetShift(c.given);
    g.SetRotation(c.given);
    EXPECT_EQ(g.Shift(), c.stored) << c.given;
    EXPECT_EQ(g.Rotation(), c.stored) << c.given;
  }
}

TEST(GradientRamp, DrawnRotationMovesTheEndColourInsideTheRectangle) {
  // Linear from black to white with rotation 100 runs white to black; the drawn picture
  // follows the ramp.
  TGradient g;
  g.BeginUpdate();
  g.SetColorBegin(kBlack);
  g.SetColorEnd(kWhite);
  g.SetStyle(gsLinearH);
  g.SetRotation(100);
  g.EndUpdate();
  // Twice the pattern's width, so every ramp entry covers two columns: column 200 shows entry 100,
  // which the rotation has turned into 255 - 100 = 155.
  QImage img = Filled(512, 3, kMarker);
  g.Paint(img, QRect(0, 0, 512, 3));
  EXPECT_EQ(img.pixel(0, 1), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(511, 1), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(200, 2), qRgb(155, 155, 155));  // entry 100
}

// ---- properties and updates ----

TEST(GradientProperties, DefaultsAndSystemColours) {
  TGradient g;
  EXPECT_EQ(g.Style(), gsRadialC);
  EXPECT_EQ(g.ColorBegin(), kWhite);
  EXPECT_EQ(g.Shift(), 0);
  EXPECT_EQ(g.Rotation(), 0);
  EXPECT_FALSE(g.Reverse());
  EXPECT_FALSE(g.UseSysColors());
  // A new gradient already has a pattern, before any property is set.
  EXPECT_EQ(g.Pattern().size(), QSize(362, 362));
  // The end colour is the button face of the classic scheme; the centre shows the begin colour.
  EXPECT_EQ(RampAt(g, 0), Rgb(255, 255, 255));
  EXPECT_EQ(RampAt(g, 255), Rgb(212, 208, 200));

  // The switch replaces both end colours with system colours.
  g.SetUseSysColors(true);
  EXPECT_TRUE(g.UseSysColors());
  EXPECT_EQ(RampAt(g, 0), Rgb(10, 36, 106));      // active caption
  EXPECT_EQ(RampAt(g, 255), Rgb(166, 202, 240));  // caption gradient
  // Setting a colour by hand ends the use of system colours, and the new value takes effect in the
  // ramp at once.
  g.SetColorEnd(kBlack);
  EXPECT_FALSE(g.UseSysColors());
  EXPECT_EQ(RampAt(g, 255), Rgb(0, 0, 0));
}

TEST(GradientProperties, UpdatesInsideBeginEndRebuildOnceAtTheOutermostEnd) {
  TGradient g;
  int rebuilt = 0;
  g.OnInvalidate = [&] { ++rebuilt; };
  g.BeginUpdate();
  // Blocks nest by counting, so two EndUpdate calls are needed before anything is rebuilt.
  g.BeginUpdate();
  g.SetStyle(gsLinearV);
  g.SetColorBegin(kBlack);
  g.SetShift(20);
  EXPECT_EQ(rebuilt, 0);
  EXPECT_TRUE(g.UpdatePending());
  EXPECT_EQ(g.Pattern().size(), QSize(362, 362));  // still the old pattern
  // This only closes the inner block. The changes stay pending and the callback has not run.
  g.EndUpdate();
  EXPECT_EQ(rebuilt, 0);
  g.EndUpdate();
  EXPECT_EQ(rebuilt, 1);
  EXPECT_FALSE(g.UpdatePending());
  EXPECT_EQ(g.Pattern().size(), QSize(1, 256));

  // Nothing asked for: no rebuild. An unmatched EndUpdate is harmless.
  g.BeginUpdate();
  g.EndUpdate();
  g.EndUpdate();
  // The surplus EndUpdate must not push the count below zero, or the next BeginUpdate would bring
  // it only back to 0 and fail to hold updates.
  EXPECT_EQ(g.UpdateCount(), 0);
  EXPECT_EQ(rebuilt, 1);
  // Setting a property to its current value does not rebuild either.
  g.SetStyle(gsLinearV);
  g.SetShift(20);
  EXPECT_EQ(rebuilt, 1);
  // A real change outside a block rebuilds immediately, which shows that the unmatched call left
  // updates working.
  g.SetReverse(true);
  EXPECT_EQ(rebuilt, 2);
}

TEST(GradientProperties, StyleNumbersOutsideTheRangeMeanRadialCentre) {
  struct Case {
    int number;
    TGradientStyle style;
  };
  for (const Case c : {Case{0, gsCustom}, Case{1, gsRadialC}, Case{23, gsButterfly},
                       Case{17, gsDiagonalRB}, Case{24, gsRadialC}, Case{255, gsRadialC},
                       Case{-1, gsRadialC}, Case{INT_MIN, gsRadialC}, Case{INT_MAX, gsRadialC}})
    EXPECT_EQ(GradientStyleFromNumber(c.number), c.style) << c.number;

  TGradient g;
  // The default style is already the radial centre one, so another style comes first. Otherwise
  // the fallback could not be told from a setter that ignored the bad value.
  g.SetStyle(gsLinearH);
  g.SetStyle(static_cast<TGradientStyle>(200));
  EXPECT_EQ(g.Style(), gsRadialC);
  EXPECT_EQ(g.Pattern().size(), QSize(362, 362));
}

// ---- drawing ----

// A destination pixel takes the pattern pixel under its centre, so on a rectangle smaller than
// the pattern a probe lands up to half a destination pixel (in pattern pixels) inside the edge;
// on this rectangle that moves no ramp index by more than this.
constexpr int kShrinkTolerance = 6;

TEST(GradientDraw, EveryStyleOnASmallRectangleShowsItsColoursAndStaysInside) {
  // The offset from the image's corner shows that probes and pattern follow the rectangle, not the
  // image.
  const QRect rect(5, 7, 64, 48);
  for (const StyleCase& s : kStyles) {
    SCOPED_TRACE("style " + std::to_string(int(s.style)));
    QImage img = Filled(80, 64, kMarker);
    DrawGradientInRegion(img, rect, s.style, kBlack, kWhite);
    for (const Point& pt : ProbesOf(s, rect.width(), rect.height())) {
      const QRgb c = img.pixel(rect.left() + pt.x, rect.top() + pt.y);
      // An unpainted probe is still red and fails here, before its red channel of 255 could pass
      // for a light grey.
      ASSERT_TRUE(IsGrey(c)) << pt.name;
      // On the horizontal ramp one of the 64 columns spans 4 pattern pixels, so the centre of
      // column 0 falls on entry 2 where the pattern's own edge has 0.
      EXPECT_NEAR(qRed(c), pt.expected, kShrinkTolerance) << pt.name;
    }
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        ASSERT_EQ(img.pixel(x, y) == kMarker, !rect.contains(x, y)) << x << "," << y;
  }
}

TEST(GradientDraw, EnlargingReplicatesPatternPixelsWithoutSmoothing) {
  QImage img = Filled(512, 4, kMarker);
  DrawGradientInRegion(img, QRect(0, 0, 512, 4), gsLinearH, kBlack, kWhite);
  // Two columns per entry without blending: columns 0 and 1 show 0, columns 2 and 3 show 1, and so
  // on to 255.
  for (int x = 0; x < 512; ++x) ASSERT_EQ(img.pixel(x, 3), qRgb(x / 2, x / 2, x / 2)) << x;

  // Three times the pattern: every pattern pixel becomes a 3 x 3 block, corners exact.
  QImage big = Filled(3 * 181, 3 * 181, kMarker);
  DrawGradientInRegion(big, big.rect(), gsRadialTL, kBlack, kWhite);
  const QImage p = Pattern(gsRadialTL, kBlack, kWhite);
  // Steps of 7 and 5 are no multiples of 3, so the samples reach every position within the 3 by 3
  // blocks without reading each pixel.
  for (int y = 0; y < big.height(); y += 7)
    for (int x = 0; x < big.width(); x += 5)
      ASSERT_EQ(big.pixel(x, y), p.pixel(x / 3, y / 3)) << x << "," << y;
}

TEST(GradientDraw, SymmetricStylesStaySymmetricWhenShrunk) {
  // Each destination pixel samples the pattern under its own centre, so mirror-image pixels
  // of a mirror-symmetric pattern match even when the sizes do not divide.
  struct Case {
    TGradientStyle style;
    // The axes on which the style's pattern is its own mirror image; only these are checked.
    bool mirrorX, mirrorY;
  };
  for (const Case c : {Case{gsRadialC, true, false}, Case{gsReflectedV, true, false},
                       Case{gsReflectedH, false, true}, Case{gsDiamond, true, true},
                       Case{gsRadialT, true, false}}) {
    SCOPED_TRACE(int(c.style));
    // Neither 57 nor 43 divides the pattern sizes used here. Column x is matched with 56 - x, and
    // the middle column with itself.
    QImage img = Filled(57, 43, kMarker);
    DrawGradientInRegion(img, img.rect(), c.style, 0x0000FF, 0x00FF00);
    for (int y = 0; y < 43; ++y)
      for (int x = 0; x < 57; ++x) {
        if (c.mirrorX) {
          ASSERT_EQ(img.pixel(x, y), img.pixel(56 - x, y)) << x << "," << y;
        }
        if (c.mirrorY) {
          ASSERT_EQ(img.pixel(x, y), img.pixel(x, 42 - y)) << x << "," << y;
        }
      }
  }
}

TEST(GradientDraw, TargetFormatsGiveTheSamePixels) {
  const QRect rect(3, 2, 70, 33);
  QPainterPath clip;
  clip.addEllipse(QRectF(0, 0, 60, 40));
  // Drawn in RGB888, the format the other results are converted to before they are compared.
  // Pixels outside the clip are compared too.
  QImage reference = Filled(80, 40, kMarker);
  DrawGradientInRegion(reference, rect, gsDiamond, 0x123456, 0xFEDCBA, &clip);
  for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                           QImage::Format_BGR888, QImage::Format_RGBX8888}) {
    SCOPED_TRACE(int(f));
    QImage img = Filled(80, 40, kMarker, f);
    DrawGradientInRegion(img, rect, gsDiamond, 0x123456, 0xFEDCBA, &clip);
    EXPECT_EQ(img.convertToFormat(QImage::Format_RGB888), reference);
  }
}

TEST(GradientDraw, RegionClipLeavesEveryPixelOutsideUntouched) {
  const QRect rect(4, 4, 50, 40);
  // An ellipse that pokes out of the rectangle and a separate block: two bands per row.
  QRegion region(QRect(0, 10, 40, 50), QRegion::Ellipse);
  // A block to the right of the ellipse gives some rows two separate runs, so a clip that kept
  // only one span per row would fail.
  region += QRect(45, 0, 6, 64);
  QImage img = Filled(64, 64, kMarker);
  DrawGradientInRegion(img, rect, gsRadialC, kBlack, kWhite, region);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Painted means inside both shapes: the region reaches beyond the rectangle and the
      // rectangle beyond the region.
      const bool inside = rect.contains(x, y) && region.contains(QPoint(x, y));
      ASSERT_EQ(img.pixel(x, y) != kMarker, inside) << x << "," << y;
    }

  // An empty region clips everything away.
  QImage none = Filled(20, 20, kMarker);
  // An empty region is a clip that lets nothing through. It differs from giving no clip, which
  // paints the whole rectangle.
  DrawGradientInRegion(none, none.rect(), gsLinearH, kBlack, kWhite, QRegion());
  EXPECT_EQ(none, Filled(20, 20, kMarker));
}

TEST(GradientDraw, PathClipCoversExactlyWhatThePathFills) {
  // A five-pointed star drawn in one stroke: winding fill covers the centre, odd-even not.
  QPolygonF star;
  for (int i = 0; i < 5; ++i) {
    // Starts at the top and turns by 144 degrees each time, so each line skips one point of the
    // pentagon and the strokes cross around the centre.
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    star << QPointF(32 + 28 * std::cos(a), 32 + 28 * std::sin(a));
  }
  for (Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill}) {
    SCOPED_TRACE(int(rule));
    QPainterPath path;
    path.addPolygon(star);
    path.closeSubpath();
    path.setFillRule(rule);

    QImage filled = Filled(64, 64, kMarker);
    {
      QPainter p(&filled);
      // QPainter's own fill of the same path, without antialiasing, is the reference for which
      // pixels belong to it.
      p.fillPath(path, Qt::blue);
    }
    QImage img = Filled(64, 64, kMarker);
    const QRect rect(2, 2, 60, 58);
    DrawGradientInRegion(img, rect, gsLinearV, kBlack, kWhite, &path);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool inside = rect.contains(x, y) && filled.pixel(x, y) != kMarker;
        ASSERT_EQ(img.pixel(x, y) != kMarker, inside) << x << "," << y;
      }
    // This point lies in the inner pentagon, which the outline circles twice. Winding fill counts
    // it as inside, odd-even fill as outside, so both rules must really be honoured.
    EXPECT_EQ(img.pixel(32, 34) != kMarker, rule == Qt::WindingFill);
  }
}

TEST(GradientDraw, PainterGivesTheSamePixelsAndEndsWithoutClip) {
  QPainterPath ellipse;
  ellipse.addEllipse(QRectF(10, 5, 50, 30));
  const QRect rect(6, 3, 58, 36);
  QImage direct = Filled(70, 44, kMarker);
  DrawGradientInRegion(direct, rect, gsArrowR, 0x00FF00, 0x800080, &ellipse);

  QImage viaPainter = Filled(70, 44, kMarker);
  {
    QPainter p(&viaPainter);
    // If this small clip were still in force, the gradient would be cut to the top left corner and
    // differ from the direct drawing.
    p.setClipRect(0, 0, 5, 5);  // a clip the caller had is replaced, then removed
    DrawGradientInRegion(p, rect, gsArrowR, 0x00FF00, 0x800080, &ellipse);
    EXPECT_FALSE(p.hasClipping());
    p.setClipRect(0, 0, 5, 5);
    // The rectangle has no width and nothing is painted, but the caller's clip is removed all the
    // same.
    DrawGradientInRegion(p, QRect(0, 0, 0, 9), gsArrowR, 0x00FF00, 0x800080);
    EXPECT_FALSE(p.hasClipping());
  }
  EXPECT_EQ(viaPainter, direct);

  // Region clips on a painter, and a translated painter.
  QRegion region(QRect(10, 5, 50, 30), QRegion::Ellipse);
  QImage directRegion = Filled(70, 44, kMarker);
  DrawGradientInRegion(directRegion, rect, gsButterfly, kBlack, kWhite, region);
  QImage painterRegion = Filled(70, 44, kMarker);
  {
    QPainter p(&painterRegion);
    p.translate(1, 1);
    // The painter adds 1 to both coordinates, so rectangle and region are moved back by 1 to hit
    // the same pixels. A region clip that ignored the translation would be one pixel off.
    DrawGradientInRegion(p, rect.translated(-1, -1), gsButterfly, kBlack, kWhite,
                         region.translated(-1, -1));
    EXPECT_FALSE(p.hasClipping());
  }
  EXPECT_EQ(painterRegion, directRegion);
}

TEST(GradientDraw, DegenerateRectanglesAndImagesAreHarmless) {
  const QImage untouched = Filled(30, 20, kMarker);
  // Zero and negative sizes, then rectangles that lie wholly beyond the image on either side.
  for (const QRect& r : {QRect(5, 5, 0, 10), QRect(5, 5, 10, 0), QRect(5, 5, -8, 10),
                         QRect(5, 5, 10, -3), QRect(100, 100, 10, 10), QRect(-50, -50, 20, 20)}) {
    QImage img = untouched;
    DrawGradientInRegion(img, r, gsRadialC, kBlack, kWhite);
    EXPECT_EQ(img, untouched) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    QPainter p(&img);
    DrawGradientInRegion(p, r, gsRadialC, kBlack, kWhite);
    // Painting has to end before the image is compared and goes out of use.
    p.end();
    EXPECT_EQ(img, untouched);
  }
  QImage null;
  DrawGradientInRegion(null, QRect(0, 0, 10, 10), gsRadialC, kBlack, kWhite);
  // A null image has no pixels to paint and must not be given any.
  EXPECT_TRUE(null.isNull());
}

TEST(GradientDraw, AHugeRectangleIsPaintedOnlyWhereItOverlapsThePicture) {
  // Two billion pixels wide with its middle at column 10: the visible part is the middle of a
  // horizontal ramp, entry 127 left of column 10 and entry 128 from there on.
  const QRect huge(QPoint(-1000000000 + 10, 0), QPoint(1000000000 + 9, 9));
  QImage img = Filled(20, 10, kMarker);
  DrawGradientInRegion(img, huge, gsLinearH, kBlack, kWhite);
  for (int x = 0; x < 20; ++x) {
    const int v = x < 10 ? 127 : 128;
    EXPECT_EQ(img.pixel(x, 5), qRgb(v, v, v)) << x;
  }

  QImage viaPainter = Filled(20, 10, kMarker);
  {
    QPainter p(&viaPainter);
    DrawGradientInRegion(p, huge, gsLinearH, kBlack, kWhite);
  }
  // The painter route must find the same visible part and the same ramp entries as drawing on the
  // image directly.
  EXPECT_EQ(viaPainter, img);
}

TEST(GradientDraw, OutOfRangeStyleNumbersDrawTheRadialCentreStyle) {
  QImage expected = Filled(40, 30, kMarker);
  DrawGradientInRegion(expected, QRect(1, 1, 38, 28), gsRadialC, 0x0000FF, 0xFFFF00);
  // -1 and 24 lie just outside the valid numbers 0 to 23; the others are far away. The drawing
  // function must apply the same fallback as the Style property.
  for (int style : {-1, 24, 99, 255, INT_MIN, INT_MAX}) {
    QImage img = Filled(40, 30, kMarker);
    DrawGradientInRegion(img, QRect(1, 1, 38, 28), style, 0x0000FF, 0xFFFF00);
    EXPECT_EQ(img, expected) << style;
  }
}

}  // namespace
