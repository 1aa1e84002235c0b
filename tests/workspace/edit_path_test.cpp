// Every change of a design is one edit: a document command or a dialog's Apply takes exactly
// one undo step and tells the design's view once (one drawing of the design).
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>

#include "core/document/cd_side.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_shape.h"
#include "core/objects/cd_text.h"
#include "disc/ui/frm_file_list.h"
#include "platform/dialogs/message_dlg.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/fake_doc_context.h"
#include "tests/support/find_by_name.h"
#include "tests/support/scoped_program_settings.h"
#include "tests/workspace/doc_support.h"
#include "tests/workspace/editors_support.h"
#include "workspace/document/doc_command_hooks.h"
#include "workspace/editors/frm_edit_shape.h"
#include "workspace/editors/frm_text_edit.h"
#include "workspace/pictures/frm_pic_prop.h"

namespace {

using testsupport::FakeDocContext;
using testsupport::ScopedMessageAnswers;

// ---- the document window's commands, run through its own actions ----

struct CommandRow {
  const char* action;
  // Null when the command can work on a new document as it stands.
  std::function<void(TfrmDoc&)> prepare;  // the design the command finds
  // Zero means that no question is expected.
  int answers = 0;                        // questions answered Yes
};

struct EditPathCommands : ::testing::Test, doctest::DocWindows {
  testsupport::ScopedProgramSettings program;
};

TEST_F(EditPathCommands, EachCommandTakesOneStepAndDrawsOnce) {
  // The rotate, lock, delete and set-as-background commands work on the selection, so the rows for
  // them add an object and select it.
  const auto selectedText = [](TfrmDoc& d) { doctest::AddText(Front(&d), {20, 20, 160, 60})->SetSelected(true); };
  const auto selectedShape = [](TfrmDoc& d) { doctest::AddShape(Front(&d), {20, 20, 160, 60})->SetSelected(true); };
  // AColDec starts from three columns so that there is one to take away, and AClearBackground gets
  // a background to clear. ADelete is the one command here that asks first.
  const CommandRow rows[] = {
      {"ARotate90", selectedText},
      {"ARotate180", selectedText},
      {"ALock", selectedShape},
      {"AColInc", nullptr},
      {"AColDec", [](TfrmDoc& d) { d.Label().SetColumns(3); }},
      {"ADelete", selectedShape, 1},
      {"AClearBackground", [](TfrmDoc& d) {
         auto picture = std::make_unique<TCDImage>(Front(&d));
         Front(&d)->SetBackground(std::move(picture));
       }},
      {"ASetAsBackground", [](TfrmDoc& d) { doctest::AddPicture(Front(&d), {10, 10, 74, 58})->SetSelected(true); }},
  };
  for (const CommandRow& row : rows) {
    TfrmDoc* doc = NewDoc();
    doc->show();
    if (row.prepare) row.prepare(*doc);
    // Started after the preparation, so the prepared design is the starting entry. The two counts
    // are read after that as well, which leaves showing the window and preparing the design out of
    // the differences below.
    doc->StartUndoHistory();
    const int steps = doc->UndoCount();
    const int draws = doc->DrawCount();
    {
      // Parentheses, not braces: this makes a queue of row.answers copies of Yes, so one for
      // ADelete and an empty queue for the others.
      ScopedMessageAnswers answers(std::deque<int>(static_cast<size_t>(row.answers), dialogs::mrYes));
      QAction* action = doc->FindAction(QLatin1String(row.action));
      ASSERT_NE(action, nullptr) << row.action;
      // Triggering a disabled action does nothing, so a command that failed to notice the prepared
      // selection shows up as zero steps below.
      action->trigger();
    }
    // Both differences must be exactly 1. Zero would be a change that cannot be undone or is not
    // seen, and two would make the user undo twice or draw the design twice.
    EXPECT_EQ(doc->UndoCount() - steps, 1) << row.action << ": undo steps";
    EXPECT_EQ(doc->DrawCount() - draws, 1) << row.action << ": drawings of the design";
    EXPECT_TRUE(doc->Modified()) << row.action;
  }
}

// ---- dialogs on the shared fake context, answered with real clicks ----

struct DialogRow {
  const char* name;
  // Puts the object to be edited on the context's design and builds the form on it. The form keeps
  // working with that context, so the context must outlive it.
  std::function<std::unique_ptr<QWidget>(FakeDocContext&)> open;
  const char* apply;  // the Apply button's object name
};

TEST(EditPathDialogs, ApplyTakesOneStepAndTellsTheViewOnce) {
  testsupport::ScopedProgramSettings program;
  const DialogRow rows[] = {
      {"shape editor", [](FakeDocContext& c) -> std::unique_ptr<QWidget> {
         TCDShape* shape = doctest::AddShape(c.Label().CurrentSide(), {10, 10, 110, 60});
         return std::make_unique<TfrmEditShape>(*shape, &c);
       }, "Button3"},
      {"text editor", [](FakeDocContext& c) -> std::unique_ptr<QWidget> {
         TCDText* text = doctest::AddText(c.Label().CurrentSide(), {10, 10, 200, 60});
         return std::make_unique<TfrmTextEdit>(*text, &c);
       }, "Button2"},
      {"contents list", [](FakeDocContext& c) -> std::unique_ptr<QWidget> {
         return std::make_unique<TfrmFileList>(c);
       }, "Button2"},
      {"picture properties", [](FakeDocContext& c) -> std::unique_ptr<QWidget> {
         TCDImage* picture = doctest::AddPicture(c.Label().CurrentSide(), {10, 10, 74, 58});
         return std::make_unique<TfrmPicProp>(*picture, c);
       }, "Button2"},
  };
  for (const DialogRow& row : rows) {
    // Declared before form and therefore destroyed after it. Each row gets a new context, so its
    // counters start afresh.
    FakeDocContext context;
    std::unique_ptr<QWidget> form = row.open(context);
    form->show();
    auto* apply = testsupport::FindByName<QPushButton>(form.get(), row.apply);
    ASSERT_NE(apply, nullptr) << row.name;
    // Adding the object may already have caused such notices, so this is the level that the
    // presses must not raise.
    const int stray = context.strayNotices;
    // Apply leaves the dialog open and usable. Nothing is altered between the presses, yet the
    // second one is an edit of its own and brings both counters to 2.
    for (int press = 1; press <= 2; ++press) {
      QTest::mouseClick(apply, Qt::LeftButton);
      EXPECT_EQ(context.modifiedCalls, press) << row.name << ": undo steps";
      EXPECT_EQ(context.changeNotices, press) << row.name << ": notices to the view";
      EXPECT_EQ(context.redrawCalls + context.resizeCalls, 0) << row.name << ": drawn by hand";
      EXPECT_EQ(context.strayNotices, stray) << row.name << ": changed before the edit opened";
    }
  }
}

}  // namespace
