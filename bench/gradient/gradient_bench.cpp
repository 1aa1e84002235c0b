// Gradient fills at output size: a 600 dots-per-inch disc label is about 2900 x 2900 pixels.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "core/drawing/gradient.h"

namespace {

constexpr int kSide = 2900;

QImage Target(QImage::Format f) {
  QImage img(kSide, kSide, f);
  img.fill(Qt::white);
  return img;
}

// Style and target format: the whole picture, no clip.
void BM_FillWhole(benchmark::State& state) {
  const int style = int(state.range(0));
  const auto format = static_cast<QImage::Format>(state.range(1));
  QImage img = Target(format);
  for (auto _ : state) {
    DrawGradientInRegion(img, img.rect(), style, 0x0000FF, 0xFF8000);
    benchmark::DoNotOptimize(img.constBits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_FillWhole)
    ->ArgsProduct({{gsRadialC, gsLinearH, gsLinearV, gsDiamond, gsButterfly},
                   {QImage::Format_RGB888, QImage::Format_RGB32}})
    ->Unit(benchmark::kMillisecond);

// Clipped to the disc: an elliptic path (as a shape's ellipse) and the same as a region.
void BM_FillEllipsePath(benchmark::State& state) {
  QImage img = Target(QImage::Format_RGB888);
  QPainterPath path;
  path.addEllipse(QRectF(0, 0, kSide, kSide));
  for (auto _ : state) {
    DrawGradientInRegion(img, img.rect(), int(state.range(0)), 0x0000FF, 0xFF8000, &path);
    benchmark::DoNotOptimize(img.constBits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_FillEllipsePath)->Arg(gsRadialC)->Arg(gsDiagonalRF)->Unit(benchmark::kMillisecond);

void BM_FillEllipseRegion(benchmark::State& state) {
  QImage img = Target(QImage::Format_RGB888);
  const QRegion region(QRect(0, 0, kSide, kSide), QRegion::Ellipse);
  for (auto _ : state) {
    DrawGradientInRegion(img, img.rect(), int(state.range(0)), 0x0000FF, 0xFF8000, region);
    benchmark::DoNotOptimize(img.constBits());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_FillEllipseRegion)->Arg(gsRadialC)->Unit(benchmark::kMillisecond);

// Through a painter (the way a widget would draw it).
void BM_FillThroughPainter(benchmark::State& state) {
  QImage img = Target(QImage::Format_RGB32);
  QPainterPath path;
  path.addEllipse(QRectF(0, 0, kSide, kSide));
  for (auto _ : state) {
    QPainter p(&img);
    DrawGradientInRegion(p, img.rect(), gsRadialC, 0x0000FF, 0xFF8000, &path);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_FillThroughPainter)->Unit(benchmark::kMillisecond);

// Building a pattern alone (the largest one), as every draw does.
void BM_BuildPattern(benchmark::State& state) {
  TGradient g;
  bool reverse = false;
  for (auto _ : state) {
    reverse = !reverse;
    g.SetReverse(reverse);
    benchmark::DoNotOptimize(g.Pattern().constBits());
  }
}
BENCHMARK(BM_BuildPattern)->Unit(benchmark::kMicrosecond);

// The previews of the 23 styles in a style list (items about 100 x 16).
void BM_StyleListPreviews(benchmark::State& state) {
  QImage img(110, 23 * 18, QImage::Format_RGB32);
  img.fill(Qt::white);
  for (auto _ : state) {
    QPainter p(&img);
    for (int i = 0; i < 23; ++i)
      DrawGradientInRegion(p, QRect(5, i * 18 + 1, 100, 16), i + 1, 0xFFFFFF, 0x000000);
  }
}
BENCHMARK(BM_StyleListPreviews)->Unit(benchmark::kMicrosecond);

}  // namespace

