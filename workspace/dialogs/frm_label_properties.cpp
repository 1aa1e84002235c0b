/*
 * Edits the sizes and visibility of a label's parts in a working copy, FCurrent, which holds one
 * entry per tab; the label itself is written only after OK. Open reads the presets, converts
 * FCurrent to the unit in use and shows the part asked for. From then on each control writes into
 * FCurrent and TabControl1Change fills the controls from it, with FUpdating raised so that filling
 * them does not count as typing. EditLabelProperties runs that cycle and then applies the sizes
 * and saves the presets. The two Execute functions tie it to a design and its undo steps.
 */
#include "workspace/dialogs/frm_label_properties.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>

#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "core/document/cd_label.h"
#include "core/document/doc_edit.h"
#include "core/document/cd_side.h"
#include "core/document/label_host.h"
#include "core/objects/cd_object.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "printing/label_layout.h"
#include "printing/print_layout.h"
#include "printing/ui/print_command.h"
#include "workspace/document/doc_context.h"
#include "workspace/editors/editor_widgets.h"

using namespace labelprops;

// The window now open, or null. ExecuteGetDimFromLayout looks here to decide whether chosen sizes
// go into the window's working copy or straight into the design.
TfrmLabelProperties* frmLabelProperties = nullptr;

namespace {

// Both the window's object name and the key its texts are registered under, so the registration
// and the lookups in Txt must go on sharing it.
const QString kForm = QStringLiteral("frmLabelProperties");
constexpr int kHelpContext = 1620;
// Used for drawing the tab pictures and for the tab bar's icon size, so the pictures are shown
// unscaled.
const QSize kTabPictureSize(24, 16);

// Tab and unit texts are found by adding a position to the first number: the fourth tab is 40 + 3
// = 43, "Sleeve", and the third unit is 50 + 2 = 52, "Millimeters". Tabs therefore have room for
// 40 to 49 before they run into the units.
enum : int {
  IDS_Preset = 1, IDS_ReadError = 13, IDS_StartEmpty = 14, IDS_WriteError = 26, IDS_Width = 27, IDS_Height = 28,
  IDS_Inner = 29, IDS_Outer = 30, IDS_NameTitle = 33, IDS_NamePrompt = 34, IDS_Overwrite = 35,
  IDS_Delete = 36, IDS_NoneVisible = 37,
  // Tabs and units (texts of this window's own).
  IDS_TabFirst = 40, IDS_UnitFirst = 50,
};

void RegisterLabelPropertiesTexts() {
  // A static local is initialised once, so the texts are registered when the first window is made
  // and later calls cost nothing.
  static const bool done = [] {
    lang::RegisterCaptions(kForm, {
        {"frmLabelProperties", "Label properties", "Svojstva nalepnice"},
        {"Label1", "Presets", "Šabloni"},
        {"mbTBXComboBox1.Hint", "Presets", "Šabloni"},
        {"mbTBXButton1.Hint", "Delete preset", "Obriši šablon"},
        {"mbTBXButton2.Hint", "Save preset", "Sačuvaj šablon"},
        {"mbTBXButton3.Hint", "Get dimensions from Print Layout", "Preuzmi mere iz rasporeda za štampu"},
        {"mbTBXComboBox2.Hint", "Units", "Jedinice"},
        {"CheckBox1", "Visible", "Vidljiva"},
        {"Label4", "Spine width", "Širina hrbata"},
        {"Label6", "Corner radius", "Poluprečnik ugla"},
        {"CheckBox2", "Rectangular", "Pravougaona"},
        {"Label5", "(Same as front)", "(Isto kao prednja)"},
        {"Button1", "&Ok", "&U redu"},
        {"Button3", "&Cancel", "&Otkaži"},
    });
    lang::RegisterTexts(kForm, {
        {IDS_Preset, "Preset", "Šablon"},
        {IDS_ReadError, "Error reading presets", "Greška pri čitanju šablona"},
        {IDS_StartEmpty,
         "The list of presets starts empty. The file is left as it is unless you save or delete a preset.",
         "Spisak šablona počinje prazan. Datoteka ostaje kakva jeste osim ako sačuvate ili obrišete šablon."},
        {IDS_WriteError, "Error writting presets", "Greška pri upisu šablona"},
        {IDS_Width, "Width", "Širina"},
        {IDS_Height, "Height", "Visina"},
        {IDS_Inner, "Inner diameter", "Unutrašnji prečnik"},
        {IDS_Outer, "Outer diameter", "Spoljni prečnik"},
        {IDS_NameTitle, "Preset name", "Naziv šablona"},
        {IDS_NamePrompt, "Enter a preset name", "Unesite naziv šablona"},
        {IDS_Overwrite, "Preset with name \"%s\" already exists. Owerwrite?",
         "Šablon sa nazivom \"%s\" već postoji. Zameniti ga?"},
        {IDS_Delete, "Are you sure you want to delete \"%s\" preset?",
         "Da li sigurno želite da obrišete šablon \"%s\"?"},
        {IDS_NoneVisible, "At least one label should be visible!", "Bar jedna nalepnica mora biti vidljiva!"},
        {IDS_TabFirst + 0, "Front", "Prednja"},
        {IDS_TabFirst + 1, "Inside", "Unutrašnja"},
        {IDS_TabFirst + 2, "Back", "Zadnja"},
        {IDS_TabFirst + 3, "Sleeve", "Omot"},
        {IDS_TabFirst + 4, "DVD", "DVD kutija"},
        {IDS_TabFirst + 5, "Booklet", "Knjižica"},
        {IDS_TabFirst + 6, "Disk", "Disk"},
        {IDS_TabFirst + 7, "Business Card", "Vizitkarta"},
        {IDS_UnitFirst + 0, "Inches", "Inči"},
        {IDS_UnitFirst + 1, "Centimeters", "Centimetri"},
        {IDS_UnitFirst + 2, "Millimeters", "Milimetri"},
    });
    return true;
  }();
  (void)done;
}

QString Txt(int id) { return lang::Text(kForm, id); }

// "%s" of a numbered text replaced by the argument.
QString Fmt(int id, const QString& arg) {
  // A copy is needed because replace changes the string in place. The inserted argument is not
  // searched again, so a preset name that itself contains "%s" appears as typed.
  QString s = Txt(id);
  return s.replace(QStringLiteral("%s"), arg);
}

// Every object of every part in use is moved back inside its part; true when one moved.
bool MoveObjectsInside(TCDLabel& label) {
  bool moved = false;
  for (int i = 0; i < kSideCount; ++i) {
    TCDSide* side = label.GetSide(i);
    // Hidden parts are passed over, so their objects keep their places even if they lie outside.
    if (!side || !side->FVisible || !side->FObjects) continue;
    for (int o = 0; o < side->FObjects->GetCount(); ++o) {
      TCDObject* object = side->FObjects->GetItem(o);
      if (!object) continue;
      const TRect before = object->FBounds;
      // Called as a statement of its own, so that every object is moved; inside the "or" below it
      // would be skipped once one object had moved.
      object->MoveInsideSide();
      moved = moved || object->FBounds != before;
    }
  }
  return moved;
}

}  // namespace

