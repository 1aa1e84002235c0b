#pragma once
// Transforms of 24-bit pictures. Each one changes the picture in place (Apply) and throws
// EImageError when its parameters cannot apply; the picture is then unchanged. Colours are RGB
// values 0x00RRGGBB.
#include "platform/imaging/dib_graphic.h"

#include <QImage>
#include <QRect>
#include <functional>
#include <memory>

namespace imaging {

// The filter table of the resize transform (the index is the filter number).
enum ResizeFilter : int {
  kFilterTriangle = 0,
  kFilterHermite = 1,
  kFilterBell = 2,
  kFilterBSpline = 3,
  kFilterLanczos3 = 4,
  kFilterMitchell = 5,
};
constexpr int kFilterCount = 6;

// Resamples to Width x Height. With Interpolate the filter of the table is used (separable,
// precomputed weights, rows spread over the machine's cores); without, the nearest pixel is
// taken, so that every colour of the result is a colour of the source. An unknown filter index
// means Lanczos 3.
class TResizeTransform {
 public:
  TResizeTransform(int width, int height, bool interpolate = true, int filter = kFilterLanczos3)
      : Width(width), Height(height), Interpolate(interpolate), Filter(filter) {}
  int Width, Height;
  bool Interpolate;
  int Filter;
  // Worker threads; 0 means one per core.
  int Threads = 0;
  // ResizeBands: the passes in the order Resize takes them, so that the bands are the rows of
  // Resize's result to the bit (false: always the narrowing vertical pass first).
  bool WholeOrder = false;

  // Rows y0..y1-1 (0 <= y0 < y1 <= Height) of the picture ResizeBands makes from a
  // Format_BGR888 source, made on their own: the same pixels as the bands that hold them.
  QImage ResizeRows(const QImage& source, int y0, int y1) const;
  void Apply(TDibGraphic& graphic) const;
  // The same on a Format_BGR888 image; the result is a new image.
  QImage Resize(const QImage& source) const;
  // The same result handed to Sink in bands of rows, top to bottom, so that the whole result
  // never sits in memory (the side limit applies, the pixel limit does not). BandRows 0: bands
  // of about 16 MB. Sink may throw; the resize stops there. Overlap: the next band is made
  // while Sink takes the current one (faster where Sink works on one core, one band more in
  // memory); Sink always runs on the calling thread.
  void ResizeBands(const QImage& source, const std::function<void(const QImage& band)>& sink,
                   int bandRows = 0, bool overlap = false) const;
  // The source's rows lo..hi-1 (Format_BGR888, the source's width), for a source handed over
  // in bands. Asked for on the calling thread, top to bottom: lo never goes back, and the next
  // band may ask again for rows the last one had.
  using TSourceRows = std::function<QImage(int lo, int hi)>;
  // The same result from a source of sourceWidth x sourceHeight that never sits in memory
  // whole: each band asks Rows for the source rows it reads (its filter's reach above and below
  // included). Rows may throw; the resize stops there.
  void ResizeBands(int sourceWidth, int sourceHeight, const TSourceRows& rows,
                   const std::function<void(const QImage& band)>& sink, int bandRows = 0,
                   bool overlap = false) const;
};

// The rows of one resize of a Format_BGR888 picture held whole, asked for band after band from
// the top (output drawn in bands): the filters' weights are made once, the source rows one band
// widened are kept for the next band that reads them, and the bands are made in memory used
// again, so that the bands together cost about what the whole resize costs. Each band is
// ResizeRows's rows to the bit.
class TRowResizer {
 public:
  // The source is shared, not copied; the transform is taken as it stands.
  TRowResizer(const TResizeTransform& transform, const QImage& source);
  ~TRowResizer();
  TRowResizer(const TRowResizer&) = delete;
  TRowResizer& operator=(const TRowResizer&) = delete;
  // Rows y0..y1-1 (0 <= y0 < y1 <= the transform's Height). The rows lie in memory the next
  // call uses again unless they are still held then.
  QImage Rows(int y0, int y1);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Tests: the widest vector code the resampling may use where the processor has it (0: the plain
// scalar passes, 1: SSE2/SSSE3, 2: AVX2 as well, the default); every level gives the same
// result to the bit.
void SetResampleVectorLevel(int level);

// Turns the picture clockwise by Angle degrees. Right angles (90, 180, 270 and their
// equivalents) are exact pixel moves; other angles sample bilinearly (or the nearest pixel
// without Smooth) into the bounding box of the turned picture, whose uncovered corners take
// BackgroundColor.
class TRotateTransform {
 public:
  explicit TRotateTransform(double angle, uint32_t backgroundColor = 0xFFFFFF)
      : Angle(angle), BackgroundColor(backgroundColor) {}
  double Angle;
  uint32_t BackgroundColor;
  bool Smooth = true;

  void Apply(TDibGraphic& graphic) const;
  QImage Rotate(const QImage& source) const;
};

// Cuts the picture to a rectangle: either the amounts cut from the four edges (margins) or the
// rectangle's edges (right and bottom exclusive). The rectangle is clipped to the picture; an
// empty result is an error.
class TCropTransform {
 public:
  static TCropTransform Margins(int left, int top, int right, int bottom);
  static TCropTransform Rectangle(int left, int top, int right, int bottom);
  bool MarginMode = false;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;

  // The rectangle kept of a picture of the given size (may be empty).
  QRect KeptRect(int width, int height) const;
  void Apply(TDibGraphic& graphic) const;
};

// Blends Overlay onto the target with its top-left corner at (X, Y): every channel becomes
// round(Strength x overlay / 100) + round((100 - Strength) x target / 100), each rounded half to
// even, clamped to 0..255. Overlay pixels outside the target are skipped.
class TWatermarkTransform {
 public:
  TWatermarkTransform(const TDibGraphic& overlay, int x, int y, int strength)
      : Overlay(&overlay), X(x), Y(y), Strength(strength) {}
  const TDibGraphic* Overlay;
  int X, Y;
  int Strength;  // percent, clamped to 0..100

  void Apply(TDibGraphic& target) const;
};

// Crops away the uniform border of the brush colour on each flagged side, keeping one row of
// margin above, two below and one column on the left; a picture of nothing but the brush colour
// becomes 1 x 1. Failures of the crop are ignored.
void AutoCropGraphic(TDibGraphic& graphic, bool cropLeft, bool cropRight, bool cropTop,
                     bool cropBottom);
// The same against an explicit background colour.
void AutoCropGraphic(TDibGraphic& graphic, uint32_t backgroundRgb, bool cropLeft, bool cropRight,
                     bool cropTop, bool cropBottom);

// Runs Body(first, last) over [0, count) split into bands, one per worker (0: one per core);
// small counts run on the calling thread.
void ParallelRows(int count, int threads, int64_t workPerRow,
                  const std::function<void(int, int)>& body);

}  // namespace imaging
