/*
 * Turns picture bytes into a 24-bit raster and back: the content is sniffed for its format, a
 * codec decodes it, and the class of the picture object picks the encoder used on saving. Loading
 * decodes into a clone and copies the result over, while the original bytes are kept if the class
 * writes that format. Saving prefers those bytes, so a method that changes pixels must clear them.
 * Two limits bound the size: a process-wide pixel cap, and a per-thread chain of budgets where
 * Check comes before a picture is made and Take after it is read.
 */
#include "platform/imaging/dib_graphic.h"

#include "platform/base/file_io.h"
#include "platform/imaging/codecs.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

namespace imaging {

namespace {
// Shared by all threads. Relaxed reads are enough because the number stands alone and publishes no
// other data.
std::atomic<int64_t> gPixelLimit{kMaxPixels};
}

bool SizeAllowed(int64_t width, int64_t height) {
  // The sides are tested before the product, so the multiplication stays at or below 30000 x 30000
  // = 900,000,000 and cannot overflow. With the default cap 20000 x 12500 is just allowed.
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
         width * height <= gPixelLimit.load(std::memory_order_relaxed);
}

void SetPixelLimit(int64_t maxPixels) {
  // Zero, negative and too large values all end up as kMaxPixels, so the cap can be restored but
  // not raised.
  gPixelLimit = (maxPixels <= 0 || maxPixels > kMaxPixels) ? kMaxPixels : maxPixels;
}

// Divides first, so the remainder is dropped: 250,000,000 gives 300,000,000, while a limit of 9
// gives 6.
int64_t DocumentPixelBudget() { return gPixelLimit.load(std::memory_order_relaxed) / 5 * 6; }

namespace {
// Head of a chain of nested budgets, linked through previous_; each thread has its own.
thread_local TPixelBudget* tBudget = nullptr;
}

// The object registers its own address, so budgets must end on the thread that made them and in
// reverse order of creation, as local variables do.
TPixelBudget::TPixelBudget(int64_t pixels) : remaining_(pixels), previous_(tBudget) { tBudget = this; }

TPixelBudget::~TPixelBudget() { tBudget = previous_; }

TPixelBudget* TPixelBudget::Current() { return tBudget; }

// Compares without deducting anything. The innermost budget alone is asked; outer ones are neither
// tested nor charged while it lives. The caller must pass sides whose product fits 64 bits.
void TPixelBudget::Check(int64_t width, int64_t height) {
  TPixelBudget* b = tBudget;
  if (b == nullptr || width * height <= b->remaining_) return;
  // Set before the throw, so the owner of the budget can still learn of the refusal after someone
  // else has caught the exception.
  b->refused_ = true;
  // remaining_ can be negative, since Take does not test it; the message then shows 0.
  throw EPixelBudgetExceeded("The pictures together are too large (" + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels more than the " +
                             std::to_string(std::max<int64_t>(0, b->remaining_)) + " that remain)");
}

// May push the remainder below zero. From then on Check refuses every picture with a positive
// pixel count.
void TPixelBudget::Take(int64_t pixels) {
  if (tBudget != nullptr) tBudget->remaining_ -= pixels;
}

// Distinct signatures are tried first and loose header checks last, because a weak test placed
// earlier could claim another format's bytes. TGA has no signature and is the final guess.
FileKind DetectFileKind(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  const qsizetype n = bytes.size();
  // The length is compared first, so short or empty input is not read past its end.
  auto starts = [&](const char* magic, qsizetype len) {
    return n >= len && std::memcmp(p, magic, size_t(len)) == 0;
  };
  if (starts("\xFF\xD8\xFF", 3)) return FileKind::Jpeg;
  if (starts("\x89PNG\r\n\x1A\n", 8)) return FileKind::Png;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return FileKind::Gif;
  // Lengths are passed explicitly because these literals contain zero bytes, where strlen would
  // stop early. The forms with '+' are BigTIFF.
  if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
    return FileKind::Tiff;
  // Two letters are weak evidence, so room for the 14-byte file header and the smallest 12-byte
  // info header is required as well.
  if (starts("BM", 2) && n >= 26) return FileKind::Bmp;
  if (starts("\xD7\xCD\xC6\x9A", 4)) return FileKind::Wmf;
  if (n >= 44 && codec::Le32(p) == 1 && std::memcmp(p + 40, " EMF", 4) == 0) return FileKind::Emf;
  // A metafile without the placeable header: type 1 or 2, a header of 9 words (18 bytes) and a
  // known version.
  if (n >= 18 && (codec::Le16(p) == 1 || codec::Le16(p) == 2) && codec::Le16(p + 2) == 9 &&
      (codec::Le16(p + 4) == 0x0300 || codec::Le16(p + 4) == 0x0100))
    return FileKind::Wmf;
  {
    // The PDF marker may follow leading bytes, so the first 1024 are searched; fromRawData wraps
    // them without a copy.
    const qsizetype head = n < 1024 ? n : 1024;
    if (QByteArray::fromRawData(bytes.constData(), head).contains("%PDF-")) return FileKind::Pdf;
  }
  // The entry count must not be zero. That lets a TGA starting 00 00 02 00 00 00 pass on to the
  // later tests, although its first four bytes match a cursor.
  if (n >= 6 && codec::Le16(p) == 0 && (codec::Le16(p + 2) == 1 || codec::Le16(p + 2) == 2) &&
      codec::Le16(p + 4) > 0)
    return FileKind::Ico;
  if (n >= 128 && p[0] == 0x0A && p[1] <= 5 && p[2] <= 1 &&
      (p[3] == 1 || p[3] == 2 || p[3] == 4 || p[3] == 8))
    return FileKind::Pcx;
  if (codec::LooksLikeTga(bytes)) return FileKind::Tga;
  return FileKind::Unknown;
}

const char* FileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Bmp: return "BMP";
    case FileKind::Jpeg: return "JPEG";
    case FileKind::Png: return "PNG";
    case FileKind::Gif: return "GIF";
    case FileKind::Tiff: return "TIFF";
    case FileKind::Ico: return "ICO";
    case FileKind::Pcx: return "PCX";
    case FileKind::Tga: return "TGA";
    case FileKind::Wmf: return "WMF";
    case FileKind::Emf: return "EMF";
    case FileKind::Pdf: return "PDF";
    case FileKind::Unknown: break;
  }
  return "unknown";
}

