// Saving, loading and undo snapshots of a busy design: eight parts with thirty objects each
// (shapes, texts, groups of shapes) and five 12-megapixel JPEG photos on the front. The photos
// have a camera's detail and grain, so their JPEG data is several megabytes each and saving and
// loading move and decode real amounts.
#include <benchmark/benchmark.h>

#include <QImage>
#include <algorithm>
#include <string>

#include "bench/support/bench_photo.h"
#include "core/objects/cd_group.h"
#include "core/objects/cd_image.h"
#include "core/document/cd_label.h"
#include "core/objects/cd_shape.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_text.h"
#include "platform/imaging/dib_graphic.h"

namespace {

TCDShape* NewShape(TCDSide* side, const TRect& r, int figure) {
  auto* s = new TCDShape(side);
  s->FBounds = r;
  s->FShapeType = static_cast<uint8_t>(figure % 15);
  return s;
}

void Fill(TCDSide* side) {
  TCDObjectList& list = *side->FObjects;
  for (int i = 0; i < 30; ++i) {
    const TRect r{i, i, i + 40, i + 30};
    if (i % 6 == 5) {
      auto* g = new TCDObjectGroup(side);
      g->FObjects.Add(NewShape(side, r, 1));
      g->FObjects.Add(NewShape(side, r.Offset(5, 5), 2));
      g->UpdateBounds();
      list.Add(g);
    } else if (i % 6 == 4) {
      auto* t = new TCDText(side);
      t->FBounds = r;
      t->SetText("A line of text on the label with a few more words to make it realistic");
      list.Add(t);
    } else {
      list.Add(NewShape(side, r, i));
    }
  }
}

// A 4240 x 2830 (12 Mpx) detailed photo, loaded from its JPEG bytes as a file would be.
std::unique_ptr<imaging::TDibGraphic> Photo(int seed, qint64* jpegBytes) {
  imaging::TJpegGraphic encoder;
  encoder.SetImage(benchscenes::DetailedPhoto(4240, 2830, uint32_t(seed + 1)));
  encoder.SetQuality(95);  // as a camera writes its fine setting
  const QByteArray bytes = encoder.SaveToBytes();
  *jpegBytes += bytes.size();
  auto g = std::make_unique<imaging::TJpegGraphic>();
  g->LoadFromBytes(bytes);
  return g;
}

struct Design {
  TCDLabel label;
  qint64 photoBytes = 0;  // the five photos' JPEG data
  Design() {
    for (int i = 0; i < kSideCount; ++i) Fill(label.GetSide(i));
    TCDSide* front = label.GetSide(siFront);
    for (int p = 0; p < 5; ++p) {
      auto* pic = new TCDImage(front);
      pic->SetGraphic(Photo(p, &photoBytes));
      pic->FBounds = {10 * p, 10 * p, 10 * p + 212, 10 * p + 142};
      front->FObjects->Add(pic);
    }
  }
};

Design& TheDesign() {
  static Design* d = new Design;
  return *d;
}

void BM_SaveFile(benchmark::State& state) {
  Design& d = TheDesign();
  for (auto _ : state) benchmark::DoNotOptimize(d.label.SaveToBytes(false));
  state.SetLabel(std::to_string(d.label.SaveToBytes(false).size()) + " bytes, photos " +
                 std::to_string(d.photoBytes) + " bytes of JPEG");
}
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMillisecond);

void BM_LoadFile(benchmark::State& state) {
  Design& d = TheDesign();
  const QByteArray data = d.label.SaveToBytes(false);
  TCDLabel target;
  for (auto _ : state) target.LoadFromStream(data, false);
  state.SetLabel("decodes the five photos");
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond);

void BM_Snapshot(benchmark::State& state) {
  Design& d = TheDesign();
  d.label.SaveToBytes(true);  // the pictures enter the cache once
  for (auto _ : state) benchmark::DoNotOptimize(d.label.SaveToBytes(true));
  state.SetLabel(std::to_string(d.label.SaveToBytes(true).size()) + " bytes, cache " +
                 std::to_string(d.label.FImageCache.size()));
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);

void BM_RestoreSnapshot(benchmark::State& state) {
  Design& d = TheDesign();
  const QByteArray snapshot = d.label.SaveToBytes(true);
  for (auto _ : state) d.label.LoadFromStream(snapshot, true);
  state.SetLabel("cache " + std::to_string(d.label.FImageCache.size()));
}
BENCHMARK(BM_RestoreSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace
