// Redrawing one part of a new design in the design view, as every mouse move does.
#include <benchmark/benchmark.h>

#include <QImage>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"

namespace {

void BM_Redraw(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const int zoom = static_cast<int>(state.range(1));
  canvas::Canvas canvas;
  TCDLabel label(&canvas);
  label.SetZoomOnly(zoom);
  label.SetCurrentSide(index);
  int right = 0, bottom = 0;
  label.CurrentSide()->GetExtent(right, bottom);
  QImage image(right + 40, bottom + 60, QImage::Format_RGB32);
  canvas.SetTarget(&image);
  label.SetZoom(zoom);
  for (auto _ : state) {
    label.Redraw();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetLabel(label.FSideCaptions[static_cast<size_t>(index)].toStdString());
  state.counters["Mpx"] = static_cast<double>(image.width()) * image.height() / 1e6;
  canvas.SetTarget(nullptr);  // stop painting before the picture goes
}

void PartsAndZooms(benchmark::internal::Benchmark* b) {
  for (int zoom : {100, 400})
    for (int index = 0; index < kSideCount; ++index) b->Args({index, zoom});
}

BENCHMARK(BM_Redraw)->Apply(PartsAndZooms)->Unit(benchmark::kMillisecond);

}  // namespace
