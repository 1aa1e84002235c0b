// The contents-list editor: the tree and its commands, the settings it writes into the design,
// reading a folder or an audio CD image, and "Create Text".
#include "disc/contents_text.h"
#include "disc/ui/cddb_dlg.h"
#include "disc/ui/frm_file_list.h"
#include "disc/ui/frm_select_drive.h"

#include "controls/themed_controls.h"
#include "core/contents/contents_list.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_text.h"
#include "platform/lang/lang.h"
#include "tests/disc/disc_test_support.h"
#include "tests/support/fake_doc_context.h"
#include "tests/support/scoped_program_settings.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/support/drive_answers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QFontInfo>
#include <QWindow>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using testsupport::FindByName;
using testsupport::ScopedMessageAnswers;

// gtest finds PrintTo by argument-dependent lookup, so this overload has to stand in QString's own
// namespace, the global one. Moved into the anonymous namespace below, it would no longer be found
// and a failed comparison would not print readable text.
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// "A" { "A1" { "f" }, "a2" }, "b"
void FillThreeLevels(core::TFileList& list) {
  // AddFolder hands back the new folder's own list, which is how the levels are nested. The order
  // matters to the tests: at the top "A" is entry 0 and "b" entry 1, and inside "A" the folder
  // "A1" is 0 and "a2" is 1.
  core::TFileList* a = list.AddFolder(QStringLiteral("A"));
  core::TFileList* a1 = a->AddFolder(QStringLiteral("A1"));
  a1->Add(QStringLiteral("f"));
  a->Add(QStringLiteral("a2"));
  list.Add(QStringLiteral("b"));
}

// The tree as one line: folders as name{...}, files as name.
QString Shape(const core::TFileList& list) {
  // Recurses into folders and keeps the list's order, so one string comparison checks nesting,
  // order and node type at once. An empty folder gives "C{}" and a file gives "C", so the two
  // can't be confused. FillThreeLevels gives "A{A1{f},a2},b".
  QStringList parts;
  for (int i = 0; i < list.Count(); ++i)
    parts << (list.IsFolder(i) ? list.Strings(i) + u'{' + Shape(*list.Objects(i)) + u'}' : list.Strings(i));
  return parts.join(u',');
}

// The order of the fields matters. label is a reference obtained from doc, so doc has to be built
// first, and form comes last so that it is destroyed first, while the document, the hooks and the
// program settings it was opened with still exist.
struct EditorTest : ::testing::Test {
  testsupport::ScopedProgramSettings program;
  testsupport::FakeDocContext doc;
  TCDLabel& label = doc.Label();
  TFileListHooks hooks;
  std::unique_ptr<TfrmFileList> form;

  // Tests put the list, the settings and the hooks in place before calling this. A second call
  // builds the new window and then destroys the old one, so a reference returned earlier must not
  // be used after it.
  TfrmFileList& Open() {
    form = std::make_unique<TfrmFileList>(doc, hooks);
    return *form;
  }
  // Looked up afresh on each call, so it follows form when a test opens a second window.
  QTreeWidget* Tree() { return FindByName<QTreeWidget>(form.get(), "TreeView1"); }
  // The node at a path of texts ("A/A1/f").
  QTreeWidgetItem* Node(const QString& path) {
    // A null node stands for the invisible root, so the first name is sought among the top-level
    // items and the later ones among children: "A/A1/f" goes from "A" to its child "A1" to its
    // child "f". Among siblings with the same text the first one wins.
    QTreeWidgetItem* node = nullptr;
    for (const QString& name : path.split(u'/')) {
      const int count = node ? node->childCount() : Tree()->topLevelItemCount();
      QTreeWidgetItem* next = nullptr;
      for (int i = 0; i < count && !next; ++i) {
        QTreeWidgetItem* c = node ? node->child(i) : Tree()->topLevelItem(i);
        if (c->text(0) == name) next = c;
      }
      // Throwing makes gtest report a failed test with the path in it; returning null would crash
      // in the callers, which use the result at once.
      if (!next) throw std::runtime_error("no node " + path.toStdString());
      node = next;
    }
    return node;
  }
  // Replaces the selection. The first path also becomes the current item, which commands such as
  // Rename treat as the primary one, so the order of the arguments matters.
  void Select(std::initializer_list<const char*> paths) {
    Tree()->clearSelection();
    for (const char* p : paths) Node(QString::fromUtf8(p))->setSelected(true);
    // NoUpdate moves the current item without touching the selection; the default way of setting
    // it could drop the other nodes selected just before.
    if (paths.size() > 0) Tree()->setCurrentItem(Node(QString::fromUtf8(*paths.begin())), 0, QItemSelectionModel::NoUpdate);
  }
  // Stores the tree into a list of its own, so a test can look at the edited tree before Apply
  // without changing the design's list.
  QString TreeShape() {
    core::TFileList list;
    form->StoreTree(list);
    return Shape(list);
  }
  QAction* Action(const char* name) { return FindByName<QAction>(form.get(), name); }
};

TEST_F(EditorTest, AThreeLevelListAppliedUnchangedComesBackTheSame) {
  FillThreeLevels(label.FFileList);
  label.FFileList.Objects(0)->AddFolder(QStringLiteral("empty folder"));
  core::TFileList before;
  // A copy is needed because Apply writes into label.FFileList itself, and comparing that list
  // with itself would prove nothing.
  before.Assign(label.FFileList);
  TfrmFileList& f = Open();
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Edit file list"));
  EXPECT_EQ(f.property("HelpContext").toInt(), 1630);

  f.Button2Click();  // Apply

  EXPECT_TRUE(label.FFileList.Equals(before)) << Shape(label.FFileList).toStdString();
  // Index 2 is "empty folder": "A" already held "A1" at 0 and "a2" at 1 when it was added.
  EXPECT_TRUE(label.FFileList.Objects(0)->IsFolder(2));  // a folder without children stays one
  // Apply counts as one change of the document even though the list comes back the same, and one
  // notice goes with it.
  EXPECT_EQ(doc.modifiedCalls, 1);
  EXPECT_EQ(doc.changeNotices, 1);
}

