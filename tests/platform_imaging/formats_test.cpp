// Reading and writing every picture format: round trips, resolution, transparency, the kept
// bytes of unmodified pictures, and the format codes of classes and extensions.
#include "imaging_test_util.h"
#include "platform/imaging/dib_graphic.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/support/test_support.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <jpeglib.h>
#include <poppler-qt6.h>
#include <zlib.h>
#include <string>


using namespace imaging;
using namespace imgtest;

namespace {

struct RoundTrip {
  const char* name;
  std::unique_ptr<TDibGraphic> (*make)();
  FileKind kind;
  int tolerance;    // largest channel difference allowed
  bool keepsDpi;    // the format records the resolution
};

template <class T>
std::unique_ptr<TDibGraphic> Make() { return std::make_unique<T>(); }

const RoundTrip kRoundTrips[] = {
    {"bmp", Make<TBitmapGraphic>, FileKind::Bmp, 0, true},
    {"png", Make<TPngGraphic>, FileKind::Png, 0, true},
    {"tiff", Make<TTiffGraphic>, FileKind::Tiff, 0, true},
    {"pcx", Make<TPcxGraphic>, FileKind::Pcx, 0, true},
    {"tga", Make<TTgaGraphic>, FileKind::Tga, 0, false},
    {"emf", Make<TMetaFileGraphic>, FileKind::Emf, 0, true},
    {"jpeg", Make<TJpegGraphic>, FileKind::Jpeg, 12, true},
};

}  // namespace

TEST(ImagingFormats, EachWriterReadsBackItsPictureAndResolution) {
  for (const RoundTrip& rt : kRoundTrips) {
    SCOPED_TRACE(rt.name);
    for (const QSize size : {QSize(37, 23), QSize(1, 1), QSize(64, 5), QSize(301, 1000)}) {
      std::unique_ptr<TDibGraphic> out = rt.make();
      const QImage pic = rt.kind == FileKind::Jpeg ? Smooth(size.width(), size.height())
                                                   : Pattern(size.width(), size.height());
      out->SetImage(pic);
      out->SetDotsPerInch(300, 150);
      const QByteArray bytes = out->SaveToBytes();
      EXPECT_EQ(DetectFileKind(bytes), rt.kind);

      TBitmapGraphic in;  // any class reads any format
      in.LoadFromBytes(bytes);
      EXPECT_EQ(in.Width(), size.width());
      EXPECT_EQ(in.Height(), size.height());
      EXPECT_LE(MaxDiff(in.Image(), pic), rt.tolerance) << size.width() << "x" << size.height();
      if (rt.keepsDpi) {
        EXPECT_EQ(in.XDotsPerInch(), 300);
        EXPECT_EQ(in.YDotsPerInch(), 150);
      }
    }
  }
}

TEST(ImagingFormats, PdfPageHoldsThePictureAtItsResolution) {
  TPdfGraphic out;
  out.SetImage(Smooth(192, 96));
  out.SetDotsPerInch(192, 192);  // one inch by half an inch
  const QByteArray bytes = out.SaveToBytes();
  ASSERT_EQ(DetectFileKind(bytes), FileKind::Pdf);
  TPdfGraphic in;
  in.LoadFromBytes(bytes);
  // Pages are read at 96 dots per inch.
  EXPECT_NEAR(in.Width(), 96, 1);
  EXPECT_NEAR(in.Height(), 48, 1);
  TPdfGraphic same;
  same.SetImage(Smooth(120, 80));
  TPdfGraphic back;
  back.LoadFromBytes(same.SaveToBytes());
  ASSERT_EQ(back.Width(), 120);
  ASSERT_EQ(back.Height(), 80);
  EXPECT_LT(MeanDiff(back.Image(), same.Image()), 4.0);
}

