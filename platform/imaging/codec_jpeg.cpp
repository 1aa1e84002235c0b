// JPEG through libjpeg(-turbo). The library reports errors by calling an error handler that
// must not return; it jumps back with longjmp into small C-style frames that hold no C++
// objects, so nothing is skipped that would need destroying.
#include "platform/imaging/codecs.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include <sys/mman.h>

#include <jpeglib.h>
#include <jerror.h>

namespace imaging::codec {

namespace {

// Pictures of this many bytes or more get memory of their own from the system, in large pages
// where it has them: a 24-megapixel photo is 72 MB, and taking it 4 KB at a time as the
// decoder first writes each row costs some 18,000 page faults, about a fifth of the decode.
// The rows are laid out as a QImage lays them out itself.
constexpr size_t kLargeFrameBytes = size_t(8) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

struct Mapping {
  void* base;
  size_t size;
};

void ReleaseMapping(void* info) {
  auto* m = static_cast<Mapping*>(info);
  munmap(m->base, m->size);
  delete m;
}

QImage LargeFrame(int width, int height, size_t stride) {
  const size_t bytes = (stride * size_t(height) + kHugePage - 1) & ~(kHugePage - 1);
  // Mapped one large page more than needed, then trimmed to start on a large-page boundary.
  void* raw = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                   -1, 0);
  if (raw == MAP_FAILED) return {};
  const uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1);
  const size_t head = start - reinterpret_cast<uintptr_t>(raw);
  if (head) munmap(raw, head);
  if (kHugePage - head) munmap(reinterpret_cast<void*>(start + bytes), kHugePage - head);
  void* base = reinterpret_cast<void*>(start);
  madvise(base, bytes, MADV_HUGEPAGE);  // advice only: without large pages the memory still serves
  auto* m = new (std::nothrow) Mapping{base, bytes};
  if (!m) {
    munmap(base, bytes);
    return {};
  }
  QImage img(static_cast<uchar*>(base), width, height, qsizetype(stride), QImage::Format_BGR888,
             ReleaseMapping, m);
  if (img.isNull()) ReleaseMapping(m);
  return img;
}

}  // namespace

QImage NewBgr(int64_t width, int64_t height) {
  CheckSize(width, height);
  const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  if (stride * size_t(height) >= kLargeFrameBytes) {
    QImage img = LargeFrame(int(width), int(height), stride);
    if (!img.isNull()) return img;
  }
  QImage img(int(width), int(height), QImage::Format_BGR888);
  if (img.isNull()) throw EImageError("Out of memory for the picture");
  return img;
}

void CheckSize(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) throw EImageError("The picture has no size");
  if (!SizeAllowed(width, height))
    throw EImageError("The picture is too large (" + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels)");
  TPixelBudget::Check(width, height);
}

void CheckStreamedSize(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) throw EImageError("The picture has no size");
  if (width > kMaxSide || height > kMaxSide)
    throw EImageError("The picture is too large (" + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels)");
}

void Fail(const char* format, const char* detail) {
  std::string msg = format;
  if (detail && *detail) msg += std::string(": ") + detail;
  throw EImageError(msg);
}

namespace {

struct JpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr c) {
  auto* err = reinterpret_cast<JpegError*>(c->err);
  (*c->err->format_message)(c, err->message);
  longjmp(err->jump, 1);
}

// Warnings are ignored, except a file that ends early: that is a damaged picture.
void OnJpegMessage(j_common_ptr c, int level) {
  if (level < 0 && c->err->msg_code == JWRN_JPEG_EOF) {
    auto* err = reinterpret_cast<JpegError*>(c->err);
    std::snprintf(err->message, sizeof err->message, "the file ends early");
    longjmp(err->jump, 1);
  }
}

void InitError(JpegError* err) {
  std::memset(err, 0, sizeof *err);
  jpeg_std_error(&err->pub);
  err->pub.error_exit = OnJpegError;
  err->pub.emit_message = OnJpegMessage;
}

int CreateDecompress(jpeg_decompress_struct* ci, JpegError* err) {
  if (setjmp(err->jump)) return 1;
  jpeg_create_decompress(ci);
  return 0;
}

// A progressive file may hold any number of scans, each a full pass over the picture; real
// files have a dozen, so hundreds mean a damaged or hostile file.
void OnJpegProgress(j_common_ptr c) {
  if (c->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number > 500) {
      auto* err = reinterpret_cast<JpegError*>(c->err);
      std::snprintf(err->message, sizeof err->message, "too many scans");
      longjmp(err->jump, 1);
    }
  }
}

