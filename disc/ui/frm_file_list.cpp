/*
 * Edits a design's list of folders and files as a tree, together with the options for reading and
 * drawing it. The constructor copies the label's settings into the controls and its list into
 * nodes; edits and drive reads then leave the document alone until ApplyChanges writes everything
 * back within one TDocEdit. Structural changes block the tree's signals and then call
 * TreeView1Change, which sets the state of the actions and the radio group. FEditing and
 * FEditEndedBy tie the in-place editor to the buttons, so that a click on Apply or Cancel that
 * ends an edit does nothing more.
 */
#include "disc/ui/frm_file_list.h"

#include "controls/action_rows.h"
#include "controls/form_teardown.h"
#include "controls/font_dialog.h"
#include "controls/form_texts.h"
#include "controls/modal_run.h"
#include "controls/themed_controls.h"
#include "core/contents/contents_list.h"
#include "core/document/cd_label.h"
#include "core/document/doc_context.h"
#include "core/document/doc_edit.h"
#include "core/document/label_host.h"
#include "core/objects/cd_text.h"
#include "core/settings/registry_center.h"
#include "disc/cddb.h"
#include "disc/contents_text.h"
#include "disc/read_contents.h"
#include "disc/ui/cddb_dlg.h"
#include "disc/ui/frm_select_drive.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/lang/lang.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace {

const QString kForm = QString::fromLatin1(TfrmFileList::kForm);
// Node data: true for a folder or group.
constexpr int kFolderRole = Qt::UserRole + 1;
// The document window's own text for a drive that holds nothing to read.
const QString kDocForm = QStringLiteral("frmDoc");
constexpr int kDocNoCdText = 10;

// The captions of the commands.
enum : int {
  // These numbers are registered under kForm together with the form's own IDS_ texts, so the two
  // ranges must not overlap.
  IDS_ANew = 30, IDS_ARename, IDS_ADelete, IDS_AMoveUp, IDS_AMoveDown, IDS_ASelectAll, IDS_AReadDrive,
};

using Row = TActionRow<TfrmFileList>;

// The list's commands; their keys work while the focus is inside the window.
const Row kActions[] = {
    {{"ANew", IDS_ANew, "Ctrl+Ins"}, &TfrmFileList::ANewExecute},
    {{"ARename", IDS_ARename, "F2"}, &TfrmFileList::ARenameExecute},
    {{"ADelete", IDS_ADelete, "Ctrl+Del"}, &TfrmFileList::ADeleteExecute},
    {{"AMoveUp", IDS_AMoveUp}, &TfrmFileList::AMoveUpExecute},
    {{"AMoveDown", IDS_AMoveDown}, &TfrmFileList::AMoveDownExecute},
    {{"ASelectAll", IDS_ASelectAll, "Ctrl+A"}, &TfrmFileList::ASelectAllExecute},
    {{"AReadDrive", IDS_AReadDrive}, [](TfrmFileList& form, QAction*) { form.AReadDriveExecute(); }},
};

void RegisterFormTexts() {
  static const bool registered = [] {
    lang::RegisterCaptions(kForm, {
        {TfrmFileList::kForm, "Edit file list", "Spisak datoteka/pesama"},
        {"RadioGroup1", " Node Type ", " Vrsta čvora "},
        {"RadioGroup1.Hint", "Click to change item type", "Kliknite da promenite vrstu stavke"},
        {"RadioGroup1.Item0", "Folder / Group", "Fascikla / grupa"},
        {"RadioGroup1.Item1", "File / Item", "Datoteka / stavka"},
        {"GroupBox1", " Settings ", " Podešavanja "},
        {"CheckBox1", "Only folders", "Samo fascikle"},
        {"CheckBox1.Hint", "Read folders only", "Čitaju se samo fascikle"},
        {"Label1", "Max. levels:", "Najviše nivoa:"},
        {"SpinEdit1.Hint", "Max. number of levels to read (0 = only root)",
         "Najveći broj nivoa koji se čita (0 = samo koren)"},
        {"Label2", "Columns:", "Kolone:"},
        {"SpinEdit2.Hint", "Numbers of columns to show", "Broj kolona koje se prikazuju"},
        {"CheckBox2", "Column separators", "Razdvajači kolona"},
        {"CheckBox3", "Draw on front", "Crtaj na prednjoj strani"},
        {"CheckBox5", "Draw on inside", "Crtaj na unutrašnjoj strani"},
        {"CheckBox4", "Draw on back", "Crtaj na zadnjoj strani"},
        {"CheckBox6", "Draw on DVD box", "Crtaj na DVD kutiji"},
        {"CheckBox7", "Draw on booklet", "Crtaj na knjižici"},
        {"mbTBXCheckBox1", "Draw on sleeve", "Crtaj na omotu"},
        {"SpeedButton1", "Folder / Group font", "Font fascikli / grupa"},
        {"SpeedButton2", "File / Item font", "Font datoteka / stavki"},
        {"mbTBXButton1", "Create Text", "Napravi tekst"},
        {"mbTBXButton1.Hint", "Create free text object from this list",
         "Pravi slobodan tekstualni objekat od ovog spiska"},
        {"ANew.Hint", "New item", "Nova stavka"},
        {"ADelete.Hint", "Delete item(s)", "Briše stavke"},
        {"Button1", "&Ok", "&U redu"},
        {"Button2", "&Apply", "&Primeni"},
        {"Button3", "&Cancel", "&Otkaži"},
    });
    lang::RegisterTexts(kForm, {
        {TfrmFileList::IDS_0, "New Item", "Nova stavka"},
        {TfrmFileList::IDS_1, "List is empty. Do you want to read it now?",
         "Spisak je prazan. Želite li da ga sada pročitate?"},
        {TfrmFileList::IDS_2, "You have changed read drive parameters.",
         "Promenili ste parametre čitanja diska."},
        {TfrmFileList::IDS_3, "Do you want to read it before applying changes?",
         "Želite li da ga pročitate pre primene izmena?"},
        {TfrmFileList::IDS_10, "No CD in drive %s", "Nema diska u uređaju %s"},
        {IDS_ANew, "New", "Novo"},
        {IDS_ARename, "Rename", "Preimenuj"},
        {IDS_ADelete, "Delete", "Obriši"},
        {IDS_AMoveUp, "Move Up", "Pomeri gore"},
        {IDS_AMoveDown, "Move Down", "Pomeri dole"},
        {IDS_ASelectAll, "Select &All", "Izaberi &sve"},
        {IDS_AReadDrive, "Read drive/CDDB", "Pročitaj disk/CDDB"},
    });
    return true;
  }();
  (void)registered;
}

