// PNG through libpng. Errors leave libpng by longjmp into small C-style frames.
#include "platform/imaging/codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/imaging/transforms.h"

namespace imaging::codec {

namespace {

struct PngReadSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

struct PngMessage {
  char text[200];
};

void OnPngError(png_structp png, png_const_charp msg) {
  auto* m = static_cast<PngMessage*>(png_get_error_ptr(png));
  if (m) std::snprintf(m->text, sizeof m->text, "%s", msg ? msg : "error");
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<PngReadSource*>(png_get_io_ptr(png));
  if (count > src->size - src->pos) png_error(png, "the file ends early");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

struct PngInfo {
  png_uint_32 width, height;
  int bitDepth, colorType, interlace;
  int hasKey;           // a single transparent colour
  uint8_t keyR, keyG, keyB;
  int hasAlpha;         // alpha channel or partial palette alpha: composed onto white
  int hasPhys;
  png_uint_32 resX, resY;
  int unit;
};

int ReadPngHeader(png_structp png, png_infop info, PngInfo* pi) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(png, 64u << 20);
  png_read_info(png, info);
  png_get_IHDR(png, info, &pi->width, &pi->height, &pi->bitDepth, &pi->colorType, &pi->interlace,
               nullptr, nullptr);
  pi->hasKey = 0;
  pi->hasAlpha = (pi->colorType & PNG_COLOR_MASK_ALPHA) ? 1 : 0;
  if (png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_bytep alpha = nullptr;
    int count = 0;
    png_color_16p key = nullptr;
    png_get_tRNS(png, info, &alpha, &count, &key);
    if (pi->colorType == PNG_COLOR_TYPE_PALETTE) {
      png_colorp palette = nullptr;
      int paletteSize = 0;
      png_get_PLTE(png, info, &palette, &paletteSize);
      int clear = -1, partial = 0;
      for (int i = 0; i < count && i < paletteSize; ++i) {
        if (alpha[i] == 0) {
          if (clear < 0) clear = i; else partial = 1;
        } else if (alpha[i] != 255) {
          partial = 1;
        }
      }
      if (partial) {
        pi->hasAlpha = 1;
      } else if (clear >= 0) {
        pi->hasKey = 1;
        pi->keyR = palette[clear].red;
        pi->keyG = palette[clear].green;
        pi->keyB = palette[clear].blue;
      }
    } else if (key) {
      const int shift = pi->bitDepth == 16 ? 8 : 0;
      if (pi->colorType == PNG_COLOR_TYPE_GRAY) {
        unsigned g = key->gray >> shift;
        if (pi->bitDepth < 8) g = g * 255 / ((1u << pi->bitDepth) - 1);
        pi->keyR = pi->keyG = pi->keyB = uint8_t(g);
      } else {
        pi->keyR = uint8_t(key->red >> shift);
        pi->keyG = uint8_t(key->green >> shift);
        pi->keyB = uint8_t(key->blue >> shift);
      }
      pi->hasKey = 1;
    }
  }
  pi->hasPhys = png_get_pHYs(png, info, &pi->resX, &pi->resY, &pi->unit) ? 1 : 0;

  if (pi->colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (pi->colorType == PNG_COLOR_TYPE_GRAY && pi->bitDepth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if (pi->hasAlpha && png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (pi->bitDepth == 16) png_set_strip_16(png);
  if (!(pi->colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  if (!pi->hasAlpha) png_set_strip_alpha(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return 0;
}

int ReadPngImage(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_read_image(png, rows);
  png_read_end(png, info);
  return 0;
}

}  // namespace

Decoded DecodePng(const QByteArray& bytes, const char* what) {
  const std::string damaged = std::string("Damaged ") + what + " file";
  const std::string cannot = std::string("Cannot read the ") + what + " file";
  PngMessage msg{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &msg, OnPngError, OnPngWarning);
  if (!png) Fail(cannot.c_str(), "out of memory");
  png_infop info = png_create_info_struct(png);
  struct Guard {
    png_structp* p;
    png_infop* i;
    ~Guard() { png_destroy_read_struct(p, i, nullptr); }
  } guard{&png, &info};
  if (!info) Fail(cannot.c_str(), "out of memory");
  PngReadSource src{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), 0};
  png_set_read_fn(png, &src, PngRead);
  PngInfo pi{};
  if (ReadPngHeader(png, info, &pi)) Fail(damaged.c_str(), msg.text);
  Decoded d;
  if (pi.hasAlpha) {
    CheckSize(pi.width, pi.height);
    QImage rgba(int(pi.width), int(pi.height), QImage::Format_ARGB32);  // BGRA in memory
    if (rgba.isNull()) Fail(cannot.c_str(), "out of memory");
    std::vector<png_bytep> rows(pi.height);
    for (png_uint_32 y = 0; y < pi.height; ++y) rows[y] = rgba.scanLine(int(y));
    if (ReadPngImage(png, info, rows.data())) Fail(damaged.c_str(), msg.text);
    d.image = NewBgr(pi.width, pi.height);
    for (int y = 0; y < rgba.height(); ++y) {
      const uint8_t* s = rgba.constScanLine(y);
      uint8_t* o = d.image.scanLine(y);
      for (int x = 0; x < rgba.width(); ++x) {
        const unsigned a = s[4 * x + 3], inv = 255 - a;
        for (int c = 0; c < 3; ++c) o[3 * x + c] = uint8_t((s[4 * x + c] * a + 255 * inv + 127) / 255);
      }
    }
  } else {
    d.image = NewBgr(pi.width, pi.height);
    std::vector<png_bytep> rows(pi.height);
    for (png_uint_32 y = 0; y < pi.height; ++y) rows[y] = d.image.scanLine(int(y));
    if (ReadPngImage(png, info, rows.data())) Fail(damaged.c_str(), msg.text);
    if (pi.hasKey) {
      d.transparent = true;
      d.transparentRgb = uint32_t(pi.keyR) << 16 | uint32_t(pi.keyG) << 8 | pi.keyB;
    }
  }
  if (pi.hasPhys && pi.unit == PNG_RESOLUTION_METER && pi.resX > 0 && pi.resY > 0) {
    d.xdpi = pi.resX * 0.0254;
    d.ydpi = pi.resY * 0.0254;
  }
  return d;
}

namespace {

void PutBe32(QByteArray& out, uint32_t v) {
  out.append(char(v >> 24)).append(char((v >> 16) & 0xFF)).append(char((v >> 8) & 0xFF))
      .append(char(v & 0xFF));
}

void PutChunk(QByteArray& out, const char* type, const char* data, size_t size) {
  PutBe32(out, uint32_t(size));
  const qsizetype at = out.size();
  out.append(type, 4);
  if (size) out.append(data, qsizetype(size));
  const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(out.constData() + at),
                                      uInt(size + 4)));
  PutBe32(out, crc);
}

inline uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return uint8_t(a);
  return uint8_t(pb <= pc ? b : c);
}

// One row filtered with the cheapest of Sub, Up and Paeth (smallest sum of signed bytes).
void FilterRow(const uint8_t* cur, const uint8_t* prev, size_t n, uint8_t* out,
               std::vector<uint8_t>& trial) {
  trial.resize(3 * n);
  uint8_t* sub = trial.data();
  uint8_t* up = sub + n;
  uint8_t* pae = up + n;
  unsigned sumSub = 0, sumUp = 0, sumPae = 0;
  for (size_t i = 0; i < n; ++i) {
    const int a = i >= 3 ? cur[i - 3] : 0, b = prev ? prev[i] : 0,
              c = (prev && i >= 3) ? prev[i - 3] : 0;
    sub[i] = uint8_t(cur[i] - a);
    up[i] = uint8_t(cur[i] - b);
    pae[i] = uint8_t(cur[i] - Paeth(a, b, c));
    sumSub += unsigned(std::abs(int8_t(sub[i])));
    sumUp += unsigned(std::abs(int8_t(up[i])));
    sumPae += unsigned(std::abs(int8_t(pae[i])));
  }
  if (sumPae <= sumSub && sumPae <= sumUp) {
    out[0] = 4;
    std::memcpy(out + 1, pae, n);
  } else if (sumUp <= sumSub) {
    out[0] = 2;
    std::memcpy(out + 1, up, n);
  } else {
    out[0] = 1;
    std::memcpy(out + 1, sub, n);
  }
}

struct Band {
  std::vector<uint8_t> deflated;
  uLong adler = 1;
  size_t rawSize = 0;
  bool ok = false;
};

}  // namespace

// Rows are filtered and deflated in bands on all cores: each band is a run of deflate blocks
// ending on a byte boundary (the last one finishes the stream), so the bands join into one
// zlib stream whose checksum is combined from theirs.
QByteArray EncodePng(const QImage& image, int level, double xdpi, double ydpi, bool transparent,
                     uint32_t transparentRgb) {
  if (image.isNull() || image.format() != QImage::Format_BGR888)
    throw EImageError("There is no 24-bit picture to save");
  const int w = image.width(), h = image.height();
  const size_t rowBytes = size_t(w) * 3;
  const int bandRows = std::max(16, std::min(256, h / 32 + 1));
  const int bandCount = (h + bandRows - 1) / bandRows;
  std::vector<Band> bands(static_cast<size_t>(bandCount));
  ParallelRows(bandCount, 0, int64_t(bandRows) * int64_t(rowBytes) * 8, [&](int b0, int b1) {
    std::vector<uint8_t> rgbCur(rowBytes), rgbPrev(rowBytes), trial, filtered;
    for (int b = b0; b < b1; ++b) {
      Band& band = bands[size_t(b)];
      const int y0 = b * bandRows, y1 = std::min(h, y0 + bandRows);
      filtered.resize((rowBytes + 1) * size_t(y1 - y0));
      auto toRgb = [&](int y, uint8_t* dst) {
        const uint8_t* s = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
          dst[3 * x] = s[3 * x + 2];
          dst[3 * x + 1] = s[3 * x + 1];
          dst[3 * x + 2] = s[3 * x];
        }
      };
      if (y0 > 0) toRgb(y0 - 1, rgbPrev.data());
      for (int y = y0; y < y1; ++y) {
        toRgb(y, rgbCur.data());
        FilterRow(rgbCur.data(), y > 0 ? rgbPrev.data() : nullptr, rowBytes,
                  filtered.data() + (rowBytes + 1) * size_t(y - y0), trial);
        std::swap(rgbCur, rgbPrev);
      }
      band.rawSize = filtered.size();
      band.adler = adler32(1, filtered.data(), uInt(filtered.size()));
      z_stream zs;
      std::memset(&zs, 0, sizeof zs);
      if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) continue;
      band.deflated.resize(deflateBound(&zs, uLong(filtered.size())) + 64);
      zs.next_in = filtered.data();
      zs.avail_in = uInt(filtered.size());
      zs.next_out = band.deflated.data();
      zs.avail_out = uInt(band.deflated.size());
      const bool last = b == bandCount - 1;
      const int rc = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
      band.ok = last ? rc == Z_STREAM_END : (rc == Z_OK && zs.avail_in == 0);
      band.deflated.resize(band.deflated.size() - zs.avail_out);
      deflateEnd(&zs);
    }
  });
  size_t total = 2 + 4;
  uLong adler = 1;
  for (const Band& b : bands) {
    if (!b.ok) throw EImageError("Cannot write the PNG file: compression failed");
    total += b.deflated.size();
    adler = adler32_combine(adler, b.adler, z_off_t(b.rawSize));
  }
  QByteArray z;
  z.reserve(qsizetype(total));
  z.append(char(0x78)).append(char(0x01));
  for (const Band& b : bands)
    z.append(reinterpret_cast<const char*>(b.deflated.data()), qsizetype(b.deflated.size()));
  PutBe32(z, uint32_t(adler));

