// Picture effects: tone curves through lookup tables, colour reduction (fixed palettes, a
// median-cut palette, Floyd-Steinberg error diffusion), convolutions from one kernel table and
// a few pixel functions. Rows are split into bands over the cores; long runs are cut into
// slices so that the progress is reported on the calling thread between slices.
#include "platform/imaging/effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/imaging/codecs.h"
#include "platform/imaging/transforms.h"

namespace imaging {

namespace {

// Rewrites 24-bit blue-green-red pictures. Each effect takes its source through SourceOf, computes
// into a detached copy or a new image, and assigns that to the graphic as its last step, so an
// exception on the way leaves the old pixels in place. Tone effects fill a 256-entry table for
// ApplyLut; effects that look at neighbouring pixels go through MapNeighbourhood, which reads the
// untouched source while writing a second image. Both hand their rows to RunRows. Error-diffusion
// dithering is the exception: it walks the rows one after another, since each pixel depends on the
// errors of earlier ones. FilterEffect first looks for a kernel in FilterTable and otherwise picks
// one of the special filters.
constexpr int kSlices = 20;

// Runs body(first, last) over [0, rows) in bands over the cores; with a progress procedure the
// rows are done in slices, each followed by a report.
void RunRows(int rows, int64_t workPerRow, const TProgressProc& progress,
             const std::function<void(int, int)>& body) {
  if (rows <= 0) return;
  // A picture with fewer rows than kSlices gets one row per slice, so no slice is empty. Without a
  // progress procedure one slice covers everything.
  const int slices = progress ? std::min(rows, kSlices) : 1;
  for (int s = 0; s < slices; ++s) {
    // Computing both bounds from the slice number makes the slices meet without gaps or overlap:
    // 50 rows in 20 slices start 0..2, 2..5. The 64-bit product keeps tall pictures from
    // overflowing.
    const int a = int(int64_t(rows) * s / slices), b = int(int64_t(rows) * (s + 1) / slices);
    // The body receives picture rows, not rows relative to the slice, hence the added start. Bands
    // may run at the same time, so a body must write only its own rows.
    if (b > a) ParallelRows(b - a, 0, workPerRow, [&](int f, int l) { body(a + f, a + l); });
    if (progress) progress(int(int64_t(100) * (s + 1) / slices));
  }
}

// The reference points into the graphic. Callers copy it into a QImage, which shares the pixels
// until one side is written to.
const QImage& SourceOf(const TDibGraphic& graphic, const char* what) {
  // The pixel loops assume three bytes per pixel in blue, green, red order, so other formats are
  // refused here. The second argument finishes the error message.
  if (graphic.Empty() || graphic.Image().format() != QImage::Format_BGR888)
    throw EImageError(std::string("There is no 24-bit picture to ") + what);
  return graphic.Image();
}

inline uint8_t Clamp255(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

inline int Luminance(const uint8_t* p) {  // p: blue, green, red
  // The weights add up to 1000 and the 500 rounds to nearest, so white gives 255500 / 1000 = 255
  // and the result stays within a byte.
  return (299 * p[2] + 587 * p[1] + 114 * p[0] + 500) / 1000;
}

// Division rounding halves away from zero (d > 0).
inline int DivRound(int64_t n, int d) {
  // C++ division truncates towards zero, so a negative n is negated, rounded and negated back: 5 /
  // 10 gives 1 and -5 / 10 gives -1. Doubling both sides allows the half to be added for odd
  // divisors too.
  return n >= 0 ? int((2 * n + d) / (2 * int64_t(d))) : -int((-2 * n + d) / (2 * int64_t(d)));
}

// Applies one lookup table to every channel.
void ApplyLut(TDibGraphic& graphic, const std::array<uint8_t, 256>& lut, const TProgressProc& progress,
              const char* what) {
  QImage img = SourceOf(graphic, what);
  uint8_t* bits = img.bits();  // detaches here, on the calling thread
  const qsizetype bpl = img.bytesPerLine();
  const int w = img.width();
  RunRows(img.height(), int64_t(w) * 3, progress, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      uint8_t* p = bits + y * bpl;
      // Only the 3 * w pixel bytes are mapped; padding at the end of a scan line stays as it is.
      for (int i = 0; i < 3 * w; ++i) p[i] = lut[p[i]];
    }
  });
  graphic.MutableImage() = img;
}

// A new picture of the same size, written row by row from the source.
struct TRowJob {
  const uint8_t* Src;
  qsizetype SrcBpl;
  uint8_t* Dst;
  qsizetype DstBpl;
  int W, H;
  // A row above or below the picture resolves to the first or last row, which is how neighbourhood
  // filters repeat the edge. H must be at least 1 for the clamp to be valid.
  const uint8_t* Row(int y) const { return Src + qsizetype(std::clamp(y, 0, H - 1)) * SrcBpl; }
};

// The body is called once per row with the output row to fill and may read any source row through
// the job. It runs on several threads at once, so what it captures must be read-only.
template <typename Body>
void MapNeighbourhood(TDibGraphic& graphic, const char* what, int64_t workPerPixel,
                      const TProgressProc& progress, Body body) {
  // This copy keeps the source pixels alive and unchanged until every row is done. Filtering in
  // place would feed already changed neighbours into later pixels.
  const QImage src = SourceOf(graphic, what);
  QImage dst = codec::NewBgr(src.width(), src.height());
  TRowJob job{src.constBits(), src.bytesPerLine(), dst.bits(), dst.bytesPerLine(), src.width(), src.height()};
  RunRows(job.H, int64_t(job.W) * workPerPixel, progress, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) body(job, y, job.Dst + y * job.DstBpl);
  });
  graphic.MutableImage() = dst;
}

