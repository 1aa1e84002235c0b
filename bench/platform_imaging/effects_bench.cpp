// Speed of the picture effects on a 24-megapixel picture, the size of a photo a user puts on a
// label: tone curves, the 7 x 7 motion blur, the 5 x 5 unsharp mask, 256-colour reduction with
// and without error diffusion, and the widest shear.
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/effects.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

using namespace imaging;

namespace {

constexpr int kW = 6000, kH = 4000;

const TDibGraphic& Photo() {
  static const TDibGraphic photo = [] {
    TDibGraphic g;
    g.NewImage(kW, kH);
    uint32_t seed = 99;
    for (int y = 0; y < kH; ++y) {
      uint8_t* p = g.ScanLine(y);
      for (int x = 0; x < 3 * kW; ++x) {
        seed = seed * 1664525u + 1013904223u;
        p[x] = uint8_t(((x / 3) * 255 / kW + y * 255 / kH) / 2 + int((seed >> 28) & 7));
      }
    }
    return g;
  }();
  return photo;
}

void Run(benchmark::State& state, const std::function<void(TDibGraphic&)>& effect) {
  for (auto _ : state) {
    state.PauseTiming();
    TDibGraphic g = Photo();
    state.ResumeTiming();
    effect(g);
    benchmark::DoNotOptimize(g.Image().constBits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

void BM_Brightness(benchmark::State& s) { Run(s, [](TDibGraphic& g) { BrightnessEffect(g, 30); }); }
void BM_MotionBlur(benchmark::State& s) { Run(s, [](TDibGraphic& g) { ConvolveEffect(g, MotionBlurKernel()); }); }
void BM_UnsharpMask(benchmark::State& s) { Run(s, [](TDibGraphic& g) { FilterEffect(g, TFilter::UnsharpMask); }); }
void BM_Reduce256(benchmark::State& s) { Run(s, [](TDibGraphic& g) { ReduceColorsEffect(g, cfColor256, false); }); }
void BM_Reduce256Dither(benchmark::State& s) { Run(s, [](TDibGraphic& g) { ReduceColorsEffect(g, cfColor256, true); }); }
void BM_Shear90(benchmark::State& s) { Run(s, [](TDibGraphic& g) { ShearEffect(g, 90, 0xFFFFFF); }); }

BENCHMARK(BM_Brightness)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MotionBlur)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnsharpMask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reduce256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Reduce256Dither)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Shear90)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
