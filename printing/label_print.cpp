#include "printing/label_print.h"

#include <QCoreApplication>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/business.h"
#include "core/document/custom_fields.h"
#include "core/document/dvd_box.h"
#include "core/document/label_host.h"
#include "core/document/round_side.h"
#include "core/document/sleeve.h"
#include "core/objects/cd_image.h"
#include "platform/base/delphi_math.h"
#include "platform/imaging/band_buffer.h"
#include "platform/imaging/transforms.h"
#include "platform/lang/lang.h"
#include "platform/printer/dev_mode.h"
#include "platform/printer/printer.h"

using printer::TLineStyle;

namespace {

constexpr double kBleedInches = 0.125;
constexpr int kKindDisc = 4;
constexpr int kKindBooklet = 6;
constexpr int kKindCard = 7;
constexpr int kKindSleeve = 8;
constexpr int kMaxPicturePixels = 250'000'000;

int Round(double v) { return qmath::RoundHalfEven(v); }
// Delphi's div: truncation towards zero.
int Div(int a, int b) { return a / b; }

// One print-time entry: a kind, the positions of its labels (output pixels from the printable
// corner: the picture's top-left, for a disc or card the label's own corner, as the picture's
// margin is known only once it is rendered), and the placed size of the first label of the
// kind in inches.
struct TTempPrintItem {
  int Kind = 0;
  std::vector<QPoint> Positions;
  double Width = 0;
  double Height = 0;
  // Of the rendered picture: a disc's or card's white margin in output pixels, and the bleed
  // in inches (the label lies that far inside the picture on every side).
  int MarginPixels = 0;
  double BleedInches = 0;
};

// The label's state that printing changes, put back however the job ends.
class TSavedLabelState {
 public:
  explicit TSavedLabelState(TCDLabel& label)
      : label_(label), canvas_(label.FCanvas), zoom_(label.FZoom),
        currentSide_(label.FCurrentSide), pageIndex_(label.FBooklet->FPageIndex) {}
  ~TSavedLabelState() {
    label_.SetPrinting(false);
    label_.SetCanvas(canvas_);
    label_.SetCurrentSide(currentSide_);
    label_.FBooklet->SetPageIndex(pageIndex_);
    const int margin = InchesToPixels(0, kBleedInches);
    label_.FDisc->FMargin = margin;
    label_.FBusinessCard->FMargin = margin;
    try {
      label_.SetZoom(zoom_);
    } catch (...) {
    }
  }
  TSavedLabelState(const TSavedLabelState&) = delete;
  TSavedLabelState& operator=(const TSavedLabelState&) = delete;

 private:
  TCDLabel& label_;
  canvas::Canvas* canvas_;
  int zoom_;
  uint8_t currentSide_;
  int pageIndex_;
};

// Puts a side's origin back when its entry is done.
class TSavedOrigin {
 public:
  explicit TSavedOrigin(TCDSide& side) : side_(side), origin_(side.FOrigin) {}
  ~TSavedOrigin() { side_.FOrigin = origin_; }
  TSavedOrigin(const TSavedOrigin&) = delete;
  TSavedOrigin& operator=(const TSavedOrigin&) = delete;

 private:
  TCDSide& side_;
  TPoint origin_;
};

int Hundredths(double v) { return Round(v * 100.0); }

bool Between(double v, double lo, double hi) { return v > lo && v < hi; }

// Two pictures' label areas (each picture less its own bleed) overlap (see
// LabelRangesOverlap) along one axis.
bool RangesOverlap(double b1, double b2, double bleedB, double a1, double a2, double bleedA) {
  return LabelRangesOverlap(b1 + bleedB, b2 - bleedB, a1 + bleedA, a2 - bleedA);
}

QPainterPath EllipsePath(int l, int t, int r, int b) {
  QPainterPath path;
  // Shapes exclude their right and bottom edges.
  path.addEllipse(QRectF(l, t, std::max(0, r - l - 1), std::max(0, b - t - 1)));
  return path;
}

QPainterPath RectOutline(int l, int t, int r, int b) {
  QPainterPath path;
  path.addRect(QRectF(l, t, std::max(0, r - l - 1), std::max(0, b - t - 1)));
  return path;
}

// Points moved by d both ways.
std::vector<QPoint> Moved(const std::vector<QPoint>& points, int d) {
  std::vector<QPoint> moved;
  moved.reserve(points.size());
  for (const QPoint& p : points) moved.push_back(p + QPoint(d, d));
  return moved;
}

QPainterPath Line(int x1, int y1, int x2, int y2) {
  QPainterPath path;
  path.moveTo(x1, y1);
  path.lineTo(x2, y2);
  return path;
}

class TLabelPrintJob {
 public:
  TLabelPrintJob(TCDLabel& label, const TPrintLayout& layout, int copies,
                 printer::TPrintDevice& device, const TPrintContext& context)
      : label_(label), layout_(layout), copies_(std::max(1, copies)), device_(device),
        context_(context), preview_(device.IsPreview()) {}

  void Run();
  // Marks the document modified once per pass the printer took; called after Run, also when
  // it failed after a first job of a both-sided booklet was printed.
  void TellModified() {
    const int passes = committedPasses_;
    committedPasses_ = 0;
    if (context_.MarkModified)
      for (int i = 0; i < passes; ++i) context_.MarkModified();
  }

