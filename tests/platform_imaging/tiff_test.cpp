// TIFF files written here with libtiff: damaged compressed strips fail with an error instead
// of showing blank or garbled rows, and 16-bit CMYK is read.
#include "imaging_test_util.h"
#include "platform/imaging/dib_graphic.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <tiffio.h>
#include <vector>

using namespace imaging;
using namespace imgtest;

namespace {

struct TiffLayout {
  uint16_t compression = COMPRESSION_NONE;
  uint16_t photometric = PHOTOMETRIC_RGB;
  uint16_t bitsPerSample = 8;
  uint16_t samplesPerPixel = 3;
  bool planar = false;   // one plane per sample
  uint32_t tile = 0;     // tile side; 0: strips
  uint32_t rowsPerStrip = 0;  // 0: one strip
};

// Writes a w x h picture whose sample s of pixel (x, y) is sample(x, y, s) (bits per sample
// 1, 8 or 16; 1-bit samples are packed by the caller's 0/1 values).
QByteArray WriteTiff(const QString& path, int w, int h, const TiffLayout& l,
                     const std::function<unsigned(int, int, int)>& sample) {
  TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
  if (!tif) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bitsPerSample);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samplesPerPixel);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  if (l.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
  const int planes = l.planar ? l.samplesPerPixel : 1;
  const int perPixel = l.planar ? 1 : l.samplesPerPixel;
  auto pack = [&](int x0, int y0, int cw, int ch, int plane, std::vector<uint8_t>& out) {
    const size_t rowBytes = (size_t(cw) * perPixel * l.bitsPerSample + 7) / 8;
    out.assign(rowBytes * size_t(ch), 0);
    for (int y = 0; y < ch; ++y) {
      uint8_t* row = out.data() + rowBytes * size_t(y);
      for (int x = 0; x < cw; ++x) {
        for (int k = 0; k < perPixel; ++k) {
          const int s = l.planar ? plane : k;
          const unsigned v = (x0 + x < w && y0 + y < h) ? sample(x0 + x, y0 + y, s) : 0;
          const size_t i = size_t(x) * perPixel + size_t(k);
          if (l.bitsPerSample == 16) {
            const uint16_t v16 = uint16_t(v);
            std::memcpy(row + 2 * i, &v16, 2);  // native order, as libtiff expects
          } else if (l.bitsPerSample == 8) {
            row[i] = uint8_t(v);
          } else if (v) {
            row[i >> 3] |= uint8_t(0x80 >> (i & 7));
          }
        }
      }
    }
  };
  std::vector<uint8_t> buf;
  bool ok = true;
  if (l.tile) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, l.tile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, l.tile);
    for (int p = 0; p < planes; ++p)
      for (int y = 0; y < h; y += int(l.tile))
        for (int x = 0; x < w; x += int(l.tile)) {
          pack(x, y, int(l.tile), int(l.tile), p, buf);
          ok = ok && TIFFWriteEncodedTile(tif, TIFFComputeTile(tif, uint32_t(x), uint32_t(y), 0,
                                                               uint16_t(p)),
                                          buf.data(), tmsize_t(buf.size())) >= 0;
        }
  } else {
    const int rps = l.rowsPerStrip ? int(l.rowsPerStrip) : h;
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(rps));
    for (int p = 0; p < planes; ++p)
      for (int y = 0; y < h; y += rps) {
        pack(0, y, w, std::min(rps, h - y), p, buf);
        ok = ok && TIFFWriteEncodedStrip(tif, TIFFComputeStrip(tif, uint32_t(y), uint16_t(p)),
                                         buf.data(), tmsize_t(buf.size())) >= 0;
      }
  }
  TIFFClose(tif);
  return ok ? ReadFileCapped(path) : QByteArray();
}

// Offset and length of the first strip of the file's first page.
std::pair<uint64_t, uint64_t> FirstStrip(const QString& path) {
  TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "r");
  if (!tif) return {0, 0};
  const uint64_t off = TIFFGetStrileOffset(tif, 0), len = TIFFGetStrileByteCount(tif, 0);
  TIFFClose(tif);
  return {off, len};
}

}  // namespace

