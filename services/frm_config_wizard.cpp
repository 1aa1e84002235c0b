/*
 * Leads the user through five pages in a stack, from a welcome to a closing page, and stores their
 * settings. The buttons move through ShowPage, which stores the page being left, switches, and
 * calls PageControl1Change to load the new page and set the title, counter and buttons. Drive and
 * CDDB settings go straight to FSettings.Values(), whereas the template page works on FLabel, a
 * design read when the page opens and written back when it is left. Finish stores its current page
 * and then marks the wizard as done. Leaving in another way keeps what earlier pages have stored.
 */
#include "services/frm_config_wizard.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/setting_controls.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/document/cd_label.h"
#include "core/settings/registry_center.h"
#include "core/settings/setting_names.h"
#include "platform/base/file_io.h"
#include "platform/lang/lang.h"
#include "services/frm_options.h"

namespace {

namespace names = settings::names;

const QString kForm = QString::fromLatin1(TfrmConfigWizard::kForm);
// A template larger than this is no template of ours.
constexpr qint64 kMaxTemplateBytes = qint64{1} << 30;
// The parts whose "Draw on" box the template page shows, in the order of its boxes.
constexpr int kDrawOnSides[] = {siFront, siInside, siBack, siDVDBox, siBooklet};

// The settings the CDDB page shows, by object name. The server and the port are stored by hand
// (a blank one keeps what is stored).
constexpr TSettingControl kCddbControls[] = {
    {"CheckBox2", names::kEnabled},
    {"Edit1", names::kServer},
    {"CheckBox3", names::kUseProxy},
    {"Edit3", names::kProxyServer},
    {"Edit4", names::kProxyPort},
};
// A subset of the table above. A control added only there is shown but not stored, unless
// StorePage handles it by hand as it does the server and the port.
constexpr TSettingControl kCddbStoredControls[] = {
    {"CheckBox2", names::kEnabled},
    {"CheckBox3", names::kUseProxy},
    {"Edit3", names::kProxyServer},
};

// Runs its lambda once, on the first call. It must come before ApplyFormTexts and T(), which look
// these texts up under kForm.
void RegisterTexts() {
  static const bool registered = [] {
    lang::RegisterCaptions(
        kForm,
        {{TfrmConfigWizard::kForm, "Configuration Wizard", "Čarobnjak za podešavanje"},
         {"Label2", "Welcome to Quillora!", "Dobro došli u Quillora!"},
         {"Label3", "It seems that you run Quillora for the first time.",
          "Izgleda da Quillora pokrećete prvi put."},
         {"Label4",
          "This wizard helps you set up what Quillora needs to know: the CD drive that is read, "
          "the CDDB server that finds the titles of audio CDs, and how the contents list is "
          "laid out on new designs.",
          "Ovaj čarobnjak vam pomaže da podesite ono što Quillora treba da zna: CD uređaj koji se "
          "čita, CDDB server koji pronalazi naslove audio diskova i kako se spisak sadržaja "
          "raspoređuje na novim dizajnima."},
         {"Label20", "Click Next to continue.", "Kliknite na Dalje za nastavak."},
         {"Label5", "CD drive:", "CD uređaj:"},
         {"Label9", "The drive whose contents and audio CDs are read into the contents list.",
          "Uređaj čiji se sadržaj i audio diskovi učitavaju u spisak sadržaja."},
         {"CheckBox2", "Enabled", "Uključeno"},
         {"Label6", "CDDB server:", "Server CDDB baze:"},
         {"GroupBox1", "Proxy", "Proksi"},
         {"CheckBox3", "Use proxy server", "Koristi proksi server"},
         {"Label7", "Proxy server host:", "Adresa proksi servera:"},
         {"Label8", "Proxy server port:", "Port proksi servera:"},
         {"GroupBox2", "Read drive options", "Opcije čitanja uređaja"},
         {"CheckBox4", "Only folders", "Samo fascikle"},
         {"Label10", "Max. levels:", "Najviše nivoa:"},
         {"Label11", "Columns:", "Kolone:"},
         {"CheckBox5", "Column separators", "Linije između kolona"},
         {"Label12", "Draw on:", "Crtaj na:"},
         {"CheckBox6", "Front", "Prednja strana"},
         {"CheckBox7", "Inside", "Unutrašnja strana"},
         {"CheckBox8", "Back", "Zadnja strana"},
         {"mbTBXCheckBox1", "DVD Box", "DVD kutija"},
         {"mbTBXCheckBox2", "Booklet", "Knjižica"},
         {"Label14", "The default template cannot be read, so it is left as it is.",
          "Podrazumevani šablon ne može da se pročita, pa ostaje kakav jeste."},
         {"Label21", "The configuration is finished.", "Podešavanje je završeno."},
         {"Label22",
          "Click Finish to close the wizard. Every setting can be changed later under "
          "Tools > Options.",
          "Kliknite na Završi da zatvorite čarobnjak. Svako podešavanje možete kasnije promeniti "
          "u meniju Alati > Opcije."},
         {"BackBtn", "<  &Back", "<  &Nazad"},
         {"NextBtn", "&Next  >", "&Dalje  >"},
         {"FinishBtn", "&Finish", "&Završi"},
         {"CancelBtn", "Cancel", "Otkaži"}});
    // PageControl1Change picks a page's title as IDS_1 + page, so these titles must stay
    // consecutive and in page order: page 2 reads IDS_3, the CDDB title. A new page needs its
    // title inserted at the same place.
    lang::RegisterTexts(kForm,
                        {{TfrmConfigWizard::IDS_0, "Veltrane configuration wizard.",
                          "Veltrane čarobnjak za podešavanje."},
                         {TfrmConfigWizard::IDS_1, "Configuration Wizard", "Čarobnjak za podešavanje"},
                         {TfrmConfigWizard::IDS_2, "General", "Opšte"},
                         {TfrmConfigWizard::IDS_3, "CDDB", "CDDB baza"},
                         {TfrmConfigWizard::IDS_4, "Default label template", "Podrazumevani šablon"},
                         {TfrmConfigWizard::IDS_5, "Finished", "Kraj"},
                         {TfrmConfigWizard::IDS_6, "%1/%2", "%1/%2"}});
    return true;
  }();
  (void)registered;
}

QString T(int id) { return lang::Text(kForm, id); }

// The widget has no parent yet; it gets one when a layout or the page stack takes it, and would
// leak if never added. The object name matters, since captions and the setting tables refer to
// widgets by it.
template <typename W>
W* Named(const char* name) {
  auto* w = new W;
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QLabel* WrappedLabel(const char* name) {
  auto* l = Named<QLabel>(name);
  l->setWordWrap(true);
  return l;
}

// The program's name as its windows show it.
QString ApplicationTitle() {
  const QString name = QApplication::applicationDisplayName();
  return name.isEmpty() ? QStringLiteral("Quillora") : name;
}

// The file name is appended directly, so the folder must come with its closing separator.
QString DefaultTemplateFile() { return GetTemplatesFolder() + QStringLiteral("Default.vpz"); }

}  // namespace

// Builds header, pages and buttons, connects them, and only then applies the texts and loads the
// first page, because both of these need the finished widgets.
TfrmConfigWizard::TfrmConfigWizard(TRegistryCenter& settings, QWidget* parent)
    : QDialog(parent), FSettings(settings) {
  RegisterTexts();
  setObjectName(kForm);
  setProperty(kHelpContextProperty, kHelpContext);
  // The drive list comes through a replaceable function, so it can be swapped before the drive
  // page is opened; that page calls it on each load.
  ListDrives = [] { return OpticalDrives(); };

  Panel1 = Named<TmbTBXPanel>("Panel1");
  // The panel paints its own background only with this on; without it the lighter Base colour set
  // below would not show.
  Panel1->setAutoFillBackground(true);
  QPalette pal = Panel1->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Base));
  Panel1->setPalette(pal);
  Label1 = Named<QLabel>("Label1");
  QFont bold = Label1->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  Label1->setFont(bold);
  Label25 = Named<QLabel>("Label25");
  auto* header = new QHBoxLayout(Panel1);
  header->setContentsMargins(12, 10, 12, 10);
  header->addWidget(Label1, 1);
  header->addWidget(Label25);

  PageControl1 = new QStackedWidget;
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // The order here gives each page its index in the stack, so it must agree with the page
  // constants and with the order of the titles.
  for (QWidget* page : {BuildIntroPage(), BuildDrivePage(), BuildCddbPage(), BuildTemplatePage(),
                        BuildFinishedPage()}) {
    page->layout()->setContentsMargins(16, 12, 16, 12);
    // The page stack asks a page's size policy, not its layout, whether wrapped texts make it
    // taller when narrower.
    QSizePolicy policy = page->sizePolicy();
    policy.setHeightForWidth(page->layout()->hasHeightForWidth());
    page->setSizePolicy(policy);
    PageControl1->addWidget(page);
  }

  BackBtn = Named<TmbTBXButton>("BackBtn");
  NextBtn = Named<TmbTBXButton>("NextBtn");
  FinishBtn = Named<TmbTBXButton>("FinishBtn");
  CancelBtn = Named<TmbTBXButton>("CancelBtn");
  // The button is hidden yet stays connected; Esc still rejects the dialog through QDialog.
  CancelBtn->setVisible(false);
  // Push buttons in a dialog take over Enter when they have the focus. Turning that off leaves
  // Enter to the button PageControl1Change makes the default: Next, or Finish on the last page.
  for (TmbTBXButton* b : {BackBtn, NextBtn, FinishBtn}) b->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BackBtn);
  buttons->addWidget(NextBtn);
  buttons->addSpacing(8);
  buttons->addWidget(FinishBtn);
  buttons->addWidget(CancelBtn);
  auto* line = new TmbTBXBevel;
  line->SetStyle(bsTopLine);
  line->setFixedHeight(2);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 10);
  layout->addWidget(Panel1);
  layout->addWidget(PageControl1, 1);
  layout->addWidget(line);
  auto* buttonRow = new QVBoxLayout;
  buttonRow->setContentsMargins(10, 0, 10, 0);
  buttonRow->addLayout(buttons);
  layout->addLayout(buttonRow);
  setMinimumWidth(480);

  connect(BackBtn, &QPushButton::clicked, this, [this] { BackBtnClick(); });
  connect(NextBtn, &QPushButton::clicked, this, [this] { NextBtnClick(); });
  connect(FinishBtn, &QPushButton::clicked, this, [this] { FinishBtnClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Both check boxes use one handler, as the state of the proxy fields depends on the two
  // together.
  connect(CheckBox2, &QAbstractButton::toggled, this, [this] { CheckBox2Click(); });
  connect(CheckBox3, &QAbstractButton::toggled, this, [this] { CheckBox2Click(); });

  ApplyFormTexts(this);
  ShowIntroduction();
  // The wizard opens at its first page.
  PageControl1->setCurrentIndex(kIntroPage);
  // Called by hand because nothing listens to the stack's own signal, and ShowPage returns early
  // when the page asked for is already the current one.
  PageControl1Change();
}

// Cuts the children's signals first, so that none of them calls into this object while it is being
// taken apart.
TfrmConfigWizard::~TfrmConfigWizard() { DisconnectChildren(this); }

// Gives the table of what the page shows, server and port included, not the shorter one used for
// storing.
std::span<const TSettingControl> TfrmConfigWizard::CddbSettingControls() { return kCddbControls; }

QWidget* TfrmConfigWizard::BuildIntroPage() {
  auto* page = new QWidget;
  Label2 = WrappedLabel("Label2");
  QFont bold = Label2->font();
  bold.setBold(true);
  Label2->setFont(bold);
  Label3 = WrappedLabel("Label3");
  Label4 = WrappedLabel("Label4");
  Label20 = WrappedLabel("Label20");
  auto* l = new QVBoxLayout(page);
  l->setSpacing(10);
  for (QLabel* label : {Label2, Label3, Label4}) l->addWidget(label);
  l->addStretch();
  l->addWidget(Label20);
  return page;
}

// The box is editable so that a drive missing from the list can be typed in. StorePage therefore
// reads the text and not the selected entry.
QWidget* TfrmConfigWizard::BuildDrivePage() {
  auto* page = new QWidget;
  cbDrive = Named<TmbTBXComboBox>("cbDrive");
  cbDrive->setEditable(true);
  auto* caption = Named<QLabel>("Label5");
  caption->setBuddy(cbDrive);
  auto* l = new QFormLayout(page);
  l->addRow(caption, cbDrive);
  l->addItem(new QSpacerItem(0, 8));
  l->addRow(WrappedLabel("Label9"));
  return page;
}

QWidget* TfrmConfigWizard::BuildCddbPage() {
  auto* page = new QWidget;
  CheckBox2 = Named<TmbTBXCheckBox>("CheckBox2");
  Edit1 = Named<TmbTBXEdit>("Edit1");
  Label6 = Named<QLabel>("Label6");
  Label6->setBuddy(Edit1);
  GroupBox1 = Named<TmbTBXGroupBox>("GroupBox1");
  CheckBox3 = Named<TmbTBXCheckBox>("CheckBox3");
  Edit3 = Named<TmbTBXEdit>("Edit3");
  Label7 = Named<QLabel>("Label7");
  Label7->setBuddy(Edit3);
  Edit4 = Named<TmbTBXEdit>("Edit4");
  Edit4->setMaxLength(5);
  // Digits only (Backspace and Enter keep working).
  Edit4->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit4));
  // The pattern above also matches an empty text. The filter notices when the focus leaves the
  // field and lets Edit4Exit fill in a 0.
  Edit4->installEventFilter(this);
  Label8 = Named<QLabel>("Label8");
  Label8->setBuddy(Edit4);
  auto* proxy = new QFormLayout(GroupBox1);
  proxy->addRow(CheckBox3);
  proxy->addRow(Label7, Edit3);
  proxy->addRow(Label8, Edit4);
  auto* server = new QFormLayout;
  server->addRow(CheckBox2);
  server->addRow(Label6, Edit1);
  auto* l = new QVBoxLayout(page);
  l->addLayout(server);
  l->addWidget(GroupBox1);
  l->addStretch();
  return page;
}

