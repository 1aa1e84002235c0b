// PNG through libpng. Errors leave libpng by longjmp into small C-style frames.
#include "platform/imaging/codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUILLORA_PNG_X86 1
#endif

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
  int keyByAlpha;       // 16-bit key: matched at full depth through an alpha channel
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
  pi->keyByAlpha = 0;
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
        // The see-through entry's colour must not be one that opaque entries show too, or the
        // key would hide them: it is moved to the nearest free blue (at most 255 are taken).
        png_color entries[256];
        const int n = std::min(paletteSize, 256);
        std::memcpy(entries, palette, sizeof(png_color) * size_t(n));
        auto taken = [&](int blue) {
          for (int i = 0; i < n; ++i)
            if (i != clear && entries[i].red == entries[clear].red &&
                entries[i].green == entries[clear].green && entries[i].blue == blue)
              return true;
          return false;
        };
        const int blue0 = entries[clear].blue;
        if (taken(blue0)) {
          for (int step = 1; step < 512; ++step) {
            const int blue = blue0 + ((step & 1) ? (step + 1) / 2 : -(step / 2));
            if (blue < 0 || blue > 255 || taken(blue)) continue;
            entries[clear].blue = png_byte(blue);
            png_set_PLTE(png, info, entries, n);
            break;
          }
        }
        pi->hasKey = 1;
        pi->keyR = entries[clear].red;
        pi->keyG = entries[clear].green;
        pi->keyB = entries[clear].blue;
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
      // Compared after reduction to 8 bits the key would also hide pixels that differ from it
      // only in the low byte; the library compares at 16 bits while it makes alpha.
      pi->keyByAlpha = pi->bitDepth == 16 ? 1 : 0;
    }
  }
  pi->hasPhys = png_get_pHYs(png, info, &pi->resX, &pi->resY, &pi->unit) ? 1 : 0;

  if (pi->colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (pi->colorType == PNG_COLOR_TYPE_GRAY && pi->bitDepth < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  if ((pi->hasAlpha || pi->keyByAlpha) && png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_tRNS_to_alpha(png);
  if (pi->bitDepth == 16) png_set_strip_16(png);
  if (!(pi->colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  if (!pi->hasAlpha && !pi->keyByAlpha) png_set_strip_alpha(png);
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
  if (pi.hasAlpha || pi.keyByAlpha) {
    CheckSize(pi.width, pi.height);
    QImage rgba(int(pi.width), int(pi.height), QImage::Format_ARGB32);  // BGRA in memory
    if (rgba.isNull()) Fail(cannot.c_str(), "out of memory");
    std::vector<png_bytep> rows(pi.height);
    for (png_uint_32 y = 0; y < pi.height; ++y) rows[y] = rgba.scanLine(int(y));
    if (ReadPngImage(png, info, rows.data())) Fail(damaged.c_str(), msg.text);
    d.image = NewBgr(pi.width, pi.height);
    if (pi.keyByAlpha) {
      // Alpha is 0 (the key) or 255. Visible pixels keep their colours; the see-through ones
      // get the key colour, or the nearest one (the blue channel moved least) that no visible
      // pixel shows.
      bool blueTaken[256] = {};
      for (int y = 0; y < rgba.height(); ++y) {
        const uint8_t* s = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
          if (s[4 * x + 3] != 0 && s[4 * x + 2] == pi.keyR && s[4 * x + 1] == pi.keyG)
            blueTaken[s[4 * x]] = true;
      }
      int blue = pi.keyB;
      for (int step = 1; blueTaken[blue] && step < 512; ++step) {
        const int b = pi.keyB + ((step & 1) ? (step + 1) / 2 : -(step / 2));
        if (b >= 0 && b <= 255) blue = b;
      }
      pi.keyB = uint8_t(blue);
      for (int y = 0; y < rgba.height(); ++y) {
        const uint8_t* s = rgba.constScanLine(y);
        uint8_t* o = d.image.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
          const bool clear = s[4 * x + 3] == 0;
          o[3 * x] = clear ? pi.keyB : s[4 * x];
          o[3 * x + 1] = clear ? pi.keyG : s[4 * x + 1];
          o[3 * x + 2] = clear ? pi.keyR : s[4 * x + 2];
        }
      }
      d.transparent = true;
      d.transparentRgb = uint32_t(pi.keyR) << 16 | uint32_t(pi.keyG) << 8 | pi.keyB;
    } else {
      for (int y = 0; y < rgba.height(); ++y) {
        const uint8_t* s = rgba.constScanLine(y);
        uint8_t* o = d.image.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
          const unsigned a = s[4 * x + 3], inv = 255 - a;
          for (int c = 0; c < 3; ++c)
            o[3 * x + c] = uint8_t((s[4 * x + c] * a + 255 * inv + 127) / 255);
        }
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

// The reduced read's header: every pixel arrives as 8-bit blue, green, red and alpha.
int ReadPngHeaderRgba(png_structp png, png_infop info, PngInfo* pi) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_malloc_max(png, 64u << 20);
  png_read_info(png, info);
  png_get_IHDR(png, info, &pi->width, &pi->height, &pi->bitDepth, &pi->colorType, &pi->interlace,
               nullptr, nullptr);
  if (pi->interlace != PNG_INTERLACE_NONE) return 0;
  png_set_expand(png);
  if (pi->bitDepth == 16) png_set_strip_16(png);
  if (!(pi->colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_read_update_info(png, info);
  return 0;
}

int ReadPngRow(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_read_row(png, row, nullptr);
  return 0;
}

}  // namespace

QImage DecodePngReduced(const QByteArray& bytes, int factor, const std::function<bool()>& cancelled) {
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
  if (ReadPngHeaderRgba(png, info, &pi)) Fail("Damaged PNG file", msg.text);
  if (pi.interlace != PNG_INTERLACE_NONE) return {};
  CheckSize(pi.width, pi.height);
  std::vector<uint8_t> rgba(size_t(pi.width) * 4), bgr(size_t(pi.width) * 3);
  RowReducer reducer(int(pi.width), int(pi.height), factor);
  for (png_uint_32 y = 0; y < pi.height; ++y) {
    if (cancelled && cancelled()) Fail("Cannot read the PNG file", "cancelled");
    if (ReadPngRow(png, rgba.data())) Fail("Damaged PNG file", msg.text);
    for (png_uint_32 x = 0; x < pi.width; ++x) {
      const uint8_t* s = &rgba[4 * x];
      const unsigned a = s[3], inv = 255 - a;
      for (int c = 0; c < 3; ++c) bgr[3 * x + c] = uint8_t((s[c] * a + 255 * inv + 127) / 255);
    }
    reducer.AddRow(bgr.data());
  }
  return reducer.Take();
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

// The five filters of a row, each into its own buffer, and the sum of each one's bytes taken as
// signed values (|v|): the filter with the smallest sum wins, the earlier one on a tie, as libpng
// chooses adaptively. `cur` and `prev` have three zero bytes before them (the pixel left of the
// first), and `prev` is a row of zeros above the first row; every loop is a plain pass over the
// row over buffers that do not overlap, which the compiler turns into vector code.
class RowFilter {
 public:
  explicit RowFilter(size_t n) : n_(n) {
    for (auto& b : out_) b.assign(n + 1, 0);
    for (int f = 0; f < 5; ++f) out_[size_t(f)][0] = uint8_t(f);
  }
  // The chosen row, its filter type byte first (n + 1 bytes).
  const uint8_t* Filter(const uint8_t* cur, const uint8_t* prev) {
    const size_t n = n_;
    uint8_t* none = out_[0].data() + 1;
    Filters(cur, prev, cur - 3, prev - 3, n, out_[1].data() + 1, out_[2].data() + 1, out_[3].data() + 1,
            out_[4].data() + 1);
    const uint8_t* sub = out_[1].data() + 1;
    const uint8_t* up = out_[2].data() + 1;
    const uint8_t* avg = out_[3].data() + 1;
    const uint8_t* paeth = out_[4].data() + 1;
    unsigned sums[5] = {Sum(cur, n), Sum(sub, n), Sum(up, n), Sum(avg, n), Sum(paeth, n)};
    int best = 0;
    for (int f = 1; f < 5; ++f)
      if (sums[f] < sums[best]) best = f;
    if (best == 0) std::memcpy(none, cur, n);
    return out_[size_t(best)].data();
  }

 private:
  // CurLeft and PrevLeft are Cur and Prev three bytes earlier: the pixel to the left.
  static void Filters(const uint8_t* __restrict cur, const uint8_t* __restrict prev,
                      const uint8_t* __restrict curLeft, const uint8_t* __restrict prevLeft,
                      size_t n, uint8_t* __restrict sub, uint8_t* __restrict up,
                      uint8_t* __restrict avg, uint8_t* __restrict paeth) {
    size_t i = 0;
#ifdef QUILLORA_PNG_X86
    // SSE2, 16 bytes a step in 16-bit lanes (the loop below in 32-bit lanes as compiled).
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0xFF);
    auto half = [&](__m128i x, __m128i a, __m128i b, __m128i c, __m128i out[4]) {
      out[0] = _mm_sub_epi16(x, a);
      out[1] = _mm_sub_epi16(x, b);
      out[2] = _mm_sub_epi16(x, _mm_srli_epi16(_mm_add_epi16(a, b), 1));
      const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c);
      const __m128i abc = _mm_add_epi16(bc, ac);
      const __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
      const __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
      const __m128i pc = _mm_max_epi16(abc, _mm_sub_epi16(zero, abc));
      const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
      const __m128i takeC = _mm_cmpgt_epi16(pb, pc);
      const __m128i bOrC = _mm_or_si128(_mm_and_si128(takeC, c), _mm_andnot_si128(takeC, b));
      const __m128i pred = _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
      out[3] = _mm_sub_epi16(x, pred);
    };
    for (; i + 16 <= n; i += 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur + i));
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(curLeft + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prevLeft + i));
      __m128i lo[4], hi[4];
      half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero),
           _mm_unpacklo_epi8(c, zero), lo);
      half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero),
           _mm_unpackhi_epi8(c, zero), hi);
      uint8_t* outs[4] = {sub, up, avg, paeth};
      for (int f = 0; f < 4; ++f)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(outs[f] + i),
                         _mm_packus_epi16(_mm_and_si128(lo[f], low), _mm_and_si128(hi[f], low)));
    }