TEST_F(EditorTest, NewRenameAndTheCommandStates) {
  FillThreeLevels(label.FFileList);
  TfrmFileList& f = Open();
  f.show();

  // Nothing selected: New is a last top-level item.
  Tree()->clearSelection();
  EXPECT_FALSE(Action("ARename")->isEnabled());
  EXPECT_FALSE(Action("ADelete")->isEnabled());
  EXPECT_TRUE(Action("ANew")->isEnabled());
  f.ANewExecute();
  EXPECT_TRUE(f.Editing());
  // Cancelling ends the text edit but does not take back the node, which stays under its default
  // name, as the next shape shows.
  f.Button3Click();  // Cancel while editing: the edit ends, the window stays
  EXPECT_FALSE(f.Editing());
  EXPECT_EQ(TreeShape(), QStringLiteral("A{A1{f},a2},b,New Item"));

  // A folder selected: a last child of it.
  Select({"A"});
  f.ANewExecute();
  f.Button3Click();
  // A file selected: inserted before it, at its level.
  Select({"A/a2"});
  f.ANewExecute();
  ASSERT_TRUE(f.Editing());
  // The edit box is fetched through the current index, so this also checks that the new node has
  // become the current one.
  auto* editor = qobject_cast<QLineEdit*>(Tree()->indexWidget(Tree()->currentIndex()));
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("typed"));
  f.Button2Click();  // Apply while editing only accepts the edit
  EXPECT_FALSE(f.Editing());
  EXPECT_EQ(doc.modifiedCalls, 0);
  // Both insertions show here: "New Item" went to the end of "A" because the folder was selected,
  // and "typed" went before "a2" because that file was selected.
  EXPECT_EQ(TreeShape(), QStringLiteral("A{A1{f},typed,a2,New Item},b,New Item"));

  // Rename keeps only the primary selection.
  Select({"b", "A/a2"});
  EXPECT_FALSE(Action("ANew")->isEnabled());
  EXPECT_FALSE(Action("ARename")->isEnabled());
  EXPECT_FALSE(Action("AMoveUp")->isEnabled());
  EXPECT_TRUE(Action("ADelete")->isEnabled());
  f.ARenameExecute();
  EXPECT_EQ(Tree()->selectedItems(), (QList<QTreeWidgetItem*>{Node("b")}));
  editor = qobject_cast<QLineEdit*>(Tree()->indexWidget(Tree()->currentIndex()));
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("B"));
  // Two calls are needed: the first ends the edit and keeps "B", the second finds no edit running
  // and writes the tree into the design.
  f.Button2Click();
  f.Button2Click();  // now Apply
  EXPECT_EQ(Shape(label.FFileList), QStringLiteral("A{A1{f},typed,a2,New Item},B,New Item"));
  EXPECT_EQ(doc.modifiedCalls, 1);

  // Escape while editing ends the edit, not the window.
  f.ARenameExecute();
  ASSERT_TRUE(f.Editing());
  // reject() is what QDialog calls for Escape, so the window has to intercept it while a text is
  // being edited.
  f.reject();
  EXPECT_FALSE(f.Editing());
  EXPECT_TRUE(f.isVisible());
  f.Button3Click();
  EXPECT_FALSE(f.isVisible());
}

// A press on Apply or Cancel while a text is edited takes the focus from the edit: Apply keeps
// the typed text without applying, Cancel drops it, and the window stays open either way.
TEST_F(EditorTest, ClickingApplyOrCancelWhileEditingOnlyEndsTheEdit) {
  label.FFileList.Add(QStringLiteral("b"));
  TfrmFileList& f = Open();
  f.show();
  f.activateWindow();
  // Keyboard focus goes to the edit box only in an active window, and this test depends on the
  // focus leaving it when a button is pressed.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  // The order of the buttons decides the final text. Apply comes first and keeps "typed Button2";
  // Cancel then drops "typed Button3", so the node still reads "typed Button2" after the loop.
  for (const char* button : {"Button2", "Button3"}) {
    Tree()->setCurrentItem(Tree()->topLevelItem(0));
    f.ARenameExecute();
    ASSERT_TRUE(f.Editing());
    auto* editor = qobject_cast<QLineEdit*>(Tree()->indexWidget(Tree()->currentIndex()));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->hasFocus());
    editor->setText(QStringLiteral("typed ") + QString::fromLatin1(button));
    QTest::mouseClick(FindByName<QPushButton>(form.get(), button), Qt::LeftButton);
    EXPECT_FALSE(f.Editing());
    EXPECT_TRUE(f.isVisible()) << button;
    EXPECT_EQ(doc.modifiedCalls, 0) << button;
  }
  EXPECT_EQ(TreeShape(), QStringLiteral("typed Button2"));
  QTest::mouseClick(FindByName<QPushButton>(form.get(), "Button2"), Qt::LeftButton);
  EXPECT_EQ(doc.modifiedCalls, 1);  // now it applies
  QTest::mouseClick(FindByName<QPushButton>(form.get(), "Button3"), Qt::LeftButton);
  EXPECT_FALSE(f.isVisible());
}

