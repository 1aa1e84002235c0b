// Resize, rotation, crop, watermark blending and the automatic crop.
#include "imaging_test_util.h"
#include "platform/imaging/transforms.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace imaging;
using namespace imgtest;

// A flat picture has to stay flat under any correct filter, so a single differing channel value
// means some weights, perhaps those cut off at an edge, do not add up to exactly one. The targets
// shrink both sides, stretch one while shrinking the other, enlarge both, and include the source's
// own 61 x 41.
TEST(ImagingResize, ConstantPictureStaysConstantAtTheExactSize) {
  const QSize targets[] = {{1, 1}, {7, 3}, {200, 9}, {13, 130}, {61, 41}, {123, 88}};
  for (int filter = 0; filter < kFilterCount; ++filter) {
    for (const QSize t : targets) {
      TBitmapGraphic g;
      g.SetImage(Solid(61, 41, 0xC86432));
      TResizeTransform(t.width(), t.height(), true, filter).Apply(g);
      ASSERT_EQ(g.Width(), t.width()) << filter;
      ASSERT_EQ(g.Height(), t.height()) << filter;
      EXPECT_EQ(MaxDiff(g.Image(), Solid(t.width(), t.height(), 0xC86432)), 0)
          << "filter " << filter << " to " << t.width() << "x" << t.height();
    }
  }
}

TEST(ImagingResize, ThreadsDoNotChangeTheResult) {
  const QImage src = Pattern(900, 700);
  TResizeTransform one(333, 517, true, kFilterLanczos3);
  one.Threads = 1;
  // Copying the transform leaves the thread count as the sole difference. A row computed twice,
  // skipped or dependent on its neighbour's progress would show up as a nonzero difference.
  TResizeTransform many = one;
  many.Threads = 8;
  EXPECT_EQ(MaxDiff(one.Resize(src), many.Resize(src)), 0);
}

TEST(ImagingResize, VectorisedPassesMatchTheScalarPassesToTheBit) {
  // Random noise with many pure black and white pixels drives the filters' overshoot past
  // both ends, so the clamping is compared as well as the sums; odd widths leave tails of
  // every length after the 16-byte steps and put the last taps against the row's end.
  struct Case {
    int w, h, tw, th;
  };
  const Case cases[] = {{37, 29, 148, 116},  {101, 53, 404, 212}, {333, 41, 111, 97},
                        {999, 17, 251, 35},  {61, 61, 119, 23},   {17, 5, 41, 77},
                        {255, 31, 255, 93},  {77, 77, 23, 77},    {3, 9, 13, 2},
                        {513, 11, 1025, 33}};
  uint32_t seed = 12345;
  // The unsigned product wraps modulo 2^32, which is the generator's intended arithmetic, and the
  // fixed seed makes a failing case repeatable.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (const Case& c : cases) {
    QImage src(c.w, c.h, QImage::Format_BGR888);
    for (int y = 0; y < c.h; ++y) {
      uchar* line = src.scanLine(y);
      for (int i = 0; i < 3 * c.w; ++i) {
        // The top byte is taken because the low bits of such a generator repeat after very short
        // periods.
        const uint32_t r = next() >> 24;
        // About a quarter of the bytes become 0 and a quarter 255: r = 40 gives 0, r = 100 gives
        // 255, and r = 200 stays 200.
        line[i] = uchar(r < 64 ? 0 : r < 128 ? 255 : r);
      }
    }
    for (int filter = 0; filter < kFilterCount; ++filter) {
      TResizeTransform t(c.tw, c.th, true, filter);
      // The level is set outside the transform, so the same t runs all three ways. Level 0
      // provides the scalar reference that levels 1 and 2 are compared with.
      SetResampleVectorLevel(0);
      const QImage scalar = t.Resize(src);
      for (int level = 1; level <= 2; ++level) {
        SetResampleVectorLevel(level);
        const QImage vector = t.Resize(src);
        ASSERT_EQ(scalar.size(), vector.size());
        int firstRow = -1;
        // Only the 3 * tw picture bytes of a row are compared, since QImage pads rows to four
        // bytes and the padding has no defined content. The scan stops at the first differing row,
        // and -1 means that none was found.
        for (int y = 0; y < scalar.height() && firstRow < 0; ++y)
          if (std::memcmp(scalar.constScanLine(y), vector.constScanLine(y), size_t(3 * c.tw)))
            firstRow = y;
        EXPECT_EQ(firstRow, -1) << "level " << level << ", filter " << filter << ", " << c.w
                                << "x" << c.h << " to " << c.tw << "x" << c.th;
      }
    }
  }
  SetResampleVectorLevel(2);
}

