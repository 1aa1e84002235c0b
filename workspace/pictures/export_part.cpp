#include "workspace/pictures/export_part.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/common/globals.h"
#include "core/document/side_export.h"
#include "core/settings/registry_center.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "platform/shell/folders.h"
#include "printing/ui/frm_progress.h"
#include "workspace/document/doc_context.h"
#include "workspace/pictures/frm_get_resolution.h"

namespace {

const QString kForm = QStringLiteral("ExportPart");
constexpr int kIdsTitle = 1;
constexpr int kIdsReplace = 2;
constexpr int kIdsFilterFirst = 10;  // the filters, in their order

struct TFilter {
  const char* english;
  const char* serbian;
  const char* suffix;
};
// The formats the export writes (icons and Windows metafiles have no writer).
constexpr TFilter kFilters[] = {
    {"All (*.bmp *.jpg *.jpeg *.png *.pcx *.pcc *.tga *.vst *.afi *.tif *.tiff *.emf)",
     "Sve (*.bmp *.jpg *.jpeg *.png *.pcx *.pcc *.tga *.vst *.afi *.tif *.tiff *.emf)", "jpg"},
    {"Bitmap Image (*.bmp)", "Bitmap slika (*.bmp)", "bmp"},
    {"Jpeg Image (*.jpg *.jpeg)", "Jpeg slika (*.jpg *.jpeg)", "jpg"},
    {"PNG Image (*.png)", "PNG slika (*.png)", "png"},
    {"PCX Image (*.pcx *.pcc)", "PCX slika (*.pcx *.pcc)", "pcx"},
    {"TGA Image (*.tga *.vst *.afi)", "TGA slika (*.tga *.vst *.afi)", "tga"},
    {"TIFF Image (*.tif *.tiff)", "TIFF slika (*.tif *.tiff)", "tif"},
    {"Enhanced Metafile (*.emf)", "Poboljšani metafajl (*.emf)", "emf"},
};
constexpr int kFilterCount = int(sizeof kFilters / sizeof kFilters[0]);

void RegisterExportTexts() {
  static const bool done = [] {
    lang::RegisterTexts(kForm, {{kIdsTitle, "Export side graphic to file",
                                 "Izvoz slike strane u datoteku"},
                                {kIdsReplace, "These files exist already:\n%s\nReplace them?",
                                 "Ove datoteke već postoje:\n%s\nDa li ih zameniti?"}});
    for (int i = 0; i < kFilterCount; ++i)
      lang::RegisterTexts(kForm, {{kIdsFilterFirst + i, kFilters[i].english, kFilters[i].serbian}});
    return true;
  }();
  (void)done;
}

// The progress window of the program as the export sees it.
class TExportWindowProgress : public TWorkProgress {
 public:
  void Show(const QString& message, int max) override { ShowProgress(message, max); }
  void Step() override { StepProgress(); }
  bool Cancelled() override { return ProgressCancelled(); }
  void Hide() override { HideProgress(); }
};

}  // namespace

namespace pictures {

QStringList PictureSaveFilters() {
  RegisterExportTexts();
  QStringList filters;
  for (int i = 0; i < kFilterCount; ++i) filters << lang::Text(kForm, kIdsFilterFirst + i);
  return filters;
}

QString DefaultSuffixOfFilter(int filterIndex) {
  if (filterIndex < 0 || filterIndex >= kFilterCount) filterIndex = 0;
  return QLatin1String(kFilters[filterIndex].suffix);
}

}  // namespace pictures

bool ExportPart(TDocContext& doc, int partIndex, QWidget* parent) {
  RegisterExportTexts();
  TRegistryCenter* center = GetSettings();
  auto intSetting = [&](const char* name, int fallback) {
    return center != nullptr ? center->Values().GetInt(QLatin1String(name)) : fallback;
  };
  auto store = [&](const char* name, const QVariant& value) {
    if (center != nullptr) center->Values().SetValue(QLatin1String(name), value);
  };
  TCDSide* side = doc.Label().GetSide(partIndex);
  if (side == nullptr) return false;
  const bool hasBleed = side->HasBleed();
  int dpi = intSetting("DefaultDPI", 300);
  bool bleed = center != nullptr ? center->Values().GetFlag(QStringLiteral("ExportBleed")) : true;
  if (!GetExportResolution(dpi, bleed, hasBleed, parent)) return false;

  dialogs::FileChoice choice;
  choice.caption = lang::Text(kForm, kIdsTitle);
  choice.filters = pictures::PictureSaveFilters();
  choice.filterIndex = std::clamp(intSetting("LastImgFilter", 0), 0,
                                  int(choice.filters.size()) - 1);
  choice.defaultSuffix = pictures::DefaultSuffixOfFilter(choice.filterIndex);
  QString fileName = dialogs::Chooser().SaveFile(parent, choice);
  if (fileName.isEmpty()) return false;
  store("LastImgFilter", choice.filterIndex);
  QCoreApplication::processEvents();  // the chooser's area repaints
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".jpg");

  TExportWindowProgress progress;
  TExportOptions options;
  options.Progress = &progress;
  // The chooser confirmed the file itself; the further pages' files are asked for here.
  const int pages = partIndex == siBooklet ? doc.Label().FBooklet->PageCount() : 1;
  QStringList existing;
  const QStringList files = ExportFileNames(fileName, pages);
  for (int i = 1; i < files.size(); ++i)
    if (QFileInfo::exists(files[i])) existing << QFileInfo(files[i]).fileName();
  if (!existing.isEmpty()) {
    QString question = lang::Text(kForm, kIdsReplace);
    question.replace(QLatin1String("%s"), existing.join(QLatin1Char('\n')));
    if (!dialogs::AskYesNo(question, parent)) return false;
    options.ReplaceFurtherFiles = true;
  }

  bool written = false;
  try {
    side->ExportToFile(fileName, dpi, bleed && hasBleed, true, options);
    written = true;
  } catch (const std::exception& e) {
    doc.RedrawCurrentPart();
    dialogs::ShowError(QString::fromStdString(e.what()), parent);
    return false;
  }
  doc.RedrawCurrentPart();
  store("DefaultDPI", dpi);
  if (hasBleed) store("ExportBleed", bleed);
  // The written file in the desktop's program for it; a failure here is ignored.
  if (QFileInfo::exists(fileName)) shell::OpenUrl(QUrl::fromLocalFile(fileName).toString());
  return written;
}
