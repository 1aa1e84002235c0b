/*
 * Edits a table of named fields and their records in a modal grid, one row per record and one
 * column per field, with the row number and a "Used" mark in front. The grid is the working copy:
 * LoadFields fills it, the commands and PasteText change it, and StoreFields writes it back once
 * the dialog is accepted, so a cancel leaves the caller's fields alone. Field indexes are grid
 * columns less kFirstField. FLoading keeps the field count box from acting on values set by code,
 * and FHeaderColumn tells whether a field name is being edited. Growth is measured against the
 * limits of TCustomFields before the grid changes.
 */
#include "workspace/dialogs/frm_fields_editor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/action_rows.h"
#include "controls/form_teardown.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/plain_text.h"
#include "controls/themed_controls.h"
#include "core/document/cd_label.h"
#include "core/document/custom_fields.h"
#include "core/document/doc_edit.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "workspace/document/doc_context.h"

namespace {

const QString kForm = QStringLiteral("frmFieldsEditor");
const QString kPasteForm = QStringLiteral("frmPasteQuestion");

// Ids of the editor's texts. The command ids run on from IDS_ANew, so IDS_AInsert is 21 and
// IDS_AUncheckAll is 29; a new id put between them shifts those after it.
enum : int {
  IDS_Nr = 5, IDS_Used = 6, IDS_DeleteRows = 7, IDS_DeleteUsed = 8, IDS_EmptyName = 9,
  IDS_NameTaken = 10, IDS_NameMarks = 11, IDS_PasteTooLarge = 12, IDS_TableFull = 13,
  IDS_ANew = 20, IDS_AInsert, IDS_ADelete, IDS_AMoveUp, IDS_AMoveDown, IDS_ADeleteUsed, IDS_APaste,
  IDS_AToggleSelected, IDS_ACheckAll, IDS_AUncheckAll,
};

// Pasted text beyond this many characters is refused before it is split.
constexpr qsizetype kMaxPasteChars = 64 * 1024 * 1024;
constexpr int kFieldColumnWidth = 200;
constexpr int kFirstField = 2;  // columns 0 and 1: row number and "Used"

using Row = TActionRow<TfrmFieldsEditor>;
using F = TfrmFieldsEditor;

// The editor's commands; their keys work while the focus is inside the editor.
const Row kActions[] = {
    {{"ANew", IDS_ANew, "Ctrl+N"}, &F::ANewExecute},
    {{"AInsert", IDS_AInsert, "Ins"}, &F::AInsertExecute},
    {{"ADelete", IDS_ADelete, "Del"}, &F::ADeleteExecute},
    {{"AMoveUp", IDS_AMoveUp, "Ctrl+Up"}, &F::AMoveUpExecute},
    {{"AMoveDown", IDS_AMoveDown, "Ctrl+Down"}, &F::AMoveDownExecute},
    {{"ADeleteUsed", IDS_ADeleteUsed}, &F::ADeleteUsedExecute},
    {{"APaste", IDS_APaste, "Ctrl+V"}, &F::APasteExecute},
    {{"AToggleSelected", IDS_AToggleSelected, "Ctrl+T"}, &F::AToggleSelectedExecute},
    {{"ACheckAll", IDS_ACheckAll, "Ctrl+H"}, &F::ACheckAllExecute},
    {{"AUncheckAll", IDS_AUncheckAll, "Ctrl+J"}, &F::AUncheckAllExecute},
};

// Both dialog constructors call this before they apply texts. The static initialiser runs its body
// once per process, so further calls cost nothing and register nothing twice.
void RegisterFieldsEditorTexts() {
  static const bool done = [] {
    lang::RegisterCaptions(kForm, {
        {"frmFieldsEditor", "Custom Fields Editor", "Uređivanje polja za spajanje"},
        {"Label1", "Number of fields", "Broj polja"},
        {"SpinEdit1.Hint", "Number of columns", "Broj kolona"},
        {"Button1", "&Ok", "&U redu"},
        {"Button3", "&Cancel", "&Otkaži"},
    });
    lang::RegisterTexts(kForm, {
        {IDS_ANew, "&New Row", "&Novi red"},
        {IDS_AInsert, "&Insert Row", "&Umetni red"},
        {IDS_ADelete, "&Delete Selected", "&Obriši izabrane"},
        {IDS_AMoveUp, "Move &Up", "Pomeri &gore"},
        {IDS_AMoveDown, "Move &Down", "Pomeri &dole"},
        {IDS_ADeleteUsed, "De&lete Used", "Obriši &iskorišćene"},
        {IDS_APaste, "&Paste", "&Nalepi"},
        {IDS_AToggleSelected, "&Toggle Selected", "Obr&ni oznaku izabranih"},
        {IDS_ACheckAll, "&Check All", "Označi &sve"},
        {IDS_AUncheckAll, "&Uncheck All", "Ukloni sve o&znake"},
        {IDS_Nr, "Nr", "Br."},
        {IDS_Used, "Used", "Iskorišćen"},
        {IDS_DeleteRows, "Are you sure you want to delete selected rows?",
         "Da li sigurno želite da obrišete izabrane redove?"},
        {IDS_DeleteUsed, "Are you sure you want to delete used values?",
         "Da li sigurno želite da obrišete iskorišćene vrednosti?"},
        {IDS_EmptyName, "A field needs a name.", "Polje mora imati naziv."},
        {IDS_NameTaken, "There is already a field named \"%s\".", "Već postoji polje sa nazivom \"%s\"."},
        {IDS_NameMarks, "A field name cannot contain \"%%\": \"%s\".",
         "Naziv polja ne može sadržati \"%%\": \"%s\"."},
        {IDS_PasteTooLarge, "The clipboard holds more values than a design can take.",
         "Ostava sadrži više vrednosti nego što dizajn može da primi."},
        {IDS_TableFull, "A design holds at most 4000000 values: the table cannot grow further.",
         "Dizajn sadrži najviše 4000000 vrednosti: tabela ne može dalje da raste."},
    });
    lang::RegisterCaptions(kPasteForm, {
        {"frmPasteQuestion", "Paste", "Nalepljivanje"},
        {"Label1", "What do you want to do?", "Šta želite da uradite?"},
        {"Button100", "Append to list", "Dodaj na kraj spiska"},
        {"Button101", "Replace selected and beyond", "Zameni od izabranog nadalje"},
        {"Button102", "Remove all old values", "Ukloni sve stare vrednosti"},
        {"ButtonCancel", "Cancel", "Otkaži"},
    });
    return true;
  }();
  (void)done;
}

QString Txt(int id) { return lang::Text(kForm, id); }
// A plain replacement of "%s", not printf formatting: a "%%" in the text is left as it is, and a
// "%s" inside arg is not filled in again.
QString Fmt(int id, const QString& arg) { return Txt(id).replace(QStringLiteral("%s"), arg); }

// Takes a grid column, not a field index: column 2, the first field, gets the prefix followed by
// 1, column 3 the prefix followed by 2.
QString DefaultFieldName(int column) { return QString::fromLatin1(TCustomFields::kFieldPrefix) + QString::number(column - 1); }

// The row number: drawn from the item's row, never stored.
class TNumberItem : public QTableWidgetItem {
 public:
  TNumberItem() { setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable); setTextAlignment(Qt::AlignCenter); }
  // Reading row() at draw time means that inserting, removing or swapping rows needs no
  // renumbering.
  QVariant data(int role) const override {
    if (role == Qt::DisplayRole) return row() + 1;
    return QTableWidgetItem::data(role);
  }
  QTableWidgetItem* clone() const override { return new TNumberItem; }
};

