// PDF pages (poppler) and metafiles (libwmf, libemf2svg through SVG), rasterised at 96 dots per
// inch; PDF and EMF writers that hold the picture.
#include "platform/imaging/codecs.h"

#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include <zlib.h>

#include <poppler-qt6.h>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace imaging::codec {

namespace {

constexpr double kRasterDpi = 96.0;

QImage RenderSvg(const QByteArray& svg, int64_t w, int64_t h, const char* what) {
  CheckSize(w, h);
  QSvgRenderer renderer;
  if (!renderer.load(svg) || !renderer.isValid()) Fail(what, "the drawing cannot be read");
  QImage canvas(int(w), int(h), QImage::Format_RGB32);
  if (canvas.isNull()) Fail(what, "out of memory");
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, double(w), double(h)));
  }
  QImage out = canvas.convertToFormat(QImage::Format_BGR888);
  if (out.isNull()) Fail(what, "out of memory");
  return out;
}

void QuietPoppler(const QString&, const QVariant&) {}

}  // namespace

// ---------------------------------------------------------------- PDF

Decoded DecodePdf(const QByteArray& bytes) {
  Poppler::setDebugErrorFunction(QuietPoppler, QVariant());
  std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(bytes);
  if (!doc) Fail("Damaged PDF file", "the document cannot be opened");
  if (doc->isLocked()) Fail("Unsupported PDF file", "the document is protected by a password");
  if (doc->numPages() < 1) Fail("Damaged PDF file", "the document has no page");
  std::unique_ptr<Poppler::Page> page = doc->page(0);
  if (!page) Fail("Damaged PDF file", "the first page cannot be read");
  const QSizeF pts = page->pageSizeF();
  if (!(pts.width() > 0) || !(pts.height() > 0) || !std::isfinite(pts.width()) ||
      !std::isfinite(pts.height()))
    Fail("Damaged PDF file", "the page has no size");
  const double side = std::max(pts.width(), pts.height()) / 72.0 * kRasterDpi + 2;
  CheckSize(int64_t(std::ceil(side)), int64_t(std::ceil(side)));
  doc->setRenderHint(Poppler::Document::Antialiasing, true);
  doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
  doc->setPaperColor(Qt::white);
  const QImage img = page->renderToImage(kRasterDpi, kRasterDpi);
  if (img.isNull()) Fail("Damaged PDF file", "the page cannot be drawn");
  Decoded d;
  QImage flat(img.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    QPainter p(&flat);
    p.drawImage(0, 0, img);
  }
  d.image = flat.convertToFormat(QImage::Format_BGR888);
  if (d.image.isNull()) Fail("Cannot read the PDF file", "out of memory");
  d.xdpi = d.ydpi = kRasterDpi;
  return d;
}

namespace {

// A PDF number without exponent, with as many decimals as it needs (up to 6).
QByteArray PdfNumber(double v) {
  QByteArray n = QByteArray::number(v, 'f', 6);
  if (n.contains('.')) {
    while (n.endsWith('0')) n.chop(1);
    if (n.endsWith('.')) n.chop(1);
  }
  return n == "-0" ? QByteArray("0") : n;
}

}  // namespace

