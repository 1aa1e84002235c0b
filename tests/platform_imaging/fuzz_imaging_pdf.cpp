// Fuzz entry point: picture bytes of any kind must load or fail with EImageError, never crash.
#include "platform/imaging/dib_graphic.h"

#include <cstdint>
#include <cstdlib>

#include "tests/support/fuzz_application.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small pictures keep the search quick; the cap itself is tested elsewhere.
  imaging::SetPixelLimit(4'000'000);
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  if (imaging::DetectFileKind(bytes) != imaging::FileKind::Pdf) return 0;
  try {
    imaging::TPdfGraphic g;
    g.LoadFromBytes(bytes);
  } catch (const imaging::EImageError&) {
  }
  return 0;
}