// Only builds the controls; their values come from LoadTemplatePage each time the page is shown.
// The limits set here are 0 to 7 levels and 1 to 5 columns.
QWidget* TfrmConfigWizard::BuildTemplatePage() {
  auto* page = new QWidget;
  GroupBox2 = Named<TmbTBXGroupBox>("GroupBox2");
  CheckBox4 = Named<TmbTBXCheckBox>("CheckBox4");
  SpinEdit1 = Named<TmbTBXSpinEdit>("SpinEdit1");
  SpinEdit1->SetMinValue(0);
  SpinEdit1->SetMaxValue(7);
  SpinEdit2 = Named<TmbTBXSpinEdit>("SpinEdit2");
  SpinEdit2->SetMinValue(1);
  SpinEdit2->SetMaxValue(5);
  CheckBox5 = Named<TmbTBXCheckBox>("CheckBox5");
  CheckBox6 = Named<TmbTBXCheckBox>("CheckBox6");
  CheckBox7 = Named<TmbTBXCheckBox>("CheckBox7");
  CheckBox8 = Named<TmbTBXCheckBox>("CheckBox8");
  mbTBXCheckBox1 = Named<TmbTBXCheckBox>("mbTBXCheckBox1");
  mbTBXCheckBox2 = Named<TmbTBXCheckBox>("mbTBXCheckBox2");
  auto* levels = Named<QLabel>("Label10");
  levels->setBuddy(SpinEdit1);
  auto* columns = Named<QLabel>("Label11");
  columns->setBuddy(SpinEdit2);
  auto* g = new QGridLayout(GroupBox2);
  g->addWidget(CheckBox4, 0, 0, 1, 2);
  g->addWidget(levels, 1, 0);
  g->addWidget(SpinEdit1, 1, 1, Qt::AlignLeft);
  g->addWidget(columns, 2, 0);
  g->addWidget(SpinEdit2, 2, 1, Qt::AlignLeft);
  g->addWidget(CheckBox5, 3, 0, 1, 2);
  g->addWidget(Named<QLabel>("Label12"), 4, 0, Qt::AlignTop);
  auto* drawOn = new QGridLayout;
  drawOn->addWidget(CheckBox6, 0, 0);
  drawOn->addWidget(CheckBox7, 1, 0);
  drawOn->addWidget(CheckBox8, 2, 0);
  drawOn->addWidget(mbTBXCheckBox1, 0, 1);
  drawOn->addWidget(mbTBXCheckBox2, 1, 1);
  g->addLayout(drawOn, 4, 1);
  g->setColumnStretch(1, 1);
  Label14 = WrappedLabel("Label14");
  // Stays hidden unless LoadTemplatePage finds a template it cannot read.
  Label14->setVisible(false);
  auto* l = new QVBoxLayout(page);
  l->addWidget(GroupBox2);
  l->addWidget(Label14);
  l->addStretch();
  return page;
}

