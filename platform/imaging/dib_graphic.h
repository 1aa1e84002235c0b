#pragma once
// Pictures of the label designer: one 24-bit raster (a QImage in Format_BGR888, rows blue
// first, shared implicitly so that copies are cheap) with its resolution, a transparent colour
// and the brush colour of its canvas. A class per file format decides how the picture is
// written; every class reads every supported format, recognised by the file's magic bytes.
//
// A picture loaded from bytes keeps those bytes while it is not modified and writes them back
// unchanged, so a JPEG photo is not re-encoded each time a design is saved.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace imaging {

// Colours of this layer are RGB values 0x00RRGGBB.
constexpr uint32_t kNoColor = 0x1FFFFFFF;

// Refused before anything is allocated: a side above kMaxSide or more than kMaxPixels.
constexpr int kMaxSide = 30000;
constexpr int64_t kMaxPixels = 250'000'000;
bool SizeAllowed(int64_t width, int64_t height);
// Lowers the pixel cap below kMaxPixels for this process (never raises it): fuzzing harnesses
// use it to keep inputs quick. 0 restores the default.
void SetPixelLimit(int64_t maxPixels);
// The decoded pixels the pictures of one design, or of one paste, may take together (see
// TPixelBudget): a little more than one picture at the pixel cap.
int64_t DocumentPixelBudget();

// Every failure of this layer (unreadable or damaged file, unsupported format, write error).
class EImageError : public std::runtime_error {
 public:
  explicit EImageError(const std::string& what) : std::runtime_error(what) {}
};

// A picture refused because the pictures read before it took the pixel budget in force.
class EPixelBudgetExceeded : public EImageError {
 public:
  using EImageError::EImageError;
};

// The decoded pixels the pictures of one design, or of one paste, may take together. While a
// budget is in force on this thread, a picture that would take more pixels than remain is
// refused (EPixelBudgetExceeded) before anything is allocated for it, and every picture read
// from bytes (LoadFromBytes) takes its pixels from the budget. An inner budget is in force
// until it ends.
class TPixelBudget {
 public:
  explicit TPixelBudget(int64_t pixels);
  ~TPixelBudget();
  TPixelBudget(const TPixelBudget&) = delete;
  TPixelBudget& operator=(const TPixelBudget&) = delete;

  int64_t Remaining() const { return remaining_; }
  // Whether a picture was refused for this budget.
  bool Refused() const { return refused_; }
  // The budget in force on this thread; nullptr when none.
  static TPixelBudget* Current();
  // A picture of this size is about to be made: throws EPixelBudgetExceeded when more pixels
  // than remain would be taken (nothing when no budget is in force).
  static void Check(int64_t width, int64_t height);
  // A picture of that many pixels was read.
  static void Take(int64_t pixels);

 private:
  int64_t remaining_;
  bool refused_ = false;
  TPixelBudget* previous_;
};

// File formats recognised by their content.
enum class FileKind { Unknown, Bmp, Jpeg, Png, Gif, Tiff, Ico, Pcx, Tga, Wmf, Emf, Pdf };

// The format of the bytes by their magic (TGA, which has none, by a plausible header).
FileKind DetectFileKind(const QByteArray& bytes);
const char* FileKindName(FileKind kind);

// Compression of written TIFF pages.
enum class TiffCompression { None, Lzw, PackBits, Deflate, Jpeg, CcittG3, CcittG4 };

class TDibGraphic {
 public:
  TDibGraphic();
  virtual ~TDibGraphic();
  TDibGraphic(const TDibGraphic&);
  TDibGraphic& operator=(const TDibGraphic&);

  // The picture format code of the class (0 bitmap, 1 JPEG, 2 metafile, 4 PCX, 5 PDF, 6 PNG,
  // 7 TGA, 8 TIFF).
  virtual int FormatCode() const { return 0; }
  virtual const char* ClassName() const { return "TDibGraphic"; }
  virtual std::unique_ptr<TDibGraphic> Clone() const;

  // Copies picture, resolution, transparency and brush of Source into this picture, whatever
  // its class. Stored bytes follow only when this class writes their format itself.
  void Assign(const TDibGraphic& source);

  // A new 24-bit picture filled with the brush colour (white unless set).
  void NewImage(int width, int height);
  // Fills the picture with Rgb and makes Rgb the brush colour.
  void Fill(uint32_t rgb);
  void Clear();