 private:
  // Passes of a job that prints copies by repeating the sheet: one per copy, but with merge
  // records no more than there are unprinted records (at least one): once none is left, a
  // further sheet would print the texts' field codes.
  int PassesOf(int copies) const {
    const TCustomFields& fields = *label_.FCustomFields;
    if (fields.RecordCount() == 0) return copies;
    int unprinted = 0;
    for (int i = 0; i < fields.RecordCount(); ++i)
      if (!fields.GetRecord(i)->Printed()) ++unprinted;
    return std::clamp(unprinted, 1, copies);
  }
  // A length in inches as output pixels.
  int O(double inches) const { return Round(inches * dpi_); }
  void BuildEntries();
  void PrintEntry(TTempPrintItem& entry, int p, const std::vector<int>& order);
  // Renders the rows of the part's picture from `top` on into `picture` (as many as it holds),
  // through a mask of those rows.
  void RenderPart(TCDSide& side, int index, bool filler, QImage& picture, int top);
  // Where each label of the entry is drawn: the picture's corner on the page and the part of a
  // picture of `size` drawn there, bleed trimmed where it would cover a label placed before.
  using TPlacement = printer::TPrintDevice::TPicturePlace;
  std::vector<TPlacement> PlacePositions(TTempPrintItem& entry, TCDSide& side, QSize size);
  // Renders the picture in bands of rows, each drawn at every placement and dropped before the
  // next is rendered. False (nothing drawn) where the picture must be rendered whole.
  bool DrawInBands(TCDSide& side, int index, bool filler, QSize size,
                   const std::vector<TPlacement>& placements);
  void DrawCutLines(const TTempPrintItem& entry, TCDSide& side, int p, bool filler);
  void DrawFoldLines(const TTempPrintItem& entry, TCDSide& side, int p);
  void ProcessEvents() {
    if (context_.ProcessEvents)
      context_.ProcessEvents();
    else
      QCoreApplication::processEvents();
  }
  // A pass is done: its merge record counts as printed for the passes that follow (their
  // texts take the next unprinted record), but the design keeps it so only once the printer
  // has accepted the job (CommitMarks); a job that fails or is cancelled puts it back
  // (RevertMarks).
  void MarkRecordPrinted(TCustomRecord* record) {
    if (record != nullptr) {
      record->SetPrinted(true);
      markedRecords_.push_back(record);
    }
    ++markedPasses_;
  }
  // The document hears of the kept passes only once the design's state is put back (see
  // TellModified), so that its window refreshes with the part it shows, not the one printed.
  void CommitMarks() {
    committedPasses_ += markedPasses_;
    markedRecords_.clear();
    markedPasses_ = 0;
  }
  void RevertMarks() {
    for (TCustomRecord* record : markedRecords_) record->SetPrinted(false);
    markedRecords_.clear();
    markedPasses_ = 0;
  }
  // Ends the job: the printer takes it, and the passes marked so far are kept. False when the
  // user cancelled while the printer was being waited for (nothing was printed).
  bool EndJob() {
    try {
      device_.EndDoc();
    } catch (const printer::PrintCancelled&) {
      cancelled_ = true;
      RevertMarks();
      return false;
    }
    CommitMarks();
    return true;
  }

  TCDLabel& label_;
  const TPrintLayout& layout_;
  int copies_;
  printer::TPrintDevice& device_;
  const TPrintContext& context_;
  bool preview_;