// ---- kernels ---------------------------------------------------------------------------------

TKernel K(int size, std::vector<int> c, int divisor, int bias = 0, bool grey = false, bool absolute = false) {
  // Nothing is checked here; ConvolveEffect tests the size, the coefficient count and the divisor
  // when the kernel is run.
  TKernel k;
  k.Size = size;
  k.Coefficients = std::move(c);
  k.Divisor = divisor;
  k.Bias = bias;
  k.Grey = grey;
  k.Absolute = absolute;
  return k;
}

// The outer product of a row with itself.
std::vector<int> Outer(const std::vector<int>& v) {
  // The sum of the result is the square of the row's sum, which gives the divisor that keeps
  // brightness: 1+4+6+4+1 = 16 needs 256, and 1+2+3+2+1 = 9 needs 81.
  std::vector<int> out;
  for (int a : v)
    for (int b : v) out.push_back(a * b);
  return out;
}

// A line of ones through the middle row of a square.
std::vector<int> HorizontalLine(int size) {
  // The ones add up to size, so dividing by size makes a horizontal average that keeps flat areas
  // unchanged.
  std::vector<int> c(size_t(size * size), 0);
  for (int x = 0; x < size; ++x) c[size_t((size / 2) * size + x)] = 1;
  return c;
}

std::vector<int> UnsharpCoefficients() {
  std::vector<int> c = Outer({1, 4, 6, 4, 1});
  for (int& v : c) v = -v;
  // Index 12 is the centre of the 5 x 5 square. The negated blur sums to -256, so adding 512
  // brings the total to 256, equal to the divisor, and flat areas keep their value.
  c[12] += 512;  // twice the picture less its blur
  return c;
}

// When HasKernel is false the Kernel field is left at its defaults and must not be run;
// FilterKernel returns nullptr for such a row.
struct TFilterRow {
  const char* Name;
  bool HasKernel;
  TKernel Kernel;
};

