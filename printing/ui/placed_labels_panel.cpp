/*
 * Edits the labels placed on the selected print layout through a checkable list, two menus and
 * groups for position and size. A list row's index is also the label's index in the layout's
 * FPlacedItems, so a change to the set of labels is followed by FillLabelList and then by
 * ListView1SelectItem, which refills the editors and asks the host for a redraw. An edit travels
 * the other way: a handler finds the label through SelectedItem, writes to it, then tells the
 * host. FUpdating is set while code fills the controls, so that the handlers don't write those
 * values back.
 */
#include "printing/ui/placed_labels_panel.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

#include "controls/action_rows.h"
#include "controls/form_teardown.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "platform/dialogs/message_dlg.h"
#include "printing/print_dialog_rules.h"
#include "printing/ui/frm_grid_layout.h"
#include "printing/ui/frm_print_texts.h"

namespace {

using namespace printdlg;

QString Tr(int id) { return PrintFormText(id); }

// The small picture of a label kind in the label list and the Add-label menus: its part of the
// design fitted into 16 x 16, framed (a disc round).
QIcon KindIcon(const TPrintItem* item) {
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  // Without an item the icon is fully transparent but still 16 x 16, so captions beside it stay in
  // line with the others.
  if (!item) return QIcon(QPixmap::fromImage(img));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, item->FKind == kDiscKind);
  // A 1200 x 600 picture becomes 14 x 7 and is drawn from (1, 4), the offsets being halved in
  // whole numbers. The longer side stops at 14 to leave a pixel of margin around the frame.
  QSize size = item->FPicture.isNull() ? QSize(14, 14) : item->FPicture.size().scaled(14, 14, Qt::KeepAspectRatio);
  // A very long picture would shrink to a line: 1400 x 100 gives 14 x 1, which is raised to 14 x 4
  // so that the frame still has an inside.
  size = size.expandedTo(QSize(4, 4));
  const QRect r(QPoint((16 - size.width()) / 2, (16 - size.height()) / 2), size);
  if (!item->FPicture.isNull()) p.drawImage(r, item->FPicture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.setBrush(Qt::NoBrush);
  // With a one-pixel pen Qt draws the right and bottom edges one pixel beyond the rectangle, so it
  // is made one smaller to keep the frame on the picture's own edge.
  if (item->FKind == kDiscKind) p.drawEllipse(r.adjusted(0, 0, -1, -1));
  else p.drawRect(r.adjusted(0, 0, -1, -1));
  return QIcon(QPixmap::fromImage(img));
}

// The Add-label menu order: kinds and their texts.
struct TAddItem {
  // Handed to AddLabel as it stands; less one, it is the index of the design's side.
  int kind;
  int text;
};
// The row order here is the order in both menus; the kind numbers need not rise.
constexpr TAddItem kAddItems[8] = {{1, kAddFront}, {2, kAddInside}, {3, kAddBack}, {8, kAddSleeve},
                                   {5, kAddDVD},   {6, kAddBooklet}, {4, kAddDisk}, {7, kAddCard}};

// The panel's actions: name, caption, keys, icon, tag, checkable, tool tip; handler.
const QList<TActionRow<TPlacedLabelsPanel>>& PanelActionRows() {
  using F = TPlacedLabelsPanel;
  // Built once, on first use. The three selection actions share one handler and differ in its
  // mode: 0 checks, 1 unchecks, 2 inverts. Build finds the actions by the names given here, so a
  // name changed here must be changed there too.
  static const QList<TActionRow<F>> rows = {
      {{"AddItemA", kActAdd, nullptr, nullptr, nullptr, 0, false, kHintAdd}, &F::AddItemAExecute},
      {{"DeleteItemA", kActDeleteItem, nullptr, nullptr, nullptr, 0, false, kHintDeleteItem},
       &F::DeleteItemAExecute},
      {{"ASelectAll", kActSelectAll}, [](F& f, QAction*) { f.ASelectAllExecute(0); }},
      {{"ADeselectAll", kActDeselectAll}, [](F& f, QAction*) { f.ASelectAllExecute(1); }},
      {{"AInvertSelection", kActInvert}, [](F& f, QAction*) { f.ASelectAllExecute(2); }},
      {{"AGridLayout", kActGrid, nullptr, nullptr, nullptr, 0, false, kHintGrid},
       &F::AGridLayoutExecute},
  };
  return rows;
}

}  // namespace