  int dpi_ = ScreenPPI;
  int zoom_ = 100;
  QPoint offset_;
  std::vector<TTempPrintItem> entries_;
  TPlacedRects placed_;
  bool booklet_ = false;
  // Pictures keep their output resampling between labels only when the job draws a label
  // again (several passes, booklet pages); otherwise it is freed once the label is drawn.
  bool keepOutputPictures_ = false;
  int bookletLeft_ = 0;
  bool cancelled_ = false;
  bool progressShown_ = false;
  std::vector<TCustomRecord*> markedRecords_;
  int markedPasses_ = 0;
  int committedPasses_ = 0;
};

// Frees the pictures' output resampling of a side's objects and background once its label is
// drawn, and gives the freed blocks back to the system where the allocator keeps them, so
// that the label's later steps (scaling, the spool) do not add to the memory they held.
void ReleaseOutputPictures(TCDSide& side) {
  if (side.FBackground) side.FBackground->DropOutputPicture();
  if (side.FObjects != nullptr)
    for (int i = 0; i < side.FObjects->GetCount(); ++i)
      if (auto* picture = dynamic_cast<TCDImage*>(side.FObjects->GetItem(i)))
        picture->DropOutputPicture();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void TLabelPrintJob::Run() {
  TSavedLabelState saved(label_);
  label_.SetPrinting(true);
  bool& progressShown = progressShown_;
  // While the printer's scheduler is waited for (off this thread), the window stays responsive
  // and its Cancel button gives the wait up.
  printer::TSchedulerWait schedulerWait([this] {
    ProcessEvents();
    return !(progressShown_ && context_.Progress != nullptr && context_.Progress->Cancelled());
  });

  // The layout's own paper, when it names one, and its orientation. The whole device mode is
  // put back at the end.
  printer::TDevMode* dm = device_.DevMode();
  std::optional<printer::TDevMode> savedDevMode;
  if (dm != nullptr && !layout_.FPrinterPageSize && layout_.CustomPageWidth() != 0 &&
      layout_.CustomPageHeight() != 0) {
    savedDevMode = *dm;
    printer::SetCustomPaperSize(*dm, layout_.ToInches(layout_.CustomPageWidth()),
                                layout_.ToInches(layout_.CustomPageHeight()));
  }
  if (dm != nullptr) {
    dm->dmOrientation = layout_.FOrientation == 1 ? printer::DMORIENT_PORTRAIT
                                                   : printer::DMORIENT_LANDSCAPE;
    dm->dmFields |= printer::DM_ORIENTATION;
  }

  try {
    int passes = 1;
    if (!preview_) {
      device_.SetTitle(label_.FFileName);
      if (label_.FCustomFields->IsEmpty() && device_.SupportsCopies()) {
        device_.SetCopies(copies_);
      } else {
        device_.SetCopies(1);
        passes = PassesOf(copies_);
      }
    }
    device_.BeginDoc();
    // The preview's pages are the printable area too, so that they show what the printer
    // receives: both place the labels from the sheet's corner.
    offset_ = device_.PrintingOffset();
    dpi_ = device_.Dpi();
    zoom_ = dpi_ * 100 / ScreenPPI;
    label_.SetZoomOnly(zoom_);

    BuildEntries();
    if (entries_.empty()) {
      cancelled_ = true;
      throw EPrintAborted();
    }

    std::vector<int> order;
    int steps = static_cast<int>(entries_.size()) * passes;
    if (booklet_) {
      const bool bothSides =
          !preview_ && settings::Get<settings::PrintBothSides>(LabelHost());
      const bool reverse = settings::Get<settings::PrintReverse>(LabelHost());
      if (bothSides) {
        // Both jobs hold every copy already; the passes would repeat the question.
        order = BookletPageOrder(label_.FBooklet->PageCount(), passes, true, reverse);
        passes = 1;
      } else {
        order = BookletPageOrder(label_.FBooklet->PageCount(), 1, false, reverse);
      }
      steps = (static_cast<int>(entries_.size()) - 1 + static_cast<int>(order.size())) * passes;
    }
    keepOutputPictures_ = passes > 1 || booklet_;
    if (context_.Progress) {
      context_.Progress->Show(LabelHost().CommonString(5), steps);
      progressShown = true;
    }

    size_t e = 0;
    int p = 0;
    while (e < entries_.size()) {
      TTempPrintItem& entry = entries_[e];
      PrintEntry(entry, p, order);
      if (context_.Progress) {
        context_.Progress->Step();
        cancelled_ = context_.Progress->Cancelled();
      }
      ProcessEvents();
      if (cancelled_) break;

      if (entry.Kind == kKindBooklet && p < static_cast<int>(order.size()) - 1) {
        const bool bothSides =
            !preview_ && settings::Get<settings::PrintBothSides>(LabelHost());
        if (bothSides && p + 1 == static_cast<int>(order.size()) / 2) {
          if (!EndJob()) break;
          const QString question = LabelHost().CommonString(14) + "\r" + LabelHost().CommonString(16);
          if (!context_.AskFlipPages || !context_.AskFlipPages(question)) {
            cancelled_ = true;
            throw EPrintAborted();
          }
          device_.BeginDoc();
        } else if (p % 2 == 1) {
          device_.NewPage();
        }
        ++p;
      } else {
        ++e;
      }
      if (e >= entries_.size()) {
        if (!preview_) MarkRecordPrinted(label_.FCustomFields->NextUnprinted());
        --passes;
        if (passes > 0) {
          e = 0;
          p = 0;
          device_.NewPage();
        }
      }
    }
    if (device_.Printing()) {
      if (cancelled_)
        device_.Abort();
      else
        EndJob();
    }
    if (cancelled_) RevertMarks();
  } catch (...) {
    // A failure drops the job as a cancel does: nothing half-printed reaches the printer, and
    // no merge record of it counts as printed.
    if (device_.Printing()) device_.Abort();
    RevertMarks();
    if (savedDevMode && dm != nullptr) *dm = *savedDevMode;
    if (progressShown) context_.Progress->Hide();
    throw;
  }
  if (savedDevMode && dm != nullptr) *dm = *savedDevMode;
  if (progressShown) context_.Progress->Hide();
}

void TLabelPrintJob::BuildEntries() {
  const QSize page = device_.PageSizePixels();
  for (const auto& placed : layout_.FPlacedItems) {
    if (!placed->FEnabled || placed->FItem == nullptr) continue;
    const int kind = placed->FItem->FKind;
    if (kind < 1 || kind > kSideCount) continue;
    TCDSide* side = label_.GetSide(kind - 1);
    int x = Round(layout_.ToInches(placed->GetLeft()) * dpi_);
    int y = Round(layout_.ToInches(placed->GetTop()) * dpi_);
    if (kind == kKindDisc || kind == kKindCard) {
      // Less the white margin around the disc or card once it is rendered (DrawPositions).
    } else if (kind == kKindBooklet) {
      // Centred on the sheet, taken in landscape: the two pages of a spread side by side.
      const TRect r = side->FRect;
      const printer::TDevMode* dm = device_.DevMode();
      if (dm != nullptr && dm->dmPaperLength > 0 && dm->dmPaperWidth > 0) {
        x = Div(Round(dm->dmPaperLength / 254.0 * dpi_ - (r.Width() * 2.0) * zoom_ / 100.0), 2);
        y = Div(Round(dm->dmPaperWidth / 254.0 * dpi_ - r.Height() * zoom_ / 100.0), 2);
      } else {
        // Without a paper, on the printable area.
        x = Div(page.width() - Round(2.0 * r.Width() * zoom_ / 100.0), 2) + offset_.x();
        y = Div(page.height() - Round(r.Height() * zoom_ / 100.0), 2) + offset_.y();
      }
    } else if (kind != kKindSleeve && label_.FPrintOverEdge) {
      x -= side->BleedPixels(zoom_);
      y -= side->BleedPixels(zoom_);
    }
    x -= offset_.x();
    y -= offset_.y();

    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [kind](const TTempPrintItem& t) { return t.Kind == kind; });
    if (it == entries_.end() || kind == kKindBooklet) {
      TTempPrintItem item;
      item.Kind = kind;
      item.Width = layout_.ToInches(placed->Width());
      item.Height = layout_.ToInches(placed->Height());
      entries_.push_back(item);
      it = entries_.end() - 1;
    }
    it->Positions.push_back({x, y});
    if (kind == kKindBooklet) {
      booklet_ = true;
      bookletLeft_ = it->Positions.front().x();
    }
  }
  // The disc or card is drawn first, so that later labels cover its white corners.
  auto first = std::find_if(entries_.begin(), entries_.end(), [](const TTempPrintItem& t) {
    return t.Kind == kKindDisc || t.Kind == kKindCard;
  });
  if (first != entries_.end()) std::rotate(entries_.begin(), first, first + 1);
}

void TLabelPrintJob::PrintEntry(TTempPrintItem& entry, int p, const std::vector<int>& order) {
  bool filler = false;
  if (entry.Kind == kKindBooklet) {
    const int wanted = order.empty() ? 0 : order[static_cast<size_t>(p)];
    label_.FBooklet->SetPageIndex(wanted);
    filler = wanted != label_.FBooklet->FPageIndex;
    const double w = entry.Width != 0 ? entry.Width : label_.FBookletWidth;
    entry.Positions.front().setX(p % 2 == 0 ? bookletLeft_ : bookletLeft_ + O(w));
  }
  TCDSide& side = *label_.GetSide(entry.Kind - 1);
  TSavedOrigin origin(side);
  const int b100 = side.BleedPixels(100);
  const int index = entry.Kind - 1;
  if (label_.FPrintOverEdge &&
      (index == siFront || index == siInside || index == siBack || index == siDVDBox))
    side.FOrigin = {b100, b100};
  else
    side.FOrigin = {0, 0};

  const int b = side.BleedPixels(zoom_);
  const TRect zr = side.GetZoomedRect();
  // A disc's or card's rectangle holds its white margin already, which the artwork covers
  // with bleed on: that margin is its bleed. Other parts grow by their bleed on every side.
  const bool holed = entry.Kind == kKindDisc || entry.Kind == kKindCard;
  const int grow = label_.FPrintOverEdge && b > 0 && !holed ? b : 0;
  const int renderedMargin =
      holed ? zoom_ * static_cast<const THoledSide&>(side).FMargin / 100 : 0;
  const int64_t pw = zr.Width() + 2 * grow;
  const int64_t ph = zr.Height() + 2 * grow;
  if (pw <= 0 || ph <= 0 || pw > kMaxCanvasSide || ph > kMaxCanvasSide ||
      pw * ph > kMaxPicturePixels)
    throw printer::PrintError("The label is too large to print at this printer's resolution.");
  const QSize rendered(static_cast<int>(pw), static_cast<int>(ph));

  // The rendering's zoom is a whole percentage (312 at 300 dpi, for 312.5): the picture is
  // scaled to the exact output size, so that labels print at their size at every resolution.
  const double exact = dpi_ * 100.0 / (static_cast<double>(ScreenPPI) * zoom_);
  double sw = exact;
  double sh = exact;
  // The part's margin at the placed size, taken once the picture is rendered.
  int placedMargin = -1;
  if (entry.Width != 0 && entry.Height != 0) {
    const int designMargin = InchesToPixels(0, kBleedInches);
    if (entry.Kind == kKindDisc) {
      sw = sh = exact * (entry.Width / label_.FDiscDiameter);
      placedMargin = Round(entry.Width / label_.FDiscDiameter * designMargin);
    } else if (entry.Kind == kKindCard) {
      sw = exact * (entry.Width / label_.FCardWidth);
      sh = exact * (entry.Height / label_.FCardHeight);
      placedMargin = Round(entry.Width / label_.FCardWidth * designMargin);
    } else {
      sw = exact * entry.Width / side.GetWidthInches();
      sh = exact * entry.Height / side.GetHeightInches();
    }
  }
  const double dw = pw * sw;
  const double dh = ph * sh;
  if (!(dw >= 1 && dh >= 1 && dw <= kMaxCanvasSide && dh <= kMaxCanvasSide &&
        dw * dh <= static_cast<double>(kMaxPicturePixels)))
    throw printer::PrintError("The label is too large to print at this printer's resolution.");
  const QSize placedSize(Round(dw), Round(dh));
  const double scale = placedSize.width() / static_cast<double>(pw);
  entry.MarginPixels = Round(renderedMargin * scale);
  if (b > 0)
    entry.BleedInches = (holed ? entry.MarginPixels : grow * scale) / static_cast<double>(dpi_);
  const auto takePlacedMargin = [&] {
    if (placedMargin < 0) return;
    if (entry.Kind == kKindDisc)
      label_.FDisc->FMargin = placedMargin;
    else
      label_.FBusinessCard->FMargin = placedMargin;
  };

  // A picture printed at the size it is rendered goes to the printer in bands; the preview,
  // a sleeve's sheet and a picture scaled to its placed size take it whole, and so does a job
  // that draws its labels again (passes, booklet pages), which keeps its resampled pictures
  // for the next time rather than making them again for every band.
  bool drawn = false;
  if (!preview_ && !keepOutputPictures_ && entry.Kind != kKindSleeve && placedSize == rendered) {
    const size_t placedBefore = placed_.Rects().size();
    const std::vector<TPlacement> placements = PlacePositions(entry, side, rendered);
    drawn = DrawInBands(side, index, filler, rendered, placements);
    if (drawn)
      takePlacedMargin();
    else
      placed_.Truncate(placedBefore);
  }
  if (!drawn) {
    QImage picture(rendered, QImage::Format_RGB32);
    if (picture.isNull()) throw printer::PrintError("Not enough memory to print the label.");
    RenderPart(side, index, filler, picture, 0);
    if (!keepOutputPictures_) ReleaseOutputPictures(side);
    if (entry.Kind == kKindSleeve) label_.FSleeve->MakeSheet(picture);
    takePlacedMargin();
    if (placedSize != picture.size()) {
      const int dpm = picture.dotsPerMeterX();
      picture = imaging::TResizeTransform(placedSize.width(), placedSize.height(), true,
                                          imaging::kFilterMitchell)
                    .Resize(picture.convertToFormat(QImage::Format_BGR888));
      picture.setDotsPerMeterX(dpm);
      picture.setDotsPerMeterY(dpm);
    }
    device_.DrawPictureAt(picture, PlacePositions(entry, side, picture.size()));
  }

  try {
    if (label_.FCutLineStyle != printer::lsNone) DrawCutLines(entry, side, p, filler);
    if (label_.FFoldLineStyle != printer::lsNone) DrawFoldLines(entry, side, p);
  } catch (...) {
    cancelled_ = true;
    throw;
  }
}

void TLabelPrintJob::RenderPart(TCDSide& side, int index, bool filler, QImage& picture,
                                int top) {
  const int dpm = Round(dpi_ / 0.0254);
  picture.setDotsPerMeterX(dpm);
  picture.setDotsPerMeterY(dpm);
  canvas::Canvas out(&picture);
  // The label draws on the picture, moved back by the rows above it, until this is done.
  struct TOnPicture {
    TCDLabel& label;
    canvas::Canvas& out;
    ~TOnPicture() {
      out.Release();
      label.SetCanvas(nullptr);
      label.SetOutputOffset({});
    }
  } onPicture{label_, out};
  label_.SetCanvas(&out);
  label_.SetOutputOffset({0, top});
  // The mask of the rows the picture holds.
  side.BuildMask();
  label_.SetCurrentSide(index);
  out.brush.Style = canvas::BrushStyle::Solid;
  out.brush.Color = canvas::clWhite;
  out.FillRect(out.ClipRect());
  if (!filler) label_.Redraw();
}

bool TLabelPrintJob::DrawInBands(TCDSide& side, int index, bool filler, QSize size,
                                 const std::vector<TPlacement>& placements) {
  // Placements that overlap keep the order the whole picture gives them.
  for (size_t i = 0; i < placements.size(); ++i)
    for (size_t j = i + 1; j < placements.size(); ++j)
      if (QRect(placements[i].At, placements[i].Source.size())
              .intersects(QRect(placements[j].At, placements[j].Source.size())))
        return false;
  // Bands of about 4 MB, a multiple of 32 rows (patterns tied to the picture's corner keep
  // their phase).
  constexpr qsizetype kBandBytes = qsizetype{4} << 20;
  const int rows = static_cast<int>(std::max<qsizetype>(
      32, kBandBytes / (qsizetype{size.width()} * 4) / 32 * 32));
  struct TBandsOn {
    TCDLabel& label;
    explicit TBandsOn(TCDLabel& l) : label(l) { label.SetOutputInBands(true); }
    ~TBandsOn() { label.SetOutputInBands(false); }
  } bandsOn(label_);
  // Every band is drawn in the same memory; each is a picture of its own for the printer.
  imaging::TBandBuffer memory;
  for (int top = 0; top < size.height(); top += rows) {
    const int h = std::min(rows, size.height() - top);
    QImage band;
    try {
      band = memory.Take(size.width(), h, QImage::Format_RGB32);
    } catch (const imaging::EImageError&) {
      throw printer::PrintError("Not enough memory to print the label.");
    }
    RenderPart(side, index, filler, band, top);
    const QRect bandRect(0, top, size.width(), h);
    std::vector<TPlacement> parts;
    for (const TPlacement& placement : placements) {
      const QRect part = placement.Source.intersected(bandRect);
      if (part.isEmpty()) continue;
      parts.push_back({placement.At + (part.topLeft() - placement.Source.topLeft()), part.translated(0, -top)});
    }
    device_.DrawPictureAt(band, parts);
  }
  return true;
}

std::vector<TLabelPrintJob::TPlacement> TLabelPrintJob::PlacePositions(TTempPrintItem& entry,
                                                                      TCDSide& side,
                                                                      QSize size) {
  std::vector<TPlacement> placements;
  const int b100 = side.BleedPixels(100);
  const bool holed = entry.Kind == kKindDisc || entry.Kind == kKindCard;
  // A disc's or card's picture starts its white margin before the label's corner.
  const int m = holed ? entry.MarginPixels : 0;
  QRect entrySource(QPoint(0, 0), size);
  QPoint shift(-m, -m);
  bool cropped = false;
  for (const QPoint& pos : entry.Positions) {
    QRect source = entrySource;
    int x = pos.x() + shift.x();
    int y = pos.y() + shift.y();
    if (preview_) {
      if (b100 != 0) placed_.TrimPixels(x, y, source, dpi_, entry.BleedInches);
    } else if (label_.FPrintOverEdge || !holed) {
      if (b100 != 0) {
        // On the sheet, in inches from its corner.
        double xi = (x + offset_.x()) / static_cast<double>(dpi_);
        double yi = (y + offset_.y()) / static_cast<double>(dpi_);
        const QRect before = source;
        placed_.Trim(xi, yi, source, dpi_, entry.BleedInches);
        x += source.left() - before.left();
        y += source.top() - before.top();
      }
    } else if (!cropped && entry.Positions.front().x() - m + offset_.x() < 0) {
      // A disc or card that starts left of the sheet loses its white margin; the disc itself
      // keeps its place.
      entrySource = entrySource.adjusted(m, m, -m, -m);
      source = entrySource;
      shift = {0, 0};
      x += m;
      y += m;
      cropped = true;
    }
    if (source.isEmpty()) continue;
    placements.push_back({{x, y}, source});
  }
  return placements;
}

void TLabelPrintJob::DrawCutLines(const TTempPrintItem& entry, TCDSide& side, int p,
                                  bool filler) {
  // Every label of the entry has the same outline: drawn once, moved to each label's place.
  const auto style = static_cast<TLineStyle>(label_.FCutLineStyle);
  const bool designSize = entry.Width == 0 || entry.Height == 0;
  if (entry.Kind == kKindSleeve) {
    const int F = O(kSleeveFlapInches);
    int W = 0;
    int H = 0;
    if (designSize) {
      W = O(label_.FSleeveWidth);
      H = O(2 * label_.FSleeveHeight);
    } else {
      W = O(entry.Width);
      H = O(entry.Height) - F;
    }
    const int f2 = Round(F / 2.0);
    const int f4 = Round(F / 4.0);
    QPainterPath path;
    path.moveTo(-1, F);
    path.lineTo(f2, -1);
    path.lineTo(W - f2, -1);
    path.lineTo(W, -1 + F);
    QPointF c(W + f2, -1 + F + f4);
    path.lineTo(c);
    c.ry() += Round(H / 2.0 - F / 2.0);
    path.lineTo(c);
    c = QPointF(W, c.y() + f4);
    path.lineTo(c);
    c.ry() += Round(H / 2.0);
    path.lineTo(c);
    c.setX(-1);
    path.lineTo(c);
    c = QPointF(-1, Round(H / 2.0 + F) + 1);
    path.lineTo(c);
    c += QPointF(-f2, -f4);
    path.lineTo(c);
    c.ry() -= Round(H / 2.0 - F / 2.0);
    path.lineTo(c);
    path.lineTo(-1, F);
    device_.DrawOutlineAt(path, style, entry.Positions);
    return;
  }
  if (entry.Kind == kKindDisc) {
    if (label_.FPrintOverEdge && !preview_) return;
    double D = entry.Width;
    double Hd = entry.Height;
    if (designSize) {
      D = label_.FDiscDiameter;
      Hd = label_.FDiscHoleDiameter;
    }
    const int c = Round((D - Hd) * dpi_ / 2.0);
    QPainterPath path = EllipsePath(0, 0, O(D), O(D));
    path.addPath(EllipsePath(c, c, c + O(Hd), c + O(Hd)));
    device_.DrawOutlineAt(path, style, entry.Positions);
    return;
  }
  if (entry.Kind == kKindCard) {
    if (label_.FPrintOverEdge && !preview_) return;
    double Wc = entry.Width;
    double Hc = entry.Height;
    if (designSize) {
      Wc = label_.FCardWidth;
      Hc = label_.FCardHeight;
    }
    const double hd = label_.FCardHoleDiameter;
    const int cx = Round((Wc - hd) * dpi_ / 2.0);
    const int cy = Round((Hc - hd) * dpi_ / 2.0);
    const int corner = O(label_.FCardCornerDiameter);
    const int r = O(Wc);
    const int bt = O(Hc);
    QPainterPath outline;
    if (label_.FBusinessCard->Rounded()) {
      outline.addRoundedRect(QRectF(0, 0, r - 1, bt - 1), corner / 2.0, corner / 2.0);
    } else {
      // The disc of the card's width, cut by the card's top and bottom edges.
      const int top = -((r - bt) / 2);
      QPainterPath disc = EllipsePath(0, top, r, top + r);
      QPainterPath box;
      box.addRect(QRectF(0, 0, r, bt));
      outline = disc.intersected(box);
    }
    outline.addPath(EllipsePath(cx, cy, cx + O(hd), cy + O(hd)));
    device_.DrawOutlineAt(outline, style, entry.Positions);
    return;
  }
  // Rectangles around the label, inside its bleed.
  const int b = side.BleedPixels(zoom_);
  int W = O(entry.Width);
  int H = O(entry.Height);
  if (designSize) {
    const TRect zr = side.GetZoomedRect();
    W = zr.Width();
    H = zr.Height();
  }
  const bool booklet = entry.Kind == kKindBooklet;
  QPainterPath path;
  path.moveTo(-1, -1);
  if (booklet && p % 2 == 1)
    path.moveTo(-1, H + 1);
  else
    path.lineTo(-1, H + 1);
  path.lineTo(W + 1, H + 1);
  if (booklet && p % 2 == 0)
    path.moveTo(W + 1, -1);
  else
    path.lineTo(W + 1, -1);
  path.lineTo(-1, -1);
  device_.DrawOutlineAt(path, style, Moved(entry.Positions, b));
  if (booklet && !filler &&
      settings::Get<settings::PrintPageNumbers>(LabelHost())) {
    const QString text = QString::number(label_.FBooklet->FPageIndex + 1);
    const QSize extent = device_.TextExtent(text, 10);
    const int capital = device_.TextExtent(QStringLiteral("X"), 10).height();
    const QPoint first = entry.Positions.front();
    device_.DrawText({Round((W - extent.width()) / 2.0 + first.x()),
                      Round(Div(capital, 2) + first.y() + H)},
                     text, 10);
  }
}

void TLabelPrintJob::DrawFoldLines(const TTempPrintItem& entry, TCDSide& side, int p) {
  const int kind = entry.Kind;
  if (kind != siBack + 1 && kind != siDVDBox + 1 && kind != kKindBooklet && kind != kKindSleeve)
    return;
  if (kind == kKindBooklet && p % 2 == 0) return;
  const auto style = static_cast<TLineStyle>(label_.FFoldLineStyle);
  const bool designSize = entry.Width == 0 || entry.Height == 0;
  double W = entry.Width;
  double H = entry.Height;
  if (designSize) {
    switch (kind) {
      case siBack + 1: W = label_.FBackWidth; H = label_.FBackHeight; break;
      case siDVDBox + 1: W = label_.FDVDWidth; H = label_.FDVDHeight; break;
      case kKindSleeve: W = label_.FSleeveWidth; H = label_.FSleeveHeight; break;
      default: H = label_.FBookletHeight; break;
    }
  }
  const int b = side.BleedPixels(zoom_);
  QPainterPath path;
  if (kind == siBack + 1) {
    path.addPath(Line(O(label_.FBackSpineWidth), 1, O(label_.FBackSpineWidth), O(H) - 1));
    path.addPath(Line(O(W - label_.FBackSpineWidth), 1, O(W - label_.FBackSpineWidth), O(H) - 1));
  } else if (kind == siDVDBox + 1) {
    const int x1 = O((W - label_.FDVDSpineWidth) / 2.0);
    const int x2 = x1 + O(label_.FDVDSpineWidth);
    path.addPath(Line(x1, 1, x1, O(H) - 1));
    path.addPath(Line(x2, 1, x2, O(H) - 1));
  } else if (kind == kKindSleeve) {
    const double hf = designSize ? H : (entry.Height - kSleeveFlapInches) / 2.0;
    path = RectOutline(-1, O(kSleeveFlapInches) - 1, O(W) + 1, O(hf + kSleeveFlapInches) + 1);
  } else {
    path = Line(0, 1, 0, O(H) - 1);
  }
  device_.DrawOutlineAt(path, style, Moved(entry.Positions, b));
}

}  // namespace

