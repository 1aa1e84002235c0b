#pragma once
// "Select Drive": the drive a contents list is read from (a mounted volume, an optical device
// or a folder the user picks) and the two read options. An audio CD is read from its optical
// device, which the list offers.
#include "disc/drives.h"

#include <QDialog>
#include <QList>

class QLabel;
class TmbTBXButton;
class TmbTBXCheckBox;
class TmbTBXComboBox;
class TmbTBXSpinEdit;

class TfrmSelectDrive : public QDialog {
  Q_OBJECT
 public:
  static constexpr char kForm[] = "frmSelectDrive";
  static constexpr int kHelpContext = 1260;
  static constexpr int kMaxLevels = 7;

  // Offers the drives given (the machine's own when none are given).
  explicit TfrmSelectDrive(QWidget* parent = nullptr);
  TfrmSelectDrive(const QList<TDrive>& drives, QWidget* parent = nullptr);

  // Selects the drive of that path; a folder or disc image that is not listed joins the list
  // (so that a folder chosen before stays the choice). An empty path selects nothing.
  void SetDrive(const QString& drive);
  // The selected drive's path; empty when none is selected.
  QString Drive() const;
  void SetOnlyFolders(bool value);
  bool OnlyFolders() const;
  // Kept within 0..kMaxLevels.
  void SetMaxLevels(int value);
  int MaxLevels() const;
  // The drives the list offers, in list order.
  QList<TDrive> Drives() const;

  // "Folder...": the user picks a folder through the program's chooser; it joins the list and
  // is selected. Cancel changes nothing.
  void btnFolderClick();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ApplyTexts();
  int AddDrive(const TDrive& drive);

  QLabel* Label1 = nullptr;
  TmbTBXComboBox* JvDriveCombo1 = nullptr;
  TmbTBXButton* btnFolder = nullptr;
  TmbTBXCheckBox* CheckBox1 = nullptr;
  QLabel* Label2 = nullptr;
  TmbTBXSpinEdit* SpinEdit1 = nullptr;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* Button2 = nullptr;
};

// Shows "Select Drive" with drive selected and the two options; on OK sets drive (a path),
// onlyFolders and maxLevels (0..7) from the dialog and answers true. Cancel changes nothing.
bool SelectDrive(QString& drive, bool& onlyFolders, int& maxLevels, QWidget* parent = nullptr);