// The page is the picture's exact size (not rounded to whole points) and holds its pixels
// without loss: read back, it gives every pixel exactly.
TEST(ImagingFormats, PdfKeepsEveryPixelAndTheExactPageSize) {
  struct Case {
    int w, h;
    double xdpi, ydpi;
  } cases[] = {{37, 23, 96, 96}, {301, 199, 288, 144}, {1, 1, 72, 72}, {250, 7, 192, 384}};
  // (sizes in points that are not whole but exact in binary, so that the renderer's own
  // rounding of the page's size in pixels cannot change it)
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    TPdfGraphic out;
    out.SetImage(Pattern(c.w, c.h));  // hard edges and every row different
    out.SetDotsPerInch(c.xdpi, c.ydpi);
    const QByteArray bytes = out.SaveToBytes();
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(bytes);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 1);
    std::unique_ptr<Poppler::Page> page = doc->page(0);
    ASSERT_TRUE(page);
    EXPECT_NEAR(page->pageSizeF().width(), c.w * 72.0 / c.xdpi, 1e-4);
    EXPECT_NEAR(page->pageSizeF().height(), c.h * 72.0 / c.ydpi, 1e-4);
    // Drawn four times as large, where the renderer repeats pixels instead of smoothing them:
    // the centre of each 4 x 4 block is one pixel of the picture.
    const QImage big =
        page->renderToImage(4 * c.xdpi, 4 * c.ydpi).convertToFormat(QImage::Format_BGR888);
    ASSERT_EQ(big.size(), QSize(4 * c.w, 4 * c.h));
    QImage shown(c.w, c.h, QImage::Format_BGR888);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        std::memcpy(shown.scanLine(y) + 3 * x, big.constScanLine(4 * y + 2) + 3 * (4 * x + 2), 3);
    EXPECT_EQ(MaxDiff(shown, out.Image()), 0);
  }
}

TEST(ImagingFormats, JpegScaledLoadUsesTheSmallestSufficientReduction) {
  TJpegGraphic big;
  big.SetImage(Smooth(800, 600));
  const QByteArray bytes = big.SaveToBytes();
  struct Case { int minW, minH, w, h; } cases[] = {
      {100, 75, 100, 75}, {101, 10, 200, 150}, {400, 300, 400, 300}, {401, 1, 800, 600}};
  for (const Case& c : cases) {
    TJpegGraphic t;
    t.LoadScaledFromBytes(bytes, c.minW, c.minH);
    EXPECT_EQ(t.Width(), c.w) << c.minW;
    EXPECT_EQ(t.Height(), c.h) << c.minW;
    EXPECT_TRUE(t.Modified());  // a reduced picture never writes back the full file
  }
}

TEST(ImagingFormats, TiffEveryCompressionReadsBack) {
  struct Case { TiffCompression c; int tolerance; bool bilevel; } cases[] = {
      {TiffCompression::None, 0, false},   {TiffCompression::Lzw, 0, false},
      {TiffCompression::PackBits, 0, false}, {TiffCompression::Deflate, 0, false},
      {TiffCompression::Jpeg, 12, false},  {TiffCompression::CcittG3, 0, true},
      {TiffCompression::CcittG4, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.c));
    QImage pic = c.bilevel ? Solid(45, 19, 0xFFFFFF) : Smooth(45, 19);
    if (c.bilevel) {
      for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 45; ++x)
          if ((x * 7 + y * 3) % 5 < 2) std::memset(pic.scanLine(y) + 3 * x, 0, 3);
    }
    TTiffGraphic out;
    out.SetCompression(c.c);
    out.SetImage(pic);
    out.SetDotsPerInch(200, 200);
    const QByteArray bytes = out.SaveToBytes();
    TTiffGraphic in;
    in.LoadFromBytes(bytes);
    EXPECT_LE(MaxDiff(in.Image(), pic), c.tolerance);
    EXPECT_NEAR(in.XDotsPerInch(), 200, 0.01);
  }
}

TEST(ImagingFormats, TiffKeepsSeveralPagesWrittenAtOnceOrAppended) {
  const QImage pages[3] = {Pattern(20, 10), Solid(7, 30, 0x123456), Pattern(33, 33)};
  TTiffGraphic g[3];
  for (int i = 0; i < 3; ++i) g[i].SetImage(pages[i]);
  const QByteArray multi = TTiffGraphic::EncodePages({&g[0], &g[1], &g[2]}, TiffCompression::Lzw);

  QTemporaryDir dir;
  const QString path = dir.filePath("pages.tif");
  for (int i = 0; i < 3; ++i) g[i].AppendToFile(path);
  const QByteArray appended = ReadFileCapped(path);

  for (const QByteArray& bytes : {multi, appended}) {
    ASSERT_EQ(TTiffGraphic::PageCount(bytes), 3);
    for (int i = 0; i < 3; ++i) {
      TTiffGraphic t;
      t.LoadPageFromBytes(bytes, i);
      EXPECT_EQ(MaxDiff(t.Image(), pages[i]), 0) << i;
    }
    TTiffGraphic t;
    EXPECT_THROW(t.LoadPageFromBytes(bytes, 3), EImageError);
  }
}

