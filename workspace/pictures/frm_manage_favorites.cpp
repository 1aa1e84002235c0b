/*
 * Edits a list of favourite entries in a dialog and hands the result back only when it is
 * accepted. ManageFavorites fills the list box from the caller's list, runs the dialog and copies
 * Entries() back, so the texts in the list box are the working copy. The toolbar and the context
 * menu share the actions in FActions, and ListBox1Click enables them by the selection. Operations
 * that add, remove or reorder rows end in ListBox1Click, directly or through SelectRows, to keep
 * that state right.
 */
#include "workspace/pictures/frm_manage_favorites.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/action_rows.h"
#include "controls/form_teardown.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "core/common/globals.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"
#include "platform/shell/folders.h"

namespace {

const QString kForm = QStringLiteral("frmManageFavorites");

void RegisterManagerTexts() {
  static const bool done = [] {
    lang::RegisterTexts(kForm, {
        {0, "Are you sure you want to delete selected favorites?", "Da li sigurno želite da obrišete izabrane omiljene lokacije?"},
        {1, "Favorites", "Omiljeno"},
        {2, "Change location", "Promena lokacije"},
        {4, "Enter new location", "Unesite novu lokaciju"},
        {10, "Manage Favorites", "Uređivanje omiljenih"},
        {11, "&New", "&Nova"},
        {12, "New favorite location", "Nova omiljena lokacija"},
        {13, "&Edit", "&Izmeni"},
        {14, "Edit favorite location", "Izmeni omiljenu lokaciju"},
        {15, "&Delete", "&Obriši"},
        {16, "Delete favorite location", "Obriši omiljenu lokaciju"},
        {17, "&Open", "&Otvori"},
        {18, "Open favorite location in external browser", "Otvori omiljenu lokaciju u spoljnom pregledaču"},
        {19, "Move &Up", "Pomeri &gore"},
        {20, "Move favorite up", "Pomeri omiljenu lokaciju gore"},
        {21, "Move &Down", "Pomeri &dole"},
        {22, "Move favorite down", "Pomeri omiljenu lokaciju dole"},
        {23, "&Ok", "&U redu"},
        {24, "&Cancel", "O&tkaži"},
    });
    return true;
  }();
  (void)done;
}

QString ManagerText(int id) { return lang::Text(kForm, id); }

const QList<TActionRow<TfrmManageFavorites>>& ManagerActionRows() {
  using F = TfrmManageFavorites;
  // In each row the number after the name is the text id of the caption and the last number that
  // of the hint: 11 and 12 for ANew. ListBox1Click looks the actions up by these names, so a
  // renamed row has to be renamed there too.
  static const QList<TActionRow<F>> rows = {
      {{"ANew", 11, nullptr, nullptr, "document-new", 0, false, 12}, &F::ANewExecute},
      {{"AEdit", 13, nullptr, nullptr, "document-edit", 0, false, 14}, &F::AEditExecute},
      {{"ADelete", 15, nullptr, nullptr, "edit-delete", 0, false, 16}, &F::ADeleteExecute},
      {{"AOpen", 17, nullptr, nullptr, "document-open", 0, false, 18}, &F::AOpenExecute},
      {{"AMoveUp", 19, nullptr, nullptr, "go-up", 0, false, 20}, &F::AMoveUpExecute},
      {{"AMoveDown", 21, nullptr, nullptr, "go-down", 0, false, 22}, &F::AMoveDownExecute},
  };
  return rows;
}

}  // namespace

TfrmManageFavorites::TfrmManageFavorites(const QStringList& list, QWidget* parent) : QDialog(parent) {
  RegisterManagerTexts();
  setObjectName(kForm);
  setSizeGripEnabled(true);
  resize(384, 314);
  TActionOptions options;
  options.textForm = kForm;
  FActions = CreateActions(this, this, ManagerActionRows(), options);

  auto* layout = new QVBoxLayout(this);
  tbFavorites = new QToolBar(this);
  tbFavorites->setObjectName(QStringLiteral("tbFavorites"));
  tbFavorites->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tbFavorites->addActions(FActions);
  layout->addWidget(tbFavorites);
  ListBox1 = new TmbTBXListBox(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // With this policy Qt builds the context menu from the widget's own actions, so adding FActions
  // below is all the menu needs.
  ListBox1->setContextMenuPolicy(Qt::ActionsContextMenu);
  ListBox1->addActions(FActions);
  ListBox1->addItems(list);
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TfrmManageFavorites::ListBox1Click);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { AEditExecute(); });
  layout->addWidget(ListBox1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Button1 = new TmbTBXButton(this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new TmbTBXButton(this);
  Button2->setObjectName(QStringLiteral("Button2"));
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  layout->addLayout(buttons);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // Opener is a public member and can be replaced after construction; AOpenExecute does nothing
  // when it is empty.
  Opener = [](const QString& entry) {
    return shell::OpenUrl(entry);
  };
  ApplyTexts();
  // No row is selected yet, so this first call disables every command but New.
  ListBox1Click();
}

TfrmManageFavorites::~TfrmManageFavorites() { DisconnectChildren(this); }

void TfrmManageFavorites::ApplyTexts() {
  setWindowTitle(ManagerText(10));
  Button1->setText(ManagerText(23));
  Button2->setText(ManagerText(24));
  actions::TranslateActions(FActions);
}

void TfrmManageFavorites::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) ApplyTexts();
  QDialog::changeEvent(event);
}

