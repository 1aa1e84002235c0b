#pragma once
// The grid tool ("Create grid layout"), which replaces the labels of a layout by rows and
// columns of one kind, and the size question ("Label sizes") asked when a layout's label has
// another size than the design's part.
#include <QDialog>
#include <functional>

#include "printing/print_dialog_rules.h"

class QLabel;
class TCDLabel;
class TPrintLayout;
class TmbTBXButton;
class TmbTBXComboBox;
class TmbTBXEdit;
class TmbTBXRadioButton;
class TmbTBXSpinEdit;

// Number-field behaviour for an edit: the typing rules, and on leaving the three-decimal text
// ("0.000" for an empty field). The edit keeps the filter.
void MakeNumberField(TmbTBXEdit* edit);

class TfrmGridLayout : public QDialog {
  Q_OBJECT
 public:
  // layout and label (the design whose sizes fill the size fields; may be nullptr) must
  // outlive the form.
  TfrmGridLayout(TPrintLayout& layout, const TCDLabel* label, QWidget* parent = nullptr);
  ~TfrmGridLayout() override;

  int SelectedSideIndex() const;
  // The entry of the type list for a side index.
  static int SelectKindOfSide(int sideIndex) { return printdlg::GridEntryOfSide(sideIndex); }
  void ComboBox1Change();
  void LoadFromLayout();
  // The input as the fields hold it.
  printdlg::TGridInput Input() const;
  void BuildGrid();

 private:
  TPrintLayout& FLayout;
  const TCDLabel* FLabel;
  TmbTBXComboBox* ComboBox1 = nullptr;
  TmbTBXSpinEdit* SpinRows = nullptr;
  TmbTBXSpinEdit* SpinColumns = nullptr;
  TmbTBXEdit* EdgeLeft = nullptr;
  TmbTBXEdit* EdgeTop = nullptr;
  TmbTBXEdit* LabWidth = nullptr;
  TmbTBXEdit* LabHeight = nullptr;
  TmbTBXEdit* DistHor = nullptr;
  TmbTBXEdit* DistVer = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* Label10 = nullptr;
  TmbTBXButton* OKB = nullptr;
  TmbTBXButton* CancelB = nullptr;
};

// Runs the grid tool on the layout; true when OK replaced its labels.
bool ShowGridLayoutDialog(TPrintLayout& layout, const TCDLabel* label, QWidget* parent = nullptr);

class TfrmCorrectSize : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCorrectSize(const QString& kindName, QWidget* parent = nullptr);
  // The answer for a dialog result: -1 unless OK; then 0, 1 or 2 by the chosen action.
  int Answer(int result) const;

 private:
  QLabel* Label1 = nullptr;
  TmbTBXRadioButton* RadioButton1 = nullptr;
  TmbTBXRadioButton* RadioButton2 = nullptr;
  TmbTBXRadioButton* RadioButton3 = nullptr;
};

// -1 cancelled, 0 print anyway, 1 resize the label in the design, 2 resize it in the layout.
int ShowCorrectSizeDialog(const QString& kindName, QWidget* parent = nullptr);
