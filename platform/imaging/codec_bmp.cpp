// Windows bitmaps and icons: our own reader (1, 4, 8, 16, 24 and 32 bits, RLE 4 and 8, bit
// fields, bottom-up and top-down) and a 24-bit writer. Every count read from the file is
// checked against the bytes that are there before it is used.
#include "platform/imaging/codecs.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace imaging::codec {

namespace {

struct Mask {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  void Set(uint32_t m) {
    mask = m;
    shift = 0;
    bits = 0;
    if (!m) return;
    while (!(m & 1)) { m >>= 1; ++shift; }
    while (m & 1) { m >>= 1; ++bits; }
  }
  uint8_t Get(uint32_t v) const {
    if (!bits) return 0;
    const uint32_t x = (v & mask) >> shift;
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    return uint8_t((uint64_t(x) * 255 + max / 2) / max);
  }
};

// "Damaged icon file: ...": the message names the format the DIB was found in.
[[noreturn]] void FailAs(const char* state, const char* what, const char* detail) {
  const std::string head = std::string(state) + " " + what + " file";
  Fail(head.c_str(), detail);
}

// What the header of a DIB declares, checked against the bytes that are there: the picture's
// size and bits, its colours and where its rows are.
struct DibLayout {
  int64_t w = 0, h = 0;
  unsigned bpp = 0;
  bool topDown = false, rle8 = false, rle4 = false;
  Mask mr, mg, mb, ma;
  uint8_t pal[256][3] = {};
  size_t palCount = 0;
  const uint8_t* px = nullptr;  // the bits
  size_t avail = 0;             // bytes from px to the end of the data
  int64_t stride = 0;           // of an uncompressed row
  double xdpi = 0, ydpi = 0;
};

DibLayout ReadDibLayout(const uint8_t* data, size_t size, bool iconMask, size_t bitsOffset,
                        const char* what) {
  if (size < 12) FailAs("Damaged", what, "the header is missing");
  const uint32_t hsize = Le32(data);
  if (hsize < 12 || hsize > size || (hsize > 12 && hsize < 16) || hsize > 4096)
    FailAs("Damaged", what, "the header size is invalid");
  DibLayout L;
  unsigned compression = 0;
  uint32_t clrUsed = 0, xppm = 0, yppm = 0;
  size_t entry = 4;
  if (hsize == 12) {
    L.w = Le16(data + 4);
    L.h = int16_t(Le16(data + 6));
    L.bpp = Le16(data + 10);
    entry = 3;
  } else {
    L.w = int32_t(Le32(data + 4));
    L.h = int32_t(Le32(data + 8));
    L.bpp = Le16(data + 14);
    if (hsize >= 20) compression = Le32(data + 16);
    if (hsize >= 32) {
      xppm = Le32(data + 24);
      yppm = Le32(data + 28);
    }
    if (hsize >= 36) clrUsed = Le32(data + 32);
    if (hsize == 64 && (compression == 3 || compression == 4))
      FailAs("Unsupported", what, "OS/2 compression");
  }
  L.topDown = L.h < 0;
  if (L.topDown) L.h = -L.h;
  if (iconMask) L.h /= 2;
  CheckSize(L.w, L.h);
  const unsigned bpp = L.bpp;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    FailAs("Unsupported", what, "unknown bit depth");
  L.rle8 = compression == 1;
  L.rle4 = compression == 2;
  const bool bitfields = compression == 3 || compression == 6;
  if (compression > 3 && compression != 6) FailAs("Unsupported", what, "unknown compression");
  if ((L.rle8 && bpp != 8) || (L.rle4 && bpp != 4) || (bitfields && bpp != 16 && bpp != 32))
    FailAs("Damaged", what, "compression does not match the bit depth");
  if ((L.rle8 || L.rle4) && L.topDown) FailAs("Damaged", what, "compressed rows cannot be top-down");

  size_t palOffset = hsize;
  if (bitfields) {
    size_t maskBytes = compression == 6 ? 16 : 12;
    const uint8_t* m;
    if (hsize >= 52) {
      m = data + 40;
      maskBytes = hsize >= 56 ? 16 : 12;  // the masks the header holds
    } else {
      if (size - hsize < maskBytes) FailAs("Damaged", what, "the file ends early");
      m = data + hsize;
      palOffset += maskBytes;
    }
    L.mr.Set(Le32(m));
    L.mg.Set(Le32(m + 4));
    L.mb.Set(Le32(m + 8));
    if (maskBytes == 16) L.ma.Set(Le32(m + 12));
  } else if (bpp == 16) {
    L.mr.Set(0x7C00); L.mg.Set(0x03E0); L.mb.Set(0x001F);
  } else if (bpp == 32) {
    L.mr.Set(0xFF0000); L.mg.Set(0xFF00); L.mb.Set(0xFF);
    if (iconMask) L.ma.Set(0xFF000000u);
  }
  // Palette.
  if (bpp <= 8) {
    L.palCount = clrUsed ? clrUsed : (size_t(1) << bpp);
    if (L.palCount > 256) L.palCount = 256;
    if (palOffset > size || (size - palOffset) / entry < L.palCount) {
      L.palCount = palOffset > size ? 0 : (size - palOffset) / entry;
    }
    for (size_t i = 0; i < L.palCount; ++i) {
      const uint8_t* e = data + palOffset + i * entry;
      L.pal[i][0] = e[0];
      L.pal[i][1] = e[1];
      L.pal[i][2] = e[2];
    }
  } else if (clrUsed && clrUsed < 65536) {
    L.palCount = clrUsed;  // optional table before true-colour bits
  }
  const size_t bits = bitsOffset ? bitsOffset : palOffset + L.palCount * entry;
  if (bits > size) FailAs("Damaged", what, "the pixel data is missing");
  L.px = data + bits;
  L.avail = size - bits;
  L.stride = ((L.w * bpp + 31) / 32) * 4;
  if (!L.rle8 && !L.rle4 && uint64_t(L.stride) * uint64_t(L.h) > L.avail)
    FailAs("Damaged", what, "the file ends early");
  if (xppm > 0 && yppm > 0 && xppm < 4000000 && yppm < 4000000) {
    L.xdpi = xppm * 0.0254;
    L.ydpi = yppm * 0.0254;
  }
  return L;
}

// Pixel x of a 24-bit row in colour i of the palette (colour 0 for an index the palette lacks).
inline void SetPal(const DibLayout& L, uint8_t* o, int64_t x, unsigned i) {
  if (i >= L.palCount && L.bpp <= 8) i = 0;
  o[3 * x] = L.pal[i][0];
  o[3 * x + 1] = L.pal[i][1];
  o[3 * x + 2] = L.pal[i][2];
}

// The rows of the picture in the order they are stored (bottom-up unless topDown): Begin(r)
// gives the 24-bit row to fill for stored row r, End(r) takes it once it is filled. Every row
// is begun and ended once, in order.
template <class Begin, class End>
void DecodeRleRows(const DibLayout& L, const char* what, Begin begin, End end) {
  const uint8_t* p = L.px;
  const size_t n = L.avail;
  const int64_t w = L.w, h = L.h;
  const bool rle4 = L.rle4;
  int64_t x = 0, y = 0;
  uint8_t* row = nullptr;
  // Pixels a run or a move does not reach show colour 0.
  auto open = [&] {
    row = begin(y);
    for (int64_t i = 0; i < w; ++i) SetPal(L, row, i, 0);
  };
  auto down = [&](int64_t rows) {
    for (int64_t k = 0; k < rows && y < h; ++k) {
      end(y);
      if (++y < h) open();
    }
  };
  open();
  size_t i = 0;
  while (i + 1 < n) {
    const uint8_t a = p[i], b = p[i + 1];
    i += 2;
    if (a > 0) {
      const int64_t stop = std::min<int64_t>(x + a, w);
      for (int64_t k = 0; x + k < stop; ++k)
        SetPal(L, row, x + k, rle4 ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b);
      x += a;
      continue;
    }
    if (b == 0) {  // end of line
      x = 0;
      down(1);
    } else if (b == 1) {  // end of bitmap
      down(h - y);
      return;
    } else if (b == 2) {  // delta
      if (i + 1 >= n) FailAs("Damaged", what, "the file ends early");
      x += p[i];
      down(p[i + 1]);
      i += 2;
    } else {  // absolute run of b pixels
      const size_t bytes = rle4 ? (size_t(b) + 1) / 2 : size_t(b);
      if (bytes > n - i) FailAs("Damaged", what, "the file ends early");
      const int64_t stop = std::min<int64_t>(x + b, w);
      for (int64_t k = 0; x + k < stop; ++k)
        SetPal(L, row, x + k,
               rle4 ? ((k & 1) ? (p[i + size_t(k / 2)] & 0x0F) : (p[i + size_t(k / 2)] >> 4))
                    : p[i + size_t(k)]);
      x += b;
      i += (bytes + 1) & ~size_t(1);  // runs are word aligned
    }
    if (y >= h) return;
  }
  // The data ran out without the end-of-bitmap mark: rows that were never written would show
  // as colour 0, so a file that ends before its last row is finished is damaged.
  if (y < h - 1 || (y == h - 1 && x < w)) FailAs("Damaged", what, "the file ends early");
  down(1);
}

template <class Begin, class End>
void DecodeDibRows(const DibLayout& L, bool anyAlpha, const char* what, Begin begin, End end) {
  if (L.rle8 || L.rle4) {
    DecodeRleRows(L, what, begin, end);
    return;
  }
  const int64_t w = L.w;
  for (int64_t r = 0; r < L.h; ++r) {
    const uint8_t* s = L.px + size_t(r * L.stride);
    uint8_t* o = begin(r);
    switch (L.bpp) {
      case 1:
        for (int64_t x = 0; x < w; ++x) SetPal(L, o, x, (s[x >> 3] >> (7 - (x & 7))) & 1);
        break;
      case 4:
        for (int64_t x = 0; x < w; ++x) SetPal(L, o, x, (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4));
        break;
      case 8:
        for (int64_t x = 0; x < w; ++x) SetPal(L, o, x, s[x]);
        break;
      case 24:
        std::memcpy(o, s, size_t(w * 3));
        break;
      case 16:
      case 32:
        for (int64_t x = 0; x < w; ++x) {
          const uint32_t v = L.bpp == 16 ? Le16(s + 2 * x) : Le32(s + 4 * x);
          uint8_t b = L.mb.Get(v), g = L.mg.Get(v), rr = L.mr.Get(v);
          if (anyAlpha) {
            const unsigned a = L.ma.Get(v);
            if (a != 255) {
              const unsigned inv = 255 - a;
              b = uint8_t((b * a + 255 * inv + 127) / 255);
              g = uint8_t((g * a + 255 * inv + 127) / 255);
              rr = uint8_t((rr * a + 255 * inv + 127) / 255);
            }
          }
          o[3 * x] = b;
          o[3 * x + 1] = g;
          o[3 * x + 2] = rr;
        }
        break;
    }
    end(r);
  }
}

// The DIB of a bitmap file: the offset of its bits when the file header gives a usable one.
DibLayout BmpLayout(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  const size_t n = size_t(bytes.size());
  if (n < 14 + 12 || p[0] != 'B' || p[1] != 'M') Fail("Damaged BMP file", "the header is missing");
  const uint32_t off = Le32(p + 10);
  size_t bitsOffset = 0;
  if (off >= 14 + 12 && off < n) bitsOffset = off - 14;
  return ReadDibLayout(p + 14, n - 14, false, bitsOffset, "BMP");
}

Decoded DecodeLayout(const DibLayout& L, bool iconMask, const char* what) {
  const int64_t w = L.w, h = L.h;
  Decoded d;
  d.image = NewBgr(w, h);
  d.xdpi = L.xdpi;
  d.ydpi = L.ydpi;
  // Icons of 32 bits use their alpha channel unless it is empty (then the AND mask rules).
  bool anyAlpha = false;
  if (iconMask && L.ma.bits) {
    for (int64_t r = 0; r < h && !anyAlpha; ++r) {
      const uint8_t* s = L.px + size_t(r * L.stride);
      for (int64_t x = 0; x < w; ++x)
        if (L.ma.Get(L.bpp == 16 ? Le16(s + 2 * x) : Le32(s + 4 * x))) { anyAlpha = true; break; }
    }
  }
  DecodeDibRows(
      L, anyAlpha, what,
      [&](int64_t r) { return d.image.scanLine(int(L.topDown ? r : h - 1 - r)); }, [](int64_t) {});
  if (iconMask && !L.rle8 && !L.rle4 && !(L.bpp == 32 && anyAlpha)) {
    // The AND mask follows the colour rows: set bits are see-through, shown white.
    const int64_t mstride = ((w + 31) / 32) * 4;
    const size_t off = size_t(L.stride * h);
    if (uint64_t(mstride) * uint64_t(h) <= L.avail - off) {
      for (int64_t r = 0; r < h; ++r) {
        const uint8_t* s = L.px + off + size_t(r * mstride);
        uint8_t* o = d.image.scanLine(int(h - 1 - r));
        for (int64_t x = 0; x < w; ++x)
          if ((s[x >> 3] >> (7 - (x & 7))) & 1) std::memset(o + 3 * x, 255, 3);
      }
    }
  }
  return d;
}

}  // namespace

