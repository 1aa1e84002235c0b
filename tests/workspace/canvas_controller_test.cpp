// Mouse editing rules on the canvas, driven through abstract events without widgets. The front
// part sits at canvas (20, 20) at zoom 100.
#include <gtest/gtest.h>

#include "core/document/cd_side.h"
#include "platform/canvas/canvas.h"
#include "tests/workspace/doc_support.h"
#include "workspace/document/canvas_controller.h"

using namespace doctest;

namespace {

// Records what the controller tells its surroundings: the counters add up over a whole test, while
// band, pointer and inside hold only the latest call. A loop that wants a count per case has to
// zero the counter itself, as DragThreshold does.
struct RecordingSink : TCanvasSink {
  void RefreshCommands() override { ++refreshCommands; }
  void SetModified() override { ++modified; }
  void Properties() override { ++properties; }
  void ShowRubberBand(const QRect& band) override { lastBand = band; }
  void SetPointer(Qt::CursorShape shape) override { pointer = shape; }
  void ShowPointerPosition(int, int, bool in) override { inside = in; }
  void ClearInsertPoint() override { ++insertCleared; }
  int refreshCommands = 0, modified = 0, properties = 0, insertCleared = 0;
  QRect lastBand;
  // No test expects BlankCursor, so a matching cursor proves that the controller set one.
  Qt::CursorShape pointer = Qt::BlankCursor;
  bool inside = false;
};

// The member order matters: canvas draws on picture, label takes canvas, c refers to label and
// sink, and the shapes are added to a side of label. Members are built in the order declared, so
// moving one above what it uses would hand out an object not yet built.
struct ControllerFixture : ::testing::Test {
  FakeDocHost docHost;
  TestLabelHost settings;
  QImage picture{600, 600, QImage::Format_RGB32};
  canvas::Canvas canvas{&picture};
  TCDLabel label{&canvas};  // a label with a view puts its parts at (20, 20)
  RecordingSink sink;
  TCanvasController c{label, sink};
  TCDSide* side = label.GetSide(siFront);
  TCDShape* a = AddShape(side, {100, 100, 200, 150});  // canvas (120, 120)-(220, 170)
  TCDShape* b = AddShape(side, {250, 100, 300, 200});  // canvas (270, 120)-(320, 220)
  TCDShape* locked = AddShape(side, {100, 300, 150, 350});
  // Only 3 px wide, so that a band just 5 px across can still hold it wholly.
  TCDShape* thin = AddShape(side, {400, 20, 403, 50});  // canvas (420, 40)-(423, 70)

  void SetUp() override { locked->FLocked = true; }

