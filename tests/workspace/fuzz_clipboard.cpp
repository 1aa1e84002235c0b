// Feeds arbitrary bytes to the clipboard block reader. Whatever it accepts must encode and
// read back to the same block.
#include <cstdint>
#include <cstdlib>

#include "core/document/cd_label.h"
#include "core/objects/cd_object.h"
#include "core/stream/stream_io.h"
#include "workspace/document/clipboard_block.h"
#include "tests/support/fuzz_application.h"

// Decodes the input, encodes the objects, then decodes and encodes once more, aborting unless the
// two encodings match byte for byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and shared by later inputs in the same process.
  static TCDLabel* label = new TCDLabel;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TCDSide* side = label->CurrentSide();
  std::vector<std::unique_ptr<TCDObject>> objects;
  try {
    objects = clipboard::DecodeLabelObjects(bytes, side);
  } catch (const TStreamError&) {
    // Rejecting malformed input is a normal outcome.
    return 0;
  }
  std::vector<TCDObject*> raw;
  for (auto& o : objects) raw.push_back(o.get());
  const QByteArray block = clipboard::EncodeLabelObjects(raw);
  // Outside the try, so a TStreamError on the encoder's own output escapes and ends the run as a
  // failure.
  const auto again = clipboard::DecodeLabelObjects(block, side);
  std::vector<TCDObject*> raw2;
  for (auto& o : again) raw2.push_back(o.get());
  if (clipboard::EncodeLabelObjects(raw2) != block) std::abort();
  return 0;
}
