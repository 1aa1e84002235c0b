/*
 * Turns integers, doubles and byte strings into little-endian bytes and back. The writer's
 * multi-byte integers, doubles and string lengths are built from shifted bytes and appended to one
 * buffer. On the reading side, the field readers go through Take, which has Need check the
 * remaining bytes before the position moves. Values that are present but not acceptable throw
 * ekBadValue, and missing bytes throw ekTruncated, with the field's name in the message.
 */
#include "core/stream/stream_io.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

std::string Named(const char* what, const char* problem) {
  return std::string(what) + ": " + problem;
}

}  // namespace

void TStreamWriter::WriteInt32(int32_t v) {
  // Shifting an unsigned value gives the same bytes on every host: 0x01020304 is stored as 04 03
  // 02 01.
  const auto u = static_cast<uint32_t>(v);
  const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
  FData.append(b, 4);
}

void TStreamWriter::WriteInt64(int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  FData.append(b, 8);
}

void TStreamWriter::WriteDouble(double v) {
  uint64_t u;
  // The bit pattern is copied, not converted, so a finite value comes back exactly.
  std::memcpy(&u, &v, sizeof u);
  WriteInt64(static_cast<int64_t>(u));
}

void TStreamWriter::WriteStr(const QByteArray& text) {
  WriteInt32(static_cast<int32_t>(text.size()));
  FData.append(text);
}

// A negative size counts as no data, which keeps Remaining from starting below zero.
TStreamReader::TStreamReader(const char* data, qsizetype size)
    : FData(data), FSize(size < 0 ? 0 : size) {}

void TStreamReader::Seek(qsizetype pos) {
  // The end itself is a valid position; the next read of a byte there throws.
  if (pos < 0 || pos > FSize)
    throw TStreamError(TStreamError::ekTruncated, "position outside the data");
  FPos = pos;
}

void TStreamReader::Need(qsizetype count, const char* what) const {
  // Comparing with what remains, instead of adding count to the position, cannot overflow for a
  // huge count.
  if (count < 0 || count > Remaining())
    throw TStreamError(TStreamError::ekTruncated, Named(what, "the data ends early"));
}

// A failed check leaves the position where it was. The pointer refers to the reader's own data and
// is valid only as long as those bytes live.
const char* TStreamReader::Take(qsizetype count, const char* what) {
  Need(count, what);
  const char* p = FData + FPos;
  FPos += count;
  return p;
}

uint8_t TStreamReader::ReadByte(const char* what) {
  return static_cast<uint8_t>(*Take(1, what));
}

int32_t TStreamReader::ReadInt32(const char* what) {
  const auto* p = reinterpret_cast<const uint8_t*>(Take(4, what));
  // Each byte is widened to unsigned before the shift, since shifting a promoted int by 24 could
  // reach its sign bit.
  const uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                     uint32_t(p[3]) << 24;
  return static_cast<int32_t>(u);
}

int64_t TStreamReader::ReadInt64(const char* what) {
  const auto* p = reinterpret_cast<const uint8_t*>(Take(8, what));
  uint64_t u = 0;
  // Starts at the last byte, the most significant, and pushes it up by 8 bits per step.
  for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
  return static_cast<int64_t>(u);
}

double TStreamReader::ReadDouble(const char* what) {
  const auto u = static_cast<uint64_t>(ReadInt64(what));
  double v;
  std::memcpy(&v, &u, sizeof v);
  if (!std::isfinite(v)) throw TStreamError(TStreamError::ekBadValue, Named(what, "not a number"));
  return v;
}

QByteArray TStreamReader::ReadBytes(qsizetype count, const char* what) {
  const char* p = Take(count, what);
  return QByteArray(p, count);
}

QByteArray TStreamReader::ReadStr(const char* what, qsizetype maxLength) {
  const int32_t length = ReadInt32(what);
  if (length < 0 || length > maxLength)
    throw TStreamError(TStreamError::ekBadValue, Named(what, "impossible length"));
  const char* p = Take(length, what);
  const void* zero = std::memchr(p, 0, static_cast<size_t>(length));
  // The position has already passed the full stored length, so the next field is found even when
  // the text is cut: the five bytes "ab", zero, "cd" return "ab".
  const qsizetype n = zero ? static_cast<const char*>(zero) - p : length;
  return QByteArray(p, n);
}

int TStreamReader::ReadCount(const char* what, qsizetype minRecordSize, int maxCount) {
  const int32_t count = ReadInt32(what);
  if (count < 0 || count > maxCount)
    throw TStreamError(TStreamError::ekBadValue, Named(what, "impossible count"));
  // Dividing avoids an overflowing product. With 40 bytes left and records of at least 4 bytes, a
  // count of 10 passes and 11 throws.
  if (minRecordSize > 0 && count > Remaining() / minRecordSize)
    throw TStreamError(TStreamError::ekTruncated, Named(what, "more records than data"));
  return count;
}

int32_t TStreamReader::ReadInt32InRange(const char* what, int32_t lo, int32_t hi) {
  const int32_t v = ReadInt32(what);
  if (v < lo || v > hi) throw TStreamError(TStreamError::ekBadValue, Named(what, "out of range"));
  return v;
}

TDepthGuard::TDepthGuard(TStreamReader& reader, int maxDepth, const char* what)
    : FReader(reader) {
  // Throws before counting the level. The destructor does not run for a guard whose constructor
  // threw, so Depth stays balanced.
  if (FReader.Depth >= maxDepth)
    throw TStreamError(TStreamError::ekTooDeep, Named(what, "nested too deeply"));
  ++FReader.Depth;
}
