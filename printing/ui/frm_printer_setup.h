#pragma once
// File > Printer Setup: the printer the design prints on, its paper, orientation and paper
// source. OK writes the choices into the chosen printer's device mode for this session (the
// print dialog and every job start from it); Cancel leaves printer and device mode as they were.
#include <QDialog>

class QLabel;
class TmbTBXButton;
class TmbTBXComboBox;
class TmbTBXGroupBox;
class TmbTBXRadioButton;

class TfrmPrinterSetup : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* kForm = "PSD";

  explicit TfrmPrinterSetup(QWidget* parent = nullptr);

  ~TfrmPrinterSetup() override;

  // Writes the choices into the chosen printer's device mode and selects that printer.
  void StoreToPrinter();
  // Selects the printer that was current when the window opened again.
  void RestorePrinter();

 private:
  // Fills paper, orientation and sources from the printer of that name's device mode.
  void cbPrinterChange();

  QString FOldPrinter;
  TmbTBXComboBox* cbPrinter = nullptr;
  TmbTBXComboBox* cbPaper = nullptr;
  TmbTBXComboBox* cbSource = nullptr;
  TmbTBXGroupBox* gbOrientation = nullptr;
  TmbTBXRadioButton* rbPortrait = nullptr;
  TmbTBXRadioButton* rbLandscape = nullptr;
  TmbTBXButton* btnOK = nullptr;
  TmbTBXButton* btnCancel = nullptr;
};

// Runs the window modally; true when OK stored the choices.
bool ExecutePrinterSetup(QWidget* parent = nullptr);