// Texts are registered first because Build looks up its captions through Tr. Handlers are
// connected last: filling a combo box moves its current index from -1 to 0, which would otherwise
// run a handler before the later controls exist.
TPlacedLabelsPanel::TPlacedLabelsPanel(THost& host, TCDLabel& design, QWidget* parent)
    : TmbTBXGroupBox(parent), FHost(host), FDesign(design) {
  RegisterPrintFormTexts();
  setObjectName(QStringLiteral("GroupBox3"));
  Build();
  ConnectHandlers();
}

// QWidget's destructor deletes the child widgets after this class's own members are gone, so a
// signal sent that late must no longer reach a handler here.
TPlacedLabelsPanel::~TPlacedLabelsPanel() { DisconnectChildren(this); }

// Creates the actions first, since the menus and buttons below take their texts and tool tips from
// them, then lays out the list on the left and the hint, position and size groups on the right.
void TPlacedLabelsPanel::Build() {
  TActionOptions options;
  options.textForm = kPrintDialogForm;
  const QList<QAction*> made = CreateActions(this, this, PanelActionRows(), options);
  AddItemA = actions::Find(made, "AddItemA");
  DeleteItemA = actions::Find(made, "DeleteItemA");
  ASelectAll = actions::Find(made, "ASelectAll");
  ADeselectAll = actions::Find(made, "ADeselectAll");
  AInvertSelection = actions::Find(made, "AInvertSelection");
  AGridLayout = actions::Find(made, "AGridLayout");

  auto* g3 = new QGridLayout(this);
  ListView1 = new TmbTBXTreeView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setColumnCount(1);
  ListView1->setHeaderLabels({Tr(kHeaderLabel)});
  ListView1->setRootIsDecorated(false);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  ListView1->setMinimumHeight(90);
  g3->addWidget(ListView1, 0, 0, 3, 1);
  Label4 = new QLabel(this);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setWordWrap(true);

  AddLabelMenu = new QMenu(this);
  AddLabelMenu->setObjectName(QStringLiteral("AddLabelMenu"));
  LabelMenu = new QMenu(this);
  LabelMenu->setObjectName(QStringLiteral("LabelMenu"));
  LabelMenuAdd = LabelMenu->addMenu(Tr(kActAdd));
  LabelMenuAdd->setObjectName(QStringLiteral("LabelMenuAdd"));
  // Each kind gets an action of its own in both menus, so a change to one, such as a new icon, has
  // to be made in both.
  for (const TAddItem& item : kAddItems) {
    for (QMenu* menu : {AddLabelMenu, LabelMenuAdd}) {
      QAction* a = menu->addAction(Tr(item.text));
      // SetKindPicture finds the action by this number.
      a->setData(item.kind);
      // Kinds count from 1 and sides from 0: kind 8 looks at side 7. An entry whose side is absent
      // or hidden stays in the menu, invisible, and this is settled once, when the panel is built.
      const TCDSide* side = FDesign.GetSide(item.kind - 1);
      a->setVisible(side && side->FVisible);
      const int kind = item.kind;
      connect(a, &QAction::triggered, this, [this, kind] { AddLabel(kind); });
    }
  }
  LabelMenu->addAction(DeleteItemA);
  LabelMenu->addSeparator();
  LabelMenu->addAction(ASelectAll);
  LabelMenu->addAction(ADeselectAll);
  LabelMenu->addAction(AInvertSelection);
  LabelMenu->addSeparator();
  LabelMenu->addAction(AGridLayout);

  auto* tools = new QHBoxLayout();
  // The button copies the action's caption, less the shortcut mark, and its tool tip. It isn't
  // bound to the action's enabled state, so ListView1SelectItem has to set both.
  const auto toolButton = [this](TmbTBXButton*& b, const char* name, QAction* a) {
    b = new TmbTBXButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(a->text().remove(u'&'));
    b->setToolTip(a->toolTip());
  };
  toolButton(SpeedButton1, "SpeedButton1", AddItemA);
  toolButton(SpeedButton2, "SpeedButton2", DeleteItemA);
  toolButton(mbTBXButton2, "mbTBXButton2", AGridLayout);
  tools->addWidget(SpeedButton1);
  tools->addWidget(SpeedButton2);
  tools->addWidget(mbTBXButton2);
  tools->addStretch();
  // The hint's arrow points at the label list to its left.
  auto* head = new QVBoxLayout();
  head->addWidget(Label4);
  head->addLayout(tools);
  g3->addLayout(head, 0, 1);

  GroupBox4 = new TmbTBXGroupBox(this);
  GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
  auto* g4 = new QGridLayout(GroupBox4);
  ComboBox1 = new TmbTBXComboBox(GroupBox4);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  // The row number is the position mode stored in FAligned: 0 top left, 1 aligned to another
  // label, 2 centred. Reordering the rows would change what saved numbers mean.
  ComboBox1->addItems({Tr(kPosTopLeft), Tr(kPosAligned), Tr(kPosCenter)});
  ComboBox1->setToolTip(Tr(kHintPosMode));
  g4->addWidget(ComboBox1, 0, 0, 1, 3);
  Label8 = new QLabel(GroupBox4);
  Label8->setObjectName(QStringLiteral("Label8"));
  Edit4 = new TmbTBXEdit(GroupBox4);
  Edit4->setObjectName(QStringLiteral("Edit4"));
  Edit4->setToolTip(Tr(kHintLeft));
  ComboBox2 = new TmbTBXComboBox(GroupBox4);
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setToolTip(Tr(kHintAlignWith));
  Label9 = new QLabel(GroupBox4);
  Label9->setObjectName(QStringLiteral("Label9"));
  Edit5 = new TmbTBXEdit(GroupBox4);
  Edit5->setObjectName(QStringLiteral("Edit5"));
  Edit5->setToolTip(Tr(kHintTop));
  ComboBox3 = new TmbTBXComboBox(GroupBox4);
  ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
  ComboBox3->setToolTip(Tr(kHintAlignTo));
  // Here too the row is the stored value, FAlignTo: 0 right, 1 bottom, 2 left, 3 top.
  ComboBox3->addItems({Tr(kEdgeRight), Tr(kEdgeBottom), Tr(kEdgeLeft), Tr(kEdgeTop)});
  // The two boxes share grid rows with Edit4 and Edit5; ApplyPositionControls shows one pair or
  // the other, and mode 0 starts with the edits.
  ComboBox2->setVisible(false);
  ComboBox3->setVisible(false);
  g4->addWidget(Label8, 1, 0);
  g4->addWidget(Edit4, 1, 1);
  g4->addWidget(ComboBox2, 1, 2);
  g4->addWidget(Label9, 2, 0);
  g4->addWidget(Edit5, 2, 1);
  g4->addWidget(ComboBox3, 2, 2);
  g3->addWidget(GroupBox4, 1, 1);

  mbTBXGroupBox1 = new TmbTBXGroupBox(this);
  mbTBXGroupBox1->setObjectName(QStringLiteral("mbTBXGroupBox1"));
  auto* gs = new QGridLayout(mbTBXGroupBox1);
  mbTBXCheckBox1 = new TmbTBXCheckBox(mbTBXGroupBox1);
  mbTBXCheckBox1->setObjectName(QStringLiteral("mbTBXCheckBox1"));
  mbTBXCheckBox1->setToolTip(Tr(kHintFromDesign));
  mbTBXCheckBox1->setChecked(true);
  Label1 = new QLabel(mbTBXGroupBox1);
  Label1->setObjectName(QStringLiteral("Label1"));
  mbTBXEdit1 = new TmbTBXEdit(mbTBXGroupBox1);
  mbTBXEdit1->setObjectName(QStringLiteral("mbTBXEdit1"));
  Label7 = new QLabel(mbTBXGroupBox1);
  Label7->setObjectName(QStringLiteral("Label7"));
  mbTBXEdit2 = new TmbTBXEdit(mbTBXGroupBox1);
  mbTBXEdit2->setObjectName(QStringLiteral("mbTBXEdit2"));
  gs->addWidget(mbTBXCheckBox1, 0, 0, 1, 4);
  gs->addWidget(Label1, 1, 0);
  gs->addWidget(mbTBXEdit1, 1, 1);
  gs->addWidget(Label7, 1, 2);
  gs->addWidget(mbTBXEdit2, 1, 3);
  g3->addWidget(mbTBXGroupBox1, 2, 1);
  for (TmbTBXEdit* e : {Edit4, Edit5, mbTBXEdit1, mbTBXEdit2}) MakeNumberField(e);
}

