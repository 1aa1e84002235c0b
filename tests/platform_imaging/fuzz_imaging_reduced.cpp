// Fuzz entry point: picture bytes of any kind read as a thumbnail is made (the reduced picture
// for the image browser): they must load or fail with EImageError, never crash, and the reduced
// picture must be no larger than the memory the reader said it would hold.
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/reduced_picture.h"

#include <cstdint>
#include <cstdlib>

#include "tests/support/fuzz_application.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Small pictures keep the search quick; the cap itself is tested elsewhere.
  imaging::SetPixelLimit(4'000'000);
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const int64_t budget = imaging::ReducedLoadPixels(bytes, 96, 72);
  try {
    const QImage reduced = imaging::LoadReduced(bytes, 96, 72);
    if (budget >= 0 && int64_t(reduced.width()) * reduced.height() > budget) std::abort();
  } catch (const imaging::EImageError&) {
  }
  return 0;
}