TDibGraphic::TDibGraphic() = default;
TDibGraphic::~TDibGraphic() = default;
TDibGraphic::TDibGraphic(const TDibGraphic&) = default;
TDibGraphic& TDibGraphic::operator=(const TDibGraphic&) = default;

// Virtual, so the copy has the class of the original. Raster and kept bytes are shared implicitly,
// which makes it cheap.
std::unique_ptr<TDibGraphic> TDibGraphic::Clone() const {
  return std::make_unique<TDibGraphic>(*this);
}
// Every concrete class needs its own override: the inherited one would slice the copy to
// TDibGraphic and lose the class's settings and encoder.
#define QIMG_CLONE(Class) \
  std::unique_ptr<TDibGraphic> Class::Clone() const { return std::make_unique<Class>(*this); }
QIMG_CLONE(TBitmapGraphic)
QIMG_CLONE(TJpegGraphic)
QIMG_CLONE(TMetaFileGraphic)
QIMG_CLONE(TPcxGraphic)
QIMG_CLONE(TPdfGraphic)
QIMG_CLONE(TPngGraphic)
QIMG_CLONE(TTgaGraphic)
QIMG_CLONE(TTiffGraphic)
#undef QIMG_CLONE

void TDibGraphic::Assign(const TDibGraphic& source) {
  if (&source == this) return;
  image_ = source.image_;
  xdpi_ = source.xdpi_;
  ydpi_ = source.ydpi_;
  transparent_ = source.transparent_;
  transparentColor_ = source.transparentColor_;
  brushColor_ = source.brushColor_;
  loadedKind_ = source.loadedKind_;
  // Assigning a loaded JPEG to a TPngGraphic drops the bytes, so saving encodes a PNG, though
  // loadedKind_ still says Jpeg. Settings such as quality or compression are not copied.
  keptBytes_ = WritesKind(source.loadedKind_) ? source.keptBytes_ : QByteArray();
}

// Resolution, transparency and loadedKind_ stay as they were; Fill drops the kept bytes.
void TDibGraphic::NewImage(int width, int height) {
  QImage img = codec::NewBgr(width, height);
  image_ = img;
  Fill(brushColor_);
}

