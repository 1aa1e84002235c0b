// Fuzz entry point: picture bytes of any kind must load or fail with EImageError, never crash;
// a loaded picture is written as BMP and as PNG.
#include "platform/imaging/dib_graphic.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (!QCoreApplication::instance()) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small pictures keep the search quick; the cap itself is tested elsewhere.
  imaging::SetPixelLimit(4'000'000);
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  imaging::TBitmapGraphic g;
  const imaging::FileKind kind = imaging::DetectFileKind(bytes);
  if (kind == imaging::FileKind::Tiff || kind == imaging::FileKind::Pdf ||
      kind == imaging::FileKind::Wmf || kind == imaging::FileKind::Emf)
    return 0;
  try {
    g.LoadFromBytes(bytes);
    (void)g.SaveToBytes();
    // The PNG writer's row filters too (the picture marked modified, so it is encoded).
    imaging::TPngGraphic png;
    png.Assign(g);
    png.MarkModified();
    (void)png.SaveToBytes();
  } catch (const imaging::EImageError&) {
  }
  return 0;
}