// One page the size of the picture at its resolution (in points, not rounded to whole points),
// holding the picture as an RGB image compressed without loss: rows with the PNG Up predictor,
// deflated.
QByteArray EncodePdf(const QImage& image, double xdpi, double ydpi) {
  if (image.isNull() || image.format() != QImage::Format_BGR888)
    throw EImageError("There is no 24-bit picture to save");
  if (!(xdpi > 0) || !std::isfinite(xdpi)) xdpi = 96;
  if (!(ydpi > 0) || !std::isfinite(ydpi)) ydpi = 96;
  const int w = image.width(), h = image.height();
  const QByteArray pw = PdfNumber(w * 72.0 / xdpi), ph = PdfNumber(h * 72.0 / ydpi);

  QByteArray pixels;
  {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK)
      throw EImageError("Cannot write the PDF file: out of memory");
    struct ZGuard {
      z_stream* z;
      ~ZGuard() { deflateEnd(z); }
    } zg{&zs};
    const size_t rowBytes = size_t(w) * 3 + 1;
    std::vector<uint8_t> row(rowBytes), prev(rowBytes - 1, 0), cur(rowBytes - 1);
    std::vector<uint8_t> chunk(size_t(1) << 18);
    for (int y = 0; y <= h; ++y) {
      const bool last = y == h;
      if (!last) {
        const uint8_t* s = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
          cur[3 * size_t(x)] = s[3 * x + 2];
          cur[3 * size_t(x) + 1] = s[3 * x + 1];
          cur[3 * size_t(x) + 2] = s[3 * x];
        }
        row[0] = 2;  // Up
        for (size_t i = 0; i < cur.size(); ++i) row[i + 1] = uint8_t(cur[i] - prev[i]);
        std::swap(cur, prev);
        zs.next_in = row.data();
        zs.avail_in = uInt(row.size());
      } else {
        zs.next_in = nullptr;
        zs.avail_in = 0;
      }
      int rc;
      do {
        zs.next_out = chunk.data();
        zs.avail_out = uInt(chunk.size());
        rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
        if (rc == Z_STREAM_ERROR) throw EImageError("Cannot write the PDF file: compression failed");
        pixels.append(reinterpret_cast<const char*>(chunk.data()),
                      qsizetype(chunk.size() - zs.avail_out));
      } while (zs.avail_out == 0 || (last && rc != Z_STREAM_END));
    }
  }

  QByteArray out;
  out.reserve(pixels.size() + 1024);
  std::vector<qsizetype> offsets;
  auto object = [&](const QByteArray& body) {
    offsets.push_back(out.size());
    out.append(QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n");
    out.append(body);
    out.append("\nendobj\n");
  };
  out.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + pw + " " + ph +
         "] /Resources << /XObject << /Im0 4 0 R >> /ProcSet [/PDF /ImageC] >>"
         " /Contents 5 0 R >>");
  {
    QByteArray body = "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(w) +
                      " /Height " + QByteArray::number(h) +
                      " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"
                      " /DecodeParms << /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns " +
                      QByteArray::number(w) + " >> /Length " + QByteArray::number(pixels.size()) +
                      " >>\nstream\n";
    offsets.push_back(out.size());
    out.append(QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n");
    out.append(body);
    out.append(pixels);
    out.append("\nendstream\nendobj\n");
    pixels = QByteArray();
  }
  {
    const QByteArray draw = "q " + pw + " 0 0 " + ph + " 0 0 cm /Im0 Do Q\n";
    object("<< /Length " + QByteArray::number(draw.size()) + " >>\nstream\n" + draw +
           "endstream");
  }
  object("<< /Creator (Quillora) /Producer (Quillora) >>");
  const qsizetype xref = out.size();
  out.append("xref\n0 " + QByteArray::number(qsizetype(offsets.size()) + 1) + "\n");
  out.append("0000000000 65535 f \n");
  for (qsizetype off : offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(off));
    out.append(entry, 20);
  }
  out.append("trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size()) + 1) +
             " /Root 1 0 R /Info " + QByteArray::number(qsizetype(offsets.size())) +
             " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
  return out;
}

// ---------------------------------------------------------------- EMF

