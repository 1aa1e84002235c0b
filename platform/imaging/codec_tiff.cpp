// TIFF through libtiff, on memory buffers. Errors are collected per handle; the pixels of any
// photometric and compression are read through the library's RGBA reader in row bands, but
// 16-bit CMYK, which that reader refuses, and CMYK with alpha, whose alpha it drops, by our own. A strip or tile that does not decode
// fails the read.
#include "platform/imaging/codecs.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

namespace imaging::codec {

namespace {

// The file behind one TIFF handle, with a read and write position kept by the callbacks below. It
// must outlive its handle, since closing can still write through it, so callers declare it before
// the TiffHandle and destruction runs in reverse order.
struct MemFile {
  QByteArray data;
  toff_t pos = 0;
  // First message since the last clear. The pixel readers treat a non-empty value as a failed
  // read, so it has to be cleared before decoding starts.
  std::string error;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t size) {
  auto* m = static_cast<MemFile*>(h);
  // MemSeek may leave the position past the end. Returning 0 here also keeps the unsigned
  // subtraction below from wrapping.
  if (size <= 0 || m->pos >= toff_t(m->data.size())) return 0;
  const toff_t left = toff_t(m->data.size()) - m->pos;
  const toff_t n = toff_t(size) < left ? toff_t(size) : left;
  std::memcpy(buf, m->data.constData() + m->pos, size_t(n));
  m->pos += n;
  return tmsize_t(n);
}

// Grows the buffer to fit the write and refuses to pass 2 GiB, the same limit MemSeek applies.
tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t size) {
  auto* m = static_cast<MemFile*>(h);
  if (size < 0) return -1;
  const toff_t end = m->pos + toff_t(size);
  if (end > toff_t(1) << 31) return -1;
  if (end > toff_t(m->data.size())) m->data.resize(qsizetype(end));
  // The non-const data() detaches the byte array from any copy that shares it, so writing never
  // alters the bytes a caller passed in.
  std::memcpy(m->data.data() + m->pos, buf, size_t(size));
  m->pos = end;
  return size;
}

// The offset type is unsigned, so a negative relative offset arrives as a huge number and the cast
// to int64_t restores its sign. A target past the end is accepted without growing the data; only a
// write does that.
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<MemFile*>(h);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = int64_t(m->pos);
  else if (whence == SEEK_END) base = m->data.size();
  const int64_t target = base + int64_t(off);
  if (target < 0 || target > (int64_t(1) << 31)) return toff_t(-1);
  m->pos = toff_t(target);
  return m->pos;
}

// Nothing to release: the buffer belongs to the function that opened the handle and is used after
// the close.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return toff_t(static_cast<MemFile*>(h)->data.size()); }
// Returning 0 reports that mapping is not available, which leaves the library to use MemRead.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

// Keeps only the first message, cut to 299 characters, since later ones are often consequences of
// it. Returning 1 marks the error as handled, so the library's global handler is not called as
// well.
int OnTiffError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* m = static_cast<MemFile*>(user);
  if (m && m->error.empty()) {
    char buf[300];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    m->error = buf;
    (void)module;
  }
  return 1;
}
// Swallows warnings without recording them, so a file that merely provokes warnings still decodes.
int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closes the handle when the scope ends. Code that closes earlier must set tif to null, as
// EncodeTiff does, or the handle would be closed twice.
struct TiffHandle {
  TIFF* tif = nullptr;
  ~TiffHandle() {
    if (tif) TIFFClose(tif);
  }
};

// Opens a handle over m with its own error and warning handlers, so that messages from different
// handles never mix. Returns null on failure, with any reported reason in m->error.
TIFF* OpenMem(MemFile* m, const char* mode) {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, OnTiffError, m);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, OnTiffWarning, m);
  // Caps a single library allocation at 256 MiB, so a damaged size in a tag cannot demand an
  // enormous block.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(256) << 20);
  TIFF* tif = TIFFClientOpenExt("memory", mode, m, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                                MemMap, MemUnmap, opts);
  // The open call has copied what it needs from the options, so they can go whether or not it
  // succeeded.
  TIFFOpenOptionsFree(opts);
  return tif;
}

}  // namespace

