// Peak memory and time of opening one design in a shown document window (1280 x 900), as the
// program does: read, size the canvas, draw, paint. One design per run, since the peak of a
// process only grows:
//   open_memory FILE [--scroll]    a design file; with --scroll, then page scrolls (below)
//   open_memory --far X Y [ZOOM]   a design of one small text at (X, Y) on the front part
// Prints the resident peak before and after the open and the time the open took; with --scroll
// also the longest page scroll down a long part (its windows drawn the first time) and back up.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/support/process_figures.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_text.h"
#include "workspace/document/design_canvas.h"
#include "workspace/document/doc_host.h"
#include "workspace/document/doc_label_host.h"
#include "workspace/document/frm_doc.h"

namespace {

struct Host : TDocHost {
  TfrmDoc* doc = nullptr;
  TfrmDoc* ActiveDocument() const override { return doc; }
  QList<TfrmDoc*> Documents() const override { return {doc}; }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: open_memory FILE [--scroll] | --far X Y [ZOOM]\n");
    return 2;
  }
  Host host;
  TDocLabelHost labelHost;
  TScopedLabelHost installed(&labelHost);
  QTemporaryDir dir;
  QString path = QString::fromLocal8Bit(argv[1]);
  int zoom = 0;
  if (std::strcmp(argv[1], "--far") == 0 && argc >= 4) {
    TCDLabel label;
    TCDSide* side = label.GetSide(siFront);
    auto* t = new TCDText(side);
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    t->FBounds = {x, y, x + 40, y + 16};
    t->SetText(QStringLiteral("far"));
    side->FObjects->Add(t);
    path = dir.filePath(QStringLiteral("far.vpz"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(label.SaveToBytes(false)) < 0) return 1;
    if (argc >= 5) zoom = std::atoi(argv[4]);
  }
  auto* doc = new TfrmDoc(&host);
  host.doc = doc;
  doc->setAttribute(Qt::WA_DeleteOnClose, false);
  doc->resize(1280, 900);
  doc->show();
  QApplication::processEvents();
  const double before = benchproc::PeakMiB();
  QElapsedTimer timer;
  timer.start();
  try {
    doc->OpenFile(path);
    if (zoom > 0) doc->ApplyZoom(zoom);
  } catch (const std::exception& e) {
    std::printf("error: %s\n", e.what());
  }
  doc->PaintBox1Paint();
  QApplication::processEvents();
  const qint64 ms = timer.elapsed();
  const double after = benchproc::PeakMiB();
  const QSize picture = doc->Buffer().size();
  // Scrolling a page down, where a window of a long part is drawn for the first time, and
  // back, where it is drawn again from kept pictures: the longest of each.
  qint64 firstScroll = 0, backScroll = 0;
  const bool scroll = argc >= 3 && std::strcmp(argv[2], "--scroll") == 0;
  if (auto* box = doc->findChild<QScrollArea*>(QStringLiteral("ScrollBox1")); box && scroll) {
    QScrollBar* bar = box->verticalScrollBar();
    for (int page = 1; page <= 3 && bar->value() < bar->maximum(); ++page) {
      timer.restart();
      bar->setValue(bar->value() + bar->pageStep());
      doc->Canvas()->repaint();
      firstScroll = std::max(firstScroll, timer.elapsed());
    }
    while (bar->value() > 0) {
      timer.restart();
      bar->setValue(bar->value() - bar->pageStep());
      doc->Canvas()->repaint();
      backScroll = std::max(backScroll, timer.elapsed());
    }
  }
  std::printf("peak_before_MB %.0f peak_after_MB %.0f open_ms %lld picture %dx%d canvas %dx%d "
              "page_scroll_ms %lld back_ms %lld\n",
              before, after, static_cast<long long>(ms), picture.width(), picture.height(),
              doc->Canvas()->width(), doc->Canvas()->height(),
              static_cast<long long>(firstScroll), static_cast<long long>(backScroll));
  delete doc;
  return 0;
}