// ---- helpers ------------------------------------------------------------------------------------

std::vector<int> BookletPageOrder(int pageCount, int copies, bool bothSides, bool reverse) {
  const int n = std::max(4, (std::max(pageCount, 1) + 3) / 4 * 4);
  std::vector<int> order(static_cast<size_t>(n));
  for (int j = 0; j < n / 4; ++j) {
    if (bothSides) {
      order[2 * j] = n - 1 - 2 * j;
      order[2 * j + 1] = 2 * j;
      if (reverse) {
        order[n - 2 - 2 * j] = 2 * j + 1;
        order[n - 1 - 2 * j] = n - 2 - 2 * j;
      } else {
        order[n / 2 + 2 * j] = 2 * j + 1;
        order[n / 2 + 2 * j + 1] = n - 2 - 2 * j;
      }
    } else {
      order[4 * j] = n - 1 - 2 * j;
      order[4 * j + 1] = 2 * j;
      order[4 * j + 2] = 2 * j + 1;
      order[4 * j + 3] = n - 2 - 2 * j;
    }
  }
  if (!bothSides || copies <= 1) return order;
  std::vector<int> repeated;
  repeated.reserve(order.size() * static_cast<size_t>(copies));
  for (int half = 0; half < 2; ++half)
    for (int c = 0; c < copies; ++c)
      repeated.insert(repeated.end(), order.begin() + half * n / 2, order.begin() + (half + 1) * n / 2);
  return repeated;
}

