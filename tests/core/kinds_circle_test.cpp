// Points on a circle by angle and back, and arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/document/circle_geometry.h"

// Checks the conversion between canvas points and radius with angle in whole degrees, first each
// way against fixed values, then as a round trip, and finally an arc drawn on a white image.
// Angles run counter-clockwise from the right while Y grows downwards, so 90 is above the centre.
TEST(KindsCircle, PointToPolar) {
  const TPoint c{100, 100};
  struct Case {
    TPoint p;
    int radius, angle;
  };
  // Results go to the nearest whole number: (101, 0) lies at 89.43 degrees and gives 89, (99, 0)
  // at 90.57 gives 91.
  const Case cases[] = {
      {{100, 50}, 50, 90},     // straight above
      {{100, 150}, 50, 270},   // straight below
      {{50, 100}, 50, 180},    // straight left
      {{150, 100}, 50, 0},     // straight right
      {{100, 100}, 0, 0},      // the centre itself
      {{0, 0}, 141, 135},      {{150, 150}, 71, 315}, {{50, 150}, 71, 225},
      {{101, 0}, 100, 89},     {{99, 200}, 100, 269}, {{200, 99}, 100, 1},
      {{200, 101}, 100, 359},  {{99, 0}, 100, 91},
  };
  for (const Case& k : cases) {
    // No case expects -1, so outputs left unset fail even at the centre, where both are 0.
    int r = -1, a = -1;
    PointToPolar(k.p, c, r, a);
    EXPECT_EQ(r, k.radius) << k.p.X << "," << k.p.Y;
    EXPECT_EQ(a, k.angle) << k.p.X << "," << k.p.Y;
  }
}

TEST(KindsCircle, PolarToPoint) {
  const TPoint c{100, 100};
  struct Case {
    double radius, angle;
    TPoint p;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Angles outside 0 to 359 wrap, so -90 lands where 270 does; a NaN radius or angle yields the
  // centre.
  const Case cases[] = {
      {50, 0, {150, 100}},  {50, 90, {100, 50}},  {50, 180, {50, 100}}, {50, 270, {100, 150}},
      {50, -90, {100, 150}}, {50, 450, {100, 50}}, {50, 45, {135, 65}},  {0, 123, {100, 100}},
      {nan, 10, {100, 100}}, {10, nan, {100, 100}},
  };
  for (const Case& k : cases) {
    TPoint p{-1, -1};
    PolarToPoint(c, p, k.radius, k.angle);
    EXPECT_EQ(p, k.p) << k.radius << " " << k.angle;
  }
}

TEST(KindsCircle, RoundTripWithinRounding) {
  const TPoint c{400, 300};
  for (int radius : {20, 200}) {
    for (int angle = 0; angle < 360; angle += 7) {
      TPoint p;
      PolarToPoint(c, p, radius, angle);
      int r = 0, a = 0;
      PointToPolar(p, c, r, a);
      EXPECT_NEAR(r, radius, 1) << angle;
      const int diff = std::abs(a - angle);
      // The shorter way round counts, so 359 and 0 are 1 apart. Rounding to a pixel turns a small
      // circle's angle further: up to about 2 degrees at radius 20, 0.2 at 200.
      EXPECT_LE(std::min(diff, 360 - diff), radius < 50 ? 3 : 1) << radius << " " << angle;
    }
  }
}

TEST(KindsCircle, DrawArcRunsCounterClockwiseAndLeavesThePenAtTheEnd) {
  QImage image(200, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  canvas::Canvas c(&image);
  DrawArc(c, {100, 100}, 50, 0, 90);  // the upper right quarter
  EXPECT_EQ(c.PenPos(), (TPoint{100, 50}));
  // Searches a 3 by 3 block, so the arc may miss the computed point by a pixel.
  auto blackNear = [&](int x, int y) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) n += c.Pixel(x + dx, y + dy) == canvas::clBlack;
    return n;
  };
  EXPECT_GT(blackNear(135, 65), 0);    // 45 degrees
  // An arc running the other way from 0 to 90 would pass these three points.
  EXPECT_EQ(blackNear(65, 135), 0);    // 225 degrees is not on the arc
  EXPECT_EQ(blackNear(65, 65), 0);     // 135 degrees neither
  EXPECT_EQ(blackNear(135, 135), 0);   // nor 315
}
