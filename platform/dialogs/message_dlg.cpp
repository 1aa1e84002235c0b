/*
 * Shows messages and choosers through two replaceable points, a message hook and an installed
 * TChooser, each kept in a function's static variable. MessageDlg asks the hook first and builds a
 * QMessageBox only without one; ShowError and AskYesNo go through it and so obey the hook too.
 * Callers reach the choosers through Chooser(), whose default object runs Qt's dialogs. The file
 * choosers share TFileDialog and RunFileDialog, which carry a FileChoice into the dialog and the
 * selected filter back out.
 */
#include "platform/dialogs/message_dlg.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "platform/lang/lang.h"

namespace dialogs {
namespace {

// Returned by reference so that SetMessageHook can replace it. An empty function means no hook,
// and being a function's static it exists from the first call, whatever the order of start-up.
MessageHook& Hook() {
  static MessageHook hook;
  return hook;
}

TChooser*& InstalledChooser() {
  static TChooser* chooser = nullptr;
  return chooser;
}

// The message dialog's own texts: its titles and buttons in the current language.
const QString kForm = QStringLiteral("MessageDlg");
// Titles take 0 to 3 and buttons 10 to 18; the ids must match those registered in DialogText.
enum : int {
  IDS_Warning = 0, IDS_Error, IDS_Information, IDS_Confirm,
  IDS_Yes = 10, IDS_No, IDS_OK, IDS_Cancel, IDS_Abort, IDS_Retry, IDS_Ignore, IDS_YesToAll, IDS_NoToAll,
};

// The first call registers the texts, once, through the static's initializer. The text itself is
// looked up on each call rather than kept.
QString DialogText(int id) {
  static const bool registered = [] {
    lang::RegisterTexts(kForm, {
        {IDS_Warning, "Warning", "Upozorenje"},
        {IDS_Error, "Error", "Gre\u0161ka"},
        {IDS_Information, "Information", "Obave\u0161tenje"},
        {IDS_Confirm, "Confirm", "Potvrda"},
        {IDS_Yes, "&Yes", "&Da"},
        {IDS_No, "&No", "&Ne"},
        {IDS_OK, "OK", "U redu"},
        {IDS_Cancel, "Cancel", "Otka\u017ei"},
        {IDS_Abort, "&Abort", "&Prekini"},
        {IDS_Retry, "&Retry", "&Poku\u0161aj ponovo"},
        {IDS_Ignore, "&Ignore", "&Zanemari"},
        {IDS_YesToAll, "Yes to &All", "D&a za sve"},
        {IDS_NoToAll, "N&o to All", "N&e za sve"},
    });
    return true;
  }();
  (void)registered;
  return lang::Text(kForm, id);
}

// One row ties a caller's flag to Qt's button, the answer returned and the caption's id.
// MessageDlg goes through the table three times, so a new button needs only a row here besides its
// flag, result and text.
struct ButtonInfo {
  int flag;
  QMessageBox::StandardButton button;
  int result;
  int text;
};

constexpr ButtonInfo kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes, IDS_Yes},
    {mbNo, QMessageBox::No, mrNo, IDS_No},
    {mbOK, QMessageBox::Ok, mrOk, IDS_OK},
    {mbCancel, QMessageBox::Cancel, mrCancel, IDS_Cancel},
    {mbAbort, QMessageBox::Abort, mrAbort, IDS_Abort},
    {mbRetry, QMessageBox::Retry, mrRetry, IDS_Retry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore, IDS_Ignore},
    {mbYesToAll, QMessageBox::YesToAll, mrYesToAll, IDS_YesToAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll, IDS_NoToAll},
};

QString Title(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return DialogText(IDS_Warning);
    case mtError: return DialogText(IDS_Error);
    case mtInformation: return DialogText(IDS_Information);
    case mtConfirmation: return DialogText(IDS_Confirm);
    case mtCustom: break;
  }
  // mtCustom has no title of its own and ends here.
  return QApplication::applicationName();
}

}  // namespace

int MessageDlg(const QString& text, TMsgDlgType type, int buttons, QWidget* parent) {
  // Done before the hook is asked, so a hook sees mbOK rather than 0.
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
  // The captions can be set only now, as setStandardButtons creates the buttons; button() gives
  // null for those not asked for.
  for (const auto& b : kButtons)
    if (QAbstractButton* button = box.button(b.button)) button->setText(DialogText(b.text));
  const int clicked = box.exec();
  // Translates Qt's value back: with mbYesNo, a click on Yes gives mrYes (6). A value outside the
  // table falls through to mrCancel.
  for (const auto& b : kButtons)
    if (clicked == b.button) return b.result;
  return mrCancel;
}

void ShowError(const QString& text, QWidget* parent) { MessageDlg(text, mtError, mbOK, parent); }

// No and mrCancel both give false, so a caller cannot tell them apart.
bool AskYesNo(const QString& text, QWidget* parent) {
  return MessageDlg(text, mtConfirmation, mbYesNo, parent) == mrYes;
}