bool LabelRangesOverlap(double b1d, double b2d, double a1d, double a2d) {
  const double b1 = Hundredths(b1d), b2 = Hundredths(b2d);
  const double a1 = Hundredths(a1d), a2 = Hundredths(a2d);
  return Between(b1, a1, a2) || Between(b2, a1, a2) || Between(a1, b1, b2) ||
         Between(a2, b1, b2) || Between((b1 + b2) / 2, a1, a2) || Between((a1 + a2) / 2, b1, b2);
}

namespace {

// Crops the picture at (x, y) inches whose visible part is `source` (its rectangle B) where it
// would cover the label of A, placed before it. False when nothing of the picture is left.
bool CropBleed(const TPlacedRect& A, TPlacedRect& B, double& x, double& y, QRect& source, int dpi,
               double bleed) {
  const double bl = A.Bleed;
  const bool vertical = RangesOverlap(B.Top, B.Bottom, bleed, A.Top, A.Bottom, bl);
  const bool horizontal = RangesOverlap(B.Left, B.Right, bleed, A.Left, A.Right, bl);
  // Each crop takes this picture back to the edge of the earlier label.
  double left = 0, top = 0, right = 0, bottom = 0;
  if (B.Left < A.Right - bl && B.Left > A.Left && vertical) left = A.Right - bl - B.Left;
  if (B.Top < A.Bottom - bl && B.Top > A.Top && horizontal) top = A.Bottom - bl - B.Top;
  if (B.Right > A.Left + bl && B.Right < A.Right && vertical) right = B.Right - bl - A.Left;
  if (B.Bottom > A.Top + bl && B.Bottom < A.Bottom && horizontal) bottom = B.Bottom - bl - A.Top;
  if (left == 0 && top == 0 && right == 0 && bottom == 0) return true;
  // Crops in pixels, never beyond what is left of the picture.
  int cl = std::max(0, Round(dpi * left));
  int ct = std::max(0, Round(dpi * top));
  int cr = std::max(0, Round(dpi * right));
  int cb = std::max(0, Round(dpi * bottom));
  cl = std::min(cl, source.width());
  cr = std::min(cr, source.width() - cl);
  ct = std::min(ct, source.height());
  cb = std::min(cb, source.height() - ct);
  source.adjust(cl, ct, -cr, -cb);
  x += cl / static_cast<double>(dpi);
  y += ct / static_cast<double>(dpi);
  if (source.isEmpty()) return false;
  B = {x, y, x + source.width() / static_cast<double>(dpi), y + source.height() / static_cast<double>(dpi),
       bleed};
  return true;
}

TPlacedRect PictureRect(double x, double y, const QRect& source, int dpi, double bleed) {
  return {x, y, x + source.width() / static_cast<double>(dpi), y + source.height() / static_cast<double>(dpi),
          bleed};
}

// The same for a position in pixels.
template <class Trim>
void TrimInPixels(int& x, int& y, QRect& source, int dpi, Trim trim) {
  if (dpi <= 0) return;
  double xi = x / static_cast<double>(dpi);
  double yi = y / static_cast<double>(dpi);
  const QRect before = source;
  trim(xi, yi, source);
  x += source.left() - before.left();
  y += source.top() - before.top();
}

}  // namespace