#endif
    for (; i < n; ++i) {
      const int x = cur[i], a = curLeft[i], b = prev[i], c = prevLeft[i];
      sub[i] = uint8_t(x - a);
      up[i] = uint8_t(x - b);
      avg[i] = uint8_t(x - ((a + b) >> 1));
      const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
      const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
      paeth[i] = uint8_t(x - pred);
    }
  }

  // A byte's distance from zero as a signed byte is the smaller of v and 256 - v.
  static unsigned Sum(const uint8_t* p, size_t n) {
    unsigned s = 0;
    size_t i = 0;
#ifdef QUILLORA_PNG_X86
    // SSE2: the distances of 16 bytes summed by psadbw into two 64-bit lanes.
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    for (; i + 16 <= n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero));
    }
    s = unsigned(_mm_cvtsi128_si32(acc)) + unsigned(_mm_cvtsi128_si32(_mm_srli_si128(acc, 8)));
#endif
    for (; i < n; ++i) s += std::min<unsigned>(p[i], uint8_t(-p[i]));
    return s;
  }

  size_t n_;
  std::vector<uint8_t> out_[5];
};

// The two bytes that open a zlib stream: a 32 KB window and the level class zlib itself writes
// for the level (0: fastest ... 3: best), so that readers see the level that was used.
void ZlibHeader(int level, uint8_t out[2]) {
  const unsigned flags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (flags << 6);
  header += 31 - header % 31;
  out[0] = uint8_t(header >> 8);
  out[1] = uint8_t(header & 0xFF);
}

