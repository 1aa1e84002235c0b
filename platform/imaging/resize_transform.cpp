// Separable resampling with precomputed fixed-point weights, row bands spread over the cores.
#include "platform/imaging/transforms.h"

#include <future>

#include "platform/base/parallel_rows.h"
#include "platform/imaging/band_buffer.h"
#include "platform/imaging/codecs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUILLORA_RESAMPLE_X86 1
#endif

namespace imaging {

namespace {
std::atomic<int> gVectorLevel{2};
}  // namespace

void SetResampleVectorLevel(int level) { gVectorLevel.store(level); }

void ParallelRows(int count, int threads, int64_t workPerRow,
                  const std::function<void(int, int)>& body) {
  if (count <= 0) return;
  int n = threads > 0 ? threads : int(std::thread::hardware_concurrency());
  if (n < 1) n = 1;
  // Below about a million units of work a thread costs more than it saves.
  const int64_t total = int64_t(count) * std::max<int64_t>(workPerRow, 1);
  const int64_t byWork = total / (1 << 20);
  if (byWork < n) n = int(std::max<int64_t>(byWork, 1));
  if (n > count) n = count;
  // Bands of a few rows handed out in turn balance uneven rows; the threads are the program's
  // pool's, not made for each call.
  const int band = std::max(1, std::min(64, count / (n * 4)));
  qpool::ParallelRows(0, count, n, body, band);
}

namespace {

constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;

double Sinc(double x) {
  if (x == 0) return 1.0;
  x *= M_PI;
  return std::sin(x) / x;
}

double FilterSupport(int f) {
  switch (f) {
    case kFilterTriangle: return 1.0;
    case kFilterHermite: return 1.0;
    case kFilterBell: return 1.5;
    case kFilterBSpline: return 2.0;
    case kFilterMitchell: return 2.0;
    default: return 3.0;
  }
}

double FilterValue(int f, double x) {
  x = std::fabs(x);
  switch (f) {
    case kFilterTriangle: return x < 1 ? 1 - x : 0;
    case kFilterHermite: return x < 1 ? (2 * x - 3) * x * x + 1 : 0;
    case kFilterBell:
      if (x < 0.5) return 0.75 - x * x;
      if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
      return 0;
    case kFilterBSpline:
      if (x < 1) return (0.5 * x - 1) * x * x + 2.0 / 3.0;
      if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6.0;
      return 0;
    case kFilterMitchell: {
      const double B = 1.0 / 3.0, C = 1.0 / 3.0;
      if (x < 1)
        return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
      if (x < 2)
        return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x +
                (8 * B + 24 * C)) / 6;
      return 0;
    }
    default: return x < 3 ? Sinc(x) * Sinc(x / 3) : 0;
  }
}

// Weights of every output position along one axis.
struct Contributions {
  int taps = 0;                 // weights per output position (padded with zeros)
  std::vector<int> start;       // first source index
  std::vector<int16_t> weight;  // taps per output position
};

Contributions MakeContributions(int src, int dst, int filter) {
  Contributions c;
  const double scale = double(dst) / src;
  const double fscale = scale < 1 ? scale : 1.0;
  const double support = FilterSupport(filter) / fscale;
  c.taps = std::min(src, int(std::ceil(support * 2)) + 2);
  c.start.resize(size_t(dst));
  c.weight.assign(size_t(dst) * size_t(c.taps), 0);
  std::vector<double> w;
  for (int i = 0; i < dst; ++i) {
    const double center = (i + 0.5) / scale;
    int lo = int(std::floor(center - support));
    int hi = int(std::ceil(center + support));
    // The window is clipped to the source; weights beyond the edges fold onto the edge pixel.
    const int first = std::clamp(lo, 0, src - 1);
    int last = std::clamp(hi, 0, src - 1);
    if (last - first + 1 > c.taps) last = first + c.taps - 1;
    int s = first;
    if (s + c.taps > src) s = src - c.taps;
    if (s > first) s = first;
    c.start[size_t(i)] = s;
    w.assign(size_t(c.taps), 0.0);
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      const double v = FilterValue(filter, (j + 0.5 - center) * fscale);
      if (v == 0) continue;
      const int k = std::clamp(j, 0, src - 1) - s;
      if (k < 0 || k >= c.taps) continue;
      w[size_t(k)] += v;
      sum += v;
    }
    int16_t* out = &c.weight[size_t(i) * size_t(c.taps)];
    if (sum == 0) {
      const int k = std::clamp(int(center), 0, src - 1) - s;
      out[std::clamp(k, 0, c.taps - 1)] = kOne;
      continue;
    }
    int total = 0, biggest = 0;
    for (int k = 0; k < c.taps; ++k) {
      out[k] = int16_t(std::lround(w[size_t(k)] / sum * kOne));
      total += out[k];
      if (std::abs(out[k]) > std::abs(out[biggest])) biggest = k;
    }
    out[biggest] = int16_t(out[biggest] + (kOne - total));  // sums are exactly one
  }
  return c;
}