// Rows must stand in the order of TFilter, because FilterName, FilterKernel and GlowFilter index
// the table by the enum value. A new filter needs its row at the matching place. The table is
// built on first use and lives until the program ends, so pointers to its kernels remain valid.
const std::vector<TFilterRow>& FilterTable() {
  static const std::vector<TFilterRow> table = {
      {"Emboss Color", true, K(3, {-2, -1, 0, -1, 1, 1, 0, 1, 2}, 1)},
      {"Emboss Light", true, K(3, {-1, -1, 0, -1, 0, 1, 0, 1, 1}, 1, 176, true)},
      {"Emboss Medium", true, K(3, {-1, -1, 0, -1, 0, 1, 0, 1, 1}, 1, 128, true)},
      {"Emboss Dark", true, K(3, {-1, -1, 0, -1, 0, 1, 0, 1, 1}, 1, 80, true)},
      {"Blur", true, K(3, {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16)},
      {"Blur More", true, K(5, std::vector<int>(25, 1), 25)},
      {"Blur Softly", true, K(3, {0, 1, 0, 1, 4, 1, 0, 1, 0}, 8)},
      {"Blur Average", true, K(3, std::vector<int>(9, 1), 9)},
      {"Gaussian Blur", true, K(5, Outer({1, 4, 6, 4, 1}), 256)},
      {"Bartlett Blur", true, K(5, Outer({1, 2, 3, 2, 1}), 81)},
      {"Motion Blur", true, MotionBlurKernel()},
      {"Edge Enhance", true, K(3, {-1, -1, -1, -1, 10, -1, -1, -1, -1}, 2)},
      {"Edge Detect Strong", true, K(3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1, 0, false, true)},
      {"Edge Detect Weak", true, K(3, {0, -1, 0, -1, 4, -1, 0, -1, 0}, 1, 0, false, true)},
      {"Sharpen Normal", true, K(3, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1)},
      {"Sharpen More", true, K(3, {-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1)},
      {"Sharpen Less", true, K(3, {-1, -1, -1, -1, 17, -1, -1, -1, -1}, 9)},
      {"Sharpen Even Less", true, K(3, {-1, -1, -1, -1, 25, -1, -1, -1, -1}, 17)},
      {"Directional Sharpen", true, K(3, {-1, -1, -1, 0, 4, 0, 0, 0, 0}, 1)},
      {"Unsharp Mask", true, K(5, UnsharpCoefficients(), 256)},
      {"Glow", false, {}},
      {"Glowing Edge", false, {}},
      {"Average", true, K(3, std::vector<int>(9, 1), 9)},
      {"Prewitt", false, {}},
      {"Trace Contour", false, {}},
      {"Etch", true, K(3, {0, 0, -1, 0, 0, 0, 1, 0, 0}, 1, 128, true)},
      {"Laplacian HV", true, K(3, {0, -1, 0, -1, 4, -1, 0, -1, 0}, 1)},
      {"Laplacian Omni", true, K(3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1)},
      {"Sobel Pass", false, {}},
      {"Waggle", false, {}},
      {"Pattern", false, {}},
      {"Jittery", false, {}},
      {"Sandy", false, {}},
      {"Man Hildreth 5x5", true,
       K(5, {0, 0, -1, 0, 0, 0, -1, -2, -1, 0, -1, -2, 16, -2, -1, 0, -1, -2, -1, 0, 0, 0, -1, 0, 0}, 1)},
      {"Directional Medium", true, K(5, HorizontalLine(5), 5)},
      {"Directional More", true, K(7, HorizontalLine(7), 7)},
  };
  return table;
}

// A repeatable random number of a pixel.
inline uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  // The value depends only on the position and the seed, not on a running generator, so the result
  // is the same however the rows are split over threads. Unsigned arithmetic wraps by definition.
  uint32_t h = x * 0x9E3779B1u ^ (y * 0x85EBCA77u) ^ (seed * 0xC2B2AE3Du);
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Gradient filters: the two 3 x 3 derivatives per channel (or of the luminance).
enum class TGradient { Prewitt, Sobel, GlowingEdge, TraceContour };

// Differences between opposite sides of the 3 x 3 square give a horizontal and a vertical slope
// per channel; the kind decides how they are combined and shown. With 0 on the left and 20 on the
// right, Sobel gets gx = 20 + 40 + 20 = 80, GlowingEdge shows 160 and TraceContour 255 - 160 = 95.
void GradientFilter(TDibGraphic& graphic, TGradient kind, const TProgressProc& progress) {
  const bool prewitt = kind == TGradient::Prewitt;
  const int side = prewitt ? 1 : 2;  // weight of the middle row/column
  MapNeighbourhood(graphic, "filter", 18, progress, [&](const TRowJob& j, int y, uint8_t* out) {
    const uint8_t* rows[3] = {j.Row(y - 1), j.Row(y), j.Row(y + 1)};
    for (int x = 0; x < j.W; ++x) {
      // These are byte offsets, already multiplied by 3. At the left and right borders the missing
      // neighbour is replaced by the border pixel itself.
      const int xl = 3 * std::max(0, x - 1), xc = 3 * x, xr = 3 * std::min(j.W - 1, x + 1);
      int mag[3];
      for (int c = 0; c < 3; ++c) {
        auto v = [&](int r, int xo) { return int(rows[r][xo + c]); };
        const int gx = (v(0, xr) + side * v(1, xr) + v(2, xr)) - (v(0, xl) + side * v(1, xl) + v(2, xl));
        const int gy = (v(2, xl) + side * v(2, xc) + v(2, xr)) - (v(0, xl) + side * v(0, xc) + v(0, xr));
        // Prewitt adds the absolute slopes, while the other kinds take the length of the slope
        // vector. Both can exceed 255, so clamping waits until the output step.
        mag[c] = prewitt ? std::abs(gx) + std::abs(gy)
                         : int(std::lround(std::sqrt(double(gx) * gx + double(gy) * gy)));
      }
      uint8_t* o = out + 3 * x;
      switch (kind) {
        case TGradient::Prewitt:
        case TGradient::Sobel:
          for (int c = 0; c < 3; ++c) o[c] = Clamp255(mag[c]);
          break;
        case TGradient::GlowingEdge:  // coloured edges glowing on black
          for (int c = 0; c < 3; ++c) o[c] = Clamp255(2 * mag[c]);
          break;
        case TGradient::TraceContour: {  // dark contours on white
          // The luminance weights are repeated here because Luminance reads bytes and these
          // magnitudes can be larger than a byte.
          const int m = (299 * mag[2] + 587 * mag[1] + 114 * mag[0] + 500) / 1000;
          o[0] = o[1] = o[2] = Clamp255(255 - 2 * m);
          break;
        }
      }
    }
  });
}

void GlowFilter(TDibGraphic& graphic, const TProgressProc& progress) {
  TDibGraphic blurred;
  blurred.SetImage(SourceOf(graphic, "filter"));
  // The blur must be complete before the blend starts, as it works on a separate graphic. It is
  // run without the progress procedure, so the caller sees only the percentages of the blend.
  ConvolveEffect(blurred, FilterTable()[size_t(TFilter::BlurMore)].Kernel);
  const QImage& b = blurred.Image();
  MapNeighbourhood(graphic, "filter", 3, progress, [&](const TRowJob& j, int y, uint8_t* out) {
    const uint8_t* s = j.Row(y);
    const uint8_t* bl = b.constScanLine(y);
    // The screen blend multiplies the distances from white, so a channel never gets darker than
    // its source: 100 with a blurred 100 gives 255 - 155 * 155 / 255 = 161.
    for (int i = 0; i < 3 * j.W; ++i) out[i] = uint8_t(255 - (255 - s[i]) * (255 - bl[i]) / 255);  // screen
  });
}

void DisplaceFilter(TDibGraphic& graphic, TFilter filter, uint32_t seed, const TProgressProc& progress) {
  // For Waggle the seed only sets where the wave starts, in whole degrees, so seeds 360 apart give
  // the same picture.
  const double phase = (seed % 360) * M_PI / 180.0;
  MapNeighbourhood(graphic, "filter", 2, progress, [&](const TRowJob& j, int y, uint8_t* out) {
    if (filter == TFilter::Waggle) {
      // Rows shift along a sine of 16 rows per period and at most 3 pixels: with phase 0, row 4
      // takes its pixels from 3 columns to the right and row 12 from 3 to the left.
      const int shift = int(std::lround(3.0 * std::sin(2.0 * M_PI * y / 16.0 + phase)));
      const uint8_t* s = j.Row(y);
      for (int x = 0; x < j.W; ++x) std::memcpy(out + 3 * x, s + 3 * std::clamp(x + shift, 0, j.W - 1), 3);
      return;
    }
    for (int x = 0; x < j.W; ++x) {  // Jittery: every pixel from a random neighbour within 2
      const uint32_t h = Hash(uint32_t(x), uint32_t(y), seed);
      // Two different parts of the hash give the two offsets, each -2..2. Both can be 0, which
      // keeps the pixel.
      const int dx = int(h % 5) - 2, dy = int((h >> 8) % 5) - 2;
      std::memcpy(out + 3 * x, j.Row(y + dy) + 3 * std::clamp(x + dx, 0, j.W - 1), 3);
    }
  });
}

void PixelFilter(TDibGraphic& graphic, TFilter filter, uint32_t seed, const TProgressProc& progress) {
  MapNeighbourhood(graphic, "filter", 3, progress, [&](const TRowJob& j, int y, uint8_t* out) {
    const uint8_t* s = j.Row(y);
    for (int x = 0; x < j.W; ++x) {
      // A multiplier of 256 and an addend of 0 leave a channel unchanged; each filter alters just
      // one of the two.
      int add = 0, mul = 256;
      // The remainder 0..64 becomes -32..32. One value serves all three channels, so the grain
      // lightens or darkens a pixel equally in each channel before clamping.
      if (filter == TFilter::Sandy) add = int(Hash(uint32_t(x), uint32_t(y), seed) % 65) - 32;
      else if ((x + y) % 6 < 2) mul = 176;  // Pattern: diagonal stripes
      for (int c = 0; c < 3; ++c) out[3 * x + c] = Clamp255(s[3 * x + c] * mul / 256 + add);
    }
  });
}

// ---- colour reduction ------------------------------------------------------------------------

inline int Bin15(int r, int g, int b) { return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); }

// For every 15-bit colour, the index of the nearest palette colour.
std::vector<uint8_t> NearestTable(const std::vector<uint32_t>& palette) {
  // An entry is one byte, so the palette may hold at most 256 colours. Building the table once
  // replaces a palette search per pixel by a single lookup.
  std::vector<uint8_t> table(32768);
  // The work is split by the red level. Each level owns 1024 consecutive entries, so bands never
  // write to the same entry.
  ParallelRows(32, 0, 1024 * int64_t(palette.size()), [&](int r0, int r1) {
    for (int r5 = r0; r5 < r1; ++r5)
      for (int g5 = 0; g5 < 32; ++g5)
        for (int b5 = 0; b5 < 32; ++b5) {
          // Setting bit 2 picks the middle of the 8 values that share a 5-bit level: level 0
          // stands for 4 and level 31 for 252.
          const int r = (r5 << 3) | 4, g = (g5 << 3) | 4, b = (b5 << 3) | 4;
          int best = 0, bestD = INT32_MAX;
          for (size_t i = 0; i < palette.size(); ++i) {
            const int dr = r - int((palette[i] >> 16) & 0xFF), dg = g - int((palette[i] >> 8) & 0xFF),
                      db = b - int(palette[i] & 0xFF);
            // Squared distance weighted most for green and least for blue. It is at most 9 * 255 *
            // 255, well within an int.
            const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            // The strict comparison keeps the lowest index when two palette colours are equally
            // near.
            if (d < bestD) bestD = d, best = int(i);
          }
          table[size_t((r5 << 10) | (g5 << 5) | b5)] = uint8_t(best);
        }
  });
  return table;
}

// A palette of at most `colors` colours by median cut over the 15-bit histogram.
std::vector<uint32_t> MedianCutPalette(const QImage& img, int colors) {
  std::vector<uint32_t> count(32768, 0);
  for (int y = 0; y < img.height(); ++y) {
    const uint8_t* p = img.constScanLine(y);
    for (int x = 0; x < img.width(); ++x, p += 3) ++count[size_t(Bin15(p[2], p[1], p[0]))];
  }
  // Holds only the 15-bit colours that occur. Boxes are ranges of this vector, so splitting a box
  // only reorders and divides its own range.
  std::vector<int> bins;
  for (int i = 0; i < 32768; ++i)
    if (count[size_t(i)]) bins.push_back(i);
  // The shift is 10, 5 or 0 bits for axis 0, 1 or 2, matching the layout made by Bin15.
  auto channel = [](int bin, int axis) { return (bin >> (10 - 5 * axis)) & 31; };  // 0 r, 1 g, 2 b
  // Begin and End index bins with End excluded; Count is the number of pixels in the range, not of
  // bins.
  struct Box { size_t Begin, End; uint64_t Count; };
  std::vector<Box> boxes{{0, bins.size(), 0}};
  for (int b : bins) boxes[0].Count += count[size_t(b)];
  // Each turn replaces one box by two. The loop also ends early when every box holds a single bin,
  // so a picture with few colours gets a shorter palette.
  while (int(boxes.size()) < colors) {
    // The most populous box that spans more than one bin.
    int pick = -1;
    for (size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i].End - boxes[i].Begin > 1 && (pick < 0 || boxes[i].Count > boxes[size_t(pick)].Count))
        pick = int(i);
    if (pick < 0) break;
    // A copy is taken because the push_back below may move the vector's storage.
    Box box = boxes[size_t(pick)];
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    for (size_t i = box.Begin; i < box.End; ++i)
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], channel(bins[i], a));
        hi[a] = std::max(hi[a], channel(bins[i], a));
      }
    // The cut goes across the channel with the widest spread of levels; on a tie red comes before
    // green and green before blue.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
    std::sort(bins.begin() + long(box.Begin), bins.begin() + long(box.End),
              [&](int l, int r) { return channel(l, axis) < channel(r, axis); });
    uint64_t acc = 0;
    size_t cut = box.Begin + 1;
    // Stopping before the last bin guarantees that both halves keep at least one bin. For pixel
    // counts 10, 1, 1 the first bin already reaches half of 12, so the cut falls right after it.
    for (size_t i = box.Begin; i < box.End - 1; ++i) {
      acc += count[size_t(bins[i])];
      cut = i + 1;
      if (acc * 2 >= box.Count) break;
    }
    Box a{box.Begin, cut, acc}, b{cut, box.End, box.Count - acc};
    if (a.Count == 0 || b.Count == 0) {  // recount when the cut ran to the end
      a.Count = 0;
      for (size_t i = a.Begin; i < a.End; ++i) a.Count += count[size_t(bins[i])];
      b.Count = box.Count - a.Count;
    }
    boxes[size_t(pick)] = a;
    boxes.push_back(b);
  }
  std::vector<uint32_t> palette;
  for (const Box& box : boxes) {
    uint64_t n = 0, sr = 0, sg = 0, sb = 0;
    for (size_t i = box.Begin; i < box.End; ++i) {
      const uint64_t c = count[size_t(bins[i])];
      n += c;
      // Each bin counts with its middle value times its pixels, so the box colour is the mean
      // weighted by how often the colours occur.
      sr += c * uint64_t((channel(bins[i], 0) << 3) | 4);
      sg += c * uint64_t((channel(bins[i], 1) << 3) | 4);
      sb += c * uint64_t((channel(bins[i], 2) << 3) | 4);
    }
    if (n) palette.push_back(uint32_t(((sr / n) << 16) | ((sg / n) << 8) | (sb / n)));
  }
  // NearestTable points at index 0 by default, so the palette needs at least one entry even for a
  // picture without pixels.
  if (palette.empty()) palette.push_back(0);
  return palette;
}

}  // namespace