// Rows y0..y1 filtered and deflated into a run of deflate blocks that ends on a byte boundary
// (the picture's last band finishes the stream).
struct Band {
  std::vector<uint8_t> deflated;
  uLong adler = 1;
  size_t rawSize = 0;
  bool ok = false;
  bool done = false;
};

// Rows of about this many bytes make a band: small enough that the bands waiting to be written
// stay small, large enough that the few rows each band filters again for its dictionary cost
// little.
constexpr size_t kBandBytes = 1 << 20;
constexpr size_t kWindowBytes = 32768;  // the deflate window (windowBits 15)

// Deflates bands of a picture. Filtered rows are mostly small values scattered at random, so
// short matches are worth less than literals (Z_FILTERED) and larger blocks with more hash bits
// (memLevel 9) find more: the settings under which libpng writes filtered rows through
// ImageMagick. Each band starts with the filtered rows before it as its dictionary, which is
// what the joined stream holds before it, so splitting the picture costs almost nothing.
// The rows a slab codes: those written before (the context) and the new ones, held in one
// picture or in two.
struct SlabRows {
  const QImage* context = nullptr;  // rows 0..contextRows-1, or none
  const QImage* rows = nullptr;     // the rows after them
  int contextRows = 0;
  int Width() const { return rows->width(); }
  int Height() const { return contextRows + rows->height(); }
  const uint8_t* Line(int y) const {
    return y < contextRows ? context->constScanLine(y) : rows->constScanLine(y - contextRows);
  }
};

