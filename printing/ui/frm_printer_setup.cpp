/*
 * Lets the user pick a printer, paper, orientation and paper source, and puts them into the
 * printer layer's shared state. The printer is really selected as soon as its row changes, because
 * the other lists are filled from the current printer's device mode. Paper, orientation and source
 * stay in the controls until OK, when StoreToPrinter copies them over. Rejecting the dialog
 * selects the remembered printer again, so its name is taken before the first selection.
 */
#include "printing/ui/frm_printer_setup.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "platform/lang/lang.h"
#include "platform/printer/printer.h"
#include "printing/ui/frm_print_texts.h"

namespace {

void RegisterFormTexts() {
  // The static's initialiser runs once, so opening the window again does not register the texts a
  // second time.
  static const bool registered = [] {
    lang::RegisterCaptions(QString::fromLatin1(TfrmPrinterSetup::kForm),
                           {{TfrmPrinterSetup::kForm, "Printer Setup", "Podešavanje štampača"},
                            {"lblPrinter", "&Printer:", "Š&tampač:"},
                            {"lblPaper", "Paper si&ze:", "&Veličina papira:"},
                            {"lblSource", "Paper &source:", "&Izvor papira:"},
                            {"gbOrientation", "Orientation", "Orijentacija"},
                            {"rbPortrait", "P&ortrait", "&Uspravno"},
                            {"rbLandscape", "&Landscape", "&Položeno"},
                            {"btnOK", "OK", "U redu"},
                            {"btnCancel", "Cancel", "Otkaži"}});
    lang::RegisterTexts(QString::fromLatin1(TfrmPrinterSetup::kForm),
                        {{0, "The printer's own", "Podrazumevani štampača"}});
    return true;
  }();
  (void)registered;
}

// The name has to match a row of the caption table above, as the label gets no text here. The
// buddy is the control that the caption's & shortcut moves the focus to.
QLabel* Caption(const char* name, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setBuddy(buddy);
  return label;
}

// The papers offered for a printer: those it lists, then the common ones it does not.
QList<QPageSize> PapersOf(printer::TPrinter& p) {
  QList<QPageSize> papers;
  // Equivalent sizes count as one and the first added stays: an A4 the printer lists keeps its
  // place, and the A4 of the common list is dropped.
  const auto add = [&papers](const QPageSize& size) {
    if (!size.isValid()) return;
    for (const QPageSize& known : papers)
      if (known.isEquivalentTo(size)) return;
    papers.append(size);
  };
  // FuzzyMatch lets a size that is slightly off a standard one, through rounding, become that
  // standard size and take its name.
  for (const printer::TMediaMargins& m : p.Capabilities().Media)
    add(QPageSize(m.SizeMm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch));
  for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::Letter, QPageSize::Legal,
                                   QPageSize::A5, QPageSize::A3, QPageSize::B5,
                                   QPageSize::Executive})
    add(QPageSize(id));
  return papers;
}

}  // namespace

