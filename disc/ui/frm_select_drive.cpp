/*
 * Runs a modal dialog whose combo box is the only store of the drives: each item holds its path as
 * item data, its kind under a second role and its name as text. The path is the key, so selecting
 * one means searching for it, appending it when absent, then setting the current index. The
 * constructor fills the list and leaves it without a choice. SelectDrive wraps one run: it loads
 * the caller's values, shows the dialog and copies the results back only when it was accepted.
 */
#include "disc/ui/frm_select_drive.h"

#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/plain_text.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kForm = QString::fromLatin1(TfrmSelectDrive::kForm);

// The static initialiser runs once, at the first dialog, however many are built later. Keys repeat
// the widgets' object names, with ".Hint" for hints; FolderCaption belongs to no widget and is
// fetched by btnFolderClick.
void RegisterFormTexts() {
  static const bool registered = [] {
    lang::RegisterCaptions(kForm, {
        {TfrmSelectDrive::kForm, "Select Drive", "Izbor uređaja"},
        {"Label1", "Please select drive to read", "Izaberite uređaj koji se čita"},
        {"btnFolder", "&Folder...", "&Fascikla..."},
        {"btnFolder.Hint", "Read a folder of your choice", "Čitanje fascikle po izboru"},
        {"CheckBox1", "Only folders", "Samo fascikle"},
        {"CheckBox1.Hint", "Read folders only", "Čitaju se samo fascikle"},
        {"Label2", "Max. levels:", "Najviše nivoa:"},
        {"SpinEdit1.Hint", "Max. number of levels to read (0 = only root)",
         "Najveći broj nivoa koji se čita (0 = samo koren)"},
        {"Button1", "&Ok", "&U redu"},
        {"Button2", "&Cancel", "&Otkaži"},
        {"FolderCaption", "Select folder", "Izbor fascikle"},
    });
    return true;
  }();
  (void)registered;
}

// A disc image shares the CD icon with optical drives. A kind outside the listed ones ends in an
// empty icon, so its item shows text only.
QIcon IconOf(TDriveKind kind) {
  QStyle* style = QApplication::style();
  switch (kind) {
    case TDriveKind::Removable: return style->standardIcon(QStyle::SP_DriveFDIcon);
    case TDriveKind::Fixed: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case TDriveKind::Remote: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case TDriveKind::Optical:
    case TDriveKind::Image: return style->standardIcon(QStyle::SP_DriveCDIcon);
    case TDriveKind::Folder: return style->standardIcon(QStyle::SP_DirIcon);
  }
  return {};
}

// addItem keeps the path under Qt::UserRole, so the kind needs the next role to avoid overwriting
// it.
constexpr int kKindRole = Qt::UserRole + 1;

}  // namespace

TfrmSelectDrive::TfrmSelectDrive(QWidget* parent) : TfrmSelectDrive(AvailableDrives(), parent) {}

