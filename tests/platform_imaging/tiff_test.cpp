// TIFF files written here with libtiff: damaged compressed strips fail with an error instead
// of showing blank or garbled rows, 16-bit CMYK is read, and alpha of every kind is composed
// onto white once.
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
  uint16_t extraSample = 0;   // kind of the last sample (EXTRASAMPLE_...); 0: no extra sample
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
  if (l.extraSample) {
    const uint16_t kinds[1] = {l.extraSample};
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), kinds);
  }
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

namespace {

// Colour C (0..1) at alpha A (0..1) composed onto white, as an 8-bit value.
int OnWhite(double c, double a) { return int(255.0 * (c * a + 1.0 - a) + 0.5); }

struct AlphaCase {
  const char* name;
  TiffLayout layout;
  int colours;  // 1 grey, 3 RGB, 4 CMYK
};

// Largest channel difference between the picture and the expected colour of each pixel.
int WorstDifference(const TTiffGraphic& g, int w, int h,
                    const std::function<uint32_t(int, int)>& want) {
  int worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t got = g.PixelRgb(x, y), exp = want(x, y);
      for (int shift : {16, 8, 0})
        worst = std::max(worst, std::abs(int((got >> shift) & 0xFF) - int((exp >> shift) & 0xFF)));
    }
  return worst;
}

}  // namespace

// Unassociated alpha (what most programs write) holds colours as they are; associated alpha
// holds them multiplied by alpha. Either way the picture shows the colour composed onto white
// once, for RGB and grey, 8 and 16 bits, samples interleaved or in planes.
TEST(ImagingTiff, AlphaIsComposedOntoWhiteOnce) {
  // The values that gave a quarter too dark a colour: stored 50, 100, 151, 202 at half alpha.
  {
    TiffLayout l;
    l.samplesPerPixel = 4;
    l.extraSample = EXTRASAMPLE_UNASSALPHA;
    QTemporaryDir dir;
    const unsigned stored[4] = {50, 100, 151, 202};
    const QByteArray bytes = WriteTiff(dir.filePath(QStringLiteral("ua.tif")), 4, 1, l,
                                       [&](int x, int, int s) { return s == 3 ? 128u : stored[x]; });
    TTiffGraphic g;
    ASSERT_NO_THROW(g.LoadFromBytes(bytes));
    const uint32_t want[4] = {0x989898, 0xB1B1B1, 0xCBCBCB, 0xE4E4E4};  // 152, 177, 203, 228
    for (int x = 0; x < 4; ++x) EXPECT_EQ(g.PixelRgb(x, 0), want[x]) << x;
  }
  auto layout = [](uint16_t photometric, uint16_t bps, uint16_t spp, uint16_t extra, bool planar) {
    TiffLayout l;
    l.photometric = photometric;
    l.bitsPerSample = bps;
    l.samplesPerPixel = spp;
    l.extraSample = extra;
    l.planar = planar;
    l.rowsPerStrip = 5;
    l.compression = COMPRESSION_LZW;
    return l;
  };
  const AlphaCase cases[] = {
      {"rgb unassociated", layout(PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA, false), 3},
      {"rgb unassociated planes", layout(PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_UNASSALPHA, true), 3},
      {"rgb associated", layout(PHOTOMETRIC_RGB, 8, 4, EXTRASAMPLE_ASSOCALPHA, false), 3},
      {"rgb 16 unassociated", layout(PHOTOMETRIC_RGB, 16, 4, EXTRASAMPLE_UNASSALPHA, false), 3},
      {"rgb 16 associated", layout(PHOTOMETRIC_RGB, 16, 4, EXTRASAMPLE_ASSOCALPHA, false), 3},
      {"grey unassociated", layout(PHOTOMETRIC_MINISBLACK, 8, 2, EXTRASAMPLE_UNASSALPHA, false), 1},
      {"grey associated", layout(PHOTOMETRIC_MINISBLACK, 8, 2, EXTRASAMPLE_ASSOCALPHA, false), 1},
  };
  const int w = 23, h = 17;
  QTemporaryDir dir;
  for (const AlphaCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double full = c.layout.bitsPerSample == 16 ? 65535.0 : 255.0;
    const bool associated = c.layout.extraSample == EXTRASAMPLE_ASSOCALPHA;
    auto alpha = [&](int x, int y) { return double((x * 11 + y * 29) % 256) / 255.0; };
    auto colour = [&](int x, int y, int s) { return double((x * 37 + y * 13 + s * 71) % 256) / 255.0; };
    // Samples as stored: associated alpha multiplies the colour.
    auto sample = [&](int x, int y, int s) -> unsigned {
      const double a = alpha(x, y);
      if (s == c.colours) return unsigned(a * full + 0.5);
      return unsigned((associated ? colour(x, y, s) * a : colour(x, y, s)) * full + 0.5);
    };
    const QByteArray bytes = WriteTiff(dir.filePath(QStringLiteral("a.tif")), w, h, c.layout, sample);
    ASSERT_FALSE(bytes.isEmpty());
    TTiffGraphic g;
    ASSERT_NO_THROW(g.LoadFromBytes(bytes));
    const int worst = WorstDifference(g, w, h, [&](int x, int y) {
      const double a = alpha(x, y);
      uint32_t rgb = 0;
      for (int ch = 0; ch < 3; ++ch) {
        const int s = c.colours == 1 ? 0 : ch;
        rgb = rgb << 8 | uint32_t(OnWhite(colour(x, y, s), a));
      }
      return rgb;
    });
    // 8-bit colours exactly; associated alpha and 16-bit samples within a level (the colour
    // stored multiplied by alpha, or in 16 bits, is itself rounded).
    EXPECT_LE(worst, associated || c.layout.bitsPerSample == 16 ? 1 : 0);
  }
}

