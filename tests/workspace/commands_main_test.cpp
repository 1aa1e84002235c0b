// The design commands of the main window: alignment, zoom, object order, grouping, booklet
// pages, arrow-key nudging, the size toolbar, and routing to the active document.
#include <gtest/gtest.h>

#include <QAction>

#include "core/document/booklet.h"
#include "core/document/cd_side.h"
#include "core/objects/cd_group.h"
#include "tests/support/dialog_answers.h"
#include "tests/workspace/doc_support.h"
#include "tests/workspace/main_test_support.h"
#include "controls/themed_controls.h"
#include "workspace/main/main_actions.h"
#include "workspace/main/main_commands.h"

using namespace doctest;

namespace {

// Runs the main window's design commands against a real document window with a fake host, then
// checks object bounds, list order, zoom and undo counts. Tests on the fixture add shapes to the
// current side, select them, run a command and read the result back from the same document. The
// pure helpers for zoom steps and arrow keys are checked with tables and need no window. The last
// two tests build a whole main window, to check the zoom limits applied there and to compare its
// shortcuts with the document's.
struct MainCommandsFixture : ::testing::Test {
  FakeDocHost docHost;
  TestLabelHost settings;
  TfrmDoc* doc = nullptr;
  // The lambda reads doc at the time of each call, so this member can be built while doc is still
  // null and sees the document that SetUp creates later.
  TMainCommands commands{[this] { return doc; }};
  void SetUp() override {
    doc = new TfrmDoc(&docHost);
    // TearDown deletes the document itself, so Qt must not also delete it when the window closes.
    doc->setAttribute(Qt::WA_DeleteOnClose, false);
    docHost.active = doc;
    // A fresh history counts as 1, not 0. The undo totals expected below are therefore one more
    // than the number of steps taken.
    doc->StartUndoHistory();
  }
  void TearDown() override { delete doc; }
  TCDSide* Side() { return doc->Label().CurrentSide(); }
};

TEST_F(MainCommandsFixture, AlignmentTable) {
  struct Case {
    int tag;
    TRect a, b;  // expected after
  };
  // Two selected objects: a (0, 0, 20, 10) and b (40, 30, 50, 70); the part is the front.
  const TRect part = doc->Label().GetSide(siFront)->FRect;
  // The pair spans 50 by 70 pixels, from (0, 0) to (50, 70). Centring it in the part shifts both
  // objects by the same cx or cy, so their distance from each other is kept.
  const int cx = (part.Width() - 50) / 2, cy = (part.Height() - 70) / 2;
  // Tags 1 to 6 align within the common bounds of the selection, 7 and 8 move the selection as a
  // block within the part. For tag 1 the common centre is x = 25, so the 20 wide object lands on
  // 15 to 35 and the 10 wide one on 20 to 30.
  const Case cases[] = {
      {1, {15, 0, 35, 10}, {20, 30, 30, 70}},
      {2, {0, 30, 20, 40}, {40, 15, 50, 55}},
      {3, {0, 0, 20, 10}, {0, 30, 10, 70}},
      {4, {30, 0, 50, 10}, {40, 30, 50, 70}},
      {5, {0, 0, 20, 10}, {40, 0, 50, 40}},
      {6, {0, 60, 20, 70}, {40, 30, 50, 70}},
      {7, {cx, 0, cx + 20, 10}, {cx + 40, 30, cx + 50, 70}},
      {8, {0, cy, 20, cy + 10}, {40, cy + 30, 50, cy + 70}},
  };
  for (const Case& c : cases) {
    Side()->FObjects->Clear();
    AddShape(Side(), TRect{0, 0, 20, 10})->SetSelected(true);
    AddShape(Side(), TRect{40, 30, 50, 70})->SetSelected(true);
    // Restarted after the shapes are in place, so that each case counts from 1 and a single
    // alignment step gives 2.
    doc->StartUndoHistory();
    commands.ACenterHorizExecute(c.tag);
    EXPECT_EQ(Side()->FObjects->GetItem(0)->FBounds, c.a) << c.tag;
    EXPECT_EQ(Side()->FObjects->GetItem(1)->FBounds, c.b) << c.tag;
    EXPECT_EQ(doc->UndoCount(), 2) << "one undo step for the whole alignment, tag " << c.tag;
  }
  // One object centred within its own bounds stays where it is, and takes no step.
  Side()->FObjects->Clear();
  AddShape(Side(), TRect{5, 5, 25, 15})->SetSelected(true);
  doc->StartUndoHistory();
  commands.ACenterHorizExecute(1);
  EXPECT_EQ(Side()->FObjects->GetItem(0)->FBounds, (TRect{5, 5, 25, 15}));
  EXPECT_EQ(doc->UndoCount(), 1);
}

TEST(MainCommandsZoom, StepsAndFit) {
  struct Case { int z, tag, expected; };
  // The step goes to the next multiple of 25 in the given direction, so 110 and 100 both go up to
  // 125. No limit is applied here: 500 gives 525 and 25 gives 0, and the callers have to clamp.
  for (const Case& c : {Case{100, 2, 125}, Case{110, 2, 125}, Case{500, 2, 525}, Case{25, 1, 0},
                        Case{140, 1, 125}, Case{137, 2, 150}})
    EXPECT_EQ(maincmd::ZoomStep(c.z, c.tag), c.expected) << c.z << " " << c.tag;
  // The width decides: 400 / 180 allows about 222 percent, and 200 is the multiple of 25 below
  // that. At 225 the selection would be 405 pixels wide.
  EXPECT_EQ(maincmd::ZoomToFit(TRect{0, 0, 180, 80}, 400, 300), 200);
  EXPECT_GE(maincmd::ZoomToFit(TRect{}, 400, 300), 500) << "an empty selection ends at the top";
  // The centre (50, 50) plus the offset (20, 40) is (70, 90), or (140, 180) at 200 percent. Less
  // half the view, (150, 100), that is (-10, 80), and the expected result is one pixel less on
  // each axis. A negative position is returned as it is.
  EXPECT_EQ(maincmd::ZoomFitScroll(TRect{0, 0, 100, 100}, TPoint{20, 40}, 200, 300, 200),
            QPoint(-11, 79));
}

TEST_F(MainCommandsFixture, OrderGroupAndUngroup) {
  TCDObject* a = AddShape(Side(), TRect{0, 0, 10, 10});
  TCDObject* b = AddShape(Side(), TRect{5, 5, 15, 15});
  TCDObject* c = AddShape(Side(), TRect{9, 9, 19, 19});
  a->SetSelected(true);
  // True moves the object by one place, false all the way to the end of the list. The last index
  // is the top, so a goes from 0 to 1, then to 2, and down to 0.
  commands.AMoveUpExecute(true);
  EXPECT_EQ(Side()->FObjects->IndexOf(a), 1);
  commands.AMoveUpExecute(false);
  EXPECT_EQ(Side()->FObjects->IndexOf(a), 2);
  commands.AMoveDownExecute(false);
  EXPECT_EQ(Side()->FObjects->IndexOf(a), 0);
  // The starting 1 plus three moves; adding the shapes took no step. Grouping and ungrouping below
  // bring it to 6.
  EXPECT_EQ(doc->UndoCount(), 4);

  b->SetSelected(true);
  c->SetSelected(true);
  commands.AGroupExecute();
  ASSERT_EQ(Side()->FObjects->GetCount(), 1);
  auto* g = dynamic_cast<TCDObjectGroup*>(Side()->FObjects->GetItem(0));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->FObjects.GetCount(), 3);
  EXPECT_TRUE(g->FSelected);
  commands.AUngroupExecute();
  ASSERT_EQ(Side()->FObjects->GetCount(), 3);
  for (TCDObject* o : Side()->FObjects->FList) EXPECT_TRUE(o->FSelected);
  EXPECT_EQ(doc->UndoCount(), 6);
  // Undoes only the ungrouping, so the side holds the single group again.
  doc->EditUndo1Execute();
  EXPECT_EQ(Side()->FObjects->GetCount(), 1);
}

