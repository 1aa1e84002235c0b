// PCX and TGA: our own readers and writers.
#include "platform/imaging/codecs.h"

#include <cstring>

namespace imaging::codec {

// ---------------------------------------------------------------- PCX

namespace {

// Turns PCX and TGA bytes into 24-bit images stored blue first, and such images back into bytes.
// Both decoders check the header and the size before they allocate the image, then fill it row by
// row, mapping palette, grey or packed pixels to three bytes. PCX pulls its bytes one at a time
// from a run-length reader whose position and pending run last for the whole picture. TGA unpacks
// its runs into one buffer first, so a single pixel loop serves stored and packed files. The
// encoders build the whole file in memory, and no state outlives a call.
struct PcxRle {
  const uint8_t* p;
  size_t n, i = 0;
  bool rle;
  int run = 0;
  uint8_t value = 0;
  uint8_t Next() {
    if (run > 0) {
      --run;
      return value;
    }
    for (;;) {
      if (i >= n) Fail("Damaged PCX file", "the file ends early");
      const uint8_t b = p[i++];
      if (!rle || (b & 0xC0) != 0xC0) return b;
      if (i >= n) Fail("Damaged PCX file", "the file ends early");
      value = p[i++];
      // The bytes 0xC3 0x10 stand for three times 0x10: one is returned here and two stay in run
      // for the next calls.
      run = (b & 0x3F) - 1;
      if (run >= 0) return value;  // a run of zero pixels holds nothing
      run = 0;
    }
  }
};

}  // namespace

Decoded DecodePcx(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  const size_t n = size_t(bytes.size());
  if (n < 128 || p[0] != 0x0A) Fail("Damaged PCX file", "the header is missing");
  const unsigned bpp = p[3], planes = p[65], bpl = Le16(p + 66);
  // The header holds the first and last column, both inside the picture, so 0 and 639 give 640. In
  // signed 64-bit arithmetic a reversed pair comes out as zero or less instead of wrapping.
  const int64_t w = int64_t(Le16(p + 8)) - Le16(p + 4) + 1;
  const int64_t h = int64_t(Le16(p + 10)) - Le16(p + 6) + 1;
  CheckSize(w, h);
  const bool pal8 = bpp == 8 && planes == 1;
  const bool rgb = bpp == 8 && (planes == 3 || planes == 4);
  const bool indexed = (bpp == 1 && (planes == 1 || planes == 4)) || (bpp == 2 && planes == 1) ||
                       (bpp == 4 && planes == 1);
  if (!pal8 && !rgb && !indexed) Fail("Unsupported PCX file", "unknown colour layout");
  // bpl counts the bytes of one plane's row, and the pixel loop indexes the row buffer relying on
  // this test. Five 4-bit pixels need 20 bits, so 2 bytes are refused and 3 accepted.
  if (int64_t(bpl) * 8 < w * bpp || bpl == 0) Fail("Damaged PCX file", "rows are too short");
  uint8_t pal[256][3];
  size_t dataEnd = n;
  if (pal8) {
    if (n >= 128 + 769 && p[n - 769] == 0x0C) {
      for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) pal[i][c] = p[n - 768 + size_t(i) * 3 + size_t(c)];
      // The pixel reader must stop before the palette, so that short pixel data fails instead of
      // showing palette bytes as pixels.
      dataEnd = n - 769;
    } else {
      for (int i = 0; i < 256; ++i) pal[i][0] = pal[i][1] = pal[i][2] = uint8_t(i);
    }
  } else if (bpp == 1 && planes == 1) {
    pal[0][0] = pal[0][1] = pal[0][2] = 0;
    pal[1][0] = pal[1][1] = pal[1][2] = 255;
  } else {
    // Filling 16 of the 256 entries is enough, because the layouts that come here form indices of
    // at most four bits.
    for (int i = 0; i < 16; ++i)
      for (int c = 0; c < 3; ++c) pal[i][c] = p[16 + i * 3 + c];
  }
  Decoded d;
  d.image = NewBgr(w, h);
  const unsigned hd = Le16(p + 12), vd = Le16(p + 14);
  if (hd > 0 && vd > 0 && hd < 60000 && vd < 60000) {
    d.xdpi = hd;
    d.ydpi = vd;
  }
  PcxRle rle{p + 128, dataEnd - 128, 0, p[2] == 1};
  std::vector<uint8_t> line(size_t(planes) * bpl);
  for (int64_t y = 0; y < h; ++y) {
    // A run may cross from one plane or row into the next, which works because rle lives outside
    // the row loop. The fourth plane of an rgb file is read too, to keep the stream in step, but
    // its values are not used.
    for (auto& b : line) b = rle.Next();
    uint8_t* o = d.image.scanLine(int(y));
    for (int64_t x = 0; x < w; ++x) {
      uint8_t* px = o + 3 * x;
      if (rgb) {
        px[2] = line[size_t(x)];
        px[1] = line[size_t(bpl + x)];
        px[0] = line[size_t(2 * bpl + x)];
        continue;
      }
      unsigned idx;
      if (pal8) {
        idx = line[size_t(x)];
      } else if (planes == 4) {
        idx = 0;
        // Each plane gives one bit of the index, plane 0 the lowest. For x = 10 that bit lies in
        // byte 1 of the plane's row and is shifted down by 5.
        for (unsigned pl = 0; pl < 4; ++pl)
          idx |= ((line[pl * bpl + size_t(x >> 3)] >> (7 - (x & 7))) & 1u) << pl;
      } else if (bpp == 1) {
        idx = (line[size_t(x >> 3)] >> (7 - (x & 7))) & 1;
      } else if (bpp == 2) {
        idx = (line[size_t(x >> 2)] >> (6 - 2 * (x & 3))) & 3;
      } else {
        idx = (x & 1) ? (line[size_t(x >> 1)] & 0x0F) : (line[size_t(x >> 1)] >> 4);
      }
      px[0] = pal[idx][2];
      px[1] = pal[idx][1];
      px[2] = pal[idx][0];
    }
  }
  return d;
}

