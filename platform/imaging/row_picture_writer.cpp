/*
 * Turns bands of 24-bit rows into a picture file by one of two routes, chosen once in the
 * constructor. PNG and JPEG bands go to a stream encoder whose output reaches an atomic file
 * through Sink; for other formats the bands are copied into one whole image. Write may be called
 * many times and moves a shared row count, which Commit requires to equal the height before it
 * finishes the encoder and the file, or saves the whole image.
 */
#include "platform/imaging/row_picture_writer.h"

#include <cstring>

#include "platform/base/file_io.h"
#include "platform/imaging/codecs.h"
#include "platform/imaging/dib_graphic.h"

namespace imaging {

bool WritesRowsAsTheyCome(int formatCode) {
  return formatCode == kFormatPng || formatCode == kFormatJpeg;
}

struct TRowPictureWriter::Impl {
  QString fileName;
  int format = 0, width = 0, height = 0, written = 0;
  double dpi = 96;
  bool appendPage = false;
  // Declared before the encoders so that it is destroyed after them, since their sink writes to
  // it.
  std::unique_ptr<qfile::TAtomicFile> file;
  std::unique_ptr<codec::PngStreamEncoder> png;
  std::unique_ptr<codec::JpegStreamEncoder> jpeg;
  QImage context;  // the last rows written, which the PNG coder's next slab starts with
  QImage whole;    // formats written at the end

  // Needs file to be set, so it serves only the PNG and JPEG route.
  EImageError Failed() const {
    return EImageError("Cannot write " + fileName.toStdString() + ": " +
                       file->ErrorString().toStdString());
  }
  void Sink(const char* data, qsizetype size) {
    if (!file->Write(data, size)) throw Failed();
  }
};

TRowPictureWriter::TRowPictureWriter(const QString& fileName, int formatCode, int width,
                                     int height, double dpi, bool appendPage)
    : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.fileName = fileName;
  s.format = formatCode;
  s.width = width;
  s.height = height;
  s.dpi = dpi > 0 ? dpi : 96;
  s.appendPage = appendPage;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    throw EImageError("The picture is too large (" + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels)");
  if (WritesRowsAsTheyCome(formatCode)) {
    s.file = std::make_unique<qfile::TAtomicFile>(fileName);
    if (!s.file->Open()) throw s.Failed();
    // The encoder uses this sink after the constructor has returned; the reference stays good
    // because Impl lives on the heap.
    auto sink = [&s](const char* data, qsizetype size) { s.Sink(data, size); };
    if (formatCode == kFormatPng)
      s.png = std::make_unique<codec::PngStreamEncoder>(width, height, 2, s.dpi, s.dpi, false,
                                                         0, sink);
    else
      s.jpeg = std::make_unique<codec::JpegStreamEncoder>(width, height, 90, s.dpi, s.dpi, sink);
  } else {
    s.whole = codec::NewBgr(width, height);
  }
}

TRowPictureWriter::~TRowPictureWriter() = default;

void TRowPictureWriter::Write(const QImage& rows) {
  Impl& s = *impl_;
  if (rows.isNull() || rows.format() != QImage::Format_BGR888 || rows.width() != s.width ||
      s.written + rows.height() > s.height)
    throw EImageError("The rows do not fit the picture");
  const size_t rowBytes = size_t(s.width) * 3;
  if (s.jpeg) {
    s.jpeg->Write(rows);
  } else if (s.png) {
    // The rows are coded where they lie, after the last rows written before them.
    s.png->Write(s.context, rows);
    // The encoder has used the old context by now. With 3 context rows, a band of 2 and a need for
    // 4, keep is 4 and from runs from 1 to 4: context rows 1 and 2, then band rows 0 and 1.
    const int before = s.context.isNull() ? 0 : s.context.height();
    const int keep =
        std::min(before + rows.height(), codec::PngStreamEncoder::ContextRows(s.width));
    QImage context = codec::NewBgr(s.width, keep);
    for (int y = 0; y < keep; ++y) {
      const int from = before + rows.height() - keep + y;  // in the rows before and the new ones
      std::memcpy(context.scanLine(y),
                  from < before ? s.context.constScanLine(from) : rows.constScanLine(from - before),
                  rowBytes);
    }
    s.context = context;
  } else {
    for (int y = 0; y < rows.height(); ++y)
      std::memcpy(s.whole.scanLine(s.written + y), rows.constScanLine(y), rowBytes);
  }
  // Not reached when the band throws, so Commit then still finds rows lacking.
  s.written += rows.height();
}

void TRowPictureWriter::Commit() {
  Impl& s = *impl_;
  if (s.written != s.height) throw EImageError("The picture lacks rows");
  if (s.png || s.jpeg) {
    // Finish comes before the file's Commit so that what it still sends to the sink gets into the
    // file.
    if (s.png) s.png->Finish();
    if (s.jpeg) s.jpeg->Finish();
    if (!s.file->Commit()) throw s.Failed();
    return;
  }
  std::unique_ptr<TDibGraphic> graphic = GraphicClassOfFormat(s.format);
  graphic->SetImage(s.whole);
  s.whole = QImage();
  graphic->SetDotsPerInch(s.dpi, s.dpi);
  if (s.appendPage && s.format == kFormatTiff)
    static_cast<TTiffGraphic&>(*graphic).AppendToFile(s.fileName);
  else
    graphic->SaveToFile(s.fileName);
}

}  // namespace imaging
