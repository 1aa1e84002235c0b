// The inputs and our side of bench/print_peers.sh.
//   print_peer_tool photo WIDTH HEIGHT OUT       a detailed photo-like cover picture (PNG, or
//                                                JPEG for a name ending in .jpg)
//   print_peer_tool sheet COVER OUT.pdf          an A4 sheet of two disc labels, each covered
//                                                by the picture, printed at 600 dpi to PDF
//   print_peer_tool cover COVER OUT.pdf          the same sheet with a title text over each
//                                                disc's picture
//   print_peer_tool texts N OUT.qdl              a design of N texts, each with its own text
// `sheet` and `cover` report on standard error the time of printing alone and the process's peak resident
// size before and after it.
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "bench/support/process_figures.h"
#include "bench/support/bench_photo.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/round_side.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_text.h"
#include "platform/printer/printer.h"
#include "printing/label_print.h"

namespace {

// Two discs on an A4 sheet, at the places the peer's two-up disc sheet has them.
std::unique_ptr<TPrintLayout> TwoDiscSheet() {
  TPrintItemArray kinds;
  for (int k = 1; k <= 8; ++k) kinds.push_back(std::make_shared<TPrintItem>(k, 0, 0, 0, QString()));
  auto layout = TPrintLayout::CreateNew(QStringLiteral("Two discs"), 1, 0, kinds);
  layout->AddItem(4, 0, 1.79, 0.69, 0, 0, 0, 0);
  layout->AddItem(4, 0, 1.79, 6.19, 0, 0, 0, 0);
  return layout;
}

int Sheet(const char* cover, const char* out, bool withText) {
  TCDLabel label;
  TCDSide* disc = label.FDisc;
  auto* picture = new TCDImage(disc);
  picture->LoadFromFile(QString::fromLocal8Bit(cover));
  int right = 0, bottom = 0;
  disc->GetExtent(right, bottom);
  picture->FBounds = {0, 0, right, bottom};
  disc->FObjects->Add(picture);
  if (withText) {
    // The title across the disc's upper half, as the peer's document has it.
    auto* title = new TCDText(disc);
    title->FBounds = {right / 4, bottom / 5, right * 3 / 4, bottom / 5 + 40};
    title->SetText(QStringLiteral("Summer Sessions 2026"));
    disc->FObjects->Add(title);
  }
  auto layout = TwoDiscSheet();
  auto printer = printer::TPrinter::PdfFile();
  printer->OutputFileName = QString::fromLocal8Bit(out);
  TPrintContext ctx;
  ctx.ProcessEvents = [] {};
  const double before = benchproc::PeakMiB();
  const double start = benchproc::Seconds();
  auto job = printer->NewJob();
  PrintLabel(label, *layout, 1, 0, *job, ctx);
  job.reset();
  std::fprintf(stderr, "print_s %.3f peak_before_MiB %.0f peak_MiB %.0f\n",
               benchproc::Seconds() - start, before, benchproc::PeakMiB());
  return 0;
}

int Texts(int n, const char* out) {
  TCDLabel label;
  TCDSide* side = label.GetSide(siFront);
  for (int i = 0; i < n; ++i) {
    auto* t = new TCDText(side);
    const int col = i % 25, row = i / 25;
    t->FBounds = {col * 16, row * 12, col * 16 + 60, row * 12 + 20};
    t->SetText(QStringLiteral("Track %1\nArtist name %2").arg(i + 1).arg(i % 7));
    side->FObjects->Add(t);
  }
  QFile f(QString::fromLocal8Bit(out));
  return f.open(QIODevice::WriteOnly) && f.write(label.SaveToBytes(false)) > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  try {
    if (argc == 5 && std::strcmp(argv[1], "photo") == 0) {
      const QImage photo = benchscenes::DetailedPhoto(std::atoi(argv[2]), std::atoi(argv[3]));
      const QString out = QString::fromLocal8Bit(argv[4]);
      const bool jpeg = out.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
      return photo.save(out, jpeg ? "JPG" : "PNG", jpeg ? 90 : 10) ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "sheet") == 0) return Sheet(argv[2], argv[3], false);
    if (argc == 4 && std::strcmp(argv[1], "cover") == 0) return Sheet(argv[2], argv[3], true);
    if (argc == 4 && std::strcmp(argv[1], "texts") == 0) return Texts(std::atoi(argv[2]), argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "usage: print_peer_tool photo W H OUT | sheet COVER OUT.pdf | cover COVER OUT.pdf | texts N OUT\n");
  return 2;
}