TEST(ImagingFormats, PngTransparentColourIsReported) {
  // Written by our writer (a true-colour tRNS key).
  TPngGraphic out;
  out.SetImage(Pattern(10, 10));
  out.SetTransparentColor(0x14FF00);
  TPngGraphic in;
  in.LoadFromBytes(out.SaveToBytes());
  EXPECT_TRUE(in.Transparent());
  EXPECT_EQ(in.TransparentColor(), 0x14FF00u);

  // Written by Qt's PNG writer: a palette with one fully transparent entry.
  QImage indexed(8, 8, QImage::Format_Indexed8);
  indexed.setColorTable({qRgba(0, 0, 0, 255), qRgba(10, 200, 30, 0), qRgba(255, 255, 255, 255)});
  indexed.fill(1);
  indexed.setPixel(3, 3, 0);
  QByteArray qtPng;
  QBuffer buf(&qtPng);
  buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(QImageWriter(&buf, "png").write(indexed));
  TPngGraphic fromQt;
  fromQt.LoadFromBytes(qtPng);
  EXPECT_TRUE(fromQt.Transparent());
  EXPECT_EQ(fromQt.TransparentColor(), 0x0AC81Eu);
  EXPECT_EQ(fromQt.PixelRgb(0, 0), 0x0AC81Eu);  // the key colour stays in the pixels
  EXPECT_EQ(fromQt.PixelRgb(3, 3), 0u);

  // A palette whose see-through entry is black like the opaque text: the key is a colour that
  // no visible pixel shows.
  indexed.setColorTable({qRgba(0, 0, 0, 255), qRgba(0, 0, 0, 0), qRgba(255, 255, 255, 255),
                         qRgba(0, 0, 1, 255)});
  indexed.fill(1);
  for (int x = 0; x < 8; ++x) indexed.setPixel(x, 2, x % 2 ? 0 : 3);
  indexed.setPixel(5, 5, 2);
  QByteArray sharedBlack;
  QBuffer buf2(&sharedBlack);
  buf2.open(QIODevice::WriteOnly);
  ASSERT_TRUE(QImageWriter(&buf2, "png").write(indexed));
  TPngGraphic shared;
  shared.LoadFromBytes(sharedBlack);
  ASSERT_TRUE(shared.Transparent());
  const uint32_t key = shared.TransparentColor();
  EXPECT_NE(key, 0u);
  EXPECT_NE(key, 1u);
  EXPECT_NE(key, 0xFFFFFFu);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int idx = indexed.pixelIndex(x, y);
      const uint32_t want = idx == 1 ? key : idx == 0 ? 0u : idx == 3 ? 1u : 0xFFFFFFu;
      EXPECT_EQ(shared.PixelRgb(x, y), want) << x << "," << y;
    }

  // Without tRNS nothing is transparent.
  TPngGraphic plain;
  plain.SetImage(Pattern(4, 4));
  TPngGraphic plainIn;
  plainIn.LoadFromBytes(plain.SaveToBytes());
  EXPECT_FALSE(plainIn.Transparent());
}

namespace {

// A 16-bit PNG built byte by byte: grey (1 sample) or RGB (3 samples) of w x h pixels, samples
// row by row, and a tRNS key of as many samples.
QByteArray Png16(int w, int h, const std::vector<uint16_t>& samples,
                 const std::vector<uint16_t>& key) {
  const int spp = int(key.size());
  auto be32 = [](QByteArray& out, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.append(char((v >> shift) & 0xFF));
  };
  QByteArray file("\x89PNG\r\n\x1A\n", 8);
  auto chunk = [&](const char* type, const QByteArray& data) {
    be32(file, uint32_t(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    file.append(body);
    be32(file, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()),
                              uInt(body.size()))));
  };
  QByteArray ihdr;
  be32(ihdr, uint32_t(w));
  be32(ihdr, uint32_t(h));
  ihdr.append(char(16)).append(char(spp == 1 ? 0 : 2)).append(3, '\0');
  chunk("IHDR", ihdr);
  QByteArray trns;
  for (uint16_t k : key) trns.append(char(k >> 8)).append(char(k & 0xFF));
  chunk("tRNS", trns);
  QByteArray raw;
  for (int y = 0; y < h; ++y) {
    raw.append('\0');  // filter None
    for (int i = 0; i < w * spp; ++i) {
      const uint16_t v = samples[size_t(y * w * spp + i)];
      raw.append(char(v >> 8)).append(char(v & 0xFF));
    }
  }
  QByteArray z(int(compressBound(uLong(raw.size()))), '\0');
  uLongf zsize = uLongf(z.size());
  compress(reinterpret_cast<Bytef*>(z.data()), &zsize,
           reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()));
  z.resize(qsizetype(zsize));
  chunk("IDAT", z);
  chunk("IEND", QByteArray());
  return file;
}

}  // namespace