void TPlacedLabelsPanel::ConnectHandlers() {
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1SelectItem(); });
  // itemChanged is sent for a row's check mark but also for its text or icon, and for changes made
  // by code, so code that fills or checks rows blocks the list's signals.
  connect(ListView1, &QTreeWidget::itemChanged, this, [this] { ListView1Click(); });
  connect(ListView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { ShowLabelMenu(ListView1->viewport()->mapToGlobal(p)); });
  connect(SpeedButton1, &QPushButton::clicked, AddItemA, &QAction::trigger);
  connect(SpeedButton2, &QPushButton::clicked, DeleteItemA, &QAction::trigger);
  connect(mbTBXButton2, &QPushButton::clicked, AGridLayout, &QAction::trigger);
  // currentIndexChanged, like textChanged below, is also sent when code sets the value. The
  // handlers rely on FUpdating to tell that from the user's edit.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
  connect(ComboBox3, &QComboBox::currentIndexChanged, this, [this] { ComboBox3Change(); });
  for (TmbTBXEdit* e : {Edit4, Edit5, mbTBXEdit1, mbTBXEdit2})
    connect(e, &QLineEdit::textChanged, this, [this] { Edit4Change(); });
  // clicked comes only from a click, not from setChecked, so filling the editors doesn't run this
  // handler.
  connect(mbTBXCheckBox1, &QCheckBox::clicked, this, [this] { mbTBXCheckBox1Click(); });
}

