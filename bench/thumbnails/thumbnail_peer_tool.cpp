// The photos and our side of bench/thumbnails_peers.sh.
//   thumbnail_peer_tool photos DIR COUNT WIDTH HEIGHT   COUNT photos (DIR/photo_NNN.jpg), quality
//                                                       90; eight distinct scenes, repeated
//   thumbnail_peer_tool run DIR EDGE FIRST [CACHE]      thumbnails of every *.jpg of DIR in name
//                                                       order through the browser's loader, as
//                                                       the list asks for them; reports the time
//                                                       until the first FIRST are ready (the
//                                                       first screen) and until all are. CACHE:
//                                                       the disk cache's folder (none without)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/bench_photo.h"
#include "platform/imaging/dib_graphic.h"
#include "workspace/pictures/thumbnail_loader.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: thumbnail_peer_tool photos DIR COUNT W H | run DIR EDGE FIRST [CACHE]\n");
  return 2;
}

int MakePhotos(const QString& dir, int count, int w, int h) {
  QDir().mkpath(dir);
  const int scenes = std::min(count, 8);
  for (int i = 0; i < count; ++i) {
    const QString name = QDir(dir).filePath(QStringLiteral("photo_%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    if (QFile::exists(name)) continue;
    if (i < scenes) {
      imaging::TJpegGraphic g;
      g.SetImage(benchscenes::DetailedPhoto(w, h, uint32_t(i + 1)));
      g.SetQuality(90);
      g.SaveToFile(name);
    } else {
      const QString source = QDir(dir).filePath(QStringLiteral("photo_%1.jpg").arg(i % scenes, 3, 10, QLatin1Char('0')));
      if (!QFile::copy(source, name)) return 1;
    }
  }
  return 0;
}

int Run(const QString& dir, int edge, int first, const QString& cache) {
  const QStringList names = QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
  if (names.isEmpty()) return 1;
  imgbrowse::TThumbnailLoader loader(cache, edge);
  int ready = 0;
  double firstMs = 0, allMs = 0;
  QElapsedTimer t;
  QObject::connect(&loader, &imgbrowse::TThumbnailLoader::ThumbnailReady, [&](const QString&) {
    ++ready;
    if (ready == std::min<int>(first, int(names.size()))) firstMs = double(t.nsecsElapsed()) / 1e6;
    if (ready == names.size()) {
      allMs = double(t.nsecsElapsed()) / 1e6;
      QCoreApplication::quit();
    }
  });
  // The longest time the program's own thread went without running its event loop while the
  // thumbnails were made: what a user feels as a frozen window.
  QElapsedTimer gap;
  double maxGapMs = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    maxGapMs = std::max(maxGapMs, double(gap.nsecsElapsed()) / 1e6);
    gap.restart();
  });
  t.start();
  gap.start();
  tick.start(1);
  for (const QString& n : names) loader.Thumbnail(QDir(dir).filePath(n));
  const double askMs = double(t.nsecsElapsed()) / 1e6;
  QCoreApplication::exec();
  std::printf("files=%lld edge=%d ask_ms=%.1f first%d_ms=%.0f all_ms=%.0f decodes=%d max_gui_gap_ms=%.1f\n",
              static_cast<long long>(names.size()), edge, askMs, first, firstMs, allMs, loader.DecodeCount(),
              std::max(maxGapMs, askMs));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  try {
    if (cmd == "photos" && argc == 6)
      return MakePhotos(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (cmd == "run" && (argc == 5 || argc == 6))
      return Run(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                 argc == 6 ? QString::fromLocal8Bit(argv[5]) : QString());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return Usage();
}
