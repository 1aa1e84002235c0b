/*
 * Edits a text object on a copy: the rich text lives in FEdit, whose document Memo1 displays
 * directly, while the object's other properties wait in the toolbar controls and a few fields.
 * Fill loads everything from the object, the commands change only the copy, and WriteBack moves it
 * all back, for Apply at once and for OK after the dialog has closed. Character commands pass
 * through ApplyToSelection, which carries Memo1's selection over to FEdit or, without a selection,
 * changes the typing format. FLoading is raised while code sets the controls, so that their
 * signals are not taken for user input. The kind of text found in the constructor decides which
 * commands are visible and what Enter does.
 */
#include "workspace/editors/frm_text_edit.h"

#include <optional>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/action_rows.h"
#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/screen_area.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/contents/contents_list.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/custom_fields.h"
#include "core/objects/cd_text.h"
#include "core/objects/circled_text.h"
#include "core/objects/spine_text.h"
#include "core/settings/registry_center.h"
#include "core/document/doc_edit.h"
#include "platform/base/delphi_math.h"
#include "platform/canvas/color.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "platform/richtext/rich_format.h"
#include "platform/richtext/rich_text.h"
#include "workspace/document/doc_context.h"
#include "workspace/editors/editor_widgets.h"

namespace {

const QString kForm = QStringLiteral("frmTextEdit");
// Upper limit in points for typed sizes, for the font dialog and for the Larger and Smaller
// commands at the caret.
constexpr int kMaxFontSize = 1638;

// The editor's commands: name, text, key, second key, icon, tag, checkable; handler. The
// tag tells the style, alignment and vertical alignment commands apart.
const QList<TActionRow<TfrmTextEdit>>& TextEditActionRows() {
  // One handler serves several actions; the Tag property, filled from the row's tag, tells it
  // which one was triggered.
  const TActionHandler<TfrmTextEdit> kStyle = [](TfrmTextEdit& f, QAction* a) {
    f.ABoldExecute(a->property("Tag").toInt());
  };
  const TActionHandler<TfrmTextEdit> kAlign = [](TfrmTextEdit& f, QAction* a) {
    f.ALeftExecute(a->property("Tag").toInt());
  };
  const TActionHandler<TfrmTextEdit> kVertical = [](TfrmTextEdit& f, QAction* a) {
    f.AVTopExecute(a->property("Tag").toInt());
  };
  // The number after each name is the id of the action's text in RegisterTextEditTexts, so the two
  // lists must be changed together. ATransparent, AAutoSize and AStretch share one handler, which
  // tells them apart by object name instead of by tag.
  static const QList<TActionRow<TfrmTextEdit>> rows = {
      {{"AUndo", 100, nullptr, nullptr, "edit-undo", 0, false}, &TfrmTextEdit::AUndoExecute},
      {{"ARedo", 101, nullptr, nullptr, "edit-redo", 0, false}, &TfrmTextEdit::ARedoExecute},
      {{"AFontInc", 102, "Ctrl+]", nullptr, "format-font-size-more", 1, false}, [](TfrmTextEdit& f, QAction*) { f.AFontIncExecute(1); }},
      {{"AFontDec", 103, "Ctrl+[", nullptr, "format-font-size-less", 2, false}, [](TfrmTextEdit& f, QAction*) { f.AFontIncExecute(-1); }},
      {{"ABold", 104, "Ctrl+B", nullptr, "format-text-bold", 1, true}, kStyle},
      {{"AItalic", 105, "Ctrl+I", nullptr, "format-text-italic", 2, true}, kStyle},
      {{"AUnderline", 106, "Ctrl+U", nullptr, "format-text-underline", 3, true}, kStyle},
      {{"AChooseFont", 107, nullptr, nullptr, "preferences-desktop-font", 0, false}, &TfrmTextEdit::AChooseFontExecute},
      {{"ALeft", 108, "Ctrl+L", nullptr, "format-justify-left", 1, true}, kAlign},
      {{"ACenter", 109, "Ctrl+E", nullptr, "format-justify-center", 2, true}, kAlign},
      {{"ARight", 110, "Ctrl+R", nullptr, "format-justify-right", 3, true}, kAlign},
      {{"AJustified", 111, "Ctrl+J", nullptr, "format-justify-fill", 4, true}, kAlign},
      {{"ATransparent", 112, nullptr, nullptr, nullptr, 0, true}, &TfrmTextEdit::ATransparentExecute},
      {{"AAutoSize", 113, nullptr, nullptr, nullptr, 0, true}, &TfrmTextEdit::ATransparentExecute},
      {{"AStretch", 114, nullptr, nullptr, nullptr, 0, true}, &TfrmTextEdit::ATransparentExecute},
      {{"AVTop", 115, nullptr, nullptr, "align-vertical-top", 1, true}, kVertical},
      {{"AVCenter", 116, nullptr, nullptr, "align-vertical-center", 2, true}, kVertical},
      {{"AVBottom", 117, nullptr, nullptr, "align-vertical-bottom", 3, true}, kVertical},
      {{"AInsideOut", 118, nullptr, nullptr, "object-flip-vertical", 0, true}, &TfrmTextEdit::AInsideOutExecute},
      {{"AReadDrive", 119, nullptr, nullptr, "drive-optical", 0, false}, &TfrmTextEdit::AReadDriveExecute},
      {{"ACustomFields", 120, nullptr, nullptr, nullptr, 0, false}, &TfrmTextEdit::ACustomFieldsExecute},
  };
  return rows;
}

// Ids of the messages. The same form also registers its action texts under 100 to 120, so a new
// message needs an id outside that range.
enum { IDS_0 = 0, IDS_TooLarge = 1 };

// Safe to call repeatedly, as the static local registers on the first call only. EditTextObject
// relies on this when it has to show a message before a dialog exists.
void RegisterTextEditTexts() {
  static const bool done = [] {
    lang::RegisterTexts(kForm, {
        {IDS_0, "List is empty. Do you want to read it now?",
         "Spisak je prazan. Da li želite da ga sada učitate?"},
        {IDS_TooLarge,
         "This text cannot be shown or edited: it is too long for its font sizes, or it uses too many fonts.",
         "Ovaj tekst ne može da se prikaže ni uređuje: predugačak je za svoje veličine fonta ili koristi "
         "previše fontova."},
    });
    lang::RegisterTexts(kForm, {
        {100, "&Undo", "&Opozovi"},
        {101, "&Redo", "&Ponovi"},
        {102, "Larger", "Veće"},
        {103, "Smaller", "Manje"},
        {104, "Bold", "Podebljano"},
        {105, "Italic", "Kurziv"},
        {106, "Underline", "Podvučeno"},
        {107, "&Choose Font", "&Izaberi font"},
        {108, "Left", "Levo"},
        {109, "Center", "Centrirano"},
        {110, "Right", "Desno"},
        {111, "Justified", "Obostrano"},
        {112, "Transparent", "Providno"},
        {113, "&Auto Size", "&Automatska veličina"},
        {114, "Stretch", "Razvuci"},
        {115, "&Top", "&Gore"},
        {116, "&Center", "&Sredina"},
        {117, "&Bottom", "&Dole"},
        {118, "Inside Out", "Naopako"},
        {119, "Read Drive", "Učitaj disk"},
        {120, "Edit &Custom Fields", "Uredi &polja za spajanje"},
    });
    lang::RegisterCaptions(kForm, {
        {"frmTextEdit", "Edit Text", "Uređivanje teksta"},
        {"Button1", "&Ok", "&U redu"},
        {"Button2", "&Apply", "&Primeni"},
        {"Button3", "&Cancel", "&Otkaži"},
        {"lblAngle", "Angle", "Ugao"},
        {"lblFrame", "Frame", "Okvir"},
        {"btnColorButton.Hint", "Font Color", "Boja fonta"},
        {"btnBackColor.Hint", "Back Color", "Boja pozadine"},
        {"btnFrameColor.Hint", "Frame Color", "Boja okvira"},
        {"cmbFontName.Hint", "Fonts", "Fontovi"},
        {"cmbFontSize.Hint", "Sizes", "Veličine"},
        {"AInsideOut.Hint", "Text inside out", "Tekst naopako"},
        {"CustomFieldsPopup", "Merge Fields", "Polja za spajanje"},
    });
    return true;
  }();
  (void)done;
}

// GetAngle reads this form back by dropping the degree sign, so 90 becomes "90°" and then 90
// again.
QString AngleText(int angle) { return QString::number(angle) + QStringLiteral("°"); }

}  // namespace

