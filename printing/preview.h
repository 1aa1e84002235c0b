#pragma once
// The preview's pages: a device in the printer's place that records one white page picture per
// printed page at the design resolution (96 dots per inch), sized to the printer's printable
// area for its current paper and orientation.
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <memory>
#include <vector>

#include "platform/printer/dev_mode.h"
#include "platform/printer/print_device.h"

namespace printer {
class TPrinter;
}

class TPreview : public printer::TPainterPrintDevice {
 public:
  // Pages for the printer's paper (its device mode is the one the print routine changes).
  explicit TPreview(printer::TPrinter* printer);
  // Pages for a device mode of our own with the given margins (millimetres), without a printer.
  explicit TPreview(const printer::TDevMode& devMode, const QMarginsF& marginsMm = {});
  ~TPreview() override;

  bool IsPreview() const override { return true; }
  printer::TDevMode* DevMode() override;
  bool SupportsCopies() const override { return false; }
  void SetCopies(int) override {}
  void SetTitle(const QString&) override {}
  // Clears the pages and adds the first.
  void BeginDoc() override;
  void NewPage() override { AddPage(); }
  // The pages stay for viewing.
  void EndDoc() override;
  // A cancelled preview: its pages are dropped.
  void Abort() override { Clear(); }
  bool Printing() const override { return recording_; }
  // Straight onto the page rather than through its painter, for the same pixels: a sheet may
  // hold thousands of labels.
  void DrawPictureAt(const QImage& picture, const std::vector<TPicturePlace>& places) override;
  void DrawOutlineAt(const QPainterPath& path, printer::TLineStyle style,
                     const std::vector<QPoint>& offsets) override;
  int Dpi() const override;
  // The printer's printing offset at 96 dots per inch.
  QPoint PrintingOffset() const override;
  QSize PageSizePixels() const override;

  // Appends a white page of the page size and makes it current.
  void AddPage();
  // Drops every page; FPageNumber 0.
  void Clear();
  int PageCount() const { return static_cast<int>(pages_.size()); }
  // A page by its 0-based index; a null picture outside the pages.
  QImage Page(int index) const;
  // The page numbered FPageNumber; a null picture when there is none.
  QImage CurrentPage() const { return Page(FPageNumber - 1); }
  // The page size for the printer's current paper, in pixels at 96 dots per inch.
  QSize PageSize() const;
  // The printer's page layout and resolution.
  QPageLayout Layout(int& dpi) const;

  int FPageNumber = 0;  // 1-based number of the current page; 0 without pages

 protected:
  QPainter* Painter() override;

 private:
  void EndPainter();
  // The page being drawn, with no painter on it; nullptr without one.
  QImage* DrawnPage();

  printer::TPrinter* printer_ = nullptr;
  printer::TDevMode ownDevMode_;
  QMarginsF ownMargins_;
  std::vector<QImage> pages_;
  std::unique_ptr<QPainter> painter_;
  bool recording_ = false;
};
