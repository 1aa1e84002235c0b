#include "printing/ui/frm_progress.h"

#include <QCoreApplication>
#include <QPointer>

#include "platform/dialogs/message_dlg.h"
#include "platform/printer/printer.h"

TPrinterWait::TPrinterWait(const QString& message) : message_(message) {
  clock_.start();
  wait_ = std::make_unique<printer::TSchedulerWait>([this] { return KeepWaiting(); });
}

TPrinterWait::~TPrinterWait() {
  wait_.reset();
  if (shown_) HideProgress();
}

bool TPrinterWait::KeepWaiting() {
  if (cancelled_) return false;
  // A short wait shows no window, and the user's input waits for the answer (nothing may
  // change under the caller); the windows still paint.
  constexpr int kShowAfterMs = 400;
  if (!shown_ && clock_.elapsed() >= kShowAfterMs) {
    ShowProgress(message_, 0);
    shown_ = true;
  }
  if (!shown_) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
  }
  // The progress window takes the input of every other window while it is open.
  QCoreApplication::processEvents();
  cancelled_ = ProgressCancelled();
  return !cancelled_;
}

TPrintContext WindowPrintContext(TPrintProgress& progress, std::function<void()> markModified,
                                 QWidget* parent) {
  TPrintContext ctx;
  ctx.Progress = &progress;
  ctx.MarkModified = std::move(markModified);
  ctx.AskFlipPages = [parent](const QString& question) {
    // The work waits for the user here: the progress window, which stays on top of the
    // others, steps aside so that it does not cover the question, and comes back after it.
    QPointer<TfrmProgress> progress = ProgressWindow();
    if (progress) progress->hide();
    const bool ok = dialogs::MessageDlg(question, dialogs::mtInformation, dialogs::mbOKCancel,
                                        parent) == dialogs::mrOk;
    if (progress) progress->show();
    return ok;
  };
  return ctx;
}