// ---- free functions -------------------------------------------------------------------------------

namespace {
// Walks the list depth first, writing an entry before its sublist and a separator after each
// entry. The level serves both as the indent, two spaces per level, and as the limit on the
// recursion: entries at maxDepth or deeper are left out.
void AppendEntries(const core::TFileList& list, const QString& separator, bool indent, int level,
                   int maxDepth, QString& out) {
  if (level >= maxDepth) return;
  for (int i = 0; i < list.Count(); ++i) {
    if (indent) out += QString(2 * level, u' ');
    out += list.Strings(i);
    out += separator;
    if (const core::TFileList* sub = list.Objects(i))
      AppendEntries(*sub, separator, indent, level + 1, maxDepth, out);
  }
}
}  // namespace

// With an entry A that holds B, followed by C, a line break as separator and indenting on, the
// result is "A", "  B" and "C" on three lines. A maxDepth of 1 gives just "A" and "C", and 0 gives
// an empty string.
QString AppendListEntries(const core::TFileList& list, const QString& separator, bool indent,
                          int maxDepth) {
  QString out;
  AppendEntries(list, separator, indent, 0, maxDepth, out);
  // The recursion ends each entry with a separator, the last one too, so exactly one is surplus at
  // the end. An empty list has none to remove.
  if (out.endsWith(separator)) out.chop(separator.size());
  return out;
}

// Turns typed text into an angle: degree signs and outer spaces are dropped, so " 90° " is read as
// 90 before snapping. Text that is no whole number, a number too large for an int and a negative
// one give no value, and the caller then restores the last accepted angle.
std::optional<int> AcceptAngleText(const QString& text) {
  QString t = text;
  t.remove(QStringLiteral("°"));
  bool ok = false;
  const int v = t.trimmed().toInt(&ok);
  if (!ok || v < 0) return std::nullopt;
  return editors::SnapAngleTo90(v);
}

// ---- creation ---------------------------------------------------------------------------------------

