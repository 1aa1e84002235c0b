// Fuzz entry point: any bytes as an update information page, through the tag reader and the
// version comparison.
#include "services/web_update.h"

#include <QRegularExpression>
#include <cstddef>
#include <cstdint>

// Decodes the input as UTF-8, parses its lines into a TUpdateInfo and traps if a field exceeds 255
// characters or the plain file name could still point to another folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString page = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  // CR LF is tried first, so a Windows line end counts as one break and adds no blank line.
  const TUpdateInfo info = ParseInfoTags(page.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))));
  for (const QString* field : {&info.ProductName, &info.Version, &info.Download,
                               &info.ClientFileName, &info.Redirection, &info.RunParameters})
    if (field->size() > 255) __builtin_trap();
  for (TmxVersionFormat f : {vfStandard, vfString, vfNumber}) {
    IsNewerVersion(info.Version, QStringLiteral("5.2.0.0"), f);
    IsNewerVersion(QStringLiteral("5.2.0.0"), info.Version, f);
  }
  const QString plain = PlainClientFileName(info.ClientFileName);
  if (plain.contains(QLatin1Char('/')) || plain.contains(QLatin1Char('\\')) ||
      plain == QLatin1String("..") || plain == QLatin1String("."))
    __builtin_trap();
  return 0;
}
