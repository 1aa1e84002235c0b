#pragma once
// The "Please wait ..." window of long work (printing, picture export, a scan): a message, a
// progress bar and Cancel. Four routines wrap it so that the work never touches the window; at
// most one exists at a time. While it is open the other windows take no input, so that the
// design being worked on cannot be closed or changed under the work.
#include <QDialog>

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
