// The picture effects: each against values worked out here for a few probe pixels of a small
// picture, and the properties a user relies on (neutral settings change nothing, reductions
// keep to their colours, a shear never grows without bound, a failure leaves the picture).
#include <gtest/gtest.h>

#include <QSet>
#include <cmath>
#include <functional>
#include <thread>

#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/effects.h"

using namespace imaging;

namespace {

// Packs a colour as 0xRRGGBB. The parts are not masked, so each must lie in 0 to 255.
uint32_t Rgb(int r, int g, int b) { return uint32_t((r << 16) | (g << 8) | b); }

// Rows hold three bytes per pixel in the order blue, green, red, so the pixel at x = 2 starts at
// byte 6 and the lowest byte of the colour is written first.
void SetPixel(TDibGraphic& g, int x, int y, uint32_t rgb) {
  uint8_t* p = g.ScanLine(y) + 3 * x;
  p[0] = uint8_t(rgb & 0xFF);
  p[1] = uint8_t((rgb >> 8) & 0xFF);
  p[2] = uint8_t((rgb >> 16) & 0xFF);
}

// A picture filled with one colour and, optionally, one other pixel.
TDibGraphic Plain(int w, int h, uint32_t fill, int px = -1, int py = -1, uint32_t dot = 0) {
  TDibGraphic g;
  g.NewImage(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(g, x, y, fill);
  // Only px is tested: the default of -1 means no dot, and a caller giving px must give a valid py
  // too.
  if (px >= 0) SetPixel(g, px, py, dot);
  return g;
}

// Channels of varied values: red rises along x, green along y, blue mixes both.
TDibGraphic Ramp(int w, int h) {
  TDibGraphic g;
  g.NewImage(w, h);
  // The values wrap at 256, so even a wide picture stays varied. Pixel (3, 2) gets red 3 x 37 + 11
  // = 122, green 2 x 53 + 7 = 113 and blue 57 + 58 = 115.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(g, x, y, Rgb((x * 37 + 11) % 256, (y * 53 + 7) % 256, (x * 19 + y * 29) % 256));
  return g;
}

int Red(uint32_t c) { return int((c >> 16) & 0xFF); }
int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return int(c & 0xFF); }

// Channel maps worked out by hand from each effect's definition.
int Clamp(double v) { return v < 0 ? 0 : v > 255 ? 255 : int(std::floor(v + 0.5)); }

// Expected maps a channel's value before the effect to its value after. It is applied to red,
// green and blue alike, so only effects that treat each channel separately and equally fit here.
struct PointCase {
  const char* Name;
  std::function<void(TDibGraphic&)> Run;
  std::function<int(int)> Expected;
};

// The tiny term in the contrast curve makes halves below the middle round away from 128. Green 113
// gives 128 - 22.5 = 105.5, which must become 105; Clamp alone would round it up to 106.
TEST(EffectsTest, ChannelEffectsMatchTheirCurvesAtProbePixels) {
  const std::vector<PointCase> cases = {
      {"brightness +50", [](TDibGraphic& g) { BrightnessEffect(g, 50); }, [](int v) { return Clamp(v + 127.5); }},
      // 255 x -30 / 100 = -76.5, halves away from zero.
      {"brightness -30", [](TDibGraphic& g) { BrightnessEffect(g, -30); }, [](int v) { return Clamp(v - 77); }},
      {"contrast +50", [](TDibGraphic& g) { ContrastEffect(g, true, 50); },
       [](int v) { return Clamp(128 + (v - 128) * 1.5 + (v < 128 ? -1e-9 : 0)); }},
      {"contrast -100", [](TDibGraphic& g) { ContrastEffect(g, false, 100); }, [](int) { return 128; }},
      {"gamma 2.0", [](TDibGraphic& g) { GammaEffect(g, 2.0); },
       [](int v) { return Clamp(255 * std::sqrt(v / 255.0)); }},
      {"negative", [](TDibGraphic& g) { NegativeEffect(g); }, [](int v) { return 255 - v; }},
  };
  const TDibGraphic source = Ramp(7, 5);
  for (const PointCase& c : cases) {
    // Effects change the picture in place, so each case starts from a fresh copy and the source
    // keeps the values from before.
    TDibGraphic g = source;
    c.Run(g);
    for (auto [x, y] : {std::pair{0, 0}, {3, 2}, {6, 4}, {5, 1}}) {
      const uint32_t before = source.PixelRgb(x, y), after = g.PixelRgb(x, y);
      EXPECT_EQ(Red(after), c.Expected(Red(before))) << c.Name << " at " << x << "," << y;
      EXPECT_EQ(Green(after), c.Expected(Green(before))) << c.Name << " at " << x << "," << y;
      EXPECT_EQ(Blue(after), c.Expected(Blue(before))) << c.Name << " at " << x << "," << y;
    }
  }
}

TEST(EffectsTest, NeutralSettingsAndANegativeTwiceLeaveThePicture) {
  const TDibGraphic source = Ramp(9, 6);
  // All the calls work on the same copy in turn, so a change made by any one of them would show in
  // the final comparison, unless a later call undid it.
  TDibGraphic g = source;
  BrightnessEffect(g, 0);
  ContrastEffect(g, true, 0);
  ContrastEffect(g, false, 0);
  GammaEffect(g, 1.0);
  SmoothEffect(g, 0);
  ReduceColorsEffect(g, cfTrueColor, true);
  NegativeEffect(g);
  NegativeEffect(g);
  EXPECT_EQ(g.Image(), source.Image());
}

// A single white pixel at (3, 3) of a black 7 x 7 picture shows each kernel mirrored around
// it; the values are the kernel's weights x 255 / divisor, halves rounded up.
struct KernelCase {
  const char* Name;
  std::function<void(TDibGraphic&)> Run;
  std::vector<std::tuple<int, int, int>> Probes;  // x, y, grey value
};

// For the blur the centre is 4 x 255 / 16 = 63.75, so 64; for the average each of nine pixels gets
// 255 / 9, so 28; the directional filter spreads 255 / 7, so 36, along the row. Results outside 0
// to 255 are cut to the limits, so the edge and sharpening cases expect only 0 or 255.
TEST(EffectsTest, KernelsOnASinglePixelGiveTheirWeights) {
  const std::vector<KernelCase> cases = {
      // The motion blur's diagonal 0, 0, 0, 4, 3, 2, 1 over 10 trails up and to the left.
      {"motion blur", [](TDibGraphic& g) { ConvolveEffect(g, MotionBlurKernel()); },
       {{3, 3, 102}, {2, 2, 77}, {1, 1, 51}, {0, 0, 26}, {4, 4, 0}, {3, 2, 0}, {2, 3, 0}}},
      {"blur", [](TDibGraphic& g) { FilterEffect(g, TFilter::Blur); },
       {{3, 3, 64}, {2, 3, 32}, {3, 4, 32}, {2, 2, 16}, {4, 4, 16}, {1, 3, 0}}},
      {"blur average", [](TDibGraphic& g) { FilterEffect(g, TFilter::BlurAverage); },
       {{3, 3, 28}, {2, 2, 28}, {4, 2, 28}, {5, 3, 0}}},
      {"directional more", [](TDibGraphic& g) { FilterEffect(g, TFilter::DirectionalMore); },
       {{0, 3, 36}, {6, 3, 36}, {3, 2, 0}}},
      {"edge detect strong", [](TDibGraphic& g) { FilterEffect(g, TFilter::EdgesStrong); },
       {{3, 3, 255}, {2, 2, 255}, {1, 1, 0}}},
      {"sharpen normal", [](TDibGraphic& g) { FilterEffect(g, TFilter::SharpenNormal); },
       {{3, 3, 255}, {2, 3, 0}, {2, 2, 0}}},
  };
  for (const KernelCase& c : cases) {
    // The dot in the middle has three pixels on every side, just enough room for a kernel seven
    // wide.
    TDibGraphic g = Plain(7, 7, 0, 3, 3, 0xFFFFFF);
    c.Run(g);
    for (auto [x, y, v] : c.Probes) {
      const uint32_t p = g.PixelRgb(x, y);
      EXPECT_EQ(Red(p), v) << c.Name << " at " << x << "," << y;
      EXPECT_EQ(Green(p), v) << c.Name << " at " << x << "," << y;
      EXPECT_EQ(Blue(p), v) << c.Name << " at " << x << "," << y;
    }
  }
}

TEST(EffectsTest, KernelsThatSumToOneKeepAPlainPicture) {
  for (TFilter f : {TFilter::Blur, TFilter::BlurMore, TFilter::BlurGaussian, TFilter::BlurBartlett,
                    TFilter::SharpenMore, TFilter::SharpenLess, TFilter::UnsharpMask, TFilter::EdgeEnhance,
                    TFilter::DirectionalMedium}) {
    TDibGraphic g = Plain(6, 5, Rgb(90, 140, 200));
    FilterEffect(g, f);
    // The corner matters most: its kernel reaches outside the picture, and counting the missing
    // neighbours as black would change the colour.
    EXPECT_EQ(g.PixelRgb(0, 0), Rgb(90, 140, 200)) << FilterName(f);
    EXPECT_EQ(g.PixelRgb(3, 2), Rgb(90, 140, 200)) << FilterName(f);
  }
}

TEST(EffectsTest, EveryFilterRunsOnTinyPicturesAndKeepsTheSize) {
  // The loop casts each number below kFilterKinds to a filter, so the enumeration must run from 0
  // without gaps. The sizes are smaller than many kernels in at least one direction.
  for (int f = 0; f < kFilterKinds; ++f)
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {2, 9}}) {
      TDibGraphic g = Ramp(w, h);
      ASSERT_NO_THROW(FilterEffect(g, TFilter(f), {}, 7)) << FilterName(TFilter(f));
      EXPECT_EQ(g.Width(), w) << FilterName(TFilter(f));
      EXPECT_EQ(g.Height(), h) << FilterName(TFilter(f));
    }
}