namespace {

struct EmfHeader {
  int32_t bounds[4];
  int32_t frame[4];
  uint32_t bytes;
  double devDpiX = 0, devDpiY = 0;  // resolution of the reference device
};

EmfHeader ReadEmfHeader(const uint8_t* p, size_t n) {
  if (n < 88 || Le32(p) != 1 || std::memcmp(p + 40, " EMF", 4) != 0)
    Fail("Damaged EMF file", "the header is invalid");
  EmfHeader h;
  for (int i = 0; i < 4; ++i) {
    h.bounds[i] = int32_t(Le32(p + 8 + 4 * i));
    h.frame[i] = int32_t(Le32(p + 24 + 4 * i));
  }
  h.bytes = Le32(p + 48);
  const uint32_t size = Le32(p + 4);
  const double devW = Le32(p + 72), devH = Le32(p + 76);
  if (size >= 108 && n >= 108 && Le32(p + 100) > 0 && Le32(p + 104) > 0) {
    h.devDpiX = devW * 25400.0 / Le32(p + 100);
    h.devDpiY = devH * 25400.0 / Le32(p + 104);
  } else if (Le32(p + 80) > 0 && Le32(p + 84) > 0) {
    h.devDpiX = devW * 25.4 / Le32(p + 80);
    h.devDpiY = devH * 25.4 / Le32(p + 84);
  }
  return h;
}

// An EMF that holds exactly one 24-bit STRETCHDIBITS over its whole frame (as this layer and
// many scanners write it) is read directly, pixel for pixel.
bool DecodeSimpleEmf(const uint8_t* p, size_t n, const EmfHeader& h, Decoded* out) {
  size_t pos = Le32(p + 4);
  if (pos < 88 || pos > n) return false;
  const uint8_t* dib = nullptr;
  size_t dibSize = 0, bitsOff = 0;
  int32_t destW = 0, destH = 0;
  int records = 0;
  while (pos + 8 <= n) {
    const uint32_t type = Le32(p + pos), size = Le32(p + pos + 4);
    if (size < 8 || size > n - pos || (size & 3)) return false;
    if (type == 14) break;  // EOF
    if (type != 81 || ++records > 1 || size < 80) return false;
    const uint8_t* r = p + pos;
    const uint32_t offBmi = Le32(r + 48), cbBmi = Le32(r + 52), offBits = Le32(r + 56),
                   cbBits = Le32(r + 60), rop = Le32(r + 68);
    destW = int32_t(Le32(r + 72));
    destH = int32_t(Le32(r + 76));
    if (rop != 0x00CC0020 || offBmi < 80 || cbBmi < 40 || offBmi > size || offBits < offBmi + cbBmi ||
        offBits > size || cbBits > size - offBits)
      return false;
    dib = r + offBmi;
    dibSize = size - offBmi;
    bitsOff = offBits - offBmi;
    pos += size;
  }
  if (records != 1 || !dib || Le32(dib) < 40 || Le16(dib + 14) != 24 || Le32(dib + 16) != 0)
    return false;
  *out = DecodeDib(dib, dibSize, false, bitsOff, "EMF");
  // The picture's resolution: its pixels over the size it is drawn at on the reference device.
  if (h.devDpiX > 0 && h.devDpiY > 0 && destW > 0 && destH > 0) {
    out->xdpi = h.devDpiX * out->image.width() / destW;
    out->ydpi = h.devDpiY * out->image.height() / destH;
  }
  return true;
}

}  // namespace

// The converter trusts the offsets and sizes it reads, so the record structure is checked here
// first: the header's own fields lie inside it, every record inside the file, and an end record
// closes the file. Returns the length up to the end record.
size_t CheckEmfRecords(const uint8_t* p, size_t n) {
  const uint32_t headerSize = Le32(p + 4);
  if (headerSize < 88 || headerSize > n || (headerSize & 3))
    Fail("Damaged EMF file", "the header size is invalid");
  const uint32_t nDesc = Le32(p + 64), offDesc = Le32(p + 68);
  if (nDesc > 0 && (offDesc < 88 || offDesc > headerSize || (headerSize - offDesc) / 2 < nDesc))
    Fail("Damaged EMF file", "the description lies outside the header");
  if (headerSize >= 100) {
    const uint32_t cbPix = Le32(p + 88), offPix = Le32(p + 92);
    if (cbPix > 0 && (offPix < 88 || offPix > headerSize || headerSize - offPix < cbPix))
      Fail("Damaged EMF file", "the pixel format lies outside the header");
  }
  size_t pos = headerSize;
  while (n - pos >= 8) {
    const uint32_t type = Le32(p + pos), size = Le32(p + pos + 4);
    if (size < 8 || (size & 3) || size > n - pos) Fail("Damaged EMF file", "a record is damaged");
    pos += size;
    if (type == 14) return pos;  // end of the metafile
  }
  Fail("Damaged EMF file", "the file ends early");
}

Decoded DecodeEmf(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  const size_t n = size_t(bytes.size());
  const EmfHeader h = ReadEmfHeader(p, n);
  const size_t used = CheckEmfRecords(p, n);
  Decoded d;
  if (DecodeSimpleEmf(p, used, h, &d)) return d;
  const double fw = double(h.frame[2]) - h.frame[0] + 1, fh = double(h.frame[3]) - h.frame[1] + 1;
  int64_t w, hh;
  if (fw > 0 && fh > 0) {
    w = int64_t(std::lround(fw / 2540.0 * kRasterDpi));
    hh = int64_t(std::lround(fh / 2540.0 * kRasterDpi));
  } else {
    w = int64_t(h.bounds[2]) - h.bounds[0] + 1;
    hh = int64_t(h.bounds[3]) - h.bounds[1] + 1;
  }
  CheckSize(w, hh);
  generatorOptions opts;
  std::memset(&opts, 0, sizeof opts);
  char ns[] = "";
  opts.nameSpace = ns;
  opts.verbose = false;
  opts.emfplus = true;
  opts.svgDelimiter = true;
  opts.imgWidth = double(w);
  opts.imgHeight = double(hh);
  char* svg = nullptr;
  size_t svgLen = 0;
  QByteArray copy = bytes.left(qsizetype(used));  // the converter takes a writable buffer
  const int ok = emf2svg(copy.data(), size_t(copy.size()), &svg, &svgLen, &opts);
  QByteArray svgBytes;
  if (svg) {
    svgBytes = QByteArray(svg, qsizetype(svgLen));
    std::free(svg);
  }
  if (!ok || svgBytes.isEmpty()) Fail("Damaged EMF file", "the drawing cannot be read");
  d.image = RenderSvg(svgBytes, w, hh, "Damaged EMF file");
  d.xdpi = d.ydpi = kRasterDpi;
  return d;
}