// A 16-bit key colour hides only the pixels that match it in all 16 bits: pixels that differ in
// the low byte alone stay visible with their colour, and the see-through ones get a key colour
// that no visible pixel shows.
TEST(ImagingFormats, PngSixteenBitKeyHidesOnlyExactMatches) {
  struct Case {
    const char* name;
    std::vector<uint16_t> key;
    std::vector<uint16_t> nearKey;  // differs from the key in the low byte only
    std::vector<uint16_t> other;
    uint32_t nearRgb, otherRgb;     // their 8-bit colours
  } cases[] = {
      {"rgb", {0x1234, 0x5678, 0x9ABC}, {0x12FF, 0x5600, 0x9A01}, {0xFFFF, 0x0000, 0x8080},
       0x12569A, 0xFF0080},
      {"grey", {0x4040}, {0x4041}, {0xC0C0}, 0x404040, 0xC0C0C0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 4 x 2: key, near, other, near / other, key, near, key.
    const int pattern[8] = {0, 1, 2, 1, 2, 0, 1, 0};
    std::vector<uint16_t> samples;
    for (int p : pattern) {
      const auto& v = p == 0 ? c.key : p == 1 ? c.nearKey : c.other;
      samples.insert(samples.end(), v.begin(), v.end());
    }
    TPngGraphic g;
    ASSERT_NO_THROW(g.LoadFromBytes(Png16(4, 2, samples, c.key)));
    ASSERT_TRUE(g.Transparent());
    const uint32_t key = g.TransparentColor();
    EXPECT_NE(key, c.nearRgb);
    EXPECT_NE(key, c.otherRgb);
    for (int i = 0; i < 8; ++i) {
      const uint32_t want = pattern[i] == 0 ? key : pattern[i] == 1 ? c.nearRgb : c.otherRgb;
      EXPECT_EQ(g.PixelRgb(i % 4, i / 4), want) << i;
    }
    // Without pixels near it the key keeps the file's colour.
    std::vector<uint16_t> plain;
    for (int p : {0, 2, 2, 0}) {
      const auto& v = p == 0 ? c.key : c.other;
      plain.insert(plain.end(), v.begin(), v.end());
    }
    TPngGraphic q;
    ASSERT_NO_THROW(q.LoadFromBytes(Png16(2, 2, plain, c.key)));
    ASSERT_TRUE(q.Transparent());
    EXPECT_EQ(q.TransparentColor(), c.nearRgb);
    EXPECT_EQ(q.PixelRgb(0, 0), c.nearRgb);
    EXPECT_EQ(q.PixelRgb(1, 0), c.otherRgb);
  }
}

TEST(ImagingFormats, GifTransparencyIsTheColourOfTheTransparentIndex) {
  QTemporaryDir dir;
  const QByteArray gif = WriteGif(dir.filePath("t.gif"), 1, 2);
  ASSERT_FALSE(gif.isEmpty());
  TPngGraphic g;
  g.LoadFromBytes(gif);
  EXPECT_EQ(g.Width(), 4);
  EXPECT_EQ(g.Height(), 3);
  EXPECT_TRUE(g.Transparent());
  EXPECT_EQ(g.TransparentColor(), 0xC80A14u);  // index 1, not the background's 0x1E28FA
  EXPECT_EQ(g.PixelRgb(1, 0), 0xC80A14u);       // see-through pixels carry the key colour
  EXPECT_EQ(g.PixelRgb(0, 2), 0x1E28FAu);
  EXPECT_EQ(g.PixelRgb(3, 0), 0xFFFFFFu);
  // A GIF loaded into a PNG picture is written as a PNG that keeps the key.
  TPngGraphic again;
  again.LoadFromBytes(g.SaveToBytes());
  EXPECT_EQ(DetectFileKind(g.SaveToBytes()), FileKind::Png);
  EXPECT_EQ(again.TransparentColor(), 0xC80A14u);

  const QByteArray opaque = WriteGif(dir.filePath("o.gif"), -1, 2);
  TBitmapGraphic o;
  o.LoadFromBytes(opaque);
  EXPECT_FALSE(o.Transparent());
}

// The transparent entry's colour is also shown by visible pixels (black text on a GIF whose
// transparent entry is black): the key colour must still mark only the see-through pixels,
// in the picture and in the PNG it is written as.
TEST(ImagingFormats, GifKeyColourHidesOnlyTheTransparentPixels) {
  struct Case {
    const char* name;
    std::vector<GifColorType> palette;
    int transparent;
  };
  std::vector<GifColorType> crowded(256);  // every blue of R = G = 0 but one is visible
  for (int i = 0; i < 256; ++i) crowded[size_t(i)] = GifColorType{0, 0, uint8_t(i)};
  crowded[255] = GifColorType{0, 0, 0};
  const Case cases[] = {
      {"black text", {{0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {0, 0, 1}}, 1},
      {"white entry first", {{255, 255, 255}, {0, 0, 0}, {0, 0, 1}, {255, 255, 255}}, 0},
      {"crowded palette", crowded, 255},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int w = 24, h = 11, n = int(c.palette.size());
    std::vector<GifPixelType> px(size_t(w * h));
    for (int i = 0; i < w * h; ++i) {
      // A see-through stripe every third pixel, every other entry shown around it.
      px[size_t(i)] = (i % 3 == 0) ? GifPixelType(c.transparent)
                                   : GifPixelType((c.transparent + 1 + i % (n - 1)) % n);
    }
    const QByteArray gif =
        WriteGifIndexed(dir.filePath(QStringLiteral("k.gif")), c.palette, w, h, px, c.transparent);
    ASSERT_FALSE(gif.isEmpty());
    TPngGraphic g;  // the class a design loads a GIF into
    g.LoadFromBytes(gif);
    ASSERT_TRUE(g.Transparent());
    const uint32_t key = g.TransparentColor();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const GifPixelType idx = px[size_t(y * w + x)];
        const GifColorType e = c.palette[idx];
        const uint32_t shown = uint32_t(e.Red) << 16 | uint32_t(e.Green) << 8 | e.Blue;
        if (idx == c.transparent) {
          ASSERT_EQ(g.PixelRgb(x, y), key) << x << "," << y;
        } else {
          ASSERT_EQ(g.PixelRgb(x, y), shown) << x << "," << y;  // visible pixels keep theirs
          ASSERT_NE(shown, key) << x << "," << y;
        }
      }
    }
    // Written as a PNG, the key marks the same pixels see-through for any reader.
    QImage back = QImage::fromData(g.SaveToBytes(), "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(back.size(), QSize(w, h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(qAlpha(back.pixel(x, y)) == 0, px[size_t(y * w + x)] == c.transparent)
            << x << "," << y;
  }
}

TEST(ImagingFormats, UnmodifiedPictureWritesBackItsOwnBytes) {
  TJpegGraphic src;
  src.SetImage(Smooth(50, 40));
  const QByteArray original = src.SaveToBytes();

  TJpegGraphic loaded;
  loaded.LoadFromBytes(original);
  EXPECT_FALSE(loaded.Modified());
  EXPECT_EQ(loaded.SaveToBytes(), original);
  std::unique_ptr<TDibGraphic> copy = loaded.Clone();  // cheap copies keep them too
  EXPECT_EQ(copy->SaveToBytes(), original);
  TJpegGraphic assigned;
  assigned.Assign(loaded);
  EXPECT_EQ(assigned.SaveToBytes(), original);

  // A picture of another class writes its own format.
  TPngGraphic png;
  png.Assign(loaded);
  EXPECT_EQ(DetectFileKind(png.SaveToBytes()), FileKind::Png);

  // Changing the pixels drops the bytes; reading a row does not.
  (void)static_cast<const TJpegGraphic&>(loaded).ScanLine(0);
  EXPECT_EQ(loaded.SaveToBytes(), original);
  loaded.ScanLine(0)[0] ^= 0xFF;
  EXPECT_TRUE(loaded.Modified());
  EXPECT_NE(loaded.SaveToBytes(), original);
  EXPECT_EQ(copy->SaveToBytes(), original);  // the copy is not touched by the change
}

TEST(ImagingFormats, ContentDecidesTheFormatWhateverTheClass) {
  TPngGraphic png;
  png.SetImage(Pattern(9, 9));
  const QByteArray pngBytes = png.SaveToBytes();
  for (int code = 0; code <= 9; ++code) {
    std::unique_ptr<TDibGraphic> g = GraphicClassOfFormat(code);
    g->LoadFromBytes(pngBytes);
    EXPECT_EQ(MaxDiff(g->Image(), png.Image()), 0) << code;
  }
  // A JPEG picture holding PNG bytes writes a JPEG once saved (its own format).
  TJpegGraphic j;
  j.LoadFromBytes(pngBytes);
  EXPECT_EQ(DetectFileKind(j.SaveToBytes()), FileKind::Jpeg);
}

TEST(ImagingFormats, FormatCodesOfClassesAndExtensions) {
  struct Ext { const char* ext; int code; } exts[] = {
      {".bmp", 0}, {".JPEG", 1}, {".jpg", 1}, {".jpe", 1}, {".emf", 2}, {".WMF", 2},
      {".ico", 3}, {".pcx", 4}, {".pcc", 4}, {".pdf", 5}, {".png", 6}, {".tga", 7},
      {".vst", 7}, {".afi", 7}, {".tif", 8}, {".tiff", 8}, {".gif", 9}, {".xyz", 0}, {"", 0}};
  for (const Ext& e : exts) EXPECT_EQ(ExtToImageFormat(e.ext), e.code) << e.ext;

  struct Cls { int code; const char* name; int back; } classes[] = {
      {0, "TBitmapGraphic", 0}, {1, "TJpegGraphic", 1}, {2, "TMetaFileGraphic", 2},
      {3, "TBitmapGraphic", 0}, {4, "TPcxGraphic", 4}, {5, "TPdfGraphic", 5},
      {6, "TPngGraphic", 6}, {7, "TTgaGraphic", 7}, {8, "TTiffGraphic", 8},
      {9, "TBitmapGraphic", 0}, {10, "TBitmapGraphic", 0}, {255, "TBitmapGraphic", 0},
      {-1, "TBitmapGraphic", 0}};
  for (const Cls& c : classes) {
    std::unique_ptr<TDibGraphic> g = GraphicClassOfFormat(c.code);
    EXPECT_STREQ(g->ClassName(), c.name) << c.code;
    EXPECT_EQ(GraphicToImageFormat(*g), c.back) << c.code;
    EXPECT_STREQ(g->Clone()->ClassName(), c.name);
  }
}

TEST(ImagingFormats, LoadFailureLeavesThePictureAsItWas) {
  TPngGraphic g;
  g.SetImage(Pattern(5, 6));
  g.SetTransparentColor(0x010203);
  const QImage before = g.Image();
  EXPECT_THROW(g.LoadFromBytes(QByteArray("\x89PNG\r\n\x1A\nbroken", 14)), EImageError);
  EXPECT_THROW(g.LoadFromBytes(QByteArray()), EImageError);
  EXPECT_THROW(g.LoadFromBytes(QByteArray("plain text, not a picture")), EImageError);
  EXPECT_EQ(MaxDiff(g.Image(), before), 0);
  EXPECT_EQ(g.TransparentColor(), 0x010203u);
  EXPECT_THROW(g.LoadFromFile("/nonexistent/picture.png"), EImageError);
}

TEST(ImagingFormats, FilesAreWrittenAndRead) {
  QTemporaryDir dir;
  TBitmapGraphic out;
  out.SetImage(Pattern(12, 7));
  out.SaveToFile(dir.filePath("a.bmp"));
  TBitmapGraphic in;
  in.LoadFromFile(dir.filePath("a.bmp"));
  EXPECT_EQ(MaxDiff(in.Image(), out.Image()), 0);
  EXPECT_THROW(out.SaveToFile(dir.filePath("missing/folder/a.bmp")), EImageError);
  TBitmapGraphic empty;
  EXPECT_THROW(empty.SaveToBytes(), EImageError);
}

// Every way a picture reaches a file (encoded whole, streamed while encoding, its own bytes
// written back) leaves the earlier file as it was when the disc fills up at the last write,
// and says why. The pictures are small enough to fit the file layer's own write buffer.
TEST(ImagingFormats, AFailedWriteKeepsTheEarlierFile) {
  TBitmapGraphic bmp;
  bmp.SetImage(Pattern(40, 30));
  TPngGraphic png;
  png.SetImage(Pattern(40, 30));
  TJpegGraphic kept;  // unmodified: writes back the bytes it was read from
  {
    TJpegGraphic made;
    made.SetImage(Smooth(40, 30));
    kept.LoadFromBytes(made.SaveToBytes());
  }
  const struct {
    const char* what;
    const TDibGraphic* picture;
  } cases[] = {{"bmp", &bmp}, {"png streamed", &png}, {"kept jpeg bytes", &kept}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("picture");
    const QByteArray before("the earlier picture");
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(before);
    }
    const qsizetype size = c.picture->SaveToBytes().size();
    ASSERT_GT(size, 200);
    std::string message;
    {
      testsupport::FileSizeLimit limit(size / 2);
      ASSERT_TRUE(limit.Active());
      try {
        c.picture->SaveToFile(path);
      } catch (const EImageError& e) {
        message = e.what();
      }
    }
    EXPECT_NE(message.find(strerror(EFBIG)), std::string::npos) << message;
    EXPECT_EQ(testsupport::ReadFileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"picture"});
  }
}