  // The button is remembered in held after the event is handled, so the Move and Release that
  // follow need not name it.
  void Press(int x, int y, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton,
             bool dbl = false) {
    TCanvasEvent e;
    e.Kind = TCanvasEvent::Press;
    e.Pos = {x, y};
    e.Button = button;
    e.Buttons = button;
    e.Modifiers = mods;
    e.DoubleClick = dbl;
    c.Handle(e);
    held = button;
  }
  // With no button held, before a Press or after a Release, this is plain hovering.
  void Move(int x, int y, Qt::KeyboardModifiers mods = {}) {
    TCanvasEvent e;
    e.Kind = TCanvasEvent::Move;
    e.Pos = {x, y};
    e.Buttons = held;
    e.Modifiers = mods;
    c.Handle(e);
  }
  void Release(int x, int y, Qt::KeyboardModifiers mods = {}) {
    TCanvasEvent e;
    e.Kind = TCanvasEvent::Release;
    e.Pos = {x, y};
    e.Button = held;
    e.Modifiers = mods;
    c.Handle(e);
    held = Qt::NoButton;
  }
  // Goes by way of the midpoint, so each drag has two steps and its result must not depend on one
  // single jump. The same modifiers hold from press to release.
  void Drag(int x0, int y0, int x1, int y1, Qt::KeyboardModifiers mods = {}) {
    Press(x0, y0, mods);
    Move((x0 + x1) / 2, (y0 + y1) / 2, mods);
    Move(x1, y1, mods);
    Release(x1, y1, mods);
  }
  Qt::MouseButton held = Qt::NoButton;
};

// b starts selected so that the plain click has something to deselect. Changing the selection is
// not a change to the design, hence no SetModified at the end.
TEST_F(ControllerFixture, ClickCtrlClickAndCtrlClickAgain) {
  b->SetSelected(true);
  Press(150, 140);
  Release(150, 140);
  EXPECT_TRUE(a->FSelected);
  EXPECT_FALSE(b->FSelected);  // a plain click deselects the others
  Press(290, 160, Qt::ControlModifier);
  Release(290, 160, Qt::ControlModifier);
  EXPECT_TRUE(a->FSelected);
  EXPECT_TRUE(b->FSelected);  // Ctrl+click adds
  Press(150, 140, Qt::ControlModifier);
  Release(150, 140, Qt::ControlModifier);
  EXPECT_FALSE(a->FSelected);  // Ctrl+click on a selected body removes
  EXPECT_TRUE(b->FSelected);
  EXPECT_EQ(sink.modified, 0);
}

TEST_F(ControllerFixture, HandlePressKeepsTheOtherSelectedObjects) {
  a->SetSelected(true);
  b->SetSelected(true);
  // Starts as ghBody so that the check for ghBottomRight proves ObjectAt filled it in. The point
  // is a's corner (200, 150) plus the part's offset of 20.
  TGrabHandle h = ghBody;
  ASSERT_EQ(label.ObjectAt({220, 170}, h).Object, a);
  ASSERT_EQ(h, ghBottomRight);
  Press(220, 170);
  EXPECT_TRUE(a->FSelected);
  EXPECT_TRUE(b->FSelected);
  EXPECT_EQ(sink.pointer, Qt::SizeFDiagCursor);
  Release(220, 170);
}

TEST_F(ControllerFixture, HoverCursorFollowsTheHandleOfASingleSelection) {
  a->SetSelected(true);
  Move(220, 170);
  EXPECT_EQ(sink.pointer, Qt::SizeFDiagCursor);
  Move(170, 120);  // top centre
  EXPECT_EQ(sink.pointer, Qt::SizeVerCursor);
  Move(150, 140);
  EXPECT_EQ(sink.pointer, Qt::ArrowCursor);
  b->SetSelected(true);
  // This is the point that gave the resize cursor above. It differs from a press there, which
  // shows the resize cursor even with two selected, as the test before this one expects.
  Move(220, 170);  // with two selected the handles count as the body
  EXPECT_EQ(sink.pointer, Qt::ArrowCursor);
}

// The pointer has to go more than 5 px from the press before anything moves.
TEST_F(ControllerFixture, DragThreshold) {
  struct Case {
    int dx, dy;
    bool moves;
  };
  // Each axis is measured by itself: (5, 5) is about 7 px away in a straight line and still moves
  // nothing. Once past the limit the object moves the full distance, 6 px and not 1.
  for (const Case& k : {Case{5, 0, false}, Case{0, 5, false}, Case{5, 5, false}, Case{-5, -5, false},
                        Case{6, 0, true}, Case{0, 6, true}, Case{-6, 0, true}, Case{0, -6, true}}) {
    SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy);
    // A case that moved the object would otherwise shift the start of the next one.
    a->SetBounds({100, 100, 200, 150});
    sink.modified = 0;
    Press(150, 140);
    Move(150 + k.dx, 140 + k.dy);
    Release(150 + k.dx, 140 + k.dy);
    const TRect expected = k.moves ? TRect{100 + k.dx, 100 + k.dy, 200 + k.dx, 150 + k.dy}
                                   : TRect{100, 100, 200, 150};
    EXPECT_EQ(a->FBounds, expected);
    EXPECT_EQ(sink.modified, k.moves ? 1 : 0);
  }
}