  bool Empty() const { return image_.isNull(); }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }

  // Row access: 3 bytes per pixel, blue first. The non-const forms mark the picture modified.
  const uint8_t* ScanLine(int row) const;
  uint8_t* ScanLine(int row);
  // 0x00RRGGBB of one pixel (slow; for single probes only).
  uint32_t PixelRgb(int x, int y) const;

  const QImage& Image() const { return image_; }
  QImage& MutableImage();  // marks modified
  // Takes any QImage; converted to 24 bits (alpha composed onto white). Marks modified.
  void SetImage(const QImage& image);

  double XDotsPerInch() const { return xdpi_; }
  double YDotsPerInch() const { return ydpi_; }
  void SetDotsPerInch(double x, double y);

  bool Transparent() const { return transparent_; }
  uint32_t TransparentColor() const { return transparentColor_; }  // RGB value
  void SetTransparentColor(uint32_t rgb);  // also marks the picture transparent
  void SetTransparent(bool on) { transparent_ = on; }

  // The colour the picture's canvas was filled with: background of AutoCropGraphic and of
  // free rotation.
  uint32_t BrushColor() const { return brushColor_; }
  void SetBrushColor(uint32_t rgb) { brushColor_ = rgb & 0xFFFFFF; }

  // Loading: every class reads every supported format. Throws EImageError; on failure the
  // picture is left as it was.
  void LoadFromFile(const QString& fileName);
  void LoadFromBytes(const QByteArray& bytes);
  // Saving in this class's format (or the kept bytes while unmodified).
  void SaveToFile(const QString& fileName) const;
  QByteArray SaveToBytes() const;

  bool Modified() const { return keptBytes_.isEmpty(); }
  void MarkModified() { keptBytes_.clear(); }
  const QByteArray& KeptBytes() const { return keptBytes_; }
  FileKind LoadedKind() const { return loadedKind_; }

 protected:
  // Encodes the picture in the class's own format.
  virtual QByteArray Encode() const;
  // Writes the encoded picture to a file atomically (a class may stream it there).
  virtual void EncodeToFile(const QString& fileName) const;
  // Whether bytes of this kind are this class's own format (kept and written back).
  virtual bool WritesKind(FileKind kind) const { return kind == FileKind::Bmp; }
  // Decodes bytes into this picture (the raster, resolution and transparency).
  virtual void Decode(const QByteArray& bytes, FileKind kind);

  QImage image_;
  double xdpi_ = 96.0, ydpi_ = 96.0;
  bool transparent_ = false;
  uint32_t transparentColor_ = 0;
  uint32_t brushColor_ = 0xFFFFFF;
  QByteArray keptBytes_;
  FileKind loadedKind_ = FileKind::Unknown;
};

// Windows bitmaps (also the class of icons and GIF files).
class TBitmapGraphic : public TDibGraphic {
 public:
  int FormatCode() const override { return 0; }
  const char* ClassName() const override { return "TBitmapGraphic"; }
  std::unique_ptr<TDibGraphic> Clone() const override;
 protected:
  bool WritesKind(FileKind kind) const override {
    return kind == FileKind::Bmp || kind == FileKind::Ico || kind == FileKind::Gif;
  }
};

class TJpegGraphic : public TDibGraphic {
 public:
  int FormatCode() const override { return 1; }
  const char* ClassName() const override { return "TJpegGraphic"; }
  std::unique_ptr<TDibGraphic> Clone() const override;
  int Quality() const { return quality_; }
  void SetQuality(int q) { quality_ = q < 1 ? 1 : q > 100 ? 100 : q; }
  // Decodes a JPEG reduced by DCT scaling to the smallest size that is still at least
  // MinWidth x MinHeight (a fast thumbnail); other formats load at full size.
  void LoadScaledFromBytes(const QByteArray& bytes, int minWidth, int minHeight);
 protected:
  QByteArray Encode() const override;
  bool WritesKind(FileKind kind) const override { return kind == FileKind::Jpeg; }
 private:
  int quality_ = 90;
};

// Windows and enhanced metafiles, rasterised at 96 dots per inch when read. Written as an
// enhanced metafile that holds the picture.
class TMetaFileGraphic : public TDibGraphic {
 public:
  int FormatCode() const override { return 2; }
  const char* ClassName() const override { return "TMetaFileGraphic"; }
  std::unique_ptr<TDibGraphic> Clone() const override;
 protected:
  QByteArray Encode() const override;
  bool WritesKind(FileKind kind) const override {
    return kind == FileKind::Wmf || kind == FileKind::Emf;
  }
};