class BandCoder {
 public:
  BandCoder(const SlabRows& image, int level)
      : image_(image), rowBytes_(size_t(image.Width()) * 3), cur_(rowBytes_ + 3),
        prev_(rowBytes_ + 3), filter_(rowBytes_), scratch_(1 << 16) {
    std::memset(&zs_, 0, sizeof zs_);
    ready_ = deflateInit2(&zs_, level, Z_DEFLATED, -15, 9,
                          level > 0 ? Z_FILTERED : Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~BandCoder() {
    if (ready_) deflateEnd(&zs_);
  }
  BandCoder(const BandCoder&) = delete;
  BandCoder& operator=(const BandCoder&) = delete;

  void Code(int y0, int y1, bool last, Band& band) {
    band.deflated.clear();
    band.adler = 1;
    band.rawSize = 0;
    band.ok = false;
    if (!ready_ || deflateReset(&zs_) != Z_OK) return;
    const size_t unit = rowBytes_ + 1;
    // Room for what the band is expected to take, judged by this coder's last band: a place
    // that grew for a larger band gives its room back, so held bands stay near their size.
    const size_t expected = size_t(ratio_ * double(size_t(y1 - y0) * unit)) + 65536;
    if (band.deflated.capacity() < expected || band.deflated.capacity() > 2 * expected) {
      std::vector<uint8_t>().swap(band.deflated);
      band.deflated.reserve(expected);
    }
    // The rows before the band again, up to a window's worth, for the dictionary; afterwards
    // prev_ holds the row above the band.
    const int before = int(std::min<size_t>(size_t(y0), (kWindowBytes + unit - 1) / unit));
    if (y0 - before > 0) {
      ToRgb(y0 - before - 1, prev_.data() + 3);
    } else {
      std::fill(prev_.begin(), prev_.end(), uint8_t(0));
    }
    if (before > 0) {
      dict_.clear();
      for (int y = y0 - before; y < y0; ++y) {
        ToRgb(y, cur_.data() + 3);
        const uint8_t* row = filter_.Filter(cur_.data() + 3, prev_.data() + 3);
        dict_.insert(dict_.end(), row, row + unit);
        std::swap(cur_, prev_);
      }
      const size_t keep = std::min(dict_.size(), kWindowBytes);
      if (deflateSetDictionary(&zs_, dict_.data() + (dict_.size() - keep), uInt(keep)) != Z_OK)
        return;
    }
    for (int y = y0; y < y1; ++y) {
      ToRgb(y, cur_.data() + 3);
      const uint8_t* row = filter_.Filter(cur_.data() + 3, prev_.data() + 3);
      std::swap(cur_, prev_);
      band.adler = adler32(band.adler, row, uInt(unit));
      band.rawSize += unit;
      if (!Deflate(band, row, unit, Z_NO_FLUSH)) return;
    }
    band.ok = Deflate(band, nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
    if (band.rawSize > 0)
      ratio_ = std::min(1.01, 1.03 * double(band.deflated.size()) / double(band.rawSize));
  }

 private:
  // Row y as RGB bytes at dst, which has three zero bytes before it.
  void ToRgb(int y, uint8_t* dst) const {
    const uint8_t* s = image_.Line(y);
    const int w = image_.Width();
    dst[-3] = dst[-2] = dst[-1] = 0;
    int x = 0;
#ifdef QUILLORA_PNG_X86
    if (HasSsse3()) x = SwapBgrSsse3(s, dst, w);
#endif
    for (; x < w; ++x) {
      dst[3 * x] = s[3 * x + 2];
      dst[3 * x + 1] = s[3 * x + 1];
      dst[3 * x + 2] = s[3 * x];
    }
  }

#ifdef QUILLORA_PNG_X86
  static bool HasSsse3() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
  }
  // Five pixels a step through one byte shuffle (16 bytes read and written, the last of them
  // written again by the next step); returns the pixels done, the rest are left to the caller.
  __attribute__((target("ssse3"))) static int SwapBgrSsse3(const uint8_t* s, uint8_t* d, int w) {
    const __m128i mask = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    int x = 0;
    for (; 3 * x + 16 <= 3 * w; x += 5) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 3 * x), _mm_shuffle_epi8(v, mask));
    }
    return x;
  }