// The brush colour changes even when there is no raster to fill.
void TDibGraphic::Fill(uint32_t rgb) {
  brushColor_ = rgb & 0xFFFFFF;
  keptBytes_.clear();
  if (image_.isNull()) return;
  const uint8_t b = rgb & 0xFF, g = (rgb >> 8) & 0xFF, r = (rgb >> 16) & 0xFF;
  const int w = image_.width();
  // scanLine detaches a shared raster, so copies of this picture keep their pixels. After that the
  // raster is unshared and this pointer stays valid for the row copies below.
  uint8_t* first = image_.scanLine(0);
  for (int x = 0; x < w; ++x) {
    first[3 * x] = b;
    first[3 * x + 1] = g;
    first[3 * x + 2] = r;
  }
  for (int y = 1; y < image_.height(); ++y) std::memcpy(image_.scanLine(y), first, size_t(3 * w));
}

// Resolution, transparency and brush colour survive.
void TDibGraphic::Clear() {
  image_ = QImage();
  keptBytes_.clear();
  loadedKind_ = FileKind::Unknown;
}

const uint8_t* TDibGraphic::ScanLine(int row) const {
  if (row < 0 || row >= image_.height()) return nullptr;
  return image_.constScanLine(row);
}

// Asking for a valid row counts as a change, whether or not it is written. Fetch the pointer again
// after copying the picture: writes through an old one would show in both copies.
uint8_t* TDibGraphic::ScanLine(int row) {
  if (row < 0 || row >= image_.height()) return nullptr;
  keptBytes_.clear();
  return image_.scanLine(row);
}

// Outside the picture the result is 0, the same as black. Stored bytes 10 20 30 (hex) give
// 0x302010.
uint32_t TDibGraphic::PixelRgb(int x, int y) const {
  if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
  const uint8_t* p = image_.constScanLine(y) + 3 * x;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The kept bytes are cleared at the call, not at the write, so fetch the reference anew after a
// load. The raster must stay in BGR888, since other methods step 3 bytes per pixel.
QImage& TDibGraphic::MutableImage() {
  keptBytes_.clear();
  return image_;
}

void TDibGraphic::SetImage(const QImage& image) {
  keptBytes_.clear();
  if (image.isNull()) {
    image_ = QImage();
    return;
  }
  if (image.format() == QImage::Format_BGR888) {
    image_ = image;
  } else if (image.hasAlphaChannel()) {
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
      // Premultiplied channels already carry their alpha, so only the white share has to be added
      // below.
      QImage src = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      // Composed by hand so that no paint device is needed.
      for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(flat.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
          // The added term equals inv, and a premultiplied channel is at most a, so the sum cannot
          // pass 255. Black at alpha 128 becomes 0 + 127 = 127.
          const int a = qAlpha(s[x]), inv = 255 - a;
          d[x] = qRgb(qRed(s[x]) + (255 * inv + 127) / 255, qGreen(s[x]) + (255 * inv + 127) / 255,
                      qBlue(s[x]) + (255 * inv + 127) / 255);
        }
      }
    }
    image_ = flat.convertToFormat(QImage::Format_BGR888);
  } else {
    image_ = image.convertToFormat(QImage::Format_BGR888);
  }
  // Conversion yields a null image when memory runs out. The previous raster has already been
  // replaced here.
  if (image_.isNull()) throw EImageError("Out of memory for the picture");
}

// Each axis is judged alone: zero, negative, NaN or huge values leave it unchanged. The kept bytes
// go because they carry the old resolution.
void TDibGraphic::SetDotsPerInch(double x, double y) {
  if (x > 0 && x < 1e6) xdpi_ = x;
  if (y > 0 && y < 1e6) ydpi_ = y;
  keptBytes_.clear();
}

void TDibGraphic::SetTransparentColor(uint32_t rgb) {
  // The mask turns kNoColor into white, 0xFFFFFF; to switch transparency off, call
  // SetTransparent(false).
  transparentColor_ = rgb & 0xFFFFFF;
  transparent_ = true;
}