// Counts pages by walking the directory chain and returns 0 for data that does not open. A
// directory that cannot be read ends the count at the pages before it.
int TiffPageCount(const QByteArray& bytes) {
  MemFile m;
  m.data = bytes;
  TiffHandle h;
  h.tif = OpenMem(&m, "rm");
  if (!h.tif) return 0;
  // Opening has already read the first directory, so the count starts at 1. The cap bounds the
  // walk and matches the page limit in DecodeTiff.
  int n = 1;
  while (n < 100000 && TIFFReadDirectory(h.tif)) ++n;
  return n;
}

namespace {

// The sample that holds a CMYK picture's alpha (the first extra sample marked as alpha), or -1.
int CmykAlphaSample(TIFF* tif) {
  uint16_t spp = 1, count = 0;
  uint16_t* kinds = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || !kinds) return -1;
  // Extra samples follow the four inks, so entry i describes sample 4 + i: with six samples and
  // alpha as the second entry, the result is 5. The test against spp keeps the index inside the
  // pixel even when the tag lists too many entries.
  for (uint16_t i = 0; i < count && 4 + i < spp; ++i)
    if (kinds[i] == EXTRASAMPLE_ASSOCALPHA || kinds[i] == EXTRASAMPLE_UNASSALPHA) return 4 + i;
  return -1;
}

bool CmykAlphaAssociated(TIFF* tif) {
  const int s = CmykAlphaSample(tif);
  uint16_t count = 0;
  uint16_t* kinds = nullptr;
  if (s < 0 || !TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || !kinds) return false;
  // Subtracting 4 turns the sample number back into an index into the extra sample list.
  return kinds[s - 4] == EXTRASAMPLE_ASSOCALPHA;
}

