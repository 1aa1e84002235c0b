// Writing one part to a picture file: drawn band by band as for output at up to 600 dots per
// inch, and the bands enlarged as they come, row band by row band, into the file.
#include "core/document/side_export.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "core/document/booklet.h"
#include "core/document/business.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/label_host.h"
#include "core/document/round_side.h"
#include "core/document/sleeve.h"
#include "platform/base/delphi_math.h"
#include "platform/canvas/canvas.h"
#include "platform/imaging/band_buffer.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/imaging/row_picture_writer.h"
#include "platform/imaging/transforms.h"
#include "platform/lang/lang.h"

namespace {

constexpr int kIdsExporting = 18;
constexpr int kMaxRenderDpi = 600;

QString ExportingText() {
  static const bool registered = [] {
    if (lang::CommonText(kIdsExporting).isEmpty())
      lang::RegisterTexts(lang::kCommonForm, {{kIdsExporting, "Exporting...", "Izvoz..."}});
    return true;
  }();
  (void)registered;
  QString text = LabelHost().CommonString(kIdsExporting);
  return text.isEmpty() ? QStringLiteral("Exporting...") : text;
}

// The label's state that the export changes, put back however it ends.
class TSavedExportState {
 public:
  TSavedExportState(TCDLabel& label, TCDSide& side)
      : label_(label), side_(side), canvas_(label.FCanvas), origin_(side.FOrigin),
        zoom_(label.FZoom), overEdge_(label.FPrintOverEdge), currentSide_(label.FCurrentSide),
        page_(label.FBooklet->FPageIndex) {}
  ~TSavedExportState() {
    side_.FOrigin = origin_;
    label_.SetCanvas(canvas_);
    label_.SetPrintOverEdge(overEdge_);
    label_.SetCurrentSide(currentSide_);
    label_.SetPrinting(false);
    label_.SetOutputOffset({});
    label_.SetOutputInBands(false);
    label_.FBooklet->SetPageIndex(page_);
    try {
      label_.SetZoom(zoom_);  // rebuilds the view's masks on its canvas
    } catch (...) {
    }
  }
  TSavedExportState(const TSavedExportState&) = delete;
  TSavedExportState& operator=(const TSavedExportState&) = delete;

 private:
  TCDLabel& label_;
  TCDSide& side_;
  canvas::Canvas* canvas_;
  TPoint origin_;
  int zoom_;
  bool overEdge_;
  uint8_t currentSide_;
  int page_;
};

// Hides the progress window however the export ends.
class TProgressGuard {
 public:
  explicit TProgressGuard(TWorkProgress* progress) : progress_(progress) {}
  ~TProgressGuard() {
    if (progress_ != nullptr) progress_->Hide();
  }
  TProgressGuard(const TProgressGuard&) = delete;
  TProgressGuard& operator=(const TProgressGuard&) = delete;

 private:
  TWorkProgress* progress_;
};

// Rows first..first+count-1 of a picture, as a picture that holds a share of it (no copy).
QImage SharedRows(const QImage& picture, int first, int count) {
  if (first == 0 && count == picture.height()) return picture;
  auto* share = new QImage(picture);
  return QImage(share->constScanLine(first), share->width(), count, share->bytesPerLine(),
                share->format(), [](void* kept) { delete static_cast<QImage*>(kept); }, share);
}

// The part's output picture drawn band by band, as 24-bit rows of the picture less `crop`
// pixels on every side (the margin of the disc and the card): each band of rows is drawn with
// the label's output offset at the band's top, so that its pixels are those of the whole
// picture, and its rows are kept only until the enlargement or the file has taken them. Band
// tops are multiples of 32 rows of the whole picture, so that patterns tied to the picture's
// corner keep their phase. Every band is drawn in the same memory, and its rows are kept in
// memory used again once the rows before are taken.
class TPartRows {
 public:
  // A picture of width x height at the label's zoom; bandRows 0: bands of about 16 MB.
  // AfterBand runs after each band is drawn (it may throw to end the export).
  TPartRows(TCDLabel& label, TCDSide& side, int width, int height, int crop, int bandRows,
            std::function<void()> afterBand)
      : label_(label), side_(side), width_(width), height_(height), crop_(crop),
        afterBand_(std::move(afterBand)) {
    if (bandRows <= 0) bandRows = int((16 << 20) / (int64_t(width) * 4));
    bandRows_ = std::max(kPhase, bandRows / kPhase * kPhase);
    nextTop_ = crop - crop % kPhase;
  }
  int Width() const { return width_ - 2 * crop_; }
  int Height() const { return height_ - 2 * crop_; }

