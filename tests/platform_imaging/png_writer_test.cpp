// The PNG writer: adaptive row filters (Average among them), the zlib header's level, and a
// file streamed to disk that is the same as the bytes made in memory.
#include "imaging_test_util.h"
#include "platform/imaging/dib_graphic.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

using namespace imaging;
using namespace imgtest;

namespace {

struct Chunk {
  std::string type;
  QByteArray data;
};

uint32_t Be32(const char* p) {
  const auto* u = reinterpret_cast<const uint8_t*>(p);
  return uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | u[3];
}

// The chunks of a PNG file, each checked against its CRC; empty when the file is malformed.
std::vector<Chunk> Chunks(const QByteArray& png) {
  std::vector<Chunk> out;
  if (!png.startsWith("\x89PNG\r\n\x1A\n")) return {};
  qsizetype at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t len = Be32(png.constData() + at);
    if (len > uint32_t(png.size() - at - 12)) return {};
    const char* type = png.constData() + at + 4;
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(type), len + 4));
    if (crc != Be32(type + 4 + len)) return {};
    out.push_back({std::string(type, 4), QByteArray(type + 4, len)});
    at += 12 + len;
  }
  return at == png.size() ? out : std::vector<Chunk>{};
}

QByteArray ZlibStream(const std::vector<Chunk>& chunks) {
  QByteArray z;
  for (const Chunk& c : chunks)
    if (c.type == "IDAT") z.append(c.data);
  return z;
}

QByteArray Inflate(const QByteArray& z, size_t expected) {
  QByteArray out(qsizetype(expected), '\0');
  uLongf len = uLongf(expected);
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                 reinterpret_cast<const Bytef*>(z.constData()), uLong(z.size())) != Z_OK ||
      len != expected)
    return {};
  return out;
}

// Decoded by Qt's own PNG reader, independent of this layer's.
QImage ReadByQt(const QByteArray& png) {
  return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_BGR888);
}

}  // namespace

TEST(ImagingPngWriter, ZlibHeaderStatesTheLevelUsed) {
  // zlib's level classes: 0-1 fastest, 2-5 fast, 6 default, 7-9 best.
  const int expected[10] = {0, 0, 1, 1, 1, 1, 2, 3, 3, 3};
  const QImage pic = Pattern(53, 41);
  for (int level = 0; level <= 9; ++level) {
    SCOPED_TRACE(level);
    TPngGraphic g;
    g.SetImage(pic);
    g.SetCompressionLevel(level);
    const QByteArray png = g.SaveToBytes();
    const QByteArray z = ZlibStream(Chunks(png));
    ASSERT_GE(z.size(), 6);
    const unsigned cmf = uint8_t(z[0]), flg = uint8_t(z[1]);
    EXPECT_EQ(cmf, 0x78u);
    EXPECT_EQ((cmf * 256 + flg) % 31, 0u);
    EXPECT_EQ(flg >> 6, unsigned(expected[level]));
    EXPECT_EQ(MaxDiff(ReadByQt(png), pic), 0);
  }
}

TEST(ImagingPngWriter, EachRowTakesTheFilterThatFitsItBest) {
  // Rows built so that one filter leaves (almost) nothing: each pixel the mean of its left and
  // upper neighbours (Average), a copy of the row above (Up), the left pixel plus a step that
  // changes from row to row (Sub).
  const int w = 64, h = 60;
  QImage pic(w, h, QImage::Format_BGR888);
  uint32_t seed = 7;
  auto noise = [&] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 24); };
  for (int x = 0; x < w * 3; ++x) pic.scanLine(0)[x] = noise();
  for (int y = 1; y < h; ++y) {
    uint8_t* row = pic.scanLine(y);
    const uint8_t* up = pic.constScanLine(y - 1);
    const int kind = (y / 20) % 3;  // 0 Average, 1 Up, 2 Sub
    for (int i = 0; i < w * 3; ++i) {
      const int left = i >= 3 ? row[i - 3] : 0;
      if (kind == 0) row[i] = i < 3 ? noise() : uint8_t((left + up[i]) >> 1);
      else if (kind == 1) row[i] = up[i];
      else row[i] = i < 3 ? noise() : uint8_t(left + 2 + y % 5);
    }
  }
  TPngGraphic g;
  g.SetImage(pic);
  const QByteArray png = g.SaveToBytes();
  const size_t stride = size_t(w) * 3 + 1;
  const QByteArray raw = Inflate(ZlibStream(Chunks(png)), stride * h);
  ASSERT_EQ(size_t(raw.size()), stride * h);
  int filters[3][5] = {};
  for (int y = 1; y < h; ++y) {
    const int f = uint8_t(raw[qsizetype(stride) * y]);
    ASSERT_LE(f, 4);
    ++filters[(y / 20) % 3][f];
  }
  // Stored colours are RGB, not BGR, but each channel follows the same rule.
  EXPECT_GE(filters[0][3], 17) << "Average";
  EXPECT_EQ(filters[1][2], 20) << "Up";
  EXPECT_GE(filters[2][1], 15) << "Sub";
  EXPECT_EQ(MaxDiff(ReadByQt(png), pic), 0);
}

