// Composing one object onto a label canvas: a 600 x 400 object on a 1000 x 1000 canvas at the
// design view's zoom, and a 3000 x 2000 object at the zoom of 600 dpi output (625 %), with and
// without shadow and transparency, on 32-bit and 24-bit canvases.
#include "core/drawing/object_compositing.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "platform/canvas/mask.h"

namespace {

// A canvas with some content, and a side mask that opens a disc (white outside it).
struct Scene {
  QImage canvas, mask, picture;
  TRect rect;
};

Scene MakeScene(int canvasSide, int objW, int objH, QImage::Format format) {
  Scene s;
  s.canvas = QImage(canvasSide, canvasSide, format);
  for (int y = 0; y < canvasSide; ++y)
    for (int x = 0; x < canvasSide; ++x)
      s.canvas.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, ((x + y) * 5) & 255));
  s.mask = canvas::NewMask(canvasSide, canvasSide);
  {
    QPainter p(&s.mask);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(0, 0, canvasSide, canvasSide);
  }
  // The object: a coloured figure on the key colour, as a shape leaves it.
  s.picture = QImage(objW, objH, QImage::Format_RGB32);
  s.picture.fill(QColor(0xFE, 0xFE, 0xFE));
  {
    QPainter p(&s.picture);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 60));
    p.drawEllipse(0, 0, objW, objH);
  }
  const int left = (canvasSide - objW) / 2, top = (canvasSide - objH) / 2;
  s.rect = TRect{left, top, left + objW, top + objH};
  return s;
}

TObjectShadow Shadow(bool active) {
  TObjectShadow sh;
  sh.Active = active;
  sh.OffsetX = 5;
  sh.OffsetY = 5;
  sh.Transparency = 50;
  return sh;
}

// Args: 0 = design view (600 x 400 on 1000 x 1000 at 100 %), 1 = 600 dpi (3000 x 2000 on
// 3600 x 3600 at 625 %); shadow on/off; object transparency; 24-bit canvas.
void BM_Compose(benchmark::State& state) {
  const bool output = state.range(0) != 0;
  const bool shadow = state.range(1) != 0;
  const int transparency = static_cast<int>(state.range(2));
  const bool rgb888 = state.range(3) != 0;
  Scene s = output ? MakeScene(3600, 3000, 2000, rgb888 ? QImage::Format_RGB888 : QImage::Format_RGB32)
                   : MakeScene(1000, 600, 400, rgb888 ? QImage::Format_RGB888 : QImage::Format_RGB32);
  const int zoom = output ? 625 : 100;
  for (auto _ : state) {
    const TRect c = core::ComposeObject(s.canvas, s.mask, s.picture, s.rect, zoom,
                                        core::kObjectKeyColor, Shadow(shadow), transparency,
                                        core::KeyPixels::ShowBackground);
    benchmark::DoNotOptimize(c);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(s.picture.width()) * s.picture.height());
}
BENCHMARK(BM_Compose)
    ->ArgNames({"output", "shadow", "transp", "rgb888"})
    ->Args({0, 1, 30, 0})
    ->Args({0, 0, 0, 0})
    ->Args({0, 1, 0, 0})
    ->Args({0, 0, 30, 0})
    ->Args({0, 1, 30, 1})
    ->Args({1, 1, 30, 0})
    ->Args({1, 0, 0, 0})
    ->Args({1, 1, 30, 1})
    ->Unit(benchmark::kMillisecond);

// The design view's composition with shadow and transparency by the scalar code alone (level 0)
// and with the vector code (level 1).
void BM_ComposeAtVectorLevel(benchmark::State& state) {
  core::SetCompositingVectorLevel(static_cast<int>(state.range(0)));
  Scene s = MakeScene(1000, 600, 400, QImage::Format_RGB32);
  for (auto _ : state) {
    const TRect c = core::ComposeObject(s.canvas, s.mask, s.picture, s.rect, 100,
                                        core::kObjectKeyColor, Shadow(true), 30);
    benchmark::DoNotOptimize(c);
    benchmark::ClobberMemory();
  }
  core::SetCompositingVectorLevel(1);
  state.SetItemsProcessed(state.iterations() * int64_t(s.picture.width()) * s.picture.height());
}
BENCHMARK(BM_ComposeAtVectorLevel)->ArgName("level")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// For scale: one plain copy of the object's rectangle of the canvas (the literal sequence of
// steps makes two to four such copies plus the blends and masked copies).
void BM_OneCanvasCopy(benchmark::State& state) {
  const bool output = state.range(0) != 0;
  Scene s = output ? MakeScene(3600, 3000, 2000, QImage::Format_RGB32)
                   : MakeScene(1000, 600, 400, QImage::Format_RGB32);
  for (auto _ : state) {
    QImage copy = s.canvas.copy(s.rect.ToQRect());
    benchmark::DoNotOptimize(copy.constBits());
  }
}
BENCHMARK(BM_OneCanvasCopy)->ArgName("output")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

