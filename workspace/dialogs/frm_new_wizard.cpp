/*
 * Asks for the answers of a new label in four pages and hands them back as a TNewWizardData
 * record. A page change runs StorePage on the page shown, which checks its input and writes it to
 * FData, and then SetPage, which fills the next page from FData; a failed check stops the change.
 * Storing the first page also replaces FTemplate, the design that decides which boxes of the title
 * and background pages are enabled, so that has to happen before those pages are loaded.
 * RunNewWizard owns the form for one modal run and copies FData back to its caller.
 */
#include "workspace/dialogs/frm_new_wizard.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>

#include "controls/font_dialog.h"
#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/plain_text.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/document/cd_label.h"
#include "core/objects/cd_image.h"
#include "platform/base/file_io.h"
#include "platform/canvas/color.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/imaging/dib_graphic.h"
#include "platform/lang/lang.h"
#include "workspace/dialogs/new_wizard_build.h"
#include "workspace/document/doc_command_hooks.h"
#include "workspace/editors/editor_widgets.h"

namespace {

// Serves in two places: the texts are registered and looked up under it, and the dialog carries it
// as its object name. The caption keys below repeat the object names given in BuildControls, so
// renaming a control means changing both.
const QString kForm = QStringLiteral("frmNewWizard");
constexpr int kHelpContext = 1540;
// Templates are small designs read on the spot: anything larger is refused.
constexpr qint64 kMaxTemplateBytes = qint64{8} << 20;

// Keys of the texts registered below. The page captions need consecutive numbers in page order
// because UpdateHeader adds the page index to IDS_PageFirst: page 2 gives 12, "Background".
enum : int {
  IDS_LoadFile = 1, IDS_LoadImage = 2, IDS_PathTooLong = 3, IDS_TemplateTooLarge = 4,
  IDS_OpenTitle = 5, IDS_FilterTemplates = 6, IDS_FilterAll = 7,
  IDS_PageFirst = 10,  // the page captions, 10..13
};

// The function-local static runs the registration on the first call alone; a second wizard in the
// same process finds it already initialised and registers nothing again.
void RegisterNewWizardTexts() {
  static const bool done = [] {
    lang::RegisterCaptions(kForm, {
        {"frmNewWizard", "New Label Wizard", "Čarobnjak za novu nalepnicu"},
        {"Label2", "Template file name:", "Datoteka šablona:"},
        {"Edit2.Hint", "Template file name", "Naziv datoteke šablona"},
        {"SpeedButton1.Hint", "Browse", "Pretraži"},
        {"CheckBox5", "Read drive", "Pročitaj disk"},
        {"CheckBox6", "Replace title (for audio CDs)", "Zameni naslov (za audio CD)"},
        {"Label3", "Title text:", "Tekst naslova:"},
        {"Edit1.Hint", "Title text", "Tekst naslova"},
        {"SpeedButton2.Hint", "Font", "Izbor slova"},
        {"SpeedButton2", "Font...", "Slova..."},
        {"Label4", "Place on:", "Postavi na:"},
        {"CheckBox1", "Front", "Prednja"},
        {"CheckBox2", "Inside", "Unutrašnja"},
        {"CheckBox3", "Spines", "Hrbati"},
        {"CheckBox4", "Disk", "Disk"},
        {"mbTBXCheckBox1", "DVD box", "DVD kutija"},
        {"mbTBXCheckBox2", "Booklet (first page)", "Knjižica (prva strana)"},
        {"mbTBXCheckBox10", "Business Card", "Vizitkarta"},
        {"mbTBXCheckBox12", "Sleeve", "Omot"},
        {"Label6", "Background image file name:", "Datoteka slike za pozadinu:"},
        {"mbTBXEdit1.Hint", "Background image file name", "Naziv datoteke slike za pozadinu"},
        {"SpeedButton3.Hint", "Browse", "Pretraži"},
        {"mbTBXCheckBox9", "Tiled", "Popločano"},
        {"Label7", "Place on:", "Postavi na:"},
        {"mbTBXCheckBox3", "Front", "Prednja"},
        {"mbTBXCheckBox4", "Inside", "Unutrašnja"},
        {"mbTBXCheckBox5", "Back", "Zadnja"},
        {"mbTBXCheckBox6", "Disk", "Disk"},
        {"mbTBXCheckBox7", "DVD box", "DVD kutija"},
        {"mbTBXCheckBox8", "Booklet", "Knjižica"},
        {"mbTBXCheckBox11", "Business", "Vizitkarta"},
        {"mbTBXCheckBox13", "Sleeve", "Omot"},
        {"CheckBox7", "Save immediately", "Odmah sačuvaj"},
        {"CheckBox8", "Print immediately", "Odmah odštampaj"},
        {"CancelBtn", "&Cancel", "&Otkaži"},
        {"BackBtn", "<  &Back", "<  &Nazad"},
        {"NextBtn", "&Next  >", "&Dalje  >"},
        {"FinishBtn", "&Finish", "&Završi"},
    });
    lang::RegisterTexts(kForm, {
        {IDS_LoadFile, "Error loading file \"%s\"", "Greška pri učitavanju datoteke \"%s\""},
        {IDS_LoadImage, "Error loading image \"%s\"", "Greška pri učitavanju slike \"%s\""},
        {IDS_TemplateTooLarge, "The template \"%s\" is larger than 8 MB.",
         "Šablon \"%s\" je veći od 8 MB."},
        {IDS_PathTooLong, "The file name \"%s\" is too long (at most 255 bytes).",
         "Naziv datoteke \"%s\" je predugačak (najviše 255 bajtova)."},
        {IDS_OpenTitle, "Open Veltrane file", "Otvori Veltrane datoteku"},
        {IDS_FilterTemplates, "Veltrane Template Files (*.vpz)", "Veltrane šabloni (*.vpz)"},
        {IDS_FilterAll, "All Files (*)", "Sve datoteke (*)"},
        {IDS_PageFirst + 0, "General", "Opšte"},
        {IDS_PageFirst + 1, "Title", "Naslov"},
        {IDS_PageFirst + 2, "Background", "Pozadina"},
        {IDS_PageFirst + 3, "Finish", "Završetak"},
    });
    return true;
  }();
  (void)done;
}

QString Txt(int id) { return lang::Text(kForm, id); }
// Puts arg in place of "%s" in the text. The inserted part is not searched again, so a path that
// itself contains "%s" comes out unchanged.
QString Fmt(int id, const QString& arg) { return Txt(id).replace(QStringLiteral("%s"), arg); }

// A path the record can hold whole; else the user is told and false.
bool FitsRecord(const QString& path, QWidget* parent) {
  // The limit counts encoded bytes, not characters, because the path is measured as the file
  // system sees it. Where names are encoded as UTF-8, 128 letters "č" make 256 bytes and exceed a
  // limit of 255, though the text looks far shorter.
  if (QFile::encodeName(path).size() <= TNewWizardData::kMaxPath) return true;
  dialogs::MessageDlg(Fmt(IDS_PathTooLong, path), dialogs::mtError, dialogs::mbOK, parent);
  return false;
}

// Goes from the record to a TFont and from there to the QFont that widgets and the font dialog
// take. A QFont has no colour, so that comes back separately; color may be null when the caller
// does not need it.
QFont FontOfRecord(const TFontRecord& rec, QColor* color) {
  TFont f;
  RecordToFont(rec, f);
  if (color) *color = canvas::ToQColor(f.Color);
  return DialogFontOf(f);
}

}  // namespace