  // The whole picture, uncropped, as the label draws it.
  QImage DrawWhole() {
    QImage picture(width_, height_, QImage::Format_RGB32);
    if (picture.isNull()) throw imaging::EImageError("Not enough memory to export the part");
    DrawInto(picture, 0);
    return picture;
  }

  // Rows lo..hi-1 of the cropped picture (Format_BGR888); lo never goes back.
  QImage Rows(int lo, int hi) {
    Reach(lo, hi);
    for (const auto& [first, rows] : kept_)
      if (first <= lo && hi <= first + rows.height()) return SharedRows(rows, lo - first, hi - lo);
    // Rows of two bands: put together.
    QImage out = joined_.Take(Width(), hi - lo, QImage::Format_BGR888);
    const size_t rowBytes = size_t(Width()) * 3;
    for (const auto& [first, rows] : kept_)
      for (int y = std::max(lo, first); y < std::min(hi, first + int(rows.height())); ++y)
        std::memcpy(out.scanLine(y - lo), rows.constScanLine(y - first), rowBytes);
    return out;
  }

  // The rows from `y` to the end of the drawn band that holds row y (y never goes back).
  QImage Band(int y) {
    Reach(y, y + 1);
    for (const auto& [first, rows] : kept_)
      if (first <= y && y < first + rows.height())
        return SharedRows(rows, y - first, first + rows.height() - y);
    throw imaging::EImageError("The part's rows are missing");
  }

 private:
  static constexpr int kPhase = 32;
  static constexpr int kKeptSets = 3;

  // Rows top.. of the whole picture, uncropped, drawn into `picture` (as many as it holds).
  void DrawInto(QImage& picture, int top) {
    label_.SetOutputOffset(TPoint{0, top});
    // A band that is not the whole picture: its pictures and texts make only the band's rows.
    label_.SetOutputInBands(picture.height() < height_);
    canvas::Canvas out(&picture);
    label_.SetCanvas(&out);
    out.brush.Style = canvas::BrushStyle::Solid;
    out.brush.Color = canvas::clWhite;
    out.FillRect(out.ClipRect());
    side_.BuildMask();
    label_.Redraw();
    out.Release();
    label_.SetCanvas(nullptr);
    label_.SetOutputOffset({});
    label_.SetOutputInBands(false);
  }

  // Drops the bands above row lo and draws the bands down to row hi - 1.
  void Reach(int lo, int hi) {
    while (!kept_.empty() && kept_.front().first + kept_.front().second.height() <= lo)
      kept_.pop_front();
    while (nextTop_ - crop_ < hi) {
      const int top = nextTop_;
      const int bottom = std::min(top + bandRows_, height_ - crop_);
      const int first = std::max(top, crop_);
      // The first memory no rows are held in any more (while the enlargement works on rows
      // of the band before, or of two bands, that memory is still held).
      int set = 0;
      while (set + 1 < kKeptSets && keptMemory_[set].Held()) ++set;
      QImage rows = keptMemory_[set].Take(Width(), bottom - first, QImage::Format_BGR888);
      {
        QImage band = drawn_.Take(width_, bottom - top, QImage::Format_RGB32);
        DrawInto(band, top);
        // 32-bit pixels to 24: the fourth byte of each left out.
        uchar* const bits = rows.bits();
        const int w = Width();
        for (int y = 0; y < rows.height(); ++y) {
          const uchar* s = band.constScanLine(first - top + y) + size_t(crop_) * 4;
          uchar* d = bits + y * rows.bytesPerLine();
          for (int x = 0; x < w; ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
          }
        }
      }
      kept_.emplace_back(first - crop_, std::move(rows));
      nextTop_ = bottom;
      if (afterBand_) afterBand_();
    }
  }

