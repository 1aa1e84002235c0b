// Feeds arbitrary bytes to the settings file reader; whatever it accepts must write back to
// a file that reads the same.
#include "platform/registry/registry_store.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  registry::Store store;
  if (!registry::Store::Parse(bytes, &store)) return 0;
  const QByteArray written = store.Serialize();
  registry::Store again;
  if (!registry::Store::Parse(written, &again) || again.Serialize() != written) std::abort();
  return 0;
}
