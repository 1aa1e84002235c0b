/*
 * Checks copying through a mask, where each mask byte decides about one pixel: black (kMaskCopy)
 * takes the source, white (kMaskKeep) leaves the destination. NewMask starts out all white, so a
 * test blackens just the pixels it wants copied, by scanLine or with a Canvas. MaskOfColor derives
 * such a mask from a key colour, and SrcPaint adds the white of one mask to another.
 */
#include "platform/canvas/mask.h"

#include <gtest/gtest.h>

#include "platform/canvas/canvas.h"

namespace {

QImage Filled(int w, int h, QRgb c) {
  QImage im(w, h, QImage::Format_RGB32);
  im.fill(c);
  return im;
}

}  // namespace

TEST(MaskedCopy, CopiesWhereTheMaskIsBlackAndKeepsWhereWhite) {
  QImage dst = Filled(6, 4, qRgb(0, 0, 255));
  const QImage src = Filled(6, 4, qRgb(255, 0, 0));
  QImage mask = canvas::NewMask(6, 4);
  canvas::Canvas mc(&mask);
  mc.brush.Color = canvas::clBlack;
  mc.FillRect({1, 1, 4, 3});  // black: copy
  // The canvas object outlives the copy below, so it gives up the mask before MaskedCopy reads it.
  mc.Release();
  canvas::MaskedCopy(dst, 0, 0, 6, 4, src, 0, 0, mask, 0, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
      EXPECT_EQ(dst.pixel(x, y), inside ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << x << "," << y;
    }
}

TEST(MaskedCopy, BlocksBeyondAnyPictureAreCutAndTheMaskIsSampledAtItsOwnOffset) {
  struct Case {
    // Destination, source and mask each have their own origin, and a block offset is added to all
    // three. In the second case destination pixel 0 is offset 2 of a block at -2, so it reads mask
    // pixel 3 + 2 = 5, the black one.
    int dx, dy, sx, sy, mx, my;
    QPoint probe;  // a destination pixel
    bool copied;
  };
  // The mask is black only at (5, 5); the source is red everywhere.
  const Case cases[] = {
      {0, 0, 0, 0, 5, 5, QPoint(0, 0), true},     // mask offset picks its black pixel
      {-2, -2, 0, 0, 3, 3, QPoint(0, 0), true},   // negative destination: first visible pixel
      {3, 3, 0, 0, 2, 2, QPoint(3, 3), false},    // mask (2, 2) is white
      {2, 2, 0, 0, 0, 0, QPoint(5, 5), true},     // block offset 3: mask (3, 3), black here
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    QImage dst = Filled(8, 8, qRgb(255, 255, 255));
    const QImage src = Filled(8, 8, qRgb(255, 0, 0));
    QImage mask = canvas::NewMask(8, 8);
    mask.scanLine(5)[5] = canvas::kMaskCopy;
    // Tied to the order of the table: only the last case needs a second black pixel.
    if (i == 3) mask.scanLine(3)[3] = canvas::kMaskCopy;
    canvas::MaskedCopy(dst, k.dx, k.dy, 8, 8, src, k.sx, k.sy, mask, k.mx, k.my);
    EXPECT_EQ(dst.pixel(k.probe) == qRgb(255, 0, 0), k.copied) << i;
  }
  // A block wholly outside leaves everything as it was.
  QImage dst = Filled(4, 4, qRgb(1, 2, 3));
  // QImage shares pixel data until one copy is written to, so this keeps the old content even if
  // dst changes.
  const QImage before = dst;
  canvas::MaskedCopy(dst, 10, 10, 4, 4, Filled(4, 4, qRgb(9, 9, 9)), 0, 0, canvas::NewMask(4, 4), 0, 0);
  EXPECT_EQ(dst, before);
}

TEST(MaskedCopy, WorksOnTwentyFourBitPictures) {
  QImage dst(3, 1, QImage::Format_RGB888);
  dst.fill(Qt::white);
  QImage src(3, 1, QImage::Format_RGB888);
  src.fill(QColor(10, 20, 30));
  QImage mask = canvas::NewMask(3, 1);
  // Only the middle pixel is copied; its neighbours show that a whole three-byte pixel moves and
  // nothing spills over.
  mask.scanLine(0)[1] = canvas::kMaskCopy;
  canvas::MaskedCopy(dst, 0, 0, 3, 1, src, 0, 0, mask, 0, 0);
  EXPECT_EQ(dst.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(dst.pixel(1, 0), qRgb(10, 20, 30));
  EXPECT_EQ(dst.pixel(2, 0), qRgb(255, 255, 255));
}

TEST(SrcPaint, WhiteInTheSourceTurnsTheMaskWhite) {
  QImage dst = canvas::NewMask(4, 1);
  dst.fill(canvas::kMaskCopy);
  QImage src = canvas::NewMask(4, 1);
  src.fill(canvas::kMaskCopy);
  src.scanLine(0)[2] = canvas::kMaskKeep;
  // The block runs one pixel past the destination, so src (3) is cut off. Black source pixels
  // change nothing: dst (2) receives src (1) and stays black.
  canvas::SrcPaint(dst, 1, 0, 4, 1, src, 0, 0);  // src (2) lands on dst (3)
  EXPECT_EQ(dst.scanLine(0)[2], canvas::kMaskCopy);
  EXPECT_EQ(dst.scanLine(0)[3], canvas::kMaskKeep);
  EXPECT_EQ(dst.scanLine(0)[0], canvas::kMaskCopy);
}

TEST(MaskOfColor, KeyColourIsWhiteEverythingElseBlack) {
  QImage p = Filled(3, 1, qRgb(0xFE, 0xFE, 0xFE));
  // One step away in blue alone is enough to miss the key, so the match is exact. The key has
  // three equal bytes, which keeps the differing byte orders of TColor and QRgb out of this test.
  p.setPixel(1, 0, qRgb(0xFE, 0xFE, 0xFD));
  const QImage m = canvas::MaskOfColor(p, 0xFEFEFE);
  EXPECT_EQ(m.constScanLine(0)[0], canvas::kMaskKeep);
  EXPECT_EQ(m.constScanLine(0)[1], canvas::kMaskCopy);
}
