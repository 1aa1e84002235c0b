/*
 * Shows the user a modal window about one failure and records in the passed TExceptionRecord
 * whether and how the report is to be sent; nothing is transmitted here. ExceptionNotify drives
 * it: it filters ignored routines and overlapping reports, calls ShowErrorWindow, and turns the
 * answer or a failure into WebSendMode and DialogType. The window works on its own copy of the
 * record, and StoreInto carries the choices back after the dialog is accepted. The address and
 * notes live in file-level variables, so they outlast the window, preset the next one and feed
 * StepsToReproduceField.
 */
#include "services/frm_error_window.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>
#include <stdexcept>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "platform/lang/lang.h"

namespace {

const QString kForm = QString::fromLatin1(TfrmErrorWindow::kForm);
// Kept for this run of the program only. StoreInto fills both after an accepted window; a declined
// one leaves them as they were.
QString gEmail;
QString gNotes;
// True while ExceptionNotify has its window up. The modal window handles events, so a second
// failure can arrive before the first call has returned.
bool gWindowOpen = false;
bool gFailWindows = false;

// The static local makes the registration run once, at first use. Both the constructor and
// FormText call this first, so a text can be fetched even when no window was ever created.
void RegisterTexts() {
  static const bool registered = [] {
    lang::RegisterCaptions(
        kForm,
        {{"Label1",
          "Unfortunately, our application has encountered a problem. We are sorry for the inconvenience.",
          "Nažalost, u programu je došlo do problema. Izvinjavamo se zbog neprijatnosti."},
         {"Label3", "Please send us a report about this problem.",
          "Molimo vas da nam pošaljete izveštaj o ovom problemu."},
         {"Label4",
          "We have created an error report that you can choose to submit over your Internet "
          "connection. If you decide so, this information will be:",
          "Napravili smo izveštaj o grešci koji možete poslati preko internet veze. Ako to "
          "odlučite, ovi podaci će biti:"},
         {"Label5",
          "• submitted to the bug reporting system on our web server over an encrypted connection;\n"
          "• treated as strictly confidential;\n"
          "• used solely for finding and fixing this problem;\n"
          "• limited to the information shown in this window.",
          "• poslati sistemu za prijavu grešaka na našem veb serveru preko šifrovane veze;\n"
          "• smatrani strogo poverljivim;\n"
          "• korišćeni isključivo za pronalaženje i ispravljanje ovog problema;\n"
          "• ograničeni na podatke prikazane u ovom prozoru."},
         {"Label6", "Steps to reproduce or any additional notes (optional):",
          "Koraci koji dovode do problema ili druge napomene (nije obavezno):"},
         {"Label7", "Your Email address:", "Vaša adresa e-pošte:"},
         {"CheckBox1", "I want to submit this error anonymously", "Želim da pošaljem izveštaj anonimno"},
         {"Label8",
          "You must either enter your Email address or click on the checkbox above to enable sending.",
          "Unesite adresu e-pošte ili označite polje iznad da biste omogućili slanje."},
         {"CheckBox2", "Attach an application screenshot", "Priloži snimak ekrana programa"},
         {"Label9", "Copy to clipboard for manual sending", "Kopiraj u ostavu za ručno slanje"},
         {"Button1", "Don't Send", "Ne šalji"},
         {"Button2", "Send Error Report", "Pošalji izveštaj"}});
    // IDS_3 and IDS_7 contain %s, which whoever fetches them must fill in. The texts from IDS_6 on
    // begin in lower case because they follow the colon of IDS_3: with status 500 the result reads
    // "The error report could not be sent: the server answered with status 500."
    lang::RegisterTexts(kForm, {{TfrmErrorWindow::IDS_0, "Error", "Greška"},
                                {TfrmErrorWindow::IDS_1, "<Unknown>", "<Nepoznato>"},
                                {TfrmErrorWindow::IDS_2, "&Details", "&Detalji"},
                                {TfrmErrorWindow::IDS_3, "The error report could not be sent: %s",
                                 "Izveštaj o grešci nije poslat: %s"},
                                {TfrmErrorWindow::IDS_4,
                                 "The program ended unexpectedly the last time it ran.",
                                 "Program se prošli put neočekivano zatvorio."},
                                {TfrmErrorWindow::IDS_5,
                                 "The program has encountered a problem, and the error report window "
                                 "could not be shown. Do you want to send the error report?",
                                 "U programu je došlo do problema, a prozor izveštaja o grešci nije "
                                 "mogao da se prikaže. Da li želite da pošaljete izveštaj o grešci?"},
                                {TfrmErrorWindow::IDS_6,
                                 "the report could not be prepared (the temporary folder may be full "
                                 "or not writable).",
                                 "izveštaj nije mogao da se pripremi (privremena fascikla je možda puna "
                                 "ili nije dozvoljen upis u nju)."},
                                {TfrmErrorWindow::IDS_7, "the server answered with status %s.",
                                 "server je odgovorio statusom %s."},
                                {TfrmErrorWindow::IDS_8, "the server (or the proxy server) could not be reached.",
                                 "server (ili proksi server) nije dostupan."},
                                {TfrmErrorWindow::IDS_9, "the server did not answer in time.",
                                 "server nije odgovorio na vreme."},
                                {TfrmErrorWindow::IDS_10, "the transfer over the network failed.",
                                 "prenos preko mreže nije uspeo."}});
    return true;
  }();
  (void)registered;
}

QLabel* WrappedLabel(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setWordWrap(true);
  return l;
}

}  // namespace

