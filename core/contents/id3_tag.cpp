/*
 * Gets a title from the last 128 bytes of a file on disk or in memory. Both readers check the
 * length, cut out that trailer and pass it to Id3v1Title, which checks the mark and trims and
 * decodes the field.
 */
#include "core/contents/id3_tag.h"

#include "core/contents/contents_file_source.h"

namespace core {

QString Id3v1Title(const QByteArray& trailer, int codePage) {
  if (trailer.size() != kId3v1TrailerSize || !trailer.startsWith("TAG")) return {};
  QByteArray raw = trailer.mid(3, kId3v1TitleSize);
  // A title that fills all 30 bytes has no zero and is kept whole.
  const int zero = raw.indexOf('\0');
  if (zero >= 0) raw.truncate(zero);
  // Taggers pad the field with blanks; a title of blanks is no title.
  int b = 0, e = raw.size();
  while (b < e && uint8_t(raw.at(b)) <= 0x20) ++b;
  while (e > b && uint8_t(raw.at(e - 1)) <= 0x20) --e;
  return codepage::Decode(raw.mid(b, e - b), codePage);
}

QString Id3v1TitleOfData(const QByteArray& fileBytes, int codePage) {
  if (fileBytes.size() < kId3v1TrailerSize) return {};
  return Id3v1Title(fileBytes.right(kId3v1TrailerSize), codePage);
}

bool ReadId3v1Title(const QString& fileName, QString* title, int codePage) {
  title->clear();
  FileSource src;
  if (!src.Open(fileName) || src.Size() < kId3v1TrailerSize) return false;
  QByteArray trailer(kId3v1TrailerSize, '\0');
  if (!src.Read(src.Size() - kId3v1TrailerSize, trailer.data(), kId3v1TrailerSize)) return false;
  *title = Id3v1Title(trailer, codePage);
  return true;
}

}  // namespace core