TEST_F(MainCommandsFixture, UngroupingTwoGroupsTakesOneUndoStepAndOneDrawingEach) {
  for (int g = 0; g < 2; ++g) {
    // Without this the group from the first pass would still be selected and would end up inside
    // the second one.
    Side()->DeselectAll();
    AddShape(Side(), TRect{0, 40 * g, 10, 40 * g + 10})->SetSelected(true);
    AddShape(Side(), TRect{20, 40 * g, 30, 40 * g + 10})->SetSelected(true);
    ASSERT_TRUE(maincmd::GroupSelection(doc->Label()));
  }
  for (TCDObject* o : Side()->FObjects->FList) o->SetSelected(true);  // both groups
  doc->StartUndoHistory();
  // Building the groups may already have drawn, so only the difference from here on is compared.
  const int draws = doc->DrawCount();
  commands.AUngroupExecute();
  EXPECT_EQ(Side()->FObjects->GetCount(), 4);
  EXPECT_EQ(doc->UndoCount(), 3) << "one step per group";
  EXPECT_EQ(doc->DrawCount() - draws, 2) << "one drawing per group";
  doc->EditUndo1Execute();  // the second group comes back, the first stays undone
  // One restored group plus the two loose shapes of the other; the next undo leaves just the two
  // groups.
  EXPECT_EQ(Side()->FObjects->GetCount(), 3);
  doc->EditUndo1Execute();
  EXPECT_EQ(Side()->FObjects->GetCount(), 2);
}