TEST(ImagingTiff, DamagedCompressedStripsFailWithAnError) {
  struct Case {
    const char* name;
    uint16_t compression;
    bool bilevel;
  } cases[] = {
      {"lzw", COMPRESSION_LZW, false},
      {"deflate", COMPRESSION_ADOBE_DEFLATE, false},
      {"g4", COMPRESSION_CCITTFAX4, true},
  };
  // Damage: the strip's bytes from a third of the way on overwritten with noise, or from a
  // quarter on lost as zeros (as a file whose end was never written).
  enum Damage { Noise, Zeros };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    for (Damage damage : {Noise, Zeros}) {
      SCOPED_TRACE(std::string(c.name) + (damage == Noise ? " noise" : " zeros"));
      TiffLayout l;
      l.compression = c.compression;
      if (c.bilevel) {
        l.photometric = PHOTOMETRIC_MINISWHITE;
        l.bitsPerSample = 1;
        l.samplesPerPixel = 1;
      }
      const QString path = dir.filePath(QStringLiteral("d.tif"));
      const int w = 96, h = 64;
      const QByteArray good = WriteTiff(path, w, h, l, [&](int x, int y, int s) -> unsigned {
        if (c.bilevel) return ((x / 3 + y / 2 + x * y) % 5) < 2 ? 1 : 0;
        return unsigned((x * 37 + y * 91 + s * 53 + (x * y) % 17) & 0xFF);
      });
      ASSERT_FALSE(good.isEmpty());
      {
        TTiffGraphic intact;  // the undamaged file reads
        ASSERT_NO_THROW(intact.LoadFromBytes(good));
      }
      const auto [off, len] = FirstStrip(path);
      ASSERT_GT(len, 30u);
      ASSERT_LE(off + len, uint64_t(good.size()));
      QByteArray bad = good;
      if (damage == Noise) {
        uint32_t seed = 12345;
        for (uint64_t i = off + len / 3; i < off + len; ++i) {
          seed = seed * 1103515245u + 12345u;
          bad[qsizetype(i)] = char(seed >> 24);
        }
      } else {
        for (uint64_t i = off + len / 4; i < off + len; ++i) bad[qsizetype(i)] = 0;
      }
      TTiffGraphic g;
      g.SetImage(Solid(2, 2, 0x123456));
      try {
        g.LoadFromBytes(bad);
        ADD_FAILURE() << "a damaged strip was read without an error";
      } catch (const EImageError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Damaged TIFF file", 0), 0u) << e.what();
      }
      EXPECT_EQ(g.Width(), 2);  // the picture is left as it was
    }
  }
}

TEST(ImagingTiff, SixteenBitCmykIsRead) {
  struct Case {
    const char* name;
    TiffLayout layout;
  };
  TiffLayout strips;
  strips.photometric = PHOTOMETRIC_SEPARATED;
  strips.bitsPerSample = 16;
  strips.samplesPerPixel = 4;
  strips.compression = COMPRESSION_LZW;
  strips.rowsPerStrip = 8;
  TiffLayout planes = strips;
  planes.planar = true;
  planes.compression = COMPRESSION_NONE;
  TiffLayout tiles = strips;
  tiles.rowsPerStrip = 0;
  tiles.tile = 16;
  tiles.compression = COMPRESSION_ADOBE_DEFLATE;
  const Case cases[] = {{"strips", strips}, {"planes", planes}, {"tiles", tiles}};
  const int w = 40, h = 37;
  auto ink = [](int x, int y, int s) -> unsigned {
    switch (s) {
      case 0: return unsigned(x * 1600 + y * 7);          // cyan
      case 1: return unsigned(y * 1700 + 255);            // magenta
      case 2: return unsigned((x + y) * 800);             // yellow
      default: return unsigned((x * y * 13) % 30000);     // black
    }
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = WriteTiff(dir.filePath(QStringLiteral("cmyk.tif")), w, h, c.layout, ink);
    ASSERT_FALSE(bytes.isEmpty());
    TTiffGraphic g;
    ASSERT_NO_THROW(g.LoadFromBytes(bytes));
    ASSERT_EQ(g.Width(), w);
    ASSERT_EQ(g.Height(), h);
    int worst = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double k = 1.0 - ink(x, y, 3) / 65535.0;
        const int r = int(255.0 * (1.0 - ink(x, y, 0) / 65535.0) * k + 0.5);
        const int gr = int(255.0 * (1.0 - ink(x, y, 1) / 65535.0) * k + 0.5);
        const int b = int(255.0 * (1.0 - ink(x, y, 2) / 65535.0) * k + 0.5);
        const uint32_t got = g.PixelRgb(x, y);
        worst = std::max({worst, std::abs(int(got >> 16) - r), std::abs(int((got >> 8) & 0xFF) - gr),
                          std::abs(int(got & 0xFF) - b)});
      }
    }
    EXPECT_LE(worst, 1);
  }
}