void TrimBleed(double& x, double& y, QRect& source, int dpi, std::vector<TPlacedRect>& placed,
               double bleed) {
  if (dpi <= 0 || source.isEmpty()) return;
  TPlacedRect B = PictureRect(x, y, source, dpi, bleed);
  for (const TPlacedRect& A : placed)
    if (!CropBleed(A, B, x, y, source, dpi, bleed)) return;
  placed.push_back(B);
}

void TrimBleedPixels(int& x, int& y, QRect& source, int dpi, std::vector<TPlacedRect>& placed,
                     double bleed) {
  TrimInPixels(x, y, source, dpi, [&](double& xi, double& yi, QRect& s) { TrimBleed(xi, yi, s, dpi, placed, bleed); });
}

// ---- the placed pictures and their index ----------------------------------------------------

namespace {

// How far beyond a picture its label, its bleed and their rounding to hundredths of an inch may
// reach: two pictures whose reaches do not meet never crop each other.
constexpr double kReachSlack = 0.02;
// The smallest cell of the index, and the most cells a picture may cover before it counts as
// near every other.
constexpr double kMinCellInches = 0.05;
constexpr long long kMaxCells = 4096;

QRectF ReachOf(const TPlacedRect& r) {
  const double m = std::fabs(r.Bleed) + kReachSlack;
  return QRectF(QPointF(std::min(r.Left, r.Right) - m, std::min(r.Top, r.Bottom) - m),
                QPointF(std::max(r.Left, r.Right) + m, std::max(r.Top, r.Bottom) + m));
}

unsigned long long CellKey(long long cx, long long cy) {
  return (static_cast<unsigned long long>(cx) << 32) ^ static_cast<unsigned long long>(cy & 0xffffffffLL);
}

}  // namespace