#endif

  bool Deflate(Band& band, const uint8_t* data, size_t size, int flush) {
    zs_.next_in = const_cast<Bytef*>(data);
    zs_.avail_in = uInt(size);
    for (;;) {
      zs_.next_out = scratch_.data();
      zs_.avail_out = uInt(scratch_.size());
      const int rc = deflate(&zs_, flush);
      if (rc == Z_STREAM_ERROR) return false;
      band.deflated.insert(band.deflated.end(), scratch_.data(),
                           scratch_.data() + (scratch_.size() - zs_.avail_out));
      if (flush == Z_FINISH) {
        if (rc == Z_STREAM_END) return true;
        continue;
      }
      // Done when all input is taken and the flush fitted (room was left over).
      if (zs_.avail_in == 0 && zs_.avail_out != 0) return true;
    }
  }

  const SlabRows& image_;
  const size_t rowBytes_;
  std::vector<uint8_t> cur_, prev_;
  RowFilter filter_;
  std::vector<uint8_t> scratch_, dict_;
  z_stream zs_;
  bool ready_ = false;
  double ratio_ = 0.7;  // deflated size over filtered size, of the last band
};

// Collects the zlib stream into IDAT chunks of 1 MB, each handed to the sink when full.
class IdatWriter {
 public:
  explicit IdatWriter(const PngSink& sink) : sink_(sink) { buf_.reserve(kChunk); }
  void Append(const uint8_t* p, size_t n) {
    while (n > 0) {
      const size_t take = std::min(n, kChunk - buf_.size());
      buf_.insert(buf_.end(), p, p + take);
      p += take;
      n -= take;
      if (buf_.size() == kChunk) Flush();
    }
  }
  // The chunk is handed over as its head, its data and its CRC, without a copy of the data.
  void Flush() {
    if (buf_.empty()) return;
    const uint32_t size = uint32_t(buf_.size());
    const uint8_t head[8] = {uint8_t(size >> 24), uint8_t((size >> 16) & 0xFF),
                             uint8_t((size >> 8) & 0xFF), uint8_t(size & 0xFF), 'I', 'D', 'A', 'T'};
    uLong crc = crc32(0, head + 4, 4);
    crc = crc32(crc, buf_.data(), uInt(buf_.size()));
    const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t((crc >> 16) & 0xFF),
                             uint8_t((crc >> 8) & 0xFF), uint8_t(crc & 0xFF)};
    sink_(reinterpret_cast<const char*>(head), 8);
    sink_(reinterpret_cast<const char*>(buf_.data()), qsizetype(buf_.size()));
    sink_(reinterpret_cast<const char*>(tail), 4);
    buf_.clear();  // keeps its room
  }

 private:
  static constexpr size_t kChunk = 1 << 20;
  const PngSink& sink_;
  std::vector<uint8_t> buf_;
};

}  // namespace

// Rows are filtered and deflated in bands on all cores: each band is a run of deflate blocks
// ending on a byte boundary (the last one finishes the stream), so the bands join into one
// zlib stream whose checksum is combined from theirs. Bands are handed to the sink in order as
// they are done, and only two more than there are workers are held at once, so the whole file
// never sits in memory. Rows may arrive in slabs (a picture made as it is written): each slab
// carries the rows before it that the first band's filter and dictionary need.
struct PngStreamEncoder::Impl {
  Impl(int w, int h, int level, const PngSink& sink)
      : width(w), height(h), level(level), sink(sink), idat(this->sink) {}
  // Codes the slab's rows from firstRow on.
  void Write(const SlabRows& image, int firstRow);
  int width, height, level;
  PngSink sink;
  IdatWriter idat;
  uLong adler = 1;
  int written = 0;  // rows of the picture coded so far
  bool finished = false;
};