class TPcxGraphic : public TDibGraphic {
 public:
  int FormatCode() const override { return 4; }
  const char* ClassName() const override { return "TPcxGraphic"; }
  std::unique_ptr<TDibGraphic> Clone() const override;
 protected:
  QByteArray Encode() const override;
  bool WritesKind(FileKind kind) const override { return kind == FileKind::Pcx; }
};

// PDF documents: the first page, rendered at 96 dots per inch. Written as a one-page PDF
// whose page is the picture at its resolution.
class TPdfGraphic : public TDibGraphic {
 public:
  int FormatCode() const override { return 5; }
  const char* ClassName() const override { return "TPdfGraphic"; }
  std::unique_ptr<TDibGraphic> Clone() const override;
 protected:
  QByteArray Encode() const override;
  bool WritesKind(FileKind kind) const override { return kind == FileKind::Pdf; }
};

class TPngGraphic : public TDibGraphic {
 public:
  int FormatCode() const override { return 6; }
  const char* ClassName() const override { return "TPngGraphic"; }
  std::unique_ptr<TDibGraphic> Clone() const override;
  // zlib level 0..9 of written files; the default favours speed.
  int CompressionLevel() const { return level_; }
  void SetCompressionLevel(int level) { level_ = level < 0 ? 0 : level > 9 ? 9 : level; }
 protected:
  QByteArray Encode() const override;
  // Streams the file as it is compressed.
  void EncodeToFile(const QString& fileName) const override;
  bool WritesKind(FileKind kind) const override { return kind == FileKind::Png; }
 private:
  int level_ = 2;
};

class TTgaGraphic : public TDibGraphic {
 public:
  int FormatCode() const override { return 7; }
  const char* ClassName() const override { return "TTgaGraphic"; }
  std::unique_ptr<TDibGraphic> Clone() const override;
 protected:
  QByteArray Encode() const override;
  bool WritesKind(FileKind kind) const override { return kind == FileKind::Tga; }
};

class TTiffGraphic : public TDibGraphic {
 public:
  int FormatCode() const override { return 8; }
  const char* ClassName() const override { return "TTiffGraphic"; }
  std::unique_ptr<TDibGraphic> Clone() const override;

  TiffCompression Compression() const { return compression_; }
  void SetCompression(TiffCompression c) { compression_ = c; }

  // Number of pages (directories) of TIFF bytes; 0 when they are not a readable TIFF.
  static int PageCount(const QByteArray& bytes);
  // Loads page Page (0-based) of TIFF bytes.
  void LoadPageFromBytes(const QByteArray& bytes, int page);
  // Appends this picture as a further page of an existing TIFF file (a missing or empty
  // file becomes a one-page TIFF).
  void AppendToFile(const QString& fileName) const;
  // Writes several pictures as the pages of one TIFF.
  static QByteArray EncodePages(const std::vector<const TDibGraphic*>& pages,
                                TiffCompression compression);
 protected:
  QByteArray Encode() const override;
  bool WritesKind(FileKind kind) const override { return kind == FileKind::Tiff; }
 private:
  TiffCompression compression_ = TiffCompression::Lzw;
};

// Picture format codes (the one-byte code stored with every picture of a design).
constexpr int kFormatBitmap = 0, kFormatJpeg = 1, kFormatMetafile = 2, kFormatIcon = 3,
              kFormatPcx = 4, kFormatPdf = 5, kFormatPng = 6, kFormatTga = 7, kFormatTiff = 8,
              kFormatGif = 9;

// A new empty picture of the class of a format code; 0, 3, 9 and every unknown code give
// TBitmapGraphic.
std::unique_ptr<TDibGraphic> GraphicClassOfFormat(int code);
// The format code of a picture's class (any other class 0).
int GraphicToImageFormat(const TDibGraphic& graphic);
// The format code of a file extension with its dot, compared in lower case; unknown 0.
int ExtToImageFormat(const QString& ext);
// The format code that the content of bytes belongs to (-1 when unknown).
int ImageFormatOfKind(FileKind kind);

// Reads a file's bytes with a size cap (files above 512 MB are refused).
QByteArray ReadFileCapped(const QString& fileName);
// Writes bytes to a file atomically; throws EImageError on failure.
void WriteFileBytes(const QString& fileName, const QByteArray& bytes);

}  // namespace imaging
