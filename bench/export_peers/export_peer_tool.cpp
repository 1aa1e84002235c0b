// The measured side of bench/export_peers.sh.
//   export_peer_tool dvd600 OUT.ppm             the DVD box (with bleed) rendered at 600 dpi
//   export_peer_tool enlarge IN.ppm OUT FACTOR DPI
//                                              IN enlarged FACTOR times (Lanczos 3) into OUT,
//                                              a PNG or JPEG by its extension, in bands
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

namespace {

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

QImage ReadPpm(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return {};
  int w = 0, h = 0, maxval = 0;
  QImage img;
  if (std::fscanf(f, "P6 %d %d %d", &w, &h, &maxval) == 3 && maxval == 255 && w > 0 && h > 0 &&
      w <= 30000 && h <= 30000 && std::fgetc(f) != EOF) {
    img = QImage(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h && !img.isNull(); ++y) {
      uchar* p = img.scanLine(y);
      if (std::fread(p, 1, size_t(w) * 3, f) != size_t(w) * 3) {
        img = QImage();
        break;
      }
      for (int x = 0; x < w; ++x) std::swap(p[3 * x], p[3 * x + 2]);
    }
  }
  std::fclose(f);
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  try {
    if (cmd == "dvd600" && argc == 3) {
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      QGuiApplication app(argc, argv);
      TCDLabel label;
      label.FPrintOverEdge = true;
      label.FDVDBox->FBackgroundColor = 0x804020;
      benchscenes::AddTenGradientShapes(label.FDVDBox, 2);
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
  std::fprintf(stderr, "usage: export_peer_tool dvd600 OUT.ppm | enlarge IN.ppm OUT FACTOR DPI\n");
  return 2;
}