bool TPlacedRects::CellsOf(const TPlacedRect& r, TCells& cells) const {
  const QRectF reach = ReachOf(r);
  const double limit = 1e6;
  if (!(std::isfinite(reach.left()) && std::isfinite(reach.top()) && std::isfinite(reach.right()) &&
        std::isfinite(reach.bottom())) ||
      cell_ <= 0)
    return false;
  const auto cell = [&](double v) { return static_cast<long long>(std::floor(std::clamp(v / cell_, -limit, limit))); };
  cells = {cell(reach.left()), cell(reach.top()), cell(reach.right()), cell(reach.bottom())};
  return (cells.Right - cells.Left + 1) * (cells.Bottom - cells.Top + 1) <= kMaxCells;
}

void TPlacedRects::Index(size_t i) {
  TCells c;
  if (!CellsOf(rects_[i], c)) {
    wide_.push_back(i);
    return;
  }
  for (long long cy = c.Top; cy <= c.Bottom; ++cy)
    for (long long cx = c.Left; cx <= c.Right; ++cx) cells_[CellKey(cx, cy)].push_back(i);
}

void TPlacedRects::Rebuild(double cell) {
  cell_ = cell;
  cells_.clear();
  wide_.clear();
  for (size_t i = 0; i < rects_.size(); ++i) Index(i);
}