TEST(ImagingFormats, NewImageAndFillUseTheBrushColour) {
  TBitmapGraphic g;
  g.SetBrushColor(0x336699);
  g.NewImage(3, 2);
  EXPECT_EQ(g.PixelRgb(2, 1), 0x336699u);
  g.Fill(0xFF0000);
  EXPECT_EQ(g.BrushColor(), 0xFF0000u);
  EXPECT_EQ(g.ScanLine(0)[2], 0xFF);  // rows are blue, green, red
  EXPECT_EQ(g.ScanLine(0)[0], 0x00);
  EXPECT_EQ(g.ScanLine(2), nullptr);
  EXPECT_THROW(g.NewImage(30001, 1), EImageError);
  EXPECT_THROW(g.NewImage(20000, 20000), EImageError);
  EXPECT_THROW(g.NewImage(0, 5), EImageError);
  EXPECT_EQ(g.Width(), 3);
}

TEST(ImagingFormats, PngAlphaAndDepthsBecomeOpaque24Bit) {
  // Written by Qt's PNG writer: alpha is composed onto white; grey and 16-bit pictures become
  // ordinary 24-bit colours.
  struct Case { QImage image; uint32_t want; } cases[] = {
      {QImage(3, 2, QImage::Format_ARGB32), 0xFF7F7F},  // red at half alpha on white
      {QImage(3, 2, QImage::Format_Grayscale8), 0x404040},
      {QImage(3, 2, QImage::Format_Grayscale16), 0x808080},
      {QImage(3, 2, QImage::Format_RGBA64), 0x102030},
      {QImage(3, 2, QImage::Format_Mono), 0x000000},
  };
  cases[0].image.fill(QColor(255, 0, 0, 128));
  cases[1].image.fill(QColor(0x40, 0x40, 0x40));
  cases[2].image.fill(QColor(0x80, 0x80, 0x80));
  cases[3].image.fill(QColor(0x10, 0x20, 0x30));
  cases[4].image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  cases[4].image.fill(0);
  for (const Case& c : cases) {
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&buf, "png").write(c.image));
    TPngGraphic g;
    g.LoadFromBytes(png);
    EXPECT_FALSE(g.Transparent());
    EXPECT_NEAR(int(g.PixelRgb(2, 1) >> 16), int(c.want >> 16), 1) << c.image.format();
    EXPECT_NEAR(int((g.PixelRgb(2, 1) >> 8) & 0xFF), int((c.want >> 8) & 0xFF), 1);
    EXPECT_NEAR(int(g.PixelRgb(2, 1) & 0xFF), int(c.want & 0xFF), 1);
  }
}