TEST_F(MainCommandsFixture, BookletPagesAndThePageBox) {
  // The view is chosen by action name, and the booklet must be showing before the page commands
  // are used.
  doc->AViewFrontExecute(QStringLiteral("AViewBooklet"));
  TBooklet* booklet = doc->Label().FBooklet;
  commands.ABookAddExecute();
  commands.ABookAddExecute();
  // The booklet starts with one page, and each added page becomes the current one, hence index 2.
  EXPECT_EQ(booklet->PageCount(), 3);
  EXPECT_EQ(booklet->FPageIndex, 2);
  commands.ABookPrevExecute(-1);
  EXPECT_EQ(booklet->FPageIndex, 1);
  commands.ABookPageLeftExecute(-1);
  EXPECT_EQ(booklet->FPageIndex, 0);
  {
    // Answers the delete question with No while this scope lasts, so the page count must stay at
    // 3.
    testsupport::ScopedMessageAnswers answers({dialogs::mrNo});
    commands.ABookDeleteExecute();
  }
  EXPECT_EQ(booklet->PageCount(), 3);
  // Only the number before the slash is used: page 3 is selected and the total is written anew.
  // The two inputs after it, 0 and a letter, are refused and give back the text of the current
  // page.
  EXPECT_EQ(commands.TBXEditItem1Accept(QStringLiteral("3 / 4")), QStringLiteral("3 / 3"));
  EXPECT_EQ(commands.TBXEditItem1Accept(QStringLiteral("0")), QStringLiteral("3 / 3"));
  EXPECT_EQ(commands.TBXEditItem1Accept(QStringLiteral("x")), QStringLiteral("3 / 3"));
  {
    testsupport::ScopedMessageAnswers answers({dialogs::mrYes});
    commands.ABookDeleteExecute();
  }
  EXPECT_EQ(booklet->PageCount(), 2);
}

