#pragma once
// A print job drawn with QPainter into a private PDF spool file at the printer's resolution.
// Nothing reaches the printer before EndDoc; Abort deletes the spool file. A spool file that
// could not be written in full (a full disc, a quota) fails the job at EndDoc: nothing is
// submitted.
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <memory>
#include <vector>

#include "platform/printer/print_device.h"
#include "platform/printer/printer.h"

namespace printer {

class TSpoolDevice;

class TPdfJobDevice : public TPainterPrintDevice {
 public:
  explicit TPdfJobDevice(TPrinter& printer);
  ~TPdfJobDevice() override;

  TDevMode* DevMode() override { return &printer_.DevMode(); }
  bool SupportsCopies() const override { return supportsCopies_; }
  void SetCopies(int copies) override { copies_ = copies < 1 ? 1 : copies; }
  void SetTitle(const QString& title) override { title_ = title; }
  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;
  bool Printing() const override { return painter_ != nullptr; }
  int Dpi() const override { return dpi_; }
  QPoint PrintingOffset() const override;
  QSize PageSizePixels() const override;
  // A large picture goes into the spool in bands of rows (each band a picture of the PDF of
  // its own, the bands meeting without a gap), so that the writer's copy and compressed copy
  // are of one band at a time, not of the whole label at 600 dpi. The same picture drawn at
  // several places shares its bands in the file.
  void DrawPicture(QPoint at, const QImage& picture, const QRect& source) override;

  // The rows of one band of a picture with rows of `bytesPerLine` bytes.
  static int BandRows(qsizetype bytesPerLine);

  // The spool file of the open document (tests); empty when none.
  QString SpoolFileName() const;

 protected:
  QPainter* Painter() override { return painter_.get(); }

 private:
  void Close();

  // The bands of the last picture drawn: views of its rows (they own no pixels and are used
  // only while the caller draws that picture, whose cache key they are kept under).
  qint64 bandsKey_ = 0;
  std::vector<QImage> bands_;

  TPrinter& printer_;
  bool supportsCopies_ = false;
  int copies_ = 1;
  int dpi_ = 600;
  QString title_;
  QPageLayout layout_;
  TDevMode jobDevMode_;
  std::unique_ptr<QTemporaryFile> spool_;
  std::unique_ptr<TSpoolDevice> spoolDevice_;  // what the writer writes through, into spool_
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
};

}  // namespace printer
