// Files of the older formats built byte by byte (BMP variants, icons, PCX, TGA, metafiles),
// oversized pictures, and damaged files of every format.
#include "imaging_test_util.h"
#include "platform/imaging/dib_graphic.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QTemporaryDir>
#include <random>

using namespace imaging;
using namespace imgtest;

namespace {

// BMP file with a 40-byte info header.
QByteArray Bmp(int32_t w, int32_t h, unsigned bpp, unsigned compression,
               const std::vector<uint32_t>& palette, const QByteArray& bits,
               const std::vector<uint32_t>& masks = {}) {
  Bytes info;
  info.u32(40).i32(w).i32(h).u16(1).u16(bpp).u32(compression).u32(uint32_t(bits.size()))
      .u32(3780).u32(3780).u32(uint32_t(palette.size())).u32(0);
  for (uint32_t m : masks) info.u32(m);
  for (uint32_t c : palette) info.u32(c);  // 0x00RRGGBB stored as B, G, R, 0
  Bytes f;
  f.raw("BM", 2).u32(uint32_t(14 + info.b.size() + bits.size())).u32(0)
      .u32(uint32_t(14 + info.b.size()));
  return f.raw(info.b).raw(bits).b;
}

QByteArray Hex(const char* s) { return QByteArray::fromHex(s); }

}  // namespace

TEST(ImagingLegacy, BitmapVariantsDecodeToTheSamePixels) {
  // Every file shows the same 3 x 2 picture: top row red, green, blue; bottom row white, black,
  // red (rows are stored bottom-up unless the height is negative).
  const std::vector<uint32_t> pal = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};
  struct Case { const char* name; QByteArray file; } cases[] = {
      {"8 bit", Bmp(3, 2, 8, 0, pal, Hex("03040000" "00010200"))},
      {"8 bit top-down", Bmp(3, -2, 8, 0, pal, Hex("00010200" "03040000"))},
      {"4 bit", Bmp(3, 2, 4, 0, pal, Hex("34000000" "01200000"))},
      {"24 bit", Bmp(3, 2, 24, 0, {}, Hex("ffffff0000000000ff000000" "0000ff00ff00ff000000"
                                          "0000"))},
      {"32 bit", Bmp(3, 2, 32, 0, {}, Hex("ffffff00000000000000ff00" "0000ff0000ff0000ff000000"))},
      {"16 bit 5-5-5", Bmp(3, 2, 16, 0, {}, Hex("ff7f0000007c0000" "007ce0031f000000"))},
      {"16 bit 5-6-5 fields", Bmp(3, 2, 16, 3, {}, Hex("ffff000000f80000" "00f8e0071f000000"),
                                  {0xF800, 0x07E0, 0x001F})},
      {"32 bit fields", Bmp(3, 2, 32, 3, {}, Hex("ffffff0000000000ff000000" "ff00000000ff00000000ff00"),
                            {0x000000FF, 0x0000FF00, 0x00FF0000})},
      {"RLE8", Bmp(3, 2, 8, 1, pal, Hex("0103" "0104" "0100" "0000" "00030001020" "0" "0001"))},
      {"RLE4", Bmp(3, 2, 4, 2, pal, Hex("023" "4" "0100" "0000" "0003" "0120" "0000" "0001"))},
  };
  const uint32_t want[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0xFF0000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmapGraphic g;
    ASSERT_NO_THROW(g.LoadFromBytes(c.file));
    ASSERT_EQ(g.Width(), 3);
    ASSERT_EQ(g.Height(), 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) EXPECT_EQ(g.PixelRgb(x, y), want[y][x]) << x << "," << y;
    EXPECT_NEAR(g.XDotsPerInch(), 96, 0.1);
  }
}

