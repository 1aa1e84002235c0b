/*
 * Runs two jobs that draw the design under a progress window and turn standard exceptions into an
 * error box: one copy onto a preview, and a bitmap file for the disc drive's launcher. The second
 * job owns its temporary file until the launcher accepts it.
 */
#include "printing/ui/print_jobs.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "core/common/globals.h"
#include "core/document/cd_label.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lightscribe/lightscribe.h"
#include "platform/printer/printer.h"
#include "printing/disc_label_picture.h"
#include "printing/label_print.h"
#include "printing/preview.h"
#include "printing/ui/frm_print_texts.h"
#include "printing/ui/frm_progress.h"

namespace printdlg {

bool PrintOnPreview(TCDLabel& label, const TPrintLayout& layout, TPreview& preview, QWidget* parent) {
  TWindowProgress progress;
  // The empty callback means that a pass on the preview reports no change to the document.
  TPrintContext ctx = WindowPrintContext(progress, {}, parent);
  try {
    PrintLabel(label, layout, 1, printer::CurrentPaperBin(), preview, ctx);
  } catch (const EPrintAborted&) {
    return false;
  } catch (const std::exception& e) {
    HideProgress();
    dialogs::ShowError(QString::fromUtf8(e.what()), parent);
    return false;
  }
  return true;
}

void LabelDiscWithLightScribe(TCDLabel& label, QWidget* parent) {
  const auto Tr = PrintFormText;
  if (!lightscribe::HaveLightScribeDrive()) {
    dialogs::MessageDlg(Tr(IDS_16) + QStringLiteral("\r\n") + Tr(IDS_17) + QStringLiteral("\r\n") +
                            Tr(IDS_18),
                        dialogs::mtWarning, dialogs::mbOK, parent);
    return;
  }
  // Eight random capitals in the temporary folder, never an existing file's name.
  QString path;
  // With 26^8 names, about 209 billion, a second round is rare.
  do {
    QString name;
    for (int i = 0; i < 8; ++i)
      name += QChar(u'A' + static_cast<char16_t>(QRandomGenerator::global()->bounded(26)));
    path = GetTempFolder() + name + QStringLiteral(".bmp");
  } while (QFileInfo::exists(path));
  TWindowProgress progress;
  try {
    if (!WriteDiscLabelPicture(label, path, &progress)) return;  // cancelled
  } catch (const std::exception& e) {
    // Writing may have failed halfway, so whatever reached the disk is removed before the message.
    QFile::remove(path);
    dialogs::ShowError(QString::fromUtf8(e.what()), parent);
    return;
  }
  // The launcher deletes the picture once it took the job.
  if (!lightscribe::LaunchLightScribe(path)) {
    dialogs::MessageDlg(Tr(IDS_19), dialogs::mtError, dialogs::mbOK, parent);
    // The launcher did not take the job, so the file is still ours to delete. After a successful
    // launch it must stay, because the launcher has yet to read it.
    QFile::remove(path);
  }
}

}  // namespace printdlg
