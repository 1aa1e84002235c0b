// Fuzz entry point: any bytes as a CDDB server's reply, through every reader of replies.
#include "disc/cddb.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString reply = DecodeCddbReply(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  QString category, discId;
  ParseMatchLine(reply.mid(4).section(QLatin1Char('\n'), 0, 0), category, discId);
  for (const QString& line : AlbumChoices(reply)) ParseMatchLine(line, category, discId);
  QString artist, album;
  QStringList tracks;
  ParseCDDBEntry(reply, artist, album, tracks);
  if (tracks.size() > cdaudio::kMaxTracks) __builtin_trap();
  return 0;
}