// Compressed rows that end before the picture does: the rows never written would show palette
// colour 0, so such a file is damaged. Data that ends once the last row is complete, or an
// end-of-bitmap mark that leaves the rest to the background, is a whole picture.
TEST(ImagingLegacy, TruncatedRleBitmapFails) {
  const std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  struct Case {
    const char* name;
    QByteArray rle;  // 3 x 3 at 8 bits, rows bottom-up
    bool loads;
  } cases[] = {
      {"whole", Hex("0301" "0000" "0302" "0000" "0303" "0000" "0001"), true},
      {"no end marks after the last row", Hex("0301" "0000" "0302" "0000" "0303"), true},
      {"end of bitmap early", Hex("0301" "0000" "0001"), true},
      {"ends before the last row", Hex("0301" "0000" "0302" "0000"), false},
      {"ends after the first row", Hex("0301" "0000"), false},
      {"ends inside the last row", Hex("0301" "0000" "0302" "0000" "0203"), false},
      {"ends inside an absolute run", Hex("0301" "0000" "0302" "0000" "0003" "0102"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmapGraphic g;
    g.SetImage(Solid(2, 2, 0x123456));
    if (c.loads) {
      ASSERT_NO_THROW(g.LoadFromBytes(Bmp(3, 3, 8, 1, pal, c.rle)));
      EXPECT_EQ(g.PixelRgb(2, 2), 0xFF0000u);  // the bottom row, stored first
    } else {
      try {
        g.LoadFromBytes(Bmp(3, 3, 8, 1, pal, c.rle));
        ADD_FAILURE() << "a cut file loaded";
      } catch (const EImageError& e) {
        EXPECT_EQ(std::string(e.what()), "Damaged BMP file: the file ends early");
      }
      EXPECT_EQ(g.Width(), 2);  // the picture is left as it was
    }
  }
}

TEST(ImagingLegacy, OneBitBitmapUsesItsPalette) {
  // 10 x 1, bits 1010000011 -> palette 1 is yellow.
  TBitmapGraphic g;
  g.LoadFromBytes(Bmp(10, 1, 1, 0, {0x000080, 0xFFFF00}, Hex("a0c00000")));
  EXPECT_EQ(g.PixelRgb(0, 0), 0xFFFF00u);
  EXPECT_EQ(g.PixelRgb(1, 0), 0x000080u);
  EXPECT_EQ(g.PixelRgb(8, 0), 0xFFFF00u);
  EXPECT_EQ(g.PixelRgb(9, 0), 0xFFFF00u);
}

TEST(ImagingLegacy, IconsPickTheLargestImageAndMaskItsBackground) {
  // Entry 1: 1 x 1 at 24 bits; entry 2: 2 x 2 at 32 bits with alpha (one pixel see-through).
  Bytes small;
  small.u32(40).i32(1).i32(2).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0)
      .raw(Hex("00ff0000")).raw(Hex("00000000"));
  Bytes large;
  large.u32(40).i32(2).i32(4).u16(1).u16(32).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0)
      .raw(Hex("0000ffff" "00ff00ff"))   // bottom row: red, green
      .raw(Hex("ff0000ff" "00000000"))   // top row: blue, see-through
      .raw(Hex("00000000" "00000000"));  // AND mask (ignored: alpha rules)
  Bytes ico;
  ico.u16(0).u16(1).u16(2);
  const uint32_t off1 = 6 + 32, off2 = off1 + uint32_t(small.b.size());
  ico.u8(1).u8(1).u8(0).u8(0).u16(1).u16(24).u32(uint32_t(small.b.size())).u32(off1);
  ico.u8(2).u8(2).u8(0).u8(0).u16(1).u16(32).u32(uint32_t(large.b.size())).u32(off2);
  ico.raw(small.b).raw(large.b);
  ASSERT_EQ(DetectFileKind(ico.b), FileKind::Ico);
  TBitmapGraphic g;
  g.LoadFromBytes(ico.b);
  ASSERT_EQ(g.Width(), 2);
  ASSERT_EQ(g.Height(), 2);
  EXPECT_EQ(g.PixelRgb(0, 0), 0x0000FFu);
  EXPECT_EQ(g.PixelRgb(1, 0), 0xFFFFFFu);
  EXPECT_EQ(g.PixelRgb(0, 1), 0xFF0000u);
  EXPECT_EQ(g.PixelRgb(1, 1), 0x00FF00u);
  // An icon is kept and written back as it came.
  EXPECT_EQ(g.SaveToBytes(), ico.b);
}

