#pragma once
// The export resolution dialog ("Output resolution"): the resolution of an exported picture
// and whether the 1/8 inch bleed around the label is included.
#include <QDialog>
#include <functional>

class QLabel;
class TmbTBXButton;
class TmbTBXCheckBox;
class TmbTBXComboBox;

class TfrmGetResolution : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmGetResolution(QWidget* parent = nullptr);

  // Shows the entry for dpi, the bleed choice, and enables the box only when bleed is allowed.
  void Load(int dpi, bool bleed, bool bleedAllowed);
  // The answers: the chosen entry's resolution (0 for "Screen"), and the box's state when it is
  // enabled, else bleed as it came in.
  void Store(int& dpi, bool& bleed) const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void FillResolutions();

  QLabel* Label1 = nullptr;
  TmbTBXComboBox* mbTBXComboBox1 = nullptr;
  TmbTBXCheckBox* CheckBox1 = nullptr;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* Button3 = nullptr;
};

// Runs the dialog modally with dpi and bleed; true on OK, which updates both (bleed only when
// bleedAllowed). Cancel leaves them as they were.
bool GetExportResolution(int& dpi, bool& bleed, bool bleedAllowed, QWidget* parent = nullptr);