// The order matters: the texts must be registered before they are applied, the controls must exist
// before they get texts, and SetPage comes last because it fills the first page and the header.
// FTemplate starts as an empty design, not as null, since LoadPage, LoadPreview and TemplateDesign
// dereference it without a test.
TfrmNewWizard::TfrmNewWizard(const TNewWizardData& data, QWidget* parent)
    : QDialog(parent), FData(data), FTemplate(std::make_unique<TCDLabel>()) {
  RegisterNewWizardTexts();
  setObjectName(kForm);
  setProperty(kHelpContextProperty, kHelpContext);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  BuildControls();
  ApplyFormTexts(this);
  ApplyFormHints(this);
  SetPage(0);
}

// The child widgets live longer than this class's own members: the QWidget base destroys them
// after FData and the rest are gone. A signal sent that late must not reach the lambdas of
// BuildControls, which capture this.
TfrmNewWizard::~TfrmNewWizard() { DisconnectChildren(this); }

void TfrmNewWizard::BuildControls() {
  // Sets the object name and returns the same pointer with its own type, so that a control is
  // created, named and assigned in one expression.
  const auto named = [](auto* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };
  const auto check = [&](QWidget* parent, const char* name) { return named(new TmbTBXCheckBox(parent), name); };
  auto* root = new QVBoxLayout(this);

  // Header: the page's name and its number.
  Panel1 = named(new TmbTBXPanel(this), "Panel1");
  auto* header = new QHBoxLayout(Panel1);
  Label1 = named(new QLabel(Panel1), "Label1");
  QFont bold = Label1->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  Label1->setFont(bold);
  Label5 = named(new QLabel(Panel1), "Label5");
  header->addWidget(Label1, 1);
  header->addWidget(Label5);
  root->addWidget(Panel1);

  PageControl1 = named(new QStackedWidget(this), "PageControl1");
  root->addWidget(PageControl1, 1);
  // The stack numbers its pages in the order of these calls, and LoadPage, StorePage and the
  // caption ids rely on those numbers: General 0, Title 1, Background 2, Finish 3. A page inserted
  // in between shifts them all.
  auto page = [&](const char* name) {
    auto* w = named(new QWidget(PageControl1), name);
    PageControl1->addWidget(w);
    return w;
  };
  const auto browse = [&](QWidget* parent, const char* name) {
    auto* b = named(new TmbTBXButton(parent), name);
    b->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    return b;
  };

  // General
  QWidget* general = page("TabSheet1");
  auto* g = new QGridLayout(general);
  Label2 = named(new QLabel(general), "Label2");
  Edit2 = named(new TmbTBXEdit(general), "Edit2");
  Edit2->setMinimumWidth(320);
  SpeedButton1 = browse(general, "SpeedButton1");
  CheckBox5 = check(general, "CheckBox5");
  CheckBox6 = check(general, "CheckBox6");
  g->addWidget(Label2, 0, 0, 1, 2);
  g->addWidget(Edit2, 1, 0);
  g->addWidget(SpeedButton1, 1, 1);
  g->addWidget(CheckBox5, 2, 0, 1, 2);
  g->addWidget(CheckBox6, 3, 0, 1, 2);
  g->setRowStretch(4, 1);
  // The replace option depends on reading the drive, so it is enabled and disabled along with that
  // box. Its check mark is left alone and is stored even while it is disabled.
  connect(CheckBox5, &QCheckBox::toggled, this, [this](bool on) { CheckBox6->setEnabled(on); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { ChooseTemplate(); });

  // Title
  QWidget* titlePage = page("TabSheet2");
  auto* t = new QGridLayout(titlePage);
  Label3 = named(new QLabel(titlePage), "Label3");
  Edit1 = named(new TmbTBXEdit(titlePage), "Edit1");
  Edit1->setMaxLength(TNewWizardData::kMaxTitle);
  SpeedButton2 = named(new TmbTBXButton(titlePage), "SpeedButton2");
  Panel2 = named(new TmbTBXPanel(titlePage), "Panel2");
  Panel2->setFrameShape(QFrame::StyledPanel);
  Panel2->setMinimumHeight(70);
  Label4 = named(new QLabel(titlePage), "Label4");
  CheckBox1 = check(titlePage, "CheckBox1");
  CheckBox2 = check(titlePage, "CheckBox2");
  CheckBox3 = check(titlePage, "CheckBox3");
  CheckBox4 = check(titlePage, "CheckBox4");
  mbTBXCheckBox1 = check(titlePage, "mbTBXCheckBox1");
  mbTBXCheckBox2 = check(titlePage, "mbTBXCheckBox2");
  mbTBXCheckBox10 = check(titlePage, "mbTBXCheckBox10");
  mbTBXCheckBox12 = check(titlePage, "mbTBXCheckBox12");
  t->addWidget(Label3, 0, 0, 1, 2);
  t->addWidget(Edit1, 1, 0);
  t->addWidget(SpeedButton2, 1, 1);
  t->addWidget(Panel2, 2, 0, 1, 2);
  t->addWidget(Label4, 3, 0, 1, 2);
  auto* titleBoxes = new QGridLayout;
  // Screen order only, filled down the columns of four: the box at position 5 lands in row 1,
  // column 1. It differs from the order of the record's flags, so it must not be used to index
  // TitleOn; TitleBoxes is the list for that.
  const QList<TmbTBXCheckBox*> tboxes = {CheckBox1, CheckBox2, CheckBox3, CheckBox4,
                                         mbTBXCheckBox1, mbTBXCheckBox2, mbTBXCheckBox10, mbTBXCheckBox12};
  for (int i = 0; i < tboxes.size(); ++i) titleBoxes->addWidget(tboxes[i], i % 4, i / 4);
  t->addLayout(titleBoxes, 4, 0, 1, 2);
  t->setRowStretch(5, 1);
  connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) { Panel2->SetCaption(text); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { ChooseFont(); });

  // Background
  QWidget* backPage = page("TabSheet3");
  auto* b = new QGridLayout(backPage);
  Label6 = named(new QLabel(backPage), "Label6");
  mbTBXEdit1 = named(new TmbTBXEdit(backPage), "mbTBXEdit1");
  SpeedButton3 = browse(backPage, "SpeedButton3");
  Image2 = named(new QLabel(backPage), "Image2");
  Image2->setFixedSize(160, 120);
  Image2->setFrameShape(QFrame::StyledPanel);
  Image2->setAlignment(Qt::AlignCenter);
  mbTBXCheckBox9 = check(backPage, "mbTBXCheckBox9");
  Label7 = named(new QLabel(backPage), "Label7");
  mbTBXCheckBox3 = check(backPage, "mbTBXCheckBox3");
  mbTBXCheckBox4 = check(backPage, "mbTBXCheckBox4");
  mbTBXCheckBox5 = check(backPage, "mbTBXCheckBox5");
  mbTBXCheckBox6 = check(backPage, "mbTBXCheckBox6");
  mbTBXCheckBox7 = check(backPage, "mbTBXCheckBox7");
  mbTBXCheckBox8 = check(backPage, "mbTBXCheckBox8");
  mbTBXCheckBox11 = check(backPage, "mbTBXCheckBox11");
  mbTBXCheckBox13 = check(backPage, "mbTBXCheckBox13");
  b->addWidget(Label6, 0, 0, 1, 3);
  b->addWidget(mbTBXEdit1, 1, 0, 1, 2);
  b->addWidget(SpeedButton3, 1, 2);
  b->addWidget(Image2, 2, 0, 3, 1, Qt::AlignTop);
  b->addWidget(mbTBXCheckBox9, 2, 1, 1, 2);
  b->addWidget(Label7, 3, 1, 1, 2);
  auto* backBoxes = new QGridLayout;
  // BackgroundBoxes returns the member pointers as they are now, so it can be called only after
  // all eight boxes above have been created; earlier it would hand null pointers to the layout.
  const QList<TmbTBXCheckBox*> bboxes = BackgroundBoxes();
  for (int i = 0; i < bboxes.size(); ++i) backBoxes->addWidget(bboxes[i], i % 4, i / 4);
  b->addLayout(backBoxes, 4, 1, 1, 2);
  b->setRowStretch(5, 1);
  b->setColumnStretch(1, 1);
  connect(SpeedButton3, &QPushButton::clicked, this, [this] { ChoosePicture(); });

  // Finish
  QWidget* finish = page("TabSheet4");
  auto* f = new QVBoxLayout(finish);
  CheckBox7 = check(finish, "CheckBox7");
  CheckBox8 = check(finish, "CheckBox8");
  f->addWidget(CheckBox7);
  f->addWidget(CheckBox8);
  f->addStretch(1);

  auto* buttons = new QHBoxLayout;
  CancelBtn = named(new TmbTBXButton(this), "CancelBtn");
  BackBtn = named(new TmbTBXButton(this), "BackBtn");
  NextBtn = named(new TmbTBXButton(this), "NextBtn");
  FinishBtn = named(new TmbTBXButton(this), "FinishBtn");
  buttons->addWidget(CancelBtn);
  buttons->addStretch(1);
  buttons->addWidget(BackBtn);
  buttons->addWidget(NextBtn);
  buttons->addWidget(FinishBtn);
  root->addLayout(buttons);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(BackBtn, &QPushButton::clicked, this, [this] { GoBack(); });
  connect(NextBtn, &QPushButton::clicked, this, [this] { GoNext(); });
  connect(FinishBtn, &QPushButton::clicked, this, [this] { Finish(); });
}