Decoded DecodeDib(const uint8_t* data, size_t size, bool iconMask, size_t bitsOffset,
                  const char* what) {
  return DecodeLayout(ReadDibLayout(data, size, iconMask, bitsOffset, what), iconMask, what);
}

Decoded DecodeBmp(const QByteArray& bytes) {
  return DecodeLayout(BmpLayout(bytes), false, "BMP");
}

QImage DecodeBmpReduced(const QByteArray& bytes, int factor, const std::function<bool()>& cancelled) {
  const DibLayout L = BmpLayout(bytes);
  RowReducer reducer(int(L.w), int(L.h), factor, !L.topDown);
  std::vector<uint8_t> row(size_t(L.w) * 3);
  DecodeDibRows(
      L, false, "BMP", [&](int64_t) { return row.data(); },
      [&](int64_t) {
        reducer.AddRow(row.data());
        if (cancelled && cancelled()) Fail("Cannot read the BMP file", "cancelled");
      });
  return reducer.Take();
}

QByteArray EncodeDib24(const QImage& image, double xdpi, double ydpi) {
  const int w = image.width(), h = image.height();
  const int stride = ((w * 3) + 3) & ~3;
  QByteArray out;
  out.reserve(40 + qsizetype(stride) * h);
  auto ppm = [](double dpi) { return uint32_t((dpi > 0 ? dpi : 96.0) / 0.0254 + 0.5); };
  Put32(out, 40);
  Put32(out, uint32_t(w));
  Put32(out, uint32_t(h));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, uint32_t(stride) * uint32_t(h));
  Put32(out, ppm(xdpi));
  Put32(out, ppm(ydpi));
  Put32(out, 0);
  Put32(out, 0);
  const qsizetype start = out.size();
  out.resize(start + qsizetype(stride) * h);
  char* dst = out.data() + start;
  for (int y = 0; y < h; ++y) {
    char* row = dst + qsizetype(stride) * (h - 1 - y);
    std::memcpy(row, image.constScanLine(y), size_t(w) * 3);
    std::memset(row + size_t(w) * 3, 0, size_t(stride - w * 3));
  }
  return out;
}

