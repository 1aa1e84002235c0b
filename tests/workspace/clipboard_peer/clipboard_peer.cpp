// A second Quillora process for the clipboard tests under a virtual X server.
//   clipboard_peer copy all|picture   makes a design, copies it, prints "ready" and the
//                                     design's signature, and serves the clipboard until its
//                                     standard input closes (at most 60 s)
//   clipboard_peer paste              waits for the clipboard, pastes into a new design and
//                                     prints the design's signature
// The signature is one line per object: type tag, bounds, and for a picture its size and a
// checksum of its pixels.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "platform/imaging/dib_graphic.h"
#include "workspace/document/frm_doc.h"

namespace {

QString Signature(TfrmDoc& doc) {
  QStringList lines;
  for (const TCDObject* o : doc.Label().CurrentSide()->FObjects->FList) {
    const TRect b = o->FBounds;
    QString line = QStringLiteral("%1 %2,%3,%4,%5").arg(o->TypeTag()).arg(b.Left).arg(b.Top).arg(b.Right).arg(b.Bottom);
    if (auto* p = dynamic_cast<const TCDImage*>(o); p && p->HasPicture()) {
      const QImage img = p->Graphic()->Image().convertToFormat(QImage::Format_RGB32);
      quint32 sum = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) sum = sum * 31 + (img.pixel(x, y) & 0xFFFFFF);
      line += QStringLiteral(" %1x%2 %3").arg(img.width()).arg(img.height()).arg(sum);
    }
    lines << line;
  }
  return lines.join(QLatin1Char(';'));
}

void Emit(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

void FillDesign(TfrmDoc& doc, bool all) {
  TCDSide* side = doc.Label().CurrentSide();
  auto* p = new TCDImage(side);
  QImage image(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) image.setPixel(x, y, qRgb(x * 4 & 255, y * 5 & 255, (x ^ y) & 255));
  auto g = std::make_unique<imaging::TPngGraphic>();
  g->SetImage(image);
  p->SetGraphic(std::move(g));
  p->SetBounds(TRect{10, 12, 74, 60});
  side->FObjects->Add(p);
  if (all) {
    auto* s = new TCDShape(side);
    s->SetBounds(TRect{30, 150, 130, 230});
    side->FObjects->Add(s);
    auto* t = new TCDText(side);
    t->SetText(QStringLiteral("Between programs"));
    t->SetBounds(TRect{100, 20, 220, 70});
    side->FObjects->Add(t);
  }
  side->SelectAll();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
  TfrmDoc doc;
  doc.setAttribute(Qt::WA_DeleteOnClose, false);
  if (mode == QLatin1String("copy")) {
    FillDesign(doc, argc > 2 && QString::fromLatin1(argv[2]) == QLatin1String("all"));
    doc.EditCut1Execute(false);
    Emit(QStringLiteral("ready ") + Signature(doc));
    // Serve the clipboard until the test closes our input.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
      char buf[64];
      if (::read(STDIN_FILENO, buf, sizeof buf) <= 0) app.quit();
    });
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
  }
  if (mode == QLatin1String("paste")) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
      app.processEvents(QEventLoop::AllEvents, 50);
      const QMimeData* data = QApplication::clipboard()->mimeData();
      if (data && !data->formats().isEmpty()) break;
    }
    doc.EditPaste1Execute();
    Emit(QStringLiteral("pasted ") + Signature(doc));
    return 0;
  }
  std::fprintf(stderr, "usage: clipboard_peer copy all|picture | paste\n");
  return 2;
}