// The position in this list is the index into TitleOn and the part number given to
// wizard::UsesTitlePart. LoadPage and StorePage both walk it, so moving an entry would silently
// assign a stored answer to another part.
QList<TmbTBXCheckBox*> TfrmNewWizard::TitleBoxes() const {
  // In the order of the record's title flags: front, inside, DVD box, booklet, spines, disc,
  // business card, sleeve.
  return {CheckBox1, CheckBox2, mbTBXCheckBox1, mbTBXCheckBox2, CheckBox3, CheckBox4, mbTBXCheckBox10, mbTBXCheckBox12};
}

QList<TmbTBXCheckBox*> TfrmNewWizard::BackgroundBoxes() const {
  // In the order of the record's background flags: front, inside, back, disc, DVD box,
  // booklet, business card, sleeve.
  return {mbTBXCheckBox3, mbTBXCheckBox4, mbTBXCheckBox5, mbTBXCheckBox6,
          mbTBXCheckBox7, mbTBXCheckBox8, mbTBXCheckBox11, mbTBXCheckBox13};
}

int TfrmNewWizard::PageIndex() const { return PageControl1->currentIndex(); }

// Shows the page first and then works with PageIndex() instead of the argument, so that an index
// outside 0..3 fills the page that clamping really selected. It stores nothing: the caller must
// have run StorePage on the old page, or its input is lost.
void TfrmNewWizard::SetPage(int index) {
  PageControl1->setCurrentIndex(std::clamp(index, 0, kPageCount - 1));
  LoadPage(PageIndex());
  UpdateHeader();
}

