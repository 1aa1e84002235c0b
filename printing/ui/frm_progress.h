#pragma once
// Long print work in a window: the scheduler's waits and the print routine's progress shown in
// the "Please wait ..." window (controls/frm_progress.h).
#include <QElapsedTimer>
#include <functional>
#include <memory>

#include "controls/frm_progress.h"
#include "printing/label_print.h"

namespace printer {
class TSchedulerWait;
}

// While it lives, calls to the print scheduler on this thread wait as a window should: the
// windows keep painting, and once the wait has lasted a moment the progress window shows the
// message with Cancel. Cancel gives the call up, and every further call of this wait; the
// printers then answer what they know without the scheduler (no queues: the PDF file printer).
class TPrinterWait {
 public:
  explicit TPrinterWait(const QString& message);
  ~TPrinterWait();
  TPrinterWait(const TPrinterWait&) = delete;
  TPrinterWait& operator=(const TPrinterWait&) = delete;
  bool Cancelled() const { return cancelled_; }

 private:
  bool KeepWaiting();

  QString message_;
  QElapsedTimer clock_;
  bool shown_ = false;
  bool cancelled_ = false;
  std::unique_ptr<printer::TSchedulerWait> wait_;
};

// The routines above as the print routine's progress.
class TWindowProgress : public TPrintProgress {
 public:
  void Show(const QString& message, int max) override { ShowProgress(message, max); }
  void Step() override { StepProgress(); }
  bool Cancelled() override { return ProgressCancelled(); }
  void Hide() override { HideProgress(); }
};

// The context a window prints with: this progress window, the flip question as a message box
// (OK and Cancel), and markModified for the document that is printed.
TPrintContext WindowPrintContext(TPrintProgress& progress, std::function<void()> markModified,
                                 QWidget* parent = nullptr);
