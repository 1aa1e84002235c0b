#pragma once
// The new-label wizard ("New Label Wizard"): four pages (General, Title, Background, Finish)
// that edit a copy of the wizard's answers. Each page is filled from the answers when it is
// shown and stored back when it is left; a template or picture that does not read keeps the
// user on the page. The template chosen on the first page is read into a design of the form's
// own, so that the later pages offer only the parts it uses.
#include <QDialog>
#include <QImage>
#include <memory>

#include "workspace/dialogs/new_wizard_data.h"

class QLabel;
class QStackedWidget;
class TCDLabel;
class TmbTBXButton;
class TmbTBXCheckBox;
class TmbTBXEdit;
class TmbTBXPanel;

class TfrmNewWizard : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmNewWizard(const TNewWizardData& data, QWidget* parent = nullptr);
  ~TfrmNewWizard() override;

  // The answers as stored so far (pages left, and the current page on Finish).
  const TNewWizardData& Data() const { return FData; }
  // The design read from the template (empty until the first page was stored).
  const TCDLabel& TemplateDesign() const { return *FTemplate; }
  int PageIndex() const;
  static constexpr int kPageCount = 4;

  // Back, Next and Finish as their buttons do them; false when the page could not be left.
  bool GoBack();
  bool GoNext();
  bool Finish();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void BuildControls();
  void SetPage(int index);
  void LoadPage(int index);
  bool StorePage(int index);
  void UpdateHeader();
  void UpdatePreviewFont();
  // Shows the picture file in the preview; false (preview empty) when it does not read.
  bool LoadPreview(const QString& fileName);
  void ChooseTemplate();
  void ChooseFont();
  void ChoosePicture();
  QList<TmbTBXCheckBox*> TitleBoxes() const;
  QList<TmbTBXCheckBox*> BackgroundBoxes() const;

  TNewWizardData FData;
  // The title page's font as the preview shows it; it becomes the record's when the page is
  // left (not on Cancel).
  TFontRecord FTitleFont;
  std::unique_ptr<TCDLabel> FTemplate;
  QImage FPreview;

  TmbTBXPanel* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label5 = nullptr;
  QStackedWidget* PageControl1 = nullptr;
  // General
  QLabel* Label2 = nullptr;
  TmbTBXEdit* Edit2 = nullptr;
  TmbTBXButton* SpeedButton1 = nullptr;
  TmbTBXCheckBox* CheckBox5 = nullptr;
  TmbTBXCheckBox* CheckBox6 = nullptr;
  // Title
  QLabel* Label3 = nullptr;
  TmbTBXEdit* Edit1 = nullptr;
  TmbTBXButton* SpeedButton2 = nullptr;
  TmbTBXPanel* Panel2 = nullptr;
  QLabel* Label4 = nullptr;
  TmbTBXCheckBox* CheckBox1 = nullptr;
  TmbTBXCheckBox* CheckBox2 = nullptr;
  TmbTBXCheckBox* CheckBox3 = nullptr;
  TmbTBXCheckBox* CheckBox4 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox1 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox2 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox10 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox12 = nullptr;
  // Background
  QLabel* Label6 = nullptr;
  TmbTBXEdit* mbTBXEdit1 = nullptr;
  TmbTBXButton* SpeedButton3 = nullptr;
  QLabel* Image2 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox9 = nullptr;
  QLabel* Label7 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox3 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox4 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox5 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox6 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox7 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox8 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox11 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox13 = nullptr;
  // Finish
  TmbTBXCheckBox* CheckBox7 = nullptr;
  TmbTBXCheckBox* CheckBox8 = nullptr;
  // Buttons
  TmbTBXButton* CancelBtn = nullptr;
  TmbTBXButton* BackBtn = nullptr;
  TmbTBXButton* NextBtn = nullptr;
  TmbTBXButton* FinishBtn = nullptr;
};

// Runs the wizard on a copy of data and copies the answers back (also after Cancel: the pages
// left before cancelling count). True on Finish.
bool RunNewWizard(TNewWizardData& data, QWidget* parent = nullptr);
