// A part with ten gradient-filled shapes: redrawn in the design view at 100 % (as every mouse
// move does) and rendered for output at 600 dots per inch (zoom 625).
#include <benchmark/benchmark.h>

#include <QImage>

#include "core/document/cd_label.h"
#include "core/objects/cd_shape.h"
#include "core/document/cd_side.h"
#include "bench/support/bench_scenes.h"

namespace {

// Indexed directly by the benchmark argument, so the order follows the modes of
// AddTenGradientShapes, and the DenseRange(0, 2) of both benchmarks must stay within these
// entries.
const char* const kModeNames[] = {"empty part", "plain", "shadow and transparency"};

void BM_RedrawPartWithTenGradientShapes(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  canvas::Canvas canvas;
  TCDLabel label(&canvas);
  label.SetCurrentSide(siFront);
  benchscenes::AddTenGradientShapes(label.CurrentSide(), mode);
  int right = 0, bottom = 0;
  // The extent is read once the shapes are in place, because the image is sized from it.
  label.CurrentSide()->GetExtent(right, bottom);
  QImage image(right + 40, bottom + 60, QImage::Format_RGB32);
  canvas.SetTarget(&image);
  label.SetZoom(100);
  for (auto _ : state) {
    label.Redraw();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetLabel(kModeNames[mode]);
  state.counters["Mpx"] = static_cast<double>(image.width()) * image.height() / 1e6;
  // Locals are destroyed in reverse order, so the image goes before the label and the canvas;
  // clearing the target keeps the canvas from pointing at a destroyed image.
  canvas.SetTarget(nullptr);
}

void BM_RenderPartWithTenGradientShapesAt600Dpi(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  TCDLabel label;
  TCDSide* side = label.GetSide(siFront);
  benchscenes::AddTenGradientShapes(side, mode);
  QImage bitmap;
  for (auto _ : state) {
    // Zoom 100 stands for 96 dots per inch, so 600 / 96 = 6.25 gives 625.
    label.RenderSide(side, bitmap, 625);
    benchmark::DoNotOptimize(bitmap.constBits());
  }
  state.SetLabel(kModeNames[mode]);
  // The bitmap is null until RenderSide fills it, so its size can only be read after the loop.
  state.counters["Mpx"] = static_cast<double>(bitmap.width()) * bitmap.height() / 1e6;
}

BENCHMARK(BM_RedrawPartWithTenGradientShapes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPartWithTenGradientShapesAt600Dpi)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