inline uint8_t Clamp8(int v) {
  v = (v + (kOne / 2)) >> kShift;
  return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Width: source width -> contributions' output width; same height.
// One row of the horizontal pass; Taps > 0 fixes the number of taps so that the compiler
// unrolls the inner loop (the common enlargements and reductions), 0 takes it from c.
// One output pixel of the horizontal pass from the source pixels at p and their weights: the
// scalar sum that the vector paths reproduce to the bit.
inline void ResamplePixel(const uint8_t* p, const int16_t* w, int taps, uint8_t* out) {
  int b = 0, g = 0, r = 0;
  for (int k = 0; k < taps; ++k) {
    b += w[k] * p[3 * k];
    g += w[k] * p[3 * k + 1];
    r += w[k] * p[3 * k + 2];
  }
  out[0] = Clamp8(b);
  out[1] = Clamp8(g);
  out[2] = Clamp8(r);
}

template <int Taps>
void ResampleRow(const uint8_t* in, uint8_t* out, const Contributions& c, int dstW) {
  const int taps = Taps > 0 ? Taps : c.taps;
  const int16_t* w = c.weight.data();
  const int* start = c.start.data();
  for (int x = 0; x < dstW; ++x, w += taps) ResamplePixel(in + 3 * start[x], w, taps, out + 3 * x);
}

#ifdef QUILLORA_RESAMPLE_X86
// The same row with SSSE3: two taps at a time, the pixels' channels spread to 16-bit lanes
// (b0 b1 g0 g1 r0 r1 0 0) and multiplied by the pair of weights with pmaddwd, so that every
// sum is the scalar code's exact integer sum. Pixels whose 16-byte loads would pass the end
// of the source row take the scalar path.
template <int Taps>
__attribute__((target("ssse3"))) void ResampleRowSsse3(const uint8_t* in, uint8_t* out,
                                                       const Contributions& c, int dstW,
                                                       int srcBytes) {
  const int taps = Taps > 0 ? Taps : c.taps;
  const int16_t* w = c.weight.data();
  const int* start = c.start.data();
  const __m128i pairMask =
      _mm_setr_epi8(0, -128, 3, -128, 1, -128, 4, -128, 2, -128, 5, -128, -128, -128, -128, -128);
  const __m128i oneMask = _mm_setr_epi8(0, -128, -128, -128, 1, -128, -128, -128, 2, -128, -128,
                                        -128, -128, -128, -128, -128);
  const __m128i round = _mm_setr_epi32(kOne / 2, kOne / 2, kOne / 2, 0);
  const int span = 3 * ((taps - 1) & ~1) + 16;  // bytes read from the first pixel on
  for (int x = 0; x < dstW; ++x, w += taps) {
    const int s = 3 * start[x];
    const uint8_t* p = in + s;
    if (s + span > srcBytes || x == dstW - 1) {
      ResamplePixel(p, w, taps, out + 3 * x);
      continue;
    }
    __m128i acc = round;
    int k = 0;
    for (; k + 1 < taps; k += 2) {
      const __m128i px = _mm_shuffle_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * k)), pairMask);
      int32_t wp;
      std::memcpy(&wp, w + k, 4);
      acc = _mm_add_epi32(acc, _mm_madd_epi16(px, _mm_set1_epi32(wp)));
    }
    if (k < taps) {
      const __m128i px = _mm_shuffle_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * k)), oneMask);
      acc = _mm_add_epi32(acc, _mm_madd_epi16(px, _mm_set1_epi32(int32_t(uint16_t(w[k])))));
    }
    acc = _mm_srai_epi32(acc, kShift);
    __m128i v = _mm_packs_epi32(acc, acc);
    v = _mm_packus_epi16(v, v);
    // Four bytes written: the fourth is the next pixel's and is written again there.
    const uint32_t bgr = uint32_t(_mm_cvtsi128_si32(v));
    std::memcpy(out + 3 * x, &bgr, 4);
  }
}