TEST_F(ControllerFixture, OneSnapshotPerDragHoweverManyMoves) {
  Press(150, 140);
  // Steps 6 to 30 all lie beyond the threshold, so 25 moves share one SetModified.
  for (int i = 1; i <= 30; ++i) Move(150 + i, 140 + i);
  Release(180, 170);
  EXPECT_EQ(a->FBounds, (TRect{130, 130, 230, 180}));
  EXPECT_EQ(sink.modified, 1);
}

// The drag of (50, 40) is far past the threshold, so only the lock holds the object in place; it
// can still be selected.
TEST_F(ControllerFixture, LockedObjectDoesNotMove) {
  Drag(125, 325, 175, 365);
  EXPECT_TRUE(locked->FSelected);
  EXPECT_EQ(locked->FBounds, (TRect{100, 300, 150, 350}));
  EXPECT_EQ(sink.modified, 0);
}

TEST_F(ControllerFixture, RubberBand) {
  struct Case {
    TPoint from, to;
    bool selectsThin;
  };
  // The band has to exceed 5 px in one direction only; the thin object lies in it wholly.
  for (const Case& k : {Case{{418, 35}, {423, 75}, true}, Case{{423, 75}, {418, 35}, true},
                        Case{{418, 35}, {423, 40}, false}, Case{{418, 35}, {422, 75}, false}}) {
    SCOPED_TRACE(testing::Message() << k.to.X << "," << k.to.Y);
    // Both are set anew because an earlier case may have left thin selected and has deselected a.
    a->SetSelected(true);
    thin->SetSelected(false);
    Press(k.from.X, k.from.Y);
    EXPECT_FALSE(a->FSelected);  // a press on empty space deselects everything
    Move(k.to.X, k.to.Y);
    // A QRect made of two points includes both, and min and max put the corners in order for the
    // case that drags up and to the left.
    EXPECT_EQ(sink.lastBand, QRect(QPoint(std::min(k.from.X, k.to.X), std::min(k.from.Y, k.to.Y)),
                                   QPoint(std::max(k.from.X, k.to.X), std::max(k.from.Y, k.to.Y))));
    Release(k.to.X, k.to.Y);
    EXPECT_TRUE(sink.lastBand.isNull());  // the band is gone after the release
    EXPECT_EQ(thin->FSelected, k.selectsThin);
    EXPECT_FALSE(a->FSelected);
  }
  EXPECT_EQ(sink.modified, 0);
}

// Follows the path of the first RubberBand case, which selects thin, so the button alone makes the
// difference.
TEST_F(ControllerFixture, RightDragDoesNotSelectByBand) {
  Press(418, 35, {}, Qt::RightButton);
  Move(423, 75);
  Release(423, 75);
  EXPECT_FALSE(thin->FSelected);
}

TEST_F(ControllerFixture, ResizeByHandleAndKeepAspect) {
  struct Case {
    Qt::KeyboardModifiers mods;
    TRect expected;
  };
  // The handle moves by (30, 20), giving 130 x 70. Keeping the 2:1 shape, the width decides: 130 *
  // 50 / 100 = 65, so the bottom is 165.
  for (const Case& k : {Case{{}, {100, 100, 230, 170}},
                        Case{Qt::ControlModifier, {100, 100, 230, 165}},
                        Case{Qt::ShiftModifier, {100, 100, 230, 165}}}) {
    SCOPED_TRACE(k.mods.toInt());
    a->SetBounds({100, 100, 200, 150});
    side->DeselectAll();
    a->SetSelected(true);
    Drag(220, 170, 250, 190, k.mods);
    EXPECT_EQ(a->FBounds, k.expected);
  }
}

