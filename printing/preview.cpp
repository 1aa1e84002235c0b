/*
 * Records printed pages as images, sized from the printer's page layout or from a device mode held
 * here. BeginDoc empties the list and adds a page, drawing goes to the page numbered FPageNumber,
 * and EndDoc closes the painter but leaves the images. One painter is opened on demand and has to
 * be closed before the page list changes or pixels are written directly. Repeated pictures and
 * outlines bypass it where plain copying suffices and otherwise fall back to the base class.
 */
#include "printing/preview.h"

#include <QPageLayout>
#include <QPen>
#include <cstring>

#include "core/common/globals.h"
#include "platform/base/delphi_math.h"
#include "platform/printer/printer.h"

TPreview::TPreview(printer::TPrinter* printer) : printer_(printer) {}

TPreview::TPreview(const printer::TDevMode& devMode, const QMarginsF& marginsMm)
    : ownDevMode_(devMode), ownMargins_(marginsMm) {}

TPreview::~TPreview() { EndPainter(); }

// Without a printer this is the very mode Layout reads, so a paper change made through the pointer
// sets the size of the next page added; pages already recorded keep theirs.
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
    // The margins are given for portrait and turn with the sheet: left 1, top 2, right 3, bottom 4
    // become left 2, top 3, right 4, bottom 1 in landscape.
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
  // A printable width of 5100 pixels at 600 dots per inch is 8.5 inches, or 816 pixels at 96. The
  // minimum of 1 keeps AddPage from creating a null image.
  return {std::max(1, qmath::RoundHalfEven(px.width() / static_cast<double>(dpi) * ScreenPPI)),
          std::max(1, qmath::RoundHalfEven(px.height() / static_cast<double>(dpi) * ScreenPPI))};
}

QPoint TPreview::PrintingOffset() const {
  int dpi = 600;
  const QPoint px = Layout(dpi).paintRectPixels(dpi).topLeft();
  return {qmath::RoundHalfEven(px.x() / static_cast<double>(dpi) * ScreenPPI),
          qmath::RoundHalfEven(px.y() / static_cast<double>(dpi) * ScreenPPI)};
}

// A recorded page reports the size it was made with, even if the paper has changed since; the
// current paper counts only when there is no page.
QSize TPreview::PageSizePixels() const {
  if (FPageNumber >= 1 && FPageNumber <= PageCount())
    return pages_[static_cast<size_t>(FPageNumber - 1)].size();
  return PageSize();
}

void TPreview::BeginDoc() {
  // Clear also resets recording_, so the flag has to be set after it.
  Clear();
  recording_ = true;
  AddPage();
}

void TPreview::EndDoc() {
  EndPainter();
  recording_ = false;
}