// ---- tone ------------------------------------------------------------------------------------

void BrightnessEffect(TDibGraphic& graphic, int percent, const TProgressProc& progress) {
  percent = std::clamp(percent, -100, 100);
  std::array<uint8_t, 256> lut;
  // Half a unit is rounded away from zero: at 50 percent the shift is 127.5, taken as 128, so 100
  // becomes 228 and 200 is clamped to 255.
  for (int v = 0; v < 256; ++v) lut[size_t(v)] = Clamp255(v + DivRound(255 * percent, 100));
  ApplyLut(graphic, lut, progress, "brighten");
}

void ContrastEffect(TDibGraphic& graphic, bool increase, int amount, const TProgressProc& progress) {
  amount = std::clamp(amount, 0, 100);
  const int factor = increase ? 100 + amount : 100 - amount;  // percent of the distance from 128
  std::array<uint8_t, 256> lut;
  // An increase of 50 moves 200 to 128 + 72 * 150 / 100 = 236. A decrease of 100 makes the factor
  // 0 and every channel 128.
  for (int v = 0; v < 256; ++v) lut[size_t(v)] = Clamp255(128 + DivRound((v - 128) * factor, 100));
  ApplyLut(graphic, lut, progress, "change the contrast of");
}

void GammaEffect(TDibGraphic& graphic, double gamma, const TProgressProc& progress) {
  // The finite test also catches NaN, which the comparison with 0 would let through. A gamma of
  // zero or below would make the exponent below meaningless.
  if (!std::isfinite(gamma) || gamma <= 0) throw EImageError("The gamma value is invalid");
  std::array<uint8_t, 256> lut;
  for (int v = 0; v < 256; ++v)
    lut[size_t(v)] = Clamp255(int(std::lround(255.0 * std::pow(v / 255.0, 1.0 / gamma))));
  ApplyLut(graphic, lut, progress, "correct the gamma of");
}