QWidget* TfrmConfigWizard::BuildFinishedPage() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->setSpacing(10);
  l->addWidget(WrappedLabel("Label21"));
  l->addWidget(WrappedLabel("Label22"));
  l->addStretch();
  return page;
}

// Does nothing until AdaptIntroduction has been called, which leaves the registered welcome in
// Label2. Afterwards it swaps the eight-letter name in IDS_0 for the program's title. The 8 is the
// length of that name, so the two must change together; a translation without the name is shown
// unchanged.
void TfrmConfigWizard::ShowIntroduction() {
  if (!FAdapted) return;
  QString title = T(IDS_0);
  const int at = title.indexOf(QStringLiteral("Veltrane"));
  if (at >= 0) title.replace(at, 8, ApplicationTitle());
  Label2->setText(title);
}

// The flag has to be set first, because ShowIntroduction returns at once without it. The line
// about a first run is hidden, as the adapted welcome replaces it.
void TfrmConfigWizard::AdaptIntroduction() {
  FAdapted = true;
  Label3->setVisible(false);
  ShowIntroduction();
}

int TfrmConfigWizard::CurrentPage() const { return PageControl1->currentIndex(); }

// Out-of-range numbers are pulled back to the nearest page: Back on page 0 asks for -1, gets 0,
// finds it is the current page and stops before anything is stored or loaded.
void TfrmConfigWizard::ShowPage(int page) {
  page = std::clamp(page, 0, kPageCount - 1);
  if (page == CurrentPage()) return;
  // Must come before the switch, since CurrentPage() names the new page afterwards and the old one
  // would go unstored.
  StorePage(CurrentPage());
  PageControl1->setCurrentIndex(page);
  PageControl1Change();
}