QByteArray EncodePcx(const QImage& image, double xdpi, double ydpi) {
  if (image.isNull() || image.format() != QImage::Format_BGR888)
    throw EImageError("There is no 24-bit picture to save");
  const int w = image.width(), h = image.height();
  if (w > 65535 || h > 65535) throw EImageError("The picture is too large for a PCX file");
  const int bpl = (w + 1) & ~1;
  QByteArray out(128, '\0');
  auto* hd = reinterpret_cast<uint8_t*>(out.data());
  hd[0] = 0x0A;
  hd[1] = 5;
  hd[2] = 1;
  hd[3] = 8;
  auto set16 = [&](int off, unsigned v) {
    hd[off] = uint8_t(v & 0xFF);
    hd[off + 1] = uint8_t(v >> 8);
  };
  set16(8, unsigned(w - 1));
  set16(10, unsigned(h - 1));
  // Zero, negative, NaN and too large resolutions become 96, so the rounded result fits in 16
  // bits.
  auto dpi = [](double v) { return unsigned(v > 0 && v < 65535 ? v + 0.5 : 96); };
  set16(12, dpi(xdpi));
  set16(14, dpi(ydpi));
  hd[65] = 3;
  set16(66, unsigned(bpl));
  set16(68, 1);
  // The header must be complete by now, since reserve may move the buffer and leave hd dangling.
  // The size is only an estimate: a lone byte of 0xC0 or more takes two bytes.
  out.reserve(128 + qsizetype(w) * h * 3);
  std::vector<uint8_t> plane(static_cast<size_t>(bpl));
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = image.constScanLine(y);
    for (int c = 0; c < 3; ++c) {
      const int channel = 2 - c;  // red, green, blue planes
      for (int x = 0; x < w; ++x) plane[size_t(x)] = s[3 * x + channel];
      if (bpl > w) plane[size_t(w)] = 0;
      for (int x = 0; x < bpl;) {
        const uint8_t v = plane[size_t(x)];
        // A run ends at 63, the most that six bits hold, and at the end of the plane's row.
        int run = 1;
        while (x + run < bpl && run < 63 && plane[size_t(x + run)] == v) ++run;
        // A lone 0xC5 would read back as a run header, so it is written as 0xC1 0xC5, while a lone
        // 0x12 stays one byte. A hundred equal bytes become runs of 63 and 37.
        if (run > 1 || (v & 0xC0) == 0xC0) out.append(char(0xC0 | run));
        out.append(char(v));
        x += run;
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------- TGA

bool LooksLikeTga(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  if (bytes.size() < 18) return false;
  // The format has no signature at its start, so the header is judged by whether its fields agree
  // with each other.
  const unsigned cmapType = p[1], type = p[2], bpp = p[16], desc = p[17];
  const unsigned cmapLen = Le16(p + 5), cmapBits = p[7];
  if (cmapType > 1 || (desc & 0xC0)) return false;
  // DecodeTga divides by the entry size in bytes, which these depths keep at 2, 3 or 4.
  if (cmapType == 1 && cmapBits != 15 && cmapBits != 16 && cmapBits != 24 && cmapBits != 32)
    return false;
  if (Le16(p + 12) == 0 || Le16(p + 14) == 0) return false;
  if (type == 1 || type == 9) {
    return cmapType == 1 && cmapLen > 0 && (bpp == 8 || bpp == 16) &&
           (cmapBits == 15 || cmapBits == 16 || cmapBits == 24 || cmapBits == 32);
  }
  if (cmapType == 0 && (cmapLen != 0 || Le16(p + 3) != 0)) return false;
  if (type == 2 || type == 10) return bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
  if (type == 3 || type == 11) return bpp == 8 || bpp == 16;
  return false;
}

namespace {

// Widens five bits to eight by repeating the top bits below, so 31 becomes 255 and 16 becomes 132.
// The highest bit of the pixel is dropped.
void Tga16(const uint8_t* s, uint8_t* o) {
  const unsigned v = Le16(s);
  const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
  o[0] = uint8_t((b << 3) | (b >> 2));
  o[1] = uint8_t((g << 3) | (g >> 2));
  o[2] = uint8_t((r << 3) | (r >> 2));
}

}  // namespace

Decoded DecodeTga(const QByteArray& bytes) {
  if (!LooksLikeTga(bytes)) Fail("Damaged TGA file", "the header is invalid");
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  const size_t n = size_t(bytes.size());
  const unsigned type = p[2], bpp = p[16], desc = p[17];
  const int64_t w = Le16(p + 12), h = Le16(p + 14);
  CheckSize(w, h);
  size_t pos = 18 + size_t(p[0]);
  // Colour map.
  std::vector<uint8_t> cmap;
  const unsigned cmapFirst = Le16(p + 3), cmapLen = Le16(p + 5), cmapBits = p[7];
  // A true-colour or grey file may carry a map as well. It is still read, so that pos ends up at
  // the pixels.
  if (p[1] == 1) {
    const size_t eb = (cmapBits + 7) / 8;
    if (pos > n || (n - pos) / eb < cmapLen) Fail("Damaged TGA file", "the file ends early");
    cmap.resize(size_t(cmapLen) * 3);
    for (unsigned i = 0; i < cmapLen; ++i) {
      const uint8_t* e = p + pos + i * eb;
      if (eb == 2) Tga16(e, &cmap[i * 3]);
      else std::memcpy(&cmap[i * 3], e, 3);
    }
    pos += size_t(cmapLen) * eb;
  }
  // Without a colour map, pos has not been checked since the skip above, and the unsigned n - pos
  // below would wrap if it were past the end.
  if (pos > n) Fail("Damaged TGA file", "the file ends early");
  const bool mapped = type == 1 || type == 9, gray = type == 3 || type == 11;
  const bool rle = type >= 9;
  const size_t pb = (bpp + 7) / 8;
  const size_t total = size_t(w * h);
  std::vector<uint8_t> raw;  // w*h pixels of pb bytes, in stored order
  const uint8_t* src;
  if (!rle) {
    if ((n - pos) / pb < total) Fail("Damaged TGA file", "the file ends early");
    src = p + pos;
  } else {
    raw.resize(total * pb);
    size_t done = 0;
    while (done < total) {
      if (pos >= n) Fail("Damaged TGA file", "the file ends early");
      const uint8_t hd = p[pos++];
      size_t count = size_t(hd & 0x7F) + 1;
      // A packet may run across rows but not past the picture: with 5 pixels left, a count of 128
      // is cut to 5, which keeps the copies inside raw.
      if (count > total - done) count = total - done;
      // 0x82 repeats the one pixel that follows three times; 0x02 is followed by three separate
      // pixels.
      if (hd & 0x80) {
        if (n - pos < pb) Fail("Damaged TGA file", "the file ends early");
        for (size_t k = 0; k < count; ++k) std::memcpy(&raw[(done + k) * pb], p + pos, pb);
        pos += pb;
      } else {
        if ((n - pos) / pb < count) Fail("Damaged TGA file", "the file ends early");
        std::memcpy(&raw[done * pb], p + pos, count * pb);
        pos += count * pb;
      }
      done += count;
    }
    src = raw.data();
  }
  Decoded d;
  d.image = NewBgr(w, h);
  const bool topDown = desc & 0x20, rightToLeft = desc & 0x10;
  for (int64_t r = 0; r < h; ++r) {
    uint8_t* o = d.image.scanLine(int(topDown ? r : h - 1 - r));
    const uint8_t* s = src + size_t(r * w) * pb;
    for (int64_t x = 0; x < w; ++x) {
      const uint8_t* v = s + size_t(x) * pb;
      uint8_t* px = o + 3 * (rightToLeft ? w - 1 - x : x);
      if (mapped) {
        // Stored indices count from cmapFirst: with a first index of 16, pixel value 18 picks
        // entry 2. Values outside the map fall back to entry 0.
        int64_t idx = (pb == 2 ? Le16(v) : v[0]) - int64_t(cmapFirst);
        if (idx < 0 || idx >= int64_t(cmapLen)) idx = 0;
        if (cmap.empty()) { px[0] = px[1] = px[2] = 0; continue; }
        std::memcpy(px, &cmap[size_t(idx) * 3], 3);
      } else if (gray) {
        px[0] = px[1] = px[2] = v[0];
      } else if (pb == 2) {
        Tga16(v, px);
      } else {
        std::memcpy(px, v, 3);
      }
    }
  }
  return d;
}

QByteArray EncodeTga(const QImage& image) {
  if (image.isNull() || image.format() != QImage::Format_BGR888)
    throw EImageError("There is no 24-bit picture to save");
  const int w = image.width(), h = image.height();
  if (w > 65535 || h > 65535) throw EImageError("The picture is too large for a TGA file");
  QByteArray out(18, '\0');
  out[2] = 2;
  out[12] = char(w & 0xFF);
  out[13] = char(w >> 8);
  out[14] = char(h & 0xFF);
  out[15] = char(h >> 8);
  out[16] = 24;
  out[17] = 0x20;  // first row at the top
  // Exactly the final size: the 18-byte header, the rows and a 26-byte footer.
  out.reserve(18 + qsizetype(w) * h * 3 + 26);
  // Rows are appended one by one because QImage may pad its scan lines, and the file must not hold
  // that padding.
  for (int y = 0; y < h; ++y)
    out.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(w) * 3);
  // Version 2 footer: no extension or developer area.
  out.append(QByteArray(8, '\0'));
  out.append("TRUEVISION-XFILE.", 17);
  out.append('\0');
  return out;
}

}  // namespace imaging::codec
