// The corner tables of diamonds, stars and polygons, and the stretch that fits them to a box.
#include <gtest/gtest.h>

#include <QVector>
#include <climits>
#include <cmath>
#include <sstream>

#include "core/objects/cd_shape.h"

namespace {

QVector<TPoint> Pts(std::initializer_list<TPoint> list) { return QVector<TPoint>(list); }

std::string Str(const QVector<TPoint>& points) {
  std::ostringstream s;
  for (const TPoint& p : points) s << '(' << p.X << ',' << p.Y << ')';
  return s.str();
}

struct PolygonCase {
  const char* what;
  int n;
  TRect rect;
  bool halfStep;
  QVector<TPoint> expected;
};

TEST(ShapeGeometry, PolygonCornersLieWhereTheRaysMeetTheEllipse) {
  const PolygonCase cases[] = {
      {"diamond: top, left, bottom, right", 4, {0, 0, 100, 60}, false,
       Pts({{50, 0}, {0, 30}, {50, 60}, {100, 30}})},
      // Half a step on: the rays at 135 degrees meet the flat ellipse at x = +-25.72, not at
      // the parametric angle (which would give 14.6).
      {"half step on a flat box", 4, {0, 0, 100, 60}, true,
       Pts({{24, 4}, {24, 56}, {76, 56}, {76, 4}})},
      {"hexagon in a square", 6, {0, 0, 100, 100}, false,
       Pts({{50, 0}, {7, 25}, {7, 75}, {50, 100}, {93, 75}, {93, 25}})},
      // Centre at 50.5 and 25.5: halves go to the even neighbour.
      {"half to even", 4, {0, 0, 101, 51}, false, Pts({{50, 0}, {0, 26}, {50, 51}, {101, 26}})},
      {"box away from the origin", 4, {10, 20, 30, 60}, false,
       Pts({{20, 20}, {10, 40}, {20, 60}, {30, 40}})},
  };
  for (const PolygonCase& c : cases) {
    QVector<TPoint> points;
    TCDShape::MakePolygonPoints(points, c.n, c.rect, c.halfStep);
    EXPECT_EQ(Str(points), Str(c.expected)) << c.what;
  }
}

TEST(ShapeGeometry, StarAlternatesOuterCornersWithInnerOnesInAQuarterShrunkBox) {
  QVector<TPoint> star;
  TCDShape::MakeStarPoints(star, 5, {0, 0, 100, 100});
  ASSERT_EQ(star.size(), 10);
  QVector<TPoint> outer;
  TCDShape::MakePolygonPoints(outer, 5, {0, 0, 100, 100}, false);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(star[2 * i], outer[i]) << i;
    // Inner corners: on the circle of the box shrunk by 25 on every side, half a step on.
    const double r = std::hypot(star[2 * i + 1].X - 50.0, star[2 * i + 1].Y - 50.0);
    EXPECT_NEAR(r, 25.0, 0.75) << i;
  }
  EXPECT_EQ(star[1], (TPoint{35, 30}));  // 126 degrees on the inner circle
}

TEST(ShapeGeometry, SideCountsAreBounded) {
  struct Case {
    int n;
    int polygonPoints;
  } cases[] = {{INT_MIN, 3}, {-7, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 3},
               {20, 20},     {100, 100}, {101, 100}, {INT_MAX, 100}};
  for (const Case& c : cases) {
    QVector<TPoint> polygon, star;
    TCDShape::MakePolygonPoints(polygon, c.n, {0, 0, 80, 40}, false);
    TCDShape::MakeStarPoints(star, c.n, {0, 0, 80, 40});
    EXPECT_EQ(polygon.size(), c.polygonPoints) << c.n;
    EXPECT_EQ(star.size(), 2 * c.polygonPoints) << c.n;
    for (const TPoint& p : star) {
      EXPECT_TRUE(p.X >= 0 && p.X <= 80 && p.Y >= 0 && p.Y <= 40) << c.n << " " << Str(star);
    }
  }
  // Three points shrink the inner box to nothing: the inner corners meet at the centre.
  QVector<TPoint> star;
  TCDShape::MakeStarPoints(star, 3, {0, 0, 80, 40});
  for (int i = 1; i < star.size(); i += 2) EXPECT_EQ(star[i], (TPoint{40, 20})) << Str(star);
}

TEST(ShapeGeometry, DegenerateBoxesGiveNoNonsense) {
  for (const TRect r : {TRect{0, 0, 0, 0}, TRect{5, 5, 5, 30}, TRect{0, 7, 60, 7}}) {
    QVector<TPoint> points;
    TCDShape::MakePolygonPoints(points, 5, r, true);
    ASSERT_EQ(points.size(), 5);
    for (const TPoint& p : points)
      EXPECT_TRUE(p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom) << Str(points);
    TCDShape::FitPointsToRect(points, r);
    for (const TPoint& p : points)
      EXPECT_TRUE(std::abs(p.X) <= 100 && std::abs(p.Y) <= 100) << Str(points);
  }
}

struct FitCase {
  const char* what;
  QVector<TPoint> points;
  TRect rect;
  QVector<TPoint> expected;
};

TEST(ShapeGeometry, FitStretchesAboutTheCentreAndFromTheTop) {
  const FitCase cases[] = {
      {"diamond into the box less a 2-pixel pen", Pts({{50, 0}, {0, 30}, {50, 60}, {100, 30}}),
       {2, 2, 98, 58}, Pts({{50, 2}, {2, 30}, {50, 58}, {98, 30}})},
      // A pentagon's lowest corners stop short of the bottom and its side corners of the
      // edges: they are pulled out to the box.
      {"pentagon", Pts({{50, 0}, {2, 35}, {21, 90}, {79, 90}, {98, 35}}), {0, 0, 100, 100},
       Pts({{50, 0}, {0, 39}, {20, 100}, {80, 100}, {100, 39}})},
      {"moved down by the top", Pts({{10, 0}, {20, 10}}), {0, 5, 20, 15}, Pts({{10, 5}, {20, 15}})},
      // Nothing right of the centre and nothing below 0: those directions stay.
      {"nothing to stretch by", Pts({{3, 0}, {10, 0}}), {0, 4, 20, 10}, Pts({{3, 4}, {10, 4}})},
  };
  for (const FitCase& c : cases) {
    QVector<TPoint> points = c.points;
    TCDShape::FitPointsToRect(points, c.rect);
    EXPECT_EQ(Str(points), Str(c.expected)) << c.what;
  }
}

}  // namespace
