#include "platform/printer/pdf_job.h"

#include <QDir>

namespace printer {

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
  writer_ = std::make_unique<QPdfWriter>(spool_.get());
  writer_->setResolution(dpi_);
  writer_->setCreator(QStringLiteral("Quillora"));
  writer_->setTitle(title_);
  writer_->setPageLayout(layout_);
  painter_ = std::make_unique<QPainter>();
  if (!painter_->begin(writer_.get())) {
    painter_.reset();
    writer_.reset();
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

void TPdfJobDevice::Close() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
  writer_.reset();
}

void TPdfJobDevice::EndDoc() {
  if (!Printing()) return;
  Close();
  spool_->flush();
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
  spool_.reset();
}

QPoint TPdfJobDevice::PrintingOffset() const {
  return layout_.paintRectPixels(dpi_).topLeft();
}

QSize TPdfJobDevice::PageSizePixels() const { return layout_.paintRectPixels(dpi_).size(); }

QString TPdfJobDevice::SpoolFileName() const { return spool_ ? spool_->fileName() : QString(); }

}  // namespace printer