QStringList TfrmManageFavorites::Entries() const {
  QStringList out;
  for (int i = 0; i < ListBox1->count(); ++i) out << ListBox1->item(i)->text();
  return out;
}

QList<int> TfrmManageFavorites::SelectedRows() const {
  QList<int> rows;
  // Walks the rows from the top, so the result is in ascending order. ADeleteExecute depends on
  // that when it removes from the back.
  for (int i = 0; i < ListBox1->count(); ++i)
    if (ListBox1->item(i)->isSelected()) rows << i;
  return rows;
}

void TfrmManageFavorites::SelectRows(const QList<int>& rows) {
  ListBox1->clearSelection();
  // NoUpdate moves the current row without touching the selection, which the loop below builds row
  // by row.
  if (!rows.isEmpty()) ListBox1->setCurrentRow(rows.first(), QItemSelectionModel::NoUpdate);
  for (int r : rows)
    if (r >= 0 && r < ListBox1->count()) ListBox1->item(r)->setSelected(true);
  // Called directly because the list sends no signal when the selection ends up unchanged, for
  // example empty before and after.
  ListBox1Click();
}

void TfrmManageFavorites::ListBox1Click() {
  const qsizetype selected = SelectedRows().size();
  // Edit and Open work on a single entry; Delete and the moves accept several. With three rows
  // selected only the latter stay enabled.
  for (const char* name : {"AEdit", "AOpen"}) actions::Find(FActions, QLatin1String(name))->setEnabled(selected == 1);
  for (const char* name : {"ADelete", "AMoveUp", "AMoveDown"})
    actions::Find(FActions, QLatin1String(name))->setEnabled(selected >= 1);
}

void TfrmManageFavorites::ANewExecute() {
  const auto answer = dialogs::Chooser().Text(this, ManagerText(1), ManagerText(4), QString());
  // A cancelled dialog gives no value. An entry of blanks is refused, but an accepted one is
  // stored untrimmed, just as it was typed.
  if (!answer || answer->trimmed().isEmpty()) return;
  ListBox1->addItem(*answer);
  ListBox1Click();
}

void TfrmManageFavorites::AEditExecute() {
  // Null when the list has no current row, as in an empty list.
  QListWidgetItem* item = ListBox1->currentItem();
  if (!item) return;
  const auto answer = dialogs::Chooser().Text(this, ManagerText(1), ManagerText(2), item->text());
  if (answer && !answer->trimmed().isEmpty()) item->setText(*answer);
}

void TfrmManageFavorites::AOpenExecute() {
  if (QListWidgetItem* item = ListBox1->currentItem(); item && Opener) Opener(item->text());
}

void TfrmManageFavorites::ADeleteExecute() {
  const QList<int> rows = SelectedRows();
  if (rows.isEmpty()) return;
  if (dialogs::MessageDlg(ManagerText(0), dialogs::mtConfirmation, dialogs::mbYes | dialogs::mbNo, this) !=
      dialogs::mrYes)
    return;
  // Runs from the last row up, so the remaining row numbers stay valid: removing row 1 before row
  // 3 would make 3 point at the former row 4. takeItem gives up ownership, hence the delete.
  for (qsizetype i = rows.size() - 1; i >= 0; --i) delete ListBox1->takeItem(rows[i]);
  ListBox1Click();
}

// Each selected entry whose neighbour in the direction of the move is not selected changes
// places with it; a selected entry at the end, or behind another selected one, stays.
void TfrmManageFavorites::Move(int step) {
  QStringList items = Entries();
  QList<bool> selected;
  for (int i = 0; i < ListBox1->count(); ++i) selected << ListBox1->item(i)->isSelected();
  const int n = int(items.size());
  for (int k = 0; k < n; ++k) {
    // Starts at the end the move goes towards, so that neighbouring selected entries travel as a
    // block. Moving B and C up in A B C D first gives B A C D; C then finds the unselected A
    // before it and the result is B C A D. From the other end C would be blocked by B and left
    // behind.
    const int i = step < 0 ? k : n - 1 - k;
    const int j = i + step;
    // The range tests on j come before selected[j], which would otherwise be read out of bounds at
    // the ends.
    if (!selected[i] || j < 0 || j >= n || selected[j]) continue;
    items.swapItemsAt(i, j);
    selected.swapItemsAt(i, j);
  }
  QList<int> rows;
  for (int i = 0; i < n; ++i) {
    // The items stay where they are and only their texts are exchanged, so other data attached to
    // an item would not move along.
    ListBox1->item(i)->setText(items[i]);
    if (selected[i]) rows << i;
  }
  SelectRows(rows);
}

void TfrmManageFavorites::AMoveUpExecute() { Move(-1); }
void TfrmManageFavorites::AMoveDownExecute() { Move(+1); }

bool ManageFavorites(QStringList& list, QWidget* parent) {
  TfrmManageFavorites form(list, parent);
  // On Cancel the caller's list is left untouched.
  if (RunModal(form) != QDialog::Accepted) return false;
  list = form.Entries();
  return true;
}