// Sets raster, resolution and transparency, and leaves brush, kept bytes and loadedKind_ to the
// caller. A TIFF gives its first page.
void TDibGraphic::Decode(const QByteArray& bytes, FileKind kind) {
  codec::Decoded d;
  switch (kind) {
    case FileKind::Bmp: d = codec::DecodeBmp(bytes); break;
    case FileKind::Jpeg: d = codec::DecodeJpeg(bytes); break;
    case FileKind::Png: d = codec::DecodePng(bytes); break;
    case FileKind::Gif: d = codec::DecodeGif(bytes); break;
    case FileKind::Tiff: d = codec::DecodeTiff(bytes, 0); break;
    case FileKind::Ico: d = codec::DecodeIco(bytes); break;
    case FileKind::Pcx: d = codec::DecodePcx(bytes); break;
    case FileKind::Tga: d = codec::DecodeTga(bytes); break;
    case FileKind::Wmf: d = codec::DecodeWmf(bytes); break;
    case FileKind::Emf: d = codec::DecodeEmf(bytes); break;
    case FileKind::Pdf: d = codec::DecodePdf(bytes); break;
    case FileKind::Unknown: throw EImageError("Unknown or unsupported picture format");
  }
  if (d.image.isNull()) throw EImageError("The picture holds no image");
  image_ = d.image;
  // Files that store dots per metre give back 150.012 for 150: whole numbers are snapped.
  auto snap = [](double dpi) {
    // Written as a negation so that NaN also falls back to 96.
    if (!(dpi > 0) || dpi > 1e6) return 96.0;
    const double whole = std::round(dpi);
    // 11811 dots per metre is 299.9994 and becomes 300, while 203.2 is too far from 203 and stays.
    return std::fabs(dpi - whole) < 0.02 ? whole : dpi;
  };
  xdpi_ = snap(d.xdpi);
  ydpi_ = snap(d.ydpi);
  transparent_ = d.transparent;
  transparentColor_ = d.transparent ? (d.transparentRgb & 0xFFFFFF) : 0;
}

void TDibGraphic::LoadFromBytes(const QByteArray& bytes) {
  const FileKind kind = DetectFileKind(bytes);
  if (kind == FileKind::Unknown) {
    throw EImageError(bytes.isEmpty() ? "The picture is empty"
                                      : "Unknown or unsupported picture format");
  }
  // Decoded into a copy, so that a failure leaves this picture as it was.
  std::unique_ptr<TDibGraphic> fresh = Clone();
  fresh->Decode(bytes, kind);
  // Charged after decoding, so a failed picture costs nothing. Widened before multiplying to avoid
  // int overflow.
  TPixelBudget::Take(int64_t{fresh->image_.width()} * fresh->image_.height());
  // A Decode override that sets further members must have them copied here too, or they vanish
  // with the clone.
  image_ = fresh->image_;
  xdpi_ = fresh->xdpi_;
  ydpi_ = fresh->ydpi_;
  transparent_ = fresh->transparent_;
  transparentColor_ = fresh->transparentColor_;
  loadedKind_ = kind;
  // A PNG read by a TJpegGraphic keeps no bytes, so Modified() is true right after loading.
  keptBytes_ = WritesKind(kind) ? bytes : QByteArray();
}

QByteArray ReadFileCapped(const QString& fileName) {
  QByteArray bytes;
  QString why;
  // The cap is 512 x 2^20 = 536,870,912 bytes.
  switch (qfile::ReadRegularFile(fileName, int64_t(512) << 20, &bytes, &why)) {
    case qfile::ReadStatus::Ok: return bytes;
    case qfile::ReadStatus::TooLarge: throw EImageError("The file is too large for a picture");
    case qfile::ReadStatus::Missing:
    case qfile::ReadStatus::NotAFile:
      throw EImageError("Cannot open " + fileName.toStdString() + ": " + why.toStdString());
    case qfile::ReadStatus::Failed: break;
  }
  throw EImageError("Cannot read " + fileName.toStdString() + ": " + why.toStdString());
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes) {
  QString why;
  if (!qfile::WriteFileAtomically(fileName, bytes, &why))
    throw EImageError("Cannot write " + fileName.toStdString() + ": " + why.toStdString());
}

void TDibGraphic::LoadFromFile(const QString& fileName) {
  LoadFromBytes(ReadFileCapped(fileName));
}

QByteArray TDibGraphic::SaveToBytes() const {
  // Kept bytes win over encoder settings: after loading a JPEG, SetQuality has no effect on the
  // output until the picture is marked modified.
  if (!keptBytes_.isEmpty()) return keptBytes_;
  if (image_.isNull()) throw EImageError("There is no picture to save");
  return Encode();
}

void TDibGraphic::SaveToFile(const QString& fileName) const {
  if (!keptBytes_.isEmpty()) {
    WriteFileBytes(fileName, keptBytes_);
    return;
  }
  if (image_.isNull()) throw EImageError("There is no picture to save");
  EncodeToFile(fileName);
}

void TDibGraphic::EncodeToFile(const QString& fileName) const {
  WriteFileBytes(fileName, Encode());
}