TEST(ImagingResize, FiltersAverageAndKeepSmoothContent) {
  // A fine checkerboard halved by an averaging filter becomes its mean grey.
  QImage checks(64, 64, QImage::Format_BGR888);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) std::memset(checks.scanLine(y) + 3 * x, ((x + y) & 1) ? 255 : 0, 3);
  // Going from 64 to 16 makes one output pixel stand for a 4 x 4 block with eight black and eight
  // white pixels, whose mean is 127.5. The tolerance of 3 leaves room for filters that reach
  // beyond the block.
  for (int filter : {kFilterTriangle, kFilterBSpline, kFilterLanczos3, kFilterMitchell}) {
    const QImage half = TResizeTransform(16, 16, true, filter).Resize(checks);
    // Byte 24 is the first channel of pixel 8, in the middle of the 16 x 16 result and so away
    // from the edges, where filters have fewer source pixels.
    const uint8_t v = half.constScanLine(8)[24];
    EXPECT_NEAR(v, 128, 3) << filter;
  }
  // A smooth ramp downscaled and upscaled again stays close to itself.
  const QImage ramp = Smooth(300, 200);
  const QImage down = TResizeTransform(150, 100).Resize(ramp);
  const QImage back = TResizeTransform(300, 200).Resize(down);
  // The mean is tested instead of the largest difference because halving loses some detail, and
  // single pixels may differ by more than one step.
  EXPECT_LT(MeanDiff(back, ramp), 1.0);
}

TEST(ImagingResize, WithoutInterpolationEveryColourComesFromTheSource) {
  TBitmapGraphic g;
  g.SetImage(Pattern(10, 10));
  // Byte 12 of the row belongs to pixel 12 / 3 = 4, so the pixel at (4, 4) gets a lowest colour
  // byte of 7.
  g.ScanLine(4)[12] = 7;  // an odd pixel that must survive as is or vanish, never blend
  TResizeTransform(23, 17, false).Apply(g);
  EXPECT_EQ(g.Width(), 23);
  for (int y = 0; y < g.Height(); ++y)
    for (int x = 0; x < g.Width(); ++x) {
      const uint32_t c = g.PixelRgb(x, y);
      // The search asks whether the colour occurs anywhere in the source, not whether the right
      // source pixel was picked.
      bool found = false;
      for (int sy = 0; sy < 10 && !found; ++sy)
        for (int sx = 0; sx < 10 && !found; ++sx) {
          // By now g holds the resized picture, so the source is generated again; this relies on
          // Pattern giving the same picture for the same size.
          const QImage& s = Pattern(10, 10);
          // The second alternative is the altered pixel: the pattern's colour at (4, 4) with its
          // low byte replaced by 7.
          found = Rgb(s, sx, sy) == c || c == ((Rgb(s, 4, 4) & ~0xFFu) | 7);
        }
      ASSERT_TRUE(found) << x << "," << y;
    }
}

TEST(ImagingResize, RefusesImpossibleSizes) {
  TBitmapGraphic g;
  g.SetImage(Pattern(4, 4));
  // The sizes fail for different reasons: 30001 x 2 has one very long side but just 60002 pixels,
  // while 20000 x 20000 has shorter sides but 400 million pixels.
  for (const QSize s : {QSize(0, 4), QSize(4, -1), QSize(30001, 2), QSize(20000, 20000)})
    EXPECT_THROW(TResizeTransform(s.width(), s.height()).Apply(g), EImageError);
  // A refused resize must leave the picture as it was.
  EXPECT_EQ(g.Width(), 4);
  TBitmapGraphic empty;
  EXPECT_THROW(TResizeTransform(2, 2).Apply(empty), EImageError);
}

TEST(ImagingRotate, RightAnglesAreExactPixelMoves) {
  const QImage src = Pattern(7, 4);
  auto turn = [](const QImage& img, double a) { return TRotateTransform(a).Rotate(img); };
  const QImage r90 = turn(src, 90);
  ASSERT_EQ(r90.width(), 4);
  ASSERT_EQ(r90.height(), 7);
  // Clockwise: the top-left corner goes to the top-right.
  EXPECT_EQ(Rgb(r90, 3, 0), Rgb(src, 0, 0));
  // The bottom-left corner moves to the top-left. Together with the check above, this rules out a
  // counterclockwise turn and a mere transposition.
  EXPECT_EQ(Rgb(r90, 0, 0), Rgb(src, 0, 3));
  EXPECT_EQ(MaxDiff(turn(r90, 90), turn(src, 180)), 0);
  EXPECT_EQ(MaxDiff(turn(turn(src, 180), 90), turn(src, 270)), 0);
  EXPECT_EQ(MaxDiff(turn(src, 270), turn(src, -90)), 0);
  // 90 + 270 is a full turn and the final 0 adds nothing, so the source must come back without
  // loss.
  EXPECT_EQ(MaxDiff(turn(turn(r90, 270), 0), src), 0);
  // Angles beyond a full turn are reduced first: 450 - 360 = 90.
  EXPECT_EQ(MaxDiff(turn(src, 450), r90), 0);
  EXPECT_EQ(Rgb(turn(src, 180), 6, 3), Rgb(src, 0, 0));
}

