// The picture helpers of the text objects: cropping to the content and the turn cut to the box.
#include <gtest/gtest.h>

#include "core/objects/rich_text_helpers.h"
#include "platform/imaging/transforms.h"

namespace {

constexpr QRgb kKey = 0xFEFEFE;

// A key-coloured picture with one dark rectangle.
QImage WithContent(int w, int h, QRect content) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(kKey | 0xFF000000);
  for (int y = content.top(); y <= content.bottom(); ++y)
    for (int x = content.left(); x <= content.right(); ++x) img.setPixel(x, y, 0xFF102030);
  return img;
}

}  // namespace

TEST(TextHelpers, AutoCropKeepsItsMargins) {
  // Content in columns 10..19 and rows 5..14 of a 40 x 30 picture.
  const QImage img = WithContent(40, 30, QRect(10, 5, 10, 10));
  const struct {
    bool l, r, t, b;
    QRect expected;
  } cases[] = {
      {true, true, true, true, QRect(9, 4, 11, 13)},     // 1 left, 0 right, 1 above, 2 below
      {false, false, true, true, QRect(0, 4, 40, 13)},
      {true, false, false, false, QRect(9, 0, 31, 30)},
      {false, true, false, false, QRect(0, 0, 20, 30)},
      {false, false, false, false, QRect(0, 0, 40, 30)},
  };
  for (const auto& k : cases)
    EXPECT_EQ(core::AutoCropRect(img, kKey, k.l, k.r, k.t, k.b), k.expected)
        << k.l << k.r << k.t << k.b;
}

TEST(TextHelpers, AutoCropAtTheEdgesAndWithoutContent) {
  // Content touching the top-left corner: no margin can be kept there.
  EXPECT_EQ(core::AutoCropRect(WithContent(20, 20, QRect(0, 0, 3, 3)), kKey, true, true, true, true),
            QRect(0, 0, 3, 5));
  // Content at the bottom: the two rows below do not exist.
  EXPECT_EQ(core::AutoCropRect(WithContent(20, 20, QRect(5, 18, 3, 2)), kKey, false, false, true, true),
            QRect(0, 17, 20, 3));
  // Nothing but the background.
  QImage empty(30, 20, QImage::Format_RGB32);
  empty.fill(kKey | 0xFF000000);
  EXPECT_EQ(core::AutoCropRect(empty, kKey, true, true, true, true), QRect(0, 0, 1, 1));
}

TEST(TextHelpers, RotateCentreMatchesTheImagingTurnAndCrop) {
  QImage src(57, 23, QImage::Format_RGB32);
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) src.setPixel(x, y, qRgb(x * 4, y * 11, (x * y) & 255));
  const struct {
    int angle, keepW, keepH;
  } cases[] = {{90, 23, 57}, {180, 57, 23}, {270, 10, 10}, {30, 40, 40}, {333, 1000, 1000}, {135, 30, 20}};
  for (const auto& k : cases) {
    imaging::TRotateTransform turn(360.0 - k.angle, kKey);
    turn.Smooth = false;
    QImage expected = turn.Rotate(src.convertToFormat(QImage::Format_BGR888))
                          .convertToFormat(QImage::Format_RGB32);
    const int dx = (expected.width() - k.keepW) / 2, dy = (expected.height() - k.keepH) / 2;
    expected = expected.copy(std::max(dx, 0), std::max(dy, 0),
                             expected.width() - 2 * std::max(dx, 0),
                             expected.height() - 2 * std::max(dy, 0));
    const QImage got = core::RotateCentre(src, k.angle, kKey, k.keepW, k.keepH);
    ASSERT_EQ(got.size(), expected.size()) << k.angle;
    int differing = 0;
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x)
        differing += (got.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF);
    // Right angles are exact. At other angles a sample can fall exactly between two pixels
    // (at 30 degrees a whole row does): either is the nearest, so at most a row and a column
    // may differ.
    EXPECT_LE(differing, k.angle % 90 == 0 ? 0 : got.width() + got.height()) << k.angle;
  }
}

TEST(TextHelpers, DrawWithoutKeyLeavesKeyPixelsAndClips) {
  QImage target(10, 10, QImage::Format_RGB32);
  target.fill(0xFF00FF00);
  QImage src = WithContent(4, 4, QRect(1, 1, 2, 2));
  core::DrawWithoutKey(target, -1, 8, src, kKey);
  EXPECT_EQ(target.pixel(0, 9) & 0xFFFFFF, 0x102030u);  // source (1, 1)
  EXPECT_EQ(target.pixel(1, 9) & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(target.pixel(2, 9) & 0xFFFFFF, 0x00FF00u);  // key pixel: the target stays
  EXPECT_EQ(target.pixel(0, 8) & 0xFFFFFF, 0x00FF00u);
}
