#pragma once
// The print dialog's panel of the labels placed on the selected layout: the list of them
// (ticked: printed), adding and removing one, ticking all, none or the others, the grid tool,
// and the position and size of the selected label. It reaches the dialog only through its host:
// the layout selected there, "the layout changed" and "draw the sheet again".
#include <QIcon>
#include <map>

#include "controls/themed_controls.h"
#include "printing/print_layout.h"
#include "printing/ui/selected_layout.h"

class QAction;
class QLabel;
class QMenu;
class TCDLabel;

class TPlacedLabelsPanel : public TmbTBXGroupBox {
  Q_OBJECT
 public:
  // Its SelectedLayout is the layout whose labels the panel shows.
  class THost : public TSelectedLayoutHost {
   public:
    // The layout's labels were changed: it needs saving.
    virtual void LayoutChanged() = 0;
    // The sheet shows the labels again; with labelsAdded, pictures for new labels are made first.
    virtual void RedrawSheet(bool labelsAdded) = 0;
  };

  // The design (whose sizes "from design" are and whose parts can be added) outlives the panel.
  TPlacedLabelsPanel(THost& host, TCDLabel& design, QWidget* parent);
  ~TPlacedLabelsPanel() override;

  // The small picture of a kind in the list and the Add-label menus, from its part of the design.
  void SetKindPicture(const TPrintItem& kind);
  // Shows the labels of the host's selected layout, none of them selected.
  void ShowLayout();
  // The selected label's position and size again, as its layout now holds them.
  void ShowSelectedValues();
  // The editors of the selected label filled from it.
  void FillLabelEditors();
  void SelectLabel(int index);
  int SelectedLabel() const;
  // The caption of a label in the list; empty when there is no such row.
  QString LabelCaption(int index) const;
  void ShowLabelMenu(QPoint global);

  // ---- the panel's commands ----
  void AddLabel(int kind);   // an item of the Add-label menu
  void AddItemAExecute();    // opens the Add-label menu
  void DeleteItemAExecute();
  void ASelectAllExecute(int mode);  // 0 select all, 1 deselect all, 2 invert
  void AGridLayoutExecute();

  // Where the tutorial points.
  QWidget* LabelList() const;
  QWidget* PositionGroup() const;

 private:
  void Build();
  void ConnectHandlers();
  void FillLabelList();
  void ListView1SelectItem();
  void ListView1Click();
  void ComboBox1Change();
  void ComboBox2Change();
  void ComboBox3Change();
  void Edit4Change();
  void mbTBXCheckBox1Click();
  void ApplyPositionControls(int mode);
  TPlacedPrintItem* SelectedItem();

  THost& FHost;
  TCDLabel& FDesign;
  bool FUpdating = false;
  // Labels were added: the sheet makes their pictures before it shows them.
  bool FLabelsAdded = false;
  // The small picture of each kind in the label list.
  std::map<int, QIcon> FKindIcons;

  TmbTBXTreeView* ListView1 = nullptr;
  QLabel* Label4 = nullptr;
  TmbTBXButton* SpeedButton1 = nullptr;
  TmbTBXButton* SpeedButton2 = nullptr;
  TmbTBXButton* mbTBXButton2 = nullptr;
  TmbTBXGroupBox* GroupBox4 = nullptr;
  TmbTBXComboBox* ComboBox1 = nullptr;
  QLabel* Label8 = nullptr;
  TmbTBXEdit* Edit4 = nullptr;
  QLabel* Label9 = nullptr;
  TmbTBXEdit* Edit5 = nullptr;
  TmbTBXComboBox* ComboBox2 = nullptr;
  TmbTBXComboBox* ComboBox3 = nullptr;
  TmbTBXGroupBox* mbTBXGroupBox1 = nullptr;
  TmbTBXCheckBox* mbTBXCheckBox1 = nullptr;
  QLabel* Label1 = nullptr;
  TmbTBXEdit* mbTBXEdit1 = nullptr;
  QLabel* Label7 = nullptr;
  TmbTBXEdit* mbTBXEdit2 = nullptr;
  QAction* AddItemA = nullptr;
  QAction* DeleteItemA = nullptr;
  QAction* ASelectAll = nullptr;
  QAction* ADeselectAll = nullptr;
  QAction* AInvertSelection = nullptr;
  QAction* AGridLayout = nullptr;
  QMenu* AddLabelMenu = nullptr;
  QMenu* LabelMenu = nullptr;
  QMenu* LabelMenuAdd = nullptr;
};
