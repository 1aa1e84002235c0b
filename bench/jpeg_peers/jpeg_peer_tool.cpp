// The photo and our side of bench/jpeg_peers.sh.
//   jpeg_peer_tool photo WIDTH HEIGHT OUT.jpg [QUALITY]   the detailed photo, written by our writer
//   jpeg_peer_tool decode IN.jpg [OUT.ppm]                our reader (as a picture loads), and
//                                                         the pixels as PPM when asked
// `decode` reports on standard error the time and processor time of decoding alone (the file
// is read first), the page faults taken while decoding and the process's peak resident size.
#include <QImage>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "bench/support/bench_photo.h"
#include "platform/imaging/dib_graphic.h"

namespace {

double Seconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

double StatusMiB(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(f, line))
    if (line.compare(0, n, key) == 0) return std::stod(line.substr(n)) / 1024.0;
  return 0;
}

long MinorFaults() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// RGB rows as djpeg writes them (P6, maxval 255).
bool WritePpm(const QImage& bgr, const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", bgr.width(), bgr.height());
  std::string row(size_t(bgr.width()) * 3, '\0');
  for (int y = 0; y < bgr.height(); ++y) {
    const uchar* s = bgr.constScanLine(y);
    for (int x = 0; x < bgr.width(); ++x) {
      row[3 * x] = char(s[3 * x + 2]);
      row[3 * x + 1] = char(s[3 * x + 1]);
      row[3 * x + 2] = char(s[3 * x]);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: jpeg_peer_tool photo W H OUT.jpg [QUALITY] | decode IN.jpg [OUT.ppm]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  try {
    if (cmd == "photo" && (argc == 5 || argc == 6)) {
      imaging::TJpegGraphic g;
      g.SetImage(benchscenes::DetailedPhoto(std::atoi(argv[2]), std::atoi(argv[3])));
      g.SetQuality(argc == 6 ? std::atoi(argv[5]) : 90);
      g.SaveToFile(QString::fromLocal8Bit(argv[4]));
      return 0;
    }
    if (cmd == "decode" && (argc == 3 || argc == 4)) {
      const QByteArray bytes = imaging::ReadFileCapped(QString::fromLocal8Bit(argv[2]));
      imaging::TJpegGraphic g;
      const long f0 = MinorFaults();
      const double t0 = Seconds(CLOCK_MONOTONIC), c0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
      g.LoadFromBytes(bytes);
      const double t1 = Seconds(CLOCK_MONOTONIC), c1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
      const long f1 = MinorFaults();
      std::fprintf(stderr, "decode_ms=%.1f cpu_ms=%.1f faults=%ld peak_MiB=%.1f\n",
                   (t1 - t0) * 1000, (c1 - c0) * 1000, f1 - f0, StatusMiB("VmHWM:"));
      if (argc == 4 && !WritePpm(g.Image(), argv[3])) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return Usage();
}
