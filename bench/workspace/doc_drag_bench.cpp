// One pointer move while an object is dragged on a busy part (20 texts, a photo, ten gradient
// shapes with effects) in a real document window: the move, the redraw of the part and the
// update of the canvas on the screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <memory>

#include "bench/support/bench_scenes.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/drawing/object_compositing.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_text.h"
#include "workspace/document/design_canvas.h"
#include "workspace/document/doc_host.h"
#include "workspace/document/doc_label_host.h"
#include "workspace/document/frm_doc.h"
#include "workspace/document/undo_history.h"

namespace {

struct Host : TDocHost {
  TfrmDoc* doc = nullptr;
  TfrmDoc* ActiveDocument() const override { return doc; }
  QList<TfrmDoc*> Documents() const override { return {doc}; }
};

void FillBusyPart(TCDSide* side) {
  for (int i = 0; i < 20; ++i) {
    auto* t = new TCDText(side);
    const int col = i % 4, row = i / 4;
    t->FBounds = {10 + col * 110, 10 + row * 88, 110 + col * 110, 90 + row * 88};
    t->SetText(QStringLiteral("Track %1\nArtist name").arg(i + 1));
    t->SetAngle(i * 37 % 360);
    TObjectShadow s;
    s.Active = true;
    t->SetShadow(s);
    t->SetTransparency(30);
    side->FObjects->Add(t);
  }
  auto* photo = new TCDImage(side);
  photo->SetGraphic(benchscenes::Photo());
  photo->FBounds = {40, 60, 400, 300};
  side->FObjects->Add(photo);
  benchscenes::AddTenGradientShapes(side, 2);
}

void BM_DragStep(benchmark::State& state) {
  const int zoom = static_cast<int>(state.range(0));
  Host host;
  TDocLabelHost labelHost;
  TScopedLabelHost installed(&labelHost);
  auto* doc = new TfrmDoc(&host);
  host.doc = doc;
  doc->setAttribute(Qt::WA_DeleteOnClose, false);
  doc->resize(1280, 900);
  doc->show();
  TCDSide* side = doc->Label().GetSide(siFront);
  FillBusyPart(side);
  doc->ApplyZoom(zoom);
  doc->RedrawCurrentPart();
  QApplication::processEvents();

  // The frontmost object whose middle the window shows is dragged by its body, so that every
  // step is drawn and shown, as a user's drag is.
  TDesignCanvas* canvas = doc->Canvas();
  const QRect shown = canvas->visibleRegion().boundingRect();
  QPoint press;
  for (int i = side->FObjects->GetCount() - 1; i >= 0; --i) {
    const TRect r = side->FObjects->GetItem(i)->GetCanvasRect();
    const QPoint middle((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    if (shown.adjusted(40, 40, -40, -40).contains(middle)) {
      press = middle;
      break;
    }
  }
  if (press.isNull()) {
    state.SkipWithError("no object is shown");
    delete doc;
    return;
  }
  const auto send = [canvas](QEvent::Type type, QPoint p, Qt::MouseButton button,
                             Qt::MouseButtons buttons) {
    QMouseEvent e(type, p, canvas->mapToGlobal(p), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(canvas, &e);
  };
  send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, press + QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
  int step = 0;
  for (auto _ : state) {
    step = (step + 1) % 20;
    send(QEvent::MouseMove, press + QPoint(10 + step, 10 + step / 2), Qt::NoButton, Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, press + QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
  state.counters["canvas_Mpx"] = static_cast<double>(doc->Buffer().width()) * doc->Buffer().height() / 1e6;
  delete doc;
}
BENCHMARK(BM_DragStep)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// The two halves of a step: the render of the part alone, and the copy to the screen alone.
void BM_PartRedrawOnly(benchmark::State& state) {
  Host host;
  TDocLabelHost labelHost;
  TScopedLabelHost installed(&labelHost);
  auto doc = std::make_unique<TfrmDoc>(&host);
  host.doc = doc.get();
  doc->setAttribute(Qt::WA_DeleteOnClose, false);
  doc->resize(1280, 900);
  doc->show();
  FillBusyPart(doc->Label().GetSide(siFront));
  doc->ApplyZoom(static_cast<int>(state.range(0)));
  doc->RedrawCurrentPart();
  QApplication::processEvents();
  // The second argument 0 draws without the pictures objects keep between redraws.
  const bool kept = state.range(1) != 0;
  core::TObjectPictureCache::SetEnabled(kept);
  for (auto _ : state) doc->Label().Redraw();
  core::TObjectPictureCache::SetEnabled(true);
  state.SetLabel(kept ? "pictures kept" : "nothing kept");
  // The picture the window redraws: the whole canvas, or its window around what is shown.
  state.counters["picture_Mpx"] = static_cast<double>(doc->Buffer().width()) * doc->Buffer().height() / 1e6;
  doc->close();
}
BENCHMARK(BM_PartRedrawOnly)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({400, 0})
    ->Args({400, 1})
    ->Unit(benchmark::kMillisecond);

// Undo (or redo) of a move of one text on the busy part, with the redraw of the part that
// follows: every object is new after the step, so what they kept is found by content alone.
void BM_UndoAndRedrawBusyPart(benchmark::State& state) {
  Host host;
  TDocLabelHost labelHost;
  TScopedLabelHost installed(&labelHost);
  auto doc = std::make_unique<TfrmDoc>(&host);
  host.doc = doc.get();
  doc->setAttribute(Qt::WA_DeleteOnClose, false);
  doc->resize(1280, 900);
  doc->show();
  TCDSide* side = doc->Label().GetSide(siFront);
  FillBusyPart(side);
  doc->ApplyZoom(100);
  doc->RedrawCurrentPart();
  QApplication::processEvents();
  TUndoHistory& history = doc->UndoHistory();
  history.Start();
  side->FObjects->GetItem(0)->FBounds = side->FObjects->GetItem(0)->FBounds.Offset(5, 5);
  history.Push();
  doc->Label().Redraw();
  bool undo = true;
  for (auto _ : state) {
    undo ? history.Undo() : history.Redo();
    undo = !undo;
    doc->Label().Redraw();
  }
  doc->close();
}
BENCHMARK(BM_UndoAndRedrawBusyPart)->Unit(benchmark::kMillisecond);

void BM_CanvasRepaintOnly(benchmark::State& state) {
  Host host;
  TDocLabelHost labelHost;
  TScopedLabelHost installed(&labelHost);
  auto doc = std::make_unique<TfrmDoc>(&host);
  host.doc = doc.get();
  doc->setAttribute(Qt::WA_DeleteOnClose, false);
  doc->resize(1280, 900);
  doc->show();
  FillBusyPart(doc->Label().GetSide(siFront));
  doc->ApplyZoom(static_cast<int>(state.range(0)));
  doc->RedrawCurrentPart();
  QApplication::processEvents();
  for (auto _ : state) doc->PaintBox1Paint();
  doc->close();
}
BENCHMARK(BM_CanvasRepaintOnly)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // QUILLORA_COMPOSE_LEVEL=0: the object composition without its vector code, to compare.
  if (!qEnvironmentVariableIsEmpty("QUILLORA_COMPOSE_LEVEL"))
    core::SetCompositingVectorLevel(qEnvironmentVariableIntValue("QUILLORA_COMPOSE_LEVEL"));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
