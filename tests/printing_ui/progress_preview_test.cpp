// The progress window's routines and the preview window's view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "controls/themed_controls.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/label_host.h"
#include "printing/label_print.h"
#include "printing/ui/frm_print_preview.h"
#include "printing/ui/frm_progress.h"
#include "tests/printing/recording_device.h"

using testsupport::FindByName;

namespace {
QLabel* Label1(QWidget* w) { return FindByName<QLabel>(w, "Label1"); }
QProgressBar* Bar(QWidget* w) { return FindByName<QProgressBar>(w, "ProgressBar1"); }
QPushButton* Cancel(QWidget* w) { return FindByName<QPushButton>(w, "Button1"); }
QAction* Action(QWidget& form, const char* name) { return FindByName<QAction>(&form, name); }
}  // namespace

TEST(ProgressWindow, StepsCancelAndHide) {
  // Having no window counts as cancelled, so code that polls this must call ShowProgress first.
  EXPECT_TRUE(ProgressCancelled());  // no window
  HideProgress();                    // nothing to hide
  ShowProgress(QStringLiteral("Printing..."), 2);
  TfrmProgress* w = ProgressWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Please wait ..."));
  EXPECT_EQ(Label1(w)->text(), QStringLiteral("Printing..."));
  EXPECT_FALSE(ProgressCancelled());
  // Five steps against an end of 2 leave the bar at 2.
  for (int i = 0; i < 5; ++i) StepProgress();
  EXPECT_EQ(Bar(w)->value(), 2);  // stops at its end
  // A second window replaces the first, fresh.
  ShowProgress(QStringLiteral("Again"), 3);
  // The pointer is fetched again because ShowProgress has replaced the window; the old one must
  // not be used any more.
  w = ProgressWindow();
  EXPECT_EQ(Bar(w)->value(), 0);
  StepProgress();
  QTest::mouseClick(Cancel(w), Qt::LeftButton);
  EXPECT_TRUE(ProgressCancelled());
  StepProgress();
  EXPECT_EQ(Bar(w)->value(), 1);  // steps after Cancel are ignored
  HideProgress();
  EXPECT_EQ(ProgressWindow(), nullptr);
  HideProgress();
  EXPECT_TRUE(ProgressCancelled());
}