QString Tr(int id) { return lang::Text(kForm, id); }

bool IsFolder(const QTreeWidgetItem* node) { return node && node->data(0, kFolderRole).toBool(); }

// True when node is ancestor or lies below it.
bool IsSelfOrBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
  // Climbs from node to the root: for C below B below A, with A as ancestor, it visits C, B and A
  // and returns true. A null node gives false.
  for (const QTreeWidgetItem* p = node; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}

// Every node below node, node first (tree order), without recursion.
QList<QTreeWidgetItem*> Subtree(QTreeWidgetItem* node) {
  QList<QTreeWidgetItem*> out;
  std::vector<QTreeWidgetItem*> stack{node};
  while (!stack.empty()) {
    QTreeWidgetItem* n = stack.back();
    stack.pop_back();
    out << n;
    // Children are pushed last to first so that they are popped first to last: for children a and
    // b the stack gets b, then a, and a comes out with everything below it before b does.
    for (int i = n->childCount() - 1; i >= 0; --i) stack.push_back(n->child(i));
  }
  return out;
}

}  // namespace

// The in-place editor of a node's text: tells the form when an edit starts and when the focus
// leaves it, and lets the form end it either way.
class TNodeDelegate : public QStyledItemDelegate {
 public:
  TNodeDelegate(TfrmFileList* form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* editor = new TmbTBXEdit(parent);
    editor->setObjectName(QStringLiteral("NodeEditor"));
    editor_ = editor;
    form_->EditStarted();
    return editor;
  }
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    // Cleared at once, because the base class deletes the widget later and Editor() would
    // meanwhile report an edit that is over. The test keeps an old editor from clearing the
    // pointer to a newer one.
    if (editor_ == editor) editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
  }
  // A true answer from TreeView1Exit means the form has ended the edit, so the event stops here
  // and the base class cannot commit the text again, or commit it after a revert. When FocusOut is
  // delivered, Qt already names the new focus widget.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::FocusOut && object == editor_.data() &&
        form_->TreeView1Exit(QApplication::focusWidget(),
                             static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason))
      return true;
    return QStyledItemDelegate::eventFilter(object, event);
  }
  void Commit() {
    if (QWidget* e = editor_.data()) {
      // The text goes to the model first, while the editor still exists; closing first would lose
      // it. Without an open editor nothing happens.
      emit commitData(e);
      emit closeEditor(e, NoHint);
    }
  }
  void Revert() {
    if (QWidget* e = editor_.data()) emit closeEditor(e, RevertModelCache);
  }
  QWidget* Editor() const { return editor_.data(); }

 private:
  TfrmFileList* form_;
  // Mutable because createEditor and destroyEditor are const. The QPointer turns null by itself if
  // the editor is deleted in another way.
  mutable QPointer<QWidget> editor_;
};

// The tree: drops are decided by the form, and a press on empty space clears the selection.
class TFileListTree : public TmbTBXTreeView {
 public:
  TFileListTree(TfrmFileList* form, QWidget* parent) : TmbTBXTreeView(parent), form_(form) {}

