// The print dialog on a busy layout, a grid of 99 x 99 discs: choosing that layout in the list,
// and one key typed into the custom page width while it shows. Both prepare and draw the sheet
// preview anew (and the first fills the label list); the dialog's window is painted after each.
// And the dialog's Preview on that layout and on a layout of one disc, from the click until the
// preview window shows the page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/support/bench_run.h"
#include "bench/support/bench_scenes.h"
#include "core/document/cd_label.h"
#include "core/document/round_side.h"
#include "printing/print_layout.h"
#include "printing/ui/frm_print.h"
#include "printing/ui/frm_print_preview.h"
#include "printing/ui/print_command.h"
#include "tests/support/fake_doc_context.h"

namespace {

// "One disc" and "Grid 99 x 99" (discs 2 mm wide on a custom 200 x 297 mm page) in folder.
void WriteLayouts(const QString& folder) {
  TPrintItemArray kinds;
  for (int k = 1; k <= 8; ++k) kinds.push_back(std::make_shared<TPrintItem>(k, 0, 0, 0, PrintKindName(k)));
  auto one = TPrintLayout::CreateNew(QStringLiteral("One disc"), 1, 2, kinds);
  one->AddItem(4, 0, 10, 10, 0, 0, 0, 0);
  one->SaveToFile(folder + QStringLiteral("/one.xml"));
  auto grid = TPrintLayout::CreateNew(QStringLiteral("Grid 99 x 99"), 1, 2, kinds);
  grid->SetPrinterPageSize(false);
  grid->SetCustomPageSize(200, 297);
  for (int row = 0; row < 99; ++row)
    for (int column = 0; column < 99; ++column)
      grid->AddItem(4, 0, 2 + column * 2, 2 + row * 2.9, 2, 0.5, 0, 0);
  grid->SaveToFile(folder + QStringLiteral("/grid.xml"));
}

struct Dialog {
  QTemporaryDir dir;
  testsupport::FakeDocContext doc;
  std::unique_ptr<TPrintLayoutForm> form;
  Dialog() {
    WriteLayouts(dir.path());
    form = std::make_unique<TPrintLayoutForm>(doc);
    PreparePrintForm(*form, doc, dir.path());
    form->SetLastLayoutName(QStringLiteral("One disc"));
    form->resize(1000, 760);
    form->show();
    QApplication::processEvents();
  }
};

void BM_SelectGridLayout(benchmark::State& state) {
  Dialog d;
  for (auto _ : state) {
    state.PauseTiming();
    d.form->SelectLayoutByName(QStringLiteral("One disc"));
    QApplication::processEvents();
    state.ResumeTiming();
    d.form->SelectLayoutByName(QStringLiteral("Grid 99 x 99"));
    QApplication::processEvents();
  }
  if (!d.form->SelectedLayout() || d.form->SelectedLayout()->FPlacedItems.size() != 99u * 99u)
    state.SkipWithError("the grid layout was not chosen");
}
BENCHMARK(BM_SelectGridLayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Typing alternates Backspace and "0" at the end of the width: 200 and 20 mm, so that every key
// changes the page and its zoom.
void BM_PageWidthKeystroke(benchmark::State& state) {
  Dialog d;
  d.form->SelectLayoutByName(QStringLiteral("Grid 99 x 99"));
  auto* width = d.form->findChild<QLineEdit*>(QStringLiteral("Edit2"));
  if (!width || !width->isEnabled()) {
    state.SkipWithError("no custom page width to type into");
    return;
  }
  width->setFocus();
  width->setText(QStringLiteral("200"));
  width->end(false);
  QApplication::processEvents();
  bool shorten = true;
  for (auto _ : state) {
    const int key = shorten ? Qt::Key_Backspace : Qt::Key_0;
    const QString text = shorten ? QString() : QStringLiteral("0");
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(width, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(width, &release);
    QApplication::processEvents();
    shorten = !shorten;
  }
  if (d.form->SelectedLayout()->CustomPageWidth() != 200 && d.form->SelectedLayout()->CustomPageWidth() != 20)
    state.SkipWithError("the keys did not reach the page width");
}
BENCHMARK(BM_PageWidthKeystroke)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The dialog's Preview button on a layout, until the preview window shows the page (it is closed
// as soon as it has painted).
void BM_Preview(benchmark::State& state, const char* layoutName) {
  Dialog d;
  // The program's default: labels print over their edges (with bleed).
  d.doc.Label().SetPrintOverEdge(true);
  benchscenes::AddTenGradientShapes(d.doc.Label().FDisc, 1);
  d.form->SelectLayoutByName(QString::fromLatin1(layoutName));
  const TPrintLayout* layout = d.form->SelectedLayout();
  auto* preview = d.form->findChild<QPushButton*>(QStringLiteral("mbTBXButton1"));
  if (!layout || layout->FName != QLatin1String(layoutName) || !preview) {
    state.SkipWithError("the layout was not chosen");
    return;
  }
  int shown = 0;
  QTimer closer;
  closer.setInterval(0);
  QObject::connect(&closer, &QTimer::timeout, [&shown] {
    auto* window = qobject_cast<TfrmPrintPreview*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible()) return;
    window->repaint();
    window->reject();
    ++shown;
  });
  closer.start();
  for (auto _ : state) preview->click();
  if (shown != static_cast<int>(state.iterations())) state.SkipWithError("the preview window did not show");
}
BENCHMARK_CAPTURE(BM_Preview, OneDisc, "One disc")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Preview, Grid99x99, "Grid 99 x 99")->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchrun::OffscreenUnlessTold();
  QApplication app(argc, argv);
  return benchrun::RunBenchmarks(argc, argv);
}