// Derives the header and the button states from the current page alone, which is why a language
// change can simply call it again. Page index 1 shows "Title" and "2/4". Finish stays enabled on
// each page; answers on pages not visited then remain as the caller passed them.
void TfrmNewWizard::UpdateHeader() {
  const int i = PageIndex();
  Label1->setText(Txt(IDS_PageFirst + i));
  Label5->setText(QStringLiteral("%1/%2").arg(i + 1).arg(kPageCount));
  BackBtn->setEnabled(i > 0);
  NextBtn->setEnabled(i < kPageCount - 1);
  // Enter follows the default button: Next as long as there is a next page, Finish on the last
  // one.
  NextBtn->setDefault(NextBtn->isEnabled());
  FinishBtn->setDefault(!NextBtn->isEnabled());
}

// Overwrites the controls of one page with the stored answers. Page 0 has to be stored before
// pages 1 and 2 are loaded, because the enabled state of their boxes is asked from FTemplate.
void TfrmNewWizard::LoadPage(int index) {
  switch (index) {
    case 0:
      Edit2->setText(FData.Template);
      CheckBox5->setChecked(FData.ReadDrive);
      CheckBox6->setChecked(FData.ReplaceTitle);
      // Set here as well as in the toggled handler, because setChecked sends no signal when the
      // box already has that state.
      CheckBox6->setEnabled(CheckBox5->isChecked());
      break;
    case 1: {
      Edit1->setText(FData.Title);
      Panel2->SetCaption(FData.Title);
      const QList<TmbTBXCheckBox*> boxes = TitleBoxes();
      // A box for a part the template does not use is disabled but keeps its check mark, and
      // StorePage saves that mark. The answer therefore survives a visit with one template and
      // applies again after another is chosen.
      for (int i = 0; i < boxes.size(); ++i) {
        boxes[i]->setChecked(FData.TitleOn[i]);
        boxes[i]->setEnabled(wizard::UsesTitlePart(*FTemplate, i));
      }
      // The working copy starts from the record each time the page is shown. This is also the
      // first value FTitleFont gets, so UpdatePreviewFont and ChooseFont depend on this page
      // having been loaded.
      FTitleFont = FData.TitleFont;
      UpdatePreviewFont();
      break;
    }
    case 2: {
      mbTBXEdit1->setText(FData.Background);
      mbTBXCheckBox9->setChecked(FData.Tiled);
      const QList<TmbTBXCheckBox*> boxes = BackgroundBoxes();
      for (int i = 0; i < boxes.size(); ++i) {
        boxes[i]->setChecked(FData.BackgroundOn[i]);
        boxes[i]->setEnabled(wizard::UsesBackgroundPart(*FTemplate, i));
      }
      // A stored picture that has since disappeared just leaves the preview empty here. The
      // message comes from StorePage when the user tries to leave the page with that name still in
      // the field.
      if (!FData.Background.isEmpty() && QFileInfo(FData.Background).isFile())
        LoadPreview(FData.Background);
      else
        LoadPreview(QString());
      break;
    }
    case 3:
      CheckBox7->setChecked(FData.SaveNow);
      CheckBox8->setChecked(FData.PrintNow);
      break;
    default: break;
  }
}

