// The editors reach the design only through the document context: a fake context stands in for
// the document window and counts what they tell it.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>

#include "core/document/cd_side.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/fake_doc_context.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/editors_support.h"
#include "workspace/editors/frm_edit_shape.h"
#include "workspace/editors/frm_text_edit.h"

namespace {

using testsupport::FakeDocContext;
using testsupport::ScopedMessageAnswers;

// Runs the shape and text editors against a fake document context that owns a label and counts
// what it is told. A test puts an object on the current side, opens the form on it, acts on the
// form and then reads the counters. Edits stay in the form's working copy until Apply writes them
// to the object and reports one change.
struct EditorsOnContext : ::testing::Test {
  edtest::ScopedProgramSettings program;
  FakeDocContext context;
  TCDSide* Side() { return context.Label().CurrentSide(); }
};

TEST_F(EditorsOnContext, ShapeEditorApplyWritesTheShapeRedrawsOnceAndTakesOneStep) {
  TCDShape* shape = doctest::AddShape(Side(), {10, 10, 110, 60});
  TfrmEditShape form(*shape, &context);
  EXPECT_EQ(context.modifiedCalls + context.changeNotices, 0) << "opening the editor changes nothing";
  auto* type = testsupport::FindByName<QComboBox>(form, QStringLiteral("cmbShapeType"));
  ASSERT_NE(type, nullptr);
  // The modulo keeps the index in range: from the last type it wraps round to 0, so the chosen
  // type differs from the present one.
  const int other = (shape->FShapeType + 1) % kShapeTypeCount;
  type->setCurrentIndex(other);
  // The working copy has to follow the combo box before Apply, since that is what Apply writes to
  // the shape.
  ASSERT_EQ(form.WorkingCopy().FShapeType, other);
  form.Button3Click();
  EXPECT_EQ(shape->FShapeType, other);
  EXPECT_EQ(context.changeNotices, 1);
  EXPECT_EQ(context.modifiedCalls, 1);
  EXPECT_TRUE(context.modified);
}

TEST_F(EditorsOnContext, TextEditorAsksThenRunsTheDesignsReadDriveOnAnEmptyList) {
  TCDText* text = doctest::AddText(Side(), {10, 10, 200, 60});
  context.AddCommand(QStringLiteral("AReadDrive"));
  TfrmTextEdit form(*text, &context);
  struct Case {
    int answer;
    int runs;
  };
  // The run counter adds up over both passes with the same form and context, so No must come
  // first: it leaves 0, and Yes then makes it 1.
  for (const Case& c : {Case{dialogs::mrNo, 0}, Case{dialogs::mrYes, 1}}) {
    ScopedMessageAnswers answers({c.answer});
    form.Action(QStringLiteral("AReadDrive"))->trigger();
    EXPECT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(context.commandRuns.value(QStringLiteral("AReadDrive")), c.runs) << c.answer;
  }
  // Asking and starting the command are not edits of the design, so no undo step is taken.
  EXPECT_EQ(context.modifiedCalls, 0);
}

}  // namespace
