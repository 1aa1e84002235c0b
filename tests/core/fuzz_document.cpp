// Feeds arbitrary bytes to the document reader (current and old format, file and snapshot).
// Whatever it accepts must write back the same bytes after a second load.
#include <cstdint>
#include <cstdlib>

#include "tests/core/stream_test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static streamtest::FakeKinds* kinds = new streamtest::FakeKinds;
  (void)kinds;
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TCDLabel l;
  try {
    l.LoadFromStream(bytes, false);
  } catch (const TStreamError&) {
    // A snapshot of a label with two cached pictures.
    TCDLabel s;
    s.FImageCache.push_back(std::make_shared<TStoredPicture>());
    s.FImageCache.push_back(std::make_shared<TStoredPicture>());
    try {
      s.LoadFromStream(bytes, true);
      const QByteArray snap = s.SaveToBytes(true);
      s.LoadFromStream(snap, true);
      if (s.SaveToBytes(true) != snap) std::abort();
    } catch (const TStreamError&) {
    }
    return 0;
  }
  const QByteArray saved = l.SaveToBytes(false);
  TCDLabel again;
  again.LoadFromStream(saved, false);
  if (again.SaveToBytes(false) != saved) std::abort();
  return 0;
}
