// The pictures and our side of bench/png_peers.sh.
//   png_peer_tool photo WIDTH HEIGHT OUT.ppm   a detailed photo-like picture
//   png_peer_tool label OUT.ppm                the front of a busy design at 600 dpi
//   png_peer_tool encode IN.ppm OUT.png LEVEL  our PNG writer, streaming to the file
// `encode` reports on standard error the time and processor time of writing alone, and the
// process's peak resident size before and while writing (the picture itself is held in memory,
// as it is in the program).
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support/bench_photo.h"
#include "bench/support/bench_scenes.h"
#include "core/document/cd_label.h"
#include "core/document/front_side.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_text.h"
#include "platform/imaging/dib_graphic.h"
#include "bench/support/bench_ppm.h"
#include "bench/support/process_figures.h"

namespace {

using benchppm::WritePpm;
using benchppm::ReadPpm;
using benchproc::Seconds;
using benchproc::StatusMiB;
using benchproc::ResetPeak;

// The jewel-case front of a busy design: a photo across the top, ten gradient shapes with
// shadows and transparency, and titles and track lines, rendered at 600 dpi.
QImage RenderLabel() {
  TCDLabel label;
  TCDSide* front = label.FFront;
  front->FBackgroundColor = 0xF4ECE4;
  auto* pic = new TCDImage(front);
  auto photo = std::make_unique<imaging::TJpegGraphic>();
  photo->SetImage(benchscenes::DetailedPhoto(1800, 1200, 7));
  pic->SetGraphic(std::move(photo));
  pic->FBounds = {0, 0, 453, 302};
  front->FObjects->Add(pic);
  benchscenes::AddTenGradientShapes(front, 2);
  for (int i = 0; i < 9; ++i) {
    auto* t = new TCDText(front);
    t->FBounds = {225, 305 + i * 16, 452, 323 + i * 16};
    t->SetText(QStringLiteral("%1. Track title - Artist name").arg(i + 1));
    front->FObjects->Add(t);
  }
  auto* title = new TCDText(front);
  title->FBounds = {30, 40, 420, 90};
  title->SetText(QStringLiteral("Summer Hills"));
  front->FObjects->Add(title);
  QImage out;
  label.RenderSide(front, out, 625);  // 600 dpi: 625 % of 96 dpi
  return out.convertToFormat(QImage::Format_BGR888);
}

int Usage() {
  std::fprintf(stderr,
               "usage: png_peer_tool photo W H OUT.ppm | label OUT.ppm | encode IN.ppm OUT.png LEVEL\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "photo" && argc == 5) {
    const QImage img = benchscenes::DetailedPhoto(std::atoi(argv[2]), std::atoi(argv[3]));
    return img.isNull() || !WritePpm(img, argv[4]) ? 1 : 0;
  }
  if (cmd == "label" && argc == 3) {
    QGuiApplication app(argc, argv);  // fonts for the texts
    const QImage img = RenderLabel();
    return img.isNull() || !WritePpm(img, argv[2]) ? 1 : 0;
  }
  if (cmd == "encode" && argc == 5) {
    imaging::TPngGraphic g;
    {
      QImage img = ReadPpm(argv[2]);
      if (img.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
      }
      g.SetImage(img);
    }
    g.SetCompressionLevel(std::atoi(argv[4]));
    const double rss0 = StatusMiB("VmRSS:");
    ResetPeak();
    const double t0 = Seconds(CLOCK_MONOTONIC), c0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    try {
      g.SaveToFile(QString::fromLocal8Bit(argv[3]));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
    const double t1 = Seconds(CLOCK_MONOTONIC), c1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    std::fprintf(stderr, "encode_ms=%.0f cpu_ms=%.0f rss_before_MiB=%.1f peak_MiB=%.1f\n",
                 (t1 - t0) * 1000, (c1 - c0) * 1000, rss0, StatusMiB("VmHWM:"));
    return 0;
  }
  return Usage();
}
