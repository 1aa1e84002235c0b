#pragma once
// Little-endian primitives of the document stream over an in-memory byte buffer. The writer
// grows its buffer; the reader checks every read against the bytes that remain and throws
// TStreamError, so that a damaged or hostile stream can never make it read past its end or
// allocate from a length it has not checked.
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/stream/lost_text.h"
#include "platform/codepage/codepage.h"

class TCDLabel;
struct TStoredPicture;

// The picture cache of a label: copies of pictures that undo snapshots refer to by index.
// Entries are shared, never copied.
using TStoredPicturePtr = std::shared_ptr<const TStoredPicture>;
using TImageCache = std::vector<TStoredPicturePtr>;

// What went wrong while reading a stream.
class TStreamError : public std::runtime_error {
 public:
  enum TKind {
    ekTruncated,    // the data ends before the field
    ekBadValue,     // a count, length, size or value outside what the format allows
    ekTooDeep,      // groups or sub-lists nested deeper than the reader goes
    ekUnknownKind,  // an object kind that this program cannot read
    ekRefused,      // the stream is not a design of a version this program reads
  };
  TStreamError(TKind kind, const std::string& what) : std::runtime_error(what), FKind(kind) {}
  TKind Kind() const { return FKind; }

 private:
  TKind FKind;
};

// Where one top-level object list (a part's, or a booklet page's) lies in a written stream:
// the offset of its count, and the end offset of each of its object records in list order
// (the first record starts right after the count).
struct TStreamedList {
  qsizetype Begin = 0;
  std::vector<qsizetype> Ends;
  qsizetype RecordBegin(size_t i) const { return i == 0 ? Begin + 4 : Ends[i - 1]; }
  qsizetype End() const { return Ends.empty() ? Begin + 4 : Ends.back(); }
};

class TStreamWriter {
 public:
  TStreamWriter() = default;

  void WriteByte(uint8_t v) { FData.append(static_cast<char>(v)); }
  void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
  void WriteInt32(int32_t v);
  void WriteInt64(int64_t v);
  void WriteDouble(double v);
  void WriteBytes(const char* data, qsizetype size) { FData.append(data, size); }
  void WriteBytes(const QByteArray& bytes) { FData.append(bytes); }
  // Int32 byte count, then the bytes.
  void WriteStr(const QByteArray& text);

  const QByteArray& Data() const { return FData; }
  QByteArray TakeData() { return std::move(FData); }
  qsizetype Size() const { return FData.size(); }

  // Set while an undo snapshot is written: pictures are stored as indexes into Cache.
  bool Undo = false;
  TImageCache* Cache = nullptr;  // not owned; required when Undo is set
  // When set, the top-level object lists are recorded here in the order written (lists inside
  // groups are part of their group's record).
  std::vector<TStreamedList>* Lists = nullptr;
  int ListDepth = 0;

  // The code page of the stream's ANSI texts (the contents list and the merge fields): the
  // system's; an undo snapshot holds them in UTF-8 (the label sets it), so undo loses nothing.
  int CodePage = codepage::AnsiCodePage();
  // The texts that CodePage could not hold whole, in the order written: they were written with
  // '?' in place of the missing characters. A save goes on all the same; its caller warns the
  // user with LostTextsMessage(LostTexts, CodePage).
  TLostTexts LostTexts;

 private:
  QByteArray FData;
};

class TStreamReader {
 public:
  // Reads size bytes at data; the bytes must outlive the reader.
  TStreamReader(const char* data, qsizetype size);
  // Reads a byte array; the reader holds a shared copy, so a temporary may be passed.
  explicit TStreamReader(const QByteArray& data)
      : TStreamReader(data.constData(), data.size()) {
    FHold = data;
  }

  qsizetype Position() const { return FPos; }
  qsizetype Size() const { return FSize; }
  qsizetype Remaining() const { return FSize - FPos; }
  bool AtEnd() const { return FPos >= FSize; }
  // Moves to an offset within the data (0..Size()).
  void Seek(qsizetype pos);
  // Throws ekTruncated unless count bytes remain.
  void Need(qsizetype count, const char* what) const;

  uint8_t ReadByte(const char* what);
  // Any non-zero byte is True.
  bool ReadBool(const char* what) { return ReadByte(what) != 0; }
  int32_t ReadInt32(const char* what);
  int64_t ReadInt64(const char* what);
  // A finite double; NaN and infinities throw ekBadValue.
  double ReadDouble(const char* what);
  // The next count bytes, which must all remain.
  QByteArray ReadBytes(qsizetype count, const char* what);
  // Points at the next count bytes and steps over them.
  const char* Take(qsizetype count, const char* what);
  void Skip(qsizetype count, const char* what) { Take(count, what); }
  // Int32 byte count (0..maxLength and within the data), then the bytes; the text ends at the
  // first zero byte among them.
  QByteArray ReadStr(const char* what, qsizetype maxLength = kMaxStrLength);
  // A count of records that each take at least minRecordSize bytes: 0..maxCount and no more
  // than the remaining bytes can hold.
  int ReadCount(const char* what, qsizetype minRecordSize, int maxCount = kMaxCount);
  // An Int32 within lo..hi.
  int32_t ReadInt32InRange(const char* what, int32_t lo, int32_t hi);

  static constexpr qsizetype kMaxStrLength = 64 * 1024 * 1024;
  static constexpr int kMaxCount = 10'000'000;

  // The version of the stream being read (set by the document reader from its header).
  double Version = 5.02;
  // Set while an undo snapshot is read: pictures are indexes into Cache.
  bool Undo = false;
  const TImageCache* Cache = nullptr;  // not owned
  // Nesting of groups while reading (see TDepthGuard).
  int Depth = 0;
  // The code page of the stream's ANSI texts (see TStreamWriter::CodePage).
  int CodePage = codepage::AnsiCodePage();

 private:
  const char* FData;
  qsizetype FSize;
  qsizetype FPos = 0;
  QByteArray FHold;  // keeps the bytes of a byte array alive (shared, not copied)
};

// Counts one level of nesting for the duration of a scope; throws ekTooDeep beyond maxDepth.
class TDepthGuard {
 public:
  TDepthGuard(TStreamReader& reader, int maxDepth, const char* what);
  ~TDepthGuard() { --FReader.Depth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  TStreamReader& FReader;
};