TfrmTextEdit::TfrmTextEdit(TCDText& text, TDocContext* doc, QWidget* parent)
    : QDialog(parent), FText(&text), FDoc(doc), FEdit(std::make_unique<richtext::TRichText>()) {
  // The texts have to be registered before the actions and toolbars are built, since BuildToolbars
  // already looks captions up.
  RegisterTextEditTexts();
  setObjectName(kForm);
  // The kind comes from the object's actual class and is settled before anything that depends on
  // it: the help page here, the visible commands in Fill and the Enter key in eventFilter.
  if (dynamic_cast<TCDSpine*>(&text))
    FKind = tkSpine;
  else if (dynamic_cast<TCDCircledText*>(&text))
    FKind = tkCircled;
  // Each kind of text has its own help page.
  setProperty(kHelpContextProperty, HelpContextOfKind());

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(6, 6, 6, 6);
  v->setSpacing(4);
  // The actions must exist before the toolbars, which fetch them by name.
  BuildActions();
  BuildToolbars();
  v->addWidget(SpTBXToolbar1);
  v->addWidget(SpTBXToolbar2);
  Memo1 = new TmbTBXRichEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setAcceptRichText(false);  // pasted text arrives plain, in the typing format
  // Memo1 and FEdit work on one document, so positions in Memo1's cursor are valid in FEdit, and a
  // change made through either shows in both. The selections remain separate and are copied across
  // where needed.
  Memo1->setDocument(FEdit->Document());
  Memo1->installEventFilter(this);
  v->addWidget(Memo1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2 = new TmbTBXButton(this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button3 = new TmbTBXButton(this);
  Button3->setObjectName(QStringLiteral("Button3"));
  for (TmbTBXButton* b : {Button1, Button2, Button3}) {
    // With auto default off, a button does not become the default by gaining focus; Button1 stays
    // the default one throughout.
    b->setAutoDefault(false);
    b->setDefault(b == Button1);
    b->setMinimumWidth(80);
    buttons->addWidget(b);
  }
  v->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
  // Both signals are needed: the first covers a caret that moves without a selection, the second a
  // selection that changes.
  connect(Memo1, &QTextEdit::cursorPositionChanged, this, [this] { LoadSelectionAttributes(); });
  connect(Memo1, &QTextEdit::selectionChanged, this, [this] { LoadSelectionAttributes(); });

  ApplyFormTexts(this);
  ApplyFormHints(this, kForm);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  // The order counts: the window gets its size, then the controls their values, then the menu its
  // fields. Fill also selects the whole text, which the focus below relies on.
  FormCreate();
  Fill();
  BuildFieldsMenu();
  // Typing goes into the text from the start (it is all selected, so it replaces it).
  Memo1->setFocus(Qt::OtherFocusReason);
}

TfrmTextEdit::~TfrmTextEdit() {
  // Signals are cut first, so that swapping the document below cannot call back into a half
  // destroyed dialog. The swap itself is needed because the dialog's members, FEdit among them,
  // are destroyed before the base class deletes the child widgets.
  DisconnectChildren(this);
  // The editor shows the copy's document, which the copy owns: detach it first.
  if (Memo1) Memo1->setDocument(new QTextDocument(Memo1));
}

void TfrmTextEdit::BuildActions() {
  TActionOptions options;
  options.textForm = kForm;
  options.widgetShortcuts = true;
  FActions = CreateActions(this, this, TextEditActionRows(), options);
  // An action group is exclusive by default: checking one member unchecks the others. That is why
  // the alignment handlers and Fill only ever check an action and do not clear its neighbours.
  auto* alignGroup = new QActionGroup(this);
  auto* vertGroup = new QActionGroup(this);
  for (const char* n : {"ALeft", "ACenter", "ARight", "AJustified"}) alignGroup->addAction(Action(QString::fromLatin1(n)));
  for (const char* n : {"AVTop", "AVCenter", "AVBottom"}) vertGroup->addAction(Action(QString::fromLatin1(n)));
  Action(QStringLiteral("ACenter"))->setChecked(true);
  Action(QStringLiteral("AVCenter"))->setChecked(true);
}

QAction* TfrmTextEdit::Action(const QString& name) const { return actions::Find(FActions, name); }

void TfrmTextEdit::BuildToolbars() {
  SpTBXToolbar1 = new QToolBar(this);
  SpTBXToolbar1->setObjectName(QStringLiteral("SpTBXToolbar1"));
  SpTBXToolbar1->setIconSize(QSize(16, 16));
  SpTBXToolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  SpTBXToolbar2 = new QToolBar(this);
  SpTBXToolbar2->setObjectName(QStringLiteral("SpTBXToolbar2"));
  SpTBXToolbar2->setIconSize(QSize(16, 16));

  // First row: the object's properties.
  SpTBXToolbar1->addAction(Action(QStringLiteral("AChooseFont")));
  btnBackColor = new editors::TColorButton(SpTBXToolbar1);
  btnBackColor->setObjectName(QStringLiteral("btnBackColor"));
  btnBackColor->SetDefaultColor(0xFFFFFF);
  btnBackColor->setFlat(true);
  btnBackColor->setIcon(QIcon::fromTheme(QStringLiteral("color-fill")));
  if (btnBackColor->icon().isNull()) btnBackColor->setText(lang::Caption(kForm, QStringLiteral("btnBackColor.Hint")));
  btnBackColor->setMinimumWidth(btnBackColor->icon().isNull() ? 96 : 44);
  // The action returned by addWidget is kept, because a widget in a toolbar is hidden and shown
  // through its action, not through the widget itself. FAngleItems and FFrameItems are kept for
  // the same reason.
  FBackColorItem = SpTBXToolbar1->addWidget(btnBackColor);
  FPlainSeparators << SpTBXToolbar1->addSeparator();
  for (const char* n : {"AStretch", "AAutoSize", "ATransparent"})
    SpTBXToolbar1->addAction(Action(QString::fromLatin1(n)));
  FPlainSeparators << SpTBXToolbar1->addSeparator();
  auto* lblAngle = new QLabel(SpTBXToolbar1);
  lblAngle->setObjectName(QStringLiteral("lblAngle"));
  lblAngle->setContentsMargins(4, 0, 4, 0);
  cmbAngle = new TmbTBXComboBox(SpTBXToolbar1);
  cmbAngle->setObjectName(QStringLiteral("cmbAngle"));
  cmbAngle->setEditable(true);
  // Typed text is not added to the list as a new item. It takes effect when Enter reaches
  // eventFilter through the filter on the line edit.
  cmbAngle->setInsertPolicy(QComboBox::NoInsert);
  cmbAngle->addItems({QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"), QStringLiteral("-90°")});
  cmbAngle->setFixedWidth(70);
  cmbAngle->lineEdit()->installEventFilter(this);
  FAngleItems << SpTBXToolbar1->addWidget(lblAngle) << SpTBXToolbar1->addWidget(cmbAngle);
  // The activated signal comes from a user's choice in the list and not from setEditText, so code
  // that sets the text calls cmbAngleChange itself.
  connect(cmbAngle, &QComboBox::activated, this, [this](int) { cmbAngleChange(); });
  auto* sepFrame = SpTBXToolbar1->addSeparator();
  auto* lblFrame = new QLabel(SpTBXToolbar1);
  lblFrame->setObjectName(QStringLiteral("lblFrame"));
  lblFrame->setContentsMargins(4, 0, 4, 0);
  seFrameWidth = new TmbTBXSpinEdit(SpTBXToolbar1);
  seFrameWidth->setObjectName(QStringLiteral("seFrameWidth"));
  // The range bounds what WriteBack can hand to SetFrameWidth: from 0 up to the limit of the text
  // class.
  seFrameWidth->setRange(0, TCDText::kMaxFrameWidth);
  btnFrameColor = new editors::TColorButton(SpTBXToolbar1);
  btnFrameColor->setObjectName(QStringLiteral("btnFrameColor"));
  btnFrameColor->SetDefaultColor(0);
  btnFrameColor->setFlat(true);
  btnFrameColor->setIcon(QIcon::fromTheme(QStringLiteral("format-stroke-color")));
  btnFrameColor->setFixedWidth(44);
  FFrameItems << sepFrame << SpTBXToolbar1->addWidget(lblFrame) << SpTBXToolbar1->addWidget(seFrameWidth)
              << SpTBXToolbar1->addWidget(btnFrameColor);
  SpTBXToolbar1->addAction(Action(QStringLiteral("AInsideOut")));
  SpTBXToolbar1->addAction(Action(QStringLiteral("AReadDrive")));
  CustomFieldsPopup = new QMenu(this);
  CustomFieldsPopup->setObjectName(QStringLiteral("CustomFieldsPopup"));
  auto* fields = new QAction(QIcon::fromTheme(QStringLiteral("insert-text")),
                             lang::Caption(kForm, QStringLiteral("CustomFieldsPopup")), this);
  fields->setObjectName(QStringLiteral("btnCustomFields"));
  fields->setMenu(CustomFieldsPopup);
  SpTBXToolbar1->addAction(fields);
  if (auto* b = qobject_cast<QToolButton*>(SpTBXToolbar1->widgetForAction(fields))) {
    // A click on the button opens the menu at once, since the action has no command of its own.
    b->setPopupMode(QToolButton::InstantPopup);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  }

  // Second row: the characters and paragraphs.
  SpTBXToolbar2->addAction(Action(QStringLiteral("AUndo")));
  SpTBXToolbar2->addAction(Action(QStringLiteral("ARedo")));
  SpTBXToolbar2->addSeparator();
  cmbFontName = new TmbTBXFontCombo(SpTBXToolbar2);
  cmbFontName->setObjectName(QStringLiteral("cmbFontName"));
  cmbFontName->setEditable(true);
  cmbFontName->setInsertPolicy(QComboBox::NoInsert);
  cmbFontName->setMinimumWidth(170);
  cmbFontName->setItemDelegate(new editors::TFontNameDelegate(cmbFontName));
  cmbFontName->lineEdit()->installEventFilter(this);
  SpTBXToolbar2->addWidget(cmbFontName);
  cmbFontSize = new TmbTBXComboBox(SpTBXToolbar2);
  cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
  cmbFontSize->setEditable(true);
  cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
  // These are only suggestions; the field is editable and accepts other whole sizes as well.
  for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) cmbFontSize->addItem(QString::number(s));
  cmbFontSize->setFixedWidth(60);
  cmbFontSize->lineEdit()->installEventFilter(this);
  SpTBXToolbar2->addWidget(cmbFontSize);
  connect(cmbFontName, &QComboBox::activated, this, [this](int) { cmbFontNameAcceptText(); });
  connect(cmbFontSize, &QComboBox::activated, this, [this](int) { cmbFontSizeAcceptText(); });
  btnColorButton = new editors::TColorButton(SpTBXToolbar2);
  btnColorButton->setObjectName(QStringLiteral("btnColorButton"));
  btnColorButton->SetDefaultColor(0);
  btnColorButton->setFlat(true);
  btnColorButton->setIcon(QIcon::fromTheme(QStringLiteral("format-text-color")));
  if (btnColorButton->icon().isNull()) btnColorButton->setText(QStringLiteral("A"));
  btnColorButton->setFixedWidth(44);
  SpTBXToolbar2->addWidget(btnColorButton);
  SpTBXToolbar2->addSeparator();
  for (const char* n : {"ABold", "AItalic", "AUnderline"}) SpTBXToolbar2->addAction(Action(QString::fromLatin1(n)));
  FAlignSeparators << SpTBXToolbar2->addSeparator();
  for (const char* n : {"ALeft", "ACenter", "ARight", "AJustified"})
    SpTBXToolbar2->addAction(Action(QString::fromLatin1(n)));
  FPlainSeparators << SpTBXToolbar2->addSeparator();
  for (const char* n : {"AVTop", "AVCenter", "AVBottom"}) SpTBXToolbar2->addAction(Action(QString::fromLatin1(n)));
  // Actions without icons in the theme show their text.
  for (QToolBar* bar : {SpTBXToolbar1, SpTBXToolbar2})
    for (QAction* a : bar->actions())
      if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)); b && a->icon().isNull())
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);

  btnBackColor->SetItemNames(QStringLiteral("BkClrDefault"), QStringLiteral("BkColorPalette"), QStringLiteral("BkMoreColor"));
  btnColorButton->SetItemNames(QStringLiteral("ClrDefault"), QStringLiteral("ColorPalette"), QStringLiteral("MoreColor"));
  btnFrameColor->SetItemNames(QStringLiteral("FrClrDefault"), QStringLiteral("FrColorPalette"), QStringLiteral("FrMoreColor"));
  connect(btnColorButton, &editors::TColorButton::ColorChange, this,
          [this] { SetFontColor(btnColorButton->Color()); });
  // The button's face applies the colour it shows; its arrow opens the palette.
  btnColorButton->SetSplit(true);
  connect(btnColorButton, &QPushButton::clicked, this, [this] { SetFontColor(btnColorButton->Color()); });
  // Unlike the other two colour buttons, the frame colour button has no handler: the editor does
  // not show the frame, and WriteBack reads the colour from the button.
  connect(btnBackColor, &editors::TColorButton::ColorChange, this,
          [this] { SetBackgroundColor(btnBackColor->Color()); });
}

