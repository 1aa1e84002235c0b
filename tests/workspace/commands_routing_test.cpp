// The main window's document commands reach the active document by name, and copy its state.
#include <gtest/gtest.h>

#include <QAction>

#include "core/document/cd_side.h"
#include "tests/support/dialog_answers.h"
#include "tests/workspace/doc_support.h"
#include "tests/workspace/main_test_support.h"

namespace {

// Both documents get the same setup, and each command is triggered on the main window by name.
// Checking both afterwards shows that the change landed in the second, active one and left the
// first alone.
TEST(CommandRouting, ForwardedCommandsReachOnlyTheActiveDocument) {
  maintest::Corner corner;
  auto w = corner.Window();
  w->ANewExecute();
  TfrmDoc* first = w->GetActiveDocument();
  w->ANewExecute();
  TfrmDoc* second = w->GetActiveDocument();
  ASSERT_NE(first, second);
  for (TfrmDoc* d : {first, second}) {
    doctest::AddShape(d->Label().GetSide(siFront), TRect{0, 0, 10, 10})->SetSelected(true);
    // The selection was made in code, so the commands are refreshed by hand: delete and lock stay
    // disabled without a selection, and a disabled QAction ignores trigger().
    d->RefreshCommands();
  }
  // One baseline serves both documents, as both are new and have the same column count.
  const int columns = first->Label().FColumns;

  w->Action(QStringLiteral("AColInc"))->trigger();
  EXPECT_EQ(second->Label().FColumns, columns + 1);
  EXPECT_EQ(first->Label().FColumns, columns);

  w->Action(QStringLiteral("ALock"))->trigger();
  EXPECT_TRUE(second->Label().GetSide(siFront)->FObjects->GetItem(0)->FLocked);
  EXPECT_FALSE(first->Label().GetSide(siFront)->FObjects->GetItem(0)->FLocked);
  EXPECT_TRUE(w->Action(QStringLiteral("ALock"))->isChecked()) << "the checked state comes back";

  {
    // The shape is locked by now, yet a yes to the question still deletes it.
    testsupport::ScopedMessageAnswers answers({dialogs::mrYes});
    w->Action(QStringLiteral("ADelete"))->trigger();
  }
  EXPECT_EQ(second->Label().GetSide(siFront)->FObjects->GetCount(), 0);
  EXPECT_EQ(first->Label().GetSide(siFront)->FObjects->GetCount(), 1);

  w->Action(QStringLiteral("AViewBack"))->trigger();
  EXPECT_EQ(second->Label().FCurrentSide, siBack);
  EXPECT_EQ(first->Label().FCurrentSide, siFront);
  // A modified document asks about saving when closed, and the scripted answer is already out of
  // scope.
  for (TfrmDoc* d : {first, second}) d->Document().SetModifiedFlag(false);
}

}  // namespace
