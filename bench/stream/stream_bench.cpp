// Saving, loading and undo snapshots of a design of eight parts with thirty objects each
// (shapes, texts, groups) and two 1 MB pictures.
#include <benchmark/benchmark.h>


#include "tests/core/stream_test_support.h"

using namespace streamtest;

namespace {

void Fill(TCDSide* side, TCDObjectList& list) {
  for (int i = 0; i < 30; ++i) {
    const TRect r{i, i, i + 40, i + 30};
    if (i % 6 == 5) {
      auto* g = new TCDObjectGroup(side);
      AddShape(side, g->FObjects, r, 1);
      AddShape(side, g->FObjects, r.Offset(5, 5), 2);
      g->UpdateBounds();
      list.Add(g);
    } else if (i % 6 == 4) {
      AddTo<FakeText>(side, list, r)->Text.Rtf =
          "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 A line of text on the label "
          "with a few more words to make it realistic\\par}";
    } else {
      AddShape(side, list, r, i % 14);
    }
  }
}

struct Design {
  FakeKinds kinds;
  TCDLabel label;
  Design() {
    for (int i = 0; i < kSideCount; ++i) {
      TCDSide* side = label.GetSide(i);
      Fill(side, *side->FObjects);
    }
    for (int p = 0; p < 2; ++p) {
      auto* pic = AddTo<FakePicture>(label.FFront, *label.FFront->FObjects, {0, 0, 100, 100});
      pic->Picture.Picture = Picture(ifJpeg, 1 << 20, static_cast<char>('a' + p));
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
  state.SetLabel(std::to_string(d.label.SaveToBytes(false).size()) + " bytes");
}
BENCHMARK(BM_SaveFile)->Unit(benchmark::kMicrosecond);

void BM_LoadFile(benchmark::State& state) {
  Design& d = TheDesign();
  const QByteArray data = d.label.SaveToBytes(false);
  TCDLabel target;
  for (auto _ : state) target.LoadFromStream(data, false);
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMicrosecond);

void BM_Snapshot(benchmark::State& state) {
  Design& d = TheDesign();
  d.label.SaveToBytes(true);  // the pictures are cached once
  for (auto _ : state) benchmark::DoNotOptimize(d.label.SaveToBytes(true));
  state.SetLabel(std::to_string(d.label.SaveToBytes(true).size()) + " bytes, cache " +
                 std::to_string(d.label.FImageCache.size()));
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

void BM_RestoreSnapshot(benchmark::State& state) {
  Design& d = TheDesign();
  const QByteArray snapshot = d.label.SaveToBytes(true);
  for (auto _ : state) d.label.LoadFromStream(snapshot, true);
  state.SetLabel("cache " + std::to_string(d.label.FImageCache.size()));
}
BENCHMARK(BM_RestoreSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