// The flags leave out ItemIsEditable, so the cell opens no text editor and its state changes
// through the check box alone.
QTableWidgetItem* NewUsedItem(bool used) {
  auto* item = new QTableWidgetItem;
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  item->setCheckState(used ? Qt::Checked : Qt::Unchecked);
  item->setTextAlignment(Qt::AlignCenter);
  return item;
}

// The grid's cells: values of used records in the grey of disabled text, the active cell in
// bold, and the "Used" box in the middle of its cell (a click on it toggles it).
class TGridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Other columns take the standard drawing, which still picks up the grey and the bold from
    // initStyleOption below.
    if (index.column() != 1) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    QStyle* style = Style(cell);
    // Measured while the option still has its check indicator feature. Once that is cleared on the
    // next line, a style need not give the box any size.
    const QRect box = CheckRect(cell);
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;  // the cell without its box
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    QStyleOptionViewItem check(cell);
    check.rect = box;
    // The cell has already drawn its focus, so the box is drawn without it; On or Off is derived
    // from the check state.
    check.state = (cell.state & ~QStyle::State_HasFocus) |
                  (cell.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, cell.widget);
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    // The base call comes first because it fills palette and font from the model; run later, it
    // could overwrite the grey and the bold set here.
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() < kFirstField) return;
    // The mark is read from column 1 of the same row at each drawing, so no colour is stored in
    // the value cells and none can go stale.
    if (index.sibling(index.row(), 1).data(Qt::CheckStateRole).toInt() == Qt::Checked) {
      const QColor grey = option->palette.color(QPalette::Disabled, QPalette::Text);
      option->palette.setColor(QPalette::Text, grey);
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option->widget); view && view->currentIndex() == index)
      option->font.setBold(true);
  }

  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                       event->type() == QEvent::MouseButtonDblClick;
    // Keys stay with the base class, so the space bar still toggles the box. Mouse events in
    // column 1 are handled here because the base class would test the box at the style's usual
    // place, not in the middle.
    if (index.column() != 1 || !mouse) return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* click = static_cast<QMouseEvent*>(event);
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // A press beside the box is reported as not handled, so it merely selects the row as in other
    // columns.
    if (click->button() != Qt::LeftButton || !CheckRect(cell).contains(click->position().toPoint())) return false;
    // Press and double click are swallowed and each release toggles. A double click brings two
    // releases, so the mark ends where it started, just as after two single clicks.
    if (event->type() != QEvent::MouseButtonRelease) return true;  // the release toggles
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  }

 private:
  static QStyle* Style(const QStyleOptionViewItem& option) {
    return option.widget ? option.widget->style() : QApplication::style();
  }
  // Used for drawing and for the hit test alike, so the spot that reacts to a click is the box the
  // user sees. The size comes from the style, the place from centring it in the cell.
  static QRect CheckRect(const QStyleOptionViewItem& cell) {
    const QSize size = Style(cell)->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, cell.widget).size();
    return QStyle::alignedRect(cell.direction, Qt::AlignCenter, size, cell.rect);
  }
};

// Holds the replacement for the paste dialog. As a function-local static it is built at first use,
// so it can be set from code that runs during static initialisation.
TPasteQuestion& PasteQuestion() {
  static TPasteQuestion question;
  return question;
}

TPasteChoice AskPaste(QWidget* parent) {
  // An installed question answers instead of the dialog, so a paste can run without a window.
  if (PasteQuestion()) return PasteQuestion()();
  TfrmPasteQuestion dialog(parent);
  RunModal(dialog);
  return dialog.Choice();
}

}  // namespace