// CMYK of 16 bits, which the library's RGBA reader does not take, and CMYK with alpha, whose
// alpha that reader drops: strips or tiles, samples interleaved or in planes, read chunk by
// chunk and turned into RGB the way the library turns 8-bit CMYK (no colour profile):
// red = (1 - cyan) * (1 - black); then composed onto white by its alpha. Associated alpha holds
// inks already multiplied by alpha.
void ReadCmyk(TIFF* tif, MemFile* m, uint32_t w, uint32_t h, uint16_t bps, QImage& out) {
  uint16_t spp = 1, planar = PLANARCONFIG_CONTIG, inkset = INKSET_CMYK, format = SAMPLEFORMAT_UINT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  if (inkset != INKSET_CMYK || spp < 4 || format != SAMPLEFORMAT_UINT)
    Fail("Unsupported TIFF file", "separated colours other than CMYK");
  if (bps != 8 && bps != 16) Fail("Unsupported TIFF file", "CMYK of this sample size");
  const int alphaSample = CmykAlphaSample(tif);
  const bool associated = alphaSample >= 0 && CmykAlphaAssociated(tif);
  const bool separate = planar == PLANARCONFIG_SEPARATE;
  const bool tiled = TIFFIsTiled(tif) != 0;
  uint32_t cw = w, ch = h;
  if (tiled) {
    if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &cw) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &ch))
      Fail("Damaged TIFF file", "the tiles have no size");
  } else {
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &ch);
    // The default for a missing rows-per-strip tag is the largest 32-bit value, meaning one strip
    // for the whole picture, so it is cut to the height.
    if (ch > h) ch = h;
    cw = w;
  }
  // The loops below step by cw and ch, so a zero would keep them from ever advancing. Tiles may be
  // larger than the picture, hence a limit above kMaxSide.
  if (cw == 0 || ch == 0 || cw > uint32_t(kMaxSide) * 2 || ch > uint32_t(kMaxSide) * 2)
    Fail("Damaged TIFF file", "the strips or tiles have no valid size");
  const size_t bytesPer = bps / 8;
  const tmsize_t chunkBytes = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
  // Samples in one row of a chunk, including any tile padding. A plane holds one sample per pixel,
  // interleaved data all of them: a 100-pixel tile with 5 samples of 16 bits has 500 samples, or
  // 1000 bytes, a row.
  const uint64_t rowSamples = uint64_t(cw) * (separate ? 1 : spp);
  if (chunkBytes <= 0 || uint64_t(chunkBytes) > (uint64_t(256) << 20) ||
      uint64_t(chunkBytes) < rowSamples * bytesPer)
    Fail("Damaged TIFF file", "the strips or tiles have no valid size");
  // Planes read: cyan, magenta, yellow, black and the alpha plane when there is one.
  const int planes = separate ? (alphaSample >= 0 ? 5 : 4) : 1;
  const int planeSample[5] = {0, 1, 2, 3, alphaSample};
  std::vector<std::vector<uint8_t>> buf(size_t(planes), std::vector<uint8_t>(size_t(chunkBytes) + 2));
  // The index counts samples, not bytes. The library has already put 16-bit samples in native byte
  // order; memcpy avoids reading them through a misaligned pointer.
  auto sample = [&](const std::vector<uint8_t>& b, size_t at) -> uint32_t {
    if (bytesPer == 1) return b[at];
    uint16_t v;
    std::memcpy(&v, b.data() + 2 * at, 2);
    return v;
  };
  const uint64_t full = bps == 8 ? 255 : 65535;
  // The 64-bit type matters: for 16-bit samples this is close to 2^48, and the products below
  // multiply by a further 255.
  const uint64_t full3 = full * full * full;
  // Ink values and alpha (0..full) to one 8-bit channel composed onto white, rounded.
  auto channel = [&](uint64_t ink, uint64_t k, uint64_t a) -> uint8_t {
    if (a >= full || alphaSample < 0) {
      const uint64_t full2 = full * full;
      // Opaque case, with half the divisor added to round. In 8 bits, ink 55 and black 0 give (200
      // * 255 * 255 + 32512) / 65025 = 200.
      return uint8_t(((full - ink) * (full - k) * 255 + full2 / 2) / full2);
    }
    if (associated) {
      // a * (1 - ink / a) * (1 - k / a) + (1 - a), in units of full.
      if (a == 0) return 255;
      // Ink multiplied by alpha cannot exceed alpha in sound data. Without the two clamps, a
      // larger value would wrap the unsigned subtractions below.
      if (ink > a) ink = a;
      if (k > a) k = a;
      // In 8 bits, alpha 128, ink 64 and black 0 give num = 64 * 128 + 127 * 128 = 24448 and den =
      // 32640, so the channel is 191.
      const uint64_t num = (a - ink) * (a - k) + (full - a) * a, den = a * full;
      return uint8_t((num * 255 + den / 2) / den);
    }
    // Unassociated alpha weighs the full-strength colour against white. In 8 bits, full ink at
    // alpha 128 leaves only the white share, 127.
    const uint64_t num = a * (full - ink) * (full - k) + (full - a) * full * full;
    return uint8_t((num * 255 + full3 / 2) / full3);
  };
  for (uint32_t y0 = 0; y0 < h; y0 += ch) {
    // The last row of chunks may reach below the picture, and cols does the same at the right
    // edge. Only the visible part is converted.
    const uint32_t rows = h - y0 < ch ? h - y0 : ch;
    for (uint32_t x0 = 0; x0 < w; x0 += cw) {
      const uint32_t cols = w - x0 < cw ? w - x0 : cw;
      for (int p = 0; p < planes; ++p) {
        const uint16_t plane = uint16_t(separate ? planeSample[p] : 0);
        const tmsize_t got =
            tiled ? TIFFReadEncodedTile(tif, TIFFComputeTile(tif, x0, y0, 0, plane),
                                        buf[size_t(p)].data(), chunkBytes)
                  : TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, plane),
                                         buf[size_t(p)].data(), chunkBytes);
        if (got < 0 || !m->error.empty())
          Fail("Damaged TIFF file", m->error.empty() ? "cannot read the pixels" : m->error.c_str());
        // Only the visible rows are required, because the last strip of a picture may hold fewer
        // than ch rows.
        if (uint64_t(got) < rowSamples * bytesPer * rows)
          Fail("Damaged TIFF file", "the pixels end early");
      }
      for (uint32_t r = 0; r < rows; ++r) {
        uint8_t* o = out.scanLine(int(y0 + r)) + size_t(x0) * 3;
        for (uint32_t x = 0; x < cols; ++x) {
          uint32_t c, mm, yy, k, a = uint32_t(full);
          if (separate) {
            // Rows in the buffer are cw pixels apart even when fewer are visible: in a 64-pixel
            // tile, row 2 starts at 128 although only 10 columns may be used.
            const size_t at = size_t(r) * cw + x;
            c = sample(buf[0], at); mm = sample(buf[1], at); yy = sample(buf[2], at);
            k = sample(buf[3], at);
            if (alphaSample >= 0) a = sample(buf[4], at);
          } else {
            const size_t at = (size_t(r) * cw + x) * spp;
            c = sample(buf[0], at); mm = sample(buf[0], at + 1); yy = sample(buf[0], at + 2);
            k = sample(buf[0], at + 3);
            if (alphaSample >= 0) a = sample(buf[0], at + size_t(alphaSample));
          }
          // The output is blue, green, red, and each ink absorbs its complement: yellow sets blue,
          // magenta green and cyan red.
          o[3 * x] = channel(yy, k, a);
          o[3 * x + 1] = channel(mm, k, a);
          o[3 * x + 2] = channel(c, k, a);
        }
      }
    }
  }
}

