#pragma once
// Two-colour gradients in 24 styles. A small 24-bit pattern is built from a 256-entry colour
// ramp and stretched (pixel replication, no smoothing) over whatever rectangle is painted.
// Shapes fill their figures with it and the gradient-style lists draw their previews with it.
#include <QImage>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>

class QPainter;
class QPainterPath;
class QRegion;

// 0x00BBGGRR; a high byte of 0xFF names a system colour (its index in the low byte).
using TColor = uint32_t;

enum TGradientStyle : uint8_t {
  gsCustom = 0,
  gsRadialC = 1,
  gsRadialT = 2,
  gsRadialB = 3,
  gsRadialL = 4,
  gsRadialR = 5,
  gsRadialTL = 6,
  gsRadialTR = 7,
  gsRadialBL = 8,
  gsRadialBR = 9,
  gsLinearH = 10,
  gsLinearV = 11,
  gsReflectedH = 12,
  gsReflectedV = 13,
  gsDiagonalLF = 14,
  gsDiagonalLB = 15,
  gsDiagonalRF = 16,
  gsDiagonalRB = 17,
  gsArrowL = 18,
  gsArrowR = 19,
  gsArrowU = 20,
  gsArrowD = 21,
  gsDiamond = 22,
  gsButterfly = 23,
};

constexpr int kGradientStyleCount = 24;

// The style of a stored or typed style number: 0..23 as they stand; anything else (a damaged
// or foreign file) gives gsRadialC, the default of shapes and of the painter.
TGradientStyle GradientStyleFromNumber(int number);

// One ramp entry, its bytes in the pattern's pixel order (QImage::Format_RGB888: red, green,
// blue), so that a custom pattern can copy entries straight into its scanlines.
struct TGradientColor {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const TGradientColor&, const TGradientColor&) = default;
};
static_assert(sizeof(TGradientColor) == 3);

using TGradientColors = std::array<TGradientColor, 256>;

class TGradient;
namespace gradient_detail {
QImage PatternOf(int style, TColor colorBegin, TColor colorEnd);
}
// Draws the gsCustom pattern: it sizes and fills pattern (Format_RGB888 on entry; another
// format is converted afterwards) from the ramp.
using TCustomGradientEvent =
    std::function<void(TGradient& sender, const TGradientColors& colors, QImage& pattern)>;

class TGradient {
 public:
  static constexpr TColor kDefaultColorBegin = 0x00FFFFFFu;  // white
  static constexpr TColor kDefaultColorEnd = 0xFF00000Fu;    // the button face system colour
  static constexpr int kMinShift = -100;
  static constexpr int kMaxShift = 100;

  // The defaults below, and the pattern of gsRadialC built at once.
  TGradient();
  TGradient(const TGradient&) = delete;
  TGradient& operator=(const TGradient&) = delete;

  TColor ColorBegin() const { return colorBegin_; }
  TColor ColorEnd() const { return colorEnd_; }
  bool UseSysColors() const { return useSysColors_; }
  TGradientStyle Style() const { return style_; }
  int Shift() const { return shift_; }
  int Rotation() const { return rotation_; }
  bool Reverse() const { return reverse_; }

  // A changed colour is stored, stops following the system colours and rebuilds the pattern.
  void SetColorBegin(TColor value);
  void SetColorEnd(TColor value);
  // True takes the system's caption colours (UpdateSysColors).
  void SetUseSysColors(bool value);
  // A value outside the 24 styles is taken as gsRadialC.
  void SetStyle(TGradientStyle value);
  // Both are clamped to -100..100.
  void SetShift(int value);
  void SetRotation(int value);
  void SetReverse(bool value);

  TCustomGradientEvent OnCustom;
  // Called whenever a rebuilt pattern wants the painted area redrawn.
  std::function<void()> OnInvalidate;

  // Nested updates: property changes inside them rebuild the pattern once, when the outermost
  // EndUpdate runs. An EndUpdate without a BeginUpdate is ignored.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  bool UpdatePending() const { return updatePending_; }

  // Rebuilds the ramp and the pattern now, unless inside BeginUpdate/EndUpdate (then it is
  // done by the last EndUpdate).
  void UpdatePattern();
  // ColorBegin := the active caption colour, ColorEnd := the caption gradient colour, and
  // UseSysColors := true, all in one update.
  void UpdateSysColors();

  // The ramp and the pattern of the last build.
  const TGradientColors& Colors() const { return colors_; }
  const QImage& Pattern() const { return pattern_; }
  bool Building() const { return building_; }

  // Stretches the pattern over rect of the target, unless a pattern is being built.
  void Paint(QImage& target, const QRect& rect) const;
  void Paint(QPainter& painter, const QRect& rect) const;

 private:
  friend QImage gradient_detail::PatternOf(int, TColor, TColor);
  struct NoInitialBuild {};
  // A painter whose first pattern is built by the caller's EndUpdate.
  explicit TGradient(NoInitialBuild) {}

  void BuildRamp(const TGradientColor& c1, const TGradientColor& c2);
  void BuildPattern(const TGradientColor& c1, const TGradientColor& c2);

  TColor colorBegin_ = kDefaultColorBegin;
  TColor colorEnd_ = kDefaultColorEnd;
  bool useSysColors_ = false;
  TGradientStyle style_ = gsRadialC;
  int shift_ = 0;
  int rotation_ = 0;
  bool reverse_ = false;

  TGradientColors colors_{};
  QImage pattern_;
  int updateCount_ = 0;
  bool updatePending_ = false;
  bool building_ = false;
};

// Stretches pattern over rect of target by pixel replication: each target pixel takes the
// pattern pixel under its centre. Only pixels inside rect, inside target and inside the clip
// (when one is given) change; the work and memory are bounded by the part of rect that lies
// inside target, however large rect is. Targets of the 24- and 32-bit RGB formats are written
// through their scanlines; other formats are painted through a QPainter.
void StretchPattern(QImage& target, const QRect& rect, const QImage& pattern,
                    const QPainterPath* clip = nullptr);
void StretchPattern(QImage& target, const QRect& rect, const QImage& pattern, const QRegion& clip);

// Fills rect of the canvas with a gradient of the style number from colorBegin to colorEnd
// (shift, rotation and reverse at their defaults), clipped to clipRgn when one is given; the
// pixels outside it stay as they were. A style number outside 0..23 draws gsRadialC; an empty
// or negative rect draws nothing. A rect (l, t, r, b) with r and b excluded is
// QRect(l, t, r - l, b - t). The path is filled with its own fill rule and no antialiasing.
void DrawGradientInRegion(QImage& canvas, const QRect& rect, int style, TColor colorBegin,
                          TColor colorEnd, const QPainterPath* clipRgn = nullptr);
void DrawGradientInRegion(QImage& canvas, const QRect& rect, int style, TColor colorBegin,
                          TColor colorEnd, const QRegion& clipRgn);
// The same on a painter (a widget or a picture being painted): the clip replaces the
// painter's, and afterwards the painter has no clip at all.
void DrawGradientInRegion(QPainter& canvas, const QRect& rect, int style, TColor colorBegin,
                          TColor colorEnd, const QPainterPath* clipRgn = nullptr);
void DrawGradientInRegion(QPainter& canvas, const QRect& rect, int style, TColor colorBegin,
                          TColor colorEnd, const QRegion& clipRgn);
