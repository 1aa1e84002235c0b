#pragma once
// Memory for pictures made band after band (a part drawn in bands of rows, resampled rows, rows
// on their way into a file): one buffer serves every band of a job, so that a long job neither
// maps and clears fresh pages for each band nor leaves the allocator holding the freed ones.
#include <QImage>

namespace imaging {

class TBandBuffer {
 public:
  // A picture of width x height in `format`, in the buffer's memory when no picture it gave
  // before is still held anywhere (the buffer grows to the largest band asked for), otherwise
  // in memory of its own. Its pixels are whatever the memory held: the caller writes every
  // one. Throws EImageError when the memory cannot be had.
  QImage Take(int width, int height, QImage::Format format);
  // Whether a picture it gave is still held somewhere (the next one then takes new memory).
  bool Held() const { return !buffer_.isNull() && !buffer_.isDetached(); }

 private:
  QImage buffer_;
};

}  // namespace imaging