TEST(MainCommandsNudge, ArrowKeys) {
  using maincmd::ArrowNudge;
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    int selected;
    int box;
    double change;
  };
  // Box 1 is x, 2 is y, 3 is width and 4 is height; 0 means the key does nothing. Shift turns a
  // move into a resize and needs a single selected object, while Alt replaces the step of 10 by 1.
  // Up is negative because y grows downwards.
  const Case cases[] = {
      {Qt::Key_Right, Qt::NoModifier, 2, 1, 10},   {Qt::Key_Left, Qt::NoModifier, 1, 1, -10},
      {Qt::Key_Up, Qt::NoModifier, 1, 2, -10},     {Qt::Key_Down, Qt::NoModifier, 3, 2, 10},
      {Qt::Key_Right, Qt::AltModifier, 1, 1, 1},   {Qt::Key_Right, Qt::ShiftModifier, 1, 3, 10},
      {Qt::Key_Up, Qt::ShiftModifier, 1, 4, -10},  {Qt::Key_Right, Qt::ShiftModifier, 2, 0, 0},
      {Qt::Key_Right, Qt::NoModifier, 0, 0, 0},    {Qt::Key_A, Qt::NoModifier, 1, 0, 0},
  };
  for (const Case& c : cases) {
    const auto n = ArrowNudge(c.key, c.mods, c.selected, 10);
    EXPECT_EQ(n.Box, c.box) << c.key << " " << c.selected;
    EXPECT_DOUBLE_EQ(n.Change, c.change) << c.key << " " << c.selected;
  }
}

TEST_F(MainCommandsFixture, SizeBoxesMoveAndSizeTheSelection) {
  TCDObject* a = AddShape(Side(), TRect{10, 10, 50, 30});
  a->SetSelected(true);
  // Pixels as the display unit would give them: a nudge by one pixel and by the step.
  commands.SizeBoxChanged(1, PixelsToMeasUnit(11), false);
  EXPECT_EQ(a->FBounds, (TRect{11, 10, 51, 30}));
  commands.SizeBoxChanged(2, PixelsToMeasUnit(20), false);
  EXPECT_EQ(a->FBounds, (TRect{11, 20, 51, 40}));
  // With the ratio kept, doubling the width from 40 to 80 also doubles the height from 20 to 40,
  // so the bottom edge goes from 40 to 60.
  commands.SizeBoxChanged(3, PixelsToMeasUnit(80), true);
  EXPECT_EQ(a->FBounds, (TRect{11, 20, 91, 60})) << "the ratio is kept";
  commands.SizeBoxChanged(4, PixelsToMeasUnit(10), false);
  EXPECT_EQ(a->FBounds, (TRect{11, 20, 91, 30}));
  EXPECT_EQ(doc->UndoCount(), 5);
}

TEST_F(MainCommandsFixture, ArrowKeysNudgeByTheStepAndByOnePixel) {
  TCDObject* a = AddShape(Side(), TRect{10, 10, 50, 30});
  a->SetSelected(true);
  const double step = PixelsToMeasUnit(10);  // ten pixels in the display unit
  EXPECT_TRUE(commands.Nudge(Qt::Key_Right, Qt::NoModifier, step, false));
  EXPECT_EQ(a->FBounds, (TRect{20, 10, 60, 30}));
  commands.Nudge(Qt::Key_Right, Qt::AltModifier, step, false);
  EXPECT_EQ(a->FBounds, (TRect{21, 10, 61, 30}));
  commands.Nudge(Qt::Key_Up, Qt::AltModifier, step, false);
  EXPECT_EQ(a->FBounds, (TRect{21, 9, 61, 29}));
  commands.Nudge(Qt::Key_Down, Qt::ShiftModifier, step, false);
  EXPECT_EQ(a->FBounds, (TRect{21, 9, 61, 39}));
  // Shift and Alt combine: the width shrinks by one pixel, so only the right edge moves, from 61
  // to 60.
  commands.Nudge(Qt::Key_Left, Qt::ShiftModifier | Qt::AltModifier, step, false);
  EXPECT_EQ(a->FBounds, (TRect{21, 9, 60, 39}));
  EXPECT_EQ(doc->UndoCount(), 6);
  EXPECT_EQ(docHost.size.X, PixelsToMeasUnit(21)) << "the size toolbar follows";
  // Two objects and Shift: nothing.
  AddShape(Side(), TRect{0, 0, 5, 5})->SetSelected(true);
  EXPECT_FALSE(commands.Nudge(Qt::Key_Right, Qt::ShiftModifier, step, false));
}

