/*
 * Checks the conversion of doubles to int: ties go to the even neighbour, and values an int cannot
 * hold give fixed results.
 */
#include "platform/base/delphi_math.h"

#include <gtest/gtest.h>

#include <limits>

TEST(RoundHalfEven, TiesGoToEven) {
  struct Case { double in; int out; };
  const Case cases[] = {
      {0.5, 0},  {1.5, 2},   {2.5, 2},   {3.5, 4},  {-0.5, 0}, {-1.5, -2},
      {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {466.0, 466}, {12.5, 12}, {13.5, 14},
  };
  for (const Case& c : cases) EXPECT_EQ(qmath::RoundHalfEven(c.in), c.out) << c.in;
}

TEST(RoundHalfEven, NonFiniteAndHugeValuesAreSafe) {
  EXPECT_EQ(qmath::RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(qmath::RoundHalfEven(std::numeric_limits<double>::infinity()), 0);
  // Finite values beyond int's range are clamped to its limits, whereas NaN and infinity give 0.
  EXPECT_EQ(qmath::RoundHalfEven(1e30), std::numeric_limits<int>::max());
  EXPECT_EQ(qmath::RoundHalfEven(-1e30), std::numeric_limits<int>::min());
  EXPECT_EQ(qmath::Trunc(-2.7), -2);
}