TfrmLabelProperties::TfrmLabelProperties(TCDLabel& label, int sideIndex, QWidget* parent, TDocContext* doc)
    : QDialog(parent), FLabel(&label), FSideIndex(sideIndex), FDoc(doc) {
  RegisterLabelPropertiesTexts();
  // Must come before ApplyTexts, which already shows the first tab from FCurrent. The side index
  // is only kept here; Open selects its tab.
  FCurrent = PresetFromLabel(label);
  setObjectName(kForm);
  setProperty(kHelpContextProperty, kHelpContext);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  BuildControls();
  ApplyTexts();
  // Without a design there is no print layout to take sizes from.
  mbTBXButton3->setEnabled(FDoc != nullptr);
  frmLabelProperties = this;
}

TfrmLabelProperties::~TfrmLabelProperties() {
  // The child widgets are deleted by the base class, after FCurrent and FPresets are gone. A
  // signal sent by a dying child, such as a field losing focus, must not reach the handlers by
  // then.
  DisconnectChildren(this);
  // A window made later may have taken the pointer over, so only its own entry is cleared.
  if (frmLabelProperties == this) frmLabelProperties = nullptr;
}

void TfrmLabelProperties::BuildControls() {
  const auto named = [](QWidget* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
  };
  auto* root = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  Label1 = new QLabel(this);
  named(Label1, "Label1");
  mbTBXComboBox1 = new TmbTBXComboBox(this);
  named(mbTBXComboBox1, "mbTBXComboBox1");
  mbTBXComboBox1->setMinimumWidth(180);
  mbTBXButton1 = new TmbTBXButton(this);
  named(mbTBXButton1, "mbTBXButton1");
  mbTBXButton1->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  mbTBXButton2 = new TmbTBXButton(this);
  named(mbTBXButton2, "mbTBXButton2");
  mbTBXButton2->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  mbTBXButton3 = new TmbTBXButton(this);
  named(mbTBXButton3, "mbTBXButton3");
  mbTBXButton3->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  mbTBXComboBox2 = new TmbTBXComboBox(this);
  named(mbTBXComboBox2, "mbTBXComboBox2");
  // The three unit items are added empty and get their texts in ApplyTexts; their order is the
  // unit number that ConvertPreset takes.
  for (int i = 0; i < 3; ++i) mbTBXComboBox2->addItem(QString());
  top->addWidget(Label1);
  top->addWidget(mbTBXComboBox1, 1);
  top->addWidget(mbTBXButton1);
  top->addWidget(mbTBXButton2);
  top->addWidget(mbTBXButton3);
  top->addSpacing(12);
  top->addWidget(mbTBXComboBox2);
  root->addLayout(top);

  TabControl1 = new TmbTBXJvTabBar(this);
  named(TabControl1, "TabControl1");
  TabControl1->setExpanding(false);
  TabControl1->setDrawBase(true);
  TabControl1->setUsesScrollButtons(false);  // every tab in view: the window widens instead
  TabControl1->setIconSize(kTabPictureSize);
  // Tab positions and entry numbers are different things: EntryOfTab leads from one to the other.
  // The pictures follow the entry, while the texts set in ApplyTexts follow the position.
  for (int i = 0; i < kEntryCount; ++i)
    TabControl1->addTab(QIcon(QPixmap::fromImage(PartPicture(EntryOfTab(i), kTabPictureSize))), QString());
  root->addWidget(TabControl1);

  auto* body = new QHBoxLayout;
  auto* grid = new QGridLayout;
  CheckBox1 = new TmbTBXCheckBox(this);
  named(CheckBox1, "CheckBox1");
  grid->addWidget(CheckBox1, 0, 0, 1, 2);
  const std::array<const char*, 4> labelNames{"Label2", "Label3", "Label4", "Label6"};
  const std::array<const char*, 4> editNames{"Dim1Edit", "Dim2Edit", "Dim3Edit", "Dim4Edit"};
  // Pointers to the member pointers, so that the loop below can create the widgets and fill the
  // members at once. The position in these arrays is also the index into an entry's Dim and must
  // agree with DimEdit. Label5 is left out because it is a remark and has no field.
  std::array<QLabel**, 4> labels{&Label2, &Label3, &Label4, &Label6};
  std::array<TmbTBXEdit**, 4> edits{&Dim1Edit, &Dim2Edit, &Dim3Edit, &Dim4Edit};
  for (size_t i = 0; i < 4; ++i) {
    *labels[i] = new QLabel(this);
    named(*labels[i], labelNames[i]);
    *edits[i] = new TmbTBXEdit(this);
    named(*edits[i], editNames[i]);
    (*edits[i])->setMaximumWidth(110);
    (*edits[i])->installEventFilter(this);
    (*labels[i])->setBuddy(*edits[i]);
    grid->addWidget(*labels[i], static_cast<int>(i) + 1, 0);
    grid->addWidget(*edits[i], static_cast<int>(i) + 1, 1);
  }
  CheckBox2 = new TmbTBXCheckBox(this);
  named(CheckBox2, "CheckBox2");
  CheckBox2->setLayoutDirection(Qt::RightToLeft);  // the text on the left
  grid->addWidget(CheckBox2, 5, 0, 1, 2, Qt::AlignLeft);
  Label5 = new QLabel(this);
  named(Label5, "Label5");
  grid->addWidget(Label5, 6, 0, 1, 2);
  grid->setRowStretch(7, 1);
  body->addLayout(grid);
  body->addSpacing(8);

  Panel1 = new TmbTBXPanel(this);
  named(Panel1, "Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setFrameShadow(QFrame::Sunken);
  auto* pl = new QVBoxLayout(Panel1);
  pl->setContentsMargins(1, 1, 1, 1);
  Image1 = new QLabel(Panel1);
  named(Image1, "Image1");
  // Also sets the size of the picture that DrawPreview paints, 325 by 195.
  Image1->setFixedSize(325, 195);
  pl->addWidget(Image1);
  body->addWidget(Panel1, 0, Qt::AlignTop);
  root->addLayout(body, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Button1 = new TmbTBXButton(this);
  named(Button1, "Button1");
  Button1->setDefault(true);
  Button3 = new TmbTBXButton(this);
  named(Button3, "Button3");
  buttons->addWidget(Button1);
  buttons->addWidget(Button3);
  root->addLayout(buttons);
  resize(545, 305);

  // Signals are connected last: adding the first tab or the first unit item already changes the
  // current index, and the handlers use widgets that did not exist at that point.
  connect(TabControl1, &QTabBar::currentChanged, this, [this] { TabControl1Change(); });
  for (int i = 0; i < 4; ++i) {
    connect(DimEdit(i), &QLineEdit::textChanged, this, [this, i] { Dim1EditChange(i); });
    connect(DimEdit(i), &QLineEdit::editingFinished, this, [this, i] { Dim1EditExit(i); });
  }
  connect(mbTBXComboBox2, &QComboBox::currentIndexChanged, this, [this] { mbTBXComboBox2Change(); });
  // activated is sent only when the user chooses, and also when the same item is chosen again, so
  // a preset can be loaded a second time to undo edits made since.
  connect(mbTBXComboBox1, &QComboBox::activated, this, [this] { mbTBXComboBox1Change(); });
  connect(mbTBXButton1, &QPushButton::clicked, this, [this] { mbTBXButton1Click(); });
  connect(mbTBXButton2, &QPushButton::clicked, this, [this] { mbTBXButton2Click(); });
  connect(mbTBXButton3, &QPushButton::clicked, this, [this] { mbTBXButton3Click(); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmLabelProperties::ApplyTexts() {
  ApplyFormTexts(this);
  ApplyFormHints(this, kForm);
  // The earlier state is put back rather than false, so that the call also works while a caller
  // holds FUpdating raised.
  const bool was = FUpdating;
  FUpdating = true;
  for (int i = 0; i < kEntryCount; ++i) TabControl1->setTabText(i, Txt(IDS_TabFirst + i));
  for (int i = 0; i < 3; ++i) mbTBXComboBox2->setItemText(i, Txt(IDS_UnitFirst + i));
  FUpdating = was;
  // Some labels depend on the tab as well as on the language: Label4 reads "Inner diameter" for a
  // business card and "Spine width" elsewhere. They are set again after the general captions.
  if (TabControl1->currentIndex() >= 0 && FLabel) TabControl1Change();
}

void TfrmLabelProperties::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) ApplyTexts();
  QDialog::changeEvent(event);
}

TmbTBXEdit* TfrmLabelProperties::DimEdit(int field) const {
  switch (field) {
    case 0: return Dim1Edit;
    case 1: return Dim2Edit;
    case 2: return Dim3Edit;
    default: return Dim4Edit;
  }
}

// The entry shown; callers treat a negative number as no tab and do nothing.
int TfrmLabelProperties::CurrentEntry() const { return EntryOfTab(TabControl1->currentIndex()); }

// Prepares the window before it is run. Presets that cannot be read do not stop it: the user is
// told, the list stays empty and the result is still true.
bool TfrmLabelProperties::Open(const QString& presetsFile, const QString& seedFile) {
  FPresetsFile = presetsFile;
  FUpdating = true;
  FCurrent = PresetFromLabel(*FLabel);
  FUpdating = false;
  // Goes before the load, so that whatever it puts into the presets file is read in this same
  // opening.
  SeedPresets(presetsFile, seedFile);
  QString reason;
  // Kept until SavePresets, which must know whether the file's contents were ever seen.
  FPresetsUnread = !LoadPresetsFile(presetsFile, FCurrent, &FPresets, &reason);
  if (FPresetsUnread) {
    // The sizes can still be edited: the dialog opens without presets.
    FPresets.clear();
    dialogs::MessageDlg(Txt(IDS_ReadError) + QStringLiteral("\n") + reason + QStringLiteral("\n\n") +
                            Txt(IDS_StartEmpty),
                        dialogs::mtError, dialogs::mbOK, parentWidget());
  }
  FillPresetList();
  // Held to 0 to 2, the three items of the unit list.
  const int unit = std::clamp(CurrentMeasUnit(), 0, 2);
  FUpdating = true;
  mbTBXComboBox2->setCurrentIndex(unit);
  FUpdating = false;
  // The unit list was set with its handler muted, so the conversion is done here by hand.
  ConvertPreset(FCurrent, unit);
  FUpdating = true;
  TabControl1->setCurrentIndex(TabOfSide(FSideIndex));
  FUpdating = false;
  // currentChanged is not sent when the wanted tab is already the current one, as the first tab is
  // after construction. The explicit call makes sure that the converted sizes are shown.
  TabControl1Change();
  return true;
}

void TfrmLabelProperties::FillPresetList() {
  const bool was = FUpdating;
  FUpdating = true;
  mbTBXComboBox1->clear();
  // Sorts slot numbers and leaves FPresets in its own order, with each item carrying its slot as
  // data. Presets "B" and "A" in slots 0 and 1 are listed as "A" with data 1 and "B" with data 0.
  // Code that goes from the list to FPresets must therefore use the item's data and not its
  // position.
  std::vector<int> order(FPresets.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    return QString::localeAwareCompare(FPresets[static_cast<size_t>(a)].Name, FPresets[static_cast<size_t>(b)].Name) < 0;
  });
  for (int i : order) mbTBXComboBox1->addItem(FPresets[static_cast<size_t>(i)].Name, i);
  // No preset is chosen at first, since the sizes shown are the label's own.
  mbTBXComboBox1->setCurrentIndex(-1);
  FUpdating = was;
}

void TfrmLabelProperties::TabControl1Change() {
  const int e = CurrentEntry();
  if (e < 0) return;
  const TPresetEntry& entry = FCurrent.Entries[static_cast<size_t>(e)];
  const bool was = FUpdating;
  // Without this, setting a field's text would run Dim1EditChange and store the formatted text in
  // place of the exact value, and setting CheckBox2 would rewrite Val1 and enter this method
  // again.
  FUpdating = true;
  CheckBox1->setChecked(entry.Visible);
  for (int i = 0; i < 4; ++i) DimEdit(i)->setText(FormatLength(entry.Dim[static_cast<size_t>(i)]));
  CheckBox2->setChecked(entry.Val1 > 0);
  FUpdating = was;

  // A disc uses the first two fields as outer and inner diameter, other parts as width and height.
  // The third field serves only the back, the DVD box and the business card.
  Label2->setText(Txt(e == enDisc ? IDS_Outer : IDS_Width));
  Label3->setText(Txt(e == enDisc ? IDS_Inner : IDS_Height));
  Label4->setText(e == enBusinessCard ? Txt(IDS_Inner) : lang::Caption(kForm, QStringLiteral("Label4")));
  const bool spine = e == enBack || e == enDVDBox || e == enBusinessCard;
  Label4->setVisible(spine);
  Dim3Edit->setVisible(spine);
  const bool card = e == enBusinessCard;
  CheckBox2->setVisible(card);
  // The corner radius applies to a card only while Val1 is set, which is why CheckBox2Click runs
  // this method again.
  Label6->setVisible(card && entry.Val1 != 0);
  Dim4Edit->setVisible(card && entry.Val1 != 0);
  // The inside takes its sizes from the front, so its width and height can be seen here but not
  // edited.
  const bool inside = e == enInside;
  for (QWidget* w : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Dim1Edit),
                     static_cast<QWidget*>(Label3), static_cast<QWidget*>(Dim2Edit)})
    w->setEnabled(!inside);
  Label5->setVisible(inside);
  DrawPreview();
}