TEST_F(MainCommandsFixture, ZoomSelectedFillsTheViewAndCentresTheSelection) {
  doc->resize(600, 500);
  AddShape(Side(), TRect{100, 100, 180, 140})->SetSelected(true);
  // Zero lies below the lowest zoom of 25, so the check fails if the callback is never called.
  int applied = 0;
  commands.AZoomFitExecute(3, [&](int n) {
    applied = n;
    doc->ApplyZoom(n);
  });
  QWidget* view = doc->ScrollBox()->viewport();
  // The expected zoom comes from the viewport, not from the 600 by 500 window, since the frame
  // around it takes up room.
  EXPECT_EQ(applied, std::clamp(maincmd::ZoomToFit(TRect{100, 100, 180, 140}, view->width(), view->height()), 25, 500));
  EXPECT_EQ(doc->Label().FZoom, applied);
}

TEST(MainWindowZoomBox, ValuesAndSteps) {
  maintest::Corner corner;
  auto w = corner.Window();
  w->ANewExecute();
  TfrmDoc* d = w->GetActiveDocument();
  struct Typed { const char* text; int zoom; };
  // Text that is no number falls to the minimum of 25, too large a value is cut to 500, a percent
  // sign is accepted and a fraction is dropped.
  for (const Typed& t : {Typed{"abc", 25}, Typed{"1000", 500}, Typed{"110%", 110}, Typed{"62.5", 62}})
    EXPECT_EQ(TfrmVeltraneMain::ParseZoomText(QString::fromLatin1(t.text)), t.zoom) << t.text;
  struct Step { int from; const char* action; int to; };
  // Triggered through the window's actions, the zoom stays within 25 to 500, although the bare
  // step from those ends would give 0 and 525.
  for (const Step& s : {Step{100, "AZoomIn", 125}, Step{110, "AZoomIn", 125}, Step{500, "AZoomIn", 500},
                        Step{25, "AZoomOut", 25}, Step{140, "AZoomOut", 125}}) {
    w->SetZoom(s.from);
    w->Action(QString::fromLatin1(s.action))->trigger();
    EXPECT_EQ(d->Label().FZoom, s.to) << s.from << " " << s.action;
  }
  d->Document().SetModifiedFlag(false);
}

// A forwarded command is the document window's own under the same name: every forwarded row
// of the main window has a document command of that name with the very same keys, so a key
// pressed in the main window runs what the document's command is bound to.
TEST(MainCommandTable, EveryForwardedRowHasADocumentActionWithTheSameNameAndKeys) {
  maintest::Corner corner;
  auto w = corner.Window();
  TfrmDoc* doc = w->GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  // Counted so that the test can't pass just because the table has no forwarded rows and the loop
  // checked nothing.
  int forwarded = 0;
  for (const TCommandDef& d : CommandTable()) {
    if (d.Route() != TCommandRoute::Forward) continue;
    ++forwarded;
    const QString name = QLatin1String(d.spec.name);
    QAction* mine = w->Action(name);
    QAction* own = doc->FindAction(name);
    ASSERT_NE(mine, nullptr) << d.spec.name;
    ASSERT_NE(own, nullptr) << "no document command " << d.spec.name;
    // Joins all shortcuts of an action into one text, so a missing alternative key or a different
    // order shows up as well. The portable form doesn't depend on the platform or language.
    const auto keys = [](const QAction* a) {
      return QKeySequence::listToString(a->shortcuts(), QKeySequence::PortableText).toStdString();
    };
    EXPECT_EQ(keys(mine), keys(own)) << d.spec.name;
  }
  EXPECT_GT(forwarded, 0);
}

}  // namespace
