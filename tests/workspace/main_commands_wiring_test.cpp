// The design commands the main window carries out itself reach the active design through the
// real window: its commands, the size boxes and the booklet page box.
#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "controls/themed_controls.h"
#include "core/document/booklet.h"
#include "core/objects/cd_group.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/main_test_support.h"

using maintest::Corner;

namespace {

// Each test opens a small design written to a temporary folder in a real main window, drives it
// through actions, a spin box or simulated mouse and key input, then reads the result from the
// document's own objects. SelectAll must run before the alignment, grouping and size box steps,
// which work on a selection. The window is declared after its Corner, so it is destroyed first,
// while its settings file and folders still exist.
TCDSide* Front(TfrmDoc* doc) { return doc->Label().GetSide(siFront); }

void SelectAll(TfrmDoc* doc) {
  // Objects are selected one by one, then commands and size boxes are refreshed once for the whole
  // selection; callers check the enabled states straight after.
  for (TCDObject* o : Front(doc)->FObjects->FList) o->SetSelected(true);
  doc->RefreshCommands();
  doc->RefreshSizeToolbar();
}

}  // namespace

TEST(MainCommandsWiring, GroupAndAlignRunOnTheActiveDesignWithOneUndoStepEach) {
  Corner c;
  auto w = c.Window();
  ASSERT_TRUE(w->OpenDocument(c.WriteDesign(QStringLiteral("three.vrx"), siFront, 3), false));
  TfrmDoc* doc = w->GetActiveDocument();
  SelectAll(doc);

  // Later counts are relative to this one, so steps already on the undo list don't matter.
  const int steps = doc->UndoCount();
  QAction* left = w->Action(QStringLiteral("AAlignLeft"));
  ASSERT_TRUE(left->isEnabled());
  left->trigger();
  // The three texts start at left 0, 10 and 20, so aligning to the leftmost gives 0 for each.
  for (TCDObject* o : Front(doc)->FObjects->FList) EXPECT_EQ(o->FBounds.Left, 0) << "aligned left";
  EXPECT_EQ(doc->UndoCount(), steps + 1);

  QAction* group = w->Action(QStringLiteral("AGroup"));
  ASSERT_TRUE(group->isEnabled());
  group->trigger();
  ASSERT_EQ(Front(doc)->FObjects->GetCount(), 1);
  EXPECT_EQ(Front(doc)->FObjects->GetItem(0)->TypeTag(), otGroup);
  EXPECT_EQ(doc->UndoCount(), steps + 2);
  // One undo takes back the grouping alone, giving three separate objects again.
  doc->EditUndo1Execute();
  EXPECT_EQ(Front(doc)->FObjects->GetCount(), 3);
}

TEST(MainCommandsWiring, ASizeBoxValueMovesTheSelection) {
  Corner c;
  auto w = c.Window();
  ASSERT_TRUE(w->OpenDocument(c.WriteDesign(QStringLiteral("one.vrx")), false));
  TfrmDoc* doc = w->GetActiveDocument();
  SelectAll(doc);
  auto* x = testsupport::FindByName<TmbTBXFloatSpinEdit>(w, QStringLiteral("ObjX"));
  ASSERT_NE(x, nullptr);
  ASSERT_TRUE(x->isEnabled()) << "the document enables the position boxes for a selection";
  const int before = Front(doc)->FObjects->GetItem(0)->FBounds.Left;
  // Only the direction is checked, so the test holds whichever unit the box uses.
  x->setValue(x->value() + 1.0);  // one unit of "MeasUnit" further right
  EXPECT_GT(Front(doc)->FObjects->GetItem(0)->FBounds.Left, before);
  EXPECT_TRUE(doc->Modified());
}

// The page box takes a page number only while the booklet is shown; on another part a click and
// a typed number leave the booklet's page as it is.
TEST(MainCommandsWiring, ThePageBoxTakesInputOnlyWhileTheBookletIsShown) {
  Corner c;
  auto w = c.Window(true);
  ASSERT_TRUE(w->OpenDocument(c.WriteDesign(QStringLiteral("one.vrx")), false));
  TfrmDoc* doc = w->GetActiveDocument();
  auto* box = testsupport::FindByName<QLineEdit>(w, QStringLiteral("TBXEditItem1"));
  ASSERT_NE(box, nullptr);
  const auto type = [box](const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    // Selecting the old text, such as "2 / 2", lets the typed number replace it; Return then
    // enters it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
  };
  EXPECT_FALSE(box->isEnabled()) << "the front is shown";

  w->Action(QStringLiteral("AViewBooklet"))->trigger();
  w->Action(QStringLiteral("ABookAdd"))->trigger();
  ASSERT_EQ(doc->Label().FBooklet->PageCount(), 2);
  // The index counts from 0 and the box from 1, so index 1 of two pages reads "2 / 2".
  ASSERT_EQ(doc->Label().FBooklet->FPageIndex, 1);
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ(box->text(), QStringLiteral("2 / 2"));

  w->Action(QStringLiteral("AViewFront"))->trigger();
  EXPECT_FALSE(box->isEnabled());
  type(QStringLiteral("1"));
  // An accepted "1" would have set the index to 0.
  EXPECT_EQ(doc->Label().FBooklet->FPageIndex, 1) << "no page is chosen while the front is shown";

  w->Action(QStringLiteral("AViewBooklet"))->trigger();
  ASSERT_TRUE(box->isEnabled());
  // The same keystrokes now change the page, which shows that the earlier lack of effect came from
  // the part shown.
  type(QStringLiteral("1"));
  EXPECT_EQ(doc->Label().FBooklet->FPageIndex, 0);
  EXPECT_EQ(box->text(), QStringLiteral("1 / 2"));
}