 protected:
  // The drag's data only identifies it as a drag of item view rows. It is not decoded, since
  // DropOn works on the tree's own selection.
  bool OurDrag(const QDropEvent* event) const {
    return event->mimeData() && event->mimeData()->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")) &&
           (event->source() == nullptr || event->source() == this);
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (OurDrag(event)) event->acceptProposedAction();
    else event->ignore();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    QTreeWidget::dragMoveEvent(event);  // auto-scroll and the drop indicator
    // The form's verdict comes after the base handler and replaces its answer, which knows nothing
    // of the folder mark on the nodes.
    if (OurDrag(event) && form_->CanDropOn(itemAt(event->position().toPoint()))) {
      event->setDropAction(Qt::MoveAction);
      event->accept();
    } else {
      event->ignore();
    }
  }
  void dropEvent(QDropEvent* event) override {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (!OurDrag(event) || !form_->CanDropOn(target)) {
      event->ignore();
      return;
    }
    form_->DropOn(target);
    // The nodes are moved already: a move answer would make the view remove the dragged rows.
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
  void mousePressEvent(QMouseEvent* event) override {
    // A press beside the nodes leaves nothing selected and nothing current, so New then adds to
    // the top level. TreeView1Change is called directly because no selection signal comes when
    // nothing was selected before.
    if (!itemAt(event->position().toPoint())) {
      setFocus(Qt::MouseFocusReason);
      clearSelection();
      setCurrentItem(nullptr);
      form_->TreeView1Change();
      return;
    }
    TmbTBXTreeView::mousePressEvent(event);
  }

 private:
  TfrmFileList* form_;
};

// The order of construction matters: the actions, the radio group and the delegate must exist
// before LoadTree, because it ends in TreeView1Change, which uses them all.
TfrmFileList::TfrmFileList(TDocContext& doc, const TFileListHooks& hooks, QWidget* parent)
    : QDialog(parent), FDoc(doc), FHooks(hooks) {
  RegisterFormTexts();
  setObjectName(kForm);
  setProperty(kHelpContextProperty, kHelpContext);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setSizeGripEnabled(true);

  TreeView1 = new TFileListTree(this, this);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setColumnCount(1);
  TreeView1->setIndentation(19);
  TreeView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TreeView1->setDragEnabled(true);
  TreeView1->setAcceptDrops(true);
  TreeView1->viewport()->setAcceptDrops(true);
  TreeView1->setDropIndicatorShown(true);
  TreeView1->setDragDropMode(QAbstractItemView::DragDrop);
  TreeView1->setDefaultDropAction(Qt::MoveAction);
  // A node's text is edited on a double click or F2 only: a click on a selected node that
  // starts a drag must not leave an edit waiting to open on whatever node is current after the
  // drop.
  TreeView1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
  TreeView1->setMinimumSize(260, 300);
  FDelegate = new TNodeDelegate(this, TreeView1);
  TreeView1->setItemDelegate(FDelegate);

  SpTBXToolbar1 = new QToolBar(this);
  SpTBXToolbar1->setObjectName(QStringLiteral("SpTBXToolbar1"));
  SpTBXToolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  SpTBXToolbar1->setIconSize(QSize(16, 16));
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  BuildActions();

  RadioGroup1 = new TmbTBXRadioGroup(this);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  RadioGroup1->SetItems({QString(), QString()});

  GroupBox1 = new TmbTBXGroupBox(this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto check = [this](const char* name) {
    auto* c = new TmbTBXCheckBox(GroupBox1);
    c->setObjectName(QString::fromLatin1(name));
    return c;
  };
  CheckBox1 = check("CheckBox1");
  Label1 = new QLabel(GroupBox1);
  Label1->setObjectName(QStringLiteral("Label1"));
  SpinEdit1 = new TmbTBXSpinEdit(GroupBox1);
  SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
  SpinEdit1->SetMinValue(0);
  SpinEdit1->SetMaxValue(TfrmSelectDrive::kMaxLevels);
  Label1->setBuddy(SpinEdit1);
  Label2 = new QLabel(GroupBox1);
  Label2->setObjectName(QStringLiteral("Label2"));
  SpinEdit2 = new TmbTBXSpinEdit(GroupBox1);
  SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
  SpinEdit2->SetMinValue(1);
  SpinEdit2->SetMaxValue(5);
  Label2->setBuddy(SpinEdit2);
  CheckBox2 = check("CheckBox2");
  CheckBox3 = check("CheckBox3");
  CheckBox5 = check("CheckBox5");
  CheckBox4 = check("CheckBox4");
  CheckBox6 = check("CheckBox6");
  CheckBox7 = check("CheckBox7");
  mbTBXCheckBox1 = check("mbTBXCheckBox1");
  auto button = [](QWidget* parent, const char* name) {
    auto* b = new TmbTBXButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default on, a focused button would take the Enter key away from Button2, the
    // default button.
    b->setAutoDefault(false);
    return b;
  };
  SpeedButton1 = button(GroupBox1, "SpeedButton1");
  SpeedButton2 = button(GroupBox1, "SpeedButton2");
  mbTBXButton1 = button(GroupBox1, "mbTBXButton1");
  Button1 = button(this, "Button1");
  Button2 = button(this, "Button2");
  Button2->setDefault(true);
  Button3 = button(this, "Button3");

  auto* settings = new QGridLayout(GroupBox1);
  settings->addWidget(CheckBox1, 0, 0, 1, 2);
  settings->addWidget(Label1, 1, 0);
  settings->addWidget(SpinEdit1, 1, 1);
  settings->addWidget(Label2, 2, 0);
  settings->addWidget(SpinEdit2, 2, 1);
  // Rows run on from here: the seven check boxes take 3 to 9, row 10 is a gap, the three buttons
  // take 11 to 13 and row 14 takes the spare height.
  int row = 3;
  for (QWidget* w : {static_cast<QWidget*>(CheckBox2), static_cast<QWidget*>(CheckBox3),
                     static_cast<QWidget*>(CheckBox5), static_cast<QWidget*>(CheckBox4),
                     static_cast<QWidget*>(CheckBox6), static_cast<QWidget*>(CheckBox7),
                     static_cast<QWidget*>(mbTBXCheckBox1)})
    settings->addWidget(w, row++, 0, 1, 2);
  settings->setRowMinimumHeight(row++, 6);
  for (QWidget* w : {static_cast<QWidget*>(SpeedButton1), static_cast<QWidget*>(SpeedButton2),
                     static_cast<QWidget*>(mbTBXButton1)})
    settings->addWidget(w, row++, 0, 1, 2);
  settings->setRowStretch(row, 1);
  settings->setColumnStretch(1, 1);

  auto* right = new QVBoxLayout;
  right->addWidget(RadioGroup1);
  right->addWidget(GroupBox1, 1);
  auto* middle = new QHBoxLayout;
  middle->addWidget(TreeView1, 1);
  middle->addLayout(right);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SpTBXToolbar1);
  layout->addLayout(middle, 1);
  layout->addLayout(buttons);

  connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, [this] { TreeView1Change(); });
  connect(TreeView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(p)); });
  // However the edit ends, by Enter, by Escape or through the form, the flag drops here.
  connect(FDelegate, &QAbstractItemDelegate::closeEditor, this, [this] { FEditing = false; });
  connect(RadioGroup1, &TmbTBXRadioGroup::Click, this, [this] { RadioGroup1Click(); });
  // LoadSettings sets the controls with FLoading on, so only later changes raise the flag that
  // makes ApplyChanges offer a new read.
  connect(CheckBox1, &QCheckBox::toggled, this, [this] {
    if (!FLoading) FReadOptionsChanged = true;
  });
  connect(SpinEdit1, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
    if (!FLoading) FReadOptionsChanged = true;
  });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(mbTBXButton1, &QPushButton::clicked, this, [this] { mbTBXButton1Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

  ApplyTexts();
  LoadSettings();
  LoadTree(FDoc.Label().FFileList);
  resize(sizeHint().expandedTo(QSize(620, 460)));
}

// Qt deletes the child widgets only after this class's part of the object is gone; cutting their
// signals here keeps the handlers connected above from running on it.
TfrmFileList::~TfrmFileList() { DisconnectChildren(this); }

void TfrmFileList::BuildActions() {
  TActionOptions options;
  options.textForm = kForm;
  options.widgetShortcuts = true;
  FActions = CreateActions(this, this, kActions, options);
  // Find goes by the names in kActions and the results are used without a null test, so a name
  // changed in the table must be changed here too.
  ANew = actions::Find(FActions, "ANew");
  ARename = actions::Find(FActions, "ARename");
  ADelete = actions::Find(FActions, "ADelete");
  AMoveUp = actions::Find(FActions, "AMoveUp");
  AMoveDown = actions::Find(FActions, "AMoveDown");
  ASelectAll = actions::Find(FActions, "ASelectAll");
  AReadDrive = actions::Find(FActions, "AReadDrive");
  ANew->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
  ADelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
  AMoveUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  AMoveDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  AReadDrive->setIcon(style()->standardIcon(QStyle::SP_DriveCDIcon));
  for (QAction* a : FActions) {
    // Select All is offered in the popup menu only. Both places share the same action objects, so
    // enabling or disabling one shows in both.
    if (a != ASelectAll) SpTBXToolbar1->addAction(a);
    PopupMenu1->addAction(a);
  }
}

void TfrmFileList::ApplyTexts() {
  ApplyFormTexts(this);
  ApplyFormHints(this, kForm);
  actions::TranslateActions(FActions);
  // Replacing the items must not lose the kind shown, so the index is read before and set again
  // after. This matters on a language change, when a node may be selected.
  const int index = RadioGroup1->ItemIndex();
  RadioGroup1->SetItems({lang::Caption(kForm, QStringLiteral("RadioGroup1.Item0")),
                         lang::Caption(kForm, QStringLiteral("RadioGroup1.Item1"))});
  RadioGroup1->SetItemIndex(index);
}

void TfrmFileList::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) ApplyTexts();
}

