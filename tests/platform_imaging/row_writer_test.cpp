// Pictures written from bands of rows: the PNG file made in slabs is the file made from the
// whole picture, JPEG and the collected formats read back as written, a writer dropped before
// Commit leaves the file as it was, and the banded enlargement matches the whole one.
#include "imaging_test_util.h"
#include "platform/imaging/band_buffer.h"
#include "platform/imaging/codecs.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/row_picture_writer.h"
#include "platform/imaging/transforms.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace imaging;
using namespace imgtest;

namespace {

QImage Rows(const QImage& image, int y0, int y1) { return image.copy(0, y0, image.width(), y1 - y0); }

int MaxDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uint8_t* p = a.constScanLine(y);
    const uint8_t* q = b.constScanLine(y);
    for (int i = 0; i < a.width() * 3; ++i) worst = std::max(worst, std::abs(p[i] - q[i]));
  }
  return worst;
}

}  // namespace

// Slabs of every size, each with the context rows the encoder asks for: a file that Qt's own
// reader decodes to the picture. Wide rows make several bands per slab and a context of two
// rows; one-row slabs filter every row against the previous slab's last row.
TEST(PngStream, SlabsMakeThePicture) {
  for (int width : {37, 20000}) {
    const QImage image = Pattern(width, width > 1000 ? 120 : 300);
    for (int slabRows : {1, 7, 64, 1000}) {
      SCOPED_TRACE(testing::Message() << width << " " << slabRows);
      QByteArray streamed, apart;
      codec::PngStreamEncoder enc(image.width(), image.height(), 2, 300, 300, false, 0,
                                  [&](const char* d, qsizetype n) { streamed.append(d, n); });
      // The same slabs with the rows before them in a picture of their own.
      codec::PngStreamEncoder encApart(image.width(), image.height(), 2, 300, 300, false, 0,
                                       [&](const char* d, qsizetype n) { apart.append(d, n); });
      const int context = codec::PngStreamEncoder::ContextRows(width);
      for (int y = 0; y < image.height(); y += slabRows) {
        const int before = std::min(y, context);
        const int end = std::min(image.height(), y + slabRows);
        enc.Write(Rows(image, y - before, end), before);
        encApart.Write(before > 0 ? Rows(image, y - before, y) : QImage(), Rows(image, y, end));
      }
      enc.Finish();
      encApart.Finish();
      EXPECT_EQ(apart, streamed);
      QImage read;
      ASSERT_TRUE(read.loadFromData(streamed, "PNG"));
      EXPECT_EQ(MaxDifference(read.convertToFormat(QImage::Format_BGR888), image), 0);
      EXPECT_EQ(read.dotsPerMeterX(), 11811);
    }
  }
}

TEST(PngStream, MissingOrExtraRowsAreErrors) {
  const QImage image = Pattern(40, 20);
  QByteArray out;
  auto sink = [&](const char* d, qsizetype n) { out.append(d, n); };
  codec::PngStreamEncoder short_(40, 20, 2, 96, 96, false, 0, sink);
  short_.Write(Rows(image, 0, 10), 0);
  EXPECT_THROW(short_.Finish(), EImageError);
  codec::PngStreamEncoder extra(40, 20, 2, 96, 96, false, 0, sink);
  EXPECT_THROW(extra.Write(Pattern(40, 21), 0), EImageError);
  // A slab without the rows before it that the coder needs.
  codec::PngStreamEncoder noContext(40, 20, 2, 96, 96, false, 0, sink);
  noContext.Write(Rows(image, 0, 10), 0);
  EXPECT_THROW(noContext.Write(Rows(image, 10, 20), 0), EImageError);
}