TEST(EffectsTest, RandomFiltersRepeatWithTheirSeed) {
  for (TFilter f : {TFilter::Sandy, TFilter::Jittery}) {
    const TDibGraphic source = Ramp(40, 30);
    TDibGraphic a = source, b = source, c = source;
    FilterEffect(a, f, {}, 11);
    FilterEffect(b, f, {}, 11);
    FilterEffect(c, f, {}, 12);
    EXPECT_EQ(a.Image(), b.Image()) << FilterName(f);
    // With 1200 pixels, two seeds giving the same picture by chance is not a practical concern.
    EXPECT_NE(a.Image(), c.Image()) << FilterName(f);
    EXPECT_NE(a.Image(), source.Image()) << FilterName(f);
  }
}

QSet<uint32_t> Colours(const TDibGraphic& g) {
  QSet<uint32_t> out;
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) out.insert(g.PixelRgb(x, y));
  return out;
}

TEST(EffectsTest, ColourReductionsKeepToTheirColours) {
  const TDibGraphic source = Ramp(64, 48);
  // With 256 colours or fewer in the source, the limit checked for the 256-colour reduction would
  // prove nothing.
  ASSERT_GT(Colours(source).size(), 256);
  for (bool dither : {false, true}) {
    TDibGraphic bw = source;
    ReduceColorsEffect(bw, cfBlackWhite, dither);
    // Subtracting the allowed colours leaves the strays. A result using just one of the two
    // colours would pass as well.
    EXPECT_TRUE((Colours(bw) - QSet<uint32_t>{0, 0xFFFFFF}).isEmpty()) << dither;
    TDibGraphic grey16 = source;
    ReduceColorsEffect(grey16, cfGrey16, dither);
    for (uint32_t c : Colours(grey16)) {
      EXPECT_TRUE(Red(c) == Green(c) && Green(c) == Blue(c)) << std::hex << c;
      // Sixteen even steps from 0 to 255 lie 255 / 15 = 17 apart.
      EXPECT_EQ(Red(c) % 17, 0) << std::hex << c;
    }
    TDibGraphic colour16 = source;
    ReduceColorsEffect(colour16, cfColor16, dither);
    const QList<uint32_t> palette(Standard16Palette().begin(), Standard16Palette().end());
    for (uint32_t c : Colours(colour16)) EXPECT_TRUE(palette.contains(c)) << std::hex << c;
    TDibGraphic colour256 = source;
    ReduceColorsEffect(colour256, cfColor256, dither);
    EXPECT_LE(Colours(colour256).size(), 256);
    // More than 16 colours must remain, so falling back to a small palette does not pass as a
    // 256-colour result.
    EXPECT_GT(Colours(colour256).size(), 16);
  }
  // 256 greys: the luminance (299 R + 587 G + 114 B) / 1000.
  TDibGraphic grey = Plain(2, 2, Rgb(200, 100, 50));
  ReduceColorsEffect(grey, cfGrey256, false);
  // Adding 500 rounds to the nearest whole: (59800 + 58700 + 5700 + 500) / 1000 gives 124.
  const int l = (299 * 200 + 587 * 100 + 114 * 50 + 500) / 1000;
  EXPECT_EQ(grey.PixelRgb(1, 1), Rgb(l, l, l));
}