// Keeps the icon for later fills of the list and puts it on the matching entry of both menus. Rows
// already in the list take it up at the next FillLabelList.
void TPlacedLabelsPanel::SetKindPicture(const TPrintItem& kind) {
  const QIcon icon = KindIcon(&kind);
  FKindIcons[kind.FKind] = icon;
  for (QMenu* menu : {AddLabelMenu, LabelMenuAdd})
    for (QAction* a : menu->actions())
      if (a->data().toInt() == kind.FKind) a->setIcon(icon);
}

QWidget* TPlacedLabelsPanel::LabelList() const { return ListView1; }
QWidget* TPlacedLabelsPanel::PositionGroup() const { return GroupBox4; }

// The list is filled first because that drops the selection; the editors are then emptied to match
// and the sheet is redrawn.
void TPlacedLabelsPanel::ShowLayout() {
  FillLabelList();
  ListView1SelectItem();
}

// The layout owns the label returned, so the pointer must not be kept past a deletion or a new
// grid. The range check covers a list that no longer matches the host's layout; callers get null
// for that, for no layout and for no selection.
TPlacedPrintItem* TPlacedLabelsPanel::SelectedItem() {
  TPrintLayout* layout = FHost.SelectedLayout();
  const int i = SelectedLabel();
  if (!layout || i < 0 || i >= static_cast<int>(layout->FPlacedItems.size())) return nullptr;
  return layout->FPlacedItems[static_cast<size_t>(i)].get();
}

int TPlacedLabelsPanel::SelectedLabel() const {
  const QList<QTreeWidgetItem*> rows = ListView1->selectedItems();
  return rows.isEmpty() ? -1 : ListView1->indexOfTopLevelItem(rows.first());
}

// An index below zero or past the last row gives an empty string.
QString TPlacedLabelsPanel::LabelCaption(int index) const {
  const QTreeWidgetItem* row = index >= 0 ? ListView1->topLevelItem(index) : nullptr;
  return row ? row->text(0) : QString();
}

// An index with no row, such as -1, clears the selection. The editors are refilled in either case.
void TPlacedLabelsPanel::SelectLabel(int index) {
  QTreeWidgetItem* item = index >= 0 ? ListView1->topLevelItem(index) : nullptr;
  {
    // One refill of the editors below, whether or not the selection changes.
    const QSignalBlocker block(ListView1);
    if (item) {
      ListView1->setCurrentItem(item);
      item->setSelected(true);
      ListView1->scrollToItem(item);
    } else {
      ListView1->setCurrentItem(nullptr);
      ListView1->clearSelection();
    }
  }
  ListView1SelectItem();
}