// The same with AVX2: two output pixels at a time, one in each 128-bit half.
template <int Taps>
__attribute__((target("avx2"))) void ResampleRowAvx2(const uint8_t* in, uint8_t* out,
                                                     const Contributions& c, int dstW,
                                                     int srcBytes) {
  const int taps = Taps > 0 ? Taps : c.taps;
  const int16_t* w = c.weight.data();
  const int* start = c.start.data();
  const __m256i pairMask =
      _mm256_setr_epi8(0, -128, 3, -128, 1, -128, 4, -128, 2, -128, 5, -128, -128, -128, -128,
                       -128, 0, -128, 3, -128, 1, -128, 4, -128, 2, -128, 5, -128, -128, -128,
                       -128, -128);
  const __m256i oneMask = _mm256_setr_epi8(
      0, -128, -128, -128, 1, -128, -128, -128, 2, -128, -128, -128, -128, -128, -128, -128, 0,
      -128, -128, -128, 1, -128, -128, -128, 2, -128, -128, -128, -128, -128, -128, -128);
  const __m256i round = _mm256_setr_epi32(kOne / 2, kOne / 2, kOne / 2, 0, kOne / 2, kOne / 2,
                                          kOne / 2, 0);
  const int span = 3 * ((taps - 1) & ~1) + 16;
  int x = 0;
  for (; x + 2 < dstW; x += 2, w += 2 * taps) {
    const int s0 = 3 * start[x], s1 = 3 * start[x + 1];
    if (s0 + span > srcBytes || s1 + span > srcBytes) break;
    const uint8_t* p0 = in + s0;
    const uint8_t* p1 = in + s1;
    __m256i acc = round;
    int k = 0;
    for (; k + 1 < taps; k += 2) {
      const __m256i v = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + 3 * k))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + 3 * k)), 1);
      int32_t w0, w1;
      std::memcpy(&w0, w + k, 4);
      std::memcpy(&w1, w + taps + k, 4);
      const __m256i wv = _mm256_setr_epi32(w0, w0, w0, w0, w1, w1, w1, w1);
      acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_shuffle_epi8(v, pairMask), wv));
    }
    if (k < taps) {
      const __m256i v = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + 3 * k))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + 3 * k)), 1);
      const int32_t w0 = int32_t(uint16_t(w[k])), w1 = int32_t(uint16_t(w[taps + k]));
      const __m256i wv = _mm256_setr_epi32(w0, w0, w0, w0, w1, w1, w1, w1);
      acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_shuffle_epi8(v, oneMask), wv));
    }
    acc = _mm256_srai_epi32(acc, kShift);
    __m256i v = _mm256_packs_epi32(acc, acc);
    v = _mm256_packus_epi16(v, v);
    // Four bytes a pixel: the fourth is the next pixel's and is written again there.
    const uint32_t bgr0 = uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(v)));
    const uint32_t bgr1 = uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(v, 1)));
    std::memcpy(out + 3 * x, &bgr0, 4);
    std::memcpy(out + 3 * x + 3, &bgr1, 4);
  }
  // The rest (near the row's end) one pixel at a time.
  for (; x < dstW; ++x, w += taps) ResamplePixel(in + 3 * start[x], w, taps, out + 3 * x);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