TEST(ImagingRotate, FreeAngleFillsTheCornersWithTheBackground) {
  TBitmapGraphic g;
  g.SetImage(Solid(101, 51, 0x102030));
  // At 45 degrees sine and cosine are equal, so both sides of the bounding box come to (101 + 51)
  // / 1.414, about 107.5. The tolerance of 1.5 allows for rounding to whole pixels.
  TRotateTransform t(45, 0xFFEEDD);
  t.Apply(g);
  // Bounding box of the turned picture.
  EXPECT_NEAR(g.Width(), (101 + 51) / std::sqrt(2.0), 1.5);
  EXPECT_NEAR(g.Height(), (101 + 51) / std::sqrt(2.0), 1.5);
  EXPECT_EQ(g.PixelRgb(0, 0), 0xFFEEDDu);
  EXPECT_EQ(g.PixelRgb(g.Width() - 1, g.Height() - 1), 0xFFEEDDu);
  EXPECT_EQ(g.PixelRgb(g.Width() / 2, g.Height() / 2), 0x102030u);

  // A small clockwise turn moves the right end of a horizontal bar downwards.
  TBitmapGraphic bar;
  bar.SetImage(Solid(200, 41, 0xFFFFFF));
  // Row 20 is the middle of the 41 rows, so the black line passes through the centre of rotation.
  for (int x = 0; x < 200; ++x) std::memset(bar.ScanLine(20) + 3 * x, 0, 3);
  TRotateTransform(10, 0xFFFFFF).Apply(bar);
  auto darkestRow = [&](int x) {
    // Interpolation may turn the line grey, hence the search for the lowest first-channel value
    // instead of pure black. 999 lies above any byte, so row 0 is taken first, and ties keep the
    // upper row.
    int best = 0, bestV = 999;
    for (int y = 0; y < bar.Height(); ++y)
      if (int(bar.ScanLine(y)[3 * x]) < bestV) { bestV = bar.ScanLine(y)[3 * x]; best = y; }
    return best;
  };
  // The result is about 204 pixels wide, so the two columns lie some 164 apart and the line drops
  // by 164 * tan(10), about 29 rows. A turn the other way would give a negative difference.
  EXPECT_GT(darkestRow(bar.Width() - 20), darkestRow(20) + 20);
  EXPECT_THROW(TRotateTransform(std::nan("")).Apply(bar), EImageError);
}

TEST(ImagingCrop, MarginsAndRectanglesAreClippedToThePicture) {
  // Margins are left, top, right, bottom: on 10 x 10, (1, 2, 3, 4) keeps 10 - 1 - 3 = 6 columns
  // and 10 - 2 - 4 = 4 rows. A rectangle's right and bottom are exclusive, so 1 to 5 keeps four
  // columns.
  struct Case { TCropTransform t; QRect kept; } cases[] = {
      {TCropTransform::Margins(1, 2, 3, 4), QRect(1, 2, 6, 4)},
      {TCropTransform::Rectangle(1, 2, 5, 9), QRect(1, 2, 4, 7)},
      {TCropTransform::Rectangle(-5, -5, 50, 50), QRect(0, 0, 10, 10)},
      {TCropTransform::Margins(0, 0, 0, 0), QRect(0, 0, 10, 10)},
  };
  const QImage src = Pattern(10, 10);
  for (const Case& c : cases) {
    TBitmapGraphic g;
    g.SetImage(src);
    c.t.Apply(g);
    ASSERT_EQ(QRect(c.kept.topLeft(), QSize(g.Width(), g.Height())), c.kept);
    EXPECT_EQ(g.PixelRgb(0, 0), Rgb(src, c.kept.left(), c.kept.top()));
    // QRect's right() and bottom() name the last pixel inside, for example 1 + 6 - 1 = 6, so they
    // can be used directly as source coordinates.
    EXPECT_EQ(g.PixelRgb(g.Width() - 1, g.Height() - 1), Rgb(src, c.kept.right(), c.kept.bottom()));
  }
  // Nothing would remain in these cases: the margins use up all ten columns, the second rectangle
  // has no width, and the third lies wholly beside the picture. Each must throw and leave the
  // picture untouched.
  for (const TCropTransform& empty : {TCropTransform::Margins(5, 0, 5, 0),
                                      TCropTransform::Rectangle(3, 3, 3, 8),
                                      TCropTransform::Rectangle(20, 0, 30, 5)}) {
    TBitmapGraphic g;
    g.SetImage(src);
    EXPECT_THROW(empty.Apply(g), EImageError);
    EXPECT_EQ(MaxDiff(g.Image(), src), 0);
  }
}

