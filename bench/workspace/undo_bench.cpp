// Undo and redo in a design of 1,000 texts: each step loads a whole-design snapshot back, and
// each change takes one.
#include <benchmark/benchmark.h>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_text.h"
#include "workspace/document/undo_history.h"

namespace {

// 1,000 texts spread over the front part, each with a text of its own.
void FillThousandTexts(TCDLabel& label) {
  TCDSide* side = label.GetSide(siFront);
  for (int i = 0; i < 1000; ++i) {
    auto* t = new TCDText(side);
    const int col = i % 25, row = i / 25;
    t->FBounds = {col * 16, row * 12, col * 16 + 60, row * 12 + 20};
    t->SetText(QStringLiteral("Track %1\nArtist name %2").arg(i + 1).arg(i % 7));
    side->FObjects->Add(t);
  }
}

// One undo or one redo, alternately, between two states that differ in one text.
void BM_UndoRedoThousandTexts(benchmark::State& state) {
  TCDLabel label;
  FillThousandTexts(label);
  TUndoHistory history(label);
  history.Start();
  auto* first = static_cast<TCDText*>(label.GetSide(siFront)->FObjects->GetItem(0));
  first->SetText(QStringLiteral("Edited"));
  history.Push();
  bool undo = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(undo ? history.Undo() : history.Redo());
    undo = !undo;
  }
}
BENCHMARK(BM_UndoRedoThousandTexts)->Unit(benchmark::kMillisecond);

// Taking the snapshot after a change to one text, right after an undo (the texts are new
// objects then) and in a steady state.
void BM_SnapshotThousandTexts(benchmark::State& state) {
  TCDLabel label;
  FillThousandTexts(label);
  TUndoHistory history(label);
  history.Start();
  const bool afterUndo = state.range(0) != 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* t = static_cast<TCDText*>(label.GetSide(siFront)->FObjects->GetItem(0));
    t->SetText(QStringLiteral("Edit %1").arg(++n));
    if (afterUndo) {
      history.Push();
      history.Undo();
      t = static_cast<TCDText*>(label.GetSide(siFront)->FObjects->GetItem(0));
      t->SetText(QStringLiteral("Edit %1").arg(++n));
    }
    state.ResumeTiming();
    history.Push();
  }
  state.SetLabel(afterUndo ? "after an undo" : "steady");
}
BENCHMARK(BM_SnapshotThousandTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