// Brings everything around the pages in line with the current one. Page 1 of five is counted as
// 2/5. Next is the default button until the last page disables it; then Enter goes to Finish.
// Finish itself is never disabled, so the wizard can be ended from each page.
void TfrmConfigWizard::PageControl1Change() {
  const int page = CurrentPage();
  LoadPage(page);
  Label1->setText(T(IDS_1 + page));
  Label25->setText(T(IDS_6).arg(page + 1).arg(kPageCount));
  BackBtn->setEnabled(page > 0);
  NextBtn->setEnabled(page < kPageCount - 1);
  NextBtn->setDefault(NextBtn->isEnabled());
  FinishBtn->setDefault(!NextBtn->isEnabled());
}

// Runs each time a page is shown, also on the way back, so the controls start from the stored
// values and not from what they last held. The first and last pages have nothing to load.
void TfrmConfigWizard::LoadPage(int page) {
  TKeyValues& values = FSettings.Values();
  switch (page) {
    case kDrivePage: {
      // The last optical drive is proposed, and stored at once.
      cbDrive->clear();
      // An unset function counts as a list without drives; calling it would throw.
      cbDrive->addItems(ListDrives ? ListDrives() : QStringList());
      // With three drives this selects index 2. With none the box stays empty, and StorePage then
      // keeps the stored drive.
      if (cbDrive->count() > 0) cbDrive->setCurrentIndex(cbDrive->count() - 1);
      StorePage(kDrivePage);
      break;
    }
    case kCddbPage:
      LoadSettingControls(this, kCddbControls,
                          [&values](const QString& n) { return values.TypedValue(n); });
      // Called directly because toggled fires only on a change: if loading leaves both boxes as
      // they were, the fields would not be enabled or disabled to match.
      CheckBox2Click();
      break;
    case kTemplatePage:
      LoadTemplatePage();
      break;
    default:
      break;
  }
}

