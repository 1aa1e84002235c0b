#include "platform/base/delphi_math.h"

#include <algorithm>

namespace qmath {

int64_t RoundHalfEven64(double v) {
  if (!std::isfinite(v)) return 0;
  constexpr double kMax = 9.2e18;
  if (v >= kMax) return std::numeric_limits<int64_t>::max();
  if (v <= -kMax) return std::numeric_limits<int64_t>::min();
  // nearbyint honours the current rounding mode, which is round-to-nearest-even by default.
  const double r = std::nearbyint(v);
  // Guard against a changed floating-point environment: resolve exact halves explicitly.
  const double fl = std::floor(v);
  const double diff = v - fl;
  if (diff == 0.5) {
    const double even = (std::fmod(fl, 2.0) == 0.0) ? fl : fl + 1.0;
    return static_cast<int64_t>(even);
  }
  return static_cast<int64_t>(r);
}

int RoundHalfEven(double v) {
  const int64_t r = RoundHalfEven64(v);
  return static_cast<int>(std::clamp<int64_t>(r, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

int Trunc(double v) {
  if (!std::isfinite(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

bool SameValue(double a, double b, double epsilon) {
  // Resolution scaled to the operands, as the comparison of stored doubles expects.
  if (epsilon == 0.0) {
    const double m = std::max(std::fabs(a), std::fabs(b));
    epsilon = std::max(m * 1e-12, 1e-12);
  }
  return std::fabs(a - b) <= epsilon;
}

}  // namespace qmath