QByteArray EncodeEmf(const QImage& image, double xdpi, double ydpi) {
  if (image.isNull() || image.format() != QImage::Format_BGR888)
    throw EImageError("There is no 24-bit picture to save");
  if (!(xdpi > 0)) xdpi = 96;
  if (!(ydpi > 0)) ydpi = 96;
  const int w = image.width(), h = image.height();
  const QByteArray dib = EncodeDib24(image, xdpi, ydpi);
  const uint32_t bmiSize = 40, bitsSize = uint32_t(dib.size()) - bmiSize;
  const uint32_t sdbSize = 80 + uint32_t(dib.size());
  const uint32_t headerSize = 108, eofSize = 20;
  const uint64_t total = uint64_t(headerSize) + sdbSize + eofSize;
  if (total > 0x7FFFFFF0) throw EImageError("The picture is too large for a metafile");
  const int32_t frameW = int32_t(std::lround(w / xdpi * 2540.0));
  const int32_t frameH = int32_t(std::lround(h / ydpi * 2540.0));
  QByteArray out;
  out.reserve(qsizetype(total));
  // EMR_HEADER
  Put32(out, 1);
  Put32(out, headerSize);
  Put32(out, 0); Put32(out, 0); Put32(out, uint32_t(w - 1)); Put32(out, uint32_t(h - 1));
  Put32(out, 0); Put32(out, 0); Put32(out, uint32_t(frameW - 1)); Put32(out, uint32_t(frameH - 1));
  Put32(out, 0x464D4520);  // " EMF"
  Put32(out, 0x00010000);
  Put32(out, uint32_t(total));
  Put32(out, 3);            // records
  Put16(out, 1);            // handles
  Put16(out, 0);
  Put32(out, 0); Put32(out, 0);  // no description
  Put32(out, 0);            // palette entries
  // Reference device: 100 inches square at the picture's resolution, so that the resolution
  // reads back exactly.
  Put32(out, uint32_t(std::lround(xdpi * 100))); Put32(out, uint32_t(std::lround(ydpi * 100)));
  Put32(out, 2540); Put32(out, 2540);
  Put32(out, 0); Put32(out, 0); Put32(out, 0);  // no pixel format, no OpenGL
  Put32(out, 2540000); Put32(out, 2540000);
  // EMR_STRETCHDIBITS
  Put32(out, 81);
  Put32(out, sdbSize);
  Put32(out, 0); Put32(out, 0); Put32(out, uint32_t(w - 1)); Put32(out, uint32_t(h - 1));
  Put32(out, 0); Put32(out, 0);                      // destination
  Put32(out, 0); Put32(out, 0);                      // source origin
  Put32(out, uint32_t(w)); Put32(out, uint32_t(h));  // source size
  Put32(out, 80); Put32(out, bmiSize);
  Put32(out, 80 + bmiSize); Put32(out, bitsSize);
  Put32(out, 0);            // DIB_RGB_COLORS
  Put32(out, 0x00CC0020);   // SRCCOPY
  Put32(out, uint32_t(w)); Put32(out, uint32_t(h));
  out.append(dib);
  // EMR_EOF
  Put32(out, 14);
  Put32(out, eofSize);
  Put32(out, 0);
  Put32(out, 16);
  Put32(out, eofSize);
  return out;
}

// ---------------------------------------------------------------- WMF