TEST(ImagingLegacy, PcxWithPaletteAndTgaVariantsDecode) {
  // PCX: 3 x 1 at 8 bits with a run of two and the 256-colour palette at the end.
  Bytes pcx;
  pcx.u8(0x0A).u8(5).u8(1).u8(8).u16(0).u16(0).u16(2).u16(0).u16(72).u16(72).fill(48)
      .u8(0).u8(1).u16(4).u16(1).fill(58);
  pcx.u8(0xC2).u8(1).u8(2).u8(0);  // index 1 twice, then 2, then the padding byte
  pcx.u8(0x0C).fill(3).raw(Hex("ff8000")).raw(Hex("0010ff")).fill(253 * 3);
  TBitmapGraphic p;
  p.LoadFromBytes(pcx.b);
  EXPECT_EQ(p.PixelRgb(0, 0), 0xFF8000u);
  EXPECT_EQ(p.PixelRgb(1, 0), 0xFF8000u);
  EXPECT_EQ(p.PixelRgb(2, 0), 0x0010FFu);
  EXPECT_NEAR(p.XDotsPerInch(), 72, 0.01);

  // TGA: 2 x 2 true colour RLE, stored bottom-up; and the same colour-mapped uncompressed.
  Bytes rle;
  rle.u8(0).u8(0).u8(10).u16(0).u16(0).u8(0).u16(0).u16(0).u16(2).u16(2).u8(24).u8(0);
  rle.u8(0x81).raw(Hex("0000ff"));                 // bottom row: two red pixels
  rle.u8(0x01).raw(Hex("00ff00")).raw(Hex("ff0000"));  // top row: green, blue
  Bytes mapped;
  mapped.u8(0).u8(1).u8(1).u16(0).u16(3).u8(24).u16(0).u16(0).u16(2).u16(2).u8(8).u8(0x20);
  mapped.raw(Hex("0000ff" "00ff00" "ff0000"));
  mapped.u8(1).u8(2).u8(0).u8(0);  // top-down: green, blue / red, red
  for (const QByteArray& file : {rle.b, mapped.b}) {
    ASSERT_EQ(DetectFileKind(file), FileKind::Tga);
    TTgaGraphic t;
    t.LoadFromBytes(file);
    EXPECT_EQ(t.PixelRgb(0, 0), 0x00FF00u);
    EXPECT_EQ(t.PixelRgb(1, 0), 0x0000FFu);
    EXPECT_EQ(t.PixelRgb(0, 1), 0xFF0000u);
    EXPECT_EQ(t.PixelRgb(1, 1), 0xFF0000u);
  }
}

namespace {

// A placeable WMF of 100 x 50 units at 96 units per inch: a red filled rectangle over the left
// half on white.
QByteArray RedRectangleWmf() {
  Bytes rec;
  rec.u32(5).u16(0x020B).u16(0).u16(0);                  // SETWINDOWORG y, x
  rec.u32(5).u16(0x020C).u16(50).u16(100);               // SETWINDOWEXT y, x
  rec.u32(7).u16(0x02FC).u16(0).u32(0x000000FF).u16(0);  // CREATEBRUSHINDIRECT, red
  rec.u32(4).u16(0x012D).u16(0);                         // SELECTOBJECT 0
  rec.u32(5).u16(0x0209).u32(0x000000FF);                // SETTEXTCOLOR (harmless)
  rec.u32(7).u16(0x041B).u16(50).u16(50).u16(0).u16(0);  // RECTANGLE b, r, t, l
  rec.u32(3).u16(0);                                     // EOF
  Bytes head;
  head.u16(1).u16(9).u16(0x0300).u32(uint32_t(9 + rec.b.size() / 2)).u16(1).u32(7).u16(0);
  Bytes place;
  place.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(100).u16(50).u16(96).u32(0);
  uint16_t sum = 0;
  for (int i = 0; i < 10; ++i)
    sum ^= uint16_t(uint8_t(place.b[2 * i]) | (uint8_t(place.b[2 * i + 1]) << 8));
  place.u16(sum);
  return place.raw(head.b).raw(rec.b).b;
}

// An EMF with a frame of 1 x 0.5 inch drawing a blue rectangle over its left half.
QByteArray BlueRectangleEmf() {
  Bytes rec;
  rec.u32(39).u32(24).u32(1).u32(0).u32(0x00FF0000).u32(0);  // CREATEBRUSHINDIRECT blue
  rec.u32(37).u32(12).u32(1);                                // SELECTOBJECT 1
  rec.u32(43).u32(24).i32(0).i32(0).i32(48).i32(48);         // RECTANGLE
  rec.u32(14).u32(20).u32(0).u32(16).u32(20);                // EOF
  Bytes h;
  const uint32_t total = 88 + uint32_t(rec.b.size());
  h.u32(1).u32(88).i32(0).i32(0).i32(95).i32(47).i32(0).i32(0).i32(2540).i32(1270)
      .u32(0x464D4520).u32(0x10000).u32(total).u32(5).u16(2).u16(0).u32(0).u32(0).u32(0)
      .u32(96).u32(48).u32(25).u32(13);
  return h.raw(rec.b).b;
}

}  // namespace

