#pragma once
// Picture effects of 24-bit pictures: tone (brightness, contrast, gamma), colour reduction,
// smoothing, negative, horizontal shear and a family of named neighbourhood filters (emboss,
// blur, edge, sharpen and others). Each one changes the picture in place and works on whole
// rows spread over the machine's cores; Progress (when given) is called on the calling thread
// with the percent done. A failure (no picture, a result above the picture limits) throws
// EImageError and leaves the picture unchanged.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/imaging/dib_graphic.h"

namespace imaging {

using TProgressProc = std::function<void(int percent)>;

// Brightness: every channel moves by Percent x 255 / 100 (-100..100; 0 changes nothing).
void BrightnessEffect(TDibGraphic& graphic, int percent, const TProgressProc& progress = {});
// Contrast: channels move away from (Increase) or towards mid-grey 128 by Amount percent
// (0..100; 0 changes nothing; an increase of 100 doubles every distance from 128).
void ContrastEffect(TDibGraphic& graphic, bool increase, int amount, const TProgressProc& progress = {});
// Gamma: channel = 255 x (channel / 255) ^ (1 / Gamma), Gamma 0.1..7 (1 changes nothing).
void GammaEffect(TDibGraphic& graphic, double gamma, const TProgressProc& progress = {});

// The colour formats of the colour reduction.
enum TColorFormat : int {
  cfBlackWhite = 0,
  cfGrey16 = 1,
  cfGrey256 = 2,
  cfColor16 = 3,
  cfColor256 = 4,
  cfTrueColor = 5,
};
// Reduces the picture's colours to the format (kept as a 24-bit picture): greys from the
// luminance (299 R + 587 G + 114 B) / 1000; 16 colours from the standard 16-colour palette;
// 256 colours from a median-cut palette of the picture. With Dither the rounding error is
// spread over the neighbours (Floyd-Steinberg). True colour changes nothing.
void ReduceColorsEffect(TDibGraphic& graphic, TColorFormat format, bool dither,
                        const TProgressProc& progress = {});
// The standard 16-colour palette (RGB values).
const std::vector<uint32_t>& Standard16Palette();

// Smooth: each channel moves towards its 3 x 3 average by Factor percent (0..100).
void SmoothEffect(TDibGraphic& graphic, int factor, const TProgressProc& progress = {});
// Negative: every channel becomes 255 - channel.
void NegativeEffect(TDibGraphic& graphic, const TProgressProc& progress = {});

// Horizontal shear by Angle degrees of the parameter -90..90, of which half is the angle the
// rows lean (so the offset never exceeds the picture's height): row y moves right by
// (height - 1 - y) x tan(Angle / 2) for a positive angle (the top leans right), left for a
// negative one. The picture widens to hold every row; uncovered pixels take Background
// (RGB). Edges are blended over one pixel.
void ShearEffect(TDibGraphic& graphic, int angle, uint32_t background, const TProgressProc& progress = {});
// The width a shear gives a picture of width x height.
int64_t ShearedWidth(int width, int height, int angle);

// A square convolution kernel: Size 3, 5 or 7, Size x Size coefficients by rows, a divisor and
// a bias added after the division. Grey kernels work on the luminance and give grey pixels.
// Absolute kernels take the magnitude of the sum. Edges repeat the outermost pixels.
struct TKernel {
  int Size = 3;
  std::vector<int> Coefficients;
  int Divisor = 1;
  int Bias = 0;
  bool Grey = false;
  bool Absolute = false;
};
// The kernel size of a size code (0: 3 x 3, 1: 5 x 5, 2: 7 x 7); 3 for an unknown code.
int KernelSizeOfCode(int code);
// Runs the kernel: channel = clamp(round(sum / Divisor) + Bias), rounding halves away from 0.
void ConvolveEffect(TDibGraphic& graphic, const TKernel& kernel, const TProgressProc& progress = {});
// The motion blur of the effects dialog: 7 x 7, main diagonal 0, 0, 0, 4, 3, 2, 1, divisor 10.
TKernel MotionBlurKernel();

// The named filters.
enum class TFilter : int {
  EmbossColor, EmbossLight, EmbossMedium, EmbossDark,
  Blur, BlurMore, BlurSoftly, BlurAverage, BlurGaussian, BlurBartlett, MotionBlur,
  EdgeEnhance, EdgesStrong, EdgesWeak,
  SharpenNormal, SharpenMore, SharpenLess, SharpenEvenLess, SharpenDirectional, UnsharpMask,
  Glow, GlowingEdge, Average, Prewitt, TraceContour, Etch, LaplacianHV, LaplacianOmni,
  SobelPass, Waggle, Pattern, Jittery, Sandy, ManHildreth5x5, DirectionalMedium, DirectionalMore,
};
constexpr int kFilterKinds = int(TFilter::DirectionalMore) + 1;
const char* FilterName(TFilter filter);
// The kernel of a filter that is one convolution; nullptr for the others (Glow, Glowing Edge,
// Prewitt, Trace Contour, Sobel Pass, Waggle, Pattern, Jittery, Sandy).
const TKernel* FilterKernel(TFilter filter);
// Runs a filter. Seed makes the random ones (Waggle, Jittery, Sandy) repeatable: the same
// seed on the same picture gives the same result.
void FilterEffect(TDibGraphic& graphic, TFilter filter, const TProgressProc& progress = {},
                  uint32_t seed = 1);

}  // namespace imaging