TEST(ProgressWindow, CancelDuringPrintingDropsTheJob) {
  TCDLabel label;
  auto layout = TPrintLayout::CreateNew(QStringLiteral("t"), 1, 0, {});
  auto items = TPrintItemArray();
  for (int k = 1; k <= 8; ++k)
    items.push_back(std::make_shared<TPrintItem>(k, 1, 1, 0, QString::number(k)));
  // The layout was created without kinds, so they are put in before AddItem refers to kinds 1 and
  // 4.
  layout->FItems = items;
  layout->AddItem(1, 0, 0.5, 0.5, 0, 0, 0, 0);
  // A second item leaves work to do after the first, so a cancel in between has something to stop.
  layout->AddItem(4, 0, 0.5, 5.5, 0, 0, 0, 0);
  TfrmPrintPreview form(nullptr);
  TWindowProgress progress;
  TPrintContext ctx;
  ctx.Progress = &progress;
  bool clicked = false;
  // Printing calls this between its steps, which is the test's way into the running job. The flag
  // limits it to one click, and the window is checked because it exists only for part of the run.
  ctx.ProcessEvents = [&] {
    // The user presses Cancel while the first label prints.
    if (!clicked && ProgressWindow() != nullptr) {
      QTest::mouseClick(Cancel(ProgressWindow()), Qt::LeftButton);
      clicked = true;
    }
    QCoreApplication::processEvents();
  };
  PrintLabel(label, *layout, 1, 0, form.Preview(), ctx);
  EXPECT_TRUE(clicked);
  // Not even the page already begun is left in the preview.
  EXPECT_EQ(form.Preview().PageCount(), 0);
  EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST(PreviewWindow, ShadowFrameAndPageActions) {
  TfrmPrintPreview form(nullptr);
  form.resize(900, 700);
  TPreview& preview = form.Preview();
  // BeginDoc opens the first page and NewPage adds a second, which gives the page actions below
  // one step to make.
  preview.BeginDoc();
  preview.NewPage();
  preview.EndDoc();
  form.show();
  form.Render();
  EXPECT_EQ(preview.FPageNumber, 1);
  EXPECT_FALSE(Action(form, "APrevPage")->isEnabled());
  EXPECT_TRUE(Action(form, "ANextPage")->isEnabled());
  const QImage page = preview.Page(0);
  const QImage& view = form.View();
  // The 40 extra pixels are a margin of 20 above the page and 20 below it.
  ASSERT_EQ(view.height(), page.height() + 40);
  // The page is centred: one 600 pixels wide in a view of 880 starts at x = 140.
  const int x0 = (view.width() - page.width()) / 2;
  EXPECT_EQ(view.pixel(x0, 20), page.pixel(0, 0));
  EXPECT_EQ(qGray(view.pixel(x0 - 1, 19)), 0);                              // frame
  // The shadow is sampled 3 pixels beyond the page's right and bottom edges, outside the one-pixel
  // frame tested above.
  EXPECT_EQ(qGray(view.pixel(x0 + page.width() + 3, 20 + page.height() + 3)), 0);  // shadow
  EXPECT_EQ(view.pixel(x0 - 3, 10), QColor(160, 160, 164).rgb());
  Action(form, "ANextPage")->trigger();
  EXPECT_EQ(preview.FPageNumber, 2);
  EXPECT_TRUE(Action(form, "APrevPage")->isEnabled());
  EXPECT_FALSE(Action(form, "ANextPage")->isEnabled());
  // Full page: as high as the scroll box less 40; the box never narrower than the view.
  Action(form, "AFull")->trigger();
  const QSize client = FindByName<QScrollArea>(&form, "ScrollBox1")->viewport()->size();
  // The drawn image includes both margins, so a viewport 640 pixels high leaves 600 for the page.
  EXPECT_EQ(form.View().height(), client.height());
  EXPECT_GE(form.View().width(), client.width());
  // No page (a cancelled preview): an empty grey view and no page actions.
  preview.Clear();
  form.Render();
  EXPECT_FALSE(Action(form, "APrevPage")->isEnabled());
  EXPECT_FALSE(Action(form, "ANextPage")->isEnabled());
}

TEST(WindowPrintContext, TheFlipQuestionIsAnOkCancelMessage) {
  TWindowProgress progress;
  int modified = 0;
  TPrintContext ctx = WindowPrintContext(progress, [&modified] { ++modified; });
  {
    // The answers are used up in order: OK gives true for the first question, Cancel gives false
    // for the second.
    testsupport::ScopedMessageAnswers answers({dialogs::mrOk, dialogs::mrCancel});
    EXPECT_TRUE(ctx.AskFlipPages(QStringLiteral("Flip")));
    EXPECT_FALSE(ctx.AskFlipPages(QStringLiteral("Flip")));
    EXPECT_EQ(answers.types[0], dialogs::mtInformation);
  }
  ctx.MarkModified();
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(ctx.Progress, &progress);
}

TEST(WindowPrintContext, TheFlipQuestionOfATwoSidedBookletIsNotCoveredByTheProgressWindow) {
  // Settings other than these three keep the base host's values.
  struct TBothSides : TLabelHost {  // both sides, in order, without page numbers
    bool BoolSetting(settings::TSettingId id) const override {
      if (id == settings::PrintBothSides::kId) return true;
      if (id == settings::PrintReverse::kId || id == settings::PrintPageNumbers::kId) return false;
      return TLabelHost::BoolSetting(id);
    }
  } host;
  // Installed before the label is created and declared after host, so it is destroyed before the
  // object it points to.
  TScopedLabelHost scoped(&host);
  TCDLabel label;
  for (int i = 1; i < 4; ++i) label.FBooklet->AddPage();
  auto layout = TPrintLayout::CreateNew(QStringLiteral("t"), 1, 0, {});
  for (int k = 1; k <= 8; ++k)
    layout->FItems.push_back(std::make_shared<TPrintItem>(k, 1, 1, 0, QString::number(k)));
  layout->AddItem(6, 0, 0.5, 0.5, 0, 0, 0, 0);
  printtest::TRecordingDevice printer;
  TWindowProgress progress;
  TPrintContext ctx = WindowPrintContext(progress, [] {});
  bool progressOpen = false;
  // Starts as true so that the test fails if the question never comes. Together with progressOpen
  // it tells a hidden window from one that was destroyed.
  bool progressShown = true;
  bool shownAgain = false;
  testsupport::ScopedMessageAnswers answers({dialogs::mrOk});
  answers.whenAsked = [&](const QString&) {
    progressOpen = ProgressWindow() != nullptr;
    progressShown = progressOpen && ProgressWindow()->isVisible();
  };
  // Replaces the handler that WindowPrintContext supplied, so it has to process the events itself.
  // The last call with a window present decides shownAgain.
  ctx.ProcessEvents = [&] {
    // After the answer the work goes on with its progress window in sight.
    if (!answers.texts.empty() && ProgressWindow() != nullptr)
      shownAgain = ProgressWindow()->isVisible();
    QCoreApplication::processEvents();
  };
  PrintLabel(label, *layout, 1, 0, printer, ctx);
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_TRUE(answers.texts[0].startsWith(QStringLiteral("Flip printed pages")));
  EXPECT_TRUE(progressOpen);
  EXPECT_FALSE(progressShown) << "the progress window stayed over the question";
  EXPECT_TRUE(shownAgain);
  // Each side is a job of its own, with the single question asked between them.
  EXPECT_EQ(printer.jobs, 2);
  EXPECT_EQ(ProgressWindow(), nullptr);
}