TEST(ImagingLegacy, MetafilesAreDrawn) {
  struct Case { const char* name; QByteArray file; FileKind kind; uint32_t ink; } cases[] = {
      {"wmf", RedRectangleWmf(), FileKind::Wmf, 0xFF0000},
      {"emf", BlueRectangleEmf(), FileKind::Emf, 0x0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(DetectFileKind(c.file), c.kind);
    TMetaFileGraphic g;
    ASSERT_NO_THROW(g.LoadFromBytes(c.file));
    EXPECT_NEAR(g.Width(), 100, 4);
    EXPECT_NEAR(g.Height(), 50, 3);
    EXPECT_EQ(g.PixelRgb(20, 25), c.ink);
    EXPECT_EQ(g.PixelRgb(80, 25), 0xFFFFFFu);
    EXPECT_EQ(g.SaveToBytes(), c.file);  // the drawing itself is kept, not the raster
  }
}

namespace {

// A placeable WMF (frame 100 x 100 at 96 units per inch) with one record that carries a
// run-length bitmap declaring w x h pixels in a few bytes; parameterWords come before the
// bitmap in the record. The bitmap is drawn 10 x 10 (the parameters are the same small numbers
// whatever the record).
QByteArray WmfWithBitmap(uint16_t function, int parameterWords, int32_t w, int32_t h,
                         int frame = 100, int inch = 96, uint32_t colours = 2) {
  Bytes record;
  if (function == 0x0142) {
    record.u16(3).u16(0);  // DIB pattern brush: style, colour use
  } else {
    record.u32(0x00CC0020);  // SRCCOPY
    for (int i = 2; i < parameterWords; ++i) record.u16(i < 6 ? 1 : 10);
  }
  record.u32(40).i32(w).i32(h).u16(1).u16(8).u32(1).u32(2).u32(3780).u32(3780).u32(colours).u32(0);
  record.u32(0x336699).u32(0xFFFFFF).u16(0x0100);  // palette, end of bitmap
  Bytes rec;
  rec.u32(5).u16(0x020C).u16(10).u16(10);  // SETWINDOWEXT
  const uint32_t words = 3 + uint32_t(record.b.size() / 2);
  rec.u32(words).u16(function).raw(record.b);
  rec.u32(3).u16(0);  // EOF
  Bytes head;
  head.u16(1).u16(9).u16(0x0300).u32(uint32_t(9 + rec.b.size() / 2)).u16(1).u32(words).u16(0);
  Bytes place;
  place.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(frame).u16(frame).u16(inch).u32(0);
  uint16_t sum = 0;
  for (int i = 0; i < 10; ++i)
    sum ^= uint16_t(uint8_t(place.b[2 * i]) | (uint8_t(place.b[2 * i + 1]) << 8));
  place.u16(sum);
  return place.raw(head.b).raw(rec.b).b;
}

// The metafile of WmfWithBitmap with the 16-bit field at offset of its bitmap's header set to
// value.
QByteArray BitmapFieldSet(QByteArray wmf, int offset, uint16_t value) {
  const int at = 22 + 18 + 10 + 6 + 20 + offset;  // the headers, the first record, the record's own
  wmf[at] = char(value & 0xFF);
  wmf[at + 1] = char(value >> 8);
  return wmf;
}

// 0: the metafile loaded; 1: refused as too large; 2: refused as damaged; 3: failed otherwise.
int LoadMetafile(const QByteArray& bytes) {
  try {
    TMetaFileGraphic g;
    g.LoadFromBytes(bytes);
    return 0;
  } catch (const EImageError& e) {
    const std::string what = e.what();
    if (what.find("too large") != std::string::npos) return 1;
    return what.find("Damaged") != std::string::npos ? 2 : 3;
  }
}

}  // namespace

TEST(ImagingLegacy, MetafilesDeclaringPicturesAboveTheLimitsAreRefusedBeforeThePlayerRuns) {
  // The metafile player allocates a bitmap at the size its header declares (29000 x 29000 x 4
  // bytes, 3.4 GB) and the colour table its header counts, and a frame at the header's
  // resolution sets the size of the drawing: all are refused first. The reader runs with no
  // more than 1 GB of address space to spare.
  const QByteArray fixture = [] {
    QFile f(QStringLiteral(QUILLORA_SOURCE_DIR "/tests/fixtures/pictures/wmf-bitmap-29000x29000.wmf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  ASSERT_FALSE(fixture.isEmpty());
  struct Case { const char* name; QByteArray file; int want; } cases[] = {
      {"stretched bitmap (a file of 132 bytes)", fixture, 1},
      {"DIBSTRETCHBLT", WmfWithBitmap(0x0B41, 10, 29000, -29000), 1},
      {"DIBBITBLT", WmfWithBitmap(0x0940, 8, 40000, 1), 1},
      {"STRETCHDIB", WmfWithBitmap(0x0F43, 11, 29000, 29000), 1},
      {"SETDIBTODEV", WmfWithBitmap(0x0D33, 9, 29000, 29000), 1},
      {"DIB pattern brush", WmfWithBitmap(0x0142, 2, 29000, 29000), 1},
      {"frame of 30000 units at 1 unit per inch", WmfWithBitmap(0x0B41, 10, 2, 2, 30000, 1), 1},
      {"bitmap 40000 wide and 0 high", WmfWithBitmap(0x0B41, 10, 40000, 0), 1},
      {"bitmap header of 0 bytes", BitmapFieldSet(WmfWithBitmap(0x0B41, 10, 512, 512), 0, 0), 2},
      {"bit depth of 65527", BitmapFieldSet(WmfWithBitmap(0x0B41, 10, 2, 2), 14, 0xFFF7), 2},
      {"colour table of 268 million entries", WmfWithBitmap(0x0B41, 10, 2, 2, 100, 96, 0x10000002), 2},
      {"small bitmap", WmfWithBitmap(0x0B41, 10, 2, 2), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithAddressSpaceCap(int64_t(1) << 30, [&] { return LoadMetafile(c.file); }), c.want);
  }
}

namespace {

uint32_t Crc(const QByteArray& typeAndData) {
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typeAndData.constData()),
                        uInt(typeAndData.size())));
}

QByteArray PngHeaderOnly(uint32_t w, uint32_t h) {
  QByteArray ihdr("IHDR");
  Bytes be;  // big-endian fields
  auto u32be = [&](uint32_t v) {
    be.u8(v >> 24).u8(v >> 16).u8(v >> 8).u8(v);
  };
  u32be(w);
  u32be(h);
  be.u8(8).u8(2).u8(0).u8(0).u8(0);
  ihdr += be.b;
  Bytes out;
  out.raw("\x89PNG\r\n\x1A\n", 8).u8(0).u8(0).u8(0).u8(13).raw(ihdr);
  const uint32_t crc = Crc(ihdr);
  out.u8(crc >> 24).u8(crc >> 16).u8(crc >> 8).u8(crc);
  return out.b;
}

}  // namespace

TEST(ImagingLegacy, OversizedPicturesAreRefusedBeforeAllocating) {
  Bytes tga;
  tga.u8(0).u8(0).u8(2).u16(0).u16(0).u8(0).u16(0).u16(0).u16(40000).u16(2).u8(24).u8(0);
  Bytes pcx;
  pcx.u8(0x0A).u8(5).u8(1).u8(8).u16(0).u16(0).u16(20000).u16(19999).u16(72).u16(72).fill(48)
      .u8(0).u8(3).u16(20002).u16(1).fill(58);
  struct Case { const char* name; QByteArray file; } cases[] = {
      {"bmp wide", Bmp(30001, 1, 24, 0, {}, QByteArray(100, '\0'))},
      {"bmp area", Bmp(20000, -20000, 24, 0, {}, QByteArray(100, '\0'))},
      {"png", PngHeaderOnly(20000, 20000)},
      {"png tall", PngHeaderOnly(1, 40000)},
      {"jpeg", Hex("ffd8ffc0001108" "7531" "7531" "03012200021101031101" "ffda000c03010002110311003f00" "ffd9")},
      {"tga", tga.b},
      {"pcx", pcx.b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmapGraphic g;
    try {
      g.LoadFromBytes(c.file);
      ADD_FAILURE() << "loaded";
    } catch (const EImageError& e) {
      EXPECT_TRUE(std::string(e.what()).find("too large") != std::string::npos ||
                  std::string(e.what()).find("Damaged") != std::string::npos)
          << e.what();
    }
  }
}

namespace {

struct Sample {
  const char* name;
  QByteArray bytes;
  bool truncationFails;  // raster formats refuse a cut file; drawings may show what is left
};

std::vector<Sample> Samples() {
  std::vector<Sample> s;
  auto add = [&](const char* name, TDibGraphic&& g, bool strict) {
    g.SetImage(name == std::string("jpeg") ? Smooth(40, 30) : Pattern(40, 30));
    s.push_back({name, g.SaveToBytes(), strict});
  };
  add("bmp", TBitmapGraphic(), true);
  add("jpeg", TJpegGraphic(), true);
  add("png", TPngGraphic(), true);
  add("tiff", TTiffGraphic(), true);
  add("pcx", TPcxGraphic(), true);
  add("tga", TTgaGraphic(), true);
  add("emf", TMetaFileGraphic(), false);
  add("pdf", TPdfGraphic(), false);
  TTiffGraphic jt;
  jt.SetCompression(TiffCompression::Jpeg);
  add("tiff-jpeg", std::move(jt), true);
  s.push_back({"wmf", RedRectangleWmf(), false});
  QTemporaryDir dir;
  s.push_back({"gif", WriteGif(dir.filePath("t.gif"), 1, 2), true});
  return s;
}

}  // namespace

TEST(ImagingLegacy, TruncatedFilesFailWithAnError) {
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.name);
    for (double part : {0.0, 0.1, 0.5, 0.9}) {
      const qsizetype keep = std::max<qsizetype>(part == 0 ? 8 : 0, qsizetype(s.bytes.size() * part));
      const QByteArray cut = s.bytes.left(std::max<qsizetype>(keep, 4));
      TBitmapGraphic g;
      if (s.truncationFails) {
        EXPECT_THROW(g.LoadFromBytes(cut), EImageError) << part;
      } else {
        try {
          g.LoadFromBytes(cut);
        } catch (const EImageError&) {
        }
      }
    }
  }
}