void NegativeEffect(TDibGraphic& graphic, const TProgressProc& progress) {
  std::array<uint8_t, 256> lut;
  for (int v = 0; v < 256; ++v) lut[size_t(v)] = uint8_t(255 - v);
  ApplyLut(graphic, lut, progress, "invert");
}

// ---- colour reduction ------------------------------------------------------------------------

const std::vector<uint32_t>& Standard16Palette() {
  static const std::vector<uint32_t> palette = {
      0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
      0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
  };
  return palette;
}

void ReduceColorsEffect(TDibGraphic& graphic, TColorFormat format, bool dither, const TProgressProc& progress) {
  // Done before the format is looked at, so a missing or unsuitable picture throws for true colour
  // as well.
  QImage img = SourceOf(graphic, "reduce the colours of");
  if (format == cfTrueColor) {
    if (progress) progress(100);
    return;
  }
  uint8_t* bits = img.bits();
  const qsizetype bpl = img.bytesPerLine();
  const int w = img.width(), h = img.height();
  const bool grey = format == cfBlackWhite || format == cfGrey16 || format == cfGrey256;
  if (grey) {
    // The grey level a luminance takes.
    auto level = [format](int l) {
      // Diffused error can push a wanted value below 0 or above 255, so it is brought back into
      // range before a level is chosen.
      l = std::clamp(l, 0, 255);
      if (format == cfBlackWhite) return l < 128 ? 0 : 255;
      // Sixteen levels 17 apart run from 0 to 255: 100 is nearest to 6 * 17 = 102.
      if (format == cfGrey16) return DivRound(l, 17) * 17;
      return l;
    };
    // With 256 greys every luminance is its own level and there is no error to spread, so
    // dithering is skipped and the rows can run in parallel.
    if (!dither || format == cfGrey256) {
      RunRows(h, int64_t(w) * 4, progress, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          uint8_t* p = bits + y * bpl;
          for (int x = 0; x < w; ++x, p += 3) p[0] = p[1] = p[2] = uint8_t(level(Luminance(p)));
        }
      });
    } else {
      // Errors are kept in sixteenths. Pixel x uses slot x + 1, so the spare slots at both ends
      // catch what spills over the borders and the loop needs no edge tests.
      std::vector<int> cur(size_t(w) + 2, 0), next(size_t(w) + 2, 0);
      for (int y = 0; y < h; ++y) {
        std::fill(next.begin(), next.end(), 0);
        uint8_t* p = bits + y * bpl;
        for (int x = 0; x < w; ++x) {
          // The error is divided only when used, so shares from several neighbours add up before
          // truncation. In black and white, 100 becomes 0 and passes 700 sixteenths to the right;
          // a neighbour of 100 then wants 143 and becomes 255.
          const int want = Luminance(p + 3 * x) + cur[size_t(x) + 1] / 16;
          const int got = level(want);
          p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = uint8_t(got);
          const int e = want - got;
          // The shares 7, 3, 5 and 1 add up to 16, passing on the whole error: right, below left,
          // below and below right.
          cur[size_t(x) + 2] += 7 * e;
          next[size_t(x)] += 3 * e;
          next[size_t(x) + 1] += 5 * e;
          next[size_t(x) + 2] += e;
        }
        // The errors collected for the row below become the current ones; the old buffer is
        // cleared at the start of the next row.
        std::swap(cur, next);
        if (progress && (y + 1) % std::max(1, h / kSlices) == 0) progress(int(int64_t(100) * (y + 1) / h));
      }
    }
    graphic.MutableImage() = img;
    return;
  }
  // The median-cut palette has to be taken now, while the image still holds its original colours;
  // the loops below overwrite them.
  const std::vector<uint32_t> palette =
      format == cfColor16 ? Standard16Palette() : MedianCutPalette(img, 256);
  const std::vector<uint8_t> nearest = NearestTable(palette);
  // Palette entries keep red in the high byte, while pixels store blue first.
  auto put = [&](uint8_t* p, uint32_t rgb) {
    p[0] = uint8_t(rgb & 0xFF);
    p[1] = uint8_t((rgb >> 8) & 0xFF);
    p[2] = uint8_t((rgb >> 16) & 0xFF);
  };
  if (!dither) {
    RunRows(h, int64_t(w) * 4, progress, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        uint8_t* p = bits + y * bpl;
        for (int x = 0; x < w; ++x, p += 3) put(p, palette[nearest[size_t(Bin15(p[2], p[1], p[0]))]]);
      }
    });
  } else {
    // Same layout as in the grey case with three values per slot, one for each byte of the pixel.
    std::vector<int> cur(3 * (size_t(w) + 2), 0), next(3 * (size_t(w) + 2), 0);
    for (int y = 0; y < h; ++y) {
      std::fill(next.begin(), next.end(), 0);
      uint8_t* p = bits + y * bpl;
      for (int x = 0; x < w; ++x) {
        int want[3];
        // Clamping here, before the error is measured, keeps Bin15 within the 32768 table entries;
        // a negative channel would index outside it.
        for (int c = 0; c < 3; ++c) want[c] = std::clamp(p[3 * x + c] + cur[3 * (size_t(x) + 1) + c] / 16, 0, 255);
        const uint32_t rgb = palette[nearest[size_t(Bin15(want[2], want[1], want[0]))]];
        put(p + 3 * x, rgb);
        for (int c = 0; c < 3; ++c) {
          // Must follow the call to put, since it reads the palette colour just stored. The error
          // is against the full wanted value, so it includes the loss from rounding to 15 bits.
          const int e = want[c] - p[3 * x + c];
          cur[3 * (size_t(x) + 2) + c] += 7 * e;
          next[3 * size_t(x) + c] += 3 * e;
          next[3 * (size_t(x) + 1) + c] += 5 * e;
          next[3 * (size_t(x) + 2) + c] += e;
        }
      }
      std::swap(cur, next);
      if (progress && (y + 1) % std::max(1, h / kSlices) == 0) progress(int(int64_t(100) * (y + 1) / h));
    }
  }
  graphic.MutableImage() = img;
}