namespace {

// A bitmap a record carries is decoded by the metafile player at the size its header declares,
// however few bytes follow: the size is checked against the picture limits first. Where the
// bitmap starts, in words from the record's parameters, for the records that carry one.
int WmfBitmapWord(uint16_t function, uint32_t words) {
  switch (function) {
    case 0x0D33: return 9;                        // SETDIBTODEV
    case 0x0F43: return 11;                       // STRETCHDIB
    case 0x0B41: return 10;                       // DIBSTRETCHBLT
    case 0x0940: return words == 12 ? -1 : 8;     // DIBBITBLT (without a bitmap: 9 parameters)
    case 0x0142: return 2;                        // DIBCREATEPATTERNBRUSH
    default: return -1;
  }
}

void CheckWmfBitmap(const uint8_t* dib, size_t n) {
  if (n < 4) return;  // too short to declare a size: the player draws nothing
  // The player reads the bitmap whatever its header's size says; a size no bitmap header has
  // sends it through the bits endlessly.
  const uint32_t header = Le32(dib);
  if (header != 12 && header != 40 && header != 52 && header != 56 && header != 64 &&
      header != 108 && header != 124)
    Fail("Damaged WMF file", "a bitmap's header is invalid");
  if (n < 16) return;
  int64_t w, h;
  unsigned bits;
  if (header == 12) {
    w = Le16(dib + 4);
    h = Le16(dib + 6);
    bits = Le16(dib + 10);
  } else {
    w = std::abs(int64_t(int32_t(Le32(dib + 4))));
    h = std::abs(int64_t(int32_t(Le32(dib + 8))));
    bits = Le16(dib + 14);
  }
  // The player sizes its rows and colour table by the bit depth.
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    Fail("Damaged WMF file", "a bitmap's bit depth is invalid");
  // A side of 0 is no bitmap to draw, but the player still walks the other side.
  if (w > 0 || h > 0) CheckSize(std::max<int64_t>(w, 1), std::max<int64_t>(h, 1));
  // The player allocates the colour table the header counts: it must lie inside the record.
  if (header >= 36 && n >= 36 && (header > n || uint64_t(Le32(dib + 32)) * 4 > n - header))
    Fail("Damaged WMF file", "a bitmap's colour table is missing");
}

// The frame of a placeable metafile is the picture's size at the header's resolution: a size
// above the picture limits is refused before the player starts.
void CheckWmfFrame(const uint8_t* p) {
  const int64_t dx = std::abs(int64_t(int16_t(Le16(p + 10))) - int16_t(Le16(p + 6)));
  const int64_t dy = std::abs(int64_t(int16_t(Le16(p + 12))) - int16_t(Le16(p + 8)));
  const unsigned inch = Le16(p + 14);
  if (dx == 0 || dy == 0) return;  // no frame: the drawing's own extent is the picture
  if (inch == 0) Fail("Damaged WMF file", "the picture has no size");
  CheckSize(int64_t(std::ceil(double(dx) * kRasterDpi / inch)),
            int64_t(std::ceil(double(dy) * kRasterDpi / inch)));
}

// The metafile player trusts the header's counts (it allocates the largest record's size and
// reads every record into that buffer), so the records are walked here first: each must lie
// inside the file and be no larger than the header says.
void CheckWmfRecords(const uint8_t* p, size_t n) {
  size_t pos = 0;
  if (n >= 22 && Le32(p) == 0x9AC6CDD7u) {
    CheckWmfFrame(p);
    pos = 22;
  }
  if (n - pos < 18) Fail("Damaged WMF file", "the header is missing");
  const uint8_t* h = p + pos;
  if (Le16(h + 2) != 9) Fail("Damaged WMF file", "the header size is invalid");
  const uint32_t maxRecord = Le32(h + 12);
  if (maxRecord < 3 || uint64_t(maxRecord) * 2 > n) Fail("Damaged WMF file", "the record size is invalid");
  pos += 18;
  while (n - pos >= 6) {
    const uint32_t words = Le32(p + pos);
    const uint16_t function = Le16(p + pos + 4);
    if (words < 3 || words > maxRecord || uint64_t(words) * 2 > n - pos)
      Fail("Damaged WMF file", "a record is damaged");
    const int bitmap = WmfBitmapWord(function, words);
    const size_t params = (size_t(words) - 3) * 2;
    if (bitmap >= 0 && params > size_t(bitmap) * 2)
      CheckWmfBitmap(p + pos + 6 + size_t(bitmap) * 2, params - size_t(bitmap) * 2);
    pos += size_t(words) * 2;
    if (function == 0) return;  // end of the metafile
  }
  Fail("Damaged WMF file", "the file ends early");
}

}  // namespace

