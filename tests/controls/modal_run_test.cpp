// The one way a window is run modally, and the tests' answer to it: the answer waits for its
// window however late it opens (and, when asked, until the window is ready), closes it with the
// answer's result, and never takes a window that was already open when the answer was made.
#include "controls/modal_run.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include "tests/support/dialog_answers.h"

namespace {

// Runs the dialog modally; a window nobody answered is closed after a while with -2, so that a
// missed answer fails the test instead of waiting for ever.
int RunOrGiveUp(QDialog& dialog) {
  QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(-2); });
  return RunModal(dialog);
}

// Lets the event loop run for a while, as work before a window opens does.
void WorkFor(int ms) {
  QEventLoop work;
  QTimer::singleShot(ms, &work, &QEventLoop::quit);
  work.exec();
}

TEST(ModalRun, TheAnswerWaitsForAWindowThatOpensLate) {
  QDialog dialog;
  testsupport::ScopedModalAnswer<QDialog> answer([](QDialog&) { return int(QDialog::Accepted); });
  WorkFor(100);  // events run before the window opens
  EXPECT_EQ(RunOrGiveUp(dialog), int(QDialog::Accepted));
}

TEST(ModalRun, AnswersInOrderAndNeverTakeTheWindowAlreadyOpen) {
  QDialog outer;
  QDialog first;
  QDialog second;
  int firstResult = -1, secondResult = -1;
  testsupport::ScopedModalAnswer<QDialog> answerOuter([&](QDialog& window) {
    EXPECT_EQ(&window, &outer);
    // Made while the outer window is open: only the windows that open later are answered.
    testsupport::ScopedModalAnswers<QDialog> inner(
        {[&](QDialog& w) {
           EXPECT_EQ(&w, &first);
           return int(QDialog::Rejected);
         },
         [&](QDialog& w) {
           EXPECT_EQ(&w, &second);
           return int(QDialog::Accepted);
         }});
    firstResult = RunOrGiveUp(first);
    WorkFor(20);
    secondResult = RunOrGiveUp(second);
    EXPECT_EQ(inner.shown, 2u);
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(RunOrGiveUp(outer), int(QDialog::Accepted));
  EXPECT_EQ(firstResult, int(QDialog::Rejected));
  EXPECT_EQ(secondResult, int(QDialog::Accepted));
}

// A window that works by itself first (a lookup) is answered only once it is ready.
TEST(ModalRun, AnAnswerGivenAConditionWaitsUntilTheWindowMeetsIt) {
  QDialog dialog;
  bool done = false;
  QTimer::singleShot(100, &dialog, [&done] { done = true; });  // the window's own work ends
  bool doneWhenAnswered = false;
  testsupport::ScopedModalAnswer<QDialog> answer(
      [&](QDialog&) {
        doneWhenAnswered = done;
        return int(QDialog::Accepted);
      },
      "dialog", [&](QDialog&) { return done; });
  EXPECT_EQ(RunOrGiveUp(dialog), int(QDialog::Accepted));
  EXPECT_TRUE(doneWhenAnswered);
}

}  // namespace