// Leaves no row selected and doesn't touch the editors, so the caller must go on to
// ListView1SelectItem or SelectLabel; until then the fields still show the former label.
void TPlacedLabelsPanel::FillLabelList() {
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  {
    const QSignalBlocker block(ListView1);
    ListView1->clear();
    if (TPrintLayout* layout = FHost.SelectedLayout()) {
      // Made once for the whole layout instead of once a row, which matters with thousands of
      // labels.
      const QStringList captions = LabelCaptions(*layout);
      // The rows go in at once: a sheet may hold thousands of labels.
      QList<QTreeWidgetItem*> rows;
      rows.reserve(static_cast<qsizetype>(layout->FPlacedItems.size()));
      for (size_t i = 0; i < layout->FPlacedItems.size(); ++i) {
        auto* item = new QTreeWidgetItem(QStringList{captions.value(static_cast<int>(i))});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, layout->FPlacedItems[i]->FEnabled ? Qt::Checked : Qt::Unchecked);
        const TPrintItem* kind = layout->FPlacedItems[i]->FItem;
        // Kinds with no stored icon, and labels with no kind, get one drawn on the spot.
        const auto icon = kind ? FKindIcons.find(kind->FKind) : FKindIcons.end();
        item->setIcon(0, icon != FKindIcons.end() ? icon->second : KindIcon(kind));
        rows << item;
      }
      ListView1->addTopLevelItems(rows);
    }
    ListView1->setCurrentItem(nullptr);
  }
  DeleteItemA->setEnabled(false);
  FUpdating = wasUpdating;
}

// Changes only what is shown: mode 1 puts the two combo boxes in place of the number fields, modes
// 0 and 2 do the reverse. The label itself isn't written.
void TPlacedLabelsPanel::ApplyPositionControls(int mode) {
  const bool aligned = mode == 1;
  Label8->setText(Tr(aligned ? IDS_69 : IDS_25));
  Label9->setText(Tr(aligned ? IDS_70 : IDS_26));
  Edit4->setVisible(!aligned);
  Edit5->setVisible(!aligned);
  ComboBox2->setVisible(aligned);
  ComboBox3->setVisible(aligned);
}

// Brings the editors, buttons and actions into line with the current selection, then redraws. It
// is called directly after a refill, since the list's signals are blocked then.
void TPlacedLabelsPanel::ListView1SelectItem() {
  // The old value is put back at the end instead of false, so that FillLabelEditors, called from
  // here with the same pattern, doesn't lift the guard too early.
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  ComboBox1->setCurrentIndex(0);
  ApplyPositionControls(0);
  TPlacedPrintItem* item = SelectedItem();
  const bool on = item != nullptr;
  // This also enables both size fields; FillLabelEditors must come later, as it disables them
  // again for a label sized from the design.
  for (QWidget* w : std::initializer_list<QWidget*>{
           Edit4, Edit5, GroupBox4, Label8, Label9, ComboBox1, ComboBox2, ComboBox3, mbTBXGroupBox1,
           mbTBXCheckBox1, mbTBXEdit1, mbTBXEdit2, Label1, Label7})
    w->setEnabled(on);
  // A disc replaces these captions and tool tips in FillLabelEditors, so they are reset before
  // each label is shown.
  Label1->setText(Tr(IDS_27));
  Label1->setToolTip(Tr(IDS_59));
  Label7->setText(Tr(IDS_29));
  Label7->setToolTip(Tr(IDS_61));
  if (item) {
    FillLabelEditors();
  } else {
    // No label: its fields show nothing rather than the last label's numbers.
    for (TmbTBXEdit* e : {Edit4, Edit5, mbTBXEdit1, mbTBXEdit2}) e->clear();
  }
  const bool anyLayout = FHost.SelectedLayout() != nullptr;
  SpeedButton1->setEnabled(anyLayout);
  AddItemA->setEnabled(anyLayout);
  LabelMenuAdd->setEnabled(anyLayout);
  AGridLayout->setEnabled(anyLayout);
  mbTBXButton2->setEnabled(anyLayout);
  DeleteItemA->setEnabled(on);
  SpeedButton2->setEnabled(on);
  // True goes to the host once after labels were added; the exchange clears the flag, so later
  // selections pass false.
  FHost.RedrawSheet(std::exchange(FLabelsAdded, false));
  FUpdating = wasUpdating;
}