void TfrmTextEdit::FormCreate() {
  setSizeGripEnabled(true);
  // This size stands when there are no settings or when a stored side is 0.
  resize(860, 420);
  const TRegistryCenter* store = GetSettings();
  if (!store) return;
  const TKeyValues& v = store->Values();
  const int w = settings::Get<settings::TextDlgWidth>(v), h = settings::Get<settings::TextDlgHeight>(v);
  // Stored sizes are raised to at least 300 x 200, so a stored 250 x 150 opens as 300 x 200.
  if (w != 0 && h != 0) resize(std::max(w, 300), std::max(h, 200));
  // A left of 0 counts as no stored position, and the dialog is then centred on the primary
  // screen.
  if (const int left = settings::Get<settings::TextDlgLeft>(v); left != 0) {
    // A position beyond the screen's edge, or on a screen that is gone, comes back onto one.
    move(left, settings::Get<settings::TextDlgTop>(v));
    KeepWindowOnScreen(*this);
  } else if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect g = s->availableGeometry();
    // Centred within the area free of task bars: at an available width of 1920 starting at 0, a
    // dialog 860 wide goes to (1920 - 860) / 2 = 530.
    move(g.left() + (g.width() - width()) / 2, g.top() + (g.height() - height()) / 2);
  }
}

void TfrmTextEdit::StoreGeometry() {
  TRegistryCenter* store = GetSettings();
  if (!store) return;
  TKeyValues& v = store->Values();
  settings::Set<settings::TextDlgLeft>(v, x());
  settings::Set<settings::TextDlgTop>(v, y());
  settings::Set<settings::TextDlgWidth>(v, width());
  settings::Set<settings::TextDlgHeight>(v, height());
}

// Accepting, rejecting and closing the dialog all end here, so the window's place and size are
// stored after Cancel too.
void TfrmTextEdit::done(int result) {
  StoreGeometry();
  QDialog::done(result);
}

// ---- filling ------------------------------------------------------------------------------------