const std::vector<size_t>& TPlacedRects::Near(const TPlacedRect& r) {
  near_.clear();
  TCells c;
  if (!CellsOf(r, c)) {
    // Reaching over too many cells: every picture is looked at.
    for (size_t i = 0; i < rects_.size(); ++i) near_.push_back(i);
    return near_;
  }
  seen_.resize(rects_.size(), 0);
  ++query_;
  const auto take = [&](size_t i) {
    if (seen_[i] == query_) return;
    seen_[i] = query_;
    near_.push_back(i);
  };
  for (long long cy = c.Top; cy <= c.Bottom; ++cy)
    for (long long cx = c.Left; cx <= c.Right; ++cx)
      if (const auto it = cells_.find(CellKey(cx, cy)); it != cells_.end())
        for (size_t i : it->second) take(i);
  for (size_t i : wide_) take(i);
  std::sort(near_.begin(), near_.end());
  return near_;
}

void TPlacedRects::Trim(double& x, double& y, QRect& source, int dpi, double bleed) {
  if (dpi <= 0 || source.isEmpty()) return;
  TPlacedRect B = PictureRect(x, y, source, dpi, bleed);
  // The cells are about as large as the pictures: a much smaller picture makes them smaller.
  const QRectF reach = ReachOf(B);
  const double size = std::max({reach.width(), reach.height(), kMinCellInches});
  if (std::isfinite(size) && (cell_ <= 0 || size < cell_ / 4)) Rebuild(size);
  // The earlier pictures in the order they were placed; crops only shrink this one, so those
  // out of its reach now stay out of it.
  for (size_t i : Near(B))
    if (!CropBleed(rects_[i], B, x, y, source, dpi, bleed)) return;
  rects_.push_back(B);
  Index(rects_.size() - 1);
}

void TPlacedRects::TrimPixels(int& x, int& y, QRect& source, int dpi, double bleed) {
  TrimInPixels(x, y, source, dpi, [&](double& xi, double& yi, QRect& s) { Trim(xi, yi, s, dpi, bleed); });
}

void TPlacedRects::Truncate(size_t n) {
  if (n >= rects_.size()) return;
  rects_.resize(n);
  Rebuild(cell_);
}

void RegisterPrintTexts() {
  lang::RegisterTexts(lang::kCommonForm,
                      {{5, "Printing...", "Štampanje..."},
                       {14, "Flip printed pages and feed them to the printer again.",
                        "Okrenite odštampane listove i ponovo ih stavite u štampač."},
                       {16, "Press OK when ready", "Pritisnite OK kada budete spremni"}});
}

void PrintLabel(TCDLabel& label, const TPrintLayout& layout, int copies, int /*paperBin*/,
                printer::TPrintDevice& device, const TPrintContext& context) {
  static const bool registered = (RegisterPrintTexts(), true);
  (void)registered;
  TLabelPrintJob job(label, layout, copies, device, context);
  try {
    job.Run();
  } catch (...) {
    job.TellModified();
    throw;
  }
  job.TellModified();
}