void TPlacedLabelsPanel::FillLabelEditors() {
  TPrintLayout* layout = FHost.SelectedLayout();
  TPlacedPrintItem* item = SelectedItem();
  if (!layout || !item) return;
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  const int index = SelectedLabel();
  Edit4->setText(FormatNumber(item->FLeft));
  Edit5->setText(FormatNumber(item->FTop));
  mbTBXEdit1->setText(FormatNumber(item->Width()));
  mbTBXEdit2->setText(FormatNumber(item->Height()));
  // A zero in either dimension means the size comes from the design, so 0 x 5 counts as well as 0
  // x 0.
  const bool fromDesign = item->Width() == 0 || item->Height() == 0;
  mbTBXCheckBox1->setChecked(fromDesign);
  mbTBXEdit1->setEnabled(!fromDesign);
  mbTBXEdit2->setEnabled(!fromDesign);
  if (item->FItem && item->FItem->FKind == kDiscKind) {
    Label1->setText(Tr(IDS_62));
    Label1->setToolTip(Tr(IDS_63));
    Label7->setText(Tr(IDS_64));
    Label7->setToolTip(Tr(IDS_65));
  }
  const QStringList captions = LabelCaptions(*layout);
  ComboBox2->clear();
  // Rows skip the label itself and those it can't align to, so a row number isn't a label index;
  // the index is kept as the row's data. With four labels, the second selected and the others
  // allowed, rows 0, 1, 2 hold 0, 2, 3.
  for (int j = 0; j < static_cast<int>(layout->FPlacedItems.size()); ++j)
    if (j != index && CanAlignTo(*layout, index, j)) ComboBox2->addItem(captions.value(j), j);
  // "Aligned to other label" needs a label to align to: without one, a label would be attached
  // to itself.
  if (auto* model = qobject_cast<QStandardItemModel*>(ComboBox1->model()))
    if (QStandardItem* entry = model->item(1)) entry->setEnabled(ComboBox2->count() > 0);
  // An aligned label with no possible target is shown as mode 0, and a stored number outside 0 to
  // 2 is brought to the nearer end. Only the display is adjusted; the label keeps its value.
  const int mode = item->FAligned == 1 && ComboBox2->count() == 0 ? 0 : std::clamp(item->FAligned, 0, 2);
  ComboBox1->setCurrentIndex(mode);
  // If the stored target isn't in the list, the first row is shown instead, or none when the list
  // is empty. FUpdating keeps that choice from being written to the label.
  const int target = ComboBox2->findData(item->FAlignWith);
  ComboBox2->setCurrentIndex(target >= 0 ? target : (ComboBox2->count() > 0 ? 0 : -1));
  ComboBox3->setCurrentIndex(std::clamp(item->FAlignTo, 0, 3));
  ApplyPositionControls(mode);
  FUpdating = wasUpdating;
}

// Copies the check marks of all rows, not just the changed one, which lets ASelectAllExecute use
// it after changing many. Both counts bound the loop in case list and layout differ in length.
void TPlacedLabelsPanel::ListView1Click() {
  if (FUpdating) return;
  TPrintLayout* layout = FHost.SelectedLayout();
  if (!layout) return;
  for (int i = 0; i < ListView1->topLevelItemCount() &&
                  i < static_cast<int>(layout->FPlacedItems.size());
       ++i)
    layout->FPlacedItems[static_cast<size_t>(i)]->SetEnabled(
        ListView1->topLevelItem(i)->checkState(0) == Qt::Checked);
  FHost.RedrawSheet(false);
}

void TPlacedLabelsPanel::ASelectAllExecute(int mode) {
  {
    // Blocked so that the layout is written and the sheet redrawn once at the end, not once for
    // each row.
    const QSignalBlocker block(ListView1);
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
      QTreeWidgetItem* item = ListView1->topLevelItem(i);
      const bool on = mode == 0 ? true : mode == 1 ? false : item->checkState(0) != Qt::Checked;
      item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
  }
  ListView1Click();
}

