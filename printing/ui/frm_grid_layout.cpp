/*
 * Two modal dialogs whose results are plain values: one turns a few numbers into a grid of labels
 * in a layout, the other asks what to do when sizes disagree. Each is run by a free function that
 * builds the form on the stack, runs it and reads the controls while they still exist. The grid
 * form works on the caller's layout by reference but writes to it only after OK, through Input()
 * and BuildGrid(). The texts must be registered before a form or a field message looks them up, so
 * each user of them registers first. Number fields share one event filter, which the print
 * dialog's fields use as well.
 */
#include "printing/ui/frm_grid_layout.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QList>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/document/cd_label.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "printing/print_layout.h"

namespace {

// The same string names the form object and keys its text tables, so the registration and the form
// have to use this constant alike.
const QString kGridForm = QStringLiteral("frmGridLayout");
const QString kSizeForm = QStringLiteral("frmCorrectSize");

// The static initialiser runs the registration once, on the first call; later calls cost nothing.
// Both constructors and the field message can therefore call it without caring which of them comes
// first.
void RegisterGridTexts() {
  static const bool registered = [] {
    lang::RegisterCaptions(
        kGridForm,
        {{"frmGridLayout", "Create grid layout", "Pravljenje mrežnog rasporeda"},
         {"Label4", "This tool calculates label positions based on number, size and distances.",
          "Ovaj alat računa položaje nalepnica na osnovu broja, veličine i razmaka."},
         {"Label1", "Label type", "Vrsta nalepnice"},
         {"Label2", "Rows", "Redova"},
         {"Label3", "Columns", "Kolona"},
         {"GroupBox2", "Distance from the page edge", "Udaljenost od ivice stranice"},
         {"Label5", "Left", "Levo"},
         {"Label6", "Top", "Gore"},
         {"GroupBox1", "Label size", "Veličina nalepnice"},
         {"Label9", "Width", "Širina"},
         {"Label10", "Height", "Visina"},
         {"GroupBox3", "Distance from each other", "Međusobna udaljenost"},
         {"Label11", "Horizontal", "Vodoravno"},
         {"Label12", "Vertical", "Uspravno"},
         {"OKB", "&Ok", "&U redu"},
         {"CancelB", "&Cancel", "&Otkaži"}});
    // The numbers are looked up by arithmetic and must keep their places: the type list asks for
    // 100 + i, so entry 5 is text 105, "Disk". Texts 0 and 1 are the two captions of the width
    // field.
    lang::RegisterTexts(kGridForm,
                        {{0, "Width", "Širina"},
                         {1, "Diameter", "Prečnik"},
                         {100, "Front (or any rectangular)", "Prednja (ili bilo koja pravougaona)"},
                         {101, "Inside", "Unutrašnja"},
                         {102, "Back", "Zadnja"},
                         {103, "DVD box", "DVD kutija"},
                         {104, "Booklet", "Knjižica"},
                         {105, "Disk", "Disk"},
                         {106, "Business Card", "Vizitkarta"},
                         {110, "Distance from left edge", "Udaljenost od leve ivice"},
                         {111, "Distance from top edge", "Udaljenost od gornje ivice"},
                         {112, "Horizontal distance", "Vodoravni razmak"},
                         {113, "Vertical distance", "Uspravni razmak"},
                         {120, "\"%1\" is not a valid number.", "\"%1\" nije ispravan broj."}});
    lang::RegisterCaptions(
        kSizeForm,
        {{"frmCorrectSize", "Label sizes", "Veličine nalepnica"},
         {"RadioGroup2", "Action", "Radnja"},
         {"RadioButton1", "Print anyway", "Ipak štampaj"},
         {"Label2",
          "Printout will be scaled so it matches output layout. Depending on difference, quality "
          "can be reduced.",
          "Otisak će biti srazmerno promenjen da odgovara rasporedu. Zavisno od razlike, kvalitet "
          "može biti slabiji."},
         {"RadioButton2", "Resize label in design", "Promeni veličinu nalepnice u dizajnu"},
         {"Label3", "It will be necessary to correct your design after this.",
          "Posle ovoga biće potrebno da ispravite dizajn."},
         {"RadioButton3", "Resize label in layout", "Promeni veličinu nalepnice u rasporedu"},
         {"Label4",
          "Recommended only for printouts on plain paper. If you are printing to premade paper, "
          "please DO NOT choose this option.",
          "Preporučuje se samo za štampu na običnom papiru. Ako štampate na gotove nalepnice, "
          "NEMOJTE birati ovu mogućnost."},
         {"Button1", "&Ok", "&U redu"},
         {"Button2", "&Cancel", "&Otkaži"}});
    lang::RegisterTexts(
        kSizeForm,
        {{0,
          "WARNING:\nLayout and design sizes do not match (%1).\nPlease, choose action to be "
          "performed.",
          "UPOZORENJE:\nVeličine u rasporedu i u dizajnu se ne slažu (%1).\nIzaberite radnju."},
         {1, "Scale and print anyway", "Srazmerno promeni i ipak štampaj"},
         {2, "Change size of the label in the design and edit  label after that",
          "Promeni veličinu nalepnice u dizajnu i posle toga uredi nalepnicu"},
         {3, "Change size of the label in the layout", "Promeni veličinu nalepnice u rasporedu"}});
    return true;
  }();
  (void)registered;
}

QString GridText(int id) { return lang::Text(kGridForm, id); }

// The typing and leaving rules of the number fields.
class TNumberFieldFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returning true swallows the event, returning false lets the edit handle it as usual. Key
  // presses are judged against the text they would change; a lost focus is only used to tidy the
  // text and is passed on in each case.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return false;
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString text = key->text();
      // Keys without a character (arrows, Tab, shortcuts) and Backspace, Escape pass.
      if (text.size() != 1 || !text[0].isPrint() || (key->modifiers() & Qt::ControlModifier))
        return false;
      // The separator comes from the default locale at each key press, so a change of the locale
      // takes effect without a new filter.
      const QChar sep = QLocale().decimalPoint().at(0);
      // A typed '.' stands for the separator where the locale writes another one.
      QChar ch = text[0];
      if (ch == u'.' && sep != u'.') ch = sep;
      // Typing replaces the selection, so the character is judged against what remains. With
      // "12.50" and "2.5" selected, rest is "10" and the cursor is 1; judged against the full
      // text, a new separator would meet the one about to be replaced.
      QString rest = edit->text();
      if (edit->hasSelectedText()) rest.remove(edit->selectionStart(), edit->selectedText().size());
      const int cursor = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      if (!printdlg::NumberCharAccepted(rest, cursor, ch, sep)) return true;
      // The edit would insert the original '.', so the exchanged character is inserted here and
      // the key is swallowed. insert() replaces the selection itself, which matches the text just
      // checked.
      if (ch != text[0]) {
        edit->insert(QString(ch));
        return true;
      }
      return false;
    }
    // A valid or empty text is rewritten whatever took the focus away; the reason matters only for
    // the message about a text that is no number.
    if (event->type() == QEvent::FocusOut) {
      const QString t = edit->text().trimmed();
      double v = 0;
      if (t.isEmpty()) {
        edit->setText(printdlg::FormatNumber(0));
      } else if (printdlg::ParseNumber(t, &v)) {
        edit->setText(printdlg::FormatNumber(v));
      } else if (ReportsLeaving(static_cast<QFocusEvent*>(event)->reason())) {
        // A text that is no number stays for the user to mend, and is told once the focus
        // has moved on (not while the focus changes). A window that closed meanwhile
        // tells nothing.
        QTimer::singleShot(0, edit, [edit] { ReportNoNumber(edit); });
      }
    }
    return false;
  }

 private:
  // The user left the field (a window that loses the activation or a menu that opens is no
  // leaving).
  static bool ReportsLeaving(Qt::FocusReason reason) {
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
           reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason ||
           reason == Qt::OtherFocusReason;
  }
  // This runs from the event loop after the focus change, so the state is read afresh: the text
  // may have been mended, or the field hidden or disabled, in the meantime. The timer has the edit
  // as its context, so a deleted edit is not called at all.
  static void ReportNoNumber(QLineEdit* edit) {
    // One flag serves all number fields. While a message is up, a report queued by another field
    // returns at once, so messages do not pile up on each other.
    static bool reporting = false;
    double v = 0;
    const QString t = edit->text().trimmed();
    if (reporting || t.isEmpty() || printdlg::ParseNumber(t, &v) || !edit->isVisible() ||
        !edit->isEnabled())
      return;
    reporting = true;
    RegisterGridTexts();  // the print dialog's fields report with the grid tool's text
    // The text is cut before it is escaped. In the other order the cut could fall inside an entity
    // such as "&lt;" and show a broken piece of it.
    QString shown = t.size() > 40 ? t.left(40) + QStringLiteral("...") : t;
    // The field's text is shown as it stands, never as markup.
    if (Qt::mightBeRichText(shown)) shown = shown.toHtmlEscaped();
    dialogs::ShowError(GridText(120).arg(shown), edit->window());
    reporting = false;
  }
};