// Checks come before the first write to FData, so a false result leaves the answers of the page as
// they were. The user has been told the reason by then, and callers need only stay on the page.
bool TfrmNewWizard::StorePage(int index) {
  switch (index) {
    case 0: {
      const QString path = Edit2->text();
      if (!FitsRecord(path, this)) return false;
      // The template is read into a separate design, so a failed read leaves the one in use
      // untouched. With an empty path the fresh design itself becomes the template, which drops
      // the parts of a template chosen earlier.
      auto design = std::make_unique<TCDLabel>();
      if (!path.isEmpty()) {
        QByteArray bytes;
        const qfile::ReadStatus read = qfile::ReadRegularFile(path, kMaxTemplateBytes, &bytes);
        // Size gets its own message; a missing file, a read error and content that does not parse
        // all end in the general load error below.
        if (read == qfile::ReadStatus::TooLarge) {
          dialogs::MessageDlg(Fmt(IDS_TemplateTooLarge, path), dialogs::mtError, dialogs::mbOK, this);
          return false;
        }
        bool ok = read == qfile::ReadStatus::Ok;
        if (ok) {
          try {
            // Malformed content is reported by an exception. It is turned into a plain failure
            // here so that the message box appears after the handler has finished.
            design->LoadFromStream(bytes, false);
          } catch (const std::exception&) {
            ok = false;
          }
        }
        if (!ok) {
          dialogs::MessageDlg(Fmt(IDS_LoadFile, path), dialogs::mtError, dialogs::mbOK, this);
          return false;
        }
      }
      FTemplate = std::move(design);
      FData.Template = path;
      FData.ReadDrive = CheckBox5->isChecked();
      FData.ReplaceTitle = CheckBox6->isChecked();
      return true;
    }
    case 1: {
      // The edit field already limits typing to this length; the cut repeats the limit where the
      // record is filled, and a shorter title passes whole.
      FData.Title = Edit1->text().left(TNewWizardData::kMaxTitle);
      const QList<TmbTBXCheckBox*> boxes = TitleBoxes();
      for (int i = 0; i < boxes.size(); ++i) FData.TitleOn[i] = boxes[i]->isChecked();
      FData.TitleFont = FTitleFont;
      return true;
    }
    case 2: {
      const QString path = mbTBXEdit1->text();
      if (!FitsRecord(path, this)) return false;
      // Loading the preview doubles as the validity check: a name is accepted when the picture can
      // be decoded now. An empty name is valid and means no background picture, so it skips the
      // check.
      if (!path.isEmpty() && !LoadPreview(path)) {
        dialogs::MessageDlg(Fmt(IDS_LoadImage, path), dialogs::mtError, dialogs::mbOK, this);
        return false;
      }
      FData.Background = path;
      FData.Tiled = mbTBXCheckBox9->isChecked();
      const QList<TmbTBXCheckBox*> boxes = BackgroundBoxes();
      for (int i = 0; i < boxes.size(); ++i) FData.BackgroundOn[i] = boxes[i]->isChecked();
      return true;
    }
    case 3:
      FData.SaveNow = CheckBox7->isChecked();
      FData.PrintNow = CheckBox8->isChecked();
      return true;
    default: return true;
  }
}

