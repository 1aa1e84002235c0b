// Writing the DVD box part (10.433 x 7.205 inches, with bleed) to a picture file at 600 and
// 2400 dots per inch as PNG and JPEG: at 2400 the 600-dpi rendering is enlarged four times,
// about 25,000 x 17,300 pixels, in bands straight into the file. Reports the process's peak
// memory during the run, the picture's size and the file's.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "bench/support/process_figures.h"
#include "bench/support/bench_scenes.h"
#include "core/document/cd_label.h"
#include "core/document/dvd_box.h"
#include "core/document/side_export.h"

namespace {

void ExportDvdBox(benchmark::State& state, int dpi, const char* ext) {
  TCDLabel label;
  label.SetPrintOverEdge(true);
  label.FDVDBox->FBackgroundColor = 0x804020;
  benchscenes::AddTenGradientShapes(label.FDVDBox, 2);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("dvd.") + QLatin1String(ext));
  TExportOptions options;
  options.ProcessEvents = [] {};
  benchproc::ResetPeak();
  for (auto _ : state) label.FDVDBox->ExportToFile(file, dpi, true, false, options);
  state.counters["peak_MB"] = benchproc::PeakMiB();
  state.counters["file_MB"] = QFile(file).size() / 1048576.0;
  // The picture's size from the PNG file's header.
  QFile f(file);
  const QByteArray head = f.open(QIODevice::ReadOnly) ? f.read(64) : QByteArray();
  if (head.startsWith("\x89PNG")) {
    auto be32 = [&](int at) {
      return (uint32_t(uint8_t(head[at])) << 24) | (uint32_t(uint8_t(head[at + 1])) << 16) |
             (uint32_t(uint8_t(head[at + 2])) << 8) | uint32_t(uint8_t(head[at + 3]));
    };
    state.counters["width"] = be32(16);
    state.counters["height"] = be32(20);
  }
}

void BM_ExportDvdBox600Png(benchmark::State& s) { ExportDvdBox(s, 600, "png"); }
void BM_ExportDvdBox600Jpeg(benchmark::State& s) { ExportDvdBox(s, 600, "jpg"); }
void BM_ExportDvdBox2400Png(benchmark::State& s) { ExportDvdBox(s, 2400, "png"); }
void BM_ExportDvdBox2400Jpeg(benchmark::State& s) { ExportDvdBox(s, 2400, "jpg"); }

}  // namespace

BENCHMARK(BM_ExportDvdBox600Png)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportDvdBox600Jpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportDvdBox2400Png)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExportDvdBox2400Jpeg)->Unit(benchmark::kMillisecond)->Iterations(1);