TEST_F(EditorTest, DeletingANodeWithASelectedDescendantDeletesEachOnce) {
  FillThreeLevels(label.FFileList);
  TfrmFileList& f = Open();
  Tree()->expandAll();
  // "A" already contains the two other selected nodes. Deleting a QTreeWidgetItem deletes its
  // children too, so a handler that went on to delete "A1" and "f" by themselves would touch freed
  // items.
  Select({"A/A1/f", "A", "A/A1"});
  f.ADeleteExecute();
  EXPECT_EQ(TreeShape(), QStringLiteral("b"));
  // The deletion leaves nothing selected, so Delete goes off, while Select All stays on because
  // "b" is still there. Once the tree is empty, Select All goes off as well.
  EXPECT_FALSE(Action("ADelete")->isEnabled());
  EXPECT_TRUE(Action("ASelectAll")->isEnabled());

  f.ASelectAllExecute();
  f.ADeleteExecute();
  EXPECT_EQ(TreeShape(), QString());
  EXPECT_FALSE(Action("ASelectAll")->isEnabled());
}

TEST_F(EditorTest, MoveUpAndDownAmongSiblings) {
  FillThreeLevels(label.FFileList);
  label.FFileList.Add(QStringLiteral("c"));
  TfrmFileList& f = Open();
  Tree()->expandAll();
  Select({"b"});
  f.AMoveUpExecute();
  EXPECT_EQ(TreeShape(), QStringLiteral("b,A{A1{f},a2},c"));
  // At either end of its level a node stays where it is; it does not wrap round and does not leave
  // its parent.
  f.AMoveUpExecute();  // first already
  EXPECT_EQ(TreeShape(), QStringLiteral("b,A{A1{f},a2},c"));
  Select({"A"});
  f.AMoveDownExecute();
  EXPECT_EQ(TreeShape(), QStringLiteral("b,c,A{A1{f},a2}"));
  // Taking an item out of a QTreeWidget loses its expanded state, so the move has to put it back,
  // along with the selection.
  EXPECT_TRUE(Node("A")->isExpanded());  // what was open stays open
  EXPECT_TRUE(Node("A")->isSelected());
  f.AMoveDownExecute();  // last already
  EXPECT_EQ(TreeShape(), QStringLiteral("b,c,A{A1{f},a2}"));
  Select({"A/A1"});
  f.AMoveDownExecute();
  // "A1" changes places with "a2" inside "A" and takes its child "f" along.
  EXPECT_EQ(TreeShape(), QStringLiteral("b,c,A{a2,A1{f}}"));
}

// One row of the drop table. dragged and target are paths as Node() takes them, and after is the
// whole tree once the drop was tried; for a refused drop that is the starting tree
// "A{A1{f},a2},b,C{}".
struct DropCase {
  const char* name;
  std::vector<const char*> dragged;
  const char* target;  // nullptr: empty space
  bool accepted;
  const char* after;
};
// Declared in the same namespace as DropCase so that gtest finds it; without it a failing case
// would be printed as raw bytes instead of its name.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

// Deriving from EditorTest gives each case a fresh document and window, so the rows of the table
// do not affect one another.
struct DropTest : EditorTest, ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, OntoAFolderOrEmptySpaceOnly) {
  const DropCase& c = GetParam();
  FillThreeLevels(label.FFileList);
  label.FFileList.AddFolder(QStringLiteral("C"));
  TfrmFileList& f = Open();
  Tree()->expandAll();
  Tree()->clearSelection();
  // Select() takes an initializer list and can't be handed the vector, so the nodes are selected
  // one by one; an empty vector leaves nothing selected.
  for (const char* p : c.dragged) Node(QString::fromUtf8(p))->setSelected(true);
  QTreeWidgetItem* target = c.target ? Node(QString::fromUtf8(c.target)) : nullptr;
  // The question and the action are checked against the same expected value: CanDropOn decides
  // what the pointer shows during a drag, so it has to agree with what DropOn then does.
  EXPECT_EQ(f.CanDropOn(target), c.accepted);
  EXPECT_EQ(f.DropOn(target), c.accepted);
  EXPECT_EQ(TreeShape(), QString::fromUtf8(c.after));
}