QString TfrmErrorWindow::FormText(int id) {
  RegisterTexts();
  return lang::Text(kForm, id);
}

bool IsValidEmail(const QString& text) {
  const qsizetype at = text.indexOf(QLatin1Char('@'));
  if (at < 1) return false;
  if (!text.mid(at).contains(QLatin1Char('.'))) return false;
  return !text.endsWith(QLatin1Char('.'));
}

QString RememberedEmail() { return gEmail; }
QString RememberedNotes() { return gNotes; }
void ForgetRememberedForTesting() {
  gEmail.clear();
  gNotes.clear();
}

QPair<QString, QString> StepsToReproduceField() {
  return {QStringLiteral("steps_to_reproduce"), gEmail + QLatin1Char('\r') + gNotes};
}

TfrmErrorWindow::TfrmErrorWindow(const TExceptionRecord& record, QWidget* parent)
    : QDialog(parent), FRecord(record) {
  // The texts must be registered before the title is looked up below and before ApplyFormTexts
  // runs. The object names given to the controls are the same keys the captions are registered
  // under, so renaming one means changing both.
  RegisterTexts();
  setObjectName(kForm);
  // The window system adds the program's name after the title ("Error — Quillora").
  setWindowTitle(QApplication::applicationDisplayName().isEmpty()
                     ? QStringLiteral("Quillora ") + lang::Text(kForm, IDS_0)
                     : lang::Text(kForm, IDS_0));

  Label1 = WrappedLabel("Label1", this);
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  Label2 = WrappedLabel("Label2", this);
  Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Label3 = WrappedLabel("Label3", this);
  Label3->setFont(bold);
  Label4 = WrappedLabel("Label4", this);
  Label5 = WrappedLabel("Label5", this);
  Label6 = WrappedLabel("Label6", this);
  Memo1 = new TmbTBXMemo(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setFixedHeight(72);
  Label7 = WrappedLabel("Label7", this);
  Edit1 = new TmbTBXEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  // The field's caption stays on one line beside it.
  Label7->setWordWrap(false);
  Label7->setBuddy(Edit1);
  CheckBox1 = new TmbTBXCheckBox(this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  Label8 = WrappedLabel("Label8", this);
  CheckBox2 = new TmbTBXCheckBox(this);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  Button3 = new TmbTBXButton(this);
  Button3->setObjectName(QStringLiteral("Button3"));
  Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new TmbTBXButton(this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setDefault(true);
  // Sending starts out locked; Edit1Change decides when it opens.
  Button2->setEnabled(false);

  Panel1 = new TmbTBXPanel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Memo2 = new TmbTBXMemo(Panel1);
  Memo2->setObjectName(QStringLiteral("Memo2"));
  Memo2->setReadOnly(true);
  Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
  Label9 = new QLabel(Panel1);
  Label9->setObjectName(QStringLiteral("Label9"));
  Label9->setCursor(Qt::PointingHandCursor);
  // A link in the theme's link colour, which reads on the theme's window colour.
  Label9->setForegroundRole(QPalette::Link);
  QFont underlined = Label9->font();
  underlined.setUnderline(true);
  Label9->setFont(underlined);
  // A QLabel has no clicked signal, so the click is picked up in eventFilter.
  Label9->installEventFilter(this);
  auto* details = new QVBoxLayout(Panel1);
  details->setContentsMargins(0, 0, 0, 0);
  details->addWidget(Memo2, 1);
  details->addWidget(Label9);
  // With this height and the fixed width of the window, showing the details changes only the
  // window's height, and a long report scrolls inside Memo2.
  Panel1->setFixedHeight(180);

  auto* email = new QHBoxLayout;
  email->addWidget(Label7);
  email->addWidget(Edit1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button3);
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  for (QWidget* w : std::initializer_list<QWidget*>{Label1, Label2, Label3, Label4, Label5, Label6, Memo1})
    layout->addWidget(w);
  layout->addLayout(email);
  layout->addWidget(CheckBox1);
  layout->addWidget(Label8);
  layout->addWidget(CheckBox2);
  layout->addLayout(buttons);
  layout->addWidget(Panel1);
  setFixedWidth(541);

  ApplyFormTexts(this);
  Button3->setText(lang::Text(kForm, IDS_2) + QStringLiteral(" >>"));
  // The remembered values go in before the signals are connected, so no handler runs while the
  // window is half filled. The explicit Edit1Change call below then sets the state of Button2
  // once, enabling it at once when a valid address was remembered.
  Edit1->setText(gEmail);
  Memo1->setPlainText(gNotes);
  // A message may contain characters such as "<b>"; without the plain format QLabel could take it
  // for rich text and hide part of it.
  Label2->setTextFormat(Qt::PlainText);
  Label2->setText(FRecord.HasException ? FRecord.Message : lang::Text(kForm, IDS_1));
  Memo2->setPlainText(FRecord.ReportText);
  Panel1->hide();
  Edit1Change();

  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { ToggleDetails(); });
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
}

// Done while the members still exist. The child controls are deleted later, by the QWidget base
// destructor, when a handler using this class would find it already destroyed.
TfrmErrorWindow::~TfrmErrorWindow() { DisconnectChildren(this); }

void TfrmErrorWindow::showEvent(QShowEvent* event) {
  // The size is fitted on the first show only, when all texts are in place; a later show keeps the
  // size the window has.
  if (!FShownOnce) {
    FShownOnce = true;
    adjustSize();
  }
  QDialog::showEvent(event);
}

bool TfrmErrorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label9 && event->type() == QEvent::MouseButtonRelease) {
    Label9Click();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// isVisible also requires the window itself to be on screen, so this is false before the window is
// shown, even if the panel was already switched on.
bool TfrmErrorWindow::DetailsShown() const { return Panel1->isVisible(); }

void TfrmErrorWindow::ToggleDetails() {
  // Taken before the resize, because adjustSize keeps the top left corner and would move the
  // centre. If the window grows by 200 pixels, moving the centre back shifts its top up by 100.
  const QPoint centre = geometry().center();
  // isHidden reads the panel's own state, so toggling also works while the window is not yet on
  // screen.
  if (!Panel1->isHidden()) {
    Button3->setText(lang::Text(kForm, IDS_2) + QStringLiteral(" >>"));
    Panel1->hide();
  } else {
    Button3->setText(lang::Text(kForm, IDS_2) + QStringLiteral(" <<"));
    Panel1->show();
  }
  adjustSize();
  if (isVisible()) {
    QRect g = geometry();
    g.moveCenter(centre);
    setGeometry(g);
  }
}

void TfrmErrorWindow::Edit1Change() {
  // Runs on each change of the address and of the checkbox, so Button2 is enabled exactly when the
  // report is anonymous or the address passes IsValidEmail.
  Button2->setEnabled(CheckBox1->isChecked() || IsValidEmail(Edit1->text()));
}

void TfrmErrorWindow::CheckBox1Click() {
  // The address is only disabled, not cleared, so unchecking the box brings it back; StoreInto
  // ignores it while the box is checked.
  Edit1->setEnabled(!CheckBox1->isChecked());
  Edit1Change();
}

// Takes the whole report from Memo2, whatever is selected there. The notes typed in Memo1 are not
// part of it.
void TfrmErrorWindow::Label9Click() { QGuiApplication::clipboard()->setText(Memo2->toPlainText()); }

void TfrmErrorWindow::StoreInto(TExceptionRecord& record) const {
  // Only the screenshot bit changes and other options survive: 0x03 becomes 0x13 with the box
  // checked, and 0x13 becomes 0x03 without it.
  if (CheckBox2->isChecked())
    record.SendOptions |= kAttachScreenshot;
  else
    record.SendOptions &= ~kAttachScreenshot;
  record.ReproduceText = Memo1->toPlainText();
  // The address is not written to the record; it reaches the report through StepsToReproduceField.
  // An anonymous report also erases an address remembered earlier.
  gEmail = CheckBox1->isChecked() ? QString() : Edit1->text();
  gNotes = Memo1->toPlainText();
}

bool ShowErrorWindow(TExceptionRecord& record, QWidget* parent) {
  if (gFailWindows) throw std::runtime_error("the error window cannot be created");
  TfrmErrorWindow window(record, parent);
  // Any way of closing other than accept leaves the record and the remembered values untouched.
  if (RunModal(window) != QDialog::Accepted) return false;
  window.StoreInto(record);
  return true;
}

QWidget* ProgramMainWindow() {
  // With several visible main windows the first in Qt's list is taken, and that order is not
  // defined.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

void FailErrorWindowsForTesting(bool fail) { gFailWindows = fail; }

bool ExceptionNotify(TExceptionRecord& record, const QStringList& ignored) {
  // Reset first, so a record used before carries no old decision through the early returns below.
  record.WebSendMode = 0;
  record.DialogType = 0;
  // Only the innermost routine counts, and its name must match exactly. The empty check comes
  // first because first() must not be called on an empty list.
  if (!record.CallStack.isEmpty() && ignored.contains(record.CallStack.first())) return true;
  if (gWindowOpen) return true;  // one report at a time
  gWindowOpen = true;
  try {
    // Over the program's main window, so that it opens where the user is working.
    const bool send = ShowErrorWindow(record, ProgramMainWindow());
    if (send) record.WebSendMode = 6;
  } catch (...) {
    // An exception of any type stops here, so reporting a failure does not raise another one.
    // DialogType 3 tells this case from a consent given in the window, which has the same
    // WebSendMode but DialogType 0.
    record.WebSendMode = 6;
    record.DialogType = 3;
  }
  // Reached after success and failure alike, since the catch swallows everything; a flag left set
  // would pass over all later reports. The false below also covers a user who declined, so the
  // caller must read WebSendMode to know whether to send.
  gWindowOpen = false;
  return false;
}