// CMYK with alpha, 8 and 16 bits, interleaved or in planes, unassociated or associated: the
// inks turned into RGB, then composed onto white like any other picture with alpha.
TEST(ImagingTiff, CmykAlphaIsComposedOntoWhite) {
  auto layout = [](uint16_t bps, uint16_t extra, bool planar, uint32_t tile) {
    TiffLayout l;
    l.photometric = PHOTOMETRIC_SEPARATED;
    l.bitsPerSample = bps;
    l.samplesPerPixel = 5;
    l.extraSample = extra;
    l.planar = planar;
    l.tile = tile;
    l.rowsPerStrip = tile ? 0 : 6;
    l.compression = planar ? COMPRESSION_NONE : COMPRESSION_ADOBE_DEFLATE;
    return l;
  };
  const AlphaCase cases[] = {
      {"8 unassociated", layout(8, EXTRASAMPLE_UNASSALPHA, false, 0), 4},
      {"8 unassociated planes", layout(8, EXTRASAMPLE_UNASSALPHA, true, 0), 4},
      {"8 associated", layout(8, EXTRASAMPLE_ASSOCALPHA, false, 0), 4},
      {"16 unassociated", layout(16, EXTRASAMPLE_UNASSALPHA, false, 0), 4},
      {"16 unassociated tiles", layout(16, EXTRASAMPLE_UNASSALPHA, false, 16), 4},
      {"16 associated planes", layout(16, EXTRASAMPLE_ASSOCALPHA, true, 0), 4},
  };
  const int w = 29, h = 19;
  QTemporaryDir dir;
  for (const AlphaCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool associated = c.layout.extraSample == EXTRASAMPLE_ASSOCALPHA;
    const unsigned full = c.layout.bitsPerSample == 16 ? 65535 : 255;
    auto alpha = [&](int x, int y) { return unsigned((x * 9 + y * 31) % 256) * (full / 255); };
    auto ink = [&](int x, int y, int s) { return unsigned((x * 41 + y * 17 + s * 67) % 256) * (full / 255); };
    auto sample = [&](int x, int y, int s) -> unsigned {
      if (s == 4) return alpha(x, y);
      // Associated: the ink multiplied by alpha, rounded as a writer would.
      return associated ? unsigned(double(ink(x, y, s)) * alpha(x, y) / full + 0.5) : ink(x, y, s);
    };
    const QByteArray bytes = WriteTiff(dir.filePath(QStringLiteral("c.tif")), w, h, c.layout, sample);
    ASSERT_FALSE(bytes.isEmpty());
    TTiffGraphic g;
    ASSERT_NO_THROW(g.LoadFromBytes(bytes));
    const int worst = WorstDifference(g, w, h, [&](int x, int y) {
      const double a = double(alpha(x, y)) / full, k = double(ink(x, y, 3)) / full;
      uint32_t rgb = 0;
      for (int s = 0; s < 3; ++s)
        rgb = rgb << 8 | uint32_t(OnWhite((1.0 - double(ink(x, y, s)) / full) * (1.0 - k), a));
      return rgb;
    });
    EXPECT_LE(worst, associated || full == 65535 ? 1 : 0);
  }
}