void TfrmTextEdit::Fill() {
  // Raised until the controls are filled. Without it, setting the colours or selecting the text
  // could run handlers that alter the copy or read it half loaded.
  FLoading = true;
  // What each kind offers.
  const bool circled = FKind == tkCircled, spine = FKind == tkSpine, plain = FKind == tkText;
  FBackColorItem->setVisible(plain);
  for (const char* n : {"AVTop", "AVCenter", "AVBottom", "AAutoSize", "AStretch", "ATransparent"})
    Action(QString::fromLatin1(n))->setVisible(plain);
  for (const char* n : {"ALeft", "ACenter", "ARight", "AJustified"})
    Action(QString::fromLatin1(n))->setVisible(!circled);
  for (QAction* a : FFrameItems) a->setVisible(plain);
  for (QAction* a : FPlainSeparators) a->setVisible(plain);
  for (QAction* a : FAlignSeparators) a->setVisible(!circled);
  Action(QStringLiteral("AInsideOut"))->setVisible(circled);
  for (QAction* a : FAngleItems) a->setVisible(!spine);
  Action(QStringLiteral("AReadDrive"))->setVisible(!spine);

  // The copy of the text; its own undo starts here.
  FEdit->SetDefaultAttributes(FText->GetRichEdit().DefaultAttributes());
  FEdit->Assign(FText->GetRichEdit());
  // Turning undo off discards the history, including the steps made by the Assign above. Otherwise
  // the first Undo could take away the text the editor opened with.
  FEdit->Document()->setUndoRedoEnabled(false);
  FEdit->Document()->setUndoRedoEnabled(true);

  FVertAlign = FText->FVertAlign;
  const char* vert[] = {"AVTop", "AVCenter", "AVBottom"};
  // The limit keeps the index inside the three names: a stored value above 2 shows as bottom.
  Action(QString::fromLatin1(vert[std::min<int>(FVertAlign, 2)]))->setChecked(true);
  Action(QStringLiteral("ATransparent"))->setChecked(FText->FTransparent);
  Action(QStringLiteral("AAutoSize"))->setChecked(FText->FAutoSize);
  Action(QStringLiteral("AStretch"))->setChecked(FText->FStretch);
  FMemoColor = FText->FBackColor;
  QPalette pal = Memo1->palette();
  pal.setColor(QPalette::Base, canvas::ToQColor(FMemoColor));
  Memo1->setPalette(pal);
  cmbAngle->setEditText(AngleText(FText->FAngle));
  // Called after Auto Size and Stretch have been set, because an angle that is no multiple of 90
  // has to clear both again.
  cmbAngleChange();

  FEdit->SetSelection(0, 0);
  btnColorButton->SetColor(FEdit->CharAttributes(0).color);
  btnBackColor->SetColor(FText->FBackColor);
  btnFrameColor->SetColor(FText->FFrameColor);
  // Only a circled text has this property; for the other kinds FInsideOut keeps the value it had.
  if (auto* c = dynamic_cast<TCDCircledText*>(FText)) FInsideOut = c->InsideOut();
  Action(QStringLiteral("AInsideOut"))->setChecked(FInsideOut);
  // Selected while FLoading is still set, so the selection signals are ignored; the single call at
  // the end then shows the attributes.
  Memo1->selectAll();
  seFrameWidth->setValue(FText->FFrameWidth);
  FLoading = false;
  LoadSelectionAttributes();
}

// ---- writing back ---------------------------------------------------------------------------------

void TfrmTextEdit::WriteBack() {
  // Without a document context the object is simply written, with no edit around it. With one, the
  // edit is opened before the first setter and lives until the end of the function, so it spans
  // all the changes.
  std::optional<TDocEdit> edit;
  if (FDoc) edit.emplace(*FDoc, TDocChange::Drawing | TDocChange::Extent);
  TCDText& t = *FText;
  t.GetRichEdit().Assign(*FEdit);
  t.SetAutoSize(Action(QStringLiteral("AAutoSize"))->isChecked());
  t.SetStretch(Action(QStringLiteral("AStretch"))->isChecked());
  // Taken from the text in the angle field as it stands, not from FAcceptedAngle.
  t.SetAngle(GetAngle());
  t.SetVertAlign(FVertAlign);
  t.SetTransparent(Action(QStringLiteral("ATransparent"))->isChecked());
  t.SetBackColor(FMemoColor);
  if (auto* c = dynamic_cast<TCDCircledText*>(FText)) c->SetInsideOut(FInsideOut);
  t.SetFrameColor(btnFrameColor->Color());
  t.SetFrameWidth(seFrameWidth->value());
  // Apply and OK are a step of the design, also when nothing differs.
  if (edit) edit->Changed();
}

void TfrmTextEdit::Button2Click() {
  WriteBack();
  // Set here and not in WriteBack, so that OK, which also calls WriteBack, is not reported to the
  // caller as an Apply.
  FApplied = true;
}

// ---- font commands ----------------------------------------------------------------------------------

void TfrmTextEdit::ApplyToSelection(const std::function<void(richtext::TRichText&)>& f,
                                    const std::function<void(QTextCharFormat&)>& typing) {
  // f is for existing text and typing for text yet to come. With a selection, Memo1's range is
  // first set on FEdit, as f works on FEdit's own selection. Without one, only the properties set
  // in fmt are merged, so the next typed characters keep the rest of their format.
  QTextCursor c = Memo1->textCursor();
  if (c.hasSelection()) {
    FEdit->SetSelection(c.selectionStart(), c.selectionEnd() - c.selectionStart());
    f(*FEdit);
  } else {
    QTextCharFormat fmt;
    typing(fmt);
    Memo1->mergeCurrentCharFormat(fmt);
  }
  LoadSelectionAttributes();
}

// Although const, this moves FEdit's selection onto Memo1's when there is one, so code that needs
// FEdit's own selection must save it first. Without a selection it reads the typing format, with
// FEdit's default attributes as the base.
richtext::TextAttributes TfrmTextEdit::SelAttributes() const {
  const QTextCursor c = Memo1->textCursor();
  if (c.hasSelection()) {
    FEdit->SetSelection(c.selectionStart(), c.selectionEnd() - c.selectionStart());
    return FEdit->SelAttributes();
  }
  return richtext::AttributesOf(richtext::FromCharFormat(Memo1->currentCharFormat(),
                                                         richtext::FormatOf(FEdit->DefaultAttributes())));
}

