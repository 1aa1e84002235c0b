/*
 * Asks for the resolution and the bleed choice of an export. GetExportResolution fills the form
 * with Load, runs it modally and calls Store only on OK, so the caller's variables stay untouched
 * otherwise. The combo box works by row number, and the functions of resolution_choice.h translate
 * between rows and DPI in both directions. A change of language rebuilds the texts while the form
 * is open and keeps the selected row.
 */
#include "workspace/pictures/frm_get_resolution.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/plain_text.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "platform/lang/lang.h"
#include "workspace/editors/editor_widgets.h"
#include "workspace/pictures/resolution_choice.h"

namespace {

const QString kForm = QStringLiteral("frmGetResolution");
constexpr int kHelpContext = 1240;
constexpr int kIdsScreen = 1;
constexpr int kIdsDpi = 2;

void RegisterGetResolutionTexts() {
  // Runs once per process; later dialogs find the texts already registered.
  static const bool done = [] {
    lang::RegisterCaptions(kForm, {
        {"frmGetResolution", "Output resolution", "Izlazna rezolucija"},
        {"Label1", "Output resolution", "Izlazna rezolucija"},
        {"mbTBXComboBox1.Hint", "Output resolution", "Izlazna rezolucija"},
        {"CheckBox1", "Include 1/8\" bleed around label", "Uključi 1/8\" prelivanja oko nalepnice"},
        {"Button1", "&Ok", "&U redu"},
        {"Button3", "&Cancel", "&Otkaži"},
    });
    // The %d is no printf format here: FillResolutions replaces it as plain text, so a translation
    // must keep it.
    lang::RegisterTexts(kForm, {{kIdsScreen, "Screen", "Ekran"}, {kIdsDpi, "%d DPI", "%d DPI"}});
    return true;
  }();
  (void)done;
}

}  // namespace

TfrmGetResolution::TfrmGetResolution(QWidget* parent) : QDialog(parent) {
  RegisterGetResolutionTexts();
  setObjectName(kForm);
  setProperty(kHelpContextProperty, kHelpContext);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  mbTBXComboBox1 = new TmbTBXComboBox(this);
  mbTBXComboBox1->setObjectName(QStringLiteral("mbTBXComboBox1"));
  mbTBXComboBox1->setEditable(false);
  Label1->setBuddy(mbTBXComboBox1);
  CheckBox1 = new TmbTBXCheckBox(this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setLayoutDirection(Qt::RightToLeft);  // the text left of the box
  Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button3 = new TmbTBXButton(this);
  Button3->setObjectName(QStringLiteral("Button3"));

  auto* main = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  row->addWidget(mbTBXComboBox1, 1);
  main->addLayout(row);
  main->addWidget(CheckBox1, 0, Qt::AlignLeft);
  main->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button3);
  main->addLayout(buttons);

  // The rows must exist before one can be selected in the next line.
  FillResolutions();
  // Row 3 is only the starting choice; Load replaces it with the caller's resolution.
  mbTBXComboBox1->setCurrentIndex(3);
  ApplyFormTexts(this);
  mbTBXComboBox1->setToolTip(PlainToolTip(lang::Caption(kForm, QStringLiteral("mbTBXComboBox1.Hint"))));
  // 231 by 105 is the smallest size: a hint 200 wide still gives 231, while longer translated
  // texts that need 300 get 300.
  resize(std::max(231, sizeHint().width()), std::max(105, sizeHint().height()));

  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGetResolution::FillResolutions() {
  // On the first call the box is empty and this is -1, so nothing is restored and the constructor
  // chooses the row.
  const int current = mbTBXComboBox1->currentIndex();
  QStringList items{lang::Text(kForm, kIdsScreen)};
  // Row 0 is the screen entry added above, so the DPI rows start at 1 and follow the numbering of
  // DpiOfResolutionIndex.
  for (int i = 1; i < pictures::kResolutionEntries; ++i)
    items << lang::Text(kForm, kIdsDpi).replace(QLatin1String("%d"),
                                               QString::number(pictures::DpiOfResolutionIndex(i)));
  mbTBXComboBox1->clear();
  mbTBXComboBox1->addItems(items);
  // Clearing the box lost the selection; the row number is still right because the rows differ
  // only in language.
  if (current >= 0) mbTBXComboBox1->setCurrentIndex(current);
}

void TfrmGetResolution::Load(int dpi, bool bleed, bool bleedAllowed) {
  mbTBXComboBox1->setCurrentIndex(pictures::ResolutionIndexOfDpi(dpi));
  // The box shows the stored choice even when it is disabled below.
  CheckBox1->setChecked(bleed);
  CheckBox1->setEnabled(bleedAllowed);
}

void TfrmGetResolution::Store(int& dpi, bool& bleed) const {
  dpi = pictures::DpiOfResolutionIndex(mbTBXComboBox1->currentIndex());
  // For a part without bleed the caller's value survives, so a stored yes is not turned into a no
  // by a box the user could not change.
  if (CheckBox1->isEnabled()) bleed = CheckBox1->isChecked();
}


void TfrmGetResolution::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    FillResolutions();
    // Captions and the hint of the combo box are set separately, here as in the constructor.
    ApplyFormTexts(this);
    mbTBXComboBox1->setToolTip(PlainToolTip(lang::Caption(kForm, QStringLiteral("mbTBXComboBox1.Hint"))));
  }
  QDialog::changeEvent(event);
}

bool GetExportResolution(int& dpi, bool& bleed, bool bleedAllowed, QWidget* parent) {
  // Without a parent the dialog attaches to the active window, if there is one.
  TfrmGetResolution form(parent != nullptr ? parent : QApplication::activeWindow());
  form.Load(dpi, bleed, bleedAllowed);
  const int result = RunModal(form);
  if (result != QDialog::Accepted) return false;
  form.Store(dpi, bleed);
  return true;
}