// The visible fields follow the mode even while the editors are being filled; only what comes
// after the guard changes the label.
void TPlacedLabelsPanel::ComboBox1Change() {
  const int mode = ComboBox1->currentIndex();
  ApplyPositionControls(mode);
  TPrintLayout* layout = FHost.SelectedLayout();
  TPlacedPrintItem* item = SelectedItem();
  if (FUpdating || !layout || !item || mode < 0) return;
  if (mode == 1 && ComboBox2->count() == 0) {
    // Nothing to attach to: stay in the mode the label has.
    const QSignalBlocker block(ComboBox1);
    // A centred label goes back to 2. A label already stored as aligned goes to 0, because mode 1
    // can't be shown without a target.
    ComboBox1->setCurrentIndex(item->FAligned == 1 ? 0 : item->FAligned);
    ApplyPositionControls(ComboBox1->currentIndex());
    return;
  }
  SetPositionMode(*layout, SelectedLabel(), mode);
  {
    const bool wasUpdating = FUpdating;
    FUpdating = true;
    // SetPositionMode may have moved the label, so the fields are read again from it. Unguarded,
    // the first setText would run Edit4Change with the other field still holding its old number.
    Edit4->setText(FormatNumber(item->FLeft));
    Edit5->setText(FormatNumber(item->FTop));
    FUpdating = wasUpdating;
  }
  // The boxes already show a target and an edge, and picking the same row again sends no signal,
  // so the values shown are stored on the label here.
  if (mode == 1) {
    if (ComboBox2->currentIndex() >= 0) ComboBox2Change();
    if (ComboBox3->currentIndex() >= 0) ComboBox3Change();
  }
  FHost.LayoutChanged();
  FHost.RedrawSheet(false);
}

void TPlacedLabelsPanel::ComboBox2Change() {
  TPlacedPrintItem* item = SelectedItem();
  if (FUpdating || !item || ComboBox2->currentIndex() < 0) return;
  // The label index comes from the row's data, not its number. SetAttachment takes target and edge
  // together, so the edge is passed on unchanged.
  item->SetAttachment(ComboBox2->currentData().toInt(), item->FAlignTo);
  FHost.LayoutChanged();
  FHost.RedrawSheet(false);
}

void TPlacedLabelsPanel::ComboBox3Change() {
  TPlacedPrintItem* item = SelectedItem();
  if (FUpdating || !item || ComboBox3->currentIndex() < 0) return;
  // The row number is itself the edge; the target stays as it was.
  item->SetAttachment(item->FAlignWith, ComboBox3->currentIndex());
  FHost.LayoutChanged();
  FHost.RedrawSheet(false);
}

// Serves all four number fields and reads them together, so each text change applies whatever the
// others hold at that moment.
void TPlacedLabelsPanel::Edit4Change() {
  TPrintLayout* layout = FHost.SelectedLayout();
  TPlacedPrintItem* item = SelectedItem();
  if (FUpdating || !layout || !item) return;
  // The limit is turned into the layout's own unit, as that is what the user types.
  const double maxLength = layout->FromInches(kMaxLayoutLengthInches);
  // A value that is no number or out of range keeps the old one.
  const auto take = [&](const TmbTBXEdit* edit, double old, bool length) {
    double v = 0;
    if (!ParseNumber(edit->text(), &v)) return old;
    // Positions may be negative, sizes may not: -5 is taken as a left offset but leaves a width as
    // it was.
    if (std::fabs(v) > maxLength || (length && v < 0)) return old;
    return v;
  };
  item->SetPosition(take(Edit4, item->FLeft, false), take(Edit5, item->FTop, false));
  // With the box ticked the size must stay at zero, the mark for a size from the design, so the
  // size fields aren't read.
  if (!mbTBXCheckBox1->isChecked())
    item->SetSize(take(mbTBXEdit1, item->Width(), true), take(mbTBXEdit2, item->Height(), true));
  CopySizeToKind(*layout, *item);
  FHost.LayoutChanged();
  FHost.RedrawSheet(false);
}