int ReadJpegHeader(jpeg_decompress_struct* ci, JpegError* err, const uint8_t* data,
                   unsigned long size, jpeg_progress_mgr* progress) {
  if (setjmp(err->jump)) return 1;
  progress->progress_monitor = OnJpegProgress;
  ci->progress = progress;
  // Working memory beyond the picture itself (a progressive file keeps every coefficient).
  ci->mem->max_memory_to_use = 2000L * 1024 * 1024;
  jpeg_mem_src(ci, data, size);
  jpeg_read_header(ci, TRUE);
  return 0;
}

int SetupOutput(jpeg_decompress_struct* ci, JpegError* err, unsigned denom) {
  if (setjmp(err->jump)) return 1;
  if (ci->jpeg_color_space == JCS_CMYK || ci->jpeg_color_space == JCS_YCCK)
    ci->out_color_space = JCS_CMYK;
  else
    ci->out_color_space = JCS_EXT_BGR;
  ci->scale_num = 1;
  ci->scale_denom = denom;
  ci->dct_method = JDCT_ISLOW;
  jpeg_calc_output_dimensions(ci);
  return 0;
}

// Rows go straight into the picture; CMYK rows go through Temp (4 bytes a pixel).
int ReadJpegRows(jpeg_decompress_struct* ci, JpegError* err, uint8_t* bits, size_t stride,
                 uint8_t* temp, int invertedCmyk, std::atomic<size_t>* rowsDone) {
  if (setjmp(err->jump)) return 1;
  jpeg_start_decompress(ci);
  while (ci->output_scanline < ci->output_height) {
    rowsDone->store(ci->output_scanline, std::memory_order_relaxed);
    uint8_t* dst = bits + size_t(ci->output_scanline) * stride;
    JSAMPROW row = temp ? temp : dst;
    if (jpeg_read_scanlines(ci, &row, 1) != 1) return 2;
    if (temp) {
      for (JDIMENSION x = 0; x < ci->output_width; ++x) {
        unsigned c = temp[4 * x], m = temp[4 * x + 1], y = temp[4 * x + 2], k = temp[4 * x + 3];
        if (!invertedCmyk) { c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k; }
        dst[3 * x + 2] = uint8_t((c * k + 127) / 255);
        dst[3 * x + 1] = uint8_t((m * k + 127) / 255);
        dst[3 * x] = uint8_t((y * k + 127) / 255);
      }
    }
  }
  jpeg_finish_decompress(ci);
  return 0;
}

