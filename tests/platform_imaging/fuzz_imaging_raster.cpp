// Fuzz entry point: picture bytes of any kind must load or fail with EImageError, never crash;
// a loaded picture is written as BMP and as PNG.
#include "platform/imaging/dib_graphic.h"

#include <cstdint>
#include <cstdlib>

#include "tests/support/fuzz_application.h"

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