// Hands back the question that was in force, so that a caller can put it back later. An empty
// question brings the dialog back.
TPasteQuestion SetPasteQuestion(TPasteQuestion question) {
  TPasteQuestion previous = std::move(PasteQuestion());
  PasteQuestion() = std::move(question);
  return previous;
}

// ---- paste question ----

TfrmPasteQuestion::TfrmPasteQuestion(QWidget* parent) : QDialog(parent) {
  RegisterFieldsEditorTexts();
  setObjectName(kPasteForm);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont big = Label1->font();
  big.setBold(true);
  Label1->setFont(big);
  top->addWidget(Label1, 1);
  root->addLayout(top);
  for (const TPasteChoice choice : {pcAppend, pcReplace, pcRemoveAll}) {
    auto* b = new TmbTBXButton(this);
    // The name carries the number of the choice, and the captions are registered for Button100 to
    // Button102. The enum values and those names must stay in step, or a button finds no caption.
    b->setObjectName(QStringLiteral("Button%1").arg(int(choice)));
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 12px;"));
    connect(b, &QPushButton::clicked, this, [this, choice] {
      // The choice is stored before accept() ends the modal run, since AskPaste reads it right
      // after. Cancel leaves FChoice untouched.
      FChoice = choice;
      accept();
    });
    root->addWidget(b);
  }
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  auto* cancel = new TmbTBXButton(this);
  cancel->setObjectName(QStringLiteral("ButtonCancel"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  bottom->addWidget(cancel);
  root->addLayout(bottom);
  ApplyFormTexts(this);
  setMinimumWidth(340);
}

// ---- editor ----

TfrmFieldsEditor::TfrmFieldsEditor(QWidget* parent) : QDialog(parent) {
  // The order matters: texts are registered, then the controls are made, then the texts are put on
  // them. The grid has no columns yet, so ApplyTexts skips its two fixed headings until
  // SetColumnCount makes room for them.
  RegisterFieldsEditorTexts();
  setObjectName(kForm);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setSizeGripEnabled(true);
  BuildControls();
  ApplyTexts();
  resize(604, 443);
}

// Qt deletes child widgets in the base destructor, when the members of this class are already
// gone. A child signalling at that point, such as an edit that loses the focus, would run a lambda
// on a half-destroyed dialog.
TfrmFieldsEditor::~TfrmFieldsEditor() { DisconnectChildren(this); }

void TfrmFieldsEditor::BuildControls() {
  auto* root = new QVBoxLayout(this);
  TActionOptions options;
  options.textForm = kForm;
  options.widgetShortcuts = true;
  // The actions come first because the toolbar and the grid's context menu below look them up by
  // name.
  FActions = CreateActions(this, this, kActions, options);

  SpTBXToolbar1 = new QToolBar(this);
  SpTBXToolbar1->setObjectName(QStringLiteral("SpTBXToolbar1"));
  SpTBXToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const char* name : {"ANew", "ADelete", "AMoveUp", "AMoveDown", "APaste"})
    SpTBXToolbar1->addAction(Action(QString::fromLatin1(name)));
  SpTBXToolbar1->addSeparator();
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  SpTBXToolbar1->addWidget(Label1);
  SpinEdit1 = new TmbTBXSpinEdit(this);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->setRange(1, TCustomFields::kMaxFieldCount);
  SpinEdit1->setValue(1);
  // Without this every keystroke would count. With 30 fields, typing 25 would pass through 2, cut
  // the table to two fields and lose the values of the others before the 5 is typed.
  SpinEdit1->setKeyboardTracking(false);
  SpTBXToolbar1->addWidget(SpinEdit1);
  root->addWidget(SpTBXToolbar1);

  AdvStringGrid1 = new QTableWidget(this);
  AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
  AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  AdvStringGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  AdvStringGrid1->verticalHeader()->setVisible(false);
  AdvStringGrid1->verticalHeader()->setDefaultSectionSize(21);
  AdvStringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  AdvStringGrid1->horizontalHeader()->setHighlightSections(false);
  QFont bold = AdvStringGrid1->horizontalHeader()->font();
  bold.setBold(true);
  AdvStringGrid1->horizontalHeader()->setFont(bold);
  // One delegate serves all columns and tells them apart by index; the grid is its parent and
  // deletes it.
  AdvStringGrid1->setItemDelegate(new TGridDelegate(AdvStringGrid1));
  AdvStringGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  for (const char* name : {"ANew", "AInsert", "ADelete", "AMoveUp", "AMoveDown", "ADeleteUsed", "APaste",
                           "AToggleSelected", "ACheckAll", "AUncheckAll"})
    AdvStringGrid1->addAction(Action(QString::fromLatin1(name)));
  // Brings the grid's key presses to eventFilter before the grid sees them, which is how Down on
  // the last row can add a record.
  AdvStringGrid1->installEventFilter(this);
  root->addWidget(AdvStringGrid1, 1);
  // A record's "Used" mark greys its values: the whole row is drawn again when the mark changes,
  // not only the mark's cell.
  connect(AdvStringGrid1->model(), &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
            // Skips changes whose column range leaves out column 1. A typed value in column 4 goes
            // no further, while a range from 0 to 2 covers the mark and redraws the rows.
            if (topLeft.column() > 1 || bottomRight.column() < 1) return;
            // Positions are relative to the viewport and can lie outside it for rows scrolled
            // away; update() clips the rectangle to what is visible.
            const int top = AdvStringGrid1->rowViewportPosition(topLeft.row());
            const int bottom =
                AdvStringGrid1->rowViewportPosition(bottomRight.row()) + AdvStringGrid1->rowHeight(bottomRight.row());
            QWidget* view = AdvStringGrid1->viewport();
            view->update(QRect(0, top, view->width(), bottom - top));
          });

  // A child of the header, so that it lies over a heading and EditHeader can place it in the
  // header's own coordinates.
  HeaderEdit = new TmbTBXEdit(AdvStringGrid1->horizontalHeader());
  HeaderEdit->setObjectName(QStringLiteral("HeaderEdit"));
  HeaderEdit->hide();
  HeaderEdit->installEventFilter(this);
  // editingFinished also comes when the edit loses the focus, so clicking elsewhere takes the name
  // too. CommitHeaderEdit ignores the call when no edit is open.
  connect(HeaderEdit, &QLineEdit::editingFinished, this, [this] { CommitHeaderEdit(); });
  connect(AdvStringGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (column >= kFirstField) EditHeader(column - kFirstField);
  });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button3 = new TmbTBXButton(this);
  Button3->setObjectName(QStringLiteral("Button3"));
  // No default button: Enter commits a cell, a field name or the number of fields, and only a
  // click on OK closes the window.
  for (TmbTBXButton* b : {Button1, Button3}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  buttons->addWidget(Button1);
  buttons->addWidget(Button3);
  root->addLayout(buttons);

  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) { SpinEdit1ValueChange(v); });
  connect(Button1, &QPushButton::clicked, this, [this] {
    // Takes a name still being typed, so that the check and the later StoreFields see it.
    CommitHeaderEdit();
    if (CheckFieldNames()) accept();
  });
  connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