void TfrmLabelProperties::DrawPreview() {
  FPreview = QImage(Image1->size(), QImage::Format_RGB32);
  // The qualifier is needed: inside the class the plain name finds this method, which takes no
  // arguments, and not the function in labelprops.
  labelprops::DrawPreview(FPreview, FCurrent, CurrentEntry());
  Image1->setPixmap(QPixmap::fromImage(FPreview));
}

// Runs on each change of a field's text and keeps FCurrent up to date while the user types. Limits
// are not applied until the field is left, since a half-typed number may be out of range.
void TfrmLabelProperties::Dim1EditChange(int field) {
  if (FUpdating) return;
  const int e = CurrentEntry();
  if (e < 0 || field < 0 || field > 3) return;
  TPresetEntry& entry = FCurrent.Entries[static_cast<size_t>(e)];
  double v = 0;
  // Text that is not a length leaves the last good value in place.
  if (ParseLength(DimEdit(field)->text(), &v)) entry.Dim[static_cast<size_t>(field)] = v;
  // The inside follows the front in all four values, which keeps the locked inside tab correct.
  if (e == enFront) FCurrent.Entries[enInside].Dim = entry.Dim;
  DrawPreview();
}

void TfrmLabelProperties::Dim1EditExit(int field) {
  if (field < 0 || field > 3) return;
  TmbTBXEdit* edit = DimEdit(field);
  // An empty field counts as zero, which the clamp below may still raise to the smallest length
  // allowed.
  if (edit->text().trimmed().isEmpty()) edit->setText(FormatLength(0));
  double v = 0;
  if (!ParseLength(edit->text(), &v)) {
    const int e = CurrentEntry();
    // Text that cannot be read is replaced by the value last stored for this field.
    v = e >= 0 ? FCurrent.Entries[static_cast<size_t>(e)].Dim[static_cast<size_t>(field)] : 0;
  }
  const QString text = FormatLength(ClampFieldLength(v, FCurrent.Units));
  // A changed text stores itself through textChanged. An unchanged one sends no signal, so the
  // handler is called directly; either way the clamped value ends up in FCurrent.
  if (text != edit->text()) edit->setText(text);
  else Dim1EditChange(field);
}

