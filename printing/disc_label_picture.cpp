#include "printing/disc_label_picture.h"

#include <QFile>
#include <QImage>
#include <stdexcept>

#include "core/common/globals.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "platform/base/delphi_math.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/lang/lang.h"
#include "printing/label_print.h"

namespace {

constexpr int kExportingText = 18;  // the main window's "Exporting..."

void RegisterTexts() {
  static const bool done = [] {
    lang::RegisterTexts(lang::kCommonForm, {{kExportingText, "Exporting...", "Izvoz..."}});
    return true;
  }();
  (void)done;
}

// Hides the progress however the export ends.
class TProgressScope {
 public:
  explicit TProgressScope(TPrintProgress* progress) : progress_(progress) {}
  ~TProgressScope() {
    if (progress_) progress_->Hide();
  }
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;

  // One step on; false when the user cancelled.
  bool Step() {
    if (!progress_) return true;
    progress_->Step();
    return !progress_->Cancelled();
  }

 private:
  TPrintProgress* progress_;
};

}  // namespace

bool WriteDiscLabelPicture(TCDLabel& label, const QString& file, TPrintProgress* progress) {
  RegisterTexts();
  if (progress) progress->Show(lang::CommonText(kExportingText), 2);
  TProgressScope scope(progress);

  // The disc's bounding square without its margin, at the zoom of the resolution (625 % of the
  // design's 96 pixels per inch); rendering leaves the bleed out.
  const int zoom = qmath::RoundHalfEven(kDiscLabelDpi * 100.0 / ScreenPPI);
  QImage picture;
  label.RenderSide(label.GetSide(siDisc), picture, zoom);
  if (picture.isNull()) throw std::runtime_error("Not enough memory for the disc label picture.");
  if (!scope.Step()) return false;

  imaging::TBitmapGraphic bitmap;
  bitmap.SetImage(picture);
  picture = QImage();  // the 24-bit copy is all that is needed from here on
  bitmap.SetDotsPerInch(kDiscLabelDpi, kDiscLabelDpi);
  bitmap.SaveToFile(file);
  if (!scope.Step()) {
    QFile::remove(file);
    return false;
  }
  return true;
}
