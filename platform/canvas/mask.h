#pragma once
// Monochrome masks and the copies through them.
//
// A mask is a QImage of Format_Grayscale8 holding only two values:
//   kMaskCopy (0, black): the source is copied here (the label area, where objects draw);
//   kMaskKeep (255, white): the destination stays as it is.
// Any byte below 128 counts as black. A Canvas can draw on a mask (black and white pens and
// brushes give exactly these two values).
#include <QImage>

namespace canvas {

constexpr uchar kMaskCopy = 0;
constexpr uchar kMaskKeep = 255;

// A mask of the given size, all white (keep). Negative sizes give an empty mask.
QImage NewMask(int width, int height);
// Makes `mask` what NewMask gives, in the memory it has when it is large, of that size and held
// nowhere else (a part drawn band after band builds its mask for every band).
void RenewMask(QImage& mask, int width, int height);

// The masked copy (raster operation $CCAA0020): copies src's w x h block at (sx, sy) to dst at
// (dx, dy) where the mask, sampled at (mx, my) onwards, is black; where it is white dst stays.
// Parts of the block outside dst, src or the mask are skipped. src and dst must have the same
// pixel format (32-bit RGB or 24-bit RGB); a src of another format is converted first.
void MaskedCopy(QImage& dst, int dx, int dy, int w, int h, const QImage& src, int sx, int sy,
                const QImage& mask, int mx, int my);

// SRCPAINT into a mask: dst's block at (dx, dy) becomes dst OR src's block at (sx, sy), so
// white in src turns dst white (keep) there.
void SrcPaint(QImage& dstMask, int dx, int dy, int w, int h, const QImage& srcMask, int sx, int sy);

// A mask of the picture: white where the pixel has the key colour (0x00RRGGBB of the pixel's
// RGB), black elsewhere.
QImage MaskOfColor(const QImage& picture, QRgb key);

}  // namespace canvas