bool TfrmLabelProperties::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    for (int i = 0; i < 4; ++i) {
      if (watched != DimEdit(i)) continue;
      auto* key = static_cast<QKeyEvent*>(event);
      const QString text = key->text();
      // Keys that type nothing (arrows, Tab, Backspace, Delete, Escape, Return) pass.
      if (text.isEmpty() || !text.at(0).isPrint()) return false;
      // Shortcuts such as Ctrl+V pass, so pasted text is not checked here; Dim1EditChange and
      // Dim1EditExit deal with it.
      if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
      const QString sep = QLocale().decimalPoint();
      bool allowed = true;
      for (const QChar c : text) {
        if (c.isDigit()) continue;
        // One decimal separator is allowed, not counting text about to be typed over. With "2.5"
        // in the field and nothing selected a second separator is dropped; with ".5" selected only
        // "2" remains, so it is accepted.
        if (QString(c) == sep && !DimEdit(i)->text().remove(DimEdit(i)->selectedText()).contains(sep)) continue;
        allowed = false;
      }
      return !allowed;  // a dropped key is eaten
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmLabelProperties::mbTBXComboBox2Change() {
  if (FUpdating) return;
  const int unit = mbTBXComboBox2->currentIndex();
  if (unit < 0) return;
  // Nothing typed is lost, because each keystroke that gives a length is already in FCurrent.
  ConvertPreset(FCurrent, unit);
  TabControl1Change();
}

void TfrmLabelProperties::mbTBXComboBox1Change() {
  if (FUpdating) return;
  const int item = mbTBXComboBox1->currentIndex();
  if (item < 0) return;
  const int slot = mbTBXComboBox1->itemData(item).toInt();
  if (slot < 0 || slot >= static_cast<int>(FPresets.size())) return;
  FCurrent = FPresets[static_cast<size_t>(slot)];
  FUpdating = true;
  // The preset brings its own unit and its sizes are already in it. The list is only made to
  // agree; with its handler running, they would go through a conversion.
  mbTBXComboBox2->setCurrentIndex(FCurrent.Units);
  FUpdating = false;
  TabControl1Change();
}

void TfrmLabelProperties::mbTBXButton2Click() {
  const QString proposed = FCurrent.Name.isEmpty() ? Txt(IDS_Preset) : FCurrent.Name;
  const std::optional<QString> answer = dialogs::Chooser().Text(this, Txt(IDS_NameTitle), Txt(IDS_NamePrompt), proposed);
  if (!answer) return;
  const QString name = answer->trimmed();
  if (name.isEmpty()) return;
  FCurrent.Name = name;  // proposed again next time, also when the save goes no further
  int item = -1;
  // Names are compared without regard to letter case, so saving "cd front" asks to overwrite "CD
  // Front", and the list then takes the new spelling.
  for (int i = 0; i < mbTBXComboBox1->count(); ++i)
    if (mbTBXComboBox1->itemText(i).compare(name, Qt::CaseInsensitive) == 0) item = i;
  int slot;
  if (item < 0) {
    slot = static_cast<int>(FPresets.size());
    // The limit applies to new names only; an existing preset can still be overwritten when the
    // list is full.
    if (slot >= kMaxPresets) return;
    FPresets.emplace_back();
  } else {
    if (dialogs::MessageDlg(Fmt(IDS_Overwrite, name), dialogs::mtConfirmation, dialogs::mbYesNo, this) !=
        dialogs::mrYes)
      return;
    slot = mbTBXComboBox1->itemData(item).toInt();
  }
  FPresets[static_cast<size_t>(slot)] = FCurrent;
  FPresetsChanged = true;
  FUpdating = true;
  if (item < 0) {
    // Refilling sorts the new name into place, so its position is not known beforehand and is
    // looked up by slot. FillPresetList leaves FUpdating raised, as it found it.
    FillPresetList();
    item = mbTBXComboBox1->findData(slot);
  } else {
    mbTBXComboBox1->setItemText(item, name);
  }
  mbTBXComboBox1->setCurrentIndex(item);
  FUpdating = false;
}

void TfrmLabelProperties::mbTBXButton1Click() {
  const int item = mbTBXComboBox1->currentIndex();
  if (item < 0) return;
  const int slot = mbTBXComboBox1->itemData(item).toInt();
  if (slot < 0 || slot >= static_cast<int>(FPresets.size())) return;
  if (dialogs::MessageDlg(Fmt(IDS_Delete, mbTBXComboBox1->itemText(item)), dialogs::mtConfirmation,
                          dialogs::mbYesNo, this) != dialogs::mrYes)
    return;
  FPresets.erase(FPresets.begin() + slot);
  FPresetsChanged = true;
  FUpdating = true;
  mbTBXComboBox1->removeItem(item);
  // Erasing moves the later presets down one slot, and the items must follow. With slot 2 deleted,
  // items holding 3 and 4 now hold 2 and 3, while 0 and 1 stay.
  for (int i = 0; i < mbTBXComboBox1->count(); ++i) {
    const int s = mbTBXComboBox1->itemData(i).toInt();
    if (s > slot) mbTBXComboBox1->setItemData(i, s - 1);
  }
  mbTBXComboBox1->setCurrentIndex(-1);
  FUpdating = false;
}

void TfrmLabelProperties::mbTBXButton3Click() {
  // The print dialog hands the layout chosen to this dialog while it is open.
  if (FDoc) ExecuteGetDimFromLayout(*FDoc, Button1->text(), Button3->text(), this);
}

void TfrmLabelProperties::TakeLayoutSizes(const TPrintLayout& layout) { TakeLayoutSizes(PlacedSizesOf(layout)); }

void TfrmLabelProperties::TakeLayoutSizes(const QVector<TPlacedSize>& sizes) {
  // Changes the working copy only, so Cancel still discards sizes taken from a layout.
  labelprops::TakePlacedSizes(FCurrent, sizes);
  TabControl1Change();
}

void TfrmLabelProperties::CheckBox1Click() {
  if (FUpdating) return;
  const int e = CurrentEntry();
  if (e >= 0) FCurrent.Entries[static_cast<size_t>(e)].Visible = CheckBox1->isChecked();
}

void TfrmLabelProperties::CheckBox2Click() {
  if (FUpdating) return;
  const int e = CurrentEntry();
  if (e < 0) return;
  // Unlike CheckBox1, this changes which fields are in use, so the whole tab is shown again.
  FCurrent.Entries[static_cast<size_t>(e)].Val1 = CheckBox2->isChecked() ? 1 : 0;
  TabControl1Change();
}

void TfrmLabelProperties::Button1Click() {
  // A field being typed in counts as left.
  for (int i = 0; i < 4; ++i)
    if (DimEdit(i)->hasFocus()) Dim1EditExit(i);
  // Looks at every part, not just the tab in view. When none is visible the window stays open for
  // the user to correct it.
  bool any = false;
  for (const TPresetEntry& e : FCurrent.Entries) any = any || e.Visible;
  if (!any) {
    dialogs::MessageDlg(Txt(IDS_NoneVisible), dialogs::mtError, dialogs::mbOK, this);
    return;
  }
  accept();
}

// The only place where the window writes to the label; it is called after the window has closed
// with OK.
void TfrmLabelProperties::ApplyToLabel() {
  FUpdating = true;
  ApplyPresetToLabel(FCurrent, *FLabel);
  FUpdating = false;
}

// Writes the whole list at once. Saving and deleting in the window change only FPresets, so after
// Cancel the file keeps its old presets.
bool TfrmLabelProperties::SavePresets() {
  // A file that could not be read is replaced only by presets the user saved or deleted.
  if (FPresetsUnread && !FPresetsChanged) return true;
  QString reason;
  if (SavePresetsFile(FPresetsFile, FPresets, &reason)) return true;
  dialogs::MessageDlg(Txt(IDS_WriteError) + QStringLiteral("\n") + reason, dialogs::mtError, dialogs::mbOK,
                      parentWidget());
  return false;
}


bool EditLabelProperties(TCDLabel& label, int sideIndex, QWidget* parent, const QString& presetsFile,
                         const QString& seedFile, TDocContext* doc) {
  TfrmLabelProperties dialog(label, sideIndex, parent, doc);
  // Empty paths stand for the user's own presets file and the seed file.
  if (!dialog.Open(presetsFile.isEmpty() ? UserPresetsFile() : presetsFile,
                   seedFile.isEmpty() ? SeedPresetsFile() : seedFile))
    return false;
  if (RunModal(dialog) != QDialog::Accepted) return false;
  dialog.ApplyToLabel();
  // The result is not passed on: the label has been changed by now, and a failed write has already
  // been reported to the user.
  dialog.SavePresets();
  return true;
}

bool ExecuteLabelProperties(TDocContext& doc, QWidget* parent) {
  TCDLabel& label = doc.Label();
  TDocEdit edit(doc, TDocChange::Sizes);
  // Before and after are both read from the label and not from the window, whose copy may be in
  // another unit.
  const TPreset before = PresetFromLabel(label);
  if (!EditLabelProperties(label, label.FCurrentSide, parent ? parent : doc.DialogParent(), QString(), QString(),
                           &doc))
    return false;
  // OK without a change (up to the rounding of a unit there and back) takes no undo step.
  const TPreset after = PresetFromLabel(label);
  // With moving outside not allowed, objects left outside by a smaller part are brought back in. A
  // moved object counts as a change even if every size stayed the same.
  bool changed =
      !settings::Get<settings::AllowMoveOutside>(LabelHost()) && MoveObjectsInside(label);
  for (int e = 0; e < kEntryCount; ++e) {
    const TPresetEntry& a = before.Entries[static_cast<size_t>(e)];
    const TPresetEntry& b = after.Entries[static_cast<size_t>(e)];
    changed = changed || a.Visible != b.Visible || a.Val1 != b.Val1;
    // A width of 4.75 that comes back as 4.7500000000001 is off by about 1e-13 and does not count
    // as changed.
    for (size_t d = 0; d < 4; ++d) changed = changed || std::abs(a.Dim[d] - b.Dim[d]) > 1e-9;
  }
  if (changed)
    edit.Changed();
  else
    edit.Cancel();
  return true;
}

bool ExecuteGetDimFromLayout(TDocContext& doc, const QString& okCaption, const QString& cancelCaption,
                             QWidget* parent) {
  // Without a parent given, the print dialog belongs to the properties window if that is open, so
  // that it appears above it.
  if (!parent) parent = frmLabelProperties ? frmLabelProperties : doc.DialogParent();
  QVector<TPlacedSize> sizes;
  if (!ExecutePrintDialog(doc, true, {okCaption, cancelCaption}, parent, &sizes)) return false;
  // With the window open, the sizes go into its working copy and wait for its OK. Otherwise they
  // are applied to the design at once, as an edit of their own.
  if (frmLabelProperties) {
    frmLabelProperties->TakeLayoutSizes(sizes);
    return true;
  }
  TDocEdit edit(doc, TDocChange::Sizes);
  doccmd::ApplyLayoutSizes(edit, sizes);
  return true;
}
