#pragma once
// The "Please wait ..." window of long work (printing, picture export): a message, a progress
// bar and Cancel. Four routines wrap it so that the work never touches the window; at most one
// exists at a time. While it is open the other windows take no input, so that the design being
// worked on cannot be closed or changed under the work.
#include <QDialog>
#include <QElapsedTimer>
#include <memory>

#include "printing/label_print.h"

namespace printer {
class TSchedulerWait;
}

class QLabel;
class TmbTBXButton;
class TmbTBXProgressBar;

class TfrmProgress : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmProgress(QWidget* parent = nullptr);

  // Shows the message and a bar of max steps at its start.
  void Start(const QString& message, int max);
  // One step on; the bar stops at its end.
  void Step();

  bool FCancelled = false;

 protected:
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* Label1 = nullptr;
  TmbTBXProgressBar* ProgressBar1 = nullptr;
  TmbTBXButton* Button1 = nullptr;
};

// Closes an open window, then opens a new one with the message and the number of steps, and
// lets it paint.
void ShowProgress(const QString& msg, int max);
// One step on (the bar stops at its end); nothing when cancelled or no window is open.
void StepProgress();
// Whether Cancel was pressed; True when no window is open.
bool ProgressCancelled();
// Closes and frees the window; nothing when none is open.
void HideProgress();
// The open window, or nullptr.
TfrmProgress* ProgressWindow();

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