TEST(EffectsTest, ShearLeansRowsByHalfItsParameterAndFillsTheCorners) {
  // A 10 x 10 white picture with a red left column; the top row leans furthest.
  TDibGraphic g = Plain(10, 10, 0xFFFFFF);
  for (int y = 0; y < 10; ++y) SetPixel(g, 0, y, Rgb(255, 0, 0));
  TDibGraphic right = g;
  ShearEffect(right, 90, Rgb(0, 0, 255));  // leans by 45 degrees: one pixel per row
  // Nine rows lie above the bottom one and each moves one pixel further, so the width is 10 + 9 =
  // 19. The red column then starts at x = 9 in the top row and at x = 0 in the bottom row, and the
  // blue fill shows at the two corners left free.
  ASSERT_EQ(right.Width(), 19);
  EXPECT_EQ(right.PixelRgb(9, 0), Rgb(255, 0, 0));
  EXPECT_EQ(right.PixelRgb(0, 9), Rgb(255, 0, 0));
  EXPECT_EQ(right.PixelRgb(0, 0), Rgb(0, 0, 255));
  EXPECT_EQ(right.PixelRgb(18, 9), Rgb(0, 0, 255));
  TDibGraphic left = g;
  // A negative parameter mirrors the lean: now the top row stays at x = 0 and the bottom row moves
  // by nine.
  ShearEffect(left, -90, Rgb(0, 0, 255));
  ASSERT_EQ(left.Width(), 19);
  EXPECT_EQ(left.PixelRgb(0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(left.PixelRgb(9, 9), Rgb(255, 0, 0));
  TDibGraphic none = g;
  ShearEffect(none, 0, 0);
  EXPECT_EQ(none.Image(), g.Image());
}

TEST(EffectsTest, ShearStaysFiniteAtTheEndsOfItsRange) {
  // At 90 the lean is 45 degrees, which adds at most one pixel for each of the 49 rows above the
  // last. Parameters far outside the range, such as 1000, must stay within the same bound.
  for (int angle : {-90, -89, 89, 90, 1000, -1000})
    EXPECT_LE(ShearedWidth(100, 50, angle), 100 + 49) << angle;
  // 49 x tan 15 degrees is about 13.13, rounded up to 14, so the width is 114. The small
  // subtraction keeps a floating-point excess over a whole number from adding a column.
  EXPECT_EQ(ShearedWidth(100, 50, 30), 100 + int(std::ceil(49 * std::tan(15 * M_PI / 180) - 1e-9)));
}

TEST(EffectsTest, AShearBeyondThePictureLimitsFailsAndLeavesThePicture) {
  // The shear would add 19 columns and reach 30009, while pictures 30001 wide are already refused.
  TDibGraphic g = Plain(29990, 20, 0xFFFFFF);
  const QImage before = g.Image();
  EXPECT_THROW(ShearEffect(g, 90, 0), EImageError);
  EXPECT_EQ(g.Width(), 29990);
  EXPECT_EQ(g.Image(), before);
}

// The average covers 3 x 3 pixels, so wherever the dot is within reach it is 90 / 9 = 10. The
// corner (0, 0) is two steps away from the dot and stays black.
TEST(EffectsTest, SmoothMovesTowardsTheAverageByItsFactor) {
  TDibGraphic g = Plain(5, 5, 0, 2, 2, Rgb(90, 90, 90));
  SmoothEffect(g, 50);
  EXPECT_EQ(Red(g.PixelRgb(2, 2)), 50);  // 90 + (10 - 90) / 2
  EXPECT_EQ(Red(g.PixelRgb(1, 1)), 5);   // 0 + (10 - 0) / 2
  EXPECT_EQ(Red(g.PixelRgb(0, 0)), 0);
}

TEST(EffectsTest, ProgressRisesToOneHundredOnTheCallingThread) {
  TDibGraphic g = Ramp(300, 200);
  std::vector<int> seen;
  const auto caller = std::this_thread::get_id();
  bool sameThread = true;
  // The callback writes to the vector without a lock, which is sound only if it runs on the
  // calling thread; the flag records whether every call did.
  FilterEffect(g, TFilter::BlurGaussian, [&](int p) {
    seen.push_back(p);
    sameThread = sameThread && std::this_thread::get_id() == caller;
  });
  ASSERT_FALSE(seen.empty());
  // Sorted order allows the same percentage to be reported twice but never a step back.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(sameThread);
}

TEST(EffectsTest, LargePicturesGiveTheSameResultAsSmallBands) {
  // Above the threading threshold the rows are split over the cores; each row must still see
  // its neighbours: the large picture's rows equal the same rows filtered alone.
  TDibGraphic big = Ramp(1500, 900);
  TDibGraphic band;
  // The rows are copied before the large picture is filtered, because the filter works in place
  // and a later copy would be blurred twice. Of rows 400 to 404, the middle one is 402 in the
  // large picture and 2 in the band.
  band.SetImage(big.Image().copy(0, 400, 1500, 5));
  FilterEffect(big, TFilter::BlurMore);
  FilterEffect(band, TFilter::BlurMore);
  // The band's middle row has the same 5 x 5 neighbourhood in both.
  const QImage a = big.Image().copy(0, 402, 1500, 1), b = band.Image().copy(0, 2, 1500, 1);
  EXPECT_EQ(a, b);
}

}  // namespace
