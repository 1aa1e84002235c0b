/*
 * Finds the part of a rendered text worth keeping and copies such a picture onto another without
 * its key colour. Both jobs first bring the source to 32-bit pixels through As32, so that rows can
 * be read as QRgb arrays, and compare colours without the alpha byte. The crop works with
 * exclusive right and bottom edges until it builds the final rectangle.
 */
#include "core/rich_text_helpers.h"

#include <algorithm>

namespace core {

namespace {

// Only the pixel is masked here, so the caller must pass a background whose top byte is already
// zero.
inline bool Content(QRgb pixel, QRgb background) { return (pixel & 0xFFFFFF) != background; }

// First and last content column of a row, or -1 when the row holds none.
void RowContent(const QRgb* row, int width, QRgb background, int& first, int& last) {
  first = last = -1;
  for (int x = 0; x < width; ++x)
    if (Content(row[x], background)) {
      first = x;
      break;
    }
  if (first < 0) return;
  // Column `first` is known to hold content, so this backward scan always ends with `last` set.
  for (int x = width - 1; x >= first; --x)
    if (Content(row[x], background)) {
      last = x;
      break;
    }
}

bool RowHasContent(const QRgb* row, int width, QRgb background) {
  for (int x = 0; x < width; ++x)
    if (Content(row[x], background)) return true;
  return false;
}

QImage As32(const QImage& image) {
  if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
    return image;
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QRect AutoCropRect(const QImage& picture, QRgb background, bool cropLeft, bool cropRight,
                   bool cropTop, bool cropBottom) {
  const QImage img = As32(picture);
  const int w = img.width(), h = img.height();
  if (w <= 0 || h <= 0) return {0, 0, 1, 1};
  background &= 0xFFFFFF;
  const auto row = [&img](int y) { return reinterpret_cast<const QRgb*>(img.constScanLine(y)); };

  int left = 0, top = 0, right = w, bottom = h;
  if (cropTop)
    for (int y = 0; y < h; ++y)
      if (RowHasContent(row(y), w, background)) {
        // Content starting in row 5 gives top 4; starting in row 0 or 1 it leaves the top at 0.
        if (y - 1 > 0) top = y - 1;
        break;
      }
  if (cropBottom)
    for (int y = h - 1; y >= 0; --y)
      if (RowHasContent(row(y), w, background)) {
        // The bottom is exclusive: last content in row 10 gives 13, which keeps rows 11 and 12 as
        // margin.
        if (y + 3 < bottom) bottom = y + 3;
        break;
      }
  if (cropLeft || cropRight) {
    int minFirst = w, maxLast = -1;
    for (int y = 0; y < h; ++y) {
      int first, last;
      RowContent(row(y), w, background, first, last);
      if (first < 0) continue;
      minFirst = std::min(minFirst, first);
      maxLast = std::max(maxLast, last);
    }
    // Content in columns 4 to 9 gives left 3 and right 10. Without content, left becomes the width
    // or right becomes 0, which the emptiness test below turns into the 1 x 1 result.
    if (cropLeft) left = maxLast < 0 ? w : minFirst - 1;
    if (cropRight) right = maxLast < 0 ? 0 : maxLast + 1;
  }
  if (right <= left || bottom <= top) return {0, 0, 1, 1};
  // Content in column 0 makes left -1, so it is brought back to the edge.
  left = std::max(left, 0);
  top = std::max(top, 0);
  return QRect(left, top, right - left, bottom - top);
}

void DrawWithoutKey(QImage& target, int x, int y, const QImage& source, QRgb key) {
  if (target.isNull() || source.isNull()) return;
  const QImage src = As32(source);
  key &= 0xFFFFFF;
  // A negative offset skips source pixels: x = -3 starts at source column 3, which lands in target
  // column 0.
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(src.width(), target.width() - x);
  const int y1 = std::min(src.height(), target.height() - y);
  if (x1 <= x0 || y1 <= y0) return;
  const bool opaque = target.format() == QImage::Format_RGB32 ||
                      target.format() == QImage::Format_ARGB32;
  // Other formats take a detour through an RGB32 copy, so the recursion goes one level deep.
  if (!opaque) {
    QImage t = target.convertToFormat(QImage::Format_RGB32);
    DrawWithoutKey(t, x, y, src, key);
    target = t.convertToFormat(target.format());
    return;
  }
  for (int sy = y0; sy < y1; ++sy) {
    const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
    QRgb* d = reinterpret_cast<QRgb*>(target.scanLine(sy + y)) + x;
    for (int sx = x0; sx < x1; ++sx)
      if ((s[sx] & 0xFFFFFF) != key) d[sx] = s[sx] | 0xFF000000;
  }
}

}  // namespace core
