#pragma once
// The scanner chooser ("Select Source"): which of several scanners the scan command uses.
#include <QDialog>
#include <QList>
#include <functional>

#include "platform/scanner/scanner.h"

class QLabel;
class TmbTBXButton;
class TmbTBXComboBox;

class TfrmChooseScanner : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmChooseScanner(const QList<scanner::TScanDevice>& devices, QWidget* parent = nullptr);
  // The device chosen in the list (its name); empty without devices.
  QString Chosen() const;
  void Choose(int index);

 private:
  QList<scanner::TScanDevice> FDevices;
  QLabel* Label1 = nullptr;
  TmbTBXComboBox* cbDevices = nullptr;
  TmbTBXButton* Button1 = nullptr;
  TmbTBXButton* Button2 = nullptr;
};

// Asks which scanner to use; the device's name, or empty when the user cancelled.
QString ChooseScanner(const QList<scanner::TScanDevice>& devices, QWidget* parent = nullptr);