// Takes the page number from the caller, and also serves LoadPage, which stores the proposed drive
// through it. The pages without settings fall through to default.
void TfrmConfigWizard::StorePage(int page) {
  TKeyValues& values = FSettings.Values();
  switch (page) {
    case kDrivePage: {
      // Without a drive to name, the stored one stays.
      const QString drive = cbDrive->currentText().trimmed();
      if (!drive.isEmpty()) settings::Set<settings::CDDrive>(values, drive);
      break;
    }
    case kCddbPage: {
      StoreSettingControls(this, kCddbStoredControls,
                           [&values](const QString& n) { return values.TypedValue(n); },
                           [&values](const QString& n, const QVariant& v) { return values.SetTypedValue(n, v); });
      // Server and port are stored whether or not their fields are enabled, so switching CDDB or
      // the proxy off does not lose them.
      const QString server = Edit1->text().trimmed();
      if (!server.isEmpty()) settings::Set<settings::Server>(values, server);
      const QString port = Edit4->text().trimmed();
      if (!port.isEmpty()) values.SetTypedValue(names::kProxyPort, port);
      break;
    }
    case kTemplatePage:
      StoreTemplatePage();
      break;
    default:
      break;
  }
}

// Fills the page from the default template and decides whether it may be written back. A missing
// file is no obstacle: the page shows the values of a new design, and storing creates the file.
void TfrmConfigWizard::LoadTemplatePage() {
  // The template is read into a design of its own; a template that cannot be read is never
  // written over (it may be the user's own design of a newer version).
  FLabel = std::make_unique<TCDLabel>();
  const QString file = DefaultTemplateFile();
  FTemplateWritable = true;
  // exists() follows links and is false for one whose target is gone. The second test sends such a
  // link to ReadRegularFile too, instead of taking it for a missing template.
  if (QFileInfo(file).exists() || QFileInfo(file).isSymLink()) {
    QByteArray bytes;
    switch (qfile::ReadRegularFile(file, kMaxTemplateBytes, &bytes)) {
      case qfile::ReadStatus::Ok:
        try {
          FLabel->LoadFromStream(bytes, false);
        } catch (const std::exception&) {
          FTemplateWritable = false;
        }
        break;
      // The file may vanish between the test above and the read; that counts as having no
      // template, so writing stays allowed.
      case qfile::ReadStatus::Missing:
        break;
      // Every other outcome means that something is there but was not read, so the page is locked
      // against overwriting it.
      default:
        FTemplateWritable = false;
        break;
    }
    // A load that threw may have filled the design halfway. A new one makes the disabled controls
    // show default values instead of a mixture.
    if (!FTemplateWritable) FLabel = std::make_unique<TCDLabel>();
  }
  CheckBox4->setChecked(FLabel->FOnlyFolders);
  SpinEdit1->SetValue(FLabel->FMaxLevels);
  SpinEdit2->SetValue(FLabel->FColumns);
  CheckBox5->setChecked(FLabel->FColumnSeparators);
  TmbTBXCheckBox* const boxes[] = {CheckBox6, CheckBox7, CheckBox8, mbTBXCheckBox1, mbTBXCheckBox2};
  // The boxes pair with kDrawOnSides by position, CheckBox6 with siFront up to mbTBXCheckBox2 with
  // siBooklet. StoreTemplatePage repeats the same order; change all three places together. GetSide
  // must return a side for each of the five.
  for (int i = 0; i < 5; ++i) boxes[i]->setChecked(FLabel->GetSide(kDrawOnSides[i])->FDrawList);
  GroupBox2->setEnabled(FTemplateWritable);
  Label14->setVisible(!FTemplateWritable);
}

