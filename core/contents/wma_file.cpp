#include "core/contents/wma_file.h"

#include "core/contents/contents_file_source.h"

#include <cstring>
#include <optional>

namespace core {

const char16_t* const TWMAfile::kDescriptorNames[TWMAfile::kDescriptorCount] = {
    u"WM/TITLE", u"WM/AUTHOR", u"WM/ALBUMTITLE", u"WM/TRACK", u"WM/YEAR", u"WM/GENRE",
    u"WM/DESCRIPTION"};

namespace {

enum TagIndex { kTitle = 0, kAuthor, kAlbum, kTrack, kYear, kGenre, kDescription };

using Guid = unsigned char[16];

// Object identifiers of the container, as the 16 bytes stored in the file.
const Guid kHeaderObject = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                            0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const Guid kFilePropertiesObject = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                    0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const Guid kStreamPropertiesObject = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                      0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const Guid kContentDescriptionObject = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                        0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const Guid kExtendedContentDescriptionObject = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                                0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};

// Smallest object: its identifier and its 64-bit size.
constexpr int64_t kObjectHeaderSize = 24;
// The header object adds the object count and two reserved bytes.
constexpr int64_t kHeaderObjectFixedSize = 30;
// Longest string kept from one field, in UTF-16 code units.
constexpr int kMaxStringChars = 250;

// Reads little-endian values from a window [position, limit) of a byte source. Any read
// that would leave the window fails, and the cursor stays failed.
class Cursor {
 public:
  Cursor(const ByteSource& src, int64_t start, int64_t limit)
      : src_(src), pos_(start), limit_(limit) {}

  bool ok() const { return ok_; }
  int64_t pos() const { return pos_; }

