// Fuzz entry point: reading a print layout file and resolving, writing and re-reading what
// was read. Any input may be refused with LayoutFileError; nothing else may happen.
#include "printing/print_layout.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TPrintItemArray kinds;
  for (int k = 1; k <= 8; ++k)
    kinds.push_back(std::make_shared<TPrintItem>(k, 4.75, 4.7, 0, PrintKindName(k)));
  auto layout = TPrintLayout::CreateNew(QStringLiteral("fuzz"), 1, 0, kinds);
  try {
    layout->LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  } catch (const LayoutFileError&) {
    return 0;
  }
  for (const auto& p : layout->FPlacedItems) {
    volatile double x = p->GetLeft();
    volatile double y = p->GetTop();
    (void)x;
    (void)y;
  }
  // What was read is written so that it reads back the same.
  const QByteArray written = layout->SaveToBytes();
  auto again = TPrintLayout::CreateNew(QStringLiteral("again"), 1, 0, kinds);
  again->LoadFromBytes(written);
  if (again->SaveToBytes() != written) std::abort();
  return 0;
}