// Takes the pages of a large picture from the system a little ahead of the rows the decoder
// writes, on a thread of its own: the system clears each page it hands out, and that work then
// runs beside the decoding instead of inside it. The pages stay only a few megabytes ahead, so
// they are still in the cache when the decoder fills them. Only page tables change; the
// picture's bytes are never touched here.
class PageTaker {
 public:
  PageTaker(uint8_t* bits, size_t stride, size_t rows, const std::atomic<size_t>* rowsDone)
      : bits_(bits), stride_(stride), rows_(rows), rowsDone_(rowsDone) {
    if (stride * rows < kLargeFrameBytes) return;
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // Without the thread the decoder takes its pages itself.
    }
  }
  ~PageTaker() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
  }
  PageTaker(const PageTaker&) = delete;
  PageTaker& operator=(const PageTaker&) = delete;

 private:
  static constexpr size_t kStep = size_t(2) << 20;
  static constexpr size_t kAhead = size_t(4) << 20;

  void Run() {
#ifdef MADV_POPULATE_WRITE
    const uintptr_t begin = reinterpret_cast<uintptr_t>(bits_) & ~(kHugePage - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(bits_) + stride_ * rows_;
    for (uintptr_t at = begin; at < end; at += kStep) {
      // Wait until the decoder is within kAhead of this step.
      for (;;) {
        if (stop_.load(std::memory_order_relaxed)) return;
        const uintptr_t written = reinterpret_cast<uintptr_t>(bits_) +
                                  rowsDone_->load(std::memory_order_relaxed) * stride_;
        if (at < written + kAhead) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      const size_t len = std::min<size_t>(kStep, end - at);
      if (madvise(reinterpret_cast<void*>(at), len, MADV_POPULATE_WRITE) != 0) return;
    }
#endif
  }

  uint8_t* bits_;
  size_t stride_, rows_;
  const std::atomic<size_t>* rowsDone_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Sets a compressor up for BGR rows of width x height at the quality and resolution (dots per
// inch, in the JFIF header) and starts it. Its errors jump to the caller's setjmp.
void StartCompress(jpeg_compress_struct* co, int width, int height, int quality, int xdpi,
                   int ydpi) {
  co->image_width = JDIMENSION(width);
  co->image_height = JDIMENSION(height);
  co->input_components = 3;
  co->in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(co);
  jpeg_set_quality(co, quality, TRUE);
  co->dct_method = JDCT_ISLOW;
  co->write_JFIF_header = TRUE;
  co->density_unit = 1;
  co->X_density = UINT16(xdpi);
  co->Y_density = UINT16(ydpi);
  jpeg_start_compress(co, TRUE);
}

int WriteJpeg(jpeg_compress_struct* co, JpegError* err, const uint8_t* bits, size_t stride,
              int width, int height, int quality, int xdpi, int ydpi, unsigned char** out,
              unsigned long* outSize) {
  if (setjmp(err->jump)) return 1;
  jpeg_create_compress(co);
  jpeg_mem_dest(co, out, outSize);
  StartCompress(co, width, height, quality, xdpi, ydpi);
  while (co->next_scanline < co->image_height) {
    JSAMPROW row = const_cast<uint8_t*>(bits + size_t(co->next_scanline) * stride);
    jpeg_write_scanlines(co, &row, 1);
  }
  jpeg_finish_compress(co);
  return 0;
}

int ClampDpi(double dpi) {
  if (!(dpi > 0)) return 96;
  if (dpi > 65535) return 65535;
  return int(dpi + 0.5);
}

}  // namespace

Decoded DecodeJpeg(const QByteArray& bytes, int minWidth, int minHeight) {
  JpegError err;
  InitError(&err);
  jpeg_decompress_struct ci;
  std::memset(&ci, 0, sizeof ci);
  ci.err = &err.pub;
  if (CreateDecompress(&ci, &err)) Fail("Damaged JPEG file", err.message);
  struct Guard {
    jpeg_decompress_struct* c;
    ~Guard() { jpeg_destroy_decompress(c); }
  } guard{&ci};

  jpeg_progress_mgr progress;
  std::memset(&progress, 0, sizeof progress);
  if (ReadJpegHeader(&ci, &err, reinterpret_cast<const uint8_t*>(bytes.constData()),
                     static_cast<unsigned long>(bytes.size()), &progress))
    Fail("Damaged JPEG file", err.message);
  CheckSize(ci.image_width, ci.image_height);
  unsigned denom = 1;
  if (minWidth > 0 && minHeight > 0) {
    for (unsigned d : {8u, 4u, 2u}) {
      const int64_t w = (int64_t(ci.image_width) + d - 1) / d;
      const int64_t h = (int64_t(ci.image_height) + d - 1) / d;
      if (w >= minWidth && h >= minHeight) {
        denom = d;
        break;
      }
    }
  }
  if (SetupOutput(&ci, &err, denom)) Fail("Damaged JPEG file", err.message);
  Decoded d;
  d.image = NewBgr(ci.output_width, ci.output_height);
  std::vector<uint8_t> temp;
  if (ci.out_color_space == JCS_CMYK) temp.resize(size_t(ci.output_width) * 4);
  std::atomic<size_t> rowsDone{0};
  int rc;
  {
    PageTaker taker(d.image.bits(), size_t(d.image.bytesPerLine()), size_t(d.image.height()),
                    &rowsDone);
    rc = ReadJpegRows(&ci, &err, d.image.bits(), size_t(d.image.bytesPerLine()),
                      temp.empty() ? nullptr : temp.data(), ci.saw_Adobe_marker, &rowsDone);
  }
  if (rc == 1) Fail("Damaged JPEG file", err.message);
  if (rc == 2) Fail("Damaged JPEG file", "rows are missing");
  if (ci.saw_JFIF_marker && ci.X_density > 0 && ci.Y_density > 0) {
    if (ci.density_unit == 1) {
      d.xdpi = ci.X_density;
      d.ydpi = ci.Y_density;
    } else if (ci.density_unit == 2) {
      d.xdpi = ci.X_density * 2.54;
      d.ydpi = ci.Y_density * 2.54;
    }
  }
  return d;
}

QByteArray EncodeJpeg(const QImage& image, int quality, double xdpi, double ydpi) {
  if (image.isNull() || image.format() != QImage::Format_BGR888)
    throw EImageError("There is no 24-bit picture to save");
  JpegError err;
  InitError(&err);
  jpeg_compress_struct co;
  std::memset(&co, 0, sizeof co);
  co.err = &err.pub;
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const int rc = WriteJpeg(&co, &err, image.constBits(), size_t(image.bytesPerLine()),
                           image.width(), image.height(), quality, ClampDpi(xdpi),
                           ClampDpi(ydpi), &out, &outSize);
  jpeg_destroy_compress(&co);
  QByteArray result;
  if (rc == 0 && out) result = QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize));
  std::free(out);
  if (rc != 0) Fail("Cannot write the JPEG file", err.message);
  return result;
}

// ---- written as rows come ----------------------------------------------------------------