void TPreview::AddPage() {
  // The painter points at an image inside pages_, which push_back may move, so it is closed first.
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
  // A returned QImage shares its pixels with the stored page, so a painter open on the last page
  // is finished first. The next Painter call opens a new one with default settings.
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

// ---- many labels at once ----------------------------------------------------------------------

namespace {

// The most pixels an outline drawn once for every label may take.
constexpr qint64 kMaxStampPixels = qint64{1} << 22;

// Copies the source rectangle of an opaque picture in the page's format onto the page with its
// corner at `at`, clipped to the page: row by row what the painter draws for it.
void CopyOnto(QImage& page, uchar* bits, QPoint at, const QImage& picture, QRect source) {
  source &= picture.rect();
  const QRect target(at, source.size());
  const QRect clipped = target & page.rect();
  if (clipped.isEmpty()) return;
  // What the page edge cuts off is skipped in the source too: a 50 pixel wide source placed at x
  // -10 is copied from its column 10 on, 40 pixels wide.
  source = QRect(source.topLeft() + (clipped.topLeft() - target.topLeft()), clipped.size());
  const qsizetype bpl = page.bytesPerLine();
  const size_t bytes = static_cast<size_t>(clipped.width()) * 4;
  for (int y = 0; y < clipped.height(); ++y)
    std::memcpy(bits + (clipped.top() + y) * bpl + qsizetype{clipped.left()} * 4,
                picture.constScanLine(source.top() + y) + qsizetype{source.left()} * 4, bytes);
}

}  // namespace

QImage* TPreview::DrawnPage() {
  if (pages_.empty() || FPageNumber < 1 || FPageNumber > PageCount()) return nullptr;
  EndPainter();
  QImage* page = &pages_[static_cast<size_t>(FPageNumber - 1)];
  return page->format() == QImage::Format_RGB32 ? page : nullptr;
}

void TPreview::DrawPictureAt(const QImage& picture, const std::vector<TPicturePlace>& places) {
  if (picture.isNull() || places.empty()) return;
  QImage* page = DrawnPage();
  // Row copying would overwrite the page where a picture is transparent, so pictures with an alpha
  // channel are left to the painter, which blends them.
  if (page == nullptr || picture.hasAlphaChannel()) {
    TPainterPrintDevice::DrawPictureAt(picture, places);
    return;
  }
  const QImage opaque = picture.format() == QImage::Format_RGB32 ? picture
                                                                 : picture.convertToFormat(QImage::Format_RGB32);
  // bits detaches the page from copies handed out earlier, so their pixels stay as they were; one
  // call serves all places.
  uchar* bits = page->bits();
  for (const TPicturePlace& place : places) CopyOnto(*page, bits, place.At, opaque, place.Source);
}

void TPreview::DrawOutlineAt(const QPainterPath& path, printer::TLineStyle style,
                             const std::vector<QPoint>& offsets) {
  if (style == printer::lsNone || path.isEmpty() || offsets.empty()) return;
  // The control points enclose the curves, and two more pixels on each side leave room for what
  // the pen draws beyond the path itself.
  const QRect bounds = path.controlPointRect().toAlignedRect().adjusted(-2, -2, 2, 2);
  QImage* page = offsets.size() > 1 ? DrawnPage() : nullptr;
  // The area is computed in 64 bits so that a huge path cannot overflow it. A 2048 x 2048 stamp is
  // just within the limit.
  if (page == nullptr || qint64{bounds.width()} * bounds.height() > kMaxStampPixels) {
    TPainterPrintDevice::DrawOutlineAt(path, style, offsets);
    return;
  }
  // The outline drawn once, as the page's painter draws it, and its runs of pixels row by row.
  QImage stamp(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  stamp.fill(Qt::transparent);
  {
    QPainter p(&stamp);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(printer::OutlinePen(style));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path.translated(-bounds.topLeft()));
  }
  struct TRun {
    int Y, X, Length;
  };
  std::vector<TRun> runs;
  for (int y = 0; y < stamp.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(stamp.constScanLine(y));
    for (int x = 0; x < stamp.width();) {
      if (qAlpha(line[x]) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      // A run goes on while pixels are covered, so black from x 3 to 7 gives start 3 and length 5.
      // Nothing has been written to the page yet, so giving up here can still hand every offset to
      // the painter.
      for (; x < stamp.width() && qAlpha(line[x]) != 0; ++x)
        if (line[x] != 0xff000000u) {  // not the solid black of an outline: the painter draws it
          TPainterPrintDevice::DrawOutlineAt(path, style, offsets);
          return;
        }
      runs.push_back({y, start, x - start});
    }
  }
  // Every place whose outline lies wholly on the page gets the runs; the painter draws the
  // others, which the page's edge cuts.
  uchar* bits = page->bits();
  const qsizetype bpl = page->bytesPerLine();
  std::vector<QPoint> cut;
  for (const QPoint& offset : offsets) {
    const QRect at = bounds.translated(offset);
    // The runs are written without clipping, so a stamp reaching over the edge would write into
    // another row or outside the image.
    if (!page->rect().contains(at)) {
      cut.push_back(offset);
      continue;
    }
    for (const TRun& run : runs) {
      auto* row = reinterpret_cast<QRgb*>(bits + (at.top() + run.Y) * bpl) + at.left() + run.X;
      std::fill(row, row + run.Length, 0xff000000u);
    }
  }
  if (!cut.empty()) TPainterPrintDevice::DrawOutlineAt(path, style, cut);
}