// Dropped nodes become the last children of the target, or the last top-level items on empty
// space. In SeveralWithADescendant "f" travels inside "A1" and is not moved again, which gives
// "C{A1{f},b}" and not "C{A1{},f,b}". The lambda turns the names into test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropTest,
    ::testing::Values(
        DropCase{"FileOntoFolder", {"b"}, "A/A1", true, "A{A1{f,b},a2},C{}"},
        DropCase{"FolderOntoFolder", {"A"}, "C", true, "b,C{A{A1{f},a2}}"},
        DropCase{"OntoEmptySpace", {"A/A1/f"}, nullptr, true, "A{A1{},a2},b,C{},f"},
        DropCase{"SeveralWithADescendant", {"A/A1", "A/A1/f", "b"}, "C", true, "A{a2},C{A1{f},b}"},
        DropCase{"OntoAFile", {"A/a2"}, "b", false, "A{A1{f},a2},b,C{}"},
        DropCase{"FolderOntoItself", {"A"}, "A", false, "A{A1{f},a2},b,C{}"},
        DropCase{"FolderOntoItsDescendant", {"A"}, "A/A1", false, "A{A1{f},a2},b,C{}"},
        DropCase{"NothingDragged", {}, "C", false, "A{A1{f},a2},b,C{}"}),
    [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

// A drag that arrives at the tree as events (enter, move, drop): the editor decides, the nodes are
// moved once, and the view removes nothing afterwards.
TEST_F(EditorTest, DropEventsAreDecidedByTheEditor) {
  FillThreeLevels(label.FFileList);
  label.FFileList.AddFolder(QStringLiteral("C"));
  TfrmFileList& f = Open();
  f.show();
  Tree()->expandAll();
  // Lets the shown window finish its layout, since the event positions below are taken from the
  // nodes' rectangles.
  QApplication::processEvents();
  const auto drop = [&](QTreeWidgetItem* target) {
    QMimeData data;
    // This is the type Qt's item models use for dragged rows, but the bytes are not a real row
    // list. The drop still has to work, so the nodes to move must come from the tree's selection
    // and not from this data.
    data.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray("rows"));
    const QPointF at = Tree()->visualItemRect(target).center();
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport because visualItemRect gives viewport coordinates. Enter, move and drop
    // follow one another as in a real drag.
    QApplication::sendEvent(Tree()->viewport(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree()->viewport(), &move);
    EXPECT_EQ(move.isAccepted(), f.CanDropOn(target));  // the pointer shows whether a drop may come
    QDropEvent event(at, Qt::MoveAction | Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Tree()->viewport(), &event);
    // A refused event can still carry a proposed action, so acceptance is looked at first and a
    // refusal is reported as IgnoreAction.
    return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
  };
  Select({"A"});
  // A folder can't go into its own descendant; the tree must come out of the refused drop
  // unchanged.
  EXPECT_EQ(drop(Node("A/A1")), Qt::IgnoreAction);
  EXPECT_EQ(TreeShape(), QStringLiteral("A{A1{f},a2},b,C{}"));
  Select({"b"});
  EXPECT_EQ(drop(Node("C")), Qt::CopyAction);  // not a move: the view must not remove "b" again
  EXPECT_EQ(TreeShape(), QStringLiteral("A{A1{f},a2},C{b}"));
}

// Drags as the user makes them: a click on a node, then a press on it and a move past the drag
// distance, which starts the view's drag; the window system then reports the pointer over the
// target and the drop there (the test platform ends a drag at once, so the test reports them
// as a window system does), and the release. Each drop moves the node and makes it current;
// no edit box opens afterwards, and Escape, with no edit running, closes the window as Cancel.
TEST_F(EditorTest, ADraggedNodeIsMovedAndNoEditBoxOpensAfterTheDrop) {
  FillThreeLevels(label.FFileList);
  label.FFileList.AddFolder(QStringLiteral("C"));
  label.FFileList.Add(QStringLiteral("d"));
  TfrmFileList& f = Open();
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  QWidget* view = Tree()->viewport();
  QWindow* window = f.windowHandle();
  // Mouse events come through the window, as the window system sends them.
  const auto at = [&](const QPoint& p) { return window->mapFromGlobal(view->mapToGlobal(p)); };
  const auto drag = [&](const QString& from, const QString& to) {
    // Both points are taken before the first mouse event, while the tree still has the layout the
    // drag starts from.
    const QPoint start = Tree()->visualItemRect(Node(from)).center();
    const QPoint end = Tree()->visualItemRect(Node(to)).center();
    // This click selects the node; the press that follows then starts the drag from a node already
    // selected.
    QTest::mouseClick(window, Qt::LeftButton, {}, at(start));
    QTest::mousePress(window, Qt::LeftButton, {}, at(start));
    // Each step is longer than the start distance, so the first move already counts as a drag, and
    // the two after it keep the pointer moving as a hand would.
    const int step = QApplication::startDragDistance() + 2;
    for (int i = 1; i <= 3; ++i) QTest::mouseMove(window, at(start + QPoint(0, i * step)));
    // mimeData() hands over ownership of the object it creates, hence the unique_ptr, which
    // outlives the three events pointing to it.
    const std::unique_ptr<QMimeData> data(Tree()->model()->mimeData(Tree()->selectionModel()->selectedIndexes()));
    QDragEnterEvent enter(end, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    QDragMoveEvent move(end, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QDropEvent drop(end, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    EXPECT_TRUE(drop.isAccepted());
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(end));
    // Whatever a click would have started comes within the double-click time.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
  };

  drag(QStringLiteral("b"), QStringLiteral("C"));
  EXPECT_EQ(TreeShape(), QStringLiteral("A{A1{f},a2},C{b},d"));
  EXPECT_EQ(Tree()->currentItem(), Node(QStringLiteral("C/b")));  // the moved node is the current one
  EXPECT_TRUE(Node(QStringLiteral("C/b"))->isSelected());
  EXPECT_EQ(testsupport::TryFindByName<QLineEdit>(Tree(), QStringLiteral("NodeEditor")), nullptr) << "an edit box opened";
  EXPECT_FALSE(f.Editing());
  // A second drag in the same window checks that the first one left no state behind. "d" lands
  // after "a2", the last child of "A".
  drag(QStringLiteral("d"), QStringLiteral("A"));
  EXPECT_EQ(TreeShape(), QStringLiteral("A{A1{f},a2,d},C{b}"));
  EXPECT_EQ(testsupport::TryFindByName<QLineEdit>(Tree(), QStringLiteral("NodeEditor")), nullptr) << "an edit box opened";

  // With no edit running, Escape closes the window, as Cancel does; the design keeps its list.
  QTest::keyClick(Tree(), Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.result(), QDialog::Rejected);
  // The tree now has "b" and "d" in folders, but the window was cancelled, so the design's list
  // still has them at the top level.
  EXPECT_EQ(Shape(label.FFileList), QStringLiteral("A{A1{f},a2},b,C{},d"));
  EXPECT_EQ(doc.modifiedCalls, 0);
}

// A drag that ends on the same node it started on is a click: an edit starts only on a double
// click or F2, and Escape then ends the edit, not the window.
TEST_F(EditorTest, NodesAreEditedOnDoubleClickOrF2AndEscapeEndsOnlyTheEdit) {
  FillThreeLevels(label.FFileList);
  TfrmFileList& f = Open();
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  QWidget* view = Tree()->viewport();
  // The edit box in view (one that ended may wait to be deleted).
  const auto editBox = [&]() -> QLineEdit* {
    for (QLineEdit* e : Tree()->findChildren<QLineEdit*>(QStringLiteral("NodeEditor")))
      if (e->isVisible()) return e;
    return nullptr;
  };
  const QPoint b = Tree()->visualItemRect(Node(QStringLiteral("b"))).center();
  QTest::mouseClick(view, Qt::LeftButton, {}, b);
  // Waiting out the double-click time keeps the next click from being joined with this one into a
  // double click.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(view, Qt::LeftButton, {}, b);  // a second click on the selected node
  // Qt can open an edit box on a click on an already selected item, but delays it by the
  // double-click time. The test has to wait longer than that before it can say that no box came.
  QTest::qWait(QApplication::doubleClickInterval() + 100);
  EXPECT_FALSE(f.Editing());
  EXPECT_EQ(editBox(), nullptr);

  QTest::mouseDClick(view, Qt::LeftButton, {}, b);
  auto* editor = editBox();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(f.Editing());
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_FALSE(f.Editing());
  EXPECT_TRUE(f.isVisible());

  QTest::keyClick(Tree(), Qt::Key_F2);
  editor = editBox();
  ASSERT_NE(editor, nullptr);
  // Selects the old text so that the typed "B" replaces it; otherwise it could be added to "b".
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("B"));
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the view ends the edit once the key is handled
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(TreeShape(), QStringLiteral("A{A1{f},a2},B"));
  EXPECT_FALSE(f.Editing());
  QTest::keyClick(Tree(), Qt::Key_Escape);
  EXPECT_FALSE(f.isVisible());
}

// Index 0 of the group is a folder and 1 a file. The type can be changed for files and empty
// folders, but a folder with children is locked, since a file has nowhere to keep them.
TEST_F(EditorTest, NodeTypeFollowsTheSelectionAndIsLockedForFoldersWithChildren) {
  FillThreeLevels(label.FFileList);
  label.FFileList.AddFolder(QStringLiteral("C"));
  TfrmFileList& f = Open();
  auto* group = FindByName<TmbTBXRadioGroup>(form.get(), "RadioGroup1");
  EXPECT_FALSE(group->isEnabled());
  Select({"A"});
  EXPECT_EQ(group->ItemIndex(), 0);
  EXPECT_FALSE(group->isEnabled());
  // A file and an empty folder together: neither has children, so the group is enabled, and the
  // chosen type is then given to both nodes.
  Select({"b", "C"});
  EXPECT_TRUE(group->isEnabled());
  group->SetItemIndex(0);
  f.RadioGroup1Click();
  EXPECT_EQ(TreeShape(), QStringLiteral("A{A1{f},a2},b{},C{}"));
  group->SetItemIndex(1);
  f.RadioGroup1Click();
  EXPECT_EQ(TreeShape(), QStringLiteral("A{A1{f},a2},b,C"));
  Select({"C"});
  // "C" began as a folder. Selecting it again shows the type it was given, so the group reads the
  // node's present state.
  EXPECT_EQ(group->ItemIndex(), 1);
}

TEST_F(EditorTest, SettingsAndFontsGoIntoTheDesignOnApplyOnly) {
  label.FFileList.Add(QStringLiteral("x"));
  label.SetColumns(2);
  // The two sides are prepared differently: the hidden DVD box disables its check box, while the
  // back side, visible but without a drawn list, only has its box unchecked.
  label.GetSide(siDVDBox)->SetVisible(false);
  label.GetSide(siBack)->SetDrawList(false);
  // Starts from the design's own font so that the fields not set here stay equal and the whole
  // fonts can be compared later. chosenFont holds the same name, size and slant in the type the
  // font dialog returns.
  TFont chosen = label.FGroupFont;
  chosen.Name = QStringLiteral("Courier New");
  chosen.Size = 17;
  chosen.Style = canvas::fsItalic;
  QFont chosenFont(chosen.Name);
  chosenFont.setPointSize(chosen.Size);
  chosenFont.setItalic(true);
  TfrmFileList& f = Open();
  EXPECT_EQ(FindByName<TmbTBXSpinEdit>(form.get(), "SpinEdit2")->Value(), 2);
  EXPECT_FALSE(FindByName<QCheckBox>(form.get(), "CheckBox4")->isChecked());
  EXPECT_FALSE(FindByName<QCheckBox>(form.get(), "CheckBox6")->isEnabled());
  EXPECT_TRUE(FindByName<QCheckBox>(form.get(), "CheckBox3")->isEnabled());

  FindByName<TmbTBXSpinEdit>(form.get(), "SpinEdit2")->SetValue(4);
  FindByName<QCheckBox>(form.get(), "CheckBox2")->setChecked(true);
  FindByName<QCheckBox>(form.get(), "CheckBox4")->setChecked(true);
  FindByName<QCheckBox>(form.get(), "CheckBox7")->setChecked(false);
  FindByName<QCheckBox>(form.get(), "mbTBXCheckBox1")->setChecked(false);
  {
    // The answers are used in order: the group font's button gets chosenFont, the item font's
    // button gets nullopt, which counts as a cancelled dialog.
    testsupport::ScopedChoiceAnswers choose({.fonts = {chosenFont, std::nullopt}});  // the second cancelled
    QTest::mouseClick(FindByName<QPushButton>(form.get(), "SpeedButton1"), Qt::LeftButton);
    QTest::mouseClick(FindByName<QPushButton>(form.get(), "SpeedButton2"), Qt::LeftButton);
  }
  EXPECT_EQ(f.GroupFont(), chosen);
  EXPECT_EQ(label.FGroupFont.Name, QStringLiteral("Arial"));  // not yet
  EXPECT_EQ(label.FColumns, 2);
  // Kept to show after OK that the cancelled font choice left the item font as it was.
  const TFont itemFont = label.FItemFont;

  f.Button1Click();  // OK

  EXPECT_EQ(label.FColumns, 4);
  EXPECT_TRUE(label.FColumnSeparators);
  // Check box 4 turned the back side's list on, and the two boxes unchecked above turned off the
  // booklet and the sleeve. The front was not touched and keeps its list.
  EXPECT_TRUE(label.GetSide(siBack)->FDrawList);
  EXPECT_FALSE(label.GetSide(siBooklet)->FDrawList);
  EXPECT_FALSE(label.GetSide(siSleeve)->FDrawList);
  EXPECT_TRUE(label.GetSide(siFront)->FDrawList);
  EXPECT_EQ(label.FGroupFont, chosen);
  EXPECT_EQ(label.FItemFont, itemFont);
  EXPECT_EQ(doc.modifiedCalls, 1);
  EXPECT_EQ(f.result(), QDialog::Accepted);
}

// The font dialog opens on the installed family standing in for the design's font, and OK
// without a change keeps the design's own name, installed or not.
TEST_F(EditorTest, TheFontDialogKeepsTheNameOfAFontThatIsNotInstalled) {
  TFont font = label.FGroupFont;
  font.Name = QStringLiteral("Arial");
  label.SetGroupFont(font);
  TfrmFileList& f = Open();
  QString offered;
  {
    testsupport::ScopedModalAnswer<QFontDialog> answer([&](QFontDialog& dialog) {
      offered = dialog.currentFont().family();
      QTest::mouseClick(testsupport::FindByClass<QDialogButtonBox>(dialog)->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }, "font dialog");
    QTest::mouseClick(FindByName<QPushButton>(form.get(), "SpeedButton1"), Qt::LeftButton);
  }
  // QFontInfo names the family that is really used for "Arial" on this machine, so the check holds
  // whether or not that font is installed.
  EXPECT_EQ(offered, QFontInfo(QFont(QStringLiteral("Arial"))).family());
  EXPECT_EQ(f.GroupFont().Name, QStringLiteral("Arial"));
}

TEST_F(EditorTest, CancelLeavesTheDesignAlone) {
  FillThreeLevels(label.FFileList);
  TfrmFileList& f = Open();
  Select({"b"});
  f.ADeleteExecute();
  FindByName<QCheckBox>(form.get(), "CheckBox2")->setChecked(true);
  // By now the tree has lost "b" and a setting has changed; Cancel has to drop both, since neither
  // has been written to the design.
  f.Button3Click();
  EXPECT_EQ(Shape(label.FFileList), QStringLiteral("A{A1{f},a2},b"));
  EXPECT_FALSE(label.FColumnSeparators);
  EXPECT_EQ(doc.modifiedCalls, 0);
  EXPECT_EQ(f.result(), QDialog::Rejected);
}

// A folder tree on disk: A/{x.txt, B/{y.txt}}, top.txt.
QString WriteFolderTree(const QTemporaryDir& dir) {
  QDir root(dir.path());
  root.mkpath(QStringLiteral("A/B"));
  for (const char* name : {"A/x.txt", "A/B/y.txt", "top.txt"}) {
    QFile f(root.filePath(QString::fromLatin1(name)));
    // Opening for writing is enough to create an empty file, as the tests look at names and not at
    // contents. The destructor closes it.
    f.open(QIODevice::WriteOnly);
  }
  return dir.path();
}

using testsupport::DriveAnswer;
using testsupport::PickDrive;

TEST_F(EditorTest, ReadDriveReadsAFolderTreeIntoTheTreeAndTheDesignTakesItOnApply) {
  QTemporaryDir dir;
  const QString drive = WriteFolderTree(dir);
  label.FFileList.Add(QStringLiteral("old"));
  TfrmFileList& f = Open();
  {
    DriveAnswer answer([&](TfrmSelectDrive& window) {
      EXPECT_TRUE(window.Drive().isEmpty());
      // With nothing set in the design, the drive window starts with no drive, with files included
      // and three levels. PickDrive(drive, 1) builds the answer, which is then applied to this
      // window.
      EXPECT_FALSE(window.OnlyFolders());
      EXPECT_EQ(window.MaxLevels(), 3);
      PickDrive(drive, 1)(window);
    }, "Select Drive");
    ASSERT_TRUE(f.AReadDriveExecute());
  }
  EXPECT_EQ(TreeShape(), QStringLiteral("A{B{},x.txt},top.txt"));  // level 1: B is not entered
  EXPECT_EQ(Shape(label.FFileList), QStringLiteral("old"));  // not before Apply
  // The drive goes into the program's settings as soon as it was read, while the design has to
  // wait for Apply.
  EXPECT_EQ(program.Center().Values().GetString(QStringLiteral("CDDrive")), drive);
  // The tree now matches the options it was read with, including the level count of 1 taken over
  // from the drive window, so Apply has no reason to ask for another read.
  EXPECT_FALSE(f.ReadOptionsChanged());
  EXPECT_EQ(FindByName<TmbTBXSpinEdit>(form.get(), "SpinEdit1")->Value(), 1);

  f.Button2Click();
  EXPECT_EQ(Shape(label.FFileList), QStringLiteral("A{B{},x.txt},top.txt"));
  EXPECT_EQ(label.FDrive, drive);
  EXPECT_EQ(label.FMaxLevels, 1);
  EXPECT_EQ(doc.modifiedCalls, 1);
}

TEST_F(EditorTest, ChangedReadOptionsAskToReadAgainBeforeApplying) {
  QTemporaryDir dir;
  const QString drive = WriteFolderTree(dir);
  // The design's stored drive is what the drive window opens with when Apply asks to read again.
  label.SetDrive(drive);
  TfrmFileList& f = Open();
  EXPECT_FALSE(f.ReadOptionsChanged());
  FindByName<QCheckBox>(form.get(), "CheckBox1")->setChecked(true);
  EXPECT_TRUE(f.ReadOptionsChanged());
  {
    DriveAnswer answer([&](TfrmSelectDrive& window) {
      EXPECT_EQ(window.Drive(), drive);
      EXPECT_TRUE(window.OnlyFolders());
      // No drive is named in this answer, so the one already in the window is read; the list
      // expected below comes from that folder.
      PickDrive({})(window);
    }, "Select Drive");
    ScopedMessageAnswers answers({dialogs::mrYes});
    f.Button2Click();
    EXPECT_EQ(answers.texts[0], QStringLiteral("You have changed read drive parameters.\rDo you want to read it before "
                                               "applying changes?"));
    EXPECT_EQ(answers.types[0], dialogs::mtWarning);
  }
  EXPECT_EQ(Shape(label.FFileList), QStringLiteral("A{B{}}"));  // folders only
  EXPECT_TRUE(label.FOnlyFolders);
  // Changed again and answered No: applied as the tree stands, "Select Drive" not shown.
  FindByName<TmbTBXSpinEdit>(form.get(), "SpinEdit1")->SetValue(0);
  {
    // An empty set of answers: if the drive window opened here, there would be nothing to answer
    // it with. The level count still goes into the design although the tree was not read again.
    testsupport::ScopedModalAnswers<TfrmSelectDrive> none({}, "Select Drive");
    ScopedMessageAnswers answers({dialogs::mrNo});
    f.Button2Click();
  }
  EXPECT_EQ(label.FMaxLevels, 0);
}

TEST_F(EditorTest, ADriveWithNothingToReadIsReportedAndChangesNothing) {
  label.FFileList.Add(QStringLiteral("kept"));
  TfrmFileList& f = Open();
  {
    DriveAnswer answer(PickDrive(QStringLiteral("/nonexistent/folder")), "Select Drive");
    ScopedMessageAnswers answers({dialogs::mrOk});
    // A failed read returns false and leaves the tree alone, so "kept" has to survive.
    EXPECT_FALSE(f.AReadDriveExecute());
    EXPECT_EQ(answers.texts[0], QStringLiteral("No CD in drive /nonexistent/folder"));
    EXPECT_EQ(answers.types[0], dialogs::mtError);
  }
  EXPECT_EQ(TreeShape(), QStringLiteral("kept"));
}

TEST_F(EditorTest, AnAudioCdImageIsLookedUpAndGivesTheAlbumWithItsTracks) {
  QTemporaryDir dir;
  const QString cue = disctest::WriteThreeTrackCue(dir);
  // One reply for the query and one for reading the entry, in the order the lookup asks for them.
  // The server runs on this machine, so the test needs no network.
  loopback::LoopbackHttpServer server(disctest::CddbHandler(
      {[] { return disctest::Body("200 rock 7a0b3c0d Artist / Album\r\n"); },
       [] { return disctest::Body(disctest::kEntryReply); }}));
  ASSERT_TRUE(server.Listen());
  // The lookup takes its server from the program's settings, so the address has to be there before
  // the drive is read.
  program.Center().Values().SetValue(QStringLiteral("Server"), server.HostAndPort());
  label.SetDrive(cue);  // the disc image the list was read from before
  DriveAnswer answer(PickDrive({}), "Select Drive");
  // The lookup window runs by itself and closes when the entry is read; never wait for ever.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [] {
    // A lookup that hangs would keep the modal loop, and so the test, running for good. After 20
    // seconds this rejects whatever modal window is open, and the checks below then fail in the
    // normal way.
    if (QWidget* w = QApplication::activeModalWidget()) static_cast<QDialog*>(w)->reject();
  });
  guard.start(20000);
  TfrmFileList& f = Open();
  ASSERT_TRUE(f.AReadDriveExecute());
  // The album is one folder named by artist and title. Its first child has an empty name, which is
  // why a comma follows the brace at once.
  EXPECT_EQ(TreeShape(), QStringLiteral("Some Artist / Some Album{,Intro,A very long title,End}"));
  ASSERT_EQ(server.Requests().size(), 2);
  // The query carries the id and the track count, 3, of the disc image itself; the id in the
  // server's reply is a different one.
  EXPECT_TRUE(server.Requests()[0].target.contains("cmd=cddb+query+0d000803+3+"));
}

TEST_F(EditorTest, AFailedLookupLeavesTheTreeAsItWas) {
  QTemporaryDir dir;
  const QString cue = disctest::WriteThreeTrackCue(dir);
  label.FFileList.Add(QStringLiteral("kept"));
  label.SetDrive(cue);
  loopback::LoopbackHttpServer server(
      disctest::CddbHandler({[] { return disctest::Body("202 No match for disc ID 0d000803.\r\n"); }, nullptr}));
  ASSERT_TRUE(server.Listen());
  program.Center().Values().SetValue(QStringLiteral("Server"), server.HostAndPort());
  TfrmFileList& f = Open();
  {
    testsupport::NothingFoundAnswers answers;
    EXPECT_FALSE(f.AReadDriveExecute());
  }
  EXPECT_EQ(TreeShape(), QStringLiteral("kept"));
  // The disc image's disc was asked of the server in the settings.
  ASSERT_EQ(server.Requests().size(), 1);
  EXPECT_TRUE(server.Requests()[0].target.contains("cmd=cddb+query+0d000803+3+"));
}

TEST(ContentsText, OneLinePerEntryIndentedByLevel) {
  core::TFileList list;
  FillThreeLevels(list);
  QString text = QStringLiteral(">");
  // Text is appended, so the ">" already there stays. Each level indents by two spaces and each
  // entry, the last one too, ends with a carriage return and a line feed.
  ListToText(text, list, 0);
  EXPECT_EQ(text, QStringLiteral(">A\r\n  A1\r\n    f\r\n  a2\r\nb\r\n"));
  text.clear();
  // The last argument is the level to start from: at 2 the entries of "A" begin with four spaces
  // and their children with six.
  ListToText(text, *list.Objects(0), 2);
  EXPECT_EQ(text, QStringLiteral("    A1\r\n      f\r\n    a2\r\n"));
}

TEST(ContentsText, LookupLinesBecomeOneAlbumEntry) {
  core::TFileList list;
  list.Add(QStringLiteral("old"));
  // No lines means nothing was found, so the old list is kept. With lines, the list is replaced:
  // the first names the folder, an empty entry follows, and then the tracks in order.
  ListFromCddbLines(list, {});
  EXPECT_EQ(Shape(list), QStringLiteral("old"));
  ListFromCddbLines(list, {QStringLiteral("Artist / Album"), QStringLiteral("One"), QStringLiteral("Two")});
  EXPECT_EQ(Shape(list), QStringLiteral("Artist / Album{,One,Two}"));
}

TEST_F(EditorTest, CreateTextMakesATextOfTheListInThePartsCorner) {
  core::TFileList* g = label.FFileList.AddFolder(QStringLiteral("Group"));
  g->Add(QStringLiteral("one"));
  g->Add(QStringLiteral("two"));
  label.FFileList.Add(QStringLiteral("last"));
  TCDSide* side = label.CurrentSide();
  const int before = side->FObjects->GetCount();
  TCDText* edited = nullptr;
  QString textInEditor;
  // Stands in for the text editor and runs while the new object is already selected in the side.
  // The first field of the result keeps the object; the second tells whether the editor applied
  // changes of its own.
  hooks.EditText = [&](TCDText& t) {
    edited = &t;
    textInEditor = t.GetText();
    EXPECT_TRUE(t.FAutoSize);
    EXPECT_TRUE(t.FSelected);
    // Moves the text away from the corner and makes it 100 by 50, so the bounds {0, 0, 100, 50}
    // checked later show that the object was moved back and kept its size.
    t.SetBounds(TRect{30, 40, 130, 90});
    return TListTextEdit{true, false};
  };
  TfrmFileList& f = Open();
  f.mbTBXButton1Click();

  ASSERT_NE(edited, nullptr);
  QString lines = textInEditor;
  // The pair is replaced before the single carriage return; the other way round each "\r\n" would
  // turn into two line breaks.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  EXPECT_EQ(lines, QStringLiteral("Group\n  one\n  two\nlast"));
  ASSERT_EQ(side->FObjects->GetCount(), before + 1);
  // New objects go to the end, so the old count is the new object's index. The same pointer shows
  // that the edited object itself is kept and not a copy.
  EXPECT_EQ(side->FObjects->GetItem(before), edited);
  EXPECT_EQ(edited->FBounds, (TRect{0, 0, 100, 50}));
  EXPECT_EQ(side->SelectedCount(), 1);
  EXPECT_EQ(doc.modifiedCalls, 2);  // the Apply, then the move into the corner
  EXPECT_TRUE(doc.lastChanges.Has(TDocChange::Objects));  // the toolbox follows
}

TEST_F(EditorTest, CreateTextCancelledInTheEditorRemovesTheObject) {
  label.FFileList.Add(QStringLiteral("x"));
  TCDSide* side = label.CurrentSide();
  const int before = side->FObjects->GetCount();
  for (bool applied : {false, true}) {
    // doc is shared by both passes, so the count starts again from zero.
    doc.modifiedCalls = 0;
    hooks.EditText = [&](TCDText&) { return TListTextEdit{false, applied}; };
    Open().mbTBXButton1Click();
    EXPECT_EQ(side->FObjects->GetCount(), before);
    // The list is applied before the editor opens, which is one change even when the editor is
    // cancelled. If the editor had applied something, removing the object is a change of its own,
    // giving two.
    EXPECT_EQ(doc.modifiedCalls, applied ? 2 : 1);
  }
}

TEST_F(EditorTest, CreateTextOnAnEmptyListOffersToReadAndOtherwiseMakesNothing) {
  TCDSide* side = label.CurrentSide();
  const int before = side->FObjects->GetCount();
  hooks.EditText = [](TCDText&) {
    // Answering No must end the command before the editor is reached, so a call here is itself a
    // failure.
    ADD_FAILURE() << "no text expected";
    return TListTextEdit{true, false};
  };
  TfrmFileList& f = Open();
  {
    ScopedMessageAnswers answers({dialogs::mrNo});
    f.mbTBXButton1Click();
    EXPECT_EQ(answers.texts[0], QStringLiteral("List is empty. Do you want to read it now?"));
    EXPECT_EQ(answers.types[0], dialogs::mtConfirmation);
  }
  EXPECT_EQ(side->FObjects->GetCount(), before);

  QTemporaryDir dir;
  const QString drive = WriteFolderTree(dir);
  DriveAnswer answer(PickDrive(drive), "Select Drive");
  TCDText* made = nullptr;
  // The hook is replaced before the second window is opened. From then on f refers to a destroyed
  // window and must not be used.
  hooks.EditText = [&](TCDText& t) {
    made = &t;
    return TListTextEdit{true, false};
  };
  TfrmFileList& g = Open();
  {
    ScopedMessageAnswers answers({dialogs::mrYes});
    g.mbTBXButton1Click();
  }
  ASSERT_NE(made, nullptr);
  // Unlike the read with one level, "B" is entered here and "y.txt" appears. The list read on the
  // way is also written into the design, not just into the text.
  EXPECT_EQ(Shape(label.FFileList), QStringLiteral("A{B{y.txt},x.txt},top.txt"));
  EXPECT_TRUE(made->GetText().startsWith(QStringLiteral("A")));
}

TEST_F(EditorTest, TextsFollowTheLanguage) {
  TfrmFileList& f = Open();
  lang::SetCurrentLanguage(lang::kSerbian);
  // The event is sent by hand to the open window, which has to renew its title, actions and radio
  // items in place.
  QEvent change(QEvent::LanguageChange);
  QApplication::sendEvent(&f, &change);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Spisak datoteka/pesama"));
  EXPECT_EQ(Action("ANew")->text(), QStringLiteral("Novo"));
  EXPECT_EQ(FindByName<TmbTBXRadioGroup>(form.get(), "RadioGroup1")->Items().first(), QStringLiteral("Fascikla / grupa"));
  // The language is set for the whole program, so it is put back; the other tests compare English
  // texts.
  lang::SetCurrentLanguage(lang::kEnglish);
}

}  // namespace