QByteArray EncodeBmp(const QImage& image, double xdpi, double ydpi) {
  if (image.isNull() || image.format() != QImage::Format_BGR888)
    throw EImageError("There is no 24-bit picture to save");
  const QByteArray dib = EncodeDib24(image, xdpi, ydpi);
  if (dib.size() > 0x7FFFFFF0) throw EImageError("The picture is too large for a BMP file");
  QByteArray out;
  out.reserve(14 + dib.size());
  out.append("BM");
  Put32(out, uint32_t(14 + dib.size()));
  Put32(out, 0);
  Put32(out, 14 + 40);
  out.append(dib);
  return out;
}

Decoded DecodeIco(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  const size_t n = size_t(bytes.size());
  if (n < 6) Fail("Damaged icon file", "the header is missing");
  const unsigned count = Le16(p + 4);
  if (count == 0 || 6 + size_t(count) * 16 > n) Fail("Damaged icon file", "the directory is missing");
  // The largest image, then the deepest colour.
  int best = -1;
  int64_t bestArea = -1;
  unsigned bestBpp = 0;
  for (unsigned i = 0; i < count; ++i) {
    const uint8_t* e = p + 6 + i * 16;
    const int64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    const unsigned bpp = Le16(e + 6);
    const uint32_t size = Le32(e + 8), off = Le32(e + 12);
    if (off >= n || size == 0) continue;
    (void)size;
    if (w * h > bestArea || (w * h == bestArea && bpp > bestBpp)) {
      best = int(i);
      bestArea = w * h;
      bestBpp = bpp;
    }
  }
  if (best < 0) Fail("Damaged icon file", "no image lies inside the file");
  const uint8_t* e = p + 6 + best * 16;
  const uint32_t off = Le32(e + 12);
  size_t size = Le32(e + 8);
  if (size > n - off) size = n - off;
  if (size >= 8 && std::memcmp(p + off, "\x89PNG\r\n\x1A\n", 8) == 0)
    return DecodePng(QByteArray(reinterpret_cast<const char*>(p + off), qsizetype(size)), "icon");
  return DecodeDib(p + off, size, true, 0, "icon");
}

}  // namespace imaging::codec