  TCDLabel& label_;
  TCDSide& side_;
  int width_, height_, crop_, bandRows_ = kPhase, nextTop_ = 0;
  std::function<void()> afterBand_;
  // The band being drawn, the rows of drawn bands and rows of two bands put together.
  imaging::TBandBuffer drawn_, joined_;
  imaging::TBandBuffer keptMemory_[kKeptSets];
  // Drawn rows not yet taken: the cropped picture's row of each band's first, and its rows.
  std::deque<std::pair<int, QImage>> kept_;
};

constexpr int kIdsTooLarge = 1;

// The refusal of a picture too large for a format that holds the whole picture in memory.
QString TooLargeForFormatText(const QString& fileName, int64_t width, int64_t height) {
  static const bool registered = [] {
    lang::RegisterTexts(QStringLiteral("SideExport"),
                        {{kIdsTooLarge,
                          "The picture would be %1 x %2 pixels, too large for a %3 file. PNG and "
                          "JPEG files can hold it: export it as PNG or JPEG, or at a lower "
                          "resolution.",
                          "Slika bi imala %1 x %2 piksela, što je previše za %3 datoteku. PNG i "
                          "JPEG datoteke je mogu primiti: izvezite je kao PNG ili JPEG, ili u "
                          "manjoj rezoluciji."}});
    return true;
  }();
  (void)registered;
  return lang::Text(QStringLiteral("SideExport"), kIdsTooLarge)
      .arg(width)
      .arg(height)
      .arg(QFileInfo(fileName).suffix().toUpper());
}

}  // namespace

// Extensions that the picture classes would write in another format (a bitmap under ".gif"
// or ".ico", an enhanced metafile under ".wmf") or do not know at all are refused.
constexpr const char* kWrittenExtensions[] = {"bmp", "jpg", "jpeg", "jpe", "png", "pcx", "pcc", "tga",
                                              "vst", "afi", "tif", "tiff", "emf", "pdf"};

int ExportFormatOfFileName(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix.isEmpty()) return -1;
  for (const char* e : kWrittenExtensions)
    if (suffix == QLatin1String(e)) return imaging::ExtToImageFormat(QLatin1Char('.') + suffix);
  return -1;
}

QStringList ExportExtensions() {
  QStringList out;
  for (const char* e : kWrittenExtensions) out << QLatin1String(e);
  return out;
}

