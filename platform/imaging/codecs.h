#pragma once
// Readers and writers of the individual file formats (internal to the imaging layer).
// Every reader works on untrusted bytes: it checks each read, refuses oversized pictures
// before allocating and throws EImageError with a plain message.
#include "platform/imaging/dib_graphic.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace imaging::codec {

struct Decoded {
  QImage image;  // Format_BGR888
  double xdpi = 0, ydpi = 0;  // 0: the file gives none
  bool transparent = false;
  uint32_t transparentRgb = 0;
};

// A new 24-bit picture; throws when the size is refused or memory is short.
QImage NewBgr(int64_t width, int64_t height);
// Throws when a picture of that size is refused: beyond the caps, or beyond the pixel budget
// in force (TPixelBudget).
void CheckSize(int64_t width, int64_t height);
// The side limit alone, for pictures written as they are made (never whole in memory).
void CheckStreamedSize(int64_t width, int64_t height);
[[noreturn]] void Fail(const char* format, const char* detail = nullptr);

Decoded DecodeJpeg(const QByteArray& bytes, int minWidth = 0, int minHeight = 0);
QByteArray EncodeJpeg(const QImage& image, int quality, double xdpi, double ydpi);

// A JPEG file written from rows that arrive in bands, top to bottom; Sink takes the file piece
// by piece and may throw (the encoder then throws EImageError). Finish checks that every row
// came and ends the file.
using JpegSink = std::function<void(const char* data, qsizetype size)>;
class JpegStreamEncoder {
 public:
  JpegStreamEncoder(int width, int height, int quality, double xdpi, double ydpi,
                    const JpegSink& sink);
  ~JpegStreamEncoder();
  JpegStreamEncoder(const JpegStreamEncoder&) = delete;
  JpegStreamEncoder& operator=(const JpegStreamEncoder&) = delete;
  void Write(const QImage& rows);
  void Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// What names the format in error messages (a PNG inside an icon is a damaged icon).
Decoded DecodePng(const QByteArray& bytes, const char* what = "PNG");
QByteArray EncodePng(const QImage& image, int level, double xdpi, double ydpi,
                     bool transparent, uint32_t transparentRgb);
// The same file handed to Sink piece by piece, in order, as it is made (Sink may throw).
using PngSink = std::function<void(const char* data, qsizetype size)>;
void EncodePngTo(const QImage& image, int level, double xdpi, double ydpi, bool transparent,
                 uint32_t transparentRgb, const PngSink& sink);

// A PNG file written from rows that arrive in slabs, top to bottom, each slab coded on all
// cores. A slab holds, before its new rows (from firstRow on), at least
// min(rows written so far, ContextRows(width)) rows that were written before, the rows the
// filter and the dictionary of its first band need. Finish checks that every row came and ends
// the file.
class PngStreamEncoder {
 public:
  PngStreamEncoder(int width, int height, int level, double xdpi, double ydpi, bool transparent,
                   uint32_t transparentRgb, const PngSink& sink);
  ~PngStreamEncoder();
  PngStreamEncoder(const PngStreamEncoder&) = delete;
  PngStreamEncoder& operator=(const PngStreamEncoder&) = delete;
  static int ContextRows(int width);
  void Write(const QImage& slab, int firstRow);
  // The same with the rows written before (at least as many as a slab holds; a null picture
  // before the first rows) in a picture of their own, so that the new rows need no copy.
  void Write(const QImage& context, const QImage& rows);
  void Finish();
  int RowsWritten() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

int TiffPageCount(const QByteArray& bytes);
Decoded DecodeTiff(const QByteArray& bytes, int page);
struct TiffPage {
  const QImage* image;
  double xdpi, ydpi;
};
QByteArray EncodeTiff(const std::vector<TiffPage>& pages, TiffCompression compression,
                      const QByteArray& appendTo = QByteArray());

Decoded DecodeGif(const QByteArray& bytes);

Decoded DecodeBmp(const QByteArray& bytes);
// A DIB (info header, palette, bits) as found in icons and metafiles. IconMask: the height
// counts the AND mask too, whose set bits are made white. What names the format in error
// messages ("Damaged icon file").
Decoded DecodeDib(const uint8_t* data, size_t size, bool iconMask, size_t bitsOffset = 0,
                  const char* what = "BMP");
QByteArray EncodeBmp(const QImage& image, double xdpi, double ydpi);
// The 40-byte info header and bottom-up 24-bit rows of a picture.
QByteArray EncodeDib24(const QImage& image, double xdpi, double ydpi);
Decoded DecodeIco(const QByteArray& bytes);

Decoded DecodePcx(const QByteArray& bytes);
QByteArray EncodePcx(const QImage& image, double xdpi, double ydpi);

bool LooksLikeTga(const QByteArray& bytes);
Decoded DecodeTga(const QByteArray& bytes);
QByteArray EncodeTga(const QImage& image);

Decoded DecodePdf(const QByteArray& bytes);
QByteArray EncodePdf(const QImage& image, double xdpi, double ydpi);

Decoded DecodeWmf(const QByteArray& bytes);
Decoded DecodeEmf(const QByteArray& bytes);
QByteArray EncodeEmf(const QImage& image, double xdpi, double ydpi);

// Collects rows of 24-bit pixels (blue first) and averages them into a picture Factor times
// smaller in each direction (the last block of a row or column may be narrower). The rows come
// top to bottom, or bottom to top when BottomUp (as a bitmap stores them); the blocks are the
// same either way.
class RowReducer {
 public:
  RowReducer(int width, int height, int factor, bool bottomUp = false);
  void AddRow(const uint8_t* bgr);
  QImage Take();  // the reduced picture once every row came

 private:
  void Flush(int outRow);
  int width_, height_, factor_, rowsIn_ = 0, rowsPending_ = 0;
  bool bottomUp_;
  std::vector<uint64_t> sums_;
  QImage out_;
};

// A bitmap file reduced as its rows are read (Factor as for RowReducer); only the reduced
// picture and one row are held.
QImage DecodeBmpReduced(const QByteArray& bytes, int factor, const std::function<bool()>& cancelled);

// A PNG picture reduced row by row (a null image for an interlaced PNG, whose rows do not
// arrive in order).
QImage DecodePngReduced(const QByteArray& bytes, int factor, const std::function<bool()>& cancelled);

// Little-endian readers over a checked range.
inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void Put16(QByteArray& b, uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
inline void Put32(QByteArray& b, uint32_t v) {
  b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)).append(char((v >> 16) & 0xFF))
      .append(char(v >> 24));
}

}  // namespace imaging::codec