void TfrmFileList::LoadSettings() {
  const TCDLabel& label = FDoc.Label();
  FLoading = true;
  FDrive = label.FDrive;
  CheckBox1->setChecked(label.FOnlyFolders);
  // Stored numbers are brought into the range of the controls: a column count of 0 shows as 1 and
  // one of 9 as 5. The next Apply writes the shown value back.
  SpinEdit1->SetValue(std::min<int>(label.FMaxLevels, TfrmSelectDrive::kMaxLevels));
  SpinEdit2->SetValue(std::clamp<int>(label.FColumns, 1, 5));
  CheckBox2->setChecked(label.FColumnSeparators);
  const std::pair<TmbTBXCheckBox*, TCDSide*> parts[] = {
      {CheckBox3, label.GetSide(siFront)},   {CheckBox5, label.GetSide(siInside)},
      {CheckBox4, label.GetSide(siBack)},    {CheckBox6, label.GetSide(siDVDBox)},
      {CheckBox7, label.GetSide(siBooklet)}, {mbTBXCheckBox1, label.GetSide(siSleeve)}};
  for (const auto& [box, side] : parts) {
    box->setChecked(side->FDrawList);
    // A part that is not visible gets a disabled box, which still shows its stored state and hands
    // it back on Apply.
    box->setEnabled(side->FVisible);
  }
  FGroupFont = label.FGroupFont;
  FItemFont = label.FItemFont;
  FLoading = false;
  FReadOptionsChanged = false;
}

// ---- the tree ------------------------------------------------------------------------------

QTreeWidgetItem* TfrmFileList::NewNode(const QString& text, bool folder) const {
  // The node belongs to no tree yet; the caller has to insert it.
  auto* node = new QTreeWidgetItem;
  node->setText(0, text);
  node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                 Qt::ItemIsDropEnabled);
  SetNodeKind(node, folder, true);
  return node;
}