// Writes the page into the design that LoadTemplatePage read, then saves that design whole, so the
// template is not rebuilt from these few controls alone.
void TfrmConfigWizard::StoreTemplatePage() {
  if (!FLabel) return;
  // Moving the design out empties FLabel, so a second store without a new load stops at the test
  // above. The design is freed on return, on the locked path as well.
  std::unique_ptr<TCDLabel> label = std::move(FLabel);
  if (!FTemplateWritable) return;
  label->SetOnlyFolders(CheckBox4->isChecked());
  label->SetMaxLevels(SpinEdit1->Value());
  label->SetColumns(SpinEdit2->Value());
  label->SetColumnSeparators(CheckBox5->isChecked());
  TmbTBXCheckBox* const boxes[] = {CheckBox6, CheckBox7, CheckBox8, mbTBXCheckBox1, mbTBXCheckBox2};
  for (int i = 0; i < 5; ++i) label->GetSide(kDrawOnSides[i])->SetDrawList(boxes[i]->isChecked());
  // A failed write leaves the earlier file as it was; the wizard goes on without a word.
  try {
    // The bytes are made before the folder or the file is touched, so a design that fails to save
    // leaves the disk as it was.
    const QByteArray bytes = label->SaveToBytes(false);
    QDir().mkpath(GetTemplatesFolder());
    qfile::WriteFileAtomically(DefaultTemplateFile(), bytes);
  } catch (const std::exception&) {
  }
}

