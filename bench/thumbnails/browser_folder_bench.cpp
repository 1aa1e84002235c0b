// Showing a folder in the image browser, on a desktop as the program's own start leaves it: a
// private home and data folder holding only what the program writes there (its icon theme
// choice and its file association), the system's icon themes as installed. The folder holds 200
// photos (argument 0) or 1,628 items of many types with sub-folders (argument 1) and is shown as
// thumbnails. Reported: the longest time the window's event loop did not turn, from the moment
// the folder is chosen until its items and the thumbnails of the pictures shown are there
// (longest_gap_ms, the time is that wait), and how often the loop turned (turns).
// Run: bench_browser_folder --benchmark_counters_tabular=true (offscreen, with the icon folders
// a desktop session's platform takes; under X the platform's own).
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QListView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include "bench/support/bench_photo.h"
#include "bench/support/bench_run.h"
#include "platform/imaging/dib_graphic.h"
#include "workspace/main/program.h"
#include "workspace/pictures/frm_image_browser.h"
#include "workspace/pictures/image_browser_rules.h"
#include "workspace/pictures/thumbnail_loader.h"

namespace {

// The private home: made before the application, so that Qt finds its icon folders there.
QTemporaryDir& Home() {
  static QTemporaryDir home;
  return home;
}

struct Folders {
  QTemporaryDir photos, mixed;
  int photoItems = 0, mixedItems = 0;
  Folders() {
    // Eight scenes of a camera's proportions, copied to 200 files.
    for (int i = 0; i < 200; ++i) {
      const QString name = photos.filePath(QStringLiteral("photo_%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
      if (i < 8) {
        imaging::TJpegGraphic g;
        g.SetImage(benchscenes::DetailedPhoto(1200, 900, uint32_t(i + 1)));
        g.SetQuality(90);
        g.SaveToFile(name);
      } else {
        QFile::copy(photos.filePath(QStringLiteral("photo_%1.jpg").arg(i % 8, 3, 10, QLatin1Char('0'))), name);
      }
    }
    photoItems = 200;
    // 28 sub-folders and 1,600 files of 40 kinds, a few of them pictures and designs.
    static const char* const kinds[] = {
        "txt", "pdf", "odt", "ods", "doc", "docx", "xls", "html", "css", "js", "json", "xml", "csv", "md",
        "c", "cpp", "h", "py", "sh", "rs", "go", "java", "zip", "gz", "tar", "deb", "iso", "mp3",
        "ogg", "flac", "wav", "mp4", "mkv", "ttf", "svg", "log", "png", "jpg", "qmx", "vpz"};
    for (int i = 0; i < 28; ++i) QDir(mixed.path()).mkdir(QStringLiteral("folder %1").arg(i));
    mixedItems = 28;
    const QImage small = benchscenes::DetailedPhoto(160, 120, 3);
    for (int i = 0; i < 1600; ++i) {
      const QString kind = QLatin1String(kinds[i % 40]);
      const QString name = mixed.filePath(QStringLiteral("item_%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(kind));
      if (kind == QLatin1String("png") || kind == QLatin1String("jpg")) {
        small.save(name);
      } else {
        QFile f(name);
        if (f.open(QIODevice::WriteOnly)) f.write(QByteArray("content of ") + name.toUtf8());
      }
      if (imgbrowse::IsListedFile(name)) ++mixedItems;
    }
  }
};

void BM_BrowserShowFolder(benchmark::State& state) {
  static Folders folders;
  const bool photos = state.range(0) == 0;
  const QString path = photos ? folders.photos.path() : folders.mixed.path();
  const int items = photos ? folders.photoItems : folders.mixedItems;
  const QString thumbnails = Home().filePath(QStringLiteral("data/Veltrane/Thumbnails"));
  qint64 longest = 0, turns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QDir(thumbnails).removeRecursively();  // every run decodes its thumbnails
    auto browser = std::make_unique<TfrmImageBrowser>();
    browser->resize(900, 700);
    browser->show();
    browser->SetViewStyle(4);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
    auto* list = browser->findChild<QListView*>(QStringLiteral("VirtualExplorerEasyListview1"));
    state.ResumeTiming();

    // A zero timer fires at every turn of the loop; the gap between two firings is how long the
    // window could not answer.
    QElapsedTimer clock;
    qint64 last = 0, gap = 0, n = 0, listedAt = -1;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      gap = std::max(gap, now - last);
      last = now;
      ++n;
      const bool listed = list->model()->rowCount(list->rootIndex()) >= items;
      if (listed && listedAt < 0) listedAt = now;
      // Listed, the shown thumbnails made, and a quarter second more in which the view asks
      // for what it shows.
      if ((listed && browser->Thumbnails().PendingCount() == 0 && now - listedAt > 250'000'000) ||
          now > 120'000'000'000LL)
        loop.quit();
    });
    QTimer::singleShot(0, browser.get(), [&] { browser->SetRootFolder(path); });
    clock.start();
    tick.start();
    loop.exec();
    tick.stop();
    if (listedAt < 0) state.SkipWithError("the folder was not listed in two minutes");
    longest = std::max(longest, gap);
    turns += n;

    state.PauseTiming();
    browser.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["longest_gap_ms"] = double(longest) / 1e6;
  state.counters["turns"] = double(turns) / double(state.iterations());
  state.SetLabel(photos ? "200 photos" : "1,628 items");
}
BENCHMARK(BM_BrowserShowFolder)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchrun::OffscreenUnlessTold();
  // Nothing of the machine's own user: a home, data, configuration and cache of this run.
  const QString home = Home().path();
  qputenv("HOME", home.toUtf8());
  qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
  qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
  // A start before this one wrote the association (the folders Qt looks for icons in are taken
  // when the application starts).
  const pid_t earlier = fork();
  if (earlier == 0) {
    QApplication app(argc, argv);
    SetUpDesktop();
    _exit(0);
  }
  int status = 0;
  if (earlier < 0 || waitpid(earlier, &status, 0) != earlier || status != 0) return 1;
  QApplication app(argc, argv);
  // A desktop session's platform looks for icons in the user's and the system's data folders;
  // the offscreen one only in the program's resources. It is given the desktop's folders.
  if (QIcon::themeSearchPaths() == QStringList{QStringLiteral(":/icons")}) {
    QStringList folders;
    if (QFileInfo(QDir::homePath() + QStringLiteral("/.icons")).isDir()) folders << QDir::homePath() + QStringLiteral("/.icons");
    folders << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    QIcon::setThemeSearchPaths(folders << QStringLiteral(":/icons"));
  }
  SetUpDesktop();
  return benchrun::RunBenchmarks(argc, argv);
}