TEST(ImagingLegacy, CorruptedFilesNeverCrash) {
  std::mt19937 rng(1234);
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.name);
    int failures = 0;
    for (int round = 0; round < 150; ++round) {
      QByteArray bad = s.bytes;
      const int flips = 1 + int(rng() % 8);
      for (int i = 0; i < flips; ++i) {
        const qsizetype at = qsizetype(rng() % uint32_t(bad.size()));
        bad[at] = char(rng() & 0xFF);
      }
      TBitmapGraphic g;
      try {
        g.LoadFromBytes(bad);
        EXPECT_FALSE(g.Empty());
        EXPECT_TRUE(SizeAllowed(g.Width(), g.Height()));
      } catch (const EImageError& e) {
        ++failures;
        EXPECT_GT(std::strlen(e.what()), 0u);
      }
    }
    RecordProperty(s.name, failures);
  }
}

// The reader of bitmap rows serves icons and metafiles too: a damaged icon or metafile is
// reported as what it is, not as a damaged bitmap.
TEST(ImagingLegacy, ErrorsNameTheFormatThatFailed) {
  auto icon = [](const QByteArray& image, unsigned bpp) {
    Bytes ico;
    ico.u16(0).u16(1).u16(1);
    ico.u8(4).u8(4).u8(0).u8(0).u16(1).u16(bpp).u32(uint32_t(image.size())).u32(6 + 16);
    return ico.raw(image).b;
  };
  Bytes noBits;  // a 4 x 4 24-bit image whose rows are missing
  noBits.u32(40).i32(4).i32(8).u16(1).u16(24).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
  Bytes oddDepth;
  oddDepth.u32(40).i32(4).i32(8).u16(1).u16(7).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0)
      .fill(64);
  TPngGraphic png;
  png.SetImage(Pattern(4, 4));
  const QByteArray cutPng = png.SaveToBytes().left(60);
  TMetaFileGraphic emf;
  emf.SetImage(Pattern(6, 5));
  QByteArray tallEmf = emf.SaveToBytes();
  // The picture's info header follows the 108-byte header and the 80-byte record start.
  ASSERT_EQ(Le32At(tallEmf, 188), 40u);
  ASSERT_EQ(Le32At(tallEmf, 196), 5u);
  tallEmf[196] = char(50);  // ten times the rows that are there
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* message;
  } cases[] = {
      {"icon rows missing", icon(noBits.b, 24), "Damaged icon file"},
      {"icon bit depth", icon(oddDepth.b, 7), "Unsupported icon file"},
      {"icon png cut", icon(cutPng, 32), "Damaged icon file"},
      {"metafile rows missing", tallEmf, "Damaged EMF file"},
      {"bitmap rows missing", Bmp(4, 4, 24, 0, {}, QByteArray(8, '\0')), "Damaged BMP file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmapGraphic g;
    try {
      g.LoadFromBytes(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const EImageError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}