// The previous hook is moved out before the new one takes its place, so a test can put it back
// afterwards. An empty hook brings back the real dialog.
MessageHook SetMessageHook(MessageHook hook) {
  MessageHook previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

namespace {

// The file list of Qt's file chooser writes dates and sizes in the system's locale; these show
// them in the program's (Qt's default locale, which follows the program's language).
class TProgramLocaleFiles : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // In QFileSystemModel column 1 is the size and column 3 the date. Only their display text
  // changes; other roles and columns, and the size column of folders, pass through. The index must
  // be mapped first, as the file model knows only its own indexes.
  QVariant data(const QModelIndex& index, int role) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role == Qt::DisplayRole && files && (index.column() == 1 || index.column() == 3)) {
      const QModelIndex source = mapToSource(index);
      if (index.column() == 3) return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
      if (!files->isDir(source)) return QLocale().formattedDataSize(files->size(source));
    }
    return QIdentityProxyModel::data(index, role);
  }
};

// Qt's file chooser on choice: its caption, folder and filters (the proposed one selected).
class TFileDialog : public QFileDialog {
 public:
  TFileDialog(QWidget* parent, const FileChoice& choice)
      : QFileDialog(parent, choice.caption, choice.folder, choice.filters.join(QStringLiteral(";;"))) {
    // The dialog is the proxy's parent and so deletes it.
    setProxyModel(new TProgramLocaleFiles(this));
    // An index outside the list, such as 2 with two filters, leaves the dialog's own selection.
    if (choice.filterIndex >= 0 && choice.filterIndex < choice.filters.size())
      selectNameFilter(choice.filters[choice.filterIndex]);
  }
};

// Runs the chooser; the chosen files (none when cancelled), and the chosen filter in choice.
QStringList RunFileDialog(QFileDialog& dialog, FileChoice& choice) {
  // Cancelling returns before choice is touched, so the proposed filter stays.
  if (dialog.exec() != QDialog::Accepted) return {};
  // indexOf gives -1 for a filter not in the list, for instance when there are none; that becomes
  // 0.
  choice.filterIndex = std::max<int>(0, choice.filters.indexOf(dialog.selectedNameFilter()));
  return dialog.selectedFiles();
}

}  // namespace

QString TChooser::OpenFile(QWidget* parent, FileChoice& choice) {
  TFileDialog dialog(parent, choice);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // value(0) of an empty list is an empty string, which callers take as cancelled.
  return RunFileDialog(dialog, choice).value(0);
}

QStringList TChooser::OpenFiles(QWidget* parent, FileChoice& choice) {
  TFileDialog dialog(parent, choice);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  return RunFileDialog(dialog, choice);
}

QString TChooser::SaveFile(QWidget* parent, FileChoice& choice) {
  TFileDialog dialog(parent, choice);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Qt adds this suffix to a name typed without one.
  dialog.setDefaultSuffix(choice.defaultSuffix);
  if (!choice.fileName.isEmpty()) dialog.selectFile(choice.fileName);
  return RunFileDialog(dialog, choice).value(0);
}

QString TChooser::Folder(QWidget* parent, const QString& caption, const QString& start) {
  QFileDialog dialog(parent, caption, start);
  dialog.setProxyModel(new TProgramLocaleFiles(&dialog));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

std::optional<QColor> TChooser::Color(QWidget* parent, const QColor& start) {
  const QColor chosen = QColorDialog::getColor(start, parent);
  // Qt reports a cancelled colour dialog as an invalid colour.
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

std::optional<QFont> TChooser::Font(QWidget* parent, const QFont& start) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, start, parent);
  // On cancel getFont returns the starting font, so only ok tells a choice from a cancel.
  if (!ok) return std::nullopt;
  return chosen;
}

int TitleBarWidth(const QString& title) {
  // The window's icon and its three buttons take about as much room on common desktops.
  constexpr int kIconAndButtons = 160;
  const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
  return metrics.horizontalAdvance(title) + kIconAndButtons;
}

std::optional<QString> TChooser::Text(QWidget* parent, const QString& title, const QString& prompt,
                                      const QString& value) {
  QInputDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("TextPrompt"));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(title);
  dialog.setLabelText(prompt);
  dialog.setTextValue(value);
  // As wide as the title, the prompt and the proposed text need (the prompt's own size holds
  // the prompt), within two thirds of the screen.
  dialog.adjustSize();
  // The layout must be applied before the edit's width is read below, as the dialog has not been
  // shown yet.
  if (dialog.layout()) dialog.layout()->activate();
  int width = std::max(dialog.width(), TitleBarWidth(title));
  if (const auto* edit = dialog.findChild<QLineEdit*>()) {
    const int textRoom = edit->fontMetrics().horizontalAdvance(value) + 2 * edit->fontMetrics().averageCharWidth();
    // dialog.width() - edit->width() is the room beside the edit. With a dialog of 300, an edit of
    // 280 and a textRoom of 514, the dialog needs 534.
    width = std::max(width, dialog.width() - edit->width() + textRoom);
  }
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    width = std::min(width, std::max(dialog.width(), screen->availableGeometry().width() * 2 / 3));
  dialog.resize(width, dialog.height());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

TChooser& Chooser() {
  static TChooser real;
  return InstalledChooser() ? *InstalledChooser() : real;
}

// Only the pointer is kept, so the chooser must outlive its installation. A previous value of
// nullptr stands for the real dialogs and can be passed back as it is.
TChooser* SetChooser(TChooser* chooser) {
  TChooser* previous = InstalledChooser();
  InstalledChooser() = chooser;
  return previous;
}

}  // namespace dialogs