// A picture of w x h for a pass's result: in `into`'s memory when one is given, else new.
QImage NewRows(TBandBuffer* into, int w, int h) {
  return into != nullptr ? into->Take(w, h, QImage::Format_BGR888) : codec::NewBgr(w, h);
}

// The horizontal pass of src's rows into dst's (dstW wide, as many rows as src).
void HorizontalPass(const QImage& src, const Contributions& c, int dstW, int threads, QImage& dst) {
  uint8_t* const dstBits = dst.bits();
  const qsizetype dstLine = dst.bytesPerLine();
  const auto dstRow = [dstBits, dstLine](int y) { return dstBits + y * dstLine; };
  const int taps = c.taps;
  auto row = &ResampleRow<0>;
  switch (taps) {
    case 2: row = &ResampleRow<2>; break;
    case 4: row = &ResampleRow<4>; break;
    case 6: row = &ResampleRow<6>; break;
    case 7: row = &ResampleRow<7>; break;
    case 8: row = &ResampleRow<8>; break;
    default: break;
  }
#ifdef QUILLORA_RESAMPLE_X86
  if (gVectorLevel.load() >= 1 && HasSsse3()) {
    auto vrow = &ResampleRowSsse3<0>;
    switch (taps) {
      case 2: vrow = &ResampleRowSsse3<2>; break;
      case 4: vrow = &ResampleRowSsse3<4>; break;
      case 6: vrow = &ResampleRowSsse3<6>; break;
      case 7: vrow = &ResampleRowSsse3<7>; break;
      case 8: vrow = &ResampleRowSsse3<8>; break;
      default: break;
    }
    if (gVectorLevel.load() >= 2 && HasAvx2()) {
      switch (taps) {
        case 2: vrow = &ResampleRowAvx2<2>; break;
        case 4: vrow = &ResampleRowAvx2<4>; break;
        case 6: vrow = &ResampleRowAvx2<6>; break;
        case 7: vrow = &ResampleRowAvx2<7>; break;
        case 8: vrow = &ResampleRowAvx2<8>; break;
        default: vrow = &ResampleRowAvx2<0>; break;
      }
    }
    const int srcBytes = src.width() * 3;
    ParallelRows(src.height(), threads, int64_t(dstW) * taps * 3, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) vrow(src.constScanLine(y), dstRow(y), c, dstW, srcBytes);
    });
    return;
  }
#endif
  ParallelRows(src.height(), threads, int64_t(dstW) * taps * 3, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) row(src.constScanLine(y), dstRow(y), c, dstW);
  });
}

QImage ResampleHorizontal(const QImage& src, const Contributions& c, int dstW, int threads,
                          TBandBuffer* into = nullptr) {
  QImage dst = NewRows(into, dstW, src.height());
  HorizontalPass(src, c, dstW, threads, dst);
  return dst;
}

