/*
 * Finds a picture's size from its header bytes, then makes a block-averaged small copy while
 * holding as little of the full picture as the format allows. The declared size drives both the
 * limit check before decoding and the choice of factor. Non-interlaced PNG and BMP go to row-wise
 * decoders, JPEG is scaled while decoding and then averaged, and the rest is decoded whole and
 * averaged. RowReducer does the averaging here: it must be given every source row, in order,
 * before its result can be taken.
 */
#include "platform/imaging/reduced_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/imaging/codecs.h"
#include "platform/imaging/dib_graphic.h"

namespace imaging {

namespace {

uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

// The frame header (SOFn) of a JPEG stream, found by walking its markers.
QSize JpegSize(const uint8_t* p, qsizetype n) {
  // Starts after the two-byte start marker; the loop condition keeps a marker and its length field
  // readable.
  qsizetype i = 2;
  while (i + 4 <= n) {
    if (p[i] != 0xFF) return {};
    const uint8_t m = p[i + 1];
    if (m == 0xFF) {
      ++i;  // fill byte
      continue;
    }
    // These markers stand alone with no length field, so reading one would misplace every later
    // step.
    if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      i += 2;
      continue;
    }
    if (m == 0xDA || m == 0xD9) return {};  // the picture's data before any frame header
    const qsizetype length = qsizetype(Be16(p + i + 2));
    // C4, C8 and CC lie in the frame range but are not frame headers (C4 holds Huffman tables).
    const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) {
      // The length counts its own two bytes, then precision, height and width: 7 in all. The last
      // byte read is p[i + 8].
      if (i + 9 > n || length < 7) return {};
      return QSize(int(Be16(p + i + 7)), int(Be16(p + i + 5)));
    }
    if (length < 2) return {};
    i += 2 + length;
  }
  return {};
}

// Sizes are only reported when they fit an int; larger ones are refused as too large.
QSize Checked(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0) return {};
  return QSize(int(std::min<int64_t>(w, INT32_MAX)), int(std::min<int64_t>(h, INT32_MAX)));
}

// Byte 28 is IHDR's interlace method, after the signature, chunk length and type, both sizes and
// four one-byte fields.
bool InterlacedPng(const QByteArray& bytes) {
  return bytes.size() > 28 && uint8_t(bytes[28]) != 0;
}

// The DCT scale the JPEG reader uses for a reduced picture of at least minWidth x minHeight.
int JpegDenominator(QSize size, int minWidth, int minHeight) {
  // Tries the strongest reduction first: 4000 x 3000 for at least 600 x 400 fails at 8 (500 x 375)
  // and takes 4 (1000 x 750).
  for (int d : {8, 4, 2}) {
    const int64_t w = (int64_t(size.width()) + d - 1) / d, h = (int64_t(size.height()) + d - 1) / d;
    if (w >= minWidth && h >= minHeight) return d;
  }
  return 1;
}

}  // namespace

QSize DeclaredSize(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
  const qsizetype n = bytes.size();
  switch (DetectFileKind(bytes)) {
    case FileKind::Png:
      if (n < 24) return {};
      return Checked(Be32(p + 16), Be32(p + 20));
    case FileKind::Jpeg:
      return JpegSize(p, n);
    case FileKind::Gif:
      if (n < 10) return {};
      return Checked(codec::Le16(p + 6), codec::Le16(p + 8));
    case FileKind::Bmp: {
      if (n < 26) return {};
      const uint32_t header = codec::Le32(p + 14);
      if (header == 12) return Checked(codec::Le16(p + 18), codec::Le16(p + 20));
      if (n < 26 || header < 40) return {};
      // A negative height marks rows stored top down. Widening to 64 bits first lets even the
      // lowest int32 be negated.
      const int64_t h = int32_t(codec::Le32(p + 22));
      return Checked(int32_t(codec::Le32(p + 18)), h < 0 ? -h : h);
    }
    case FileKind::Pcx:
      // The header stores inclusive corners, hence the + 1: columns 0 to 639 are 640 wide.
      return Checked(int64_t(codec::Le16(p + 8)) - codec::Le16(p + 4) + 1,
                     int64_t(codec::Le16(p + 10)) - codec::Le16(p + 6) + 1);
    case FileKind::Tga:
      if (n < 18) return {};
      return Checked(codec::Le16(p + 12), codec::Le16(p + 14));
    default:
      return {};
  }
}

int ReductionFactor(QSize size, int minWidth, int minHeight) {
  if (!size.isValid()) return 1;
  // The smaller quotient wins so that neither side drops below its minimum: 4000 x 3000 for 600 x
  // 400 gives 6 and 7, so 6.
  const int fx = size.width() / std::max(1, minWidth);
  const int fy = size.height() / std::max(1, minHeight);
  return std::max(1, std::min(fx, fy));
}

