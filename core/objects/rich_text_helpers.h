#pragma once
// Picture helpers of the text objects: the cropping of a rendered text to its content and the
// copy of a rendered text onto its object picture without its key colour. Both work on
// 32-bit pictures (Format_RGB32 or ARGB32; the alpha byte is ignored), row by row.
#include <QImage>
#include <QRect>
#include <QRgb>
#include <cstdint>

namespace core {

// The part of the picture that AutoCropGraphic keeps when it crops away the uniform border of
// colour `background` (0x00RRGGBB) on each flagged side: one row of margin above the content,
// two rows below it, one column left of it and none right of it. A picture without content on
// the flagged sides keeps (0, 0, 1, 1). Sides that are not flagged keep the picture's edge.
QRect AutoCropRect(const QImage& picture, QRgb background, bool cropLeft, bool cropRight,
                   bool cropTop, bool cropBottom);

// AutoCropRect of a picture seen in strips of rows, top to bottom, that never sits in memory
// whole (a text rendered for output a strip at a time).
class TContentExtent {
 public:
  TContentExtent(QRgb background, bool cropLeft, bool cropRight, bool cropTop, bool cropBottom);
  // The picture's rows from `top` on (the strips follow each other down the picture).
  void Add(const QImage& strip, int top);
  // The rectangle AutoCropRect gives for the picture of width x height the strips made.
  QRect CropRect(int width, int height) const;

 private:
  QRgb background_;
  bool cropLeft_, cropRight_, cropTop_, cropBottom_;
  int firstRow_ = -1, lastRow_ = -1;      // rows with content
  int minFirst_ = INT32_MAX, maxLast_ = -1;  // columns with content (when cropping sideways)
};

// Copies `source` onto `target` with its top-left corner at (x, y), leaving out the pixels of
// colour `key` (0x00RRGGBB); parts outside the target are skipped.
void DrawWithoutKey(QImage& target, int x, int y, const QImage& source, QRgb key);

// The picture turned counter-clockwise by angleCcw degrees, nearest pixel (so that no pixel mixes
// the key colour into a glyph), cut to its centre: the turned picture's bounding box loses
// (box width - keepWidth) div 2 columns on the left and on the right when that is positive, and
// likewise rows at the top and the bottom. Pixels the source does not cover take `fill`. The
// result is what turning clockwise by 360 - angleCcw into the bounding box and cropping the
// margins gives, without computing the cut-off parts. Right angles are exact pixel moves.
QImage RotateCentre(const QImage& source, int angleCcw, QRgb fill, int keepWidth, int keepHeight);

}  // namespace core
