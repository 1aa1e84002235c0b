// A front part holding a 24-megapixel photo and a tiled background picture: redrawn in the
// design view at 100 % and 50 % (as every mouse move does; the scaled pictures are kept between
// redraws), drawn once with nothing kept (the first redraw after a change), and rendered for
// output at 600 dots per inch (625 %), warm and cold.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <cstdint>

#include "core/objects/cd_image.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "platform/imaging/dib_graphic.h"
#include "bench/support/bench_scenes.h"

namespace {

struct Scene {
  QImage image;
  canvas::Canvas canvas;
  TCDLabel label;
  TCDImage* photo = nullptr;
  TCDImage* background = nullptr;

  Scene() : image(560, 560, QImage::Format_RGB32), canvas(&image), label(&canvas) {
    TCDSide* side = label.GetSide(siFront);
    background = new TCDImage(side);
    background->SetGraphic(benchscenes::TilePattern());
    background->SetTile(true);
    side->FObjects->Add(background);
    background->SetAsBackground(false);
    photo = new TCDImage(side);
    photo->SetGraphic(benchscenes::Photo());
    photo->FBounds = {20, 40, 420, 307};  // 400 x 267, the photo's proportions
    side->FObjects->Add(photo);
    label.SetCurrentSide(siFront);
    label.SetZoom(100);
  }
  ~Scene() { canvas.SetTarget(nullptr); }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_DesignViewRedraw(benchmark::State& state) {
  Scene& s = TheScene();
  const bool cold = state.range(0) != 0;
  s.label.SetZoom(static_cast<int>(state.range(1)));
  s.label.Redraw();
  for (auto _ : state) {
    if (cold) {
      s.photo->InvalidateScaledCache();
      s.background->InvalidateScaledCache();
    }
    s.label.Redraw();
    benchmark::DoNotOptimize(s.image.constBits());
  }
  state.SetLabel(cold ? "nothing kept" : "scaled pictures kept");
  s.label.SetZoom(100);
}

void BM_Output600dpi(benchmark::State& state) {
  Scene& s = TheScene();
  const bool cold = state.range(0) != 0;
  QImage out;
  s.label.RenderSide(s.label.GetSide(siFront), out, 625);
  for (auto _ : state) {
    if (cold) {
      s.photo->InvalidateScaledCache();
      s.background->InvalidateScaledCache();
    }
    s.label.RenderSide(s.label.GetSide(siFront), out, 625);
    benchmark::DoNotOptimize(out.constBits());
  }
  state.counters["Mpx"] = static_cast<double>(out.width()) * out.height() / 1e6;
  state.SetLabel(cold ? "Lanczos 3 each time" : "resampled pictures kept");
}

// The whole scene of a busy part: the photo and the tiled background with ten gradient shapes
// over them, redrawn in the design view at 100 % and rendered at 600 dots per inch.
void BM_PhotoBackgroundAndShapes(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  Scene& s = TheScene();
  static const bool shapesAdded = [&s] {
    benchscenes::AddTenGradientShapes(s.label.GetSide(siFront), 1);
    return true;
  }();
  (void)shapesAdded;
  QImage out;
  for (auto _ : state) {
    if (zoom == 100) {
      s.label.Redraw();
      benchmark::DoNotOptimize(s.image.constBits());
    } else {
      s.label.RenderSide(s.label.GetSide(siFront), out, zoom);
      benchmark::DoNotOptimize(out.constBits());
    }
  }
  state.SetLabel(zoom == 100 ? "design view" : "600 dpi output");
}

// Args: nothing kept (1) or the scaled pictures kept (0); zoom.
BENCHMARK(BM_DesignViewRedraw)
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({0, 50})
    ->Args({1, 50})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Output600dpi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Registered last: it adds the shapes to the shared scene.
BENCHMARK(BM_PhotoBackgroundAndShapes)->Arg(100)->Arg(625)->Unit(benchmark::kMillisecond);

}  // namespace