// A text that is no number counts as 0 here without a message, so the callers need no error path
// of their own.
double FieldValue(const TmbTBXEdit* edit) {
  double v = 0;
  return printdlg::ParseNumber(edit->text(), &v) ? v : 0.0;
}

}  // namespace

// The filter is a child of the edit and is freed with it. Call this once for an edit: a second
// call would add a second filter, and both would see each key.
void MakeNumberField(TmbTBXEdit* edit) {
  auto* filter = new TNumberFieldFilter(edit);
  edit->installEventFilter(filter);
}

// ---- grid tool ------------------------------------------------------------------------------

TfrmGridLayout::TfrmGridLayout(TPrintLayout& layout, const TCDLabel* label, QWidget* parent)
    : QDialog(parent), FLayout(layout), FLabel(label) {
  // Has to come before the first GridText call below, which fills the type list.
  RegisterGridTexts();
  setObjectName(kGridForm);
  auto* root = new QVBoxLayout(this);
  // Hands the widget back, so that a label can be created, named and placed in one expression. The
  // names tie the controls to the registered captions.
  const auto named = [](QWidget* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };
  auto* intro = new QLabel(this);
  named(intro, "Label4");
  intro->setWordWrap(true);
  root->addWidget(intro);

  auto* top = new QGridLayout();
  top->addWidget(named(new QLabel(this), "Label1"), 0, 0);
  ComboBox1 = new TmbTBXComboBox(this);
  named(ComboBox1, "ComboBox1");
  for (int i = 0; i < 7; ++i) ComboBox1->addItem(GridText(100 + i));
  top->addWidget(ComboBox1, 0, 1, 1, 3);
  top->addWidget(named(new QLabel(this), "Label2"), 1, 0);
  SpinRows = new TmbTBXSpinEdit(this);
  named(SpinRows, "SpinRows");
  SpinRows->SetMinValue(1);
  SpinRows->SetMaxValue(99);
  SpinRows->SetValue(1);
  top->addWidget(SpinRows, 1, 1);
  top->addWidget(named(new QLabel(this), "Label3"), 1, 2);
  SpinColumns = new TmbTBXSpinEdit(this);
  named(SpinColumns, "SpinColumns");
  SpinColumns->SetMinValue(1);
  SpinColumns->SetMaxValue(99);
  SpinColumns->SetValue(1);
  top->addWidget(SpinColumns, 1, 3);
  root->addLayout(top);

  // The captions of each column of the three groups, made equally wide below so that the
  // groups' fields line up.
  QList<QLabel*> leftCaptions, rightCaptions;
  // Builds one box with two captioned fields. The edits come in as references to the member
  // pointers, which are null until the call fills them; lab1 and lab2 are passed only where a
  // caption is needed later.
  const auto group = [&](const char* name, const char* l1, TmbTBXEdit*& e1, const char* n1,
                         const char* l2, TmbTBXEdit*& e2, const char* n2, QLabel** lab1,
                         QLabel** lab2) {
    auto* g = new TmbTBXGroupBox(this);
    named(g, name);
    auto* gl = new QGridLayout(g);
    auto* a = new QLabel(g);
    named(a, l1);
    e1 = new TmbTBXEdit(g);
    named(e1, n1);
    auto* b = new QLabel(g);
    named(b, l2);
    e2 = new TmbTBXEdit(g);
    named(e2, n2);
    for (TmbTBXEdit* e : {e1, e2}) {
      // The zero is set before the filter is attached, so a field starts with a text that parses.
      e->setText(printdlg::FormatNumber(0));
      MakeNumberField(e);
    }
    gl->addWidget(a, 0, 0);
    gl->addWidget(e1, 0, 1);
    gl->addWidget(b, 0, 2);
    gl->addWidget(e2, 0, 3);
    gl->setColumnStretch(1, 1);
    gl->setColumnStretch(3, 1);
    leftCaptions << a;
    rightCaptions << b;
    if (lab1) *lab1 = a;
    if (lab2) *lab2 = b;
    root->addWidget(g);
  };
  group("GroupBox2", "Label5", EdgeLeft, "EdgeLeft", "Label6", EdgeTop, "EdgeTop", nullptr, nullptr);
  // Only this group keeps its captions: for a disc the first one changes its text and the second
  // one is hidden.
  group("GroupBox1", "Label9", LabWidth, "LabWidth", "Label10", LabHeight, "LabHeight", &Label9,
        &Label10);
  group("GroupBox3", "Label11", DistHor, "DistHor", "Label12", DistVer, "DistVer", nullptr, nullptr);
  EdgeLeft->setToolTip(GridText(110));
  EdgeTop->setToolTip(GridText(111));
  DistHor->setToolTip(GridText(112));
  DistVer->setToolTip(GridText(113));

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  OKB = new TmbTBXButton(this);
  named(OKB, "OKB");
  OKB->setDefault(true);
  CancelB = new TmbTBXButton(this);
  named(CancelB, "CancelB");
  buttons->addWidget(OKB);
  buttons->addWidget(CancelB);
  root->addLayout(buttons);
  // OK only ends the dialog. The layout is changed afterwards by ShowGridLayoutDialog, so closing
  // the form in another way leaves it as it was.
  connect(OKB, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelB, &QPushButton::clicked, this, &QDialog::reject);
  // Connected after the list was filled: adding the first entry to an empty combo box makes it
  // current and would call the handler before the size fields exist.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  ApplyFormTexts(this);
  // Measured after ApplyFormTexts, since the labels have no captions before it. The widest caption
  // sets the width of its column: 40, 70 and 55 pixels give all three labels 70.
  for (const QList<QLabel*>& captions : {leftCaptions, rightCaptions}) {
    int width = 0;
    for (QLabel* c : captions) width = std::max(width, c->sizeHint().width());
    for (QLabel* c : captions) c->setMinimumWidth(width);
  }
}

