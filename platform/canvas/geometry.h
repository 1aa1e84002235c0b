#pragma once
#include <cstdint>
// Rectangles and points as the drawing calls take them: a rectangle is given by its four
// edges, and its right and bottom edges lie just outside it (a rectangle (0, 0, 10, 5) covers
// the pixels 0..9 by 0..4).
#include <QPoint>
#include <QRect>
#include <algorithm>

namespace canvas {

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
  QPoint ToQPoint() const { return QPoint(X, Y); }
};

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  friend bool operator==(const TRect&, const TRect&) = default;
  // Sizes and moved edges saturate at the 32-bit range, so damaged values never overflow.
  int Width() const { return Sat(int64_t{Right} - Left); }
  int Height() const { return Sat(int64_t{Bottom} - Top); }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  TRect Offset(int dx, int dy) const {
    return {Sat(int64_t{Left} + dx), Sat(int64_t{Top} + dy), Sat(int64_t{Right} + dx),
            Sat(int64_t{Bottom} + dy)};
  }
  TRect Inflate(int dx, int dy) const {
    return {Sat(int64_t{Left} - dx), Sat(int64_t{Top} - dy), Sat(int64_t{Right} + dx),
            Sat(int64_t{Bottom} + dy)};
  }
  static int Sat(int64_t v) {
    return static_cast<int>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  }
  // The covered pixels as a QRect (empty rectangles give an empty QRect).
  QRect ToQRect() const {
    return IsEmpty() ? QRect() : QRect(Left, Top, Right - Left, Bottom - Top);
  }
  static TRect FromQRect(const QRect& r) {
    return r.isEmpty() ? TRect{} : TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
  TRect Intersected(const TRect& o) const {
    TRect r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right),
            std::min(Bottom, o.Bottom)};
    return r.IsEmpty() ? TRect{} : r;
  }
};

}  // namespace canvas
