/*
 * Lets the user pick one print layout from a folder and hands it to the caller. The constructor
 * loads the layouts and lists their names in the same order, so a list row is also an index into
 * FLayouts. ChoosePrintLayout() runs the dialog and, once it is accepted, moves the chosen layout
 * out before the dialog and the remaining layouts are destroyed.
 */
#include "workspace/dialogs/frm_choose_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "platform/lang/lang.h"

namespace {

const QString kForm = QStringLiteral("frmChooseLayout");

// The static's initialiser runs on the first call only, so opening the dialog again does not
// register the captions twice.
void RegisterChooseLayoutTexts() {
  static const bool done = [] {
    lang::RegisterCaptions(kForm, {
        {"frmChooseLayout", "Print layouts", "Rasporedi za štampu"},
        {"ListBox1.Hint", "Choose the print layout to take the label sizes from",
         "Izaberite raspored za štampu iz kog se preuzimaju mere nalepnica"},
        {"Button1", "&Ok", "&U redu"},
        {"Button3", "&Cancel", "&Otkaži"},
    });
    return true;
  }();
  (void)done;
}

}  // namespace

TfrmChooseLayout::TfrmChooseLayout(const QString& folder, QWidget* parent) : QDialog(parent) {
  RegisterChooseLayoutTexts();
  setObjectName(kForm);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  FLayouts = LoadLayoutsFromFolder(folder, {});

  auto* root = new QVBoxLayout(this);
  ListBox1 = new TmbTBXListBox(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  for (const auto& layout : FLayouts) ListBox1->addItem(layout->FName);
  root->addWidget(ListBox1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button3 = new TmbTBXButton(this);
  Button3->setObjectName(QStringLiteral("Button3"));
  buttons->addWidget(Button1);
  buttons->addWidget(Button3);
  root->addLayout(buttons);
  resize(420, 320);

  ApplyFormTexts(this);
  ApplyFormHints(this, kForm);
  // Disabled before the signals are connected: selecting row 0 at the end enables it through
  // currentRowChanged, and with no layouts it stays disabled.
  Button1->setEnabled(false);
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) { Button1->setEnabled(row >= 0); });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
  if (!FLayouts.empty()) ListBox1->setCurrentRow(0);
}

// The base class deletes the child widgets after this class's members are gone, so their signals
// are cut off first.
TfrmChooseLayout::~TfrmChooseLayout() { DisconnectChildren(this); }

QString TfrmChooseLayout::NameAt(int index) const {
  return index >= 0 && index < Count() ? FLayouts[static_cast<size_t>(index)]->FName : QString();
}

void TfrmChooseLayout::Select(int index) { ListBox1->setCurrentRow(index); }

// Ownership passes to the caller and the slot is left null, so a second call for the same row
// returns null.
std::unique_ptr<TPrintLayout> TfrmChooseLayout::TakeSelected() {
  const int row = ListBox1->currentRow();
  if (row < 0 || row >= Count()) return nullptr;
  return std::move(FLayouts[static_cast<size_t>(row)]);
}

void TfrmChooseLayout::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) ApplyFormHints(this, kForm);
  QDialog::changeEvent(event);
}

std::unique_ptr<TPrintLayout> ChoosePrintLayout(const QString& folder, QWidget* parent) {
  TfrmChooseLayout dialog(folder, parent);
  if (RunModal(dialog) != QDialog::Accepted) return nullptr;
  return dialog.TakeSelected();
}