// Runs before the base class frees the controls, so a late signal from one of them does not call
// into a form that is already partly gone.
TfrmGridLayout::~TfrmGridLayout() { DisconnectChildren(this); }

// The list has an order of its own, so its index must not be used as a side index;
// SelectKindOfSide maps the other way.
int TfrmGridLayout::SelectedSideIndex() const {
  return printdlg::GridEntrySideIndex(ComboBox1->currentIndex());
}

// Fits the size fields to the chosen type. Side 3 is the disc, which has a diameter only; its
// height field is hidden but still filled, because Input() reads it regardless.
void TfrmGridLayout::ComboBox1Change() {
  const int side = SelectedSideIndex();
  const bool disc = side == 3;
  Label9->setText(GridText(disc ? 1 : 0));
  Label10->setVisible(!disc);
  LabHeight->setVisible(!disc);
  QSizeF size;
  // Sides count from 0 and the design's kinds from 1, so side 3 asks for kind 4. The size comes in
  // inches and is converted to the layout's units below.
  if (FLabel) size = printdlg::DesignSizeInches(*FLabel, side + 1);
  LabWidth->setText(printdlg::FormatNumber(InchesToMeasUnit(size.width(), FLayout.FUnits)));
  LabHeight->setText(printdlg::FormatNumber(InchesToMeasUnit(size.height(), FLayout.FUnits)));
}

