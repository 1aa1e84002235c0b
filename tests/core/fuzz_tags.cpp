// Feeds arbitrary bytes to the title-tag readers: the ASF header reader and the ID3
// version 1 trailer. Neither may crash, hang or read outside the bytes.
#include "core/contents/id3_tag.h"
#include "core/contents/wma_file.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                   static_cast<qsizetype>(size));
  core::TWMAfile wma;
  wma.ReadFromData(bytes);
  if (wma.Valid) {
    // Values that passed the plausibility test are within it.
    if (wma.ChannelModeID < 1 || wma.ChannelModeID > 2 || wma.Title.size() > 250) __builtin_trap();
  }
  const QString title = core::Id3v1TitleOfData(bytes);
  if (title.size() > core::kId3v1TitleSize) __builtin_trap();
  return 0;
}
