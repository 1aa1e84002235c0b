// Fuzz entry point: picture bytes of any kind must load or fail with EImageError, never crash.
#include "platform/imaging/dib_graphic.h"

#include <cstdint>
#include <cstdlib>

#include "tests/support/fuzz_application.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small pictures keep the search quick; the cap itself is tested elsewhere.
  imaging::SetPixelLimit(4'000'000);
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    const int pages = imaging::TTiffGraphic::PageCount(bytes);
    imaging::TTiffGraphic g;
    for (int i = 0; i < pages && i < 3; ++i) g.LoadPageFromBytes(bytes, i);
  } catch (const imaging::EImageError&) {
  }
  return 0;
}
