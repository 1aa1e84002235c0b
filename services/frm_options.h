#pragma once
// Tools > Options: every user setting on five pages chosen from a list (General, Editing,
// Defaults, Print, CDDB). Controls show their settings by object name (one table), a few
// values have their own handling (the workspace colour, the default text font, the default
// template). OK and Apply store the settings and send the "settings changed" notice
// (TRegistryCenter::NotifyChanged), so that they take effect at once; the pages changed since
// the last store are shown bold.
#include <QColor>
#include <QDialog>
#include <QFont>
#include <QSet>
#include <span>

#include "controls/setting_controls.h"

class QLabel;
class QStackedWidget;
class TRegistryCenter;
class TmbTBXButton;
class TmbTBXComboBox;
class TmbTBXEdit;
class TmbTBXListBox;
class TmbTBXPanel;

// The zoom list's index of a stored zoom (25 % steps from 25 %), and back.
int ZoomIndexOfSetting(int zoom);
int ZoomSettingOfIndex(int index);

// The optical drives of this machine (/dev/sr*, /dev/cdrom), for the "CD drive" list.
QStringList OpticalDrives(const QString& devFolder = QStringLiteral("/dev"));

class TfrmOptions : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kForm = "frmOptions";
  enum { IDS_0 = 0, IDS_1, IDS_2, IDS_3, IDS_4, IDS_5, IDS_6, IDS_7, IDS_8, IDS_9 };

  TfrmOptions(TRegistryCenter& settings, QWidget* parent = nullptr);

  ~TfrmOptions() override;

  // Which control shows which setting.
  static std::span<const TSettingControl> SettingControls();

  void LoadSettings();
  void StoreSettings();
  // Shows page (0..4), as choosing it in the list does.
  void ShowPage(int page);
  int CurrentPage() const;
  // Pages with changes not stored yet.
  QSet<int> ChangedPages() const { return FChangedPages; }
  bool ApplyEnabled() const;

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildPages();
  // The page list as wide as its widest name with its icon.
  void FitPageList();
  void ControlChanged();
  void EnableDependentFields();
  void PaintSwatch();
  void ShowSampleFont(const QFont& font);
  void SB_BkColorClick();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void Edit4Exit();
  void RefreshPageList();

  TRegistryCenter& FSettings;
  QSet<int> FChangedPages;
  QColor FBackColor;
  bool FLoading = false;
  TmbTBXListBox* ListView1 = nullptr;
  QStackedWidget* PageControl1 = nullptr;
  TmbTBXPanel* Panel1 = nullptr;
  QLabel* Label5 = nullptr;
  TmbTBXPanel* Panel2 = nullptr;
  TmbTBXButton* SB_BkColor = nullptr;
  TmbTBXButton* SpeedButton1 = nullptr;
  TmbTBXButton* SpeedButton2 = nullptr;
  TmbTBXComboBox* CB_Zoom = nullptr;
  TmbTBXEdit* Edit4 = nullptr;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* Button2 = nullptr;
  TmbTBXButton* Button3 = nullptr;
  TmbTBXButton* Button4 = nullptr;
};

// Runs the dialog modally at page; true when closed with OK.
bool ExecuteOptions(int page, TRegistryCenter& settings, QWidget* parent = nullptr);
