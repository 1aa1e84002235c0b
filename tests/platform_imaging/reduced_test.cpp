// Reduced pictures for previews: the size read from each format's header, block averages that
// do not depend on the way a format is read, and a cancelled read.
#include "imaging_test_util.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/reduced_picture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

using namespace imaging;
using namespace imgtest;

namespace {

// An 8-bit run-length BMP of w x h whose data is only the end-of-bitmap mark: a few dozen
// bytes that declare a large picture.
QByteArray TinyRleBmp(int32_t w, int32_t h) {
  Bytes info;
  info.u32(40).i32(w).i32(h).u16(1).u16(8).u32(1).u32(2).u32(3780).u32(3780).u32(2).u32(0);
  info.u32(0x336699).u32(0xFFFFFF);
  Bytes f;
  f.raw("BM", 2).u32(uint32_t(14 + info.b.size() + 2)).u32(0).u32(uint32_t(14 + info.b.size()));
  return f.raw(info.b).raw(QByteArray::fromHex("0001")).b;
}

// An 8-bit run-length BMP of w x h with 16 colours: rows of pixel runs, some ended early by an
// end-of-line mark or a move down (their other pixels show colour 0), the last rows left to the
// end-of-bitmap mark.
QByteArray RleBmp(int w, int h) {
  Bytes bits;
  for (int y = 0; y < h - 3; ++y) {
    if (y % 7 == 3) {  // a move down by two rows, five pixels to the right
      bits.u8(0).u8(2).u8(5).u8(2);
      ++y;
      continue;
    }
    const int width = y % 5 == 1 ? w / 2 : w;
    for (int x = 0; x < width;) {
      const int run = std::min(1 + (x + y) % 4, width - x);
      bits.u8(run).u8((x * 3 + y * 5) % 16);
      x += run;
    }
    bits.u8(0).u8(0);
  }
  bits.u8(0).u8(1);
  Bytes info;
  info.u32(40).i32(w).i32(h).u16(1).u16(8).u32(1).u32(uint32_t(bits.b.size())).u32(3780).u32(3780)
      .u32(16).u32(0);
  for (int i = 0; i < 16; ++i) info.u32(uint32_t(i * 0x0F0D0B));
  Bytes f;
  f.raw("BM", 2).u32(uint32_t(14 + info.b.size() + bits.b.size())).u32(0)
      .u32(uint32_t(14 + info.b.size()));
  return f.raw(info.b).raw(bits.b).b;
}

template <class Graphic>
QByteArray Encoded(const QImage& image) {
  Graphic g;
  g.SetImage(image);
  return g.SaveToBytes();
}

QByteArray QtPng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

TEST(ImagingReduced, TheHeaderDeclaresTheSizeOfEachFormat) {
  const QImage picture = Pattern(37, 23);
  struct Case {
    const char* name;
    QByteArray bytes;
    QSize size;
  } cases[] = {
      {"BMP", Encoded<TBitmapGraphic>(picture), {37, 23}},
      {"JPEG", Encoded<TJpegGraphic>(picture), {37, 23}},
      {"PNG", Encoded<TPngGraphic>(picture), {37, 23}},
      {"PCX", Encoded<TPcxGraphic>(picture), {37, 23}},
      {"TGA", Encoded<TTgaGraphic>(picture), {37, 23}},
      {"run-length BMP", TinyRleBmp(15000, 15000), {15000, 15000}},
      {"TIFF: no size of its own", Encoded<TTiffGraphic>(picture), {}},
      {"PNG cut in its header", Encoded<TPngGraphic>(picture).left(20), {}},
      {"no picture", QByteArray("hello, world"), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DeclaredSize(c.bytes), c.size) << c.name;
}

TEST(ImagingReduced, BlocksAreAveragedWhicheverWayTheFormatIsRead) {
  // 5 x 3 reduced by 2: blocks of 2 x 2, the last column and row narrower.
  QImage small(5, 3, QImage::Format_BGR888);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      uint8_t* p = small.scanLine(y) + 3 * x;
      p[0] = uint8_t(10 * x + 100 * y);
      p[1] = p[2] = 0;
    }
  const QImage halved = ReduceBgr(small, 2);
  ASSERT_EQ(halved.size(), QSize(3, 2));
  EXPECT_EQ(halved.constScanLine(0)[0], (0 + 10 + 100 + 110 + 2) / 4);
  EXPECT_EQ(halved.constScanLine(0)[6], (40 + 140 + 1) / 2);
  EXPECT_EQ(halved.constScanLine(1)[3], (220 + 230 + 1) / 2);
  EXPECT_EQ(halved.constScanLine(1)[6], 240);

  // PNG and BMP pictures are reduced row by row as they are read (BMP rows bottom up), the
  // other formats after a whole decode: all give the block averages of the whole picture.
  const QImage picture = Pattern(203, 101);
  QImage translucent = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 203; ++x) {
      QColor c = translucent.pixelColor(x, y);
      c.setAlpha(x % 256);
      translucent.setPixelColor(x, y, c);
    }
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"PNG", Encoded<TPngGraphic>(picture)},
      {"PNG with alpha", QtPng(translucent)},
      {"palette PNG", QtPng(picture.convertToFormat(QImage::Format_Indexed8))},
      {"grey PNG", QtPng(picture.convertToFormat(QImage::Format_Grayscale16))},
      {"BMP", Encoded<TBitmapGraphic>(picture)},
      {"run-length BMP", RleBmp(203, 101)},
      {"TIFF", Encoded<TTiffGraphic>(picture)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDibGraphic whole;
    whole.LoadFromBytes(c.bytes);
    const QImage reduced = LoadReduced(c.bytes, 20, 20);
    // 203 / 20 and 101 / 20: divided by 5, at least 20 x 20.
    ASSERT_EQ(reduced.size(), QSize(41, 21));
    EXPECT_LE(MaxDiff(reduced, ReduceBgr(whole.Image(), 5)), 1);
  }
  // A picture smaller than asked for is not enlarged.
  EXPECT_EQ(LoadReduced(Encoded<TPngGraphic>(picture), 500, 500).size(), picture.size());
}

TEST(ImagingReduced, OversizedOrCancelledReadsEndWithAnError) {
  // Declared above the picture limits: refused from the header alone.
  try {
    LoadReduced(TinyRleBmp(40000, 10), 96, 96);
    ADD_FAILURE() << "an oversized picture was read";
  } catch (const EImageError& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
  const QByteArray png = Encoded<TPngGraphic>(Pattern(300, 300));
  int asked = 0;
  EXPECT_THROW(LoadReduced(png, 10, 10, [&] { return ++asked > 5; }), EImageError);
  EXPECT_EQ(asked, 6);  // asked once a row until it said so
}

TEST(ImagingReduced, RunLengthBitmapsAreReducedWithoutTheWholePicture) {
  // A file of a few dozen bytes that declares 8000 x 8000 pixels (192 MB as a whole picture):
  // its thumbnail is made with 100 MB of address space to spare.
  const QByteArray bmp = TinyRleBmp(8000, 8000);
  EXPECT_EQ(ReducedLoadPixels(bmp, 96, 96), 97 * 97 + 8000);  // divided by 83
  const int answer = WithAddressSpaceCap(100 << 20, [&] {
    try {
      const QImage reduced = LoadReduced(bmp, 96, 96);
      return reduced.size() == QSize(97, 97) && reduced.pixel(50, 50) == qRgb(0x33, 0x66, 0x99) ? 0 : 1;
    } catch (const EImageError&) {
      return 2;
    }
  });
  EXPECT_EQ(answer, 0);
}