// Output rows y0..y1 of the vertical pass (the result's row 0 is output row y0); src's row 0
// is the source's row srcTop.
QImage ResampleVerticalRows(const QImage& src, const Contributions& c, int y0, int y1,
                            int threads, int srcTop = 0, TBandBuffer* into = nullptr) {
  const int dstH = y1 - y0;
  QImage dst = NewRows(into, src.width(), dstH);
  uint8_t* const dstBits = dst.bits();
  const qsizetype dstLine = dst.bytesPerLine();
  const int taps = c.taps;
  const int rowBytes = src.width() * 3;
  constexpr int kChunk = 4096;
  ParallelRows(dstH, threads, int64_t(rowBytes) * taps, [&](int r0, int r1) {
    std::vector<int32_t> acc(size_t(std::min(rowBytes, kChunk)));
    for (int r = r0; r < r1; ++r) {
      const int y = y0 + r;
      const int16_t* w = &c.weight[size_t(y) * size_t(taps)];
      const int s = c.start[size_t(y)] - srcTop;
      uint8_t* out = dstBits + r * dstLine;
      int done = 0;
#ifdef QUILLORA_RESAMPLE_X86
      // SSE2: two rows at a time, bytes of the pair interleaved as 16-bit lanes and multiplied
      // by the pair of weights with pmaddwd (the same integer sums as below), 16 bytes a step.
      if (gVectorLevel.load() >= 1) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i round = _mm_set1_epi32(kOne / 2);
        const int vecBytes = rowBytes & ~15;
        for (int x = 0; x < vecBytes; x += 16) {
          __m128i a0 = round, a1 = round, a2 = round, a3 = round;
          for (int k = 0; k < taps; k += 2) {
            const int32_t w0 = w[k], w1 = k + 1 < taps ? w[k + 1] : 0;
            if (w0 == 0 && w1 == 0) continue;
            const __m128i wp = _mm_set1_epi32(int32_t(uint32_t(uint16_t(w0)) |
                                                      (uint32_t(uint16_t(w1)) << 16)));
            const __m128i ra = _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(src.constScanLine(s + k) + x));
            const __m128i rb =
                w1 != 0 ? _mm_loadu_si128(
                              reinterpret_cast<const __m128i*>(src.constScanLine(s + k + 1) + x))
                        : zero;
            const __m128i lo = _mm_unpacklo_epi8(ra, rb);  // a0 b0 a1 b1 ... as bytes
            const __m128i hi = _mm_unpackhi_epi8(ra, rb);
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wp));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wp));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wp));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wp));
          }
          a0 = _mm_srai_epi32(a0, kShift);
          a1 = _mm_srai_epi32(a1, kShift);
          a2 = _mm_srai_epi32(a2, kShift);
          a3 = _mm_srai_epi32(a3, kShift);
          const __m128i v =
              _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
        }
        done = vecBytes;
      }
#endif
      for (int x0 = done; x0 < rowBytes; x0 += kChunk) {
        const int n = std::min(kChunk, rowBytes - x0);
        int32_t* a = acc.data();
        std::fill(a, a + n, kOne / 2);
        for (int k = 0; k < taps; ++k) {
          const int32_t wk = w[k];
          if (wk == 0) continue;
          const uint8_t* in = src.constScanLine(s + k) + x0;
          for (int i = 0; i < n; ++i) a[i] += wk * in[i];
        }
        for (int i = 0; i < n; ++i) {
          const int v = a[i] >> kShift;
          out[x0 + i] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
      }
    }
  });
  return dst;
}

QImage ResampleVertical(const QImage& src, const Contributions& c, int dstH, int threads) {
  return ResampleVerticalRows(src, c, 0, dstH, threads);
}

// The source row of the nearest-pixel picture's row y (h rows from srcH).
int NearestSourceRow(int y, int srcH, int h) {
  return std::min(srcH - 1, int((int64_t(2 * y + 1) * srcH) / (2 * int64_t(h))));
}

// Rows y0..y1 of the nearest-pixel picture of w x h from a source of srcH rows, of which src
// holds the rows from srcTop on.
QImage NearestRows(const QImage& src, int srcH, int w, int h, int y0, int y1, int threads,
                   int srcTop = 0, TBandBuffer* into = nullptr) {
  QImage dst = NewRows(into, w, y1 - y0);
  uint8_t* const dstBits = dst.bits();
  const qsizetype dstLine = dst.bytesPerLine();
  std::vector<int> xs(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x)
    xs[size_t(x)] = std::min(src.width() - 1, int((int64_t(2 * x + 1) * src.width()) / (2 * int64_t(w))));
  ParallelRows(y1 - y0, threads, int64_t(w), [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) {
      const int y = y0 + r;
      const uint8_t* in = src.constScanLine(NearestSourceRow(y, srcH, h) - srcTop);
      uint8_t* out = dstBits + r * dstLine;
      for (int x = 0; x < w; ++x) std::memcpy(out + 3 * x, in + 3 * xs[size_t(x)], 3);
    }
  });
  return dst;
}

QImage Nearest(const QImage& src, int w, int h, int threads) {
  return NearestRows(src, src.height(), w, h, 0, h, threads);
}

}  // namespace

