#include "printing/ui/frm_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

#include "controls/themed_controls.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"

namespace {

const QString kForm = QStringLiteral("F_Progress_Dialog");

QPointer<TfrmProgress> F_Progress_Dialog;

void RegisterProgressTexts() {
  static const bool done = [] {
    lang::RegisterTexts(kForm, {{0, "Please wait ...", "Sačekajte ..."},
                                {1, "Message", "Poruka"},
                                {2, "Cancel", "O&tkaži"}});
    return true;
  }();
  (void)done;
}

QWidget* MainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QMainWindow") && w->isVisible()) return w;
  return nullptr;
}

}  // namespace

TfrmProgress::TfrmProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
  RegisterProgressTexts();
  setObjectName(QStringLiteral("F_Progress_Dialog"));
  setWindowTitle(lang::Text(kForm, 0));
  setFixedSize(317, 78);
  Label1 = new QLabel(lang::Text(kForm, 1), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 8, 300, 14);
  ProgressBar1 = new TmbTBXProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(8, 23, 300, 16);
  ProgressBar1->setRange(0, 0);
  Button1 = new TmbTBXButton(lang::Text(kForm, 2), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(120, 50, 75, 21);
  connect(Button1, &QPushButton::clicked, this, [this] { FCancelled = true; });
}

void TfrmProgress::changeEvent(QEvent* event) {
  // Back on the window: Cancel has the focus again.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
    Button1->setFocus();
  QDialog::changeEvent(event);
}

void TfrmProgress::keyPressEvent(QKeyEvent* event) {
  // Escape cancels the work, it does not close the window under it.
  if (event->key() == Qt::Key_Escape) {
    FCancelled = true;
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmProgress::closeEvent(QCloseEvent* event) {
  // The window closes only when the work hides it.
  FCancelled = true;
  event->ignore();
}

void ShowProgress(const QString& msg, int max) {
  HideProgress();
  auto* w = new TfrmProgress(MainWindow());
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->Label1->setText(msg);
  w->ProgressBar1->setRange(0, std::max(0, max));
  w->ProgressBar1->setValue(0);
  w->setWindowModality(Qt::ApplicationModal);
  F_Progress_Dialog = w;
  w->show();
  QCoreApplication::processEvents();
}

void StepProgress() {
  if (F_Progress_Dialog == nullptr || F_Progress_Dialog->FCancelled) return;
  QProgressBar* bar = F_Progress_Dialog->ProgressBar1;
  bar->setValue(std::min(bar->maximum(), bar->value() + 1));
}

bool ProgressCancelled() { return F_Progress_Dialog == nullptr || F_Progress_Dialog->FCancelled; }

void HideProgress() {
  if (F_Progress_Dialog == nullptr) return;
  TfrmProgress* w = F_Progress_Dialog;
  F_Progress_Dialog = nullptr;
  w->hide();
  delete w;
}

TfrmProgress* ProgressWindow() { return F_Progress_Dialog; }

TPrintContext WindowPrintContext(TPrintProgress& progress, std::function<void()> markModified,
                                 QWidget* parent) {
  TPrintContext ctx;
  ctx.Progress = &progress;
  ctx.MarkModified = std::move(markModified);
  ctx.AskFlipPages = [parent](const QString& question) {
    return dialogs::MessageDlg(question, dialogs::mtInformation, dialogs::mbOKCancel, parent) ==
           dialogs::mrOk;
  };
  return ctx;
}