void TfrmTextEdit::LoadSelectionAttributes() {
  if (FLoading) return;
  // Setting the controls below can raise signals that lead back here; the flag makes such nested
  // calls return at once.
  const bool was = FLoading;
  FLoading = true;
  const richtext::TextAttributes a = SelAttributes();
  cmbFontName->ShowFontName(a.name);
  cmbFontSize->setEditText(QString::number(a.size));
  Action(QStringLiteral("ABold"))->setChecked(a.style & richtext::kBold);
  Action(QStringLiteral("AItalic"))->setChecked(a.style & richtext::kItalic);
  Action(QStringLiteral("AUnderline"))->setChecked(a.style & richtext::kUnderline);
  const richtext::ParaAlignment al = richtext::FromQtAlignment(Memo1->alignment());
  // Indexed by the ParaAlignment value, where right comes before center. The action tags used in
  // ALeftExecute run left, center, right, so the two arrays must not be exchanged.
  const char* names[] = {"ALeft", "ARight", "ACenter", "AJustified"};
  Action(QString::fromLatin1(names[static_cast<int>(al)]))->setChecked(true);
  FLoading = was;
}

void TfrmTextEdit::cmbFontNameAcceptText() {
  const QString typed = cmbFontName->currentText().trimmed();
  // This match ignores case, so typing "arial" finds "Arial". The name is then taken from the
  // list, which puts the list's spelling into the text and not the typed one.
  const int index = cmbFontName->findText(typed, Qt::MatchFixedString);
  if (index < 0) {
    LoadSelectionAttributes();  // refused: the field shows the selection's font again
    return;
  }
  const QString name = cmbFontName->itemText(index);
  cmbFontName->setCurrentIndex(index);
  ApplyToSelection([&](richtext::TRichText& r) { r.SetSelName(name); },
                   [&](QTextCharFormat& f) { f.setFontFamilies(QStringList{name}); });
  Memo1->setFocus();
}

void TfrmTextEdit::cmbFontSizeAcceptText() {
  bool ok = false;
  // Only whole numbers pass: "10.5" or an empty field is refused, and the field shows the
  // selection's size again.
  const int size = cmbFontSize->currentText().trimmed().toInt(&ok);
  // Sizes from 1 to 1638 points (0 and larger ones would give no text or an endless one).
  if (!ok || size < 1 || size > kMaxFontSize) {
    LoadSelectionAttributes();
    return;
  }
  ApplyToSelection([&](richtext::TRichText& r) { r.SetSelSize(size); },
                   [&](QTextCharFormat& f) { f.setFontPointSize(size); });
  Memo1->setFocus();
}

// The tag must be 1, 2 or 3, for bold, italic or underline, as it also indexes the names below.
void TfrmTextEdit::ABoldExecute(int tag) {
  const int bit = tag == 1 ? richtext::kBold : tag == 2 ? richtext::kItalic : richtext::kUnderline;
  const char* names[] = {"ABold", "AItalic", "AUnderline"};
  // The action's new state decides for the whole selection: a mix of bold and plain text becomes
  // all bold or all plain, and is not inverted piece by piece.
  const bool on = Action(QString::fromLatin1(names[tag - 1]))->isChecked();  // toggled by the click
  ApplyToSelection(
      [&](richtext::TRichText& r) {
        // Run by run, so that each run keeps its other styles.
        const int s = r.SelStart(), e = s + r.SelLength();
        struct Piece { int from, to, style; };
        // The pieces are gathered before any is changed, because setting a style can split or join
        // the document's fragments and upset the iteration.
        std::vector<Piece> pieces;
        for (QTextBlock b = r.Document()->findBlock(s); b.isValid() && b.position() <= e; b = b.next())
          for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Cuts the fragment down to the selection: with characters 3 to 10 selected, a
            // fragment covering 0 to 5 yields the piece 3 to 5. Fragments outside the selection
            // give an empty range and are skipped.
            const int from = std::max(s, f.position()), to = std::min(e, f.position() + f.length());
            if (from < to) pieces.push_back({from, to, richtext::FromCharFormat(f.charFormat()).style});
          }
        for (const Piece& p : pieces) {
          r.SetSelection(p.from, p.to - p.from);
          // Only the one bit changes. Switching bold on turns an italic run into bold italic and
          // leaves its underline as it was.
          r.SetSelStyle(on ? (p.style | bit) : (p.style & ~bit));
        }
      },
      [&](QTextCharFormat& f) {
        if (bit == richtext::kBold) f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        if (bit == richtext::kItalic) f.setFontItalic(on);
        if (bit == richtext::kUnderline) f.setFontUnderline(on);
      });
}

