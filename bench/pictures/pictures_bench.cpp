// A front part holding a 24-megapixel photo and a tiled background picture: redrawn in the
// design view at 100 % and 50 % (as every mouse move does; the scaled pictures are kept between
// redraws), drawn once with nothing kept (the first redraw after a change), and rendered for
// output at 600 dots per inch (625 %), warm and cold.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdint>

#include "core/cd_image.h"
#include "core/cd_label.h"
#include "core/cd_side.h"
#include "platform/imaging/dib_graphic.h"

namespace {

// A 6000 x 4000 photo-like picture: smooth gradients with a little noise.
std::unique_ptr<imaging::TDibGraphic> Photo() {
  QImage image(6000, 4000, QImage::Format_BGR888);
  uint32_t seed = 12345;
  for (int y = 0; y < image.height(); ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 28) - 8;
      line[3 * x] = static_cast<uchar>(std::clamp(((x + y) >> 5) + noise, 0, 255));
      line[3 * x + 1] = static_cast<uchar>(std::clamp((y >> 4) + noise, 0, 255));
      line[3 * x + 2] = static_cast<uchar>(std::clamp((x >> 5) + noise, 0, 255));
    }
  }
  auto g = std::make_unique<imaging::TJpegGraphic>();
  g->SetImage(image);
  return g;
}

std::unique_ptr<imaging::TDibGraphic> TilePattern() {
  QImage image(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(200 + (x & 31), 180 + (y & 31), ((x ^ y) & 1) ? 240 : 210));
  auto g = std::make_unique<imaging::TPngGraphic>();
  g->SetImage(image);
  return g;
}

struct Scene {
  QImage image;
  canvas::Canvas canvas;
  TCDLabel label;
  TCDImage* photo = nullptr;
  TCDImage* background = nullptr;

  Scene() : image(560, 560, QImage::Format_RGB32), canvas(&image), label(&canvas) {
    TCDSide* side = label.GetSide(siFront);
    background = new TCDImage(side);
    background->SetGraphic(TilePattern());
    background->SetTile(true);
    side->FObjects->Add(background);
    background->SetAsBackground(false);
    photo = new TCDImage(side);
    photo->SetGraphic(Photo());
    photo->FBounds = {20, 40, 420, 307};  // 400 x 267, the photo's proportions
    side->FObjects->Add(photo);
    label.FCurrentSide = siFront;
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

// Args: nothing kept (1) or the scaled pictures kept (0); zoom.
BENCHMARK(BM_DesignViewRedraw)
    ->Args({0, 100})
    ->Args({1, 100})
    ->Args({0, 50})
    ->Args({1, 50})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Output600dpi)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