// ---- smooth --------------------------------------------------------------------------------

void SmoothEffect(TDibGraphic& graphic, int factor, const TProgressProc& progress) {
  factor = std::clamp(factor, 0, 100);
  MapNeighbourhood(graphic, "smooth", 30, progress, [&](const TRowJob& j, int y, uint8_t* out) {
    const uint8_t* rows[3] = {j.Row(y - 1), j.Row(y), j.Row(y + 1)};
    for (int x = 0; x < j.W; ++x) {
      const int xs[3] = {3 * std::max(0, x - 1), 3 * x, 3 * std::min(j.W - 1, x + 1)};
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (const uint8_t* r : rows)
          for (int xo : xs) sum += r[xo + c];
        const int v = rows[1][3 * x + c];
        // The average includes the pixel itself. With a channel of 100, an average of 130 and a
        // factor of 50 the result is 115; a factor of 0 leaves the channel as it was.
        out[3 * x + c] = Clamp255(v + DivRound(int64_t(DivRound(sum, 9) - v) * factor, 100));
      }
    }
  });
}

// ---- shear -----------------------------------------------------------------------------------

namespace {
double ShearTangent(int angle) {
  angle = std::clamp(angle, -90, 90);
  // The halving is an integer division, so 45 leans by 22 degrees and 1 or -1 by none. The lean is
  // at most 45 degrees either way, which keeps the tangent between -1 and 1.
  return std::tan((angle / 2) * M_PI / 180.0);  // half the parameter, as the dialog shows it
}
}  // namespace