TfrmPrinterSetup::TfrmPrinterSetup(QWidget* parent) : QDialog(parent) {
  RegisterFormTexts();
  setObjectName(QString::fromLatin1(kForm));

  cbPrinter = new TmbTBXComboBox(this);
  cbPrinter->setObjectName(QStringLiteral("cbPrinter"));
  cbPaper = new TmbTBXComboBox(this);
  cbPaper->setObjectName(QStringLiteral("cbPaper"));
  cbSource = new TmbTBXComboBox(this);
  cbSource->setObjectName(QStringLiteral("cbSource"));
  for (TmbTBXComboBox* box : {cbPrinter, cbPaper, cbSource}) {
    box->setEditable(false);
    box->setMinimumContentsLength(24);
  }

  gbOrientation = new TmbTBXGroupBox(this);
  gbOrientation->setObjectName(QStringLiteral("gbOrientation"));
  rbPortrait = new TmbTBXRadioButton(gbOrientation);
  rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
  rbLandscape = new TmbTBXRadioButton(gbOrientation);
  rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
  auto* orientation = new QHBoxLayout(gbOrientation);
  orientation->addWidget(rbPortrait);
  orientation->addWidget(rbLandscape);
  orientation->addStretch();

  btnOK = new TmbTBXButton(this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new TmbTBXButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  auto* form = new QFormLayout;
  form->addRow(Caption("lblPrinter", cbPrinter, this), cbPrinter);
  form->addRow(Caption("lblPaper", cbPaper, this), cbPaper);
  form->addRow(Caption("lblSource", cbSource, this), cbSource);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(gbOrientation);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Runs after all controls are made and named, because the captions are registered by object
  // name.
  ApplyFormTexts(this);

  // Rows show the caption but carry the real name as data. The caption can be translated, so
  // selecting and searching go by the data.
  FOldPrinter = printer::CurrentPrinter()->Name();
  for (const QString& name : printer::PrinterNames()) cbPrinter->addItem(printdlg::PrinterCaption(name), name);
  cbPrinter->setCurrentIndex(std::max(0, cbPrinter->findData(FOldPrinter)));
  // Called by hand before the signal is connected: adding the first row already changes the
  // current index, which would run the handler while names are still being added.
  cbPrinterChange();

  connect(cbPrinter, &QComboBox::currentIndexChanged, this, [this] { cbPrinterChange(); });
  connect(btnOK, &QPushButton::clicked, this, [this] {
    StoreToPrinter();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Listening to the dialog's signal rather than to the button also covers Escape and the window's
  // close box.
  connect(this, &QDialog::rejected, this, [this] { RestorePrinter(); });
}

// Qt deletes the child widgets in the base destructor, when this class's members are already gone.
// A signal sent then must not reach the handlers above.
TfrmPrinterSetup::~TfrmPrinterSetup() { DisconnectChildren(this); }

// Selecting comes first, since everything below reads the current printer. When it fails, the
// lists stay as they were.
void TfrmPrinterSetup::cbPrinterChange() {
  if (!printer::SelectPrinter(cbPrinter->currentData().toString())) return;
  printer::TPrinter& p = *printer::CurrentPrinter();
  const printer::TDevMode& dm = p.DevMode();

  cbPaper->clear();
  const QPageSize current = dm.PageSize();
  QList<QPageSize> papers = PapersOf(p);
  // The device mode may hold a paper that neither the printer nor the common list offers. It goes
  // in front, so the box can show it and OK without a change keeps it.
  bool listed = false;
  for (const QPageSize& size : papers) listed = listed || size.isEquivalentTo(current);
  if (!listed) papers.prepend(current);
  for (const QPageSize& size : papers) {
    cbPaper->addItem(size.name(), QVariant::fromValue(size));
    if (size.isEquivalentTo(current)) cbPaper->setCurrentIndex(cbPaper->count() - 1);
  }

  (dm.Orientation() == QPageLayout::Landscape ? rbLandscape : rbPortrait)->setChecked(true);

  cbSource->clear();
  cbSource->addItem(lang::Text(QString::fromLatin1(kForm), 0), 0);
  std::vector<printer::TNamedNumber> bins;
  int index = 0, bin = 0;
  printer::ListPaperBins(&bins, index, bin);
  for (const printer::TNamedNumber& b : bins) cbSource->addItem(b.Name, b.Number);
  // findData gives -1 for a bin that is not listed, and max turns that into row 0, the printer's
  // own source.
  cbSource->setCurrentIndex(std::max(0, cbSource->findData(bin)));
}

void TfrmPrinterSetup::StoreToPrinter() {
  if (!printer::SelectPrinter(cbPrinter->currentData().toString())) return;
  printer::TDevMode& dm = printer::CurrentPrinter()->DevMode();
  dm.SetPaper(cbPaper->currentData().value<QPageSize>());
  dm.dmOrientation = rbLandscape->isChecked() ? printer::DMORIENT_LANDSCAPE
                                              : printer::DMORIENT_PORTRAIT;
  // A device mode field counts only when its bit in dmFields is set, so the flag goes with the
  // value.
  dm.dmFields |= printer::DM_ORIENTATION;
  printer::SetPaperBin(static_cast<int16_t>(cbSource->currentData().toInt()));
  // The chosen printer is now the one to go back to, so a later RestorePrinter does not undo the
  // choice.
  FOldPrinter = cbPrinter->currentData().toString();
}

void TfrmPrinterSetup::RestorePrinter() { printer::SelectPrinter(FOldPrinter); }

bool ExecutePrinterSetup(QWidget* parent) {
  TfrmPrinterSetup dlg(parent);
  return RunModal(dlg) == QDialog::Accepted;
}