TEST(ImagingWatermark, ChannelsBlendByStrengthRoundedHalfToEven) {
  // The overlay's share and the target's share are rounded separately before they are added, so
  // blending two equal colours can still change them.
  struct Case { int strength; uint8_t overlay, target, want; } cases[] = {
      {50, 255, 0, 128},   // 127.5 rounds to the even 128
      {50, 1, 1, 0},       // 0.5 + 0.5, each rounded to 0
      {50, 3, 3, 4},       // 1.5 + 1.5 -> 2 + 2
      {30, 200, 100, 130},  // 60 + 70
      {100, 9, 200, 9},
      {0, 9, 200, 200},
      {150, 9, 200, 9},    // strength is clamped to 100
  };
  for (const Case& c : cases) {
    TBitmapGraphic target, overlay;
    // Multiplying by 0x010101 copies the value into all three channels, so 128 becomes 0x808080.
    target.SetImage(Solid(4, 4, c.target * 0x010101u));
    overlay.SetImage(Solid(2, 2, c.overlay * 0x010101u));
    // At (3, -1) the 2 x 2 overlay spans columns 3 to 4 and rows -1 to 0, so (3, 0) is the one
    // pixel it shares with the 4 x 4 target.
    TWatermarkTransform(overlay, 3, -1, c.strength).Apply(target);
    EXPECT_EQ(target.PixelRgb(3, 0), c.want * 0x010101u) << c.strength << " " << int(c.overlay);
    // Pixels outside the overlay and overlay pixels outside the target change nothing.
    EXPECT_EQ(target.PixelRgb(2, 0), c.target * 0x010101u);
    EXPECT_EQ(target.PixelRgb(3, 1), c.target * 0x010101u);
  }
}

TEST(ImagingAutoCrop, CropsTheBorderWithItsMargins) {
  // A 50 x 40 picture with content from (10, 20) to (14, 22) on the brush colour.
  auto make = [] {
    TBitmapGraphic g;
    // The brush colour has to be set before NewImage, which fills the new picture with it; the
    // crop then takes that colour as background.
    g.SetBrushColor(0xF0F0F0);
    g.NewImage(50, 40);
    for (int y = 20; y <= 22; ++y)
      for (int x = 10; x <= 14; ++x) std::memset(g.ScanLine(y) + 3 * x, 0x20, 3);
    g.ScanLine(21)[3 * 12 + 2] = 0xF0;  // differs in one byte only: still content
    return g;
  };
  // The margins differ by side: one column to the left, one row above, none to the right, two rows
  // below. Content in columns 10 to 14 and rows 20 to 22 therefore keeps columns 9 to 14 and rows
  // 19 to 24. A side that is switched off stays at the picture's edge.
  struct Case { bool l, r, t, b; QRect kept; } cases[] = {
      {true, true, true, true, QRect(9, 19, 15 - 9, 25 - 19)},
      {false, false, true, false, QRect(0, 19, 50, 21)},
      {false, false, false, true, QRect(0, 0, 50, 25)},
      {true, false, false, false, QRect(9, 0, 41, 40)},
      {false, true, false, false, QRect(0, 0, 15, 40)},
  };
  for (const Case& c : cases) {
    TBitmapGraphic g = make();
    AutoCropGraphic(g, c.l, c.r, c.t, c.b);
    EXPECT_EQ(g.Width(), c.kept.width()) << c.l << c.r << c.t << c.b;
    EXPECT_EQ(g.Height(), c.kept.height()) << c.l << c.r << c.t << c.b;
  }
  // Content touching the top-left corner keeps the edge (no negative margin).
  TBitmapGraphic corner;
  corner.SetBrushColor(0xFFFFFF);
  corner.NewImage(20, 20);
  corner.ScanLine(0)[0] = 0;
  AutoCropGraphic(corner, true, true, true, true);
  // Column 0 alone remains because the right side gets no margin; the height is the content row
  // plus the two rows below it.
  EXPECT_EQ(corner.Width(), 1);
  EXPECT_EQ(corner.Height(), 3);
}

TEST(ImagingAutoCrop, NothingButBackgroundLeavesOnePixel) {
  TBitmapGraphic g;
  g.SetBrushColor(0x00FF00);
  g.NewImage(30, 20);
  AutoCropGraphic(g, true, true, true, true);
  // With no content to find, the result is one pixel instead of an empty picture.
  EXPECT_EQ(g.Width(), 1);
  EXPECT_EQ(g.Height(), 1);
  // Against an explicit colour, the same picture is all content and stays whole.
  TBitmapGraphic h;
  h.SetBrushColor(0x00FF00);
  h.NewImage(30, 20);
  AutoCropGraphic(h, 0xFFFFFF, true, true, true, true);
  EXPECT_EQ(h.Width(), 30);
}
