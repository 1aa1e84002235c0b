// The image browser on a folder of large pictures: four 12000 x 12000 PNG files, small on disk,
// shown as thumbnails in a browser window. Reports the process's peak resident size while the
// browser makes the four thumbnails (the peak is reset before each run), and the time until
// all four are shown. Run: bench_browser_memory --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <memory>

#include "bench/support/process_figures.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/row_picture_writer.h"
#include "workspace/pictures/frm_image_browser.h"
#include "workspace/pictures/thumbnail_loader.h"

namespace {

constexpr int kSide = 12000;
constexpr int kPictures = 4;

// A picture of broad colour bands, written band by band so that it never sits in memory.
void WriteLargePng(const QString& fileName, int seed) {
  imaging::TRowPictureWriter writer(fileName, imaging::kFormatPng, kSide, kSide, 96);
  constexpr int kBand = 256;
  for (int y = 0; y < kSide; y += kBand) {
    QImage rows(kSide, std::min(kBand, kSide - y), QImage::Format_BGR888);
    for (int r = 0; r < rows.height(); ++r) {
      uint8_t* p = rows.scanLine(r);
      for (int x = 0; x < kSide; ++x) {
        p[3 * x] = uint8_t((x / 1000 + seed) * 40);
        p[3 * x + 1] = uint8_t(((y + r) / 1000) * 20);
        p[3 * x + 2] = uint8_t(seed * 60);
      }
    }
    writer.Write(rows);
  }
  writer.Commit();
}

struct Folder {
  QTemporaryDir dir;
  Folder() {
    for (int i = 0; i < kPictures; ++i) WriteLargePng(dir.filePath(QStringLiteral("large_%1.png").arg(i)), i);
  }
};

void BM_BrowserLargePictures(benchmark::State& state) {
  static Folder folder;
  QTemporaryDir home;  // the per-user folder: an empty thumbnail cache for every run
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  double peak = 0, ms = 0;
  for (auto _ : state) {
    QDir(home.path()).removeRecursively();
    QDir().mkpath(home.path());
    QApplication::processEvents();
    benchproc::ResetPeak();
    QElapsedTimer timer;
    timer.start();
    {
      auto browser = std::make_unique<TfrmImageBrowser>();
      browser->resize(900, 700);
      browser->show();
      int ready = 0;
      QObject::connect(&browser->Thumbnails(), &imgbrowse::TThumbnailLoader::ThumbnailReady,
                       [&](const QString&) { ++ready; });
      browser->SetRootFolder(folder.dir.path());
      QElapsedTimer waited;
      waited.start();
      while (ready < kPictures && waited.elapsed() < 600'000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
      }
      if (ready < kPictures) state.SkipWithError("the thumbnails did not come in ten minutes");
    }
    ms += double(timer.nsecsElapsed()) / 1e6;
    peak = std::max(peak, benchproc::PeakMiB());
  }
  state.counters["peak_MiB"] = peak;
  state.counters["all_ms"] = ms / double(state.iterations());
}
BENCHMARK(BM_BrowserLargePictures)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