int64_t ReducedLoadPixels(const QByteArray& bytes, int minWidth, int minHeight) {
  const QSize size = DeclaredSize(bytes);
  if (!size.isValid()) return -1;
  const int64_t whole = int64_t(size.width()) * size.height();
  switch (DetectFileKind(bytes)) {
    case FileKind::Jpeg: {
      const int d = JpegDenominator(size, minWidth, minHeight);
      return ((int64_t(size.width()) + d - 1) / d) * ((int64_t(size.height()) + d - 1) / d);
    }
    case FileKind::Png:
      // Must match LoadReduced, which sends interlaced pictures to the whole decode.
      if (InterlacedPng(bytes)) return whole;
      [[fallthrough]];
    case FileKind::Bmp: {  // the reduced picture and one row
      const int f = ReductionFactor(size, minWidth, minHeight);
      return ((int64_t(size.width()) + f - 1) / f) * ((int64_t(size.height()) + f - 1) / f) + size.width();
    }
    default:
      return whole;
  }
}

QImage LoadReduced(const QByteArray& bytes, int minWidth, int minHeight,
                   const std::function<bool()>& cancelled) {
  const FileKind kind = DetectFileKind(bytes);
  if (kind == FileKind::Unknown)
    throw EImageError(bytes.isEmpty() ? "The picture is empty" : "Unknown or unsupported picture format");
  const QSize declared = DeclaredSize(bytes);
  if (declared.isValid()) codec::CheckSize(declared.width(), declared.height());
  if (kind == FileKind::Png && !InterlacedPng(bytes)) {
    const QImage reduced =
        codec::DecodePngReduced(bytes, ReductionFactor(declared, minWidth, minHeight), cancelled);
    // A null result is no error here; the picture falls through to the whole decode below.
    if (!reduced.isNull()) return reduced;
  }
  if (kind == FileKind::Bmp && declared.isValid())
    return codec::DecodeBmpReduced(bytes, ReductionFactor(declared, minWidth, minHeight), cancelled);
  if (kind == FileKind::Jpeg) {
    TJpegGraphic jpeg;
    jpeg.LoadScaledFromBytes(bytes, minWidth, minHeight);
    // The DCT scale stops at 8, so a large photo may need more: a scaled 2000 x 1500 for 600 x 400
    // is divided by 3 again.
    return ReduceBgr(jpeg.Image(), ReductionFactor(jpeg.Image().size(), minWidth, minHeight));
  }
  TDibGraphic picture;
  picture.LoadFromBytes(bytes);
  // On this path cancelling is checked once, between decoding and averaging.
  if (cancelled && cancelled()) throw EImageError("Cannot read the picture: cancelled");
  return ReduceBgr(picture.Image(), ReductionFactor(picture.Image().size(), minWidth, minHeight));
}

QImage ReduceBgr(const QImage& image, int factor) {
  if (factor <= 1 || image.isNull()) return image;
  const QImage source = image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
  codec::RowReducer reducer(source.width(), source.height(), factor);
  for (int y = 0; y < source.height(); ++y) reducer.AddRow(source.constScanLine(y));
  return reducer.Take();
}

namespace codec {

RowReducer::RowReducer(int width, int height, int factor, bool bottomUp)
    : width_(width), height_(height), factor_(std::max(1, factor)), bottomUp_(bottomUp) {
  // Rounds up so leftover pixels get a block of their own: width 10 with factor 4 gives blocks of
  // 4, 4 and 2.
  const int outW = (width_ + factor_ - 1) / factor_, outH = (height_ + factor_ - 1) / factor_;
  out_ = NewBgr(outW, outH);
  sums_.assign(size_t(outW) * 3, 0);
}

void RowReducer::AddRow(const uint8_t* bgr) {
  if (rowsIn_ >= height_) return;
  for (int x = 0; x < width_; ++x) {
    uint64_t* s = &sums_[size_t(x / factor_) * 3];
    s[0] += bgr[3 * x];
    s[1] += bgr[3 * x + 1];
    s[2] += bgr[3 * x + 2];
  }
  // The row's place counted from the top: its block is complete with its first row when the
  // rows come bottom up, with its last (or the picture's last) when they come top down.
  const int y = bottomUp_ ? height_ - 1 - rowsIn_ : rowsIn_;
  ++rowsIn_;
  ++rowsPending_;
  // With height 10 and factor 4, top-down rows flush at y = 3, 7 and 9, bottom-up ones at 8, 4 and
  // 0.
  if (bottomUp_ ? y % factor_ == 0 : ((y + 1) % factor_ == 0 || y == height_ - 1)) Flush(y / factor_);
}

void RowReducer::Flush(int outRow) {
  uint8_t* o = out_.scanLine(outRow);
  for (int ox = 0; ox < out_.width(); ++ox) {
    const int cols = std::min(factor_, width_ - ox * factor_);
    // Edge blocks hold fewer pixels, so the divisor is what was really summed; a fixed factor
    // squared would darken them.
    const uint64_t count = uint64_t(cols) * uint64_t(rowsPending_);
    for (int c = 0; c < 3; ++c) o[3 * ox + c] = uint8_t((sums_[size_t(ox) * 3 + c] + count / 2) / count);
  }
  // The sums are shared by all block rows and must start the next one at zero.
  std::fill(sums_.begin(), sums_.end(), 0);
  rowsPending_ = 0;
}

QImage RowReducer::Take() {
  if (rowsIn_ < height_) throw EImageError("The picture ends early");
  return out_;
}

}  // namespace codec

}  // namespace imaging