QStringList ExportFileNames(const QString& fileName, int pageCount) {
  QStringList names{fileName};
  if (ExportFormatOfFileName(fileName) == imaging::kFormatTiff) return names;
  const QFileInfo info(fileName);
  const QString suffix = info.suffix();
  const QString stem = fileName.left(fileName.size() - suffix.size() - (suffix.isEmpty() ? 0 : 1));
  for (int i = 1; i < pageCount; ++i)
    names << stem + QStringLiteral(" (%1)").arg(i + 1) +
                 (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
  return names;
}

bool TCDSide::ExportToFile(const QString& fileName, int dpi, bool withBleed, bool showProgress) {
  return ExportToFile(fileName, dpi, withBleed, showProgress, TExportOptions{});
}

bool TCDSide::ExportToFile(const QString& fileName, int dpi, bool withBleed, bool showProgress,
                           const TExportOptions& options) {
  if (FLabel == nullptr) throw EExportError(QStringLiteral("The part belongs to no design."));
  TCDLabel& label = *FLabel;
  if (dpi <= 0) dpi = ScreenPPI;
  const int format = ExportFormatOfFileName(fileName);
  if (format < 0)
    throw EExportError(QStringLiteral("Pictures cannot be written as \"%1\" files.")
                           .arg(QFileInfo(fileName).suffix()));
  const bool booklet = this == label.FBooklet;
  const int pages = booklet ? label.FBooklet->PageCount() : 1;
  const QStringList files = ExportFileNames(fileName, pages);
  if (!options.ReplaceFurtherFiles)
    for (int i = 1; i < files.size(); ++i)
      if (QFileInfo::exists(files[i]))
        throw EExportError(QStringLiteral("The file \"%1\" exists already.").arg(files[i]));

  TWorkProgress* progress = showProgress ? options.Progress : nullptr;
  auto processEvents = [&] {
    if (options.ProcessEvents)
      options.ProcessEvents();
    else
      QCoreApplication::processEvents();
  };
  // Without a progress window there is nothing to cancel.
  auto stepAndCheck = [&] {
    if (progress == nullptr) return false;
    progress->Step();
    processEvents();
    return progress->Cancelled();
  };

  TSavedExportState saved(label, *this);
  // Rendering stops at 600 dots per inch; above, the picture is enlarged by s.
  const double s = dpi > kMaxRenderDpi ? dpi / double(kMaxRenderDpi) : 1.0;
  {
    canvas::Canvas* view = label.FCanvas;
    label.SetCanvas(nullptr);  // the zoom alone: the view's masks are rebuilt at the end
    label.SetZoom(qmath::RoundHalfEven(dpi / s / ScreenPPI * 100.0));
    label.SetCanvas(view);
  }
  const int zoom = label.FZoom;
  label.SetPrintOverEdge(withBleed);
  label.SetPrinting(true);
  label.SetCurrentSide(std::max(0, label.IndexOfSide(this)));

  TProgressGuard progressGuard(progress);
  if (progress != nullptr) progress->Show(ExportingText(), 2 * pages);

  const bool holed = this == label.FDisc || this == label.FBusinessCard;
  const int margin = holed ? static_cast<const THoledSide*>(this)->FMargin : 0;
  // Cancel works while the picture is drawn and written too: the file is then left as it was.
  struct TCancelled {};
  const auto pollCancel = [&] {
    if (progress == nullptr) return;
    processEvents();
    if (progress->Cancelled()) throw TCancelled();
  };
  const bool sleeve = this == label.FSleeve;
  for (int page = 0; page < pages; ++page) {
    // 1. The picture: the part at the zoom, with its bleed when asked.
    const TRect zr = GetZoomedRect();
    const int b = withBleed ? BleedPixels(zoom) : 0;
    const int64_t pw = int64_t(zr.Width()) + 2 * b;
    const int64_t ph = int64_t(zr.Height()) + 2 * b;
    if (!imaging::SizeAllowed(pw, ph))
      throw imaging::EImageError("The part is too large to export at this resolution");
    FOrigin = b > 0 ? TPoint{BleedPixels(100), BleedPixels(100)} : TPoint{0, 0};
    if (booklet) label.FBooklet->SetPageIndex(page);
    // 2. Without bleed the disc and the card lose their margin.
    int crop = 0;
    if (holed && !withBleed) {
      const int m = qmath::RoundHalfEven(margin * zoom / 100.0);
      if (2 * m < pw && 2 * m < ph) crop = m;
    }
    // 3. Drawn as for output, band by band as the file or the enlargement takes the rows.
    TPartRows part(label, *this, int(pw), int(ph), crop, options.BandRows, pollCancel);
    // 4. The enlarged picture's size. The sleeve's sheet is made of the enlarged faces: its
    // flap and faces take the heights the enlarged picture gives them.
    const int64_t ew = qmath::RoundHalfEven64(part.Width() * s);
    const int64_t eh = qmath::RoundHalfEven64(part.Height() * s);
    const int faceRows = part.Height();
    const int smallFlap = sleeve ? label.FSleeve->FlapPixels(faceRows) : 0;
    const int64_t enlargedFlap =
        sleeve ? label.FSleeve->FlapPixels(int(std::min<int64_t>(eh, imaging::kMaxSide))) : 0;
    // 5. The sleeve's printed sheet, made of the whole picture at the rendering's resolution;
    // above it, enlarged band by band (flap, first face, second face) so that the enlargement
    // never sits in memory.
    QImage sheet;
    if (sleeve) {
      QImage picture = part.DrawWhole();
      label.FSleeve->MakeSheet(picture);
      sheet = picture.convertToFormat(QImage::Format_BGR888);
      if (sheet.isNull()) throw imaging::EImageError("Not enough memory to export the part");
    }
    // Rows of the source and the number of rows each band becomes in the file.
    struct TBand {
      int top, rows;
      int64_t enlarged;
    };
    std::vector<TBand> bands;
    const int sourceRows = sleeve ? sheet.height() : part.Height();
    if (s > 1.0 && sleeve && smallFlap > 0 && sourceRows == 2 * faceRows + smallFlap)
      bands = {{0, smallFlap, enlargedFlap}, {smallFlap, faceRows, eh}, {smallFlap + faceRows, faceRows, eh}};
    else
      bands = {{0, sourceRows, s > 1.0 ? (sleeve ? 2 * eh + enlargedFlap : eh) : sourceRows}};
    const int64_t nw = s > 1.0 ? (sleeve ? qmath::RoundHalfEven64(ew / 2.0) : ew)
                               : (sleeve ? sheet.width() : part.Width());
    int64_t nh = 0;
    for (const TBand& band : bands) nh += band.enlarged;
    if (s > 1.0) {
      if (nw < 1 || nh < 1 || nw > imaging::kMaxSide || nh > imaging::kMaxSide)
        throw imaging::EImageError("The part is too large to export at this resolution");
      if (!imaging::WritesRowsAsTheyCome(format) && !imaging::SizeAllowed(nw, nh))
        throw EExportError(TooLargeForFormatText(fileName, nw, nh));
    }
    if (stepAndCheck()) return false;
    // 6. Enlarged into the file, or written as it is.
    const QString& target = files.value(page, fileName);
    const bool appendPage = page > 0 && format == imaging::kFormatTiff;
    try {
      imaging::TRowPictureWriter writer(target, format, int(nw), int(nh), dpi, appendPage);
      const auto write = [&](const QImage& rows) {
        writer.Write(rows);
        pollCancel();
      };
      const imaging::TResizeTransform::TSourceRows partRows = [&](int lo, int hi) {
        return part.Rows(lo, hi);
      };
      // The JPEG coder works on one core: the next band is made meanwhile. The PNG coder uses
      // every core itself, and one band less keeps memory down.
      const bool overlap = format == imaging::kFormatJpeg;
      for (const TBand& band : bands) {
        if (band.enlarged < 1 || band.rows < 1) continue;
        const imaging::TResizeTransform resize(int(nw), int(band.enlarged), true,
                                               imaging::kFilterLanczos3);
        if (sleeve && s > 1.0)
          resize.ResizeBands(
              bands.size() == 1 ? sheet : sheet.copy(0, band.top, sheet.width(), band.rows), write,
              0, overlap);
        else if (sleeve)
          writer.Write(sheet);
        else if (s > 1.0)
          resize.ResizeBands(part.Width(), part.Height(), partRows, write, 0, overlap);
        else
          for (int y = 0; y < part.Height();) {
            const QImage rows = part.Band(y);
            writer.Write(rows);
            y += rows.height();
          }
      }
      sheet = QImage();
      writer.Commit();
    } catch (const TCancelled&) {
      return false;
    }
    if (stepAndCheck()) return false;
  }
  return true;
}
