#pragma once
// Tools > Configuration Wizard: the settings a first-time user needs, one page at a time — the
// CD drive, the CDDB server and proxy, and the contents-list defaults of the default template
// "Default.vpz" that new designs start from. Each page stores its values when it is left, so
// the pages visited count even when the wizard is closed later; the template page rewrites the
// template file itself (only when the template could be read, or did not exist yet).
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>

#include "controls/setting_controls.h"

class QLabel;
class QStackedWidget;
class TCDLabel;
class TRegistryCenter;
class TmbTBXButton;
class TmbTBXCheckBox;
class TmbTBXComboBox;
class TmbTBXEdit;
class TmbTBXGroupBox;
class TmbTBXPanel;
class TmbTBXSpinEdit;

class TfrmConfigWizard : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kForm = "frmConfigWizard";
  static constexpr int kHelpContext = 1530;
  enum { IDS_0 = 0, IDS_1, IDS_2, IDS_3, IDS_4, IDS_5, IDS_6 };
  enum { kIntroPage = 0, kDrivePage, kCddbPage, kTemplatePage, kFinishedPage, kPageCount };

  TfrmConfigWizard(TRegistryCenter& settings, QWidget* parent = nullptr);
  ~TfrmConfigWizard() override;

  // Which control of the CDDB page shows which setting.
  static std::span<const TSettingControl> CddbSettingControls();

  // The optical drives offered on the drive page (replaced by tests); read when the page opens.
  std::function<QStringList()> ListDrives;

  // The introduction for the command: the program's name as the title, without the words for
  // a first start.
  void AdaptIntroduction();
  // Shows page (0..4): the page shown stores its values first, the new one loads its own.
  void ShowPage(int page);
  int CurrentPage() const;
  // Whether the template page found a default template it may rewrite (read, or none yet).
  bool TemplateWritable() const { return FTemplateWritable; }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildIntroPage();
  QWidget* BuildDrivePage();
  QWidget* BuildCddbPage();
  QWidget* BuildTemplatePage();
  QWidget* BuildFinishedPage();
  void PageControl1Change();
  void LoadPage(int page);
  void StorePage(int page);
  void LoadTemplatePage();
  void StoreTemplatePage();
  void BackBtnClick();
  void NextBtnClick();
  void FinishBtnClick();
  void CheckBox2Click();
  void Edit4Exit();
  void ShowIntroduction();

  TRegistryCenter& FSettings;
  bool FAdapted = false;
  // The default template while its page is open.
  std::unique_ptr<TCDLabel> FLabel;
  bool FTemplateWritable = false;

  TmbTBXPanel* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label25 = nullptr;
  QStackedWidget* PageControl1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label20 = nullptr;
  TmbTBXComboBox* cbDrive = nullptr;
  TmbTBXCheckBox* CheckBox2 = nullptr;
  QLabel* Label6 = nullptr;
  TmbTBXEdit* Edit1 = nullptr;
  TmbTBXGroupBox* GroupBox1 = nullptr;
  TmbTBXCheckBox* CheckBox3 = nullptr;
  QLabel* Label7 = nullptr;
  TmbTBXEdit* Edit3 = nullptr;
  QLabel* Label8 = nullptr;
  TmbTBXEdit* Edit4 = nullptr;
  TmbTBXGroupBox* GroupBox2 = nullptr;
  TmbTBXCheckBox* CheckBox4 = nullptr;
  TmbTBXSpinEdit* SpinEdit1 = nullptr;
  TmbTBXSpinEdit* SpinEdit2 = nullptr;
  TmbTBXCheckBox* CheckBox5 = nullptr;
  TmbTBXCheckBox* CheckBox6 = nullptr;
  TmbTBXCheckBox* CheckBox7 = nullptr;
  TmbTBXCheckBox* CheckBox8 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox1 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox2 = nullptr;
  QLabel* Label14 = nullptr;
  TmbTBXButton* BackBtn = nullptr;
  TmbTBXButton* NextBtn = nullptr;
  TmbTBXButton* FinishBtn = nullptr;
  TmbTBXButton* CancelBtn = nullptr;
};

// Runs the wizard modally and frees it; adapted (as the command asks) the introduction names the
// program instead of greeting a first start. True when closed with Finish.
bool RunConfigWizard(bool adapted, TRegistryCenter& settings, QWidget* parent = nullptr);
