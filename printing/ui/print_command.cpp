/*
 * Takes a design from the print command to paper. The current printer is asked for its
 * capabilities first, then the dialog is filled with thumbnails and layouts and run modally. Only
 * an accepted dialog with a layout selected goes on, either to printing or to a list of label
 * sizes. Layout and copies are read from the form after its modal loop ends, so the form has to
 * stay alive until PrintFromForm returns.
 */
#include "printing/ui/print_command.h"

#include <QApplication>

#include "controls/modal_run.h"
#include "core/common/globals.h"
#include "core/document/cd_label.h"
#include "core/document/doc_context.h"
#include "core/document/doc_edit.h"
#include "core/settings/registry_center.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/printer/printer.h"
#include "printing/label_layout.h"
#include "printing/label_print.h"
#include "printing/ui/frm_print.h"
#include "printing/ui/frm_print_texts.h"
#include "printing/ui/frm_progress.h"

using namespace printdlg;

// ---- the print command ------------------------------------------------------------------------

void PreparePrintForm(TPrintLayoutForm& form, TDocContext& doc, const QString& layoutsFolder) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TCDLabel& label = doc.Label();
  // Kinds count from 1 and sides from 0: kind 1 takes side 0, kind 8 takes side 7.
  for (int kind = 1; kind <= 8; ++kind) {
    QImage thumbnail;
    try {
      label.RenderSide(label.GetSide(kind - 1), thumbnail, 100);
    } catch (const std::exception& e) {
      // A part that fails to render gets an empty picture and the loop goes on, so one bad part
      // does not keep the dialog from opening.
      qWarning("thumbnail of part %d: %s", kind, e.what());
      thumbnail = QImage();
    }
    form.SetKindPicture(kind, thumbnail);
  }
  if (const TRegistryCenter* store = GetSettings())
    form.SetLastLayoutName(settings::Get<settings::LastPrintLayout>(store->Values()));
  form.LoadLayouts(layoutsFolder);
  QApplication::restoreOverrideCursor();
}

bool PrintFromForm(TPrintLayoutForm& form, TDocContext& doc) {
  TPrintLayout* layout = form.SelectedLayout();
  if (!layout) return false;
  printer::TPrinter* p = printer::CurrentPrinter();
  TWindowProgress progress;
  // Each pass the printer took marks its merge record printed, which the design's texts show:
  // one step each.
  TPrintContext ctx = WindowPrintContext(progress, [&doc] {
    // The edit lives only for this call, so each pass is an edit of its own.
    TDocEdit pass(doc, TDocChange::Drawing);
    pass.Changed();
  }, doc.DialogParent());
  try {
    auto job = p->NewJob();
    PrintLabel(doc.Label(), *layout, form.Copies(), printer::CurrentPaperBin(), *job, ctx);
  } catch (const EPrintAborted&) {
    // Giving up ends silently; the handler below shows a message for other standard exceptions.
    return false;
  } catch (const std::exception& e) {
    HideProgress();
    dialogs::ShowError(QString::fromUtf8(e.what()), doc.DialogParent());
    return false;
  }
  return true;
}

bool ExecutePrintDialog(TDocContext& doc, bool dimensionsOnly, const TPrintCommandTexts& texts,
                   QWidget* parent, QVector<TPlacedSize>* sizes) {
  bool done = false;
  {
    // The printers come from the print scheduler, which may be slow or gone: the windows keep
    // painting while it is asked, and Cancel goes on without it.
    RegisterPrintFormTexts();
    TPrinterWait wait(PrintFormText(kPreparingPrinters));
    printer::CurrentPrinter()->Capabilities();
  }
  {
    TPrintLayoutForm form(doc, parent);
    form.SetCompact(settings::Get<settings::ShowSimplePrint>(GetSettings()));
    PreparePrintForm(form, doc);
    if (dimensionsOnly) form.SetDimensionsOnly(texts.Ok, texts.Cancel);
    if (RunModal(form) == QDialog::Accepted && form.SelectedLayout()) {
      TPrintLayout* layout = form.SelectedLayout();
      // Remembered as soon as the dialog is accepted, even if the print then fails; cancelling
      // keeps the earlier name.
      settings::Set<settings::LastPrintLayout>(GetSettings(), layout->FName);
      if (dimensionsOnly) {
        if (sizes) {
          sizes->clear();
          // One size per placed label in the layout's order, ticked or not, since FEnabled is not
          // looked at.
          for (const auto& placed : layout->FPlacedItems) sizes->append(PlacedSizeOf(*placed));
        }
        done = true;
      } else {
        done = PrintFromForm(form, doc);
      }
    }
    // Stored after a cancel too.
    settings::Set<settings::ShowSimplePrint>(GetSettings(), form.Compact());
  }
  doccmd::ViewAfterOutput(doc);
  return done;
}