// Runs at construction, at each language change and when the first columns appear. The field names
// in the header are data, not texts, and are left alone.
void TfrmFieldsEditor::ApplyTexts() {
  ApplyFormTexts(this);
  actions::TranslateActions(FActions);
  const QString hint = lang::Caption(kForm, QStringLiteral("SpinEdit1.Hint"));
  SpinEdit1->setToolTip(PlainToolTip(hint));
  if (AdvStringGrid1->columnCount() >= kFirstField) {
    AdvStringGrid1->setHorizontalHeaderItem(0, new QTableWidgetItem(Txt(IDS_Nr)));
    AdvStringGrid1->setHorizontalHeaderItem(1, new QTableWidgetItem(Txt(IDS_Used)));
    // The width follows the translated heading: its text, two more letters and 8 pixels as margin.
    AdvStringGrid1->setColumnWidth(1, AdvStringGrid1->fontMetrics().horizontalAdvance(Txt(IDS_Used) + QStringLiteral("XX")) + 8);
  }
}

void TfrmFieldsEditor::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) ApplyTexts();
  QDialog::changeEvent(event);
}

QAction* TfrmFieldsEditor::Action(const QString& name) const { return actions::Find(FActions, name); }

// Shows a count without resizing the table, since SpinEdit1ValueChange does nothing while FLoading
// is set. The previous flag is put back rather than cleared, so a call from within LoadFields does
// not end the loading early.
void TfrmFieldsEditor::SetSpin(int fields) {
  const bool was = FLoading;
  FLoading = true;
  SpinEdit1->setValue(fields);
  FLoading = was;
}

// Counts grid columns, the two fixed ones included. Shrinking drops the rightmost fields with
// their values; growing names the new columns only. From 0 to 5 columns, columns 2, 3 and 4 get
// the default names 1 to 3. A default name may equal one already given by the user, which
// CheckFieldNames stops at OK.
void TfrmFieldsEditor::SetColumnCount(int columns) {
  const int old = AdvStringGrid1->columnCount();
  AdvStringGrid1->setColumnCount(columns);
  for (int c = std::max(old, kFirstField); c < columns; ++c) {
    AdvStringGrid1->setHorizontalHeaderItem(c, new QTableWidgetItem(DefaultFieldName(c)));
    AdvStringGrid1->setColumnWidth(c, kFieldColumnWidth);
  }
  // The fixed columns have just come into being and still need their headings.
  if (old < kFirstField) ApplyTexts();
}

// Must follow each change of the row count. The widest number is the last one, so with 1000
// records the column fits "1000XX" plus 8 pixels.
void TfrmFieldsEditor::SizeNumberColumn() {
  AdvStringGrid1->setColumnWidth(
      0, AdvStringGrid1->fontMetrics().horizontalAdvance(QString::number(RecordCount()) + QStringLiteral("XX")) + 8);
}

// Gives the row its number and an unset mark. Value cells get no item until they hold something;
// Value and FieldRowHasText read a missing item as empty.
void TfrmFieldsEditor::AddRowAt(int row) {
  AdvStringGrid1->insertRow(row);
  AdvStringGrid1->setItem(row, 0, new TNumberItem);
  AdvStringGrid1->setItem(row, 1, NewUsedItem(false));
}

