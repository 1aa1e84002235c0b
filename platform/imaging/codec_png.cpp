// PNG through libpng. Errors leave libpng by longjmp into small C-style frames.
#include "platform/imaging/codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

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

struct PngWriteSink {
  QByteArray* out;
};

void PngWrite(png_structp png, png_bytep data, png_size_t count) {
  auto* sink = static_cast<PngWriteSink*>(png_get_io_ptr(png));
  sink->out->append(reinterpret_cast<const char*>(data), qsizetype(count));
}
void PngFlush(png_structp) {}

int WritePng(png_structp png, png_infop info, const uint8_t* bits, size_t stride, int width,
             int height, int level, png_uint_32 ppmX, png_uint_32 ppmY, const png_color_16* key,
             png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, ppmX, ppmY, PNG_RESOLUTION_METER);
  if (key) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(key));
  png_set_compression_level(png, level);
  if (level <= 3) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_compression_strategy(png, 1 /* Z_FILTERED */);
  }
  png_write_info(png, info);
  png_set_bgr(png);
  for (int y = 0; y < height; ++y) rows[y] = const_cast<uint8_t*>(bits + size_t(y) * stride);
  png_write_image(png, rows);
  png_write_end(png, info);
  return 0;
}

}  // namespace

Decoded DecodePng(const QByteArray& bytes) {
  PngMessage msg{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &msg, OnPngError, OnPngWarning);
  if (!png) Fail("Cannot read the PNG file", "out of memory");
  png_infop info = png_create_info_struct(png);
  struct Guard {
    png_structp* p;
    png_infop* i;
    ~Guard() { png_destroy_read_struct(p, i, nullptr); }
  } guard{&png, &info};
  if (!info) Fail("Cannot read the PNG file", "out of memory");
  PngReadSource src{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), 0};
  png_set_read_fn(png, &src, PngRead);
  PngInfo pi{};
  if (ReadPngHeader(png, info, &pi)) Fail("Damaged PNG file", msg.text);
  Decoded d;
  if (pi.hasAlpha) {
    CheckSize(pi.width, pi.height);
    QImage rgba(int(pi.width), int(pi.height), QImage::Format_ARGB32);  // BGRA in memory
    if (rgba.isNull()) Fail("Cannot read the PNG file", "out of memory");
    std::vector<png_bytep> rows(pi.height);
    for (png_uint_32 y = 0; y < pi.height; ++y) rows[y] = rgba.scanLine(int(y));
    if (ReadPngImage(png, info, rows.data())) Fail("Damaged PNG file", msg.text);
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
    if (ReadPngImage(png, info, rows.data())) Fail("Damaged PNG file", msg.text);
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

QByteArray EncodePng(const QImage& image, int level, double xdpi, double ydpi, bool transparent,
                     uint32_t transparentRgb) {
  if (image.isNull() || image.format() != QImage::Format_BGR888)
    throw EImageError("There is no 24-bit picture to save");
  PngMessage msg{};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &msg, OnPngError, OnPngWarning);
  if (!png) Fail("Cannot write the PNG file", "out of memory");
  png_infop info = png_create_info_struct(png);
  struct Guard {
    png_structp* p;
    png_infop* i;
    ~Guard() { png_destroy_write_struct(p, i); }
  } guard{&png, &info};
  if (!info) Fail("Cannot write the PNG file", "out of memory");
  QByteArray out;
  out.reserve(qsizetype(image.width()) * image.height() / 2 + 1024);
  PngWriteSink sink{&out};
  png_set_write_fn(png, &sink, PngWrite, PngFlush);
  png_color_16 key{};
  key.red = png_uint_16((transparentRgb >> 16) & 0xFF);
  key.green = png_uint_16((transparentRgb >> 8) & 0xFF);
  key.blue = png_uint_16(transparentRgb & 0xFF);
  auto ppm = [](double dpi) { return png_uint_32((dpi > 0 ? dpi : 96.0) / 0.0254 + 0.5); };
  std::vector<png_bytep> rows(size_t(image.height()));
  if (WritePng(png, info, image.constBits(), size_t(image.bytesPerLine()), image.width(),
               image.height(), level, ppm(xdpi), ppm(ydpi), transparent ? &key : nullptr,
               rows.data()))
    Fail("Cannot write the PNG file", msg.text);
  return out;
}

}  // namespace imaging::codec