// Each format through the row writer, in uneven bands: the picture and its resolution.
TEST(RowPictureWriter, FormatsReadBack) {
  QTemporaryDir dir;
  const QImage image = Smooth(301, 203);
  struct Case {
    const char* name;
    int format;
    int tolerance;
  };
  const Case cases[] = {{"a.png", kFormatPng, 0},   {"a.jpg", kFormatJpeg, 12},
                        {"a.bmp", kFormatBitmap, 0}, {"a.tif", kFormatTiff, 0},
                        {"a.pcx", kFormatPcx, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = dir.filePath(QLatin1String(c.name));
    TRowPictureWriter writer(file, c.format, image.width(), image.height(), 1200);
    for (int y = 0; y < image.height(); y += 50)
      writer.Write(Rows(image, y, std::min(image.height(), y + 50)));
    writer.Commit();
    TDibGraphic read;
    read.LoadFromFile(file);
    EXPECT_LE(MaxDifference(read.Image(), image), c.tolerance);
    EXPECT_NEAR(read.XDotsPerInch(), 1200, 0.05);
    EXPECT_NEAR(read.YDotsPerInch(), 1200, 0.05);
  }
}

// A PNG file written through the row writer in bands of any height, fewer rows than the coder
// takes from before a band or more, holds the picture (the rows before each band are kept by
// the writer, not sent again).
TEST(RowPictureWriter, PngBandsOfAnyHeightHoldThePicture) {
  QTemporaryDir dir;
  const QImage image = Pattern(301, 203);
  ASSERT_EQ(codec::PngStreamEncoder::ContextRows(301), 38);
  for (int bandRows : {1, 7, 37, 38, 39, 100, 203}) {
    SCOPED_TRACE(bandRows);
    const QString file = dir.filePath(QStringLiteral("b%1.png").arg(bandRows));
    TRowPictureWriter writer(file, kFormatPng, image.width(), image.height(), 600);
    for (int y = 0; y < image.height(); y += bandRows)
      writer.Write(Rows(image, y, std::min(image.height(), y + bandRows)));
    writer.Commit();
    QImage read;
    ASSERT_TRUE(read.load(file, "PNG"));
    EXPECT_EQ(MaxDifference(read.convertToFormat(QImage::Format_BGR888), image), 0);
  }
}

TEST(RowPictureWriter, TiffPagesAppend) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("p.tif"));
  for (int page = 0; page < 3; ++page) {
    TRowPictureWriter writer(file, kFormatTiff, 30, 20, 300, page > 0);
    writer.Write(Solid(30, 20, 0x102030u * uint32_t(page + 1)));
    writer.Commit();
  }
  EXPECT_EQ(TTiffGraphic::PageCount(ReadFileCapped(file)), 3);
}

// An existing file stays as it was when the writer is dropped before Commit (a failed or
// cancelled export), and when rows are missing at Commit.
TEST(RowPictureWriter, NothingReplacedBeforeCommit) {
  QTemporaryDir dir;
  for (int format : {kFormatPng, kFormatJpeg, kFormatBitmap}) {
    SCOPED_TRACE(format);
    const QString file = dir.filePath(QStringLiteral("keep%1").arg(format));
    {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("old");
    }
    {
      TRowPictureWriter writer(file, format, 64, 64, 96);
      writer.Write(Pattern(64, 32));
    }
    {
      TRowPictureWriter writer(file, format, 64, 64, 96);
      writer.Write(Pattern(64, 32));
      EXPECT_THROW(writer.Commit(), EImageError);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
  }
}

// The banded enlargement: bands of any height join into the picture the whole enlargement
// makes (the passes may run in the other order: within one level), and nearest-pixel bands are
// exact.
TEST(ResizeBands, JoinsIntoTheWholeEnlargement) {
  const QImage source = Smooth(97, 61);
  for (bool overlap : {false, true})
  for (bool interpolate : {true, false}) {
    for (int bandRows : {1, 13, 500}) {
      SCOPED_TRACE(testing::Message() << interpolate << " " << bandRows << " " << overlap);
      const TResizeTransform t(388, 244, interpolate, kFilterLanczos3);
      QImage joined(388, 244, QImage::Format_BGR888);
      int y = 0;
      t.ResizeBands(source, [&](const QImage& band) {
        ASSERT_EQ(band.width(), 388);
        ASSERT_LE(y + band.height(), 244);
        for (int r = 0; r < band.height(); ++r)
          std::memcpy(joined.scanLine(y + r), band.constScanLine(r), 388 * 3);
        y += band.height();
      }, bandRows, overlap);
      EXPECT_EQ(y, 244);
      EXPECT_LE(MaxDifference(joined, t.Resize(source)), interpolate ? 1 : 0);
    }
  }
}

// With WholeOrder the bands take the passes in Resize's order, so that they join into Resize's
// picture to the bit: reductions (the widening pass first), enlargements, one side only.
TEST(ResizeBands, InTheWholeOrderTheBandsAreTheWholeResizeExactly) {
  struct Case {
    int sw, sh, w, h;
  };
  for (const Case c : {Case{300, 300, 290, 290}, Case{301, 257, 97, 200}, Case{97, 61, 388, 244},
                       Case{120, 90, 120, 31}, Case{90, 120, 31, 120}}) {
    const QImage source = Smooth(c.sw, c.sh);
    for (bool overlap : {false, true})
      for (int bandRows : {1, 7, 64, 1000}) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h
                                        << " rows " << bandRows << " overlap " << overlap);
        TResizeTransform t(c.w, c.h, true, kFilterLanczos3);
        t.WholeOrder = true;
        QImage joined(c.w, c.h, QImage::Format_BGR888);
        int y = 0;
        t.ResizeBands(source, [&](const QImage& band) {
          ASSERT_EQ(band.width(), c.w);
          ASSERT_LE(y + band.height(), c.h);
          for (int r = 0; r < band.height(); ++r)
            std::memcpy(joined.scanLine(y + r), band.constScanLine(r), size_t(c.w) * 3);
          y += band.height();
        }, bandRows, overlap);
        EXPECT_EQ(y, c.h);
        EXPECT_EQ(MaxDifference(joined, t.Resize(source)), 0);
      }
  }
}