TEST(ImagingPngWriter, LargePictureIsStreamedToTheFileAsItIsMadeInMemory) {
  // Large enough for many bands, several workers and IDAT chunks of 1 MB.
  const int w = 1500, h = 1100;
  QImage pic(w, h, QImage::Format_BGR888);
  uint32_t seed = 99;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = pic.scanLine(y);
    for (int i = 0; i < w * 3; ++i) {
      seed = seed * 1664525u + 1013904223u;
      row[i] = uint8_t(((i / 3 + y) & 0xFF) / 2 + ((seed >> 24) & 63));
    }
  }
  QTemporaryDir dir;
  for (int level : {0, 1, 6, 9}) {
    SCOPED_TRACE(level);
    TPngGraphic g;
    g.SetImage(pic);
    g.SetDotsPerInch(300, 300);
    g.SetTransparentColor(0x102030);
    g.SetCompressionLevel(level);
    const QByteArray bytes = g.SaveToBytes();
    const QString path = dir.filePath(QStringLiteral("big.png"));
    g.SaveToFile(path);
    EXPECT_EQ(ReadFileCapped(path), bytes);
    const std::vector<Chunk> chunks = Chunks(bytes);
    ASSERT_FALSE(chunks.empty());
    int idats = 0;
    for (const Chunk& c : chunks) idats += c.type == "IDAT";
    EXPECT_GT(idats, 1);
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_EQ(MaxDiff(ReadByQt(bytes), pic), 0);
    TBitmapGraphic back;
    back.LoadFromBytes(bytes);
    EXPECT_EQ(MaxDiff(back.Image(), pic), 0);
    EXPECT_EQ(back.TransparentColor(), 0x102030u);
  }
  // A file that cannot be written fails with an error and leaves nothing behind.
  TPngGraphic g;
  g.SetImage(pic);
  const QString bad = dir.filePath(QStringLiteral("missing/folder/x.png"));
  EXPECT_THROW(g.SaveToFile(bad), EImageError);
  EXPECT_FALSE(QFile::exists(bad));
}

TEST(ImagingPngWriter, BandsSeeTheRowsBeforeThemAsOneStreamWould) {
  // Eight rows of noise repeated down a picture of several bands: one zlib stream stores the
  // noise once and then only references to it. Bands that started without the rows before
  // them would each store the noise again (about 24 KB a band).
  const int w = 1000, h = 2000;
  QImage pic(w, h, QImage::Format_BGR888);
  uint32_t seed = 5;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = pic.scanLine(y);
    if (y < 8) {
      for (int i = 0; i < w * 3; ++i) row[i] = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    } else {
      std::memcpy(row, pic.constScanLine(y - 8), size_t(w) * 3);
    }
  }
  const size_t stride = size_t(w) * 3 + 1;
  for (int level : {2, 6}) {
    SCOPED_TRACE(level);
    TPngGraphic g;
    g.SetImage(pic);
    g.SetCompressionLevel(level);
    const QByteArray png = g.SaveToBytes();
    EXPECT_EQ(MaxDiff(ReadByQt(png), pic), 0);
    // The same filtered rows deflated as one stream.
    const QByteArray z = ZlibStream(Chunks(png));
    const QByteArray raw = Inflate(z, stride * h);
    ASSERT_EQ(size_t(raw.size()), stride * h);
    std::vector<Bytef> one(compressBound(uLong(raw.size())));
    uLongf oneSize = uLongf(one.size());
    ASSERT_EQ(compress2(one.data(), &oneSize, reinterpret_cast<const Bytef*>(raw.constData()),
                        uLong(raw.size()), level),
              Z_OK);
    EXPECT_LT(double(z.size()), 1.1 * double(oneSize));
  }
}