// Going back stores the page just like going forward, so a template or picture that cannot be read
// blocks Back too. On the first page it returns before anything is stored.
bool TfrmNewWizard::GoBack() {
  const int i = PageIndex();
  if (i == 0 || !StorePage(i)) return false;
  SetPage(i - 1);
  return true;
}

// The last page is ruled out before StorePage runs, so a call there changes nothing; its answers
// are stored by Finish.
bool TfrmNewWizard::GoNext() {
  const int i = PageIndex();
  if (i >= kPageCount - 1 || !StorePage(i)) return false;
  SetPage(i + 1);
  return true;
}

// Storing the current page is enough, because the pages visited before it were stored when they
// were left. The dialog stays open when the check fails.
bool TfrmNewWizard::Finish() {
  if (!StorePage(PageIndex())) return false;
  accept();
  return true;
}

// Shows FTitleFont, not the record, so that a choice not yet stored is visible. The colour travels
// in the palette, which is changed as a copy and must be set back to take effect.
void TfrmNewWizard::UpdatePreviewFont() {
  QColor color;
  Panel2->setFont(FontOfRecord(FTitleFont, &color));
  QPalette p = Panel2->palette();
  p.setColor(QPalette::WindowText, color);
  Panel2->setPalette(p);
}

// The old preview is dropped before anything is read, so each failing path leaves both FPreview
// and the label empty instead of showing the previous picture under a new name.
bool TfrmNewWizard::LoadPreview(const QString& fileName) {
  FPreview = QImage();
  Image2->clear();
  if (fileName.isEmpty()) return false;
  try {
    // Decodes through the same picture class a design uses. The object is local to the block; what
    // remains is the scaled copy in FPreview.
    TCDImage picture(FTemplate->GetSide(siFront));
    picture.LoadFromFile(fileName);
    if (!picture.Graphic()) return false;
    // Four pixels less than the label each way leave room for its frame. In the 160 by 120 label
    // that is 156 by 116, so a picture of 600 by 300 becomes 156 by 78.
    FPreview = picture.Graphic()->Image().scaled(Image2->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation);
  } catch (const std::exception&) {
    return false;
  }
  Image2->setPixmap(QPixmap::fromImage(FPreview));
  return true;
}