TEST_F(ControllerFixture, GridSnapping) {
  // Set after the controller is built, so the settings have to be read later than its
  // construction.
  settings.bools[QStringLiteral("SnapToGrid")] = true;
  settings.ints[QStringLiteral("GridSize")] = 20;
  // Each coordinate goes to the nearest grid line, down for left and up for top, and the size
  // stays 100 x 50.
  Drag(150, 140, 177, 153);  // left 127 -> 120, top 113 -> 120
  EXPECT_EQ(a->FBounds, (TRect{120, 120, 220, 170}));
  // Alt turns every snapping off.
  a->SetBounds({100, 100, 200, 150});
  Drag(150, 140, 177, 153, Qt::AltModifier);
  EXPECT_EQ(a->FBounds, (TRect{127, 113, 227, 163}));
}

TEST_F(ControllerFixture, EdgeSnapping) {
  settings.bools[QStringLiteral("SnapToEdges")] = true;
  // The drag of -94 would leave the left edge at 6, near enough to be pulled to 0.
  Drag(150, 140, 56, 140);  // left edge 6 px from the part's left edge
  EXPECT_EQ(a->FBounds.Left, 0);
  a->SetBounds({100, 100, 200, 150});
  Drag(150, 140, 56, 140, Qt::AltModifier);  // Alt reverses edge snapping
  EXPECT_EQ(a->FBounds.Left, 6);
}

TEST_F(ControllerFixture, DragOutsideThePart) {
  settings.bools[QStringLiteral("AllowMoveOutside")] = false;
  // The drag of -150 would put the left edge at -50; it stops at 0 with the width kept, not cut.
  Drag(150, 140, 0, 140);
  EXPECT_EQ(a->FBounds, (TRect{0, 100, 100, 150}));
  settings.bools[QStringLiteral("AllowMoveOutside")] = true;
  a->SetBounds({100, 100, 200, 150});
  side->DeselectAll();
  Drag(150, 140, 0, 140);
  EXPECT_EQ(a->FBounds, (TRect{-50, 100, 50, 150}));
}

TEST_F(ControllerFixture, StatusAndInsertPoint) {
  const TRect r = side->GetZoomedRect();
  struct Case {
    TPoint p;
    bool inside;
  };
  // The part's far edges count as inside: 20 + Right is in, one pixel more is out. Each of the six
  // moves clears the insert point, wherever it lands.
  for (const Case& k : {Case{{19, 30}, false}, Case{{30, 19}, false}, Case{{20, 20}, true},
                        Case{{20 + r.Right, 20 + r.Bottom}, true},
                        Case{{21 + r.Right, 30}, false}, Case{{30, 21 + r.Bottom}, false}}) {
    Move(k.p.X, k.p.Y);
    EXPECT_EQ(sink.inside, k.inside) << k.p.X << "," << k.p.Y;
  }
  EXPECT_EQ(sink.insertCleared, 6);
}

TEST_F(ControllerFixture, DoubleClickOpensPropertiesOnly) {
  b->SetSelected(true);
  // The press lands on a while b is selected, and the selection stays as it was. No release
  // follows, so the press alone has to open the properties and start no drag.
  Press(150, 140, {}, Qt::LeftButton, true);
  EXPECT_EQ(sink.properties, 1);
  EXPECT_FALSE(a->FSelected);
  EXPECT_TRUE(b->FSelected);
  EXPECT_FALSE(c.FDragging);
}

TEST_F(ControllerFixture, RightPressSelectsBeforeTheMenu) {
  Press(150, 140, {}, Qt::RightButton);
  EXPECT_TRUE(a->FSelected);
  EXPECT_FALSE(c.FDragging);  // only the left button drags
  Release(150, 140);
  // (10, 10) lies outside the part, which begins at (20, 20), so a right press there deselects.
  Press(10, 10, {}, Qt::RightButton);
  EXPECT_FALSE(a->FSelected);
  Release(10, 10);
}

}  // namespace