// The loaded flag only picks the folder icon: open for nodes made by NewNode, closed for nodes
// turned into folders by the radio group. A file looks the same either way.
void TfrmFileList::SetNodeKind(QTreeWidgetItem* node, bool folder, bool loaded) const {
  node->setData(0, kFolderRole, folder);
  const QStyle::StandardPixmap icon = !folder ? QStyle::SP_FileIcon : loaded ? QStyle::SP_DirIcon
                                                                              : QStyle::SP_DirClosedIcon;
  node->setIcon(0, style()->standardIcon(icon));
}

void TfrmFileList::LoadTree(const core::TFileList& list) {
  TreeView1->setUpdatesEnabled(false);
  {
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    struct Frame {
      const core::TFileList* list;
      QTreeWidgetItem* parent;
    };
    // An explicit stack replaces recursion, so the nesting depth does not use up the call stack.
    // The order in which frames are popped does not matter: each one fills a single parent with
    // all its nodes in list order, and that parent is in the tree by then.
    std::vector<Frame> stack{{&list, nullptr}};
    while (!stack.empty()) {
      const Frame f = stack.back();
      stack.pop_back();
      QList<QTreeWidgetItem*> nodes;
      for (int i = 0; i < f.list->Count(); ++i) {
        QTreeWidgetItem* node = NewNode(f.list->Strings(i), f.list->IsFolder(i));
        nodes << node;
        if (const core::TFileList* sub = f.list->Objects(i)) stack.push_back({sub, node});
      }
      if (f.parent) f.parent->addChildren(nodes);
      else TreeView1->addTopLevelItems(nodes);
    }
  }
  TreeView1->setUpdatesEnabled(true);
  TreeView1Change();
}

void TfrmFileList::StoreTree(core::TFileList& list) const {
  // The list is built aside and swapped in at the end, so the caller's list never holds half a
  // tree.
  core::TFileList result;
  struct Frame {
    QTreeWidgetItem* node;  // nullptr: the top level
    core::TFileList* list;
  };
  std::vector<Frame> stack{{nullptr, &result}};
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    const int count = f.node ? f.node->childCount() : TreeView1->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
      QTreeWidgetItem* child = f.node ? f.node->child(i) : TreeView1->topLevelItem(i);
      // The list AddFolder returns is filled by a later frame, while more entries are still being
      // added to f.list, so the pointer has to stay valid meanwhile. A folder without children
      // still becomes a folder entry.
      if (IsFolder(child)) stack.push_back({child, f.list->AddFolder(child->text(0))});
      else f.list->Add(child->text(0));
    }
  }
  list.Swap(result);
}

// With folder A, its child B and a separate node C selected, the answer is A and C. Deleting and
// moving rely on this: handling B after A would touch a node already deleted, or tear it out of A.
QList<QTreeWidgetItem*> TfrmFileList::TopmostSelected() const {
  const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
  const QSet<const QTreeWidgetItem*> chosen(selected.begin(), selected.end());
  QList<QTreeWidgetItem*> topmost;
  // In tree order, without the nodes that go with a selected node above them.
  for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
    QTreeWidgetItem* node = *it;
    if (!chosen.contains(node)) continue;
    bool below = false;
    for (const QTreeWidgetItem* p = node->parent(); p && !below; p = p->parent()) below = chosen.contains(p);
    if (!below) topmost << node;
  }
  return topmost;
}

// Derives the state of the radio group and the actions from the selection. Code that changes the
// tree with its signals blocked has to call this afterwards, or the buttons keep their old state.
void TfrmFileList::TreeView1Change() {
  const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
  const int count = int(selected.size());
  // The current node may be unselected, for example after a Ctrl+click took it out of the
  // selection; the first selected node then stands in for it.
  QTreeWidgetItem* current = count ? (selected.contains(TreeView1->currentItem()) ? TreeView1->currentItem()
                                                                                   : selected.first())
                                   : nullptr;
  {
    // Showing the kind of a newly selected node must not be taken for a click that changes it.
    const QSignalBlocker block(RadioGroup1);
    if (current) {
      RadioGroup1->SetItemIndex(IsFolder(current) ? 0 : 1);
      // A node with children has to stay a folder, since a file entry has no list to hold them.
      // One such node in the selection disables the group for all of it.
      RadioGroup1->setEnabled(std::none_of(selected.begin(), selected.end(),
                                           [](const QTreeWidgetItem* n) { return n->childCount() > 0; }));
    } else {
      RadioGroup1->SetItemIndex(-1);
      RadioGroup1->setEnabled(false);
    }
  }
  ANew->setEnabled(count <= 1);
  ARename->setEnabled(count == 1);
  ADelete->setEnabled(count >= 1);
  AMoveUp->setEnabled(count == 1);
  AMoveDown->setEnabled(count == 1);
  ASelectAll->setEnabled(TreeView1->topLevelItemCount() > 0);
  FEditing = FDelegate->Editor() != nullptr;
}

void TfrmFileList::RadioGroup1Click() {
  const int index = RadioGroup1->ItemIndex();
  if (index < 0 || !RadioGroup1->isEnabled()) return;
  // Only childless nodes change kind. StoreTree does not descend into files, so children below a
  // file would be missing from the stored list.
  for (QTreeWidgetItem* node : TreeView1->selectedItems())
    if (node->childCount() == 0) SetNodeKind(node, index == 0, false);
  TreeView1->viewport()->update();
}

