// The measured side of bench/export_peers.sh.
//   export_peer_tool dvd600 OUT.ppm             the DVD box (with bleed) rendered at 600 dpi
//   export_peer_tool enlarge IN.ppm OUT FACTOR DPI
//                                              IN enlarged FACTOR times (Lanczos 3) into OUT,
//                                              a PNG or JPEG by its extension, in bands
//   export_peer_tool export OUT DPI             the whole export of the DVD box (with bleed) at
//                                              DPI into OUT: rendering, enlargement, writing
// With DESIGN=FILE in the environment, dvd600 and export take the DVD box of that design (a
// saved design or template, such as resources/Templates/DVD Cover.vpz) instead.
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/bench_scenes.h"
#include "core/document/cd_label.h"
#include "core/document/dvd_box.h"
#include "core/document/side_export.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/row_picture_writer.h"
#include "platform/imaging/transforms.h"
#include "bench/support/bench_ppm.h"

namespace {

using benchppm::WritePpm;
using benchppm::ReadPpm;

// The DVD box of the export benchmark: the background colour and ten gradient shapes with
// shadows and transparency.
void MakeDvdBox(TCDLabel& label) {
  label.SetPrintOverEdge(true);
  label.FDVDBox->FBackgroundColor = 0x804020;
  benchscenes::AddTenGradientShapes(label.FDVDBox, 2);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  try {
    if ((cmd == "dvd600" && argc == 3) || (cmd == "export" && argc == 4)) {
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      QGuiApplication app(argc, argv);
      TCDLabel label;
      const QString design = qEnvironmentVariable("DESIGN");
      if (design.isEmpty()) {
        MakeDvdBox(label);
      } else {
        QFile file(design);
        if (!file.open(QIODevice::ReadOnly)) {
          std::fprintf(stderr, "cannot read %s\n", qPrintable(design));
          return 1;
        }
        label.LoadFromStream(file.readAll(), false);
        label.SetPrintOverEdge(true);
      }
      if (cmd == "export") {
        const QString out = QString::fromLocal8Bit(argv[2]);
        return label.FDVDBox->ExportToFile(out, std::atoi(argv[3]), true, false) ? 0 : 1;
      }
      QTemporaryDir dir;
      const QString bmp = dir.filePath(QStringLiteral("dvd.bmp"));
      label.FDVDBox->ExportToFile(bmp, 600, true, false);
      imaging::TDibGraphic g;
      g.LoadFromFile(bmp);
      return WritePpm(g.Image(), argv[2]) ? 0 : 1;
    }
    if (cmd == "enlarge" && argc == 6) {
      QImage source = ReadPpm(argv[2]);
      if (source.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
      }
      const double factor = std::atof(argv[4]);
      const int dpi = std::atoi(argv[5]);
      const QString out = QString::fromLocal8Bit(argv[3]);
      const int format = ExportFormatOfFileName(out);
      const int w = int(std::lround(source.width() * factor));
      const int h = int(std::lround(source.height() * factor));
      imaging::TRowPictureWriter writer(out, format, w, h, dpi);
      imaging::TResizeTransform(w, h, true, imaging::kFilterLanczos3)
          .ResizeBands(source, [&](const QImage& band) { writer.Write(band); }, 0,
                       format == imaging::kFormatJpeg);  // as the export does
      source = QImage();
      writer.Commit();
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: export_peer_tool dvd600 OUT.ppm | enlarge IN.ppm OUT FACTOR DPI | "
               "export OUT DPI\n");
  return 2;
}
