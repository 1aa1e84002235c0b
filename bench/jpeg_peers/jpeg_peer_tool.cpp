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
#include "bench/support/bench_ppm.h"
#include "bench/support/process_figures.h"

namespace {

using benchppm::WritePpm;
using benchproc::Seconds;
using benchproc::StatusMiB;

long MinorFaults() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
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