// The tree takes the focus before the editor opens; done afterwards, it would count as leaving the
// editor and end the edit at once.
void TfrmFileList::EditNode(QTreeWidgetItem* node) {
  TreeView1->setFocus();
  TreeView1->scrollToItem(node);
  TreeView1->editItem(node, 0);
}

// Called by the delegate. Clearing FEditEndedBy keeps a mouse press that ended an earlier edit,
// but was never followed by its click, from swallowing a click after this one.
void TfrmFileList::EditStarted() {
  FEditing = true;
  FEditEndedBy = nullptr;
}

// The place follows the one selected node: last in a folder, just before a file, or last at the
// top level when nothing is selected. With files a and b and b selected, the order becomes a, new
// item, b.
void TfrmFileList::ANewExecute() {
  const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
  if (selected.size() > 1) return;
  QTreeWidgetItem* at = selected.isEmpty() ? nullptr : selected.first();
  QTreeWidgetItem* node = NewNode(Tr(IDS_0), false);
  if (!at) {
    TreeView1->addTopLevelItem(node);
  } else if (IsFolder(at)) {
    at->addChild(node);
    at->setExpanded(true);
  } else if (QTreeWidgetItem* parent = at->parent()) {
    parent->insertChild(parent->indexOfChild(at), node);
  } else {
    TreeView1->insertTopLevelItem(TreeView1->indexOfTopLevelItem(at), node);
  }
  TreeView1->clearSelection();
  TreeView1->setCurrentItem(node);
  node->setSelected(true);
  TreeView1Change();
  EditNode(node);
}

void TfrmFileList::ARenameExecute() {
  QTreeWidgetItem* node = TreeView1->currentItem();
  // The current node counts only if it is selected; otherwise the first selected one is renamed.
  // The selection is then narrowed to that node.
  if (!node || !node->isSelected()) {
    const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    if (selected.isEmpty()) return;
    node = selected.first();
  }
  TreeView1->clearSelection();
  TreeView1->setCurrentItem(node);
  node->setSelected(true);
  EditNode(node);
}

void TfrmFileList::ADeleteExecute() {
  // A node selected together with a node above it goes with that one: each node is deleted
  // once.
  const QList<QTreeWidgetItem*> doomed = TopmostSelected();
  if (doomed.isEmpty()) return;
  TreeView1->setUpdatesEnabled(false);
  {
    const QSignalBlocker block(TreeView1);
    // Deleting an item takes it out of its parent and deletes everything below it, so no separate
    // removal is needed.
    for (QTreeWidgetItem* node : doomed) delete node;
  }
  TreeView1->setUpdatesEnabled(true);
  TreeView1Change();
}

// Takes the node out and puts it in again, so index counts the siblings without it. In a, b, c,
// moving a with index 1 first leaves b, c and then gives b, a, c. Callers block the tree's signals
// and call TreeView1Change afterwards.
void TfrmFileList::MoveNode(QTreeWidgetItem* node, QTreeWidgetItem* newParent, int index) {
  // The view forgets what was open below a node that leaves it: it is opened again.
  QList<QTreeWidgetItem*> open;
  for (QTreeWidgetItem* n : Subtree(node))
    if (n->isExpanded()) open << n;
  const bool selected = node->isSelected();
  if (QTreeWidgetItem* parent = node->parent()) parent->takeChild(parent->indexOfChild(node));
  else TreeView1->takeTopLevelItem(TreeView1->indexOfTopLevelItem(node));
  // The clamp covers a drop onto the node's own parent: with three children the caller passes
  // index 3, but after the removal only two are left, so index 2 puts the node last.
  if (newParent) newParent->insertChild(std::clamp(index, 0, newParent->childCount()), node);
  else TreeView1->insertTopLevelItem(std::clamp(index, 0, TreeView1->topLevelItemCount()), node);
  // The expanded state is kept by the view, so it can be restored only once the nodes are back in
  // the tree.
  for (QTreeWidgetItem* n : open) n->setExpanded(true);
  node->setSelected(selected);
}

void TfrmFileList::AMoveUpExecute() {
  const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
  if (selected.size() != 1) return;
  QTreeWidgetItem* node = selected.first();
  QTreeWidgetItem* parent = node->parent();
  const int index = parent ? parent->indexOfChild(node) : TreeView1->indexOfTopLevelItem(node);
  if (index <= 0) return;
  {
    const QSignalBlocker block(TreeView1);
    MoveNode(node, parent, index - 1);
    // Taking a node out makes the view choose another current node, so the moved one is made
    // current again and a repeated move carries on with it.
    TreeView1->setCurrentItem(node);
  }
  TreeView1Change();
}

void TfrmFileList::AMoveDownExecute() {
  const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
  if (selected.size() != 1) return;
  QTreeWidgetItem* node = selected.first();
  QTreeWidgetItem* parent = node->parent();
  const int count = parent ? parent->childCount() : TreeView1->topLevelItemCount();
  const int index = parent ? parent->indexOfChild(node) : TreeView1->indexOfTopLevelItem(node);
  // With three siblings the last has index 2 and stays put. Nodes move among their siblings only
  // and never leave their parent here.
  if (index < 0 || index >= count - 1) return;
  {
    const QSignalBlocker block(TreeView1);
    MoveNode(node, parent, index + 1);
    TreeView1->setCurrentItem(node);
  }
  TreeView1Change();
}