void TfrmConfigWizard::BackBtnClick() { ShowPage(CurrentPage() - 1); }
void TfrmConfigWizard::NextBtnClick() { ShowPage(CurrentPage() + 1); }

// Finish does not pass through ShowPage, so the current page has to be stored here. Pages that
// were never opened are not stored and keep their earlier settings. The done mark is set only on
// this path.
void TfrmConfigWizard::FinishBtnClick() {
  StorePage(CurrentPage());
  settings::Set<settings::ConfigWizard>(FSettings.Values(), true);
  accept();
}

// The proxy fields need both boxes ticked. With CDDB off and the proxy box still ticked, proxy is
// false and all the fields are disabled, yet the tick remains and takes effect again when CDDB is
// switched on.
void TfrmConfigWizard::CheckBox2Click() {
  const bool enabled = CheckBox2->isChecked();
  const bool proxy = enabled && CheckBox3->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Label6, CheckBox3}) w->setEnabled(enabled);
  for (QWidget* w : std::initializer_list<QWidget*>{Edit3, Label7, Edit4, Label8}) w->setEnabled(proxy);
}

// Replaces a blank port with 0 when the field loses the focus; digits already there are left
// alone.
void TfrmConfigWizard::Edit4Exit() {
  if (Edit4->text().trimmed().isEmpty()) Edit4->setText(QStringLiteral("0"));
}

bool TfrmConfigWizard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit4 && event->type() == QEvent::FocusOut) Edit4Exit();
  // The event is passed on and not swallowed, so the field still does its own work on losing the
  // focus.
  return QDialog::eventFilter(watched, event);
}

void TfrmConfigWizard::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Wrapped texts in the current language may need more height than the first size gave.
  layout()->activate();
  const int needed = layout()->totalHeightForWidth(width());
  // The window only grows: at a width that needs 420 and a height of 380 it becomes 420 high,
  // while a taller window keeps its size.
  if (needed > height()) resize(width(), needed);
}


// The order matters: ApplyFormTexts puts the registered welcome back into Label2, so
// ShowIntroduction has to follow it to restore the adapted one. Label1 has no registered caption
// and gets the title of the current page again. The counter is left alone, as its pattern is the
// same in both languages.
void TfrmConfigWizard::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    ApplyFormTexts(this);
    ShowIntroduction();
    Label1->setText(T(IDS_1 + CurrentPage()));
  }
  QDialog::changeEvent(event);
}

// The introduction is adapted before the window runs, so the first view is already right. True
// means Finish was pressed; false does not mean that nothing was stored, since each page left on
// the way has been.
bool RunConfigWizard(bool adapted, TRegistryCenter& settings, QWidget* parent) {
  TfrmConfigWizard wizard(settings, parent);
  if (adapted) wizard.AdaptIntroduction();
  return RunModal(wizard) == QDialog::Accepted;
}
