#pragma once
// A print job drawn with QPainter into a private PDF spool file at the printer's resolution.
// Nothing reaches the printer before EndDoc; Abort deletes the spool file.
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <memory>

#include "platform/printer/print_device.h"
#include "platform/printer/printer.h"

namespace printer {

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

  // The spool file of the open document (tests); empty when none.
  QString SpoolFileName() const;

 protected:
  QPainter* Painter() override { return painter_.get(); }

 private:
  void Close();

  TPrinter& printer_;
  bool supportsCopies_ = false;
  int copies_ = 1;
  int dpi_ = 600;
  QString title_;
  QPageLayout layout_;
  TDevMode jobDevMode_;
  std::unique_ptr<QTemporaryFile> spool_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
};

}  // namespace printer