namespace {

// A 4 x 4 CMYK JPEG in the inverted form print software writes (with an Adobe marker).
QByteArray CmykJpeg(const uint8_t cmyk[4]) {
  jpeg_compress_struct co;
  jpeg_error_mgr err;
  co.err = jpeg_std_error(&err);
  jpeg_create_compress(&co);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&co, &out, &size);
  co.image_width = 4;
  co.image_height = 4;
  co.input_components = 4;
  co.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&co);
  jpeg_set_quality(&co, 95, TRUE);
  jpeg_start_compress(&co, TRUE);
  uint8_t row[16];
  for (int x = 0; x < 4; ++x)
    for (int c = 0; c < 4; ++c) row[4 * x + c] = uint8_t(255 - cmyk[c]);
  while (co.next_scanline < 4) {
    JSAMPROW r = row;
    jpeg_write_scanlines(&co, &r, 1);
  }
  jpeg_finish_compress(&co);
  jpeg_destroy_compress(&co);
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  free(out);
  return bytes;
}

}  // namespace

TEST(ImagingFormats, CmykJpegBecomesRgb) {
  struct Case { uint8_t cmyk[4]; uint32_t rgb; } cases[] = {
      {{0, 255, 255, 0}, 0xFF0000}, {{255, 0, 255, 0}, 0x00FF00}, {{0, 0, 0, 255}, 0x000000},
      {{0, 0, 0, 0}, 0xFFFFFF},     {{0, 0, 0, 128}, 0x7F7F7F}};
  for (const Case& c : cases) {
    TJpegGraphic g;
    g.LoadFromBytes(CmykJpeg(c.cmyk));
    const uint32_t got = g.PixelRgb(1, 1);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.rgb >> shift) & 0xFF), 6) << std::hex << c.rgb;
  }
}

