// Undo and redo in designs of 1,000 to 20,000 texts, after a change to one text or to every
// text: each change takes a whole-design snapshot, and a step replaces what differs.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "bench/support/process_figures.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_text.h"
#include "platform/richtext/rich_text.h"
#include "workspace/document/doc_host.h"
#include "workspace/document/doc_label_host.h"
#include "workspace/document/frm_doc.h"
#include "workspace/document/undo_history.h"

namespace {

// Texts spread over the front part, each with a text of its own.
void FillTexts(TCDLabel& label, int count) {
  TCDSide* side = label.GetSide(siFront);
  for (int i = 0; i < count; ++i) {
    auto* t = new TCDText(side);
    const int col = i % 25, row = i / 25;
    t->FBounds = {col * 16, row * 12, col * 16 + 60, row * 12 + 20};
    t->SetText(QStringLiteral("Track %1\nArtist name %2").arg(i + 1).arg(i % 7));
    side->FObjects->Add(t);
  }
}

void FillThousandTexts(TCDLabel& label) { FillTexts(label, 1000); }

// One undo or one redo, alternately, between two states that differ in one text, in a design
// of that many texts.
void BM_UndoRedoTexts(benchmark::State& state) {
  richtext::TRichText::ClearParsedCache();
  TCDLabel label;
  FillTexts(label, static_cast<int>(state.range(0)));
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
  state.counters["rss_MB"] = benchproc::StatusMiB("VmRSS:");
}
BENCHMARK(BM_UndoRedoTexts)->Arg(1000)->Arg(3000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Edit > Undo and Edit > Redo, alternately, as the user runs them in a shown window holding a
// design of that many texts, after the change: the step, the redraw and the repaint.
void EditUndoRedo(benchmark::State& state, const std::function<void(TfrmDoc&)>& change) {
  struct Host : TDocHost {
    TfrmDoc* doc = nullptr;
    TfrmDoc* ActiveDocument() const override { return doc; }
    QList<TfrmDoc*> Documents() const override { return {doc}; }
  } host;
  TDocLabelHost labelHost;
  TScopedLabelHost installed(&labelHost);
  richtext::TRichText::ClearParsedCache();
  auto doc = std::make_unique<TfrmDoc>(&host);
  host.doc = doc.get();
  doc->setAttribute(Qt::WA_DeleteOnClose, false);
  doc->resize(1280, 900);
  doc->show();
  FillTexts(doc->Label(), static_cast<int>(state.range(0)));
  doc->StartUndoHistory();
  doc->RedrawCurrentPart();
  QApplication::processEvents();
  change(*doc);
  doc->SetModified(true);
  QAction* undo = doc->FindAction(QStringLiteral("EditUndo1"));
  QAction* redo = doc->FindAction(QStringLiteral("EditRedo1"));
  bool back = true;
  for (auto _ : state) {
    (back ? undo : redo)->trigger();
    back = !back;
  }
  state.SetLabel(doc->UndoHistory().LastChange().Whole ? "whole design read" : "objects replaced");
}

// After a change to one text.
void BM_EditUndoTexts(benchmark::State& state) {
  EditUndoRedo(state, [](TfrmDoc& doc) {
    static_cast<TCDText*>(doc.Label().GetSide(siFront)->FObjects->GetItem(0))->SetText(QStringLiteral("Edited"));
  });
}
BENCHMARK(BM_EditUndoTexts)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// After every text was selected and moved: each step changes every object.
void BM_EditUndoEveryText(benchmark::State& state) {
  EditUndoRedo(state, [](TfrmDoc& doc) {
    TCDSide* side = doc.Label().GetSide(siFront);
    side->SelectAll();
    for (TCDObject* obj : side->FObjects->FList) obj->FBounds = obj->FBounds.Offset(8, 6);
  });
}
BENCHMARK(BM_EditUndoEveryText)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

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
