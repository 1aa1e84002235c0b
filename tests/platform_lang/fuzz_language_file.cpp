// Fuzz entry point: any bytes as a language file (".sil"), loaded into a language of its own.
#include "platform/lang/lang.h"
#include "platform/lang/language_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const lang::TLanguageLoad load = lang::LoadLanguageBytes(bytes, QStringLiteral("Fuzz"));
  // What was taken is read back as the program reads it.
  if (load.language >= 0 && lang::SetCurrentLanguage(load.language)) {
    const QString form = QStringLiteral("frmFuzz");
    for (const QString& name : lang::CaptionNames(form)) lang::Caption(form, name);
    lang::Text(form, 1);
    lang::SetCurrentLanguage(0);
  }
  if (size > size_t(lang::kMaxLanguageFileBytes) && load.language >= 0) __builtin_trap();
  return 0;
}