QImage TResizeTransform::Resize(const QImage& source) const {
  if (source.isNull() || source.format() != QImage::Format_BGR888)
    throw EImageError("There is no 24-bit picture to resize");
  codec::CheckSize(Width, Height);
  const int sw = source.width(), sh = source.height();
  if (sw == Width && sh == Height) return source;
  if (!Interpolate) return Nearest(source, Width, Height, Threads);
  const int filter = (Filter >= 0 && Filter < kFilterCount) ? Filter : kFilterLanczos3;
  if (sw == Width) {
    return ResampleVertical(source, MakeContributions(sh, Height, filter), Height, Threads);
  }
  if (sh == Height) {
    return ResampleHorizontal(source, MakeContributions(sw, Width, filter), Width, Threads);
  }
  const Contributions cx = MakeContributions(sw, Width, filter);
  const Contributions cy = MakeContributions(sh, Height, filter);
  // The order that does less work.
  const double horizontalFirst = double(sh) * Width * cx.taps + double(Height) * Width * cy.taps;
  const double verticalFirst = double(Height) * sw * cy.taps + double(Height) * Width * cx.taps;
  if (horizontalFirst <= verticalFirst) {
    const QImage mid = ResampleHorizontal(source, cx, Width, Threads);
    return ResampleVertical(mid, cy, Height, Threads);
  }
  const QImage mid = ResampleVertical(source, cy, Height, Threads);
  return ResampleHorizontal(mid, cx, Width, Threads);
}

namespace {

// What every band of one resize shares: the filters' weights and the order of the passes. A
// band is made from the source's rows its output rows read, so that bands made on their own
// are the rows of the whole result to the bit.
class TBandPlan {
 public:
  TBandPlan(const TResizeTransform& t, int sw, int sh) : t_(t), sw_(sw), sh_(sh) {
    if (sw <= 0 || sh <= 0) throw EImageError("There is no 24-bit picture to resize");
    if (t.Width <= 0 || t.Height <= 0 || t.Width > kMaxSide || t.Height > kMaxSide)
      throw EImageError("The picture is too large (" + std::to_string(t.Width) + " x " +
                        std::to_string(t.Height) + " pixels)");
    const int filter = (t.Filter >= 0 && t.Filter < kFilterCount) ? t.Filter : kFilterLanczos3;
    if (t.Interpolate) {
      if (sw != t.Width) cx_ = MakeContributions(sw, t.Width, filter);
      if (sh != t.Height) cy_ = MakeContributions(sh, t.Height, filter);
    }
    // Resize's order of the passes where it widens first: a band then widens the source rows
    // under it and weights those down. Otherwise the narrowing vertical pass comes first,
    // which keeps each band's work and memory small.
    horizontalFirst_ =
        t.Interpolate && t.WholeOrder && sw != t.Width && sh != t.Height &&
        double(sh) * t.Width * cx_.taps + double(t.Height) * t.Width * cy_.taps <=
            double(t.Height) * sw * cy_.taps + double(t.Height) * t.Width * cx_.taps;
  }

  // The source's rows lo..hi-1 that output rows y0..y1-1 read.
  std::pair<int, int> SourceRows(int y0, int y1) const {
    if (!t_.Interpolate)
      return {NearestSourceRow(y0, sh_, t_.Height), NearestSourceRow(y1 - 1, sh_, t_.Height) + 1};
    if (sh_ == t_.Height) return {y0, y1};
    int lo = sh_, hi = 0;
    for (int y = y0; y < y1; ++y) {
      lo = std::min(lo, cy_.start[size_t(y)]);
      hi = std::max(hi, cy_.start[size_t(y)] + cy_.taps);
    }
    return {lo, std::min(hi, sh_)};
  }