void TfrmFieldsEditor::LoadFields(const TCustomFields& fields) {
  FLoading = true;
  // The grid shows at least one field and one record, so an empty set of fields still offers a
  // cell to type in.
  const int n = std::max(1, fields.FieldCount());
  // Rows and columns go down to zero first, so that no old value stays and SetColumnCount treats
  // all columns as new.
  AdvStringGrid1->setRowCount(0);
  AdvStringGrid1->setColumnCount(0);
  SetColumnCount(n + kFirstField);
  for (int i = 0; i < fields.FieldCount(); ++i)
    AdvStringGrid1->horizontalHeaderItem(i + kFirstField)->setText(fields.GetFieldName(i));
  const int records = std::max(1, fields.RecordCount());
  // Drawing stays off while the cells are filled, as a large table would otherwise ask for many
  // repaints.
  AdvStringGrid1->setUpdatesEnabled(false);
  AdvStringGrid1->setRowCount(records);
  for (int r = 0; r < records; ++r) {
    const TCustomRecord* rec = fields.GetRecord(r);
    AdvStringGrid1->setItem(r, 0, new TNumberItem);
    AdvStringGrid1->setItem(r, 1, NewUsedItem(rec && rec->Printed()));
    // Without a record the row stays blank and unmarked, as with the one row shown for an empty
    // set.
    if (!rec) continue;
    for (int i = 0; i < fields.FieldCount(); ++i) {
      const QString v = rec->GetValue(i);
      // Empty values get no item, which saves memory in large, sparse tables.
      if (!v.isEmpty()) AdvStringGrid1->setItem(r, i + kFirstField, new QTableWidgetItem(v));
    }
  }
  AdvStringGrid1->setUpdatesEnabled(true);
  SizeNumberColumn();
  SetSpin(n);
  AdvStringGrid1->setCurrentCell(0, kFirstField);
  FLoading = false;
}

int TfrmFieldsEditor::RecordCount() const { return AdvStringGrid1->rowCount(); }
// Before the first load the grid has no columns and the difference would be -2.
int TfrmFieldsEditor::FieldCount() const { return std::max(0, AdvStringGrid1->columnCount() - kFirstField); }

QString TfrmFieldsEditor::FieldName(int field) const {
  const QTableWidgetItem* h = AdvStringGrid1->horizontalHeaderItem(field + kFirstField);
  return field >= 0 && field < FieldCount() && h ? h->text() : QString();
}

QString TfrmFieldsEditor::Value(int record, int field) const {
  // The field is checked here because -1 would otherwise read the "Used" column and -2 the row
  // number. A record out of range finds no item and gives an empty text.
  if (field < 0 || field >= FieldCount()) return {};
  const QTableWidgetItem* item = AdvStringGrid1->item(record, field + kFirstField);
  return item ? item->text() : QString();
}

void TfrmFieldsEditor::SetValue(int record, int field, const QString& value) {
  // A position outside the table is ignored; this never makes the table grow, so PasteText adds
  // its rows and columns first.
  if (record < 0 || record >= RecordCount() || field < 0 || field >= FieldCount()) return;
  if (QTableWidgetItem* item = AdvStringGrid1->item(record, field + kFirstField))
    item->setText(value);
  else
    AdvStringGrid1->setItem(record, field + kFirstField, new QTableWidgetItem(value));
}

bool TfrmFieldsEditor::IsUsed(int record) const {
  const QTableWidgetItem* item = AdvStringGrid1->item(record, 1);
  return item && item->checkState() == Qt::Checked;
}

void TfrmFieldsEditor::SetUsed(int record, bool used) {
  if (QTableWidgetItem* item = AdvStringGrid1->item(record, 1)) item->setCheckState(used ? Qt::Checked : Qt::Unchecked);
}