  bool Read(void* dst, int64_t n) {
    if (!ok_ || n < 0 || n > limit_ - pos_ || !src_.Read(pos_, dst, static_cast<size_t>(n))) {
      ok_ = false;
      return false;
    }
    pos_ += n;
    return true;
  }
  bool Skip(int64_t n) {
    if (!ok_ || n < 0 || n > limit_ - pos_) {
      ok_ = false;
      return false;
    }
    pos_ += n;
    return true;
  }
  bool Seek(int64_t p) {
    if (!ok_ || p < 0 || p > limit_) {
      ok_ = false;
      return false;
    }
    pos_ = p;
    return true;
  }
  uint16_t U16() {
    unsigned char b[2] = {0, 0};
    Read(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
  }
  uint32_t U32() {
    unsigned char b[4] = {0, 0, 0, 0};
    Read(b, 4);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
  }
  uint64_t U64() {
    const uint64_t lo = U32();
    const uint64_t hi = U32();
    return lo | (hi << 32);
  }

 private:
  const ByteSource& src_;
  int64_t pos_;
  int64_t limit_;
  bool ok_ = true;
};

// A UTF-16 string field of ByteLength bytes: at most 250 characters are kept and the rest
// of the field is skipped. The text ends at its first zero character.
QString ReadWmaString(Cursor& c, int byteLength) {
  const int64_t start = c.pos();
  const int chars = byteLength < 2 * kMaxStringChars + 2 ? std::min(byteLength / 2, kMaxStringChars)
                                                         : kMaxStringChars;
  char16_t buf[kMaxStringChars];
  if (!c.Read(buf, int64_t(chars) * 2)) return {};
  c.Seek(start + byteLength);
  int len = 0;
  for (; len < chars; ++len) {
    const auto* p = reinterpret_cast<const unsigned char*>(buf + len);
    const char16_t ch = static_cast<char16_t>(p[0] | (p[1] << 8));
    if (ch == 0) break;
    buf[len] = ch;
  }
  return QString(reinterpret_cast<const QChar*>(buf), len);
}

// Blanks and control characters removed at both ends.
QString TrimControls(const QString& s) {
  int b = 0, e = s.size();
  while (b < e && s.at(b).unicode() <= 0x20) ++b;
  while (e > b && s.at(e - 1).unicode() <= 0x20) --e;
  return s.mid(b, e - b);
}

bool SameGuid(const unsigned char* a, const Guid& b) { return std::memcmp(a, b, 16) == 0; }

// The five strings of the content description: title, author, rights, description, rating.
bool ReadContentDescription(Cursor& c, int64_t objectStart, QString* contentTags) {
  if (!c.Seek(objectStart + kObjectHeaderSize)) return false;
  int lengths[5];
  for (int& l : lengths) l = c.U16();
  QString strings[5];
  for (int i = 0; i < 5; ++i) strings[i] = ReadWmaString(c, lengths[i]);
  if (!c.ok()) return false;
  contentTags[kTitle] = strings[0];
  contentTags[kAuthor] = strings[1];
  contentTags[kDescription] = strings[3];
  return true;
}

// Named values; only text values with one of the known names are kept, a later one
// replacing an earlier one.
bool ReadExtendedContentDescription(Cursor& c, int64_t objectStart, QString* tags, bool* found) {
  if (!c.Seek(objectStart + kObjectHeaderSize)) return false;
  const int count = c.U16();
  for (int i = 0; i < count && c.ok(); ++i) {
    const int nameLength = c.U16();
    const QString name = TrimControls(ReadWmaString(c, nameLength)).toUpper();
    const int type = c.U16();
    const int valueLength = c.U16();
    if (!c.ok()) return false;
    if (type != 0) {
      c.Skip(valueLength);
      continue;
    }
    const QString value = ReadWmaString(c, valueLength);
    for (int k = 0; k < TWMAfile::kDescriptorCount; ++k) {
      if (name == QStringView(TWMAfile::kDescriptorNames[k])) {
        tags[k] = value;
        found[k] = true;
      }
    }
  }
  return c.ok();
}

// Reads the header objects into data. False on a read error or a damaged header.
bool ReadWmaData(const ByteSource& src, TWMAHeaderData& data) {
  const int64_t size = src.Size();
  if (size < 0) return false;
  data.FileSize = size;
  Cursor c(src, 0, size);
  unsigned char guid[16];
  if (!c.Read(guid, 16)) return false;
  if (!SameGuid(guid, kHeaderObject)) return true;  // not ours: nothing to read
  const uint64_t headerSize = c.U64();
  const uint32_t objectCount = c.U32();
  c.Skip(2);
  // A header that claims more bytes than the file holds was cut short.
  if (!c.ok() || headerSize < uint64_t(kHeaderObjectFixedSize) || headerSize > uint64_t(size))
    return false;
  const int64_t headerEnd = int64_t(headerSize);

  QString contentTags[TWMAfile::kDescriptorCount];
  QString extendedTags[TWMAfile::kDescriptorCount];
  bool extendedFound[TWMAfile::kDescriptorCount] = {};

  // Every object takes at least its own 24 bytes and must lie inside the header, so the
  // loop ends after at most headerEnd / 24 rounds whatever the stored count says.
  int64_t p = kHeaderObjectFixedSize;
  for (uint32_t i = 0; i < objectCount; ++i) {
    if (headerEnd - p < kObjectHeaderSize) break;
    Cursor oc(src, p, headerEnd);
    oc.Read(guid, 16);
    const uint64_t objectSize = oc.U64();
    if (!oc.ok()) return false;
    if (objectSize < uint64_t(kObjectHeaderSize) || objectSize > uint64_t(headerEnd - p))
      return false;
    Cursor obj(src, p, p + int64_t(objectSize));
    if (SameGuid(guid, kFilePropertiesObject)) {
      obj.Seek(p + 100);
      data.MaxBitRate = obj.U32();
    } else if (SameGuid(guid, kStreamPropertiesObject)) {
      obj.Seek(p + 80);
      data.Channels = obj.U16();
      data.SampleRate = obj.U32();
      data.ByteRate = obj.U32();
    } else if (SameGuid(guid, kContentDescriptionObject)) {
      ReadContentDescription(obj, p, contentTags);
    } else if (SameGuid(guid, kExtendedContentDescriptionObject)) {
      ReadExtendedContentDescription(obj, p, extendedTags, extendedFound);
    }
    if (!obj.ok()) return false;
    p += int64_t(objectSize);
  }
  for (int k = 0; k < TWMAfile::kDescriptorCount; ++k) {
    data.Tags[k] = TrimControls(contentTags[k]);
    const QString ext = TrimControls(extendedTags[k]);
    if (extendedFound[k] && !ext.isEmpty()) data.Tags[k] = ext;
  }
  return true;
}

}  // namespace

bool IsValidWmaData(const TWMAHeaderData& d) {
  return d.MaxBitRate >= 1 && d.MaxBitRate <= 319999 && (d.Channels == 1 || d.Channels == 2) &&
         d.SampleRate >= 8000 && d.SampleRate <= 96000 && d.ByteRate >= 1 && d.ByteRate <= 39999;
}

void TWMAfile::ResetData() { *this = TWMAfile(); }

static bool ReadFromSource(TWMAfile& f, const ByteSource& src) {
  TWMAHeaderData data;
  if (!ReadWmaData(src, data)) return false;
  if (!IsValidWmaData(data)) return true;
  f.Valid = true;
  f.FileSize = data.FileSize;
  f.ChannelModeID = data.Channels;
  f.SampleRate = int(data.SampleRate);
  f.Duration = double(data.FileSize) * 8.0 / double(data.MaxBitRate);
  f.BitRate = int(data.ByteRate * 8 / 1000);
  f.Title = data.Tags[kTitle];
  f.Artist = data.Tags[kAuthor];
  f.Album = data.Tags[kAlbum];
  bool ok = false;
  const int track = data.Tags[kTrack].toInt(&ok, 10);
  f.Track = ok ? track : 0;
  f.Year = data.Tags[kYear];
  f.Genre = data.Tags[kGenre];
  f.Comment = data.Tags[kDescription];
  return true;
}

bool TWMAfile::ReadFromFile(const QString& fileName) {
  ResetData();
  FileSource src;
  if (!src.Open(fileName)) return false;
  return ReadFromSource(*this, src);
}

bool TWMAfile::ReadFromData(const QByteArray& data) {
  ResetData();
  MemorySource src(data);
  return ReadFromSource(*this, src);
}

}  // namespace core
