#pragma once
// The print dialog's box of the selected layout's own values: its name, unit, orientation,
// preferred media type, and whether the page is the printer's paper or a size of its own. It
// reaches the dialog only through its host: the layout selected there, "the name changed",
// "the unit changed" and "the layout changed".
#include "controls/themed_controls.h"
#include "printing/print_layout.h"
#include "printing/ui/selected_layout.h"

class QLabel;

namespace printdlg {

class TLayoutPropertiesBox : public TmbTBXGroupBox {
  Q_OBJECT
 public:
  // Its SelectedLayout is the layout whose values the box shows.
  class THost : public TSelectedLayoutHost {
   public:
    // The layout's name was changed (the layout needs saving).
    virtual void NameChanged(const TPrintLayout& layout) = 0;
    // The layout's unit was changed: its labels' values read differently.
    virtual void UnitsChanged() = 0;
    // A value of the layout was changed: it needs saving and its sheet is drawn again.
    virtual void PropertiesChanged() = 0;
  };

  TLayoutPropertiesBox(THost& host, QWidget* parent);
  ~TLayoutPropertiesBox() override;

  // Shows the values of the host's selected layout (the defaults, disabled, without one) and
  // turns the printer to its orientation.
  void ShowLayout();
  // The media types of the current printer with the selected layout's one chosen; the printer
  // is told the choice the box shows.
  void ShowMediaTypes();
  // Turns the current printer's paper to the orientation shown.
  void ApplyPrinterOrientation() const;

 private:
  void BuildControls();
  void ConnectHandlers();
  void ShowOrientation(int o);
  void OrientationClick(int tag);
  void LayoutNameChange();
  void UnitsCBChange();
  void CheckBox1Click();
  void Edit2Change();
  void MediaTypeCBChange();

  THost& FHost;
  bool FUpdating = false;
  int FOrientation = 1;

  QLabel* Label2 = nullptr;  // Name
  TmbTBXEdit* LayoutName = nullptr;
  QLabel* Label3 = nullptr;  // Units
  TmbTBXComboBox* UnitsCB = nullptr;
  QLabel* Label5 = nullptr;  // Orientation
  TmbTBXPanel* Panel2 = nullptr;
  TmbTBXButton* Image1 = nullptr;
  TmbTBXPanel* Panel3 = nullptr;
  TmbTBXButton* Image2 = nullptr;
  QLabel* Label6 = nullptr;  // Media Type
  TmbTBXComboBox* MediaTypeCB = nullptr;
  TmbTBXGroupBox* GroupBox2 = nullptr;
  TmbTBXCheckBox* CheckBox1 = nullptr;
  QLabel* Label10 = nullptr;  // Width
  TmbTBXEdit* Edit2 = nullptr;
  QLabel* Label11 = nullptr;  // Height
  TmbTBXEdit* Edit3 = nullptr;
};

}  // namespace printdlg
