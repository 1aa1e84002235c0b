/*
 * Runs a single modal progress window behind free functions that share the pointer
 * F_Progress_Dialog. ShowProgress replaces any open window, StepProgress advances it,
 * ProgressCancelled reads its flag and HideProgress frees it. The Cancel button, Escape and the
 * close request all just set FCancelled; the working code has to ask for it and stop by itself.
 */
#include "controls/frm_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/form_texts.h"
#include "controls/themed_controls.h"
#include "platform/lang/lang.h"

namespace {

const QString kForm = QStringLiteral("F_Progress_Dialog");

// Turns null by itself if the parent window destroys the dialog, so the functions below then see
// no open window.
QPointer<TfrmProgress> F_Progress_Dialog;

void RegisterProgressTexts() {
  // A static initialiser, so the captions are registered once however many dialogs are made.
  static const bool done = [] {
    lang::RegisterCaptions(kForm, {{"F_Progress_Dialog", "Please wait ...", "Sačekajte ..."},
                                   {"Label1", "Message", "Poruka"},
                                   {"Button1", "Cancel", "O&tkaži"}});
    return true;
  }();
  (void)done;
}

// The first visible main window becomes the dialog's parent; with none, the dialog has no parent.
QWidget* MainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QMainWindow") && w->isVisible()) return w;
  return nullptr;
}

}  // namespace

TfrmProgress::TfrmProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
  // The captions must be registered and the object names set before ApplyFormTexts looks them up.
  RegisterProgressTexts();
  setObjectName(QStringLiteral("F_Progress_Dialog"));
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  ProgressBar1 = new TmbTBXProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 0);
  // A bar about 50 characters of the window's font wide.
  ProgressBar1->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * 50);
  Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(4);
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addStretch(1);
  layout->addSpacing(6);
  layout->addLayout(buttons);
  // The window keeps to the layout's size hint: it follows the message's length and the user
  // cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  ApplyFormTexts(this);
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

void TfrmProgress::Start(const QString& message, int max) {
  Label1->setText(message);
  // A max of 0 or less gives the range 0 to 0, which Qt draws as a busy bar.
  ProgressBar1->setRange(0, std::max(0, max));
  ProgressBar1->setValue(0);
  // A wait of unknown length shows no percentage.
  ProgressBar1->setTextVisible(max > 0);
}

void TfrmProgress::Step() {
  // With a maximum of 3, a fourth step stays at 3.
  ProgressBar1->setValue(std::min(ProgressBar1->maximum(), ProgressBar1->value() + 1));
}

void ShowProgress(const QString& msg, int max) {
  HideProgress();
  auto* w = new TfrmProgress(MainWindow());
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->Start(msg, max);
  w->setWindowModality(Qt::ApplicationModal);
  // Stored before events are processed, so that a Cancel handled there is already visible to
  // ProgressCancelled.
  F_Progress_Dialog = w;
  w->show();
  QCoreApplication::processEvents();
}

void StepProgress() {
  if (F_Progress_Dialog == nullptr || F_Progress_Dialog->FCancelled) return;
  F_Progress_Dialog->Step();
}

bool ProgressCancelled() { return F_Progress_Dialog == nullptr || F_Progress_Dialog->FCancelled; }

void HideProgress() {
  if (F_Progress_Dialog == nullptr) return;
  TfrmProgress* w = F_Progress_Dialog;
  // Cleared before hiding, so anything that runs while the window goes away finds no open window.
  F_Progress_Dialog = nullptr;
  w->hide();
  delete w;
}

TfrmProgress* ProgressWindow() { return F_Progress_Dialog; }