// Replaces the selection with these records and makes the first one current. Numbers out of range
// are skipped, and an empty list clears the selection but keeps the current cell.
void TfrmFieldsEditor::SelectRecords(const QList<int>& records) {
  QItemSelection selection;
  const int last = AdvStringGrid1->columnCount() - 1;
  for (int r : records)
    if (r >= 0 && r < RecordCount())
      selection.select(AdvStringGrid1->model()->index(r, 0), AdvStringGrid1->model()->index(r, last));
  // NoUpdate moves the current cell without touching the selection, which is then set in a single
  // step for all rows.
  if (!records.isEmpty() && records.first() >= 0 && records.first() < RecordCount())
    AdvStringGrid1->selectionModel()->setCurrentIndex(AdvStringGrid1->model()->index(records.first(), kFirstField),
                                                      QItemSelectionModel::NoUpdate);
  AdvStringGrid1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// The selection model gives rows in no fixed order, hence the sort; SelectRecords makes the first
// entry current.
QList<int> TfrmFieldsEditor::SelectedRecords() const {
  QList<int> rows;
  for (const QModelIndex& i : AdvStringGrid1->selectionModel()->selectedRows()) rows << i.row();
  std::sort(rows.begin(), rows.end());
  return rows;
}

int TfrmFieldsEditor::CurrentRecord() const { return AdvStringGrid1->currentRow(); }

void TfrmFieldsEditor::SetCurrentCell(int record, int field) {
  AdvStringGrid1->setCurrentCell(record, field + kFirstField);
}

// Looks at field values alone: a row that has just its "Used" mark set counts as blank.
bool TfrmFieldsEditor::FieldRowHasText(int row) const {
  for (int c = kFirstField; c < AdvStringGrid1->columnCount(); ++c)
    if (const QTableWidgetItem* item = AdvStringGrid1->item(row, c); item && !item->text().isEmpty()) return true;
  return false;
}

// ---- names ----

bool TfrmFieldsEditor::RenameColumn(int field, const QString& name) {
  // Trims the name and refuses it with a message when it is empty, contains "%%" or belongs to
  // another field, ignoring case; the old name then stays. The field itself is left out of the
  // comparison, so "city" can become "City".
  if (field < 0 || field >= FieldCount()) return false;
  const QString trimmed = name.trimmed();
  QString problem;
  if (trimmed.isEmpty())
    problem = Txt(IDS_EmptyName);
  else if (trimmed.contains(QStringLiteral("%%")))
    problem = Fmt(IDS_NameMarks, trimmed);
  else
    for (int i = 0; i < FieldCount(); ++i)
      if (i != field && FieldName(i).compare(trimmed, Qt::CaseInsensitive) == 0) problem = Fmt(IDS_NameTaken, trimmed);
  if (!problem.isEmpty()) {
    dialogs::MessageDlg(problem, dialogs::mtError, dialogs::mbOK, this);
    return false;
  }
  AdvStringGrid1->horizontalHeaderItem(field + kFirstField)->setText(trimmed);
  return true;
}

// Covers names that never went through RenameColumn: the defaults of new columns and those loaded
// from the document. Each name is compared with the ones before it, so with "City", "Zip", "city"
// the third is reported. The first problem ends the check and keeps the dialog open.
bool TfrmFieldsEditor::CheckFieldNames() {
  for (int i = 0; i < FieldCount(); ++i) {
    const QString name = FieldName(i).trimmed();
    QString problem;
    if (name.isEmpty())
      problem = Txt(IDS_EmptyName);
    else if (name.contains(QStringLiteral("%%")))
      problem = Fmt(IDS_NameMarks, name);
    else
      for (int j = 0; j < i; ++j)
        if (FieldName(j).trimmed().compare(name, Qt::CaseInsensitive) == 0) problem = Fmt(IDS_NameTaken, name);
    if (!problem.isEmpty()) {
      dialogs::MessageDlg(problem, dialogs::mtError, dialogs::mbOK, this);
      return false;
    }
  }
  return true;
}

void TfrmFieldsEditor::EditHeader(int field) {
  if (field < 0 || field >= FieldCount()) return;
  const int column = field + kFirstField;
  QHeaderView* header = AdvStringGrid1->horizontalHeader();
  // From here on a commit is pending; -1 means that no name is being edited.
  FHeaderColumn = column;
  // The viewport position takes horizontal scrolling into account, so the edit covers the heading
  // as it is on screen.
  HeaderEdit->setGeometry(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
  HeaderEdit->setText(FieldName(field));
  HeaderEdit->show();
  HeaderEdit->setFocus();
  HeaderEdit->selectAll();
}

void TfrmFieldsEditor::CommitHeaderEdit() {
  if (FHeaderColumn < 0) return;
  const int column = FHeaderColumn;
  // Cleared before hide(), because hiding takes the focus away and editingFinished then calls this
  // method again. That second call, or one caused by the message box of RenameColumn, returns at
  // the guard above.
  FHeaderColumn = -1;
  HeaderEdit->hide();
  const QString name = HeaderEdit->text();
  // An unchanged name is not checked, so opening a heading and leaving it brings no message even
  // if the name would be refused.
  if (name != FieldName(column - kFirstField)) RenameColumn(column - kFirstField, name);
  AdvStringGrid1->setFocus();
}

void TfrmFieldsEditor::StoreFields(TCustomFields& fields) const {
  const int n = FieldCount();
  // The old records go first and are built anew from the rows below, so record order, marks and
  // values all come from the grid.
  fields.ClearRecords();
  fields.SetFieldCount(n);
  QStringList targets;
  for (int i = 0; i < n; ++i) targets << FieldName(i).trimmed();
  // Every changed field first takes a name no text holds, then its new one: so names can be
  // swapped or shifted without one rename catching the placeholders of another.
  const QString token = QUuid::createUuid().toString(QUuid::Id128).toUpper();
  QList<int> renamed;
  for (int i = 0; i < n; ++i)
    if (fields.GetFieldName(i) != targets[i]) {
      // To swap A and B, field 0 becomes RENAMING_0_ and field 1 RENAMING_1_, each with the token,
      // before they become B and A. Renaming A to B directly would mix its uses with those of the
      // old B. The index keeps the temporary names apart; fields whose name is the same are not
      // renamed at all.
      fields.RenameField(i, QStringLiteral("RENAMING_%1_%2").arg(i).arg(token));
      renamed << i;
    }
  for (int i : renamed) fields.RenameField(i, targets[i]);
  for (int r = 0; r < RecordCount(); ++r) {
    TCustomRecord* rec = fields.AddRecord();
    rec->SetPrinted(IsUsed(r));
    for (int i = 0; i < n; ++i) rec->SetValue(i, Value(r, i));
  }
}

// ---- rows ----

bool TfrmFieldsEditor::TableFits(qint64 records, qint64 fields) {
  // The parameters are 64 bits wide so that the product cannot overflow an int before it is
  // compared.
  if (fields <= TCustomFields::kMaxFieldCount && records * fields <= TCustomFields::kMaxCells) return true;
  dialogs::MessageDlg(Txt(IDS_TableFull), dialogs::mtError, dialogs::mbOK, this);
  return false;
}

void TfrmFieldsEditor::ANewExecute() {
  if (!TableFits(RecordCount() + 1, FieldCount())) return;
  const int current = AdvStringGrid1->currentRow();
  // Only the current row leaves the selection; other selected rows stay selected next to the new
  // one.
  if (current >= 0)
    AdvStringGrid1->selectionModel()->select(AdvStringGrid1->model()->index(current, 0),
                                             QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  const int row = RecordCount();
  AddRowAt(row);
  SizeNumberColumn();
  // Keeps the user's column, but moves to the first field from the two fixed columns or when there
  // is no current cell (-1).
  const int column = std::max(AdvStringGrid1->currentColumn(), kFirstField);
  AdvStringGrid1->selectionModel()->setCurrentIndex(AdvStringGrid1->model()->index(row, column),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TfrmFieldsEditor::AInsertExecute() {
  if (!TableFits(RecordCount() + 1, FieldCount())) return;
  // The new record goes above the current one, or to the top when no cell is current.
  const int row = std::max(0, AdvStringGrid1->currentRow());
  AddRowAt(row);
  SizeNumberColumn();
  AdvStringGrid1->setCurrentCell(row, std::max(AdvStringGrid1->currentColumn(), kFirstField));
}

void TfrmFieldsEditor::RemoveRows(QList<int> rows) {
  // From the bottom up, so that the numbers still to come stay valid. For rows 1 and 3, removing 1
  // first would turn the old row 4 into row 3 and delete the wrong record.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int r : rows) AdvStringGrid1->removeRow(r);
  if (RecordCount() == 0) ANewExecute();  // one empty record always remains
  SizeNumberColumn();
}

void TfrmFieldsEditor::ADeleteExecute() {
  // Collected before the question is asked, so what is deleted is what was selected when the
  // command was given.
  const QList<int> rows = SelectedRecords();
  if (rows.isEmpty()) return;
  if (dialogs::MessageDlg(Txt(IDS_DeleteRows), dialogs::mtConfirmation, dialogs::mbYesNo, this) != dialogs::mrYes)
    return;
  RemoveRows(rows);
}

void TfrmFieldsEditor::ADeleteUsedExecute() {
  if (dialogs::MessageDlg(Txt(IDS_DeleteUsed), dialogs::mtConfirmation, dialogs::mbYesNo, this) != dialogs::mrYes)
    return;
  QList<int> rows;
  for (int r = 0; r < RecordCount(); ++r)
    if (IsUsed(r)) rows << r;
  RemoveRows(rows);
}

void TfrmFieldsEditor::SwapRows(int a, int b) {
  for (int c = 0; c < AdvStringGrid1->columnCount(); ++c) {
    // takeItem hands over ownership, and both items must be out before either is set, since
    // setItem deletes what a cell still holds. An absent item comes back as null and leaves the
    // other cell empty. Column 1 is swapped too, so the mark travels with its record.
    QTableWidgetItem* ia = AdvStringGrid1->takeItem(a, c);
    QTableWidgetItem* ib = AdvStringGrid1->takeItem(b, c);
    AdvStringGrid1->setItem(a, c, ib);
    AdvStringGrid1->setItem(b, c, ia);
  }
}

void TfrmFieldsEditor::AMoveUpExecute() {
  QList<int> sel = SelectedRecords();
  std::vector<bool> selected(static_cast<size_t>(RecordCount()), false);
  for (int r : sel) selected[static_cast<size_t>(r)] = true;
  // Each selected row moves up by one if the row above is not selected. With 2 and 3 selected, 2
  // goes to 1, which frees 2 for row 3, so the block stays together. Rows already packed at the
  // top stay put: 0 and 2 become 0 and 1.
  for (int r = 1; r < RecordCount(); ++r)
    if (selected[static_cast<size_t>(r)] && !selected[static_cast<size_t>(r - 1)]) {
      SwapRows(r, r - 1);
      selected[static_cast<size_t>(r)] = false;
      selected[static_cast<size_t>(r - 1)] = true;
    }
  sel.clear();
  for (int r = 0; r < RecordCount(); ++r)
    if (selected[static_cast<size_t>(r)]) sel << r;
  SelectRecords(sel);
}

void TfrmFieldsEditor::AMoveDownExecute() {
  QList<int> sel = SelectedRecords();
  std::vector<bool> selected(static_cast<size_t>(RecordCount()), false);
  for (int r : sel) selected[static_cast<size_t>(r)] = true;
  // The mirror of moving up, hence from the bottom: with 1 and 2 selected out of four rows, 2 goes
  // to 3 first and makes room for 1. With a single record the loop does not run.
  for (int r = RecordCount() - 2; r >= 0; --r)
    if (selected[static_cast<size_t>(r)] && !selected[static_cast<size_t>(r + 1)]) {
      SwapRows(r, r + 1);
      selected[static_cast<size_t>(r)] = false;
      selected[static_cast<size_t>(r + 1)] = true;
    }
  sel.clear();
  for (int r = 0; r < RecordCount(); ++r)
    if (selected[static_cast<size_t>(r)]) sel << r;
  SelectRecords(sel);
}

// Each row flips on its own, so a mixed selection stays mixed.
void TfrmFieldsEditor::AToggleSelectedExecute() {
  for (int r : SelectedRecords()) SetUsed(r, !IsUsed(r));
}

void TfrmFieldsEditor::ACheckAllExecute() {
  for (int r = 0; r < RecordCount(); ++r) SetUsed(r, true);
}

void TfrmFieldsEditor::AUncheckAllExecute() {
  for (int r = 0; r < RecordCount(); ++r) SetUsed(r, false);
}

void TfrmFieldsEditor::SpinEdit1ValueChange(int value) {
  if (FLoading) return;
  const int fields = std::clamp(value, 1, TCustomFields::kMaxFieldCount);
  if (!TableFits(RecordCount(), fields)) {
    // The refused count is replaced by the one the table really has, without starting another
    // change.
    SetSpin(FieldCount());
    return;
  }
  SetColumnCount(fields + kFirstField);
}

// ---- paste ----

void TfrmFieldsEditor::APasteExecute() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QString text = clipboard ? clipboard->text() : QString();
  // Nothing to paste, so the question is not asked either.
  if (text.isEmpty()) return;
  PasteText(text, AskPaste(this));
}

// Splits the text into lines and tab-separated cells, works out the final size, and only then
// changes the grid. Returns false, with the table unchanged, for an unknown choice, an empty text
// or one that is too large.
bool TfrmFieldsEditor::PasteText(const QString& text, TPasteChoice choice) {
  if (choice != pcAppend && choice != pcReplace && choice != pcRemoveAll) return false;
  if (text.size() > kMaxPasteChars) {
    dialogs::MessageDlg(Txt(IDS_PasteTooLarge), dialogs::mtError, dialogs::mbOK, this);
    return false;
  }
  QStringList lines = text.split(u'\n');
  // Lines may end in CR LF; the CR left over by the split would otherwise become part of the last
  // value.
  for (QString& l : lines)
    if (l.endsWith(u'\r')) l.chop(1);
  // "a\nb\n" splits into three parts and gives two records. Just one empty part is removed, so
  // further blank lines at the end are pasted as blank records.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the closing line break
  if (lines.isEmpty()) return false;
  qint64 width = 0;
  for (const QString& l : lines) width = std::max<qint64>(width, l.count(u'\t') + 1);

  // Where the values go, and how large the table becomes; nothing changes when too large.
  const int column = std::max(AdvStringGrid1->currentColumn(), kFirstField);
  int startRow = 0;
  bool newRow = false;
  int rowsBefore = RecordCount();
  switch (choice) {
    case pcAppend:
      // A last row without values is filled rather than skipped, so appending to a fresh table
      // starts in its first row.
      newRow = FieldRowHasText(RecordCount() - 1);
      startRow = newRow ? RecordCount() : RecordCount() - 1;
      break;
    case pcReplace: startRow = std::max(0, AdvStringGrid1->currentRow()); break;
    default:
      // The table is cut down to the single row that ANewExecute makes, so the old rows do not
      // count towards the limit.
      rowsBefore = 1;
      startRow = 0;
      break;
  }
  // Appending 3 lines to 10 rows with text in the last gives startRow 10 and max(11, 13) = 13
  // rows. Replacing in the middle of a long table keeps its row count.
  const qint64 rows = std::max<qint64>(rowsBefore + (newRow ? 1 : 0), startRow + qint64(lines.size()));
  // The values start at the current column. With 5 fields, the fourth current and 3 values per
  // line, this is max(5, 3 + 3) = 6, so one field is added.
  const qint64 fields = std::max<qint64>(FieldCount(), column - kFirstField + width);
  if (fields > TCustomFields::kMaxFieldCount || rows * fields > TCustomFields::kMaxCells) {
    dialogs::MessageDlg(Txt(IDS_PasteTooLarge), dialogs::mtError, dialogs::mbOK, this);
    return false;
  }

  AdvStringGrid1->setUpdatesEnabled(false);
  if (choice == pcRemoveAll) {
    // Fields and their names stay; only records go. This also loses the current cell, which is why
    // column was worked out earlier.
    AdvStringGrid1->setRowCount(0);
    ANewExecute();
  } else if (newRow) {
    ANewExecute();
  }
  // fields is at least the present count, so a paste adds columns but never drops any.
  SetColumnCount(static_cast<int>(fields) + kFirstField);
  while (RecordCount() < rows) AddRowAt(RecordCount());
  for (int i = 0; i < lines.size(); ++i) {
    const QStringList cells = lines[i].split(u'\t');
    // A line shorter than the others leaves the remaining cells of its row as they were, while an
    // empty cell between tabs overwrites the old value with nothing.
    for (int j = 0; j < cells.size(); ++j) SetValue(startRow + i, column - kFirstField + j, cells[j]);
  }
  AdvStringGrid1->setUpdatesEnabled(true);
  SizeNumberColumn();
  SetSpin(FieldCount());
  AdvStringGrid1->setCurrentCell(startRow, column);
  return true;
}

// ---- keys ----

bool TfrmFieldsEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == HeaderEdit && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Escape:
        // Cleared first, so that the commit caused by the lost focus finds nothing to do and the
        // typed name is dropped. Returning true keeps Escape from reaching the dialog, which would
        // close.
        FHeaderColumn = -1;
        HeaderEdit->hide();
        AdvStringGrid1->setFocus();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        // The name is taken and the window stays.
        CommitHeaderEdit();
        return true;
      default:
        break;
    }
  }
  if (watched == AdvStringGrid1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The grid copies and cuts nothing.
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) return true;
    // Down on the last row adds a record, but only when that row has text; holding the key
    // therefore does not pile up blank rows. The key is consumed in both cases.
    if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier &&
        AdvStringGrid1->currentRow() == RecordCount() - 1) {
      if (FieldRowHasText(RecordCount() - 1)) ANewExecute();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- entry routines ----

bool EditMergeFields(TCustomFields& fields, QWidget* parent) {
  // Works on the dialog's grid until OK; on cancel the function returns before StoreFields and
  // fields is as it was.
  TfrmFieldsEditor dialog(parent);
  dialog.LoadFields(fields);
  if (RunModal(dialog) != QDialog::Accepted) return false;
  dialog.StoreFields(fields);
  // An untouched table leaves a design without fields as it was.
  if (fields.IsEmpty()) {
    // LoadFields shows one field and one record even for an empty set, and StoreFields writes
    // both; this takes them away again.
    fields.ClearRecords();
    fields.SetFieldCount(0);
  }
  return true;
}

bool ExecuteCustomFields(TDocContext& doc, QWidget* parent) {
  TDocEdit edit(doc, TDocChange::Drawing);
  TCustomFields& fields = *doc.Label().FCustomFields;
  // A cancel returns before Changed() is called on the edit. Without a parent the document's own
  // dialog parent is used.
  if (!EditMergeFields(fields, parent ? parent : doc.DialogParent())) return false;
  // OK is a change of the design, also when the table was left as it was.
  edit.Changed();
  return true;
}