void TPlacedLabelsPanel::mbTBXCheckBox1Click() {
  TPrintLayout* layout = FHost.SelectedLayout();
  TPlacedPrintItem* item = SelectedItem();
  const bool fromDesign = mbTBXCheckBox1->isChecked();
  mbTBXEdit1->setEnabled(!fromDesign);
  mbTBXEdit2->setEnabled(!fromDesign);
  if (FUpdating || !layout || !item) return;
  FHost.LayoutChanged();
  if (fromDesign) {
    item->SetSize(0, 0);
  } else {
    // Unticking starts from the design's size, converted from inches to the layout's unit. A label
    // without a kind asks for kind 0.
    const QSizeF design = DesignSizeInches(FDesign, item->FItem ? item->FItem->FKind : 0);
    item->SetSize(InchesToMeasUnit(design.width(), layout->FUnits),
                  InchesToMeasUnit(design.height(), layout->FUnits));
  }
  FUpdating = true;
  mbTBXEdit1->setText(FormatNumber(item->Width()));
  mbTBXEdit2->setText(FormatNumber(item->Height()));
  // The guard above has already returned if FUpdating was set, so it was false and needs no saved
  // value.
  FUpdating = false;
  // The size as the fields read it back.
  double width = item->Width();
  double height = item->Height();
  if (!fromDesign) {
    // Storing what the text says keeps the label equal to its fields. Otherwise digits lost in
    // formatting would change the size later, when an edit to the position makes Edit4Change read
    // all the fields.
    ParseNumber(mbTBXEdit1->text(), &width);
    ParseNumber(mbTBXEdit2->text(), &height);
    item->SetSize(width, height);
  }
  CopySizeToKind(*layout, *item);
  FHost.RedrawSheet(false);
}

void TPlacedLabelsPanel::AddLabel(int kind) {
  TPrintLayout* layout = FHost.SelectedLayout();
  if (!layout) return;
  layout->AddItem(kind, 0, 0, 0, 0, 0, 0, 0);
  FillLabelList();
  // Must be set before SelectLabel, whose redraw passes the flag to the host and clears it. The
  // new label is taken to be the last row.
  FLabelsAdded = true;
  SelectLabel(ListView1->topLevelItemCount() - 1);
  FHost.LayoutChanged();
}

void TPlacedLabelsPanel::AddItemAExecute() { AddLabelMenu->popup(QCursor::pos()); }

void TPlacedLabelsPanel::DeleteItemAExecute() {
  TPrintLayout* layout = FHost.SelectedLayout();
  const int d = SelectedLabel();
  if (!layout || d < 0) return;
  // Read before the deletion, while the row still exists.
  const QString caption = ListView1->topLevelItem(d)->text(0);
  if (dialogs::MessageDlg(Tr(IDS_66).arg(caption), dialogs::mtConfirmation, dialogs::mbYesNo, this) !=
      dialogs::mrYes)
    return;
  DeletePlacedLabel(*layout, d);
  // The refill drops the selection, so the call to ListView1SelectItem below empties the fields
  // and disables deleting until another label is picked.
  FillLabelList();
  FHost.LayoutChanged();
  ListView1SelectItem();
}

void TPlacedLabelsPanel::AGridLayoutExecute() {
  TPrintLayout* layout = FHost.SelectedLayout();
  if (!layout) return;
  // An empty sheet has nothing to lose, so the warning is skipped.
  if (!layout->FPlacedItems.empty() &&
      dialogs::MessageDlg(Tr(IDS_11) + u'\n' + Tr(IDS_12), dialogs::mtWarning, dialogs::mbYesNo,
                          this) != dialogs::mrYes)
    return;
  // When the dialog returns false, the list, the flag and the host are left alone.
  if (!ShowGridLayoutDialog(*layout, &FDesign, this)) return;
  FillLabelList();
  FLabelsAdded = true;
  FHost.LayoutChanged();
  ListView1SelectItem();
}

void TPlacedLabelsPanel::ShowLabelMenu(QPoint global) { LabelMenu->popup(global); }

// Refreshes just the four numbers of the selected label. Unlike FillLabelEditors it leaves the
// mode, the target list and the tick box as they are, and it asks for no redraw.
void TPlacedLabelsPanel::ShowSelectedValues() {
  const TPlacedPrintItem* item = SelectedItem();
  if (!item) return;
  const bool wasUpdating = FUpdating;
  FUpdating = true;
  Edit4->setText(FormatNumber(item->FLeft));
  Edit5->setText(FormatNumber(item->FTop));
  mbTBXEdit1->setText(FormatNumber(item->Width()));
  mbTBXEdit2->setText(FormatNumber(item->Height()));
  FUpdating = wasUpdating;
}