// Puts the grid stored in the layout back into the fields. Without a stored grid it changes
// nothing, and what ComboBox1Change filled in stays.
void TfrmGridLayout::LoadFromLayout() {
  if (!FLayout.FGridInfoPresent) return;
  {
    // Without the blocker the new index would run ComboBox1Change, so the captions are switched by
    // hand below. FGridID counts from 1: an ID of 4 stands for side 3, the disc.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->setCurrentIndex(SelectKindOfSide(FLayout.FGridID - 1));
  }
  const bool disc = SelectedSideIndex() == 3;
  Label9->setText(GridText(disc ? 1 : 0));
  Label10->setVisible(!disc);
  LabHeight->setVisible(!disc);
  SpinRows->SetValue(FLayout.FGridRows);
  SpinColumns->SetValue(FLayout.FGridColumns);
  // The stored numbers are shown as they stand, with no conversion, unlike the design's sizes in
  // ComboBox1Change, which start out in inches.
  EdgeLeft->setText(printdlg::FormatNumber(FLayout.FGridLeft));
  EdgeTop->setText(printdlg::FormatNumber(FLayout.FGridTop));
  LabWidth->setText(printdlg::FormatNumber(FLayout.FGridWidth));
  LabHeight->setText(printdlg::FormatNumber(FLayout.FGridHeight));
  DistHor->setText(printdlg::FormatNumber(FLayout.FGridDistH));
  DistVer->setText(printdlg::FormatNumber(FLayout.FGridDistV));
}