// A source handed over in bands gives the bands of the whole source to the bit, and is asked
// for its rows top to bottom (never for rows above the last band's first), a few filter
// reaches at a time rather than whole: enlargements, reductions, one side only, the nearest
// pixel, both orders of the passes.
TEST(ResizeBands, ASourceInBandsGivesTheWholeSourcesBands) {
  struct Case {
    int sw, sh, w, h;
    bool interpolate, wholeOrder;
  };
  for (const Case c : {Case{97, 161, 388, 644, true, false}, Case{301, 257, 97, 200, true, true},
                       Case{301, 257, 97, 100, true, false}, Case{120, 90, 120, 331, true, false},
                       Case{90, 120, 331, 120, true, false}, Case{97, 161, 388, 644, false, false}}) {
    const QImage source = Smooth(c.sw, c.sh);
    for (bool overlap : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h
                                      << " interpolate " << c.interpolate << " overlap " << overlap);
      TResizeTransform t(c.w, c.h, c.interpolate, kFilterLanczos3);
      t.WholeOrder = c.wholeOrder;
      std::vector<QImage> whole, banded;
      t.ResizeBands(source, [&](const QImage& band) { whole.push_back(band); }, 16, overlap);
      int lastLo = 0, biggest = 0;
      t.ResizeBands(
          c.sw, c.sh,
          [&](int lo, int hi) {
            EXPECT_GE(lo, lastLo);
            EXPECT_LE(hi, c.sh);
            lastLo = lo;
            biggest = std::max(biggest, hi - lo);
            return source.copy(0, lo, c.sw, hi - lo);
          },
          [&](const QImage& band) { banded.push_back(band); }, 16, overlap);
      ASSERT_EQ(banded.size(), whole.size());
      for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(banded[i], whole[i]) << "band " << i;
      // The band's own source rows and the filter's reach above and below them.
      EXPECT_LE(biggest, c.sh * 16 / c.h + 10 * std::max(1, (c.sh + c.h - 1) / c.h));
    }
  }
  // Rows that do not fit are refused.
  const TResizeTransform t(40, 40);
  EXPECT_THROW(t.ResizeBands(20, 20, [](int lo, int hi) { return Smooth(20, hi - lo + 1); },
                             [](const QImage&) {}),
               EImageError);
}

// Band after band, the row resizer gives ResizeRows's rows to the bit, whatever the bands'
// heights and order (a job that starts again at the top, a band asked twice), and a band the
// caller still holds keeps its pixels while later bands are made: enlargements (the widened
// rows one band shares with the next taken again), reductions, one side only, the picture's
// own size, the nearest pixel.
TEST(RowResizer, BandsAreTheResizedRowsAndHeldBandsKeepTheirs) {
  struct Case {
    int sw, sh, w, h;
    bool interpolate;
  };
  const std::vector<std::vector<int>> orders = {
      {0, 1, 8, 15, 79, 80, 200, 244},  // bands of growing heights down to the bottom
      {0, 37, 74, 111, 148, 185, 222, 244},
      {0, 13, 26, 0, 40, 40, 90, 244},  // again from the top, and an empty band
  };
  for (const Case c : {Case{97, 61, 388, 244, true}, Case{301, 257, 97, 244, true},
                       Case{120, 244, 331, 244, true}, Case{388, 61, 388, 244, true},
                       Case{301, 500, 97, 244, true}, Case{97, 61, 388, 244, false}}) {
    const QImage source = Pattern(c.sw, c.sh);
    TResizeTransform t(c.w, c.h, c.interpolate, kFilterLanczos3);
    t.WholeOrder = true;
    for (size_t o = 0; o < orders.size(); ++o)
      for (bool hold : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h
                                        << " interpolate " << c.interpolate << " order " << o
                                        << " hold " << hold);
        TRowResizer resizer(t, source);
        std::vector<std::pair<int, QImage>> held;
        const std::vector<int>& tops = orders[o];
        for (size_t i = 0; i + 1 < tops.size(); ++i) {
          if (tops[i + 1] <= tops[i]) continue;
          const QImage rows = resizer.Rows(tops[i], tops[i + 1]);
          const QImage expected = t.ResizeRows(source, tops[i], tops[i + 1]);
          ASSERT_EQ(rows.size(), expected.size()) << "band at " << tops[i];
          EXPECT_EQ(MaxDifference(rows, expected), 0) << "band at " << tops[i];
          if (hold) held.emplace_back(tops[i], rows);
        }
        for (const auto& [top, rows] : held)
          EXPECT_EQ(MaxDifference(rows, t.ResizeRows(source, top, top + rows.height())), 0)
              << "held band at " << top;
      }
  }
}