void TfrmFileList::ASelectAllExecute() {
  if (TreeView1->topLevelItemCount() == 0) return;
  TreeView1->selectAll();
  TreeView1Change();
}

// Judges the selection as a whole. A null target is the empty space and stands for the top level;
// otherwise only a folder takes nodes. When A is dragged over its own subfolder B, the climb from
// B reaches A and the drop is refused.
bool TfrmFileList::CanDropOn(const QTreeWidgetItem* target) const {
  const QList<QTreeWidgetItem*> dragged = TreeView1->selectedItems();
  if (dragged.isEmpty()) return false;
  if (!target) return true;
  if (!IsFolder(target)) return false;
  // A folder cannot go into itself or into a folder below it.
  for (const QTreeWidgetItem* node : dragged)
    if (IsSelfOrBelow(target, node)) return false;
  return true;
}

// Appends the topmost selected nodes to target in tree order, so they keep their order among
// themselves. A folder dropped on its present parent moves to the end there.
bool TfrmFileList::DropOn(QTreeWidgetItem* target) {
  if (!CanDropOn(target)) return false;
  const QList<QTreeWidgetItem*> moving = TopmostSelected();
  {
    const QSignalBlocker block(TreeView1);
    for (QTreeWidgetItem* node : moving)
      MoveNode(node, target, target ? target->childCount() : TreeView1->topLevelItemCount());
    if (target) target->setExpanded(true);
    // The moved node is the current one, its selection as it was.
    if (!moving.isEmpty()) TreeView1->setCurrentItem(moving.first(), 0, QItemSelectionModel::NoUpdate);
  }
  TreeView1Change();
  return true;
}

// ---- editing in place ------------------------------------------------------------------------

bool TfrmFileList::TreeView1Exit(QWidget* newFocus, bool byMouse) {
  // False tells the delegate to handle the event itself, either because no edit runs or because it
  // has already been ended.
  if (!FEditing) return false;
  // A press on Apply or Cancel that took the focus from the edit only ends the edit; the click
  // that follows the press does nothing more.
  FEditEndedBy = byMouse && (newFocus == Button2 || newFocus == Button3) ? newFocus : nullptr;
  // Cancel throws the typed text away; any other new focus, including none at all, keeps it.
  if (newFocus == Button3) FDelegate->Revert();
  else FDelegate->Commit();
  FEditing = false;
  return true;
}

// ---- reading a drive ---------------------------------------------------------------------------

bool TfrmFileList::ReadInto(core::TFileList& list) {
  const QString drive = FDrive;
  TContentsReadOptions options;
  options.OnlyFolders = CheckBox1->isChecked();
  options.MaxLevels = SpinEdit1->Value();
  options.LookUpAudio = settings::Get<settings::Enabled>(LabelHost());
  // The lookup is handed over as a function, so the reader decides whether the CDDB dialog opens.
  // When that dialog is cancelled or fails, the lines stay as they were.
  const TContentsRead read = ReadContents(drive, options, [&](QStringList& lines) {
    return CDDBLookup(lines, StoredCddbSettings(drive), this);
  }, list);
  if (read == TContentsRead::NoMedium) {
    // This text is looked up under another form's name and may come back empty; the form's own
    // wording then takes its place. For drive D: the message reads "No CD in drive D:".
    QString message = lang::Text(kDocForm, kDocNoCdText);
    if (message.isEmpty()) message = Tr(IDS_10);
    dialogs::MessageDlg(message.replace(QStringLiteral("%s"), drive), dialogs::mtError, dialogs::mbOK, this);
  }
  // Only a folder or an audio CD counts as a successful read; of the other results just the
  // missing disc is reported here.
  return read == TContentsRead::Folder || read == TContentsRead::AudioCD;
}

// Cancelling the drive choice changes nothing. Once a drive is chosen, it and the two options stay
// in the form, and the drive in the settings, even if the read then fails; the tree is replaced
// only after a successful read.
bool TfrmFileList::AReadDriveExecute() {
  QString drive = FDrive;
  bool onlyFolders = CheckBox1->isChecked();
  int maxLevels = SpinEdit1->Value();
  if (!SelectDrive(drive, onlyFolders, maxLevels, this)) return false;
  FDrive = drive;
  settings::Set<settings::CDDrive>(GetSettings(), drive);
  CheckBox1->setChecked(onlyFolders);
  SpinEdit1->SetValue(std::clamp(maxLevels, 0, int(TfrmSelectDrive::kMaxLevels)));
  // The list read goes into the tree only: the design takes it on Apply or OK.
  core::TFileList list;
  if (!ReadInto(list)) return false;
  LoadTree(list);
  // Setting the two controls above may have raised the flag. The tree now matches them, so
  // ApplyChanges has no reason to ask.
  FReadOptionsChanged = false;
  TreeView1Change();
  return true;
}

// ---- applying ---------------------------------------------------------------------------------

