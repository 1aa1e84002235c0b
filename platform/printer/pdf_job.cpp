#include "platform/printer/pdf_job.h"

#include <QDir>
#include <algorithm>

namespace printer {

// The spool file as the PDF writer sees it. The writer does not look at what its writes return,
// so this device remembers the first write the file refused and counts the bytes it took; the
// job ends with that failure, or when the file holds fewer bytes than were written to it.
class TSpoolDevice : public QIODevice {
 public:
  explicit TSpoolDevice(QFileDevice& file) : file_(file) { open(QIODevice::WriteOnly); }

  // Writes out what the file still buffers; the reason the spool is not complete, or empty.
  QString Finish() {
    if (error_.isEmpty() && !file_.flush()) error_ = file_.errorString();
    if (error_.isEmpty() && file_.size() != written_)
      error_ = QStringLiteral("%1 of %2 bytes written").arg(file_.size()).arg(written_);
    return error_;
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (!error_.isEmpty()) return -1;
    for (qint64 done = 0; done < size;) {
      const qint64 n = file_.write(data + done, size - done);
      if (n <= 0) {
        error_ = file_.errorString();
        return -1;
      }
      done += n;
    }
    written_ += size;
    return size;
  }

 private:
  QFileDevice& file_;
  QString error_;
  qint64 written_ = 0;
};

TPdfJobDevice::TPdfJobDevice(TPrinter& printer) : printer_(printer) {
  const TPrinterCapabilities& caps = printer_.Capabilities();
  supportsCopies_ = caps.Copies;
  dpi_ = caps.Resolution;
}

TPdfJobDevice::~TPdfJobDevice() { Abort(); }

void TPdfJobDevice::BeginDoc() {
  if (Printing()) throw PrintError("A print job is already open.");
  jobDevMode_ = printer_.DevMode();
  layout_ = printer_.PageLayout();
  spool_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/quillora-print-XXXXXX.pdf");
  if (!spool_->open()) {
    const QString why = spool_->errorString();
    spool_.reset();
    throw PrintError(QStringLiteral("Cannot create the print spool file: %1").arg(why).toStdString());
  }
  spoolDevice_ = std::make_unique<TSpoolDevice>(*spool_);
  writer_ = std::make_unique<QPdfWriter>(spoolDevice_.get());
  writer_->setResolution(dpi_);
  writer_->setCreator(QStringLiteral("Quillora"));
  writer_->setTitle(title_);
  writer_->setPageLayout(layout_);
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(writer_.get())) {
    painter_.reset();
    writer_.reset();
    spoolDevice_.reset();
    spool_.reset();
    throw PrintError("Cannot start the print job.");
  }
  // Label artwork keeps every pixel: no lossy compression of pictures.
  painter_->setRenderHint(QPainter::LosslessImageRendering, true);
  painter_->setRenderHint(QPainter::Antialiasing, false);
}

void TPdfJobDevice::NewPage() {
  if (writer_) writer_->newPage();
}

int TPdfJobDevice::BandRows(qsizetype bytesPerLine) {
  constexpr qsizetype kBandBytes = qsizetype{4} << 20;
  return static_cast<int>(std::max<qsizetype>(1, kBandBytes / std::max<qsizetype>(1, bytesPerLine)));
}

void TPdfJobDevice::DrawPicture(QPoint at, const QImage& picture, const QRect& source) {
  QPainter* p = painter_.get();
  if (p == nullptr || picture.isNull()) return;
  const QRect src = source.intersected(picture.rect());
  if (src.isEmpty()) return;
  const int rows = BandRows(picture.bytesPerLine());
  if (picture.height() <= rows) {
    TPainterPrintDevice::DrawPicture(at, picture, source);
    return;
  }
  if (bandsKey_ != picture.cacheKey() || bands_.empty()) {
    bands_.clear();
    for (int top = 0; top < picture.height(); top += rows) {
      QImage band(picture.constScanLine(top), picture.width(),
                  std::min(rows, picture.height() - top), picture.bytesPerLine(), picture.format());
      band.setDotsPerMeterX(picture.dotsPerMeterX());
      band.setDotsPerMeterY(picture.dotsPerMeterY());
      bands_.push_back(band);
    }
    bandsKey_ = picture.cacheKey();
  }
  for (size_t i = 0; i < bands_.size(); ++i) {
    const int top = static_cast<int>(i) * rows;
    const QRect part = src.intersected(QRect(0, top, picture.width(), bands_[i].height()));
    if (part.isEmpty()) continue;
    const QRect target(at + (part.topLeft() - src.topLeft()), part.size());
    // A whole band is drawn as itself, so that the writer finds it again at the next place.
    if (part == QRect(0, top, picture.width(), bands_[i].height()))
      p->drawImage(target, bands_[i]);
    else
      p->drawImage(target, bands_[i], part.translated(0, -top));
  }
}

void TPdfJobDevice::Close() {
  bands_.clear();
  bandsKey_ = 0;
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
  writer_.reset();
}

void TPdfJobDevice::EndDoc() {
  if (!Printing()) return;
  Close();
  const QString failure = spoolDevice_->Finish();
  spoolDevice_.reset();
  if (!failure.isEmpty()) {
    spool_.reset();
    throw PrintError(QStringLiteral("Cannot write the print spool file in \"%1\": %2.")
                         .arg(QDir::toNativeSeparators(QDir::tempPath()), failure)
                         .toStdString());
  }
  const QString file = spool_->fileName();
  try {
    printer_.Submit(file, title_, copies_, jobDevMode_);
  } catch (...) {
    spool_.reset();
    throw;
  }
  spool_.reset();  // removes the spool file
}

void TPdfJobDevice::Abort() {
  Close();
  spoolDevice_.reset();
  spool_.reset();
}

QPoint TPdfJobDevice::PrintingOffset() const {
  return layout_.paintRectPixels(dpi_).topLeft();
}

QSize TPdfJobDevice::PageSizePixels() const { return layout_.paintRectPixels(dpi_).size(); }

QString TPdfJobDevice::SpoolFileName() const { return spool_ ? spool_->fileName() : QString(); }

}  // namespace printer