// Puts a name into the edit field and goes no further; the file is read when the page is left.
// Browsing starts in the folder of the name already entered, or in the templates folder when the
// field is empty. An empty result means the user cancelled and keeps the old name.
void TfrmNewWizard::ChooseTemplate() {
  dialogs::FileChoice c;
  c.caption = Txt(IDS_OpenTitle);
  c.filters = {Txt(IDS_FilterTemplates), Txt(IDS_FilterAll)};
  c.defaultSuffix = QStringLiteral("vpz");
  c.fileName = Edit2->text();
  c.folder = Edit2->text().isEmpty() ? GetTemplatesFolder() : QFileInfo(Edit2->text()).absolutePath();
  const QString name = dialogs::Chooser().OpenFile(this, c);
  if (!name.isEmpty()) Edit2->setText(name);
}

// Works on FTitleFont, so a font chosen here reaches FData only when StorePage runs for the title
// page. Cancelling the font dialog returns before anything changes.
void TfrmNewWizard::ChooseFont() {
  QColor color;
  editors::TFontChoice start;
  start.Font = FontOfRecord(FTitleFont, &color);
  start.Color = FTitleFont.Color;
  const std::optional<editors::TFontChoice> chosen = editors::ChooseFont(start, this);
  if (!chosen) return;
  // The present font is rebuilt from the record and passed along with the chosen one, and the
  // colour is added separately because the QFont cannot carry it.
  TFont f;
  RecordToFont(FTitleFont, f);
  f = DesignFontOf(chosen->Font, f);
  f.Color = chosen->Color;
  FontToRecord(f, FTitleFont);
  UpdatePreviewFont();
}

// The picture dialog comes from a hook; while none is installed the button does nothing. The
// chosen name stays in the field even when its preview fails, and StorePage then refuses to leave
// the page with it.
void TfrmNewWizard::ChoosePicture() {
  const TDocCommandHooks& hooks = DocCommandHooks();
  if (!hooks.ChoosePictureFile) return;
  const QString name = hooks.ChoosePictureFile(this);
  if (name.isEmpty()) return;
  mbTBXEdit1->setText(name);
  LoadPreview(name);  // a picture that does not read leaves the preview empty
}


// The page captions and the page number are put together at run time and belong to no fixed
// control text, so UpdateHeader has to follow the form texts. The pages are not reloaded, which
// keeps input that has not been stored yet.
void TfrmNewWizard::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    ApplyFormTexts(this);
    ApplyFormHints(this);
    UpdateHeader();
  }
  QDialog::changeEvent(event);
}

// The answers are copied while the form still exists, since Data() refers to its member. After
// Cancel the page that was open is not among them, as only leaving a page or Finish stores it.
bool RunNewWizard(TNewWizardData& data, QWidget* parent) {
  TfrmNewWizard form(data, parent);
  const bool ok = RunModal(form) == QDialog::Accepted;
  data = form.Data();
  return ok;
}