  // Output rows y0..y1-1 from src, the source's rows from lo on; the passes' results in the
  // memory of mid and out where given.
  QImage Rows(const QImage& src, int lo, int y0, int y1, TBandBuffer* mid = nullptr,
              TBandBuffer* out = nullptr) const {
    const int threads = t_.Threads;
    if (!t_.Interpolate)
      return NearestRows(src, sh_, t_.Width, t_.Height, y0, y1, threads, lo, out);
    if (horizontalFirst_) {
      const QImage wide = ResampleHorizontal(src, cx_, t_.Width, threads, mid);
      return ResampleVerticalRows(wide, cy_, y0, y1, threads, lo, out);
    }
    if (sh_ == t_.Height)
      return sw_ != t_.Width ? ResampleHorizontal(src, cx_, t_.Width, threads, out) : src.copy();
    const bool across = sw_ != t_.Width;
    const QImage down = ResampleVerticalRows(src, cy_, y0, y1, threads, lo, across ? mid : out);
    return across ? ResampleHorizontal(down, cx_, t_.Width, threads, out) : down;
  }

  // Whether a band widens the source rows it reads before weighting them down (and so could
  // take again the widened rows an earlier band shares with it), and the horizontal weights.
  bool HorizontalFirst() const { return horizontalFirst_; }
  const Contributions& Across() const { return cx_; }
  const Contributions& Down() const { return cy_; }

 private:
  const TResizeTransform& t_;
  int sw_, sh_;
  Contributions cx_, cy_;
  bool horizontalFirst_ = false;
};

// Rows lo..hi-1 of a picture held whole: a view of them, not a copy.
QImage RowsView(const QImage& source, int lo, int hi) {
  return QImage(source.constScanLine(lo), source.width(), hi - lo, source.bytesPerLine(),
                QImage::Format_BGR888);
}

void CheckBgr(const QImage& source) {
  if (source.isNull() || source.format() != QImage::Format_BGR888)
    throw EImageError("There is no 24-bit picture to resize");
}

}  // namespace

QImage TResizeTransform::ResizeRows(const QImage& source, int y0, int y1) const {
  CheckBgr(source);
  const TBandPlan plan(*this, source.width(), source.height());
  y0 = std::clamp(y0, 0, Height);
  y1 = std::clamp(y1, y0, Height);
  const auto [lo, hi] = plan.SourceRows(y0, y1);
  return plan.Rows(RowsView(source, lo, hi), lo, y0, y1);
}

struct TRowResizer::Impl {
  Impl(const TResizeTransform& t, const QImage& s)
      : transform(t), source(s), plan(transform, s.width(), s.height()) {}
  const TResizeTransform transform;
  const QImage source;
  const TBandPlan plan;
  // The widened source rows of the last band, from the source's row wideLo on, and the rows
  // of them that the next band reads again, kept aside while that band's rows are made.
  QImage wide;
  int wideLo = 0;
  TBandBuffer wideBuffer, carryBuffer, mid, out;
};

TRowResizer::TRowResizer(const TResizeTransform& transform, const QImage& source) {
  CheckBgr(source);
  impl_ = std::make_unique<Impl>(transform, source);
}

TRowResizer::~TRowResizer() = default;

QImage TRowResizer::Rows(int y0, int y1) {
  Impl& s = *impl_;
  const TResizeTransform& t = s.transform;
  y0 = std::clamp(y0, 0, t.Height);
  y1 = std::clamp(y1, y0, t.Height);
  const auto sourceRows = s.plan.SourceRows(y0, y1);
  const int lo = sourceRows.first, hi = sourceRows.second;
  if (!s.plan.HorizontalFirst())
    return s.plan.Rows(RowsView(s.source, lo, hi), lo, y0, y1, &s.mid, &s.out);
  // The source rows lo..hi-1 widened: those the last band widened too are taken again, the
  // others widened now (a row widens on its own, so the rows are the same either way).
  const size_t rowBytes = size_t(t.Width) * 3;
  const int keptLo = std::max(lo, s.wideLo);
  const int keptHi = std::min(hi, s.wide.isNull() ? lo : s.wideLo + s.wide.height());
  QImage carry;
  if (keptLo < keptHi) {
    carry = s.carryBuffer.Take(t.Width, keptHi - keptLo, QImage::Format_BGR888);
    uint8_t* const bits = carry.bits();
    for (int y = keptLo; y < keptHi; ++y)
      std::memcpy(bits + (y - keptLo) * carry.bytesPerLine(), s.wide.constScanLine(y - s.wideLo),
                  rowBytes);
  }
  s.wide = QImage();
  QImage wide = s.wideBuffer.Take(t.Width, hi - lo, QImage::Format_BGR888);
  uint8_t* const bits = wide.bits();
  const qsizetype line = wide.bytesPerLine();
  const auto widen = [&](int a, int b) {
    if (a >= b) return;
    QImage rows(bits + (a - lo) * line, t.Width, b - a, line, QImage::Format_BGR888);
    HorizontalPass(RowsView(s.source, a, b), s.plan.Across(), t.Width, t.Threads, rows);
  };
  if (keptLo < keptHi) {
    for (int y = keptLo; y < keptHi; ++y)
      std::memcpy(bits + (y - lo) * line, carry.constScanLine(y - keptLo), rowBytes);
    widen(lo, keptLo);
    widen(keptHi, hi);
  } else {
    widen(lo, hi);
  }
  s.wide = wide;
  s.wideLo = lo;
  return ResampleVerticalRows(wide, s.plan.Down(), y0, y1, t.Threads, lo, &s.out);
}