Decoded DecodeWmf(const QByteArray& bytes) {
  if (bytes.size() < 18) Fail("Damaged WMF file", "the header is missing");
  CheckWmfRecords(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
  wmfAPI* api = nullptr;
  wmfAPI_Options options;
  std::memset(&options, 0, sizeof options);
  options.function = wmf_svg_function;
  // The player measures text with real fonts: the standard PostScript names it maps metafile
  // fonts to are served by the metric-compatible free fonts.
  static char dir1[] = "/usr/share/fonts/truetype/liberation2";
  static char dir2[] = "/usr/share/fonts/truetype/liberation";
  static char dir3[] = "/usr/share/fonts/truetype/dejavu";
  static char* dirs[] = {dir1, dir2, dir3, nullptr};
  static wmfMapping psFonts[] = {
      {const_cast<char*>("Times-Roman"), const_cast<char*>("LiberationSerif-Regular.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Times-Italic"), const_cast<char*>("LiberationSerif-Italic.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Times-Bold"), const_cast<char*>("LiberationSerif-Bold.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Times-BoldItalic"), const_cast<char*>("LiberationSerif-BoldItalic.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Helvetica"), const_cast<char*>("LiberationSans-Regular.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Helvetica-Oblique"), const_cast<char*>("LiberationSans-Italic.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Helvetica-Bold"), const_cast<char*>("LiberationSans-Bold.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Helvetica-BoldOblique"), const_cast<char*>("LiberationSans-BoldItalic.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Courier"), const_cast<char*>("LiberationMono-Regular.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Courier-Oblique"), const_cast<char*>("LiberationMono-Italic.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Courier-Bold"), const_cast<char*>("LiberationMono-Bold.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Courier-BoldOblique"), const_cast<char*>("LiberationMono-BoldItalic.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("Symbol"), const_cast<char*>("DejaVuSans.ttf"), FT_ENCODING_NONE},
      {const_cast<char*>("ZapfDingbats"), const_cast<char*>("DejaVuSans.ttf"), FT_ENCODING_NONE},
      {nullptr, nullptr, FT_ENCODING_NONE}};
  options.fontdirs = dirs;
  options.font.ps = psFonts;
  unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_FONTDIRS |
                        WMF_OPT_FONTMAP | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (wmf_api_create(&api, flags, &options) != wmf_E_None || !api) {
    if (api) wmf_api_destroy(api);
    Fail("Cannot read the WMF file", "the metafile player cannot start");
  }
  struct ApiGuard {
    wmfAPI* a;
    ~ApiGuard() { wmf_api_destroy(a); }
  } guard{api};
  QByteArray copy = bytes;
  if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(copy.data()), long(copy.size())) !=
      wmf_E_None)
    Fail("Damaged WMF file", "the header is invalid");
  wmfD_Rect bbox;
  if (wmf_scan(api, 0, &bbox) != wmf_E_None) Fail("Damaged WMF file", "the records are invalid");
  unsigned int w = 0, h = 0;
  if (wmf_display_size(api, &w, &h, kRasterDpi, kRasterDpi) != wmf_E_None)
    Fail("Damaged WMF file", "the picture has no size");
  CheckSize(w, h);
  // The scan measures what is drawn; a placeable metafile's own frame is the picture, so the
  // drawing keeps its place in it (device units are points from the frame's corner).
  if (Le32(reinterpret_cast<const uint8_t*>(bytes.constData())) == 0x9AC6CDD7u) {
    bbox.TL.x = 0;
    bbox.TL.y = 0;
    bbox.BR.x = float(w * 72.0 / kRasterDpi);
    bbox.BR.y = float(h * 72.0 / kRasterDpi);
  }
  wmf_svg_t* dev = WMF_SVG_GetData(api);
  dev->out = wmf_stream_create(api, nullptr);
  if (!dev->out) Fail("Cannot read the WMF file", "out of memory");
  char description[] = "";
  dev->Description = description;
  dev->bbox = bbox;
  dev->width = w;
  dev->height = h;
  dev->flags |= WMF_SVG_INLINE_IMAGES;
  const wmf_error_t played = wmf_play(api, 0, &bbox);
  char* svg = nullptr;
  unsigned long svgLen = 0;
  wmf_stream_destroy(api, dev->out, &svg, &svgLen);
  dev->out = nullptr;
  QByteArray svgBytes;
  if (svg && svgLen > 0) svgBytes = QByteArray(svg, qsizetype(svgLen));
  if (played != wmf_E_None || svgBytes.isEmpty())
    Fail("Damaged WMF file", "the drawing cannot be read");
  Decoded d;
  d.image = RenderSvg(svgBytes, w, h, "Damaged WMF file");
  d.xdpi = d.ydpi = kRasterDpi;
  return d;
}

}  // namespace imaging::codec
