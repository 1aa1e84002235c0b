#include "platform/imaging/band_buffer.h"

#include "platform/imaging/codecs.h"
#include "platform/imaging/dib_graphic.h"

namespace imaging {

QImage TBandBuffer::Take(int width, int height, QImage::Format format) {
  if (width <= 0 || height <= 0) throw EImageError("There is no picture of that size");
  // A picture handed out before and still held keeps the memory it lies in: it is never
  // written over.
  if (buffer_.isNull() || !buffer_.isDetached() || buffer_.format() != format ||
      buffer_.width() != width || buffer_.height() < height) {
    buffer_ = QImage();
    buffer_ = format == QImage::Format_BGR888 ? codec::NewBgr(width, height)
                                              : QImage(width, height, format);
    if (buffer_.isNull()) throw EImageError("Out of memory for the picture");
  }
  // A picture over the buffer's rows that holds a share of the buffer while it lives: written
  // through, it writes the buffer (no copy), and the buffer is not taken again before it is
  // gone.
  uchar* bits = buffer_.bits();
  auto* share = new QImage(buffer_);
  QImage picture(bits, width, height, buffer_.bytesPerLine(), format,
                 [](void* kept) { delete static_cast<QImage*>(kept); }, share);
  if (picture.isNull()) {
    delete share;
    throw EImageError("Out of memory for the picture");
  }
  return picture;
}

}  // namespace imaging