void ReadRgba(TIFF* tif, MemFile* m, uint32_t w, uint32_t hgt, QImage& out) {
  char emsg[1024] = "";
  if (!TIFFRGBAImageOK(tif, emsg)) Fail("Unsupported TIFF file", emsg);
  TIFFRGBAImage img;
  std::memset(&img, 0, sizeof img);
  // Stop at the first strip or tile that does not decode: a damaged strip must not be shown
  // as blank or stale rows.
  if (!TIFFRGBAImageBegin(&img, tif, 1, emsg)) Fail("Unsupported TIFF file", emsg);
  // Created only after a successful begin, so the library's state is released exactly once however
  // the function is left.
  struct ImgGuard {
    TIFFRGBAImage* i;
    ~ImgGuard() { TIFFRGBAImageEnd(i); }
  } ig{&img};
  // Has to be set before the first get call, so that row 0 of each band is its top row.
  img.req_orientation = ORIENTATION_TOPLEFT;
  // The colour the reader gives is multiplied by alpha already when the file's alpha is
  // associated, and also when it is unassociated in RGB, which the reader multiplies itself;
  // grey with unassociated alpha comes as stored.
  const bool premultiplied = img.alpha == EXTRASAMPLE_ASSOCALPHA ||
                             (img.alpha == EXTRASAMPLE_UNASSALPHA && img.photometric == PHOTOMETRIC_RGB);
  const uint32_t band = 64;
  std::vector<uint32_t> buf(size_t(w) * band);
  // Messages from the checks and setup above must not count as damage to the pixels.
  m->error.clear();
  for (uint32_t y = 0; y < hgt; y += band) {
    const uint32_t rows = hgt - y < band ? hgt - y : band;
    // Each call decodes from this picture row into the start of the buffer. A height of 150 is
    // read as bands of 64, 64 and 22 rows.
    img.row_offset = int(y);
    img.col_offset = 0;
    // The decoders report some damage only as an error message, so a message fails the read too.
    if (!TIFFRGBAImageGet(&img, buf.data(), w, rows) || !m->error.empty())
      Fail("Damaged TIFF file", m->error.empty() ? "cannot read the pixels" : m->error.c_str());
    for (uint32_t r = 0; r < rows; ++r) {
      const uint32_t* s = buf.data() + size_t(r) * w;
      uint8_t* o = out.scanLine(int(y + r));
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t p = s[x];
        const unsigned a = TIFFGetA(p);
        unsigned rr = TIFFGetR(p), gg = TIFFGetG(p), bb = TIFFGetB(p);
        if (a != 255) {
          const unsigned inv = 255 - a;
          if (premultiplied) {
            // The colour already carries its alpha, so only the white share is added: 64 at alpha
            // 128 becomes 64 + 127 = 191. The clamp handles colour values larger than their alpha,
            // which would overflow a byte.
            rr += inv; gg += inv; bb += inv;
            if (rr > 255) rr = 255;
            if (gg > 255) gg = 255;
            if (bb > 255) bb = 255;
          } else {
            // Here the colour still has to be weighted by alpha, with 127 added to round: 64 at
            // alpha 128 becomes (8192 + 32385 + 127) / 255 = 159.
            rr = (rr * a + 255 * inv + 127) / 255;
            gg = (gg * a + 255 * inv + 127) / 255;
            bb = (bb * a + 255 * inv + 127) / 255;
          }
        }
        o[3 * x] = uint8_t(bb);
        o[3 * x + 1] = uint8_t(gg);
        o[3 * x + 2] = uint8_t(rr);
      }
    }
  }
}

}  // namespace

