// Building a part's clip mask, which follows every zoom change and (on the disc and the
// business card) every paint.
#include <benchmark/benchmark.h>

#include <QImage>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/front_side.h"

namespace {

void BM_BuildMask(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  canvas::Canvas canvas;
  TCDLabel label(&canvas);
  label.SetZoomOnly(zoom);
  int right = 0, bottom = 0;
  label.FFront->GetExtent(right, bottom);
  QImage image(right + 40, bottom + 60, QImage::Format_RGB32);
  canvas.SetTarget(&image);
  for (auto _ : state) {
    label.FFront->BuildMask();
    benchmark::DoNotOptimize(label.FFront->FMask.constBits());
  }
  state.counters["Mpx"] = static_cast<double>(image.width()) * image.height() / 1e6;
  canvas.SetTarget(nullptr);
}

BENCHMARK(BM_BuildMask)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