void TfrmFileList::ApplyChanges() {
  // Lives to the end of the method, so the question, a drive read and all the setters below run
  // within this one edit.
  TDocEdit edit(FDoc, TDocChange::Contents);
  TCDLabel& label = FDoc.Label();
  // Asked before any control is read, because a read started here can change the drive, the
  // options and the tree, and those new values are what gets applied. After a No or a failed read,
  // the tree is applied as it stands.
  if (FReadOptionsChanged &&
      dialogs::MessageDlg(Tr(IDS_2) + QStringLiteral("\r") + Tr(IDS_3), dialogs::mtWarning,
                          dialogs::mbYesNo, this) == dialogs::mrYes)
    AReadDriveExecute();
  label.SetDrive(FDrive);
  label.SetOnlyFolders(CheckBox1->isChecked());
  label.SetMaxLevels(std::clamp(SpinEdit1->Value(), 0, int(TfrmSelectDrive::kMaxLevels)));
  label.SetColumns(SpinEdit2->Value());
  label.SetColumnSeparators(CheckBox2->isChecked());
  const std::pair<TmbTBXCheckBox*, int> parts[] = {{CheckBox3, siFront},  {CheckBox5, siInside},
                                                   {CheckBox4, siBack},   {CheckBox6, siDVDBox},
                                                   {CheckBox7, siBooklet}, {mbTBXCheckBox1, siSleeve}};
  for (const auto& [box, index] : parts) label.GetSide(index)->SetDrawList(box->isChecked());
  core::TFileList list;
  StoreTree(list);
  label.TakeFileList(list);
  label.SetGroupFont(FGroupFont);
  label.SetItemFont(FItemFont);
  edit.Changed();  // Apply and OK are a step even when nothing differs, as the user asked
}

// OK applies even when it ends an edit, so text still being typed is committed first and goes into
// the stored tree.
void TfrmFileList::Button1Click() {
  if (FDelegate->Editor()) FDelegate->Commit();
  FEditEndedBy = nullptr;
  ApplyChanges();
  accept();
}

// Applies only when no edit is involved. A keyboard shortcut finds the editor still open; a mouse
// press has already ended it and left its mark in FEditEndedBy, which is used up here so that the
// next click applies.
void TfrmFileList::Button2Click() {
  if (FDelegate->Editor() || FEditEndedBy == Button2) {
    FDelegate->Commit();
    FEditEndedBy = nullptr;
    return;
  }
  ApplyChanges();
}

void TfrmFileList::Button3Click() {
  // Whether an edit runs is asked of the tree: an edit box that is there ends, else the
  // window closes.
  if (FDelegate->Editor() || FEditEndedBy == Button3) {
    FDelegate->Revert();
    FEditEndedBy = nullptr;
    return;
  }
  QDialog::reject();
}

void TfrmFileList::reject() {
  // Escape or the window's close box while a text is edited ends the edit only.
  if (FDelegate->Editor()) {
    FDelegate->Revert();
    return;
  }
  QDialog::reject();
}

// An empty result means the user cancelled, and the callers then keep their font. A chosen font
// waits in FGroupFont or FItemFont until ApplyChanges hands it to the label.
std::optional<TFont> TfrmFileList::AskFont(const TFont& start) {
  // The dialog opens on the installed family standing in for the font's, and keeps the font's
  // own name when the user leaves that family.
  const std::optional<QFont> chosen = RunFontDialog(DialogFontOf(start), this);
  if (!chosen) return std::nullopt;
  return DesignFontOf(*chosen, start);
}

void TfrmFileList::SpeedButton1Click() {
  if (const std::optional<TFont> f = AskFont(FGroupFont)) FGroupFont = *f;
}

void TfrmFileList::SpeedButton2Click() {
  if (const std::optional<TFont> f = AskFont(FItemFont)) FItemFont = *f;
}

// ---- Create Text -------------------------------------------------------------------------------

void TfrmFileList::mbTBXButton1Click() {
  // The text is made from the document's list, not from the tree, so a running edit is committed
  // and everything applied first. These changes stay in the document even if no text object
  // results.
  if (FDelegate->Editor()) FDelegate->Commit();
  ApplyChanges();
  TCDLabel& label = FDoc.Label();
  if (label.FFileList.IsEmpty() &&
      dialogs::MessageDlg(Tr(IDS_1), dialogs::mtConfirmation, dialogs::mbYesNo, this) == dialogs::mrYes &&
      AReadDriveExecute())
    ApplyChanges();  // the list read goes into the design before the text is made of it
  if (label.FFileList.IsEmpty()) return;

  QString text;
  ListToText(text, label.FFileList, 0);
  text.chop(2);  // no line break after the last line
  doccmd::InsertThroughEditor(
      FDoc, std::make_unique<TCDText>(label.CurrentSide()),
      [&text](TCDObject& o) {
        // The text is captured by reference, so this callback has to run before the method
        // returns.
        auto& made = static_cast<TCDText&>(o);
        made.SetText(text);
        made.SetAutoSize(true);
      },
      [this](TCDObject& o) {
        return FHooks.EditText ? FHooks.EditText(static_cast<TCDText&>(o)) : TListTextEdit{true, false};
      },
      [](TDocEdit& edit, TCDObject& o) {
        // Into the part's corner, where the list's own columns start: a step of its own.
        const TRect b = o.FBounds;
        // The size is kept while the corner moves: bounds of 30, 20, 130, 50 become 0, 0, 100, 30.
        o.SetBounds(TRect{0, 0, b.Right - b.Left, b.Bottom - b.Top});
        edit.Changed(TDocChange::Objects);
      });
}


// True only when the dialog was closed with OK. What Apply or Create Text wrote stays in the
// document, so false does not mean that nothing changed. Without a parent, the document's own
// dialog parent is used.
bool EditFileList(TDocContext& doc, QWidget* parent, const TFileListHooks& hooks) {
  TfrmFileList dialog(doc, hooks, parent ? parent : doc.DialogParent());
  return RunModal(dialog) == QDialog::Accepted;
}