// Decodes one page, counted from 0, to 24-bit BGR. The directory is selected first because every
// later tag and pixel read applies to the current one.
Decoded DecodeTiff(const QByteArray& bytes, int page) {
  MemFile m;
  m.data = bytes;
  TiffHandle h;
  h.tif = OpenMem(&m, "rm");
  if (!h.tif) Fail("Damaged TIFF file", m.error.c_str());
  // Checked before the cast to tdir_t, which could otherwise turn a bad number into a valid page.
  if (page < 0 || page >= 100000) Fail("The TIFF file has no such page");
  if (page > 0 && !TIFFSetDirectory(h.tif, tdir_t(page))) Fail("The TIFF file has no such page");
  uint32_t w = 0, hgt = 0;
  if (!TIFFGetField(h.tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(h.tif, TIFFTAG_IMAGELENGTH, &hgt))
    Fail("Damaged TIFF file", "the picture has no size");
  // Must come before NewBgr, so that the size claimed by the file is checked before memory is
  // taken for it.
  CheckSize(w, hgt);
  uint16_t photometric = 0, bps = 1;
  const bool hasPhotometric = TIFFGetField(h.tif, TIFFTAG_PHOTOMETRIC, &photometric) != 0;
  TIFFGetFieldDefaulted(h.tif, TIFFTAG_BITSPERSAMPLE, &bps);
  Decoded d;
  d.image = NewBgr(w, hgt);
  // Complaints made while opening or reading tags are dropped here; from now on any message fails
  // the read.
  m.error.clear();
  // 8-bit CMYK without alpha goes to ReadRgba, as do separated pictures of other sample sizes.
  if (hasPhotometric && photometric == PHOTOMETRIC_SEPARATED &&
      (bps == 16 || (bps == 8 && CmykAlphaSample(h.tif) >= 0)))
    ReadCmyk(h.tif, &m, w, hgt, bps, d.image);
  else
    ReadRgba(h.tif, &m, w, hgt, d.image);
  float xr = 0, yr = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(h.tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  // Both values must be present and within range, otherwise the resolution fields of the result
  // keep their initial values.
  if (TIFFGetField(h.tif, TIFFTAG_XRESOLUTION, &xr) && TIFFGetField(h.tif, TIFFTAG_YRESOLUTION, &yr) &&
      xr > 0 && yr > 0 && xr < 1e6f && yr < 1e6f) {
    // Dots per centimetre times 2.54 gives dots per inch: 118.11 becomes about 300. With no unit
    // the two numbers express only an aspect ratio, so they are not used.
    const double f = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    if (unit != RESUNIT_NONE) {
      d.xdpi = xr * f;
      d.ydpi = yr * f;
    }
  }
  return d;
}

namespace {

constexpr uint64_t kStripBytes = 64 * 1024;

uint16_t CompressionTag(TiffCompression c) {
  switch (c) {
    case TiffCompression::None: return COMPRESSION_NONE;
    case TiffCompression::Lzw: return COMPRESSION_LZW;
    case TiffCompression::PackBits: return COMPRESSION_PACKBITS;
    case TiffCompression::Deflate: return COMPRESSION_ADOBE_DEFLATE;
    case TiffCompression::Jpeg: return COMPRESSION_JPEG;
    case TiffCompression::CcittG3: return COMPRESSION_CCITTFAX3;
    case TiffCompression::CcittG4: return COMPRESSION_CCITTFAX4;
  }
  return COMPRESSION_LZW;
}

// Writes one page into the handle's current directory and closes that directory. Expects a
// non-null BGR888 image, which EncodeTiff checks first. Returns false as soon as a row or the
// directory cannot be written.
bool WritePage(TIFF* tif, const TiffPage& page, TiffCompression c, int index, int count) {
  const QImage& img = *page.image;
  const uint32_t w = uint32_t(img.width()), h = uint32_t(img.height());
  const bool bilevel = c == TiffCompression::CcittG3 || c == TiffCompression::CcittG4;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Set before the fax, JPEG and predictor tags below, because the library knows those only once
  // their codec is chosen.
  TIFFSetField(tif, TIFFTAG_COMPRESSION, CompressionTag(c));
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  // Appending passes a count of 0, so appended pages get no page number, and neither does a file
  // with a single page.
  if (count > 1) {
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(index), uint16_t(count));
  }
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(page.xdpi > 0 ? page.xdpi : 96.0));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(page.ydpi > 0 ? page.ydpi : 96.0));
  if (bilevel) {
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    // A 0 bit is white, so a cleared row is blank paper and only dark pixels need setting.
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    if (c == TiffCompression::CcittG3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    std::vector<uint8_t> row((w + 7) / 8);
    for (uint32_t y = 0; y < h; ++y) {
      // The buffer is reused and pixels are only ORed in, so without this, ink from the previous
      // row would remain.
      std::fill(row.begin(), row.end(), 0);
      const uint8_t* s = img.constScanLine(int(y));
      for (uint32_t x = 0; x < w; ++x) {
        // The bytes are blue, green, red and the weights add up to 256, so the shift keeps luma
        // within 0 to 255. Pure red gives 76 and prints black; pure green gives 149 and stays
        // white.
        const unsigned luma = (s[3 * x] * 29u + s[3 * x + 1] * 150u + s[3 * x + 2] * 77u) >> 8;
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        if (luma < 128) row[x >> 3] |= uint8_t(0x80 >> (x & 7));  // black ink
      }
      if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) return false;
    }
  } else {
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    if (c == TiffCompression::Jpeg) {
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
      TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
      // Rows are handed over as RGB and the library converts them to the YCbCr that is stored.
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
      // With the default halved chroma, JPEG works in blocks 16 rows high, so strips must be a
      // multiple of that.
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    } else {
      TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
      // Strips of about 64 KB (a row each when a row is larger): few strips for the reader
      // to seek and small ones to hold.
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(std::max<uint64_t>(1, kStripBytes / (uint64_t(w) * 3))));
      if (c == TiffCompression::Lzw || c == TiffCompression::Deflate)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    std::vector<uint8_t> row(size_t(w) * 3);
    for (uint32_t y = 0; y < h; ++y) {
      const uint8_t* s = img.constScanLine(int(y));
      for (uint32_t x = 0; x < w; ++x) {
        // The image holds blue first and TIFF expects red first, so the outer bytes swap.
        row[3 * x] = s[3 * x + 2];
        row[3 * x + 1] = s[3 * x + 1];
        row[3 * x + 2] = s[3 * x];
      }
      if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) return false;
    }
  }
  // Also leaves a fresh directory behind, so the next page starts without this page's tags.
  return TIFFWriteDirectory(tif) != 0;
}

}  // namespace