PngStreamEncoder::PngStreamEncoder(int width, int height, int level, double xdpi, double ydpi,
                                   bool transparent, uint32_t transparentRgb,
                                   const PngSink& sink) {
  CheckStreamedSize(width, height);
  level = std::clamp(level, 0, 9);
  impl_ = std::make_unique<Impl>(width, height, level, sink);
  QByteArray head;
  head.append("\x89PNG\r\n\x1A\n", 8);
  QByteArray ihdr;
  PutBe32(ihdr, uint32_t(width));
  PutBe32(ihdr, uint32_t(height));
  ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
  PutChunk(head, "IHDR", ihdr.constData(), size_t(ihdr.size()));
  auto ppm = [](double dpi) { return uint32_t((dpi > 0 ? dpi : 96.0) / 0.0254 + 0.5); };
  QByteArray phys;
  PutBe32(phys, ppm(xdpi));
  PutBe32(phys, ppm(ydpi));
  phys.append(char(1));
  PutChunk(head, "pHYs", phys.constData(), size_t(phys.size()));
  if (transparent) {
    QByteArray trns;
    for (int shift : {16, 8, 0}) trns.append(char(0)).append(char((transparentRgb >> shift) & 0xFF));
    PutChunk(head, "tRNS", trns.constData(), size_t(trns.size()));
  }
  sink(head.constData(), head.size());
  uint8_t zhead[2];
  ZlibHeader(level, zhead);
  impl_->idat.Append(zhead, 2);
}

PngStreamEncoder::~PngStreamEncoder() = default;

int PngStreamEncoder::ContextRows(int width) {
  const size_t unit = size_t(width) * 3 + 1;
  return int((kWindowBytes + unit - 1) / unit) + 1;
}

int PngStreamEncoder::RowsWritten() const { return impl_->written; }

void PngStreamEncoder::Write(const QImage& slab, int firstRow) {
  if (slab.isNull() || slab.format() != QImage::Format_BGR888 || slab.width() != impl_->width)
    throw EImageError("There is no 24-bit picture to save");
  impl_->Write(SlabRows{nullptr, &slab, 0}, firstRow);
}

void PngStreamEncoder::Write(const QImage& context, const QImage& rows) {
  const int width = impl_->width;
  const bool contextFits = context.isNull() || (context.format() == QImage::Format_BGR888 &&
                                                 context.width() == width);
  if (rows.isNull() || rows.format() != QImage::Format_BGR888 || rows.width() != width ||
      !contextFits)
    throw EImageError("There is no 24-bit picture to save");
  const int contextRows = context.isNull() ? 0 : context.height();
  impl_->Write(SlabRows{&context, &rows, contextRows}, contextRows);
}

