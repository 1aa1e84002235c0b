#pragma once
// The label properties dialog ("Label properties"): which parts of the design are in use and
// the sizes of all eight parts, in inches, centimetres or millimetres, with a preview of the
// part shown, named presets kept in the per-user "Presets.ini", and sizes taken from a print
// layout. Nothing reaches the design or the presets file before OK.
#include <QDialog>
#include <QImage>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

#include "core/document/placed_size.h"
#include "workspace/dialogs/label_presets.h"

class QLabel;
class TmbTBXJvTabBar;
class TCDLabel;
class TDocContext;
class TPrintLayout;
class TmbTBXButton;
class TmbTBXCheckBox;
class TmbTBXComboBox;
class TmbTBXEdit;
class TmbTBXPanel;

class TfrmLabelProperties : public QDialog {
  Q_OBJECT
 public:
  // label must outlive the dialog; sideIndex is the part shown in the design at the moment.
  // doc is the open design the label belongs to: "Get dimensions from Print Layout" shows the
  // print dialog on it (without one the command is off).
  TfrmLabelProperties(TCDLabel& label, int sideIndex, QWidget* parent = nullptr, TDocContext* doc = nullptr);
  ~TfrmLabelProperties() override;

  // Fills the working values from the label, reads the presets (seeding the per-user file
  // first), switches to the unit of the setting "MeasUnit" and shows the caller's part. A
  // presets file that cannot be read (not a regular file, too large, a read error) is reported
  // and the list starts empty; the file is then rewritten only when a preset was saved or
  // deleted. True when the dialog may open.
  bool Open(const QString& presetsFile, const QString& seedFile);
  // The working values (lengths in Current().Units) and every preset, in file order.
  const labelprops::TPreset& Current() const { return FCurrent; }
  const labelprops::TPresetArray& Presets() const { return FPresets; }
  // The entry of the selected tab, and the preview as last drawn.
  int CurrentEntry() const;
  const QImage& PreviewImage() const { return FPreview; }

  // Takes the sizes of a print layout's labels into the working values.
  void TakeLayoutSizes(const TPrintLayout& layout);
  void TakeLayoutSizes(const QVector<TPlacedSize>& sizes);
  // Writes the working values into the label (UpdateSideSizes runs).
  void ApplyToLabel();
  // Replaces the presets file by the presets (not an unreadable file whose presets the user
  // left alone); false after the error message.
  bool SavePresets();

  // ---- handlers ----
  void TabControl1Change();
  void Dim1EditChange(int field);  // field 0..3: Dim1Edit..Dim4Edit
  void Dim1EditExit(int field);
  void mbTBXComboBox2Change();
  void mbTBXComboBox1Change();
  void mbTBXButton2Click();  // save preset
  void mbTBXButton1Click();  // delete preset
  void mbTBXButton3Click();  // sizes from a print layout
  void CheckBox1Click();
  void CheckBox2Click();
  void Button1Click();  // OK: closes unless no part is visible

  bool FUpdating = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildControls();
  void ApplyTexts();
  void FillPresetList();
  void DrawPreview();
  TmbTBXEdit* DimEdit(int field) const;

  TCDLabel* FLabel;
  int FSideIndex;
  TDocContext* FDoc;
  labelprops::TPresetArray FPresets;
  labelprops::TPreset FCurrent;
  QString FPresetsFile;
  bool FPresetsUnread = false;   // the presets file existed but could not be read
  bool FPresetsChanged = false;  // a preset was saved or deleted
  QImage FPreview;

  QLabel* Label1 = nullptr;
  TmbTBXComboBox* mbTBXComboBox1 = nullptr;
  TmbTBXButton* mbTBXButton1 = nullptr;
  TmbTBXButton* mbTBXButton2 = nullptr;
  TmbTBXButton* mbTBXButton3 = nullptr;
  TmbTBXComboBox* mbTBXComboBox2 = nullptr;
  TmbTBXJvTabBar* TabControl1 = nullptr;
  TmbTBXCheckBox* CheckBox1 = nullptr;
  TmbTBXCheckBox* CheckBox2 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  TmbTBXEdit* Dim1Edit = nullptr;
  TmbTBXEdit* Dim2Edit = nullptr;
  TmbTBXEdit* Dim3Edit = nullptr;
  TmbTBXEdit* Dim4Edit = nullptr;
  TmbTBXPanel* Panel1 = nullptr;
  QLabel* Image1 = nullptr;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* Button3 = nullptr;
};

// The open label properties dialog; nullptr when none is open.
extern TfrmLabelProperties* frmLabelProperties;

// Opens the dialog on the label, with the part of sideIndex shown. True when closed with OK:
// the label then holds the new visibility and sizes and the presets file was rewritten.
// presetsFile and seedFile default to the per-user file and the program folder's seed. doc is
// the open design the label belongs to (see the constructor).
bool EditLabelProperties(TCDLabel& label, int sideIndex, QWidget* parent = nullptr,
                         const QString& presetsFile = QString(), const QString& seedFile = QString(),
                         TDocContext* doc = nullptr);

// The Label Properties command on a design: the dialog on the design's current part; on OK the
// canvas follows the new sizes and the change is one undo step.
bool ExecuteLabelProperties(TDocContext& doc, QWidget* parent = nullptr);
// The Get From Print Layout command: the print dialog on the design, in its mode that only
// chooses a layout (okCaption and cancelCaption on its buttons); while the label properties
// dialog is open it takes the chosen layout's sizes, otherwise the design does (one undo
// step). True when a layout was chosen.
bool ExecuteGetDimFromLayout(TDocContext& doc, const QString& okCaption, const QString& cancelCaption,
                             QWidget* parent = nullptr);
