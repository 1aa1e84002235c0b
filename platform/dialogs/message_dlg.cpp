#include "platform/dialogs/message_dlg.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace dialogs {
namespace {

MessageHook& Hook() {
  static MessageHook hook;
  return hook;
}

TChooser*& InstalledChooser() {
  static TChooser* chooser = nullptr;
  return chooser;
}

struct ButtonInfo {
  int flag;
  QMessageBox::StandardButton button;
  int result;
};

constexpr ButtonInfo kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},          {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},             {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll},
};

QString Title(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QApplication::translate("MessageDlg", "Warning");
    case mtError: return QApplication::translate("MessageDlg", "Error");
    case mtInformation: return QApplication::translate("MessageDlg", "Information");
    case mtConfirmation: return QApplication::translate("MessageDlg", "Confirm");
    case mtCustom: break;
  }
  return QApplication::applicationName();
}

}  // namespace

int MessageDlg(const QString& text, TMsgDlgType type, int buttons, QWidget* parent) {
  if (buttons == 0) buttons = mbOK;
  if (Hook()) return Hook()(text, type, buttons);
  QMessageBox box(parent);
  box.setObjectName("MessageDlg");
  // Messages quote names from files, the network and language files: shown as typed, never as
  // rich text (which would load any image it names).
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  box.setWindowTitle(Title(type));
  switch (type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: break;
  }
  QMessageBox::StandardButtons standard;
  for (const auto& b : kButtons)
    if (buttons & b.flag) standard |= b.button;
  box.setStandardButtons(standard);
  const int clicked = box.exec();
  for (const auto& b : kButtons)
    if (clicked == b.button) return b.result;
  return mrCancel;
}

void ShowError(const QString& text, QWidget* parent) { MessageDlg(text, mtError, mbOK, parent); }

bool AskYesNo(const QString& text, QWidget* parent) {
  return MessageDlg(text, mtConfirmation, mbYesNo, parent) == mrYes;
}

MessageHook SetMessageHook(MessageHook hook) {
  MessageHook previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

QString TChooser::OpenFile(QWidget* parent, FileChoice& choice) {
  QString selected = choice.filters.value(choice.filterIndex);
  const QString name = QFileDialog::getOpenFileName(parent, choice.caption, choice.folder,
                                                    choice.filters.join(";;"), &selected);
  choice.filterIndex = std::max<int>(0, choice.filters.indexOf(selected));
  return name;
}

QStringList TChooser::OpenFiles(QWidget* parent, FileChoice& choice) {
  QString selected = choice.filters.value(choice.filterIndex);
  const QStringList names = QFileDialog::getOpenFileNames(parent, choice.caption, choice.folder,
                                                          choice.filters.join(";;"), &selected);
  choice.filterIndex = std::max<int>(0, choice.filters.indexOf(selected));
  return names;
}

QString TChooser::SaveFile(QWidget* parent, FileChoice& choice) {
  QFileDialog dialog(parent, choice.caption, choice.folder, choice.filters.join(";;"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(choice.defaultSuffix);
  if (!choice.fileName.isEmpty()) dialog.selectFile(choice.fileName);
  if (choice.filterIndex >= 0 && choice.filterIndex < choice.filters.size())
    dialog.selectNameFilter(choice.filters[choice.filterIndex]);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  choice.filterIndex = std::max<int>(0, choice.filters.indexOf(dialog.selectedNameFilter()));
  return dialog.selectedFiles().first();
}

QString TChooser::Folder(QWidget* parent, const QString& caption, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, caption, start);
}

TChooser& Chooser() {
  static TChooser real;
  return InstalledChooser() ? *InstalledChooser() : real;
}

TChooser* SetChooser(TChooser* chooser) {
  TChooser* previous = InstalledChooser();
  InstalledChooser() = chooser;
  return previous;
}

}  // namespace dialogs
