/*
 * Lets the user pick one scanner from a list and hands back its device name. ChooseScanner builds
 * the form, runs it modally and reads the choice afterwards. The combo box holds only display
 * text; its row number leads back to the device in FDevices, so both must keep the same order.
 */
#include "workspace/pictures/frm_choose_scanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "platform/lang/lang.h"

namespace {

const QString kForm = QStringLiteral("frmChooseScanner");

}  // namespace

TfrmChooseScanner::TfrmChooseScanner(const QList<scanner::TScanDevice>& devices, QWidget* parent)
    : QDialog(parent), FDevices(devices) {
  // Captions are registered once per run, at the first dialog.
  static const bool registered = [] {
    lang::RegisterCaptions(kForm, {
        {"frmChooseScanner", "Select Source", "Izbor izvora"},
        {"Label1", "Scanner", "Skener"},
        {"Button1", "&Ok", "&U redu"},
        {"Button2", "&Cancel", "&Otkaži"},
    });
    return true;
  }();
  (void)registered;
  setObjectName(kForm);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  cbDevices = new TmbTBXComboBox(this);
  cbDevices->setObjectName(QStringLiteral("cbDevices"));
  // The device name in brackets keeps two scanners with the same title apart.
  for (const scanner::TScanDevice& d : devices) cbDevices->addItem(d.Title() + QStringLiteral(" (") + d.Name + QLatin1Char(')'));
  Label1->setBuddy(cbDevices);
  Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new TmbTBXButton(this);
  Button2->setObjectName(QStringLiteral("Button2"));
  auto* main = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  row->addWidget(cbDevices, 1);
  main->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  main->addLayout(buttons);
  // Comes after all controls exist and carry the object names that the captions above use as keys.
  ApplyFormTexts(this);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmChooseScanner::Chosen() const {
  const int i = cbDevices->currentIndex();
  // The index is -1 when nothing is selected; that and any row outside the list give an empty
  // name.
  return i >= 0 && i < FDevices.size() ? FDevices[i].Name : QString();
}

void TfrmChooseScanner::Choose(int index) { cbDevices->setCurrentIndex(index); }

QString ChooseScanner(const QList<scanner::TScanDevice>& devices, QWidget* parent) {
  TfrmChooseScanner form(devices, parent);
  const int result = RunModal(form);
  // Cancel and closing the window both give an empty name, which AcquireImage treats as a
  // cancelled scan.
  return result == QDialog::Accepted ? form.Chosen() : QString();
}
