#include "printing/preview.h"

#include <QPageLayout>

#include "core/common/globals.h"
#include "platform/base/delphi_math.h"
#include "platform/printer/printer.h"

TPreview::TPreview(printer::TPrinter* printer) : printer_(printer) {}

TPreview::TPreview(const printer::TDevMode& devMode, const QMarginsF& marginsMm)
    : ownDevMode_(devMode), ownMargins_(marginsMm) {}

TPreview::~TPreview() { EndPainter(); }

printer::TDevMode* TPreview::DevMode() {
  return printer_ != nullptr ? &printer_->DevMode() : &ownDevMode_;
}

int TPreview::Dpi() const { return ScreenPPI; }

QPageLayout TPreview::Layout(int& dpi) const {
  QPageLayout layout;
  dpi = 600;
  if (printer_ != nullptr) {
    layout = printer_->PageLayout();
    dpi = printer_->Capabilities().Resolution;
  } else {
    layout = QPageLayout(ownDevMode_.PageSize(), ownDevMode_.Orientation(), QMarginsF(),
                         QPageLayout::Millimeter);
    layout.setMargins(ownDevMode_.Orientation() == QPageLayout::Landscape
                          ? QMarginsF(ownMargins_.top(), ownMargins_.right(),
                                      ownMargins_.bottom(), ownMargins_.left())
                          : ownMargins_);
  }
  return layout;
}

QSize TPreview::PageSize() const {
  int dpi = 600;
  const QPageLayout layout = Layout(dpi);
  // Both ways from the printer's horizontal resolution.
  const QSize px = layout.paintRectPixels(dpi).size();
  return {std::max(1, qmath::RoundHalfEven(px.width() / static_cast<double>(dpi) * ScreenPPI)),
          std::max(1, qmath::RoundHalfEven(px.height() / static_cast<double>(dpi) * ScreenPPI))};
}

QPoint TPreview::PrintingOffset() const {
  int dpi = 600;
  const QPoint px = Layout(dpi).paintRectPixels(dpi).topLeft();
  return {qmath::RoundHalfEven(px.x() / static_cast<double>(dpi) * ScreenPPI),
          qmath::RoundHalfEven(px.y() / static_cast<double>(dpi) * ScreenPPI)};
}

QSize TPreview::PageSizePixels() const {
  if (FPageNumber >= 1 && FPageNumber <= PageCount())
    return pages_[static_cast<size_t>(FPageNumber - 1)].size();
  return PageSize();
}

void TPreview::BeginDoc() {
  Clear();
  recording_ = true;
  AddPage();
}

void TPreview::EndDoc() {
  EndPainter();
  recording_ = false;
}

void TPreview::AddPage() {
  EndPainter();
  QImage page(PageSize(), QImage::Format_RGB32);
  page.fill(Qt::white);
  const int dpm = qmath::RoundHalfEven(ScreenPPI / 0.0254);
  page.setDotsPerMeterX(dpm);
  page.setDotsPerMeterY(dpm);
  pages_.push_back(std::move(page));
  FPageNumber = PageCount();
}

void TPreview::Clear() {
  EndPainter();
  pages_.clear();
  FPageNumber = 0;
  recording_ = false;
}

QImage TPreview::Page(int index) const {
  if (index < 0 || index >= PageCount()) return {};
  if (painter_ && index == PageCount() - 1) const_cast<TPreview*>(this)->EndPainter();
  return pages_[static_cast<size_t>(index)];
}

QPainter* TPreview::Painter() {
  if (pages_.empty() || FPageNumber < 1) return nullptr;
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&pages_[static_cast<size_t>(FPageNumber - 1)]);
    painter_->setRenderHint(QPainter::Antialiasing, false);
  }
  return painter_.get();
}

void TPreview::EndPainter() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}
