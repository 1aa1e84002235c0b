// Printing at 600 dots per inch into the spool file: one A4 sheet with two discs and a
// jewel-case front, and a merge job of ten records (ten passes). Reports the process's peak
// memory during each run.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "bench/support/process_figures.h"
#include "bench/support/bench_scenes.h"
#include "core/document/cd_label.h"
#include "core/document/custom_fields.h"
#include "core/document/front_side.h"
#include "core/document/round_side.h"
#include "platform/printer/printer.h"
#include "printing/label_print.h"

namespace {

// Items refer to kinds by number, so kinds 1 to 8 are created first and the layout then places
// kind 1 once and kind 4 twice.
std::unique_ptr<TPrintLayout> SheetLayout() {
  TPrintItemArray kinds;
  for (int k = 1; k <= 8; ++k) kinds.push_back(std::make_shared<TPrintItem>(k, 0, 0, 0, QString()));
  auto layout = TPrintLayout::CreateNew(QStringLiteral("Bench"), 1, 0, kinds);
  layout->AddItem(1, 0, 1.76, 0.3, 0, 0, 0, 0);   // jewel-case front
  layout->AddItem(4, 0, 0.2, 5.2, 0, 0, 0, 0);    // two discs
  layout->AddItem(4, 0, 3.47, 6.9, 0, 0, 0, 0);
  return layout;
}

// Builds the label, layout and printer once outside the timed loop; each iteration then prints
// into the same output path. With records at 0 no field or record is added and a count of 1 is
// passed to PrintLabel; with 10, the count is 10.
void PrintSheet(benchmark::State& state, int records) {
  TCDLabel label;
  benchscenes::AddTenGradientShapes(label.FFront, 2);
  benchscenes::AddTenGradientShapes(label.FDisc, 1);
  label.FDisc->FBackgroundColor = 0x804020;
  if (records > 0) {
    // The field count is set before the loop because each record writes to field 0.
    label.FCustomFields->SetFieldCount(1);
    for (int i = 0; i < records; ++i)
      label.FCustomFields->AddRecord()->SetValue(0, QStringLiteral("Record %1").arg(i + 1));
  }
  auto layout = SheetLayout();
  // Must outlive the loop: its destructor deletes the folder holding the PDF.
  QTemporaryDir dir;
  auto printer = printer::TPrinter::PdfFile();
  printer->OutputFileName = dir.filePath("sheet.pdf");
  TPrintContext ctx;
  ctx.ProcessEvents = [] {};
  // Reset after the setup, so the peak covers all iterations together.
  benchproc::ResetPeak();
  qint64 bytes = 0;
  for (auto _ : state) {
    // Clears printed marks so that every iteration starts with all records unprinted.
    for (int i = 0; i < label.FCustomFields->RecordCount(); ++i)
      label.FCustomFields->GetRecord(i)->SetPrinted(false);
    auto job = printer->NewJob();
    PrintLabel(label, *layout, records > 0 ? records : 1, 0, *job, ctx);
    bytes = QFile(printer->OutputFileName).size();
  }
  state.counters["peak_MB"] = benchproc::PeakMiB();
  // The last iteration's size in units of 1048576 bytes: 3145728 bytes gives 3.
  state.counters["pdf_MB"] = bytes / 1048576.0;
}

void BM_PrintA4SheetTwoDiscsAndFront600dpi(benchmark::State& state) { PrintSheet(state, 0); }
void BM_PrintMergeJobTenRecords600dpi(benchmark::State& state) { PrintSheet(state, 10); }

}  // namespace

BENCHMARK(BM_PrintA4SheetTwoDiscsAndFront600dpi)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PrintMergeJobTenRecords600dpi)->Unit(benchmark::kMillisecond)->Iterations(1);