// The band memory: a picture taken from it and still held is never written over by the next
// one; once it is gone the next picture lies in the same memory, whatever its height up to
// the largest taken.
TEST(BandBuffer, APictureStillHeldIsNeverWrittenOver) {
  TBandBuffer buffer;
  QImage first = buffer.Take(50, 20, QImage::Format_RGB32);
  first.fill(qRgb(10, 20, 30));
  const uchar* memory = first.constBits();
  QImage second = buffer.Take(50, 20, QImage::Format_RGB32);
  EXPECT_NE(second.constBits(), memory);
  second.fill(qRgb(200, 100, 0));
  EXPECT_EQ(first.pixel(49, 19), qRgb(10, 20, 30));
  EXPECT_EQ(first.constBits(), memory);  // written through without a copy of its own
  first = QImage();
  second = QImage();
  // The second picture's memory is now the buffer's; a shorter band lies in it.
  QImage third = buffer.Take(50, 20, QImage::Format_RGB32);
  const uchar* reused = third.constBits();
  third = QImage();
  QImage shorter = buffer.Take(50, 7, QImage::Format_RGB32);
  EXPECT_EQ(shorter.constBits(), reused);
  EXPECT_EQ(shorter.size(), QSize(50, 7));
  // Another width or format, or more rows, is memory of its own.
  shorter = QImage();
  const QImage taller = buffer.Take(50, 21, QImage::Format_RGB32);
  EXPECT_EQ(taller.size(), QSize(50, 21));
  EXPECT_THROW(buffer.Take(0, 5, QImage::Format_RGB32), EImageError);
}

// A sink that ends the work stops it at that band, also while the next band is being made.
TEST(ResizeBands, ASinkThatThrowsStopsTheWork) {
  const QImage source = Smooth(97, 61);
  const TResizeTransform t(388, 244, true, kFilterLanczos3);
  for (bool overlap : {false, true}) {
    int bands = 0;
    struct Stop {};
    EXPECT_THROW(t.ResizeBands(source, [&](const QImage&) { if (++bands == 2) throw Stop(); }, 13,
                               overlap),
                 Stop);
    EXPECT_EQ(bands, 2) << overlap;
  }
}

// Streamed files are never whole in memory, so the pixel limit does not hold them back (a DVD
// box at 2400 dots per inch has about 460 million pixels); formats written whole keep it.
TEST(RowPictureWriter, PixelLimitHoldsOnlyWholePictures) {
  struct Restore {
    ~Restore() { SetPixelLimit(0); }
  } restore;
  SetPixelLimit(100000);  // bands and slabs below it, the whole pictures above
  QTemporaryDir dir;
  const QImage image = Smooth(4000, 40);  // 160,000 pixels
  for (int format : {kFormatPng, kFormatJpeg}) {
    SCOPED_TRACE(format);
    const QString file = dir.filePath(QStringLiteral("big%1").arg(format));
    TRowPictureWriter writer(file, format, 4000, 40, 2400);
    for (int y = 0; y < 40; y += 8) writer.Write(Rows(image, y, y + 8));
    writer.Commit();
    TDibGraphic read;
    SetPixelLimit(0);
    read.LoadFromFile(file);
    SetPixelLimit(100000);
    EXPECT_EQ(read.Width(), 4000);
    EXPECT_EQ(read.Height(), 40);
  }
  EXPECT_THROW(TRowPictureWriter(dir.filePath(QStringLiteral("big.bmp")), kFormatBitmap, 4000, 40, 96),
               EImageError);
  std::vector<int> bands;
  TResizeTransform(8000, 80).ResizeBands(image, [&](const QImage& band) { bands.push_back(band.height()); }, 8);
  EXPECT_EQ(bands, std::vector<int>(10, 8));
}
