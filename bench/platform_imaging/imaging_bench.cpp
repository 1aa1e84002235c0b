// Speed of the imaging layer on photo-sized pictures: Lanczos 3 resizing, JPEG and PNG coding of
// a 24-megapixel picture, and the whole job of turning a JPEG photo into a 2900 x 2900 PNG.
//
// The photo is written once to $TMPDIR/quillora-bench-photo.jpg so that other programs can do
// the same work on the same file.
#include "bench/support/bench_photo.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/transforms.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>

#include <sys/resource.h>

using namespace imaging;

namespace {

constexpr int kPhotoW = 6000, kPhotoH = 4000;

// A synthetic photo: smooth shading, soft shapes and fine grain, so that codecs and filters
// meet content like a camera's.
const QImage& Photo() {
  static const QImage photo = [] {
    QImage img(kPhotoW, kPhotoH, QImage::Format_BGR888);
    uint32_t seed = 12345;
    for (int y = 0; y < kPhotoH; ++y) {
      uint8_t* p = img.scanLine(y);
      for (int x = 0; x < kPhotoW; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int grain = int((seed >> 24) & 15) - 8;
        const double fx = x / double(kPhotoW), fy = y / double(kPhotoH);
        const double disc = std::hypot(fx - 0.6, fy - 0.45) < 0.2 ? 60 : 0;
        const int r = int(120 + 80 * std::sin(fx * 9) + disc) + grain;
        const int g = int(100 + 70 * std::cos(fy * 7 + fx * 2)) + grain;
        const int b = int(90 + 60 * std::sin((fx + fy) * 5) - disc / 2) + grain;
        p[3 * x] = uint8_t(std::clamp(b, 0, 255));
        p[3 * x + 1] = uint8_t(std::clamp(g, 0, 255));
        p[3 * x + 2] = uint8_t(std::clamp(r, 0, 255));
      }
    }
    return img;
  }();
  return photo;
}

QString PhotoPath() { return QDir::temp().filePath("quillora-bench-photo.jpg"); }

const QByteArray& PhotoJpeg() {
  static const QByteArray bytes = [] {
    TJpegGraphic g;
    g.SetImage(Photo());
    g.SetQuality(90);
    QByteArray b = g.SaveToBytes();
    WriteFileBytes(PhotoPath(), b);
    return b;
  }();
  return bytes;
}

const QByteArray& PhotoPng() {
  static const QByteArray bytes = [] {
    TPngGraphic g;
    g.SetImage(Photo());
    QByteArray b = g.SaveToBytes();
    WriteFileBytes(QDir::temp().filePath("quillora-bench-photo.png"), b);
    return b;
  }();
  return bytes;
}

void Resize(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const QImage& src = Photo();
  TResizeTransform t(w, h, true, kFilterLanczos3);
  for (auto _ : state) benchmark::DoNotOptimize(t.Resize(src));
  state.SetItemsProcessed(state.iterations() * int64_t(kPhotoW) * kPhotoH);
}
BENCHMARK(Resize)->Args({2900, 2900})->Args({600, 400})->Unit(benchmark::kMillisecond)->UseRealTime();

long MinorFaults() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Loading the photo as the program does; `faults` counts the page faults of one load (the
// picture's memory is new each time, as it is for each photo the user loads).
void JpegDecode(benchmark::State& state) {
  const QByteArray& bytes = PhotoJpeg();
  long faults = 0;
  for (auto _ : state) {
    const long f0 = MinorFaults();
    TJpegGraphic g;
    g.LoadFromBytes(bytes);
    benchmark::DoNotOptimize(g.Image());
    faults += MinorFaults() - f0;
  }
  state.counters["faults"] = benchmark::Counter(double(faults) / double(state.iterations()));
  state.SetItemsProcessed(state.iterations() * int64_t(kPhotoW) * kPhotoH);
}
BENCHMARK(JpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void JpegEncode(benchmark::State& state) {
  TJpegGraphic g;
  g.SetImage(Photo());
  for (auto _ : state) benchmark::DoNotOptimize(g.SaveToBytes());
}
BENCHMARK(JpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void PngDecode(benchmark::State& state) {
  const QByteArray& bytes = PhotoPng();
  for (auto _ : state) {
    TPngGraphic g;
    g.LoadFromBytes(bytes);
    benchmark::DoNotOptimize(g.Image());
  }
}
BENCHMARK(PngDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void PngEncode(benchmark::State& state) {
  TPngGraphic g;
  g.SetImage(Photo());
  for (auto _ : state) benchmark::DoNotOptimize(g.SaveToBytes());
  state.counters["bytes"] = double(g.SaveToBytes().size());
}
BENCHMARK(PngEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

// A detailed 24 MP photo (the picture of bench/png_peers.sh, which sets ours beside libpng's
// and libvips' writers) written to a PNG file at zlib level Arg (2, the default, and 6).
// Reports the file's size and the processor time of all threads per file (the work done,
// whatever else the machine runs); bench/png_peers.sh reports the memory the writing takes.
void PngSaveFile(benchmark::State& state) {
  TPngGraphic g;
  g.SetImage(benchscenes::DetailedPhoto(kPhotoW, kPhotoH));
  g.SetCompressionLevel(int(state.range(0)));
  const QString out = QDir::temp().filePath("quillora-bench-save.png");
  auto cpu = [] {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
  };
  double cpuSeconds = 0;
  for (auto _ : state) {
    const double c0 = cpu();
    g.SaveToFile(out);
    cpuSeconds += cpu() - c0;
  }
  state.counters["bytes"] = double(QFile(out).size());
  state.counters["cpu_ms"] = 1000.0 * cpuSeconds / double(state.iterations());
}
BENCHMARK(PngSaveFile)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decode a 24 MP JPEG file, resize it with Lanczos 3 to 2900 x 2900, write it as PNG.
void WholeJob(benchmark::State& state) {
  PhotoJpeg();
  const QString out = QDir::temp().filePath("quillora-bench-out.png");
  for (auto _ : state) {
    TPngGraphic g;
    g.LoadFromFile(PhotoPath());
    TResizeTransform(2900, 2900, true, kFilterLanczos3).Apply(g);
    g.SaveToFile(out);
  }
  state.counters["bytes"] = double(QFile(out).size());
}
BENCHMARK(WholeJob)->Unit(benchmark::kMillisecond)->UseRealTime();

// The stages of the whole job, for reading its figure.
void WholeJobStages(benchmark::State& state) {
  PhotoJpeg();
  const QString out = QDir::temp().filePath("quillora-bench-out.png");
  double load = 0, resize = 0, encode = 0, write = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    TPngGraphic g;
    g.LoadFromFile(PhotoPath());
    auto t1 = std::chrono::steady_clock::now();
    TResizeTransform(2900, 2900, true, kFilterLanczos3).Apply(g);
    auto t2 = std::chrono::steady_clock::now();
    const QByteArray bytes = g.SaveToBytes();
    auto t3 = std::chrono::steady_clock::now();
    WriteFileBytes(out, bytes);
    auto t4 = std::chrono::steady_clock::now();
    load += std::chrono::duration<double, std::milli>(t1 - t0).count();
    resize += std::chrono::duration<double, std::milli>(t2 - t1).count();
    encode += std::chrono::duration<double, std::milli>(t3 - t2).count();
    write += std::chrono::duration<double, std::milli>(t4 - t3).count();
  }
  const double n = double(state.iterations());
  state.counters["load_ms"] = load / n;
  state.counters["resize_ms"] = resize / n;
  state.counters["png_ms"] = encode / n;
  state.counters["write_ms"] = write / n;
}
BENCHMARK(WholeJobStages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