namespace {

// The destination that hands full buffers to the sink. A sink that throws is caught here and
// turned into libjpeg's write error, which leaves by longjmp like every other error.
struct StreamDest {
  jpeg_destination_mgr pub;
  const JpegSink* sink;
  std::vector<uint8_t> buf;
  std::string error;
  bool Hand(size_t n) {
    try {
      (*sink)(reinterpret_cast<const char*>(buf.data()), qsizetype(n));
      return true;
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = "write failed";
    }
    return false;
  }
};

void DestInit(j_compress_ptr c) {
  auto* d = reinterpret_cast<StreamDest*>(c->dest);
  d->pub.next_output_byte = d->buf.data();
  d->pub.free_in_buffer = d->buf.size();
}

boolean DestEmpty(j_compress_ptr c) {
  auto* d = reinterpret_cast<StreamDest*>(c->dest);
  if (!d->Hand(d->buf.size())) ERREXIT(c, JERR_FILE_WRITE);
  d->pub.next_output_byte = d->buf.data();
  d->pub.free_in_buffer = d->buf.size();
  return TRUE;
}

void DestTerm(j_compress_ptr c) {
  auto* d = reinterpret_cast<StreamDest*>(c->dest);
  const size_t n = d->buf.size() - d->pub.free_in_buffer;
  if (n > 0 && !d->Hand(n)) ERREXIT(c, JERR_FILE_WRITE);
}

int StartJpeg(jpeg_compress_struct* co, JpegError* err, StreamDest* dest, int width, int height,
              int quality, int xdpi, int ydpi) {
  if (setjmp(err->jump)) return 1;
  jpeg_create_compress(co);
  co->dest = &dest->pub;
  StartCompress(co, width, height, quality, xdpi, ydpi);
  return 0;
}

int WriteJpegRows(jpeg_compress_struct* co, JpegError* err, const uint8_t* bits, size_t stride,
                  int rows) {
  if (setjmp(err->jump)) return 1;
  for (int y = 0; y < rows; ++y) {
    JSAMPROW row = const_cast<uint8_t*>(bits + size_t(y) * stride);
    jpeg_write_scanlines(co, &row, 1);
  }
  return 0;
}

int FinishJpeg(jpeg_compress_struct* co, JpegError* err) {
  if (setjmp(err->jump)) return 1;
  jpeg_finish_compress(co);
  return 0;
}

}  // namespace

struct JpegStreamEncoder::Impl {
  JpegError err;
  jpeg_compress_struct co;
  StreamDest dest;
  JpegSink sink;
  int height = 0, written = 0;
  bool created = false, failed = false, finished = false;
  [[noreturn]] void Failed() {
    failed = true;
    const std::string detail = dest.error.empty() ? std::string(err.message) : dest.error;
    Fail("Cannot write the JPEG file", detail.c_str());
  }
  ~Impl() {
    if (created) jpeg_destroy_compress(&co);
  }
};

JpegStreamEncoder::JpegStreamEncoder(int width, int height, int quality, double xdpi,
                                     double ydpi, const JpegSink& sink)
    : impl_(std::make_unique<Impl>()) {
  CheckStreamedSize(width, height);
  if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
    throw EImageError("The picture is too large for a JPEG file");
  Impl& s = *impl_;
  InitError(&s.err);
  std::memset(&s.co, 0, sizeof s.co);
  std::memset(&s.dest.pub, 0, sizeof s.dest.pub);
  s.co.err = &s.err.pub;
  s.sink = sink;
  s.dest.sink = &s.sink;
  s.dest.buf.resize(1 << 20);
  s.dest.pub.init_destination = DestInit;
  s.dest.pub.empty_output_buffer = DestEmpty;
  s.dest.pub.term_destination = DestTerm;
  s.height = height;
  s.created = true;
  if (StartJpeg(&s.co, &s.err, &s.dest, width, height, std::clamp(quality, 1, 100),
                ClampDpi(xdpi), ClampDpi(ydpi)) != 0)
    s.Failed();
}

JpegStreamEncoder::~JpegStreamEncoder() = default;

void JpegStreamEncoder::Write(const QImage& rows) {
  Impl& s = *impl_;
  if (s.failed || s.finished) throw EImageError("Cannot write the JPEG file");
  if (rows.isNull() || rows.format() != QImage::Format_BGR888 ||
      rows.width() != int(s.co.image_width) || s.written + rows.height() > s.height)
    throw EImageError("Cannot write the JPEG file: the rows do not fit the picture");
  if (WriteJpegRows(&s.co, &s.err, rows.constBits(), size_t(rows.bytesPerLine()),
                    rows.height()) != 0)
    s.Failed();
  s.written += rows.height();
}

void JpegStreamEncoder::Finish() {
  Impl& s = *impl_;
  if (s.finished) return;
  if (s.failed || s.written != s.height)
    throw EImageError("Cannot write the JPEG file: rows are missing");
  if (FinishJpeg(&s.co, &s.err) != 0) s.Failed();
  s.finished = true;
}

}  // namespace imaging::codec