void PngStreamEncoder::Impl::Write(const SlabRows& image, int firstRow) {
  Impl& s = *this;
  const int before = std::min(s.written, ContextRows(s.width));
  if (firstRow < 0 || firstRow > image.Height() || firstRow < before || s.finished ||
      s.written + (image.Height() - firstRow) > s.height)
    throw EImageError("Cannot write the PNG file: the rows do not fit the picture");
  const int rows = image.Height() - firstRow;
  if (rows == 0) return;
  const int level = s.level;
  const size_t rowBytes = size_t(s.width) * 3;
  const int bandRows =
      int(std::min<size_t>(size_t(rows), std::max<size_t>(8, kBandBytes / (rowBytes + 1))));
  const int bandCount = (rows + bandRows - 1) / bandRows;
  const bool lastSlab = s.written + rows == s.height;
  auto bandFirst = [&](int b) { return firstRow + b * bandRows; };
  auto bandEnd = [&](int b) { return std::min(image.Height(), firstRow + (b + 1) * bandRows); };
  auto put = [&](const Band& band) {
    if (!band.ok) throw EImageError("Cannot write the PNG file: compression failed");
    s.idat.Append(band.deflated.data(), band.deflated.size());
    s.adler = adler32_combine(s.adler, band.adler, z_off_t(band.rawSize));
  };

  // Workers: one per core, fewer for small pictures (below about a million bytes of rows a
  // thread costs more than it saves).
  int workers = int(std::thread::hardware_concurrency());
  if (workers < 1) workers = 1;
  const int64_t byWork = int64_t(rowBytes) * rows / (1 << 20);
  workers = int(std::min<int64_t>({int64_t(workers), std::max<int64_t>(byWork, 1), int64_t(bandCount)}));
  if (workers <= 1) {
    BandCoder coder(image, level);
    Band band;
    for (int b = 0; b < bandCount; ++b) {
      coder.Code(bandFirst(b), bandEnd(b), lastSlab && b == bandCount - 1, band);
      put(band);
    }
  } else {
    // Band b is coded into held[b % window]; a worker waits before taking a band whose place
    // still holds one that is not yet written. Writing a band is quick next to coding one, so
    // two places beyond one per worker keep the workers busy.
    const int window = workers + 2;
    std::vector<Band> held(static_cast<size_t>(window));
    std::mutex mu;
    std::condition_variable cv;
    int next = 0, written = 0;
    bool stop = false;
    // A worker that runs out of memory marks its bands failed (the writer then throws) rather
    // than leaving the writer waiting for them.
    auto work = [&] {
      std::unique_ptr<BandCoder> coder;
      try {
        coder = std::make_unique<BandCoder>(image, level);
      } catch (const std::bad_alloc&) {
      }
      for (;;) {
        int b;
        {
          std::unique_lock<std::mutex> lock(mu);
          cv.wait(lock, [&] { return stop || next >= bandCount || next < written + window; });
          if (stop || next >= bandCount) return;
          b = next++;
        }
        Band& band = held[size_t(b % window)];
        band.ok = false;
        try {
          if (coder) coder->Code(bandFirst(b), bandEnd(b), lastSlab && b == bandCount - 1, band);
        } catch (const std::bad_alloc&) {
          band.ok = false;
        }
        {
          std::lock_guard<std::mutex> lock(mu);
          band.done = true;
        }
        cv.notify_all();
      }
    };
    std::vector<std::thread> pool;
    struct Joiner {
      std::vector<std::thread>& pool;
      std::mutex& mu;
      std::condition_variable& cv;
      bool& stop;
      ~Joiner() {
        {
          std::lock_guard<std::mutex> lock(mu);
          stop = true;
        }
        cv.notify_all();
        for (std::thread& t : pool) t.join();
      }
    } joiner{pool, mu, cv, stop};
    pool.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i) pool.emplace_back(work);
    for (int b = 0; b < bandCount; ++b) {
      Band& band = held[size_t(b % window)];
      {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait(lock, [&] { return band.done; });
      }
      put(band);  // may throw: the joiner stops the workers
      {
        std::lock_guard<std::mutex> lock(mu);
        band.done = false;
        written = b + 1;
      }
      cv.notify_all();
    }
  }
  s.written += rows;
}

void PngStreamEncoder::Finish() {
  Impl& s = *impl_;
  if (s.finished) return;
  if (s.written != s.height)
    throw EImageError("Cannot write the PNG file: rows are missing");
  s.finished = true;
  const uLong adler = s.adler;
  const uint8_t tail[4] = {uint8_t(adler >> 24), uint8_t((adler >> 16) & 0xFF),
                           uint8_t((adler >> 8) & 0xFF), uint8_t(adler & 0xFF)};
  s.idat.Append(tail, 4);
  s.idat.Flush();
  QByteArray end;
  PutChunk(end, "IEND", nullptr, 0);
  s.sink(end.constData(), end.size());
}

void EncodePngTo(const QImage& image, int level, double xdpi, double ydpi, bool transparent,
                 uint32_t transparentRgb, const PngSink& sink) {
  if (image.isNull() || image.format() != QImage::Format_BGR888)
    throw EImageError("There is no 24-bit picture to save");
  PngStreamEncoder encoder(image.width(), image.height(), level, xdpi, ydpi, transparent,
                           transparentRgb, sink);
  encoder.Write(image, 0);
  encoder.Finish();
}

QByteArray EncodePng(const QImage& image, int level, double xdpi, double ydpi, bool transparent,
                     uint32_t transparentRgb) {
  QByteArray out;
  EncodePngTo(image, level, xdpi, ydpi, transparent, transparentRgb,
              [&out](const char* data, qsizetype size) { out.append(data, size); });
  return out;
}

}  // namespace imaging::codec