int64_t ShearedWidth(int width, int height, int angle) {
  const double t = std::fabs(ShearTangent(angle));
  // The first row moves furthest, by the tangent times height - 1. The small subtraction stops
  // floating-point noise from adding a column: 200 x 101 at angle 90 gives 300.
  return int64_t(width) + int64_t(std::ceil(t * std::max(0, height - 1) - 1e-9));
}

void ShearEffect(TDibGraphic& graphic, int angle, uint32_t background, const TProgressProc& progress) {
  const QImage src = SourceOf(graphic, "skew");
  const int w = src.width(), h = src.height();
  const double t = ShearTangent(angle);
  const int64_t nw = ShearedWidth(w, h, angle);
  QImage dst = codec::NewBgr(nw, h);
  const uint8_t bg[3] = {uint8_t(background & 0xFF), uint8_t((background >> 8) & 0xFF),
                         uint8_t((background >> 16) & 0xFF)};
  // For a negative tangent the top row would start left of column 0; subtracting this smallest
  // shift from every row moves the picture back so that the leftmost row starts at 0.
  const double minShift = std::min(0.0, t * (h - 1));
  uint8_t* dbits = dst.bits();
  const qsizetype dbpl = dst.bytesPerLine();
  const uint8_t* sbits = src.constBits();
  const qsizetype sbpl = src.bytesPerLine();
  RunRows(h, nw * 3, progress, [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
      const double s = t * (h - 1 - y) - minShift;  // >= 0
      const int si = int(std::floor(s));
      // The fraction is in 256ths and can round up to 256, in which case the pixel comes entirely
      // from the left neighbour.
      const int fr = int(std::lround((s - si) * 256));
      const uint8_t* in = sbits + y * sbpl;
      uint8_t* out = dbits + y * dbpl;
      // Columns outside the source yield the background, so the slanted edges blend into it with
      // no separate case.
      auto px = [&](int x) -> const uint8_t* { return x < 0 || x >= w ? bg : in + 3 * x; };
      for (int x = 0; x < int(nw); ++x) {
        const uint8_t* a = px(x - si);
        const uint8_t* b = px(x - si - 1);
        // With a shift of 2.25 output column x takes 192 parts of source column x - 2 and 64 parts
        // of x - 3. The 128 rounds before the shift divides by 256.
        for (int c = 0; c < 3; ++c) out[3 * x + c] = uint8_t((a[c] * (256 - fr) + b[c] * fr + 128) >> 8);
      }
    }
  });
  graphic.MutableImage() = dst;
}

// ---- convolution -----------------------------------------------------------------------------

int KernelSizeOfCode(int code) {
  switch (code) {
    case 1: return 5;
    case 2: return 7;
    default: return 3;
  }
}

TKernel MotionBlurKernel() {
  std::vector<int> c(49, 0);
  const int diagonal[7] = {0, 0, 0, 4, 3, 2, 1};
  // The weights run from the centre to the lower right corner, so each pixel is averaged with the
  // three below and to the right of it. They add up to the divisor 10, keeping the brightness.
  for (int i = 0; i < 7; ++i) c[size_t(i * 7 + i)] = diagonal[i];
  return K(7, c, 10);
}