// Reads the fields on each call and keeps no copy, so it must run while the controls exist. A
// hidden height is passed on like a visible one.
printdlg::TGridInput TfrmGridLayout::Input() const {
  printdlg::TGridInput in;
  in.SideIndex = SelectedSideIndex();
  in.Rows = SpinRows->Value();
  in.Columns = SpinColumns->Value();
  in.Left = FieldValue(EdgeLeft);
  in.Top = FieldValue(EdgeTop);
  in.Width = FieldValue(LabWidth);
  in.Height = FieldValue(LabHeight);
  in.DistH = FieldValue(DistHor);
  in.DistV = FieldValue(DistVer);
  return in;
}

void TfrmGridLayout::BuildGrid() { printdlg::BuildGrid(FLayout, Input()); }

bool ShowGridLayoutDialog(TPrintLayout& layout, const TCDLabel* label, QWidget* parent) {
  TfrmGridLayout form(layout, label, parent);
  // The constructor selects the first type without running its handler, so the design's sizes are
  // filled in here. LoadFromLayout comes second because a stored grid has precedence over them.
  form.ComboBox1Change();
  form.LoadFromLayout();
  const int result = RunModal(form);
  if (result != QDialog::Accepted) return false;
  form.BuildGrid();
  return true;
}

// ---- size question -------------------------------------------------------------------------

TfrmCorrectSize::TfrmCorrectSize(const QString& kindName, QWidget* parent) : QDialog(parent) {
  // The constructor reads the question and the hints below, so the tables must be there first.
  RegisterGridTexts();
  setObjectName(kSizeForm);
  auto* root = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setText(lang::Text(kSizeForm, 0).arg(kindName));
  root->addWidget(Label1);
  auto* group = new TmbTBXGroupBox(this);
  group->setObjectName(QStringLiteral("RadioGroup2"));
  auto* gl = new QVBoxLayout(group);
  // Makes one choice with its explanation beneath it. The label numbers run one ahead of the
  // button numbers (RadioButton1 goes with Label2), because Label1 is the question itself; hint is
  // the number of the tool tip's text.
  const auto option = [&](TmbTBXRadioButton*& button, const char* name, const char* label,
                          int hint) {
    button = new TmbTBXRadioButton(group);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(lang::Text(kSizeForm, hint));
    auto* text = new QLabel(group);
    text->setObjectName(QString::fromLatin1(label));
    text->setWordWrap(true);
    text->setContentsMargins(20, 0, 0, 6);
    gl->addWidget(button);
    gl->addWidget(text);
  };
  option(RadioButton1, "RadioButton1", "Label2", 1);
  option(RadioButton2, "RadioButton2", "Label3", 2);
  option(RadioButton3, "RadioButton3", "Label4", 3);
  // One action is checked from the start, so Answer() finds a choice even if the user presses OK
  // at once.
  RadioButton1->setChecked(true);
  root->addWidget(group);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  auto* ok = new TmbTBXButton(this);
  ok->setObjectName(QStringLiteral("Button1"));
  ok->setDefault(true);
  auto* cancel = new TmbTBXButton(this);
  cancel->setObjectName(QStringLiteral("Button2"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  root->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  ApplyFormTexts(this);
  // Set again so that the question with the kind's name stands, whatever ApplyFormTexts did to the
  // label.
  Label1->setText(lang::Text(kSizeForm, 0).arg(kindName));
  setMinimumWidth(420);
}

// Takes the dialog result as well, since a button stays checked after Cancel. The third action
// needs no test: it is what remains when the first two are not checked.
int TfrmCorrectSize::Answer(int result) const {
  if (result != QDialog::Accepted) return -1;
  if (RadioButton1->isChecked()) return 0;
  if (RadioButton2->isChecked()) return 1;
  return 2;
}

int ShowCorrectSizeDialog(const QString& kindName, QWidget* parent) {
  TfrmCorrectSize form(kindName, parent);
  // The form is still alive after RunModal returns, so its buttons can be read for the answer.
  const int result = RunModal(form);
  return form.Answer(result);
}
