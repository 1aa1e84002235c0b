// A part with ten gradient-filled shapes: redrawn in the design view at 100 % (as every mouse
// move does) and rendered for output at 600 dots per inch (zoom 625).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "core/cd_label.h"
#include "core/cd_shape.h"
#include "core/cd_side.h"

namespace {

// Ten shapes of different figures and gradient styles spread over the front part; with
// `effects` every other one has a drop shadow and every third one is 30 % transparent.
// Mode 0 adds none (the cost of the empty part), 1 plain shapes, 2 shapes with effects.
void AddTenGradientShapes(TCDSide* side, int mode) {
  if (mode == 0) return;
  const bool effects = mode == 2;
  const uint8_t figures[] = {stRectangle, stRoundRect, stCircle, stEllipse, stDiamond,
                             stStar,      stPolygon,   stEllipse, stRoundRect, stStar};
  for (int i = 0; i < 10; ++i) {
    auto* shape = new TCDShape(side);
    const int col = i % 4, row = i / 4;
    shape->FBounds = {10 + col * 110, 10 + row * 140, 10 + col * 110 + 100, 10 + row * 140 + 120};
    shape->FShapeType = figures[i];
    shape->FBrushStyle = kGradientBrushStyle;
    shape->FGradType = static_cast<uint8_t>(1 + (i * 2) % 23);
    shape->FBrushColor = 0x2080F0;
    shape->FSecondColor = 0x602010;
    shape->FSides = 5 + i;
    if (effects) {
      TObjectShadow shadow;
      shadow.Active = i % 2 == 0;
      shape->SetShadow(shadow);
      shape->SetTransparency(i % 3 == 0 ? 30 : 0);
    }
    side->FObjects->Add(shape);
  }
}

const char* const kModeNames[] = {"empty part", "plain", "shadow and transparency"};

void BM_RedrawPartWithTenGradientShapes(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  canvas::Canvas canvas;
  TCDLabel label(&canvas);
  label.FCurrentSide = siFront;
  AddTenGradientShapes(label.CurrentSide(), mode);
  int right = 0, bottom = 0;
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
  canvas.SetTarget(nullptr);
}

void BM_RenderPartWithTenGradientShapesAt600Dpi(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  TCDLabel label;
  TCDSide* side = label.GetSide(siFront);
  AddTenGradientShapes(side, mode);
  QImage bitmap;
  for (auto _ : state) {
    label.RenderSide(side, bitmap, 625);
    benchmark::DoNotOptimize(bitmap.constBits());
  }
  state.SetLabel(kModeNames[mode]);
  state.counters["Mpx"] = static_cast<double>(bitmap.width()) * bitmap.height() / 1e6;
}

BENCHMARK(BM_RedrawPartWithTenGradientShapes)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderPartWithTenGradientShapesAt600Dpi)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