void TfrmTextEdit::AChooseFontExecute() {
  const richtext::TextAttributes a = SelAttributes();
  editors::TFontChoice start;
  start.Font = QFont(a.name);
  start.Font.setPointSizeF(a.size);
  start.Font.setBold(a.style & richtext::kBold);
  start.Font.setItalic(a.style & richtext::kItalic);
  start.Font.setUnderline(a.style & richtext::kUnderline);
  start.Color = a.color;
  const auto chosen = editors::ChooseFont(start, this);
  // A cancelled font dialog leaves both the text and the typing format untouched.
  if (!chosen) return;
  richtext::TextAttributes n = a;
  n.name = chosen->Font.family();
  // A font defined in pixels reports a point size of -1; the previous size is kept in that case.
  // The result is then held within 1 to 1638.
  n.size = std::clamp(chosen->Font.pointSizeF() > 0 ? chosen->Font.pointSizeF() : a.size, 1.0, double(kMaxFontSize));
  // The style is rebuilt from the chosen font, except for strikeout. That was not passed to the
  // dialog, so it is carried over from the old attributes to keep it from being lost.
  n.style = (chosen->Font.bold() ? richtext::kBold : 0) | (chosen->Font.italic() ? richtext::kItalic : 0) |
            (chosen->Font.underline() ? richtext::kUnderline : 0) | (a.style & richtext::kStrikeOut);
  n.color = chosen->Color;
  ApplyToSelection(
      [&](richtext::TRichText& r) {
        r.SetSelName(n.name);
        r.SetSelSize(n.size);
        r.SetSelStyle(n.style);
        r.SetSelColor(n.color);
      },
      [&](QTextCharFormat& f) {
        f.setFontFamilies(QStringList{n.name});
        f.setFontPointSize(n.size);
        f.setFontWeight(n.style & richtext::kBold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(n.style & richtext::kItalic);
        f.setFontUnderline(n.style & richtext::kUnderline);
        f.setForeground(canvas::ToQColor(n.color));
      });
  btnColorButton->SetColor(n.color);
}

void TfrmTextEdit::AFontIncExecute(int delta) {
  QTextCursor c = Memo1->textCursor();
  const int start = c.selectionStart(), end = c.selectionEnd();
  // With only a caret, the typing format changes: 12 points become 13 for a delta of 1, and a size
  // of 1 stays 1 for a delta of -1.
  if (start == end) {
    QTextCharFormat f;
    const double size = SelAttributes().size + delta;
    f.setFontPointSize(std::clamp(size, 1.0, double(kMaxFontSize)));
    Memo1->mergeCurrentCharFormat(f);
  } else {
    FEdit->SetSelection(start, end - start);
    FEdit->ChangeSelSizeEach(delta);  // each character on its own; sizes stay within 1..1638
    // The same range is selected again, with the anchor at its start and the caret at its end, so
    // the command can be repeated on it.
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    Memo1->setTextCursor(c);
  }
  LoadSelectionAttributes();
}

void TfrmTextEdit::SetFontColor(TColor color) {
  // Ignores colour signals raised while the controls are being filled; they would recolour the
  // text and overwrite the stored last colour.
  if (FLoading) return;
  ApplyToSelection([&](richtext::TRichText& r) { r.SetSelColor(color); },
                   [&](QTextCharFormat& f) { f.setForeground(canvas::ToQColor(color)); });
  if (TRegistryCenter* store = GetSettings())
    settings::Set<settings::LastTextColor>(store->Values(), static_cast<int>(color));
}

void TfrmTextEdit::ALeftExecute(int tag) {
  const char* names[] = {"ALeft", "ACenter", "ARight", "AJustified"};
  // The clamp protects only the index into the names. In the mapping below, a tag other than 1, 2
  // or 3 means justified.
  Action(QString::fromLatin1(names[std::clamp(tag, 1, 4) - 1]))->setChecked(true);
  const richtext::ParaAlignment a = tag == 1   ? richtext::ParaAlignment::Left
                                    : tag == 2 ? richtext::ParaAlignment::Center
                                    : tag == 3 ? richtext::ParaAlignment::Right
                                               : richtext::ParaAlignment::Justify;
  const QTextCursor c = Memo1->textCursor();
  FEdit->SetSelection(c.selectionStart(), c.selectionEnd() - c.selectionStart());
  FEdit->SetAlignment(a);
}

void TfrmTextEdit::ATransparentExecute(QAction* action) {
  // The click has inverted the check already; Stretch and Auto Size never both.
  if (!action->isChecked()) return;
  if (action->objectName() == QLatin1String("AStretch"))
    Action(QStringLiteral("AAutoSize"))->setChecked(false);
  else if (action->objectName() == QLatin1String("AAutoSize"))
    Action(QStringLiteral("AStretch"))->setChecked(false);
}

void TfrmTextEdit::AVTopExecute(int tag) {
  const char* names[] = {"AVTop", "AVCenter", "AVBottom"};
  Action(QString::fromLatin1(names[std::clamp(tag, 1, 3) - 1]))->setChecked(true);
  // Tags count from 1 but the stored value from 0, so top, center and bottom become 0, 1 and 2,
  // the order Fill uses to read it back.
  FVertAlign = static_cast<uint8_t>(std::clamp(tag, 1, 3) - 1);
}

void TfrmTextEdit::SetBackgroundColor(TColor color) {
  if (FLoading) return;
  FMemoColor = color;
  QPalette pal = Memo1->palette();
  pal.setColor(QPalette::Base, canvas::ToQColor(color));
  Memo1->setPalette(pal);
  // A chosen background colour would not fit a transparent text, so choosing one clears that
  // option.
  Action(QStringLiteral("ATransparent"))->setChecked(false);
  // The colour goes to the whole text, whatever is selected. FEdit's own selection is saved and
  // put back around it, and Memo1's cursor is not involved.
  const int s = FEdit->SelStart(), l = FEdit->SelLength();
  FEdit->SelectAll();
  FEdit->SetSelBackColor(color);
  FEdit->SetSelection(s, l);
}

void TfrmTextEdit::AInsideOutExecute() {
  // Kept in the dialog until OK or Apply: Cancel leaves the object as it was.
  FInsideOut = Action(QStringLiteral("AInsideOut"))->isChecked();
  // Turning the text inside out also turns it by half a circle, so an angle of 0 becomes 180. The
  // sum is made in 64 bits because the field can hold a typed number close to the int limit.
  const int angle = TCDText::NormalizeAngle(int64_t{GetAngle()} + 180);
  cmbAngle->setEditText(AngleText(angle));
  cmbAngleChange();
}

void TfrmTextEdit::cmbAngleAcceptText() {
  // Refused input is replaced by the last angle that cmbAngleChange saw, so the field does not
  // keep text that is no angle.
  const auto v = AcceptAngleText(cmbAngle->currentText());
  if (v) cmbAngle->setEditText(AngleText(*v));
  else cmbAngle->setEditText(AngleText(FAcceptedAngle));
  cmbAngleChange();
  Memo1->setFocus();
}

void TfrmTextEdit::cmbAngleChange() {
  const int a = GetAngle();
  FAcceptedAngle = a;
  // Auto Size, Stretch and vertical alignment are offered for multiples of 90 only. -90 % 90 is 0
  // and passes; 45 % 90 is 45, which disables all five actions and clears the two options.
  const bool right = a % 90 == 0;
  for (const char* n : {"AVTop", "AVCenter", "AVBottom", "AAutoSize", "AStretch"})
    Action(QString::fromLatin1(n))->setEnabled(right);
  if (!right) {
    Action(QStringLiteral("AAutoSize"))->setChecked(false);
    Action(QStringLiteral("AStretch"))->setChecked(false);
  }
}

// Reads the field without changing it: "-90°" gives -90, and text that is no whole number counts
// as 0.
int TfrmTextEdit::GetAngle() const {
  QString t = cmbAngle->currentText().trimmed();
  const int at = t.indexOf(QStringLiteral("°"));
  if (at >= 0) t.remove(at, 1);
  bool ok = false;
  const int v = t.toInt(&ok);
  return ok ? v : 0;
}

// ---- undo --------------------------------------------------------------------------------------------

void TfrmTextEdit::AUndoExecute() {
  // Undo works on the shared document, so FEdit follows by itself. The background shown around the
  // text and the toolbar are not part of the document's history and have to be brought in line
  // afterwards.
  Memo1->undo();
  MemoColorFromText();
  LoadSelectionAttributes();
}

void TfrmTextEdit::ARedoExecute() {
  Memo1->redo();
  MemoColorFromText();
  LoadSelectionAttributes();
}

void TfrmTextEdit::MemoColorFromText() {
  // The edit area shows the background the text has (undo may have taken a colour back).
  // Without a background of its own the text shows the object's, as when the editor opened.
  QTextCursor c(FEdit->Document());
  // A cursor reports the format of the character before it, so position 1 describes the first
  // character. An empty document has no position 1 and is read at 0.
  c.setPosition(FEdit->Document()->isEmpty() ? 0 : 1);
  FMemoColor = c.charFormat().hasProperty(QTextFormat::BackgroundBrush) ? FEdit->CharAttributes(0).backColor
                                                                        : FText->FBackColor;
  QPalette pal = Memo1->palette();
  pal.setColor(QPalette::Base, canvas::ToQColor(FMemoColor));
  Memo1->setPalette(pal);
  const bool was = FLoading;
  // Keeps the button's colour signal from reaching SetBackgroundColor, which would colour the text
  // again and add a new step right after an undo.
  FLoading = true;
  btnBackColor->SetColor(FMemoColor);
  FLoading = was;
}

// ---- contents list and merge fields -------------------------------------------------------------

void TfrmTextEdit::AReadDriveExecute() {
  // The label comes from the document context when there is one, otherwise from the side that
  // holds the text. With neither, there is no list to read.
  TCDLabel* label = FDoc ? &FDoc->Label() : (FText->FSide ? FText->FSide->FLabel : nullptr);
  if (!label) return;
  if (label->FFileList.IsEmpty()) {
    if (!dialogs::AskYesNo(lang::Text(kForm, IDS_0), this) || !FDoc) return;
    QAction* read = FDoc->FindAction(QStringLiteral("AReadDrive"));
    if (!read) return;
    // The command's directly connected handlers run before trigger returns, so the list can be
    // tested right afterwards.
    read->trigger();
    // The list just read becomes the text at once; a read that found nothing leaves it.
    if (label->FFileList.IsEmpty()) return;
  }
  const bool circled = FKind == tkCircled;
  // A circled text gets its entries in one run, parted by " * " and without indents. The other
  // kinds get one entry per line, with nested ones indented.
  const QString text = AppendListEntries(label->FFileList, circled ? QStringLiteral(" * ") : QStringLiteral("\r\n"),
                                         !circled);
  QTextCursor c(FEdit->Document());
  c.select(QTextCursor::Document);
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // Inserting over a selection of the whole document replaces the old text, and a single Undo
  // brings it back. Each line feed starts a new paragraph.
  c.insertText(t);
  Memo1->setTextCursor(c);
}

void TfrmTextEdit::BuildFieldsMenu() {
  // The menu is rebuilt from scratch each time. Clearing deletes the field entries it created, and
  // their connections go with them.
  CustomFieldsPopup->clear();
  CustomFieldsPopup->addAction(Action(QStringLiteral("ACustomFields")));
  TCDLabel* label = FDoc ? &FDoc->Label() : (FText->FSide ? FText->FSide->FLabel : nullptr);
  if (!label || !label->FCustomFields || label->FCustomFields->FieldCount() == 0) return;
  CustomFieldsPopup->addSeparator();
  for (int i = 0; i < label->FCustomFields->FieldCount(); ++i) {
    // The entry's caption is also what gets inserted: a field called Title appears, and is typed,
    // as %%Title%%.
    const QString caption = QStringLiteral("%%") + label->FCustomFields->GetFieldName(i) + QStringLiteral("%%");
    QAction* a = CustomFieldsPopup->addAction(caption);
    a->setObjectName(QStringLiteral("Field") + QString::number(i));
    // The caption is captured by value, since the local string is gone by the time the entry is
    // clicked.
    connect(a, &QAction::triggered, this, [this, caption] { FieldItemClick(caption); });
  }
}

void TfrmTextEdit::FieldItemClick(const QString& caption) {
  // Typed at the caret in the typing format, in one piece.
  Memo1->textCursor().insertText(caption, Memo1->currentCharFormat());
  Memo1->setFocus();
}

void TfrmTextEdit::ACustomFieldsExecute() {
  // The callback is optional. The menu is rebuilt after it returns, so fields added or renamed
  // meanwhile show up.
  if (OnEditCustomFields) OnEditCustomFields();
  BuildFieldsMenu();
}

// ---- keys ----------------------------------------------------------------------------------------------

int TfrmTextEdit::HelpContextOfKind() const { return FKind == tkCircled ? 1610 : FKind == tkSpine ? 1600 : 1590; }


bool TfrmTextEdit::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses of Return and the keypad's Enter are handled here; everything else goes on to
  // the base class.
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
  if (!enter) return QDialog::eventFilter(watched, event);
  if (watched == Memo1) {
    // Enter starts a new line of a plain text; Ctrl+Enter, or Enter in a circled text or a
    // spine, closes with OK.
    if (FKind != tkText || (k->modifiers() & Qt::ControlModifier)) {
      accept();
      return true;
    }
    // False lets the key continue to Memo1, which inserts the new line itself.
    return false;
  }
  // Ctrl+Enter in one of the combo fields closes with OK directly, without passing the typed text
  // through its accept method first.
  if (k->modifiers() & Qt::ControlModifier) {
    accept();
    return true;
  }
  if (watched == cmbAngle->lineEdit()) cmbAngleAcceptText();
  else if (watched == cmbFontName->lineEdit()) cmbFontNameAcceptText();
  else if (watched == cmbFontSize->lineEdit()) cmbFontSizeAcceptText();
  // The key is consumed even when the input was refused. Passed on, it would reach the dialog,
  // where Enter presses the default button and closes the editor.
  return true;
}

bool EditTextObject(TCDText& text, TDocContext& doc, QWidget* parent, std::function<void()> editCustomFields,
                    bool* applied) {
  // The editor lays the whole text out: a text beyond the layout's limits would not come back.
  if (!text.GetRichEdit().WithinLayoutLimits()) {
    // The dialog's constructor, which normally registers the texts, has not run on this path, so
    // the message would have no text yet.
    RegisterTextEditTexts();
    dialogs::ShowError(lang::Text(kForm, IDS_TooLarge), parent);
    if (applied) *applied = false;
    return false;
  }
  TfrmTextEdit dialog(text, &doc, parent);
  // Set before the dialog runs, since the custom fields command looks for it when clicked.
  dialog.OnEditCustomFields = std::move(editCustomFields);
  const bool ok = RunModal(dialog) == QDialog::Accepted;
  if (applied) *applied = dialog.FApplied;
  // OK writes only now, with the modal loop ended but the dialog still alive, as WriteBack reads
  // its controls. Cancel writes nothing, yet leaves what an earlier Apply stored.
  if (ok) dialog.WriteBack();
  return ok;
}