  QByteArray out;
  out.reserve(z.size() + z.size() / (1 << 20) * 12 + 128);
  out.append("\x89PNG\r\n\x1A\n", 8);
  QByteArray ihdr;
  PutBe32(ihdr, uint32_t(w));
  PutBe32(ihdr, uint32_t(h));
  ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
  PutChunk(out, "IHDR", ihdr.constData(), size_t(ihdr.size()));
  auto ppm = [](double dpi) { return uint32_t((dpi > 0 ? dpi : 96.0) / 0.0254 + 0.5); };
  QByteArray phys;
  PutBe32(phys, ppm(xdpi));
  PutBe32(phys, ppm(ydpi));
  phys.append(char(1));
  PutChunk(out, "pHYs", phys.constData(), size_t(phys.size()));
  if (transparent) {
    QByteArray trns;
    for (int shift : {16, 8, 0}) trns.append(char(0)).append(char((transparentRgb >> shift) & 0xFF));
    PutChunk(out, "tRNS", trns.constData(), size_t(trns.size()));
  }
  constexpr qsizetype kChunk = 1 << 20;
  for (qsizetype at = 0; at < z.size(); at += kChunk)
    PutChunk(out, "IDAT", z.constData() + at, size_t(std::min(kChunk, z.size() - at)));
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace imaging::codec