// Builds a new file from the pages, or adds them after those in appendTo when that is not empty,
// and returns the complete bytes.
QByteArray EncodeTiff(const std::vector<TiffPage>& pages, TiffCompression compression,
                      const QByteArray& appendTo) {
  MemFile m;
  m.data = appendTo;
  const bool append = !appendTo.isEmpty();
  int existing = 0;
  if (append) {
    // Confirms that the existing bytes open as a TIFF before anything is added to them.
    existing = TiffPageCount(appendTo);
    if (existing <= 0) Fail("The file to append to is not a readable TIFF file");
  }
  TiffHandle h;
  h.tif = OpenMem(&m, append ? "a" : "w");
  if (!h.tif) Fail("Cannot write the TIFF file", m.error.c_str());
  const int count = int(pages.size());
  for (int i = 0; i < count; ++i) {
    const TiffPage& p = pages[size_t(i)];
    if (!p.image || p.image->isNull() || p.image->format() != QImage::Format_BGR888)
      Fail("Cannot write the TIFF file", "a page holds no 24-bit picture");
    if (!WritePage(h.tif, p, compression, existing + i, append ? 0 : count))
      Fail("Cannot write the TIFF file", m.error.c_str());
  }
  // Closing flushes what is still pending into m.data, so it must happen before the return copies
  // the data. The destructor would run too late, and the null keeps it from closing again.
  TIFFClose(h.tif);
  h.tif = nullptr;
  return m.data;
}

}  // namespace imaging::codec
