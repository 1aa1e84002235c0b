// Pictures embedded in RTF: their bytes made into files the imaging layer reads.
#include <QtEndian>

#include "platform/imaging/dib_graphic.h"
#include "platform/richtext/rich_format.h"

namespace richtext {
namespace {

void PutLE16(QByteArray& out, int v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}
void PutLE32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A metafile of RTF has no placeable header; the header gives its size: the source size in
// hundredths of a millimetre, or the wanted size in twips.
QByteArray PlaceableMetafile(const RtfPicture& p) {
  static const char kKey[4] = {'\xD7', '\xCD', '\xC6', '\x9A'};
  if (p.data.startsWith(QByteArray(kKey, 4))) return p.data;
  int w = p.picw, h = p.pich, inch = 2540;
  if (w <= 0 || h <= 0) {
    w = p.goalw;
    h = p.goalh;
    inch = 1440;
  }
  // The header's box holds 16-bit values: scale larger sizes down together with the inch.
  while ((w > 32767 || h > 32767) && inch > 1) {
    w /= 2;
    h /= 2;
    inch /= 2;
  }
  QByteArray out;
  out.append(kKey, 4);
  PutLE16(out, 0);  // handle
  PutLE16(out, 0);
  PutLE16(out, 0);
  PutLE16(out, std::clamp(w, 1, 32767));
  PutLE16(out, std::clamp(h, 1, 32767));
  PutLE16(out, inch);
  PutLE32(out, 0);
  uint16_t sum = 0;
  for (int i = 0; i < 20; i += 2) sum ^= qFromLittleEndian<uint16_t>(out.constData() + i);
  PutLE16(out, sum);
  return out + p.data;
}

// A device-independent bitmap of RTF is a bitmap file without its file header.
QByteArray BitmapFile(const QByteArray& dib) {
  if (dib.size() < 40) return {};
  const uint32_t headerSize = qFromLittleEndian<uint32_t>(dib.constData());
  if (headerSize < 12 || headerSize > static_cast<uint32_t>(dib.size())) return {};
  uint32_t palette = 0;
  if (headerSize >= 40) {
    const int bits = qFromLittleEndian<uint16_t>(dib.constData() + 14);
    const uint32_t compression = qFromLittleEndian<uint32_t>(dib.constData() + 16);
    const uint32_t used = qFromLittleEndian<uint32_t>(dib.constData() + 32);
    palette = used > 0 && used <= 256 ? used * 4 : (bits <= 8 ? (1u << bits) * 4 : 0);
    if (compression == 3 && headerSize == 40) palette += 12;  // the three colour masks
  }
  const uint64_t offset = 14ull + headerSize + palette;
  if (offset > static_cast<uint64_t>(dib.size()) + 14) return {};
  QByteArray out("BM");
  PutLE32(out, static_cast<uint32_t>(14 + dib.size()));
  PutLE32(out, 0);
  PutLE32(out, static_cast<uint32_t>(offset));
  return out + dib;
}

}  // namespace

void DecodePicture(RtfPicture& p) {
  QByteArray bytes;
  switch (p.kind) {
    case RtfPicture::Wmf: bytes = PlaceableMetafile(p); break;
    case RtfPicture::Dib: bytes = BitmapFile(p.data); break;
    default: bytes = p.data; break;
  }
  p.image = QImage();
  if (bytes.isEmpty()) return;
  try {
    imaging::TDibGraphic graphic;
    graphic.LoadFromBytes(bytes);
    p.image = graphic.Image();
  } catch (const std::exception&) {
    p.image = QImage();  // drawn as an empty frame of the picture's size
  }
}

}  // namespace richtext
