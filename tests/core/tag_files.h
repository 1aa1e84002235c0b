#pragma once
// Builders of small tag-bearing files for the tests: an ASF header with the objects that
// carry stream values and titles, and an MP3 body with an ID3 version 1 trailer.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <ostream>
#include <vector>

// Readable failure messages for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tagfiles {

inline void PutU16(QByteArray& b, uint16_t v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}
inline void PutU32(QByteArray& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}
inline void PutU64(QByteArray& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}
inline void SetU64(QByteArray& b, int at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Object identifiers as stored (the first three groups little-endian).
inline QByteArray HeaderGuid() {
  return QByteArray::fromHex("3026B2758E66CF11A6D900AA0062CE6C");
}
inline QByteArray FilePropertiesGuid() {
  return QByteArray::fromHex("A1DCAB8C47A9CF118EE400C00C205365");
}
inline QByteArray StreamPropertiesGuid() {
  return QByteArray::fromHex("9107DCB7B7A9CF118EE600C00C205365");
}
inline QByteArray ContentDescriptionGuid() {
  return QByteArray::fromHex("3326B2758E66CF11A6D900AA0062CE6C");
}
inline QByteArray ExtendedContentGuid() {
  return QByteArray::fromHex("40A4D0D207E3D21197F000A0C95EA850");
}

// UTF-16LE with a terminating zero, as the container stores text.
inline QByteArray Utf16z(const QString& s) {
  QByteArray b;
  for (QChar c : s) PutU16(b, c.unicode());
  PutU16(b, 0);
  return b;
}

// An object: identifier, 64-bit size, body.
inline QByteArray Object(const QByteArray& guid, const QByteArray& body) {
  QByteArray b = guid;
  PutU64(b, uint64_t(24 + body.size()));
  b += body;
  return b;
}

inline QByteArray FileProperties(uint32_t maxBitRate) {
  QByteArray body(100 - 24, '\0');  // file id, sizes, dates, counts, flags, packet sizes
  PutU32(body, maxBitRate);
  return Object(FilePropertiesGuid(), body);
}

inline QByteArray StreamProperties(uint16_t channels, uint32_t sampleRate, uint32_t byteRate) {
  QByteArray body(78 - 24, '\0');  // stream type, error correction, offsets, flags
  PutU16(body, 0x0161);            // format tag of the audio format record
  PutU16(body, channels);
  PutU32(body, sampleRate);
  PutU32(body, byteRate);
  PutU16(body, 0);  // block align
  PutU16(body, 16);
  PutU16(body, 0);
  return Object(StreamPropertiesGuid(), body);
}

inline QByteArray ContentDescription(const QString& title, const QString& author,
                                     const QString& description) {
  const QByteArray fields[5] = {Utf16z(title), Utf16z(author), Utf16z(QString()),
                                Utf16z(description), Utf16z(QString())};
  QByteArray body;
  for (const QByteArray& f : fields) PutU16(body, uint16_t(f.size()));
  for (const QByteArray& f : fields) body += f;
  return Object(ContentDescriptionGuid(), body);
}

struct Descriptor {
  QString name;
  uint16_t type;     // 0 text, 3 32-bit number, ...
  QByteArray value;  // raw value bytes
};
inline Descriptor Text(const QString& name, const QString& value) {
  return {name, 0, Utf16z(value)};
}
inline Descriptor Number(const QString& name, uint32_t value) {
  QByteArray b;
  PutU32(b, value);
  return {name, 3, b};
}

inline QByteArray ExtendedContent(const std::vector<Descriptor>& descriptors) {
  QByteArray body;
  PutU16(body, uint16_t(descriptors.size()));
  for (const Descriptor& d : descriptors) {
    const QByteArray name = Utf16z(d.name);
    PutU16(body, uint16_t(name.size()));
    body += name;
    PutU16(body, d.type);
    PutU16(body, uint16_t(d.value.size()));
    body += d.value;
  }
  return Object(ExtendedContentGuid(), body);
}

// A header object holding the given objects, followed by a few bytes of "data".
inline QByteArray AsfFile(const std::vector<QByteArray>& objects) {
  QByteArray inner;
  for (const QByteArray& o : objects) inner += o;
  QByteArray b = HeaderGuid();
  PutU64(b, uint64_t(30 + inner.size()));
  PutU32(b, uint32_t(objects.size()));
  b.append(char(1));
  b.append(char(2));
  b += inner;
  b += QByteArray(64, '\x55');
  return b;
}

// A plausible audio file: 128 kbit/s stereo at 44100 Hz, with a content description and
// extended descriptors.
inline QByteArray TypicalAsf(const QString& title,
                             const std::vector<Descriptor>& descriptors = {}) {
  std::vector<QByteArray> objects{FileProperties(128000), StreamProperties(2, 44100, 16000),
                                  ContentDescription(title, QStringLiteral("Some Artist"),
                                                     QStringLiteral("A comment"))};
  if (!descriptors.empty()) objects.push_back(ExtendedContent(descriptors));
  return AsfFile(objects);
}

// Audio bytes followed by a trailer whose title field holds titleField (cut or zero-padded
// to 30 bytes).
inline QByteArray Mp3WithTrailer(const QByteArray& titleField, int bodySize = 300) {
  QByteArray b(bodySize, '\xFF');
  QByteArray trailer("TAG");
  trailer += titleField.left(30).leftJustified(30, '\0');
  trailer += QByteArray(128 - trailer.size(), '\0');
  b += trailer;
  return b;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace tagfiles
