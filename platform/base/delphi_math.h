#pragma once
// Arithmetic with the rounding and comparison rules that stored designs were written with.
#include <cmath>
#include <cstdint>
#include <limits>

namespace qmath {

// Round half to even ("banker's rounding"): 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0.
// Every conversion of a measurement to whole pixels goes through this, never std::round.
// Non-finite input gives 0; values beyond the 64-bit range saturate.
int64_t RoundHalfEven64(double v);

// The same, saturated to the 32-bit range.
int RoundHalfEven(double v);

// Truncation toward zero, saturated to the 32-bit range (non-finite gives 0).
int Trunc(double v);

// Default tolerance of float comparison: a fraction of the larger magnitude, as stored
// values were compared when they were written.
bool SameValue(double a, double b, double epsilon = 0.0);

// Clamp to [lo, hi] that also maps NaN to lo.
template <typename T>
constexpr T ClampFinite(T v, T lo, T hi) {
  if (!(v >= lo)) return lo;  // also NaN
  if (v > hi) return hi;
  return v;
}

}  // namespace qmath