void ConvolveEffect(TDibGraphic& graphic, const TKernel& kernel, const TProgressProc& progress) {
  const int n = kernel.Size;
  // The checks come before any pixel is read. A coefficient count that differs from the size would
  // make the loop below read past the vector, and a zero divisor cannot be divided by.
  if ((n != 3 && n != 5 && n != 7) || int(kernel.Coefficients.size()) != n * n || kernel.Divisor == 0)
    throw EImageError("The convolution kernel is invalid");
  struct Tap { int Dy, Dx, C; };
  std::vector<Tap> taps;
  const int r = n / 2;
  // Zero coefficients are dropped to save work per pixel. Offsets are relative to the centre: in a
  // 3 x 3 kernel index 5 becomes row 0, column +1.
  for (int i = 0; i < n * n; ++i)
    if (kernel.Coefficients[size_t(i)]) taps.push_back({i / n - r, i % n - r, kernel.Coefficients[size_t(i)]});
  // DivRound needs a positive divisor, so the sign is split off here and applied after rounding: a
  // sum of 5 with divisor -2 gives -3.
  const int div = kernel.Divisor < 0 ? -kernel.Divisor : kernel.Divisor;
  const int sign = kernel.Divisor < 0 ? -1 : 1;
  const QImage src = SourceOf(graphic, "filter");
  const int w = src.width(), h = src.height();
  // Grey kernels read a plane of luminances.
  std::vector<uint8_t> lum;
  // Computing the luminances once avoids repeating the weighted sum for every coefficient. The
  // plane has no padding, so its row stride is the width.
  if (kernel.Grey) {
    lum.resize(size_t(w) * size_t(h));
    ParallelRows(h, 0, w, [&](int y0, int y1) {
      for (int y = y0; y < y1; ++y) {
        const uint8_t* p = src.constScanLine(y);
        for (int x = 0; x < w; ++x) lum[size_t(y) * size_t(w) + size_t(x)] = uint8_t(Luminance(p + 3 * x));
      }
    });
  }
  // Maps columns -r to w + r - 1 to valid ones, repeating the edges: for a width of 4 and r = 1 it
  // holds 0, 0, 1, 2, 3, 3. Lookups add r to keep the index from going negative.
  std::vector<int> cols(size_t(w + 2 * r));
  for (int x = -r; x < w + r; ++x) cols[size_t(x + r)] = std::clamp(x, 0, w - 1);
  // The order matters: the magnitude is taken before the bias is added, and clamping comes last. A
  // kernel whose coefficients sum to 0, such as Emboss Medium, turns flat areas into its bias,
  // 128.
  auto finish = [&](int64_t sum) {
    int q = sign * DivRound(sum, div);
    if (kernel.Absolute) q = std::abs(q);
    return Clamp255(q + kernel.Bias);
  };
  MapNeighbourhood(graphic, "filter", int64_t(taps.size()) * 3 + 1, progress,
                   [&](const TRowJob& j, int y, uint8_t* out) {
    if (kernel.Grey) {
      for (int x = 0; x < w; ++x) {
        int64_t s = 0;
        for (const Tap& t : taps)
          s += int64_t(t.C) * lum[size_t(std::clamp(y + t.Dy, 0, h - 1)) * size_t(w) + size_t(cols[size_t(x + t.Dx + r)])];
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = finish(s);
      }
      return;
    }
    // Seven entries suffice for the largest kernel size. Fetching the row pointers once per row
    // leaves no row clamping in the pixel loop.
    const uint8_t* rows[7];
    for (int d = -r; d <= r; ++d) rows[d + r] = j.Row(y + d);
    for (int x = 0; x < w; ++x) {
      int64_t s0 = 0, s1 = 0, s2 = 0;
      for (const Tap& t : taps) {
        const uint8_t* p = rows[t.Dy + r] + 3 * cols[size_t(x + t.Dx + r)];
        s0 += t.C * p[0];
        s1 += t.C * p[1];
        s2 += t.C * p[2];
      }
      out[3 * x] = finish(s0);
      out[3 * x + 1] = finish(s1);
      out[3 * x + 2] = finish(s2);
    }
  });
}

// ---- named filters ---------------------------------------------------------------------------

const char* FilterName(TFilter filter) {
  const int i = int(filter);
  // A value outside the enum yields an empty name instead of an exception, unlike FilterEffect,
  // which throws for it.
  return i >= 0 && i < kFilterKinds ? FilterTable()[size_t(i)].Name : "";
}

const TKernel* FilterKernel(TFilter filter) {
  const int i = int(filter);
  // The range test must come first, as it guards the table access after it.
  if (i < 0 || i >= kFilterKinds || !FilterTable()[size_t(i)].HasKernel) return nullptr;
  return &FilterTable()[size_t(i)].Kernel;
}

void FilterEffect(TDibGraphic& graphic, TFilter filter, const TProgressProc& progress, uint32_t seed) {
  // Filters with a kernel end here and ignore the seed. A table row without a kernel needs its own
  // case in the switch, or it ends in the exception.
  if (const TKernel* k = FilterKernel(filter)) {
    ConvolveEffect(graphic, *k, progress);
    return;
  }
  switch (filter) {
    case TFilter::Glow: GlowFilter(graphic, progress); break;
    case TFilter::GlowingEdge: GradientFilter(graphic, TGradient::GlowingEdge, progress); break;
    case TFilter::Prewitt: GradientFilter(graphic, TGradient::Prewitt, progress); break;
    case TFilter::TraceContour: GradientFilter(graphic, TGradient::TraceContour, progress); break;
    case TFilter::SobelPass: GradientFilter(graphic, TGradient::Sobel, progress); break;
    case TFilter::Waggle:
    case TFilter::Jittery: DisplaceFilter(graphic, filter, seed, progress); break;
    case TFilter::Pattern:
    case TFilter::Sandy: PixelFilter(graphic, filter, seed, progress); break;
    default: throw EImageError("Unknown filter");
  }
}

}  // namespace imaging