TfrmSelectDrive::TfrmSelectDrive(const QList<TDrive>& drives, QWidget* parent) : QDialog(parent) {
  RegisterFormTexts();
  setObjectName(kForm);
  setProperty(kHelpContextProperty, kHelpContext);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  JvDriveCombo1 = new TmbTBXComboBox(this);
  JvDriveCombo1->setObjectName(QStringLiteral("JvDriveCombo1"));
  JvDriveCombo1->setEditable(false);
  JvDriveCombo1->setIconSize(QSize(24, 24));
  // With the size policy below, the width follows these 32 characters and not the longest item, so
  // adding a deep folder path doesn't widen the dialog.
  JvDriveCombo1->setMinimumContentsLength(32);
  JvDriveCombo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  Label1->setBuddy(JvDriveCombo1);
  btnFolder = new TmbTBXButton(this);
  btnFolder->setObjectName(QStringLiteral("btnFolder"));
  // Buttons in a QDialog are auto-default and would take Enter while focused; switching that off
  // here and on Button2 leaves Enter to Button1.
  btnFolder->setAutoDefault(false);
  CheckBox1 = new TmbTBXCheckBox(this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  SpinEdit1 = new TmbTBXSpinEdit(this);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->SetMinValue(0);
  SpinEdit1->SetMaxValue(kMaxLevels);
  Label2->setBuddy(SpinEdit1);
  Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new TmbTBXButton(this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(JvDriveCombo1);
  auto* pick = new QHBoxLayout;
  pick->addStretch(1);
  pick->addWidget(btnFolder);
  layout->addLayout(pick);
  layout->addWidget(CheckBox1);
  auto* levels = new QHBoxLayout;
  levels->addWidget(Label2);
  levels->addWidget(SpinEdit1);
  levels->addStretch(1);
  layout->addLayout(levels);
  layout->addSpacing(6);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  for (const TDrive& d : drives) AddDrive(d);
  // A combo box selects its first item by itself once it is filled. Resetting the index makes
  // Drive() empty until SetDrive or the user chooses.
  JvDriveCombo1->setCurrentIndex(-1);

  connect(btnFolder, &QPushButton::clicked, this, [this] { btnFolderClick(); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // Comes last because the children must exist and carry their object names before texts are
  // applied.
  ApplyTexts();
}

void TfrmSelectDrive::ApplyTexts() {
  ApplyFormTexts(this);
  ApplyFormHints(this, kForm);
}

void TfrmSelectDrive::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) ApplyTexts();
}

// Appends without looking for a duplicate, so SetDrive and btnFolderClick search first. The
// returned index is the new last item, ready for setCurrentIndex.
int TfrmSelectDrive::AddDrive(const TDrive& drive) {
  JvDriveCombo1->addItem(IconOf(drive.Kind), drive.Name, drive.Path);
  const int index = JvDriveCombo1->count() - 1;
  JvDriveCombo1->setItemData(index, int(drive.Kind), kKindRole);
  JvDriveCombo1->setItemData(index, PlainToolTip(drive.Path), Qt::ToolTipRole);
  return index;
}

void TfrmSelectDrive::SetDrive(const QString& drive) {
  if (drive.isEmpty()) {
    JvDriveCombo1->setCurrentIndex(-1);
    return;
  }
  // A path as stored before ("/media/disc/") finds its drive ("/media/disc").
  const QString clean = drive.startsWith(u'/') ? QDir::cleanPath(drive) : drive;
  // The match is exact and case-sensitive, hence the cleaning above: "/media/x/../usb" is searched
  // as "/media/usb". Paths without a leading slash are compared as given.
  int index = JvDriveCombo1->findData(clean);
  if (index < 0) {
    const TDriveKind kind = KindOfPath(clean);
    // The path doubles as the label, since no drive name is known for it.
    index = AddDrive(TDrive{clean, clean, kind});
  }
  JvDriveCombo1->setCurrentIndex(index);
}

QString TfrmSelectDrive::Drive() const {
  return JvDriveCombo1->currentIndex() < 0 ? QString() : JvDriveCombo1->currentData().toString();
}

void TfrmSelectDrive::SetOnlyFolders(bool value) { CheckBox1->setChecked(value); }
bool TfrmSelectDrive::OnlyFolders() const { return CheckBox1->isChecked(); }
// Clamped on the way in and out: 12 becomes 7, -1 becomes 0.
void TfrmSelectDrive::SetMaxLevels(int value) { SpinEdit1->SetValue(std::clamp(value, 0, kMaxLevels)); }
int TfrmSelectDrive::MaxLevels() const { return std::clamp(SpinEdit1->Value(), 0, kMaxLevels); }

// Rebuilds each drive from its item's three parts, so folders added during the run are included.
QList<TDrive> TfrmSelectDrive::Drives() const {
  QList<TDrive> drives;
  for (int i = 0; i < JvDriveCombo1->count(); ++i)
    drives << TDrive{JvDriveCombo1->itemData(i).toString(), JvDriveCombo1->itemText(i),
                     TDriveKind(JvDriveCombo1->itemData(i, kKindRole).toInt())};
  return drives;
}

void TfrmSelectDrive::btnFolderClick() {
  const QString current = Drive();
  // With nothing selected, or a path that is no directory such as a device file, the chooser
  // starts in the home folder.
  const QString start = QFileInfo(current).isDir() ? current : QDir::homePath();
  const QString folder = dialogs::Chooser().Folder(this, lang::Caption(kForm, QStringLiteral("FolderCaption")), start);
  if (folder.isEmpty()) return;
  const QString clean = QDir::cleanPath(folder);
  int index = JvDriveCombo1->findData(clean);
  // Picking the path of a listed drive selects that item, which keeps its own name and kind; only
  // a new path becomes a Folder entry.
  if (index < 0) index = AddDrive(TDrive{clean, clean, TDriveKind::Folder});
  JvDriveCombo1->setCurrentIndex(index);
}


// The three references are both start values and results. Accepting needs no selection, so drive
// can come back empty with true; callers must handle that.
bool SelectDrive(QString& drive, bool& onlyFolders, int& maxLevels, QWidget* parent) {
  TfrmSelectDrive dialog(parent);
  dialog.SetDrive(drive);
  dialog.SetOnlyFolders(onlyFolders);
  dialog.SetMaxLevels(maxLevels);
  if (RunModal(dialog) != QDialog::Accepted) return false;
  drive = dialog.Drive();
  onlyFolders = dialog.OnlyFolders();
  maxLevels = dialog.MaxLevels();
  return true;
}