void TPngGraphic::EncodeToFile(const QString& fileName) const {
  qfile::TAtomicFile f(fileName);
  // Builds the exception at the moment of failure, so that it carries the current error text.
  auto failed = [&] {
    return EImageError("Cannot write " + fileName.toStdString() + ": " +
                       f.ErrorString().toStdString());
  };
  if (!f.Open()) throw failed();
  codec::EncodePngTo(image_, level_, xdpi_, ydpi_, transparent_, transparentColor_,
                     [&](const char* data, qsizetype size) {
                       // Throwing here leaves the encoder early and skips Commit, which is reached
                       // only after every write succeeded.
                       if (!f.Write(data, size)) throw failed();
                     });
  if (!f.Commit()) throw failed();
}

QByteArray TDibGraphic::Encode() const { return codec::EncodeBmp(image_, xdpi_, ydpi_); }

QByteArray TJpegGraphic::Encode() const {
  return codec::EncodeJpeg(image_, quality_, xdpi_, ydpi_);
}

// The bytes are decoded into a local first, so an exception from the decoder leaves the picture
// unchanged. Minimum sides below 1 are raised to 1.
void TJpegGraphic::LoadScaledFromBytes(const QByteArray& bytes, int minWidth, int minHeight) {
  if (DetectFileKind(bytes) != FileKind::Jpeg) {
    LoadFromBytes(bytes);
    return;
  }
  codec::Decoded d = codec::DecodeJpeg(bytes, minWidth < 1 ? 1 : minWidth,
                                       minHeight < 1 ? 1 : minHeight);
  image_ = d.image;
  xdpi_ = d.xdpi > 0 ? d.xdpi : 96.0;
  ydpi_ = d.ydpi > 0 ? d.ydpi : 96.0;
  transparent_ = false;
  loadedKind_ = FileKind::Jpeg;
  keptBytes_.clear();  // a reduced picture must not write back the full file
}

// Once the kept bytes are gone, the original drawing records are too, and the file is built from
// the raster.
QByteArray TMetaFileGraphic::Encode() const { return codec::EncodeEmf(image_, xdpi_, ydpi_); }
QByteArray TPcxGraphic::Encode() const { return codec::EncodePcx(image_, xdpi_, ydpi_); }
QByteArray TPdfGraphic::Encode() const { return codec::EncodePdf(image_, xdpi_, ydpi_); }
QByteArray TPngGraphic::Encode() const {
  // Keep these arguments in step with EncodeToFile, or saving to memory and to a file would
  // differ.
  return codec::EncodePng(image_, level_, xdpi_, ydpi_, transparent_, transparentColor_);
}
// No resolution is handed to the encoder.
QByteArray TTgaGraphic::Encode() const { return codec::EncodeTga(image_); }

QByteArray TTiffGraphic::Encode() const {
  return codec::EncodeTiff({codec::TiffPage{&image_, xdpi_, ydpi_}}, compression_);
}

int TTiffGraphic::PageCount(const QByteArray& bytes) {
  if (DetectFileKind(bytes) != FileKind::Tiff) return 0;
  return codec::TiffPageCount(bytes);
}

void TTiffGraphic::LoadPageFromBytes(const QByteArray& bytes, int page) {
  if (DetectFileKind(bytes) != FileKind::Tiff) throw EImageError("Not a TIFF file");
  codec::Decoded d = codec::DecodeTiff(bytes, page);
  image_ = d.image;
  xdpi_ = d.xdpi > 0 ? d.xdpi : 96.0;
  ydpi_ = d.ydpi > 0 ? d.ydpi : 96.0;
  transparent_ = false;
  loadedKind_ = FileKind::Tiff;
  // Bytes are kept only for a single-page file. Otherwise saving page 0 of a three-page TIFF would
  // write back all three pages.
  keptBytes_ = (page == 0 && codec::TiffPageCount(bytes) == 1) ? bytes : QByteArray();
}

void TTiffGraphic::AppendToFile(const QString& fileName) const {
  if (image_.isNull()) throw EImageError("There is no picture to save");
  QByteArray existing;
  if (QFileInfo::exists(fileName)) existing = ReadFileCapped(fileName);
  // An empty file has no signature, so it skips this test and becomes a new one-page TIFF.
  if (!existing.isEmpty() && DetectFileKind(existing) != FileKind::Tiff)
    throw EImageError("The file to append to is not a TIFF file");
  // The page is encoded from the raster with this object's compression, even when kept bytes
  // exist. The result replaces the whole file.
  const QByteArray bytes =
      codec::EncodeTiff({codec::TiffPage{&image_, xdpi_, ydpi_}}, compression_, existing);
  WriteFileBytes(fileName, bytes);
}