namespace {

// Pixels of a JPEG decoded by the library itself (accurate transform, BGR rows packed).
std::vector<uint8_t> LibraryDecode(const QByteArray& bytes, int* w, int* h) {
  jpeg_decompress_struct ci;
  jpeg_error_mgr err;
  ci.err = jpeg_std_error(&err);
  jpeg_create_decompress(&ci);
  jpeg_mem_src(&ci, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&ci, TRUE);
  ci.out_color_space = JCS_EXT_BGR;
  ci.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&ci);
  *w = int(ci.output_width);
  *h = int(ci.output_height);
  std::vector<uint8_t> px(size_t(*w) * 3 * size_t(*h));
  while (ci.output_scanline < ci.output_height) {
    JSAMPROW row = px.data() + size_t(ci.output_scanline) * size_t(*w) * 3;
    jpeg_read_scanlines(&ci, &row, 1);
  }
  jpeg_finish_decompress(&ci);
  jpeg_destroy_decompress(&ci);
  return px;
}

}  // namespace

// Large pictures are decoded into memory of their own (in large pages where the system has
// them): the pixels are exactly the library's, at every size, and the picture behaves as any
// other: copies share it until one is changed, and it outlives the picture it was loaded into.
TEST(ImagingFormats, JpegDecodesTheLibrarysPixelsIntoAPictureOfItsOwn) {
  for (QSize size : {QSize(97, 61), QSize(2111, 1503), QSize(4001, 3)}) {
    SCOPED_TRACE(size.width());
    TJpegGraphic src;
    src.SetImage(Smooth(size.width(), size.height()));
    const QByteArray bytes = src.SaveToBytes();
    int w = 0, h = 0;
    const std::vector<uint8_t> want = LibraryDecode(bytes, &w, &h);
    ASSERT_EQ(w, size.width());
    ASSERT_EQ(h, size.height());
    auto g = std::make_unique<TJpegGraphic>();
    g->LoadFromBytes(bytes);
    ASSERT_EQ(g->Width(), w);
    ASSERT_EQ(g->Height(), h);
    EXPECT_EQ(g->Image().bytesPerLine(), QImage(w, 1, QImage::Format_BGR888).bytesPerLine());
    int differing = 0;
    for (int y = 0; y < h; ++y)
      if (std::memcmp(g->ScanLine(y), want.data() + size_t(y) * size_t(w) * 3, size_t(w) * 3) != 0)
        ++differing;
    EXPECT_EQ(differing, 0);
    // A copy shares the pixels until it is changed; then only the copy changes.
    TJpegGraphic copy;
    copy.Assign(*g);
    const uint32_t before = g->PixelRgb(w - 1, h - 1);
    copy.ScanLine(h - 1)[3 * (w - 1)] ^= 0xFF;
    EXPECT_EQ(g->PixelRgb(w - 1, h - 1), before);
    EXPECT_NE(copy.PixelRgb(w - 1, h - 1), before);
    // A file cut short fails and leaves the picture as it was.
    TJpegGraphic cut;
    cut.SetImage(Solid(2, 2, 0x123456));
    EXPECT_THROW(cut.LoadFromBytes(bytes.left(bytes.size() / 2)), EImageError);
    EXPECT_EQ(cut.Width(), 2);
    // The pixels outlive the picture they were loaded into.
    QImage kept = g->Image();
    g.reset();
    EXPECT_EQ(std::memcmp(kept.constScanLine(h / 2), want.data() + size_t(h / 2) * size_t(w) * 3,
                          size_t(w) * 3), 0);
  }
}
