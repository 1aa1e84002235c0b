// Writing one part to a picture file: rendered as for output at up to 600 dots per inch, then
// enlarged, row band by row band, into the file.
#include "core/document/side_export.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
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
    label_.FCanvas = canvas_;
    label_.SetPrintOverEdge(overEdge_);
    label_.FCurrentSide = currentSide_;
    label_.FPrinting = false;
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
    label.FCanvas = nullptr;  // the zoom alone: the view's masks are rebuilt at the end
    label.SetZoom(qmath::RoundHalfEven(dpi / s / ScreenPPI * 100.0));
    label.FCanvas = view;
  }
  const int zoom = label.FZoom;
  label.SetPrintOverEdge(withBleed);
  label.FPrinting = true;
  label.FCurrentSide = static_cast<uint8_t>(std::max(0, label.IndexOfSide(this)));

  TProgressGuard progressGuard(progress);
  if (progress != nullptr) progress->Show(ExportingText(), 2 * pages);

  const bool holed = this == label.FDisc || this == label.FBusinessCard;
  const int margin = holed ? static_cast<const THoledSide*>(this)->FMargin : 0;
  for (int page = 0; page < pages; ++page) {
    // 1. The picture: the part at the zoom, with its bleed when asked.
    const TRect zr = GetZoomedRect();
    const int b = withBleed ? BleedPixels(zoom) : 0;
    const int64_t pw = int64_t(zr.Width()) + 2 * b;
    const int64_t ph = int64_t(zr.Height()) + 2 * b;
    if (!imaging::SizeAllowed(pw, ph))
      throw imaging::EImageError("The part is too large to export at this resolution");
    FOrigin = b > 0 ? TPoint{BleedPixels(100), BleedPixels(100)} : TPoint{0, 0};
    QImage picture(int(pw), int(ph), QImage::Format_RGB32);
    if (picture.isNull()) throw imaging::EImageError("Not enough memory to export the part");
    // 2. Rendered as for output.
    {
      canvas::Canvas out(&picture);
      label.FCanvas = &out;
      out.brush.Style = canvas::BrushStyle::Solid;
      out.brush.Color = canvas::clWhite;
      out.FillRect(out.ClipRect());
      BuildMask();
      if (booklet) label.FBooklet->SetPageIndex(page);
      label.Redraw();
      out.Release();
      label.FCanvas = nullptr;
    }
    // 3. Without bleed the disc and the card lose their margin.
    if (holed && !withBleed) {
      const int m = qmath::RoundHalfEven(margin * zoom / 100.0);
      if (2 * m < picture.width() && 2 * m < picture.height())
        picture = picture.copy(m, m, picture.width() - 2 * m, picture.height() - 2 * m);
    }
    // 4. The enlarged picture's size. The sleeve's sheet is made of the enlarged faces: its
    // flap and faces take the heights the enlarged picture gives them.
    const bool sleeve = this == label.FSleeve;
    const int64_t ew = qmath::RoundHalfEven64(picture.width() * s);
    const int64_t eh = qmath::RoundHalfEven64(picture.height() * s);
    const int faceRows = picture.height();
    const int smallFlap = sleeve ? label.FSleeve->FlapPixels(faceRows) : 0;
    const int64_t enlargedFlap =
        sleeve ? label.FSleeve->FlapPixels(int(std::min<int64_t>(eh, imaging::kMaxSide))) : 0;
    // 6. The sleeve's printed sheet, made at the rendering's resolution; above it, enlarged
    // band by band (flap, first face, second face) so that the enlargement never sits in memory.
    if (sleeve) label.FSleeve->MakeSheet(picture);
    QImage rendered = picture.convertToFormat(QImage::Format_BGR888);
    picture = QImage();
    if (rendered.isNull()) throw imaging::EImageError("Not enough memory to export the part");
    // 4. and 7. Enlarged into the file, or saved as it is.
    const QString& target = files.value(page, fileName);
    const bool appendPage = page > 0 && format == imaging::kFormatTiff;
    if (s > 1.0) {
      // Rows of the rendering and the number of rows each band becomes in the file.
      struct TBand {
        int top, rows;
        int64_t enlarged;
      };
      std::vector<TBand> bands;
      if (sleeve && smallFlap > 0 && rendered.height() == 2 * faceRows + smallFlap)
        bands = {{0, smallFlap, enlargedFlap}, {smallFlap, faceRows, eh}, {smallFlap + faceRows, faceRows, eh}};
      else
        bands = {{0, rendered.height(), sleeve ? 2 * eh + enlargedFlap : eh}};
      const int64_t nw = sleeve ? qmath::RoundHalfEven64(ew / 2.0) : ew;
      int64_t nh = 0;
      for (const TBand& b : bands) nh += b.enlarged;
      if (nw < 1 || nh < 1 || nw > imaging::kMaxSide || nh > imaging::kMaxSide)
        throw imaging::EImageError("The part is too large to export at this resolution");
      if (!imaging::WritesRowsAsTheyCome(format) && !imaging::SizeAllowed(nw, nh))
        throw EExportError(TooLargeForFormatText(fileName, nw, nh));
      if (stepAndCheck()) return false;
      // Cancel works while the enlargement is written too: the file is then left as it was.
      struct TCancelled {};
      try {
        imaging::TRowPictureWriter writer(target, format, int(nw), int(nh), dpi, appendPage);
        for (const TBand& b : bands) {
          if (b.enlarged < 1 || b.rows < 1) continue;
          const QImage source = bands.size() == 1 ? rendered : rendered.copy(0, b.top, rendered.width(), b.rows);
          imaging::TResizeTransform(int(nw), int(b.enlarged), true, imaging::kFilterLanczos3)
              .ResizeBands(source, [&](const QImage& band) {
                writer.Write(band);
                if (progress != nullptr) {
                  processEvents();
                  if (progress->Cancelled()) throw TCancelled();
                }
              },
              // The JPEG coder works on one core: the next band is made meanwhile. The PNG
              // coder uses every core itself, and one band less keeps memory down.
              0, format == imaging::kFormatJpeg);
        }
        rendered = QImage();
        writer.Commit();
      } catch (const TCancelled&) {
        return false;
      }
    } else {
      if (stepAndCheck()) return false;
      std::unique_ptr<imaging::TDibGraphic> graphic = imaging::GraphicClassOfFormat(format);
      graphic->SetImage(rendered);
      rendered = QImage();
      graphic->SetDotsPerInch(dpi, dpi);
      if (appendPage)
        static_cast<imaging::TTiffGraphic&>(*graphic).AppendToFile(target);
      else
        graphic->SaveToFile(target);
    }
    if (stepAndCheck()) return false;
  }
  return true;
}