void TResizeTransform::ResizeBands(const QImage& source,
                                   const std::function<void(const QImage&)>& sink,
                                   int bandRows, bool overlap) const {
  CheckBgr(source);
  ResizeBands(
      source.width(), source.height(),
      [&source](int lo, int hi) { return RowsView(source, lo, hi); }, sink, bandRows, overlap);
}

void TResizeTransform::ResizeBands(int sw, int sh, const TSourceRows& rows,
                                   const std::function<void(const QImage&)>& sink,
                                   int bandRows, bool overlap) const {
  const TBandPlan plan(*this, sw, sh);
  if (bandRows <= 0) bandRows = std::max(16, int((16 << 20) / (int64_t(Width) * 3)));
  // A band: its output rows, and the source's rows lo.. that they read (src).
  struct TBandSource {
    int y0, y1, lo;
    QImage src;
  };
  const auto sourceOf = [&](int y0) {
    TBandSource b{y0, std::min(Height, y0 + bandRows), 0, QImage()};
    const auto [lo, hi] = plan.SourceRows(b.y0, b.y1);
    b.lo = lo;
    b.src = rows(lo, hi);
    if (b.src.isNull() || b.src.format() != QImage::Format_BGR888 || b.src.width() != sw ||
        b.src.height() != hi - lo)
      throw EImageError("The source rows do not fit the picture");
    return b;
  };
  // Bands are made in memory used again: two sets, as with overlap one band is made while the
  // sink takes the other.
  TBandBuffer mids[2], outs[2];
  const auto makeBand = [&plan, &mids, &outs](const TBandSource& b, int set) {
    return plan.Rows(b.src, b.lo, b.y0, b.y1, &mids[set], &outs[set]);
  };
  if (!overlap) {
    for (int y0 = 0; y0 < Height; y0 += bandRows) sink(makeBand(sourceOf(y0), 0));
    return;
  }
  // The next band is made while the caller's sink takes the current one, and its source rows
  // are fetched while the current one is made (rows and the sink stay on the calling thread:
  // they may draw, write a file, show progress or end the work by throwing; a throw waits for
  // the band being made, then leaves).
  TBandSource pending = sourceOf(0);
  int set = 0;
  std::future<QImage> next =
      std::async(std::launch::async, [&makeBand, b = pending, set] { return makeBand(b, set); });
  for (int y0 = 0; y0 < Height; y0 += bandRows) {
    const bool more = y0 + bandRows < Height;
    if (more) pending = sourceOf(y0 + bandRows);
    const QImage band = next.get();
    set = 1 - set;
    if (more)
      next = std::async(std::launch::async,
                        [&makeBand, b = pending, set] { return makeBand(b, set); });
    sink(band);
  }
}

void TResizeTransform::Apply(TDibGraphic& graphic) const {
  if (graphic.Empty()) throw EImageError("There is no picture to resize");
  QImage out = Resize(graphic.Image());
  graphic.MutableImage() = out;
}

}  // namespace imaging
