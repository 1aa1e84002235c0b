/*
 * Carries out the export command from the questions to the written file. ExportPart asks for
 * resolution, file name and permission to replace in turn, and leaving at any of these points
 * changes neither files nor settings. The side then does the export and reports through
 * TExportWindowProgress, which passes its calls on to the program's progress window. The answers
 * are stored only after an export that threw nothing.
 */
#include "workspace/pictures/export_part.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "controls/frm_progress.h"
#include "core/common/globals.h"
#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/doc_edit.h"
#include "core/document/side_export.h"
#include "core/settings/registry_center.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "platform/shell/folders.h"
#include "workspace/document/doc_context.h"
#include "workspace/document/picture_files.h"
#include "workspace/pictures/frm_get_resolution.h"

namespace {

const QString kForm = QStringLiteral("ExportPart");
constexpr int kIdsTitle = 1;
constexpr int kIdsReplace = 2;

void RegisterExportTexts() {
  // The static initializer makes the registration run once, however often the command is used.
  static const bool done = [] {
    lang::RegisterTexts(kForm, {{kIdsTitle, "Export side graphic to file",
                                 "Izvoz slike strane u datoteku"},
                                {kIdsReplace, "These files exist already:\n%s\nReplace them?",
                                 "Ove datoteke već postoje:\n%s\nDa li ih zameniti?"}});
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

bool ExportPart(TDocContext& doc, int partIndex, QWidget* parent) {
  RegisterExportTexts();
  TRegistryCenter* center = GetSettings();
  TCDSide* side = doc.Label().GetSide(partIndex);
  if (side == nullptr) return false;
  const bool hasBleed = side->HasBleed();
  // Both answers start from the stored settings and are changed in place by the dialog.
  int dpi = settings::Get<settings::DefaultDPI>(center);
  bool bleed = settings::Get<settings::ExportBleed>(center);
  if (!GetExportResolution(dpi, bleed, hasBleed, parent)) return false;

  // The program's save-picture chooser: the type chosen gives a name without an extension its
  // extension, and the main window keeps the filter.
  const QString fileName = PictureDialogs().SavePicture(parent, lang::Text(kForm, kIdsTitle));
  if (fileName.isEmpty()) return false;
  QCoreApplication::processEvents();  // the chooser's area repaints

  TExportWindowProgress progress;
  TExportOptions options;
  // The options hold a plain pointer, so progress has to live until the export returns.
  options.Progress = &progress;
  // The chooser confirmed the file itself; the further pages' files are asked for here.
  const int pages = partIndex == siBooklet ? doc.Label().FBooklet->PageCount() : 1;
  QStringList existing;
  const QStringList files = ExportFileNames(fileName, pages);
  // Counting starts at 1 because entry 0 is the name already confirmed: of three pages, the second
  // and third are looked up.
  for (int i = 1; i < files.size(); ++i)
    if (QFileInfo::exists(files[i])) existing << QFileInfo(files[i]).fileName();
  if (!existing.isEmpty()) {
    QString question = lang::Text(kForm, kIdsReplace);
    question.replace(QLatin1String("%s"), existing.join(QLatin1Char('\n')));
    if (!dialogs::AskYesNo(question, parent)) return false;
    // Set only after a yes; without existing files the option keeps its default.
    options.ReplaceFurtherFiles = true;
  }

  bool written = false;
  try {
    // The stored bleed choice may be on for a part that has none, since the disabled box leaves it
    // unchanged; hasBleed filters that out.
    side->ExportToFile(fileName, dpi, bleed && hasBleed, true, options);
    written = true;
  } catch (const std::exception& e) {
    // The view is brought back before the error box opens, just as it is after a successful
    // export.
    doccmd::ViewAfterOutput(doc);
    dialogs::ShowError(QString::fromStdString(e.what()), parent);
    return false;
  }
  doccmd::ViewAfterOutput(doc);
  settings::Set<settings::DefaultDPI>(center, dpi);
  // A part without bleed gave the user no choice, so the stored one is kept for the next part that
  // has it.
  if (hasBleed) settings::Set<settings::ExportBleed>(center, bleed);
  // The written file in the desktop's program for it; a failure here is ignored.
  if (QFileInfo::exists(fileName)) shell::OpenUrl(QUrl::fromLocalFile(fileName).toString());
  return written;
}