QByteArray TTiffGraphic::EncodePages(const std::vector<const TDibGraphic*>& pages,
                                     TiffCompression compression) {
  std::vector<codec::TiffPage> list;
  for (const TDibGraphic* g : pages) {
    if (!g || g->Empty()) throw EImageError("A page of the TIFF file holds no picture");
    // Holds the address of the picture's own raster, so the pages must stay alive and unchanged
    // until EncodeTiff returns.
    list.push_back(codec::TiffPage{&g->Image(), g->XDotsPerInch(), g->YDotsPerInch()});
  }
  if (list.empty()) throw EImageError("There is no picture to save");
  return codec::EncodeTiff(list, compression);
}

std::unique_ptr<TDibGraphic> GraphicClassOfFormat(int code) {
  switch (code) {
    case kFormatJpeg: return std::make_unique<TJpegGraphic>();
    case kFormatMetafile: return std::make_unique<TMetaFileGraphic>();
    case kFormatPcx: return std::make_unique<TPcxGraphic>();
    case kFormatPdf: return std::make_unique<TPdfGraphic>();
    case kFormatPng: return std::make_unique<TPngGraphic>();
    case kFormatTga: return std::make_unique<TTgaGraphic>();
    case kFormatTiff: return std::make_unique<TTiffGraphic>();
    // Icons and GIF files land here as well. TBitmapGraphic keeps their bytes while unmodified and
    // writes a BMP afterwards.
    default: return std::make_unique<TBitmapGraphic>();
  }
}

// The classes tested are siblings, so the order is free; a class derived from one of them would
// have to be tested before its base. A GIF in a TBitmapGraphic reports 0, not 9.
int GraphicToImageFormat(const TDibGraphic& graphic) {
  if (dynamic_cast<const TBitmapGraphic*>(&graphic)) return kFormatBitmap;
  if (dynamic_cast<const TJpegGraphic*>(&graphic)) return kFormatJpeg;
  if (dynamic_cast<const TMetaFileGraphic*>(&graphic)) return kFormatMetafile;
  if (dynamic_cast<const TPcxGraphic*>(&graphic)) return kFormatPcx;
  if (dynamic_cast<const TPdfGraphic*>(&graphic)) return kFormatPdf;
  if (dynamic_cast<const TPngGraphic*>(&graphic)) return kFormatPng;
  if (dynamic_cast<const TTgaGraphic*>(&graphic)) return kFormatTga;
  if (dynamic_cast<const TTiffGraphic*>(&graphic)) return kFormatTiff;
  return kFormatBitmap;
}

// The dot is required: ".JPG" gives 1, but "jpg" falls through to bitmap.
int ExtToImageFormat(const QString& ext) {
  const QString e = ext.toLower();
  if (e == ".bmp") return kFormatBitmap;
  if (e == ".jpg" || e == ".jpeg" || e == ".jpe") return kFormatJpeg;
  if (e == ".emf" || e == ".wmf") return kFormatMetafile;
  if (e == ".ico") return kFormatIcon;
  if (e == ".pcx" || e == ".pcc") return kFormatPcx;
  if (e == ".pdf") return kFormatPdf;
  if (e == ".png") return kFormatPng;
  if (e == ".tga" || e == ".vst" || e == ".afi") return kFormatTga;
  if (e == ".tif" || e == ".tiff") return kFormatTiff;
  if (e == ".gif") return kFormatGif;
  return kFormatBitmap;
}

int ImageFormatOfKind(FileKind kind) {
  switch (kind) {
    case FileKind::Bmp: return kFormatBitmap;
    case FileKind::Jpeg: return kFormatJpeg;
    case FileKind::Wmf:
    case FileKind::Emf: return kFormatMetafile;
    case FileKind::Ico: return kFormatIcon;
    case FileKind::Pcx: return kFormatPcx;
    case FileKind::Pdf: return kFormatPdf;
    case FileKind::Png: return kFormatPng;
    case FileKind::Tga: return kFormatTga;
    case FileKind::Tiff: return kFormatTiff;
    case FileKind::Gif: return kFormatGif;
    case FileKind::Unknown: break;
  }
  // Unlike ExtToImageFormat, unknown content is not reported as bitmap, so callers can tell the
  // two apart.
  return -1;
}

}  // namespace imaging
