// Moving and resizing objects by their handles, and the side's drag with snapping.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/settings/registry_center.h"
#include "fake_host.h"
#include "objects_support.h"

namespace {

// Checks where a box ends up after a drag: first through DragTo on the object itself, then through
// the side's MoveSelection, which adds snapping, and last with settings held in a real store. The
// drag tests share one path: set the settings, put a selected box on the front side, call
// BeginDrag, move, then compare FBounds and often FDragChanged. BeginDrag has to come before the
// first move, because it records the start rectangle that the drag works from. MoveInsideSide is
// tested without a drag.
struct DragCase {
  const char* what;
  TRect start;
  TGrabHandle handle;
  // Both points are canvas pixels. At zoom 100 and origin (0, 0) they equal design coordinates, so
  // the tables can mix them freely with the rectangles.
  TPoint press, to;
  bool allowOutside, keepAspect;
  TRect expected;
};

// Drags one box on a front side (456 x 451 at zoom 100, origin (0, 0)).
TRect Drag(const DragCase& k, bool* changed = nullptr) {
  // Declared before the label, so the settings are in place while the label is built and stay
  // until it is gone.
  FakeHost host;
  host.bools["AllowMoveOutside"] = k.allowOutside;
  TCDLabel label;
  TCDSide* side = label.FFront;
  Box* box = AddBox(side, k.start, {}, true);
  side->BeginDrag();
  box->DragTo(k.handle, k.to.X, k.to.Y, k.press, k.keepAspect, false);
  if (changed) *changed = side->FDragChanged;
  return box->FBounds;
}

}  // namespace

// A body move keeps the size and a confined box is pushed back whole: 775 down would give 875 to
// 925, so it ends at 401 to 451. A resize moves just the edges of its handle, stops them at the
// side's edge when confined, and keeps at least 2 between opposite edges, hence 198 against 200.
// With the aspect kept, the pointer's X decides: right edge 240 makes the width 140 and the height
// 140 x 50 / 100 = 70, so the bottom is 170 whatever the pointer's Y.
TEST(ObjectDragTo, EachHandleMovesItsEdgesWithinTheRules) {
  const TRect r{100, 100, 200, 150};
  const DragCase cases[] = {
      {"move", r, ghBody, {150, 125}, {170, 135}, false, false, {120, 110, 220, 160}},
      {"move left, confined", r, ghBody, {150, 125}, {-1000, 125}, false, false, {0, 100, 100, 150}},
      {"move left, outside allowed", r, ghBody, {150, 125}, {-1000, 125}, true, false,
       {-1050, 100, -950, 150}},
      {"move down, confined", r, ghBody, {150, 125}, {150, 900}, false, false, {100, 401, 200, 451}},
      {"wider than the side ends flush right", {-10, 10, 500, 60}, ghBody, {0, 20}, {-50, 20},
       false, false, {-54, 10, 456, 60}},
      {"top-left", r, ghTopLeft, {100, 100}, {90, 80}, false, false, {90, 80, 200, 150}},
      {"top-left past the opposite corner", r, ghTopLeft, {100, 100}, {250, 200}, false, false,
       {198, 148, 200, 150}},
      {"top-left outside, confined", r, ghTopLeft, {100, 100}, {-20, -30}, false, false,
       {0, 0, 200, 150}},
      {"top-right outside, confined", r, ghTopRight, {200, 100}, {500, -10}, false, false,
       {100, 0, 456, 150}},
      {"top-right past the left edge", r, ghTopRight, {200, 100}, {50, 100}, false, false,
       {100, 100, 102, 150}},
      {"bottom-left outside, confined", r, ghBottomLeft, {100, 150}, {-10, 600}, false, false,
       {0, 100, 200, 451}},
      {"bottom-right outside, confined", r, ghBottomRight, {200, 150}, {500, 500}, false, false,
       {100, 100, 456, 451}},
      {"bottom-right outside allowed", r, ghBottomRight, {200, 150}, {500, 500}, true, false,
       {100, 100, 500, 500}},
      {"top centre past the bottom", r, ghTopCentre, {150, 100}, {150, 300}, false, false,
       {100, 148, 200, 150}},
      {"top centre above the side", r, ghTopCentre, {150, 100}, {150, -40}, false, false,
       {100, 0, 200, 150}},
      {"bottom centre", r, ghBottomCentre, {150, 150}, {150, 120}, false, false, {100, 100, 200, 120}},
      {"left handle past the right edge", r, ghMiddleLeft, {100, 125}, {300, 125}, false, false,
       {198, 100, 200, 150}},
      {"right handle past the left edge", r, ghMiddleRight, {200, 125}, {50, 125}, false, false,
       {100, 100, 102, 150}},
      {"right handle outside allowed", r, ghMiddleRight, {200, 125}, {600, 125}, true, false,
       {100, 100, 600, 150}},
      // Keep-aspect: a 100 x 50 start rectangle; 40 across is 20 down (or up).
      {"keep aspect bottom-right", r, ghBottomRight, {200, 150}, {240, 999}, true, true,
       {100, 100, 240, 170}},
      {"keep aspect top-left", r, ghTopLeft, {100, 100}, {60, 0}, true, true, {60, 80, 200, 150}},
      {"keep aspect top-right", r, ghTopRight, {200, 100}, {240, 999}, true, true,
       {100, 80, 240, 150}},
      {"keep aspect bottom-left", r, ghBottomLeft, {100, 150}, {60, 0}, true, true,
       {60, 100, 200, 170}},
      {"keep aspect ignored by edge handles", r, ghMiddleRight, {200, 125}, {240, 0}, true, true,
       {100, 100, 240, 150}},
      // A start rectangle without width has no aspect to keep: the pointer's Y is used.
      {"keep aspect with no width", {100, 100, 100, 150}, ghBottomRight, {100, 150}, {140, 170},
       true, true, {100, 100, 140, 170}},
      {"unknown handle", r, static_cast<TGrabHandle>(9), {150, 125}, {0, 0}, false, false, r},
  };
  // A failed EXPECT does not stop the loop, so one run reports every wrong case by its name.
  for (const DragCase& k : cases) EXPECT_EQ(Drag(k), k.expected) << k.what;
}

// What counts is the resulting rectangle, not the pointer's travel. A pointer that moves by 5
// against the side's corner changes nothing, and neither does a vertical move of 115 on the right
// handle, which follows X alone.
TEST(ObjectDragTo, OnlyARealChangeMarksTheSide) {
  const TRect r{100, 100, 200, 150};
  struct Case {
    DragCase drag;
    bool changed;
  };
  const Case cases[] = {
      {{"moved", r, ghBody, {150, 125}, {151, 125}, true, false, {101, 100, 201, 150}}, true},
      {{"back at the press point", r, ghBody, {150, 125}, {150, 125}, true, false, r}, false},
      {{"held by the confinement", {0, 0, 50, 50}, ghBody, {10, 10}, {5, 5}, false, false,
        {0, 0, 50, 50}},
       false},
      {{"resized to where it was", r, ghMiddleRight, {200, 125}, {200, 10}, true, false, r}, false},
  };
  for (const Case& k : cases) {
    // Starts as true, so the cases that expect false pass only if Drag really writes the flag.
    bool changed = true;
    EXPECT_EQ(Drag(k.drag, &changed), k.drag.expected) << k.drag.what;
    EXPECT_EQ(changed, k.changed) << k.drag.what;
  }
}

// The lock has to hold for each handle, and a refused drag must neither mark the side as changed
// nor send an Extent notice. The last argument of DragTo is true here, as in the zoom test below,
// where two moves bring two such notices.
TEST(ObjectDragTo, LockedObjectStaysAndMarksNothing) {
  FakeHost host;
  TCDLabel label;
  TCDSide* side = label.FFront;
  Box* box = AddBox(side, {100, 100, 200, 150}, {}, true);
  box->FLocked = true;
  int extents = 0;
  // The comparison adds 1 for an Extent notice and 0 for other kinds, so unrelated notices do not
  // disturb the count.
  label.SetOnChange([&extents](TLabelChange kind) { extents += kind == TLabelChange::Extent; });
  side->BeginDrag();
  // Walks the handles by number, which relies on their enumerators being consecutive from ghBody
  // to ghMiddleRight.
  for (int h = ghBody; h <= ghMiddleRight; ++h)
    box->DragTo(static_cast<TGrabHandle>(h), 10, 10, {150, 125}, false, true);
  EXPECT_EQ(box->FBounds, (TRect{100, 100, 200, 150}));
  EXPECT_FALSE(side->FDragChanged);
  EXPECT_EQ(extents, 0);
}

// Canvas and design coordinates are related by canvas = (design + origin) x zoom / 100, so the
// left edge 100 lies at (100 + 20) x 2 = 240. Pointer positions are canvas pixels, while FBounds
// stays in design units.
TEST(ObjectDragTo, WorksInCanvasPixelsOfTheZoomAndOrigin) {
  FakeHost host;
  TCDLabel label;
  label.SetZoom(200);
  TCDSide* side = label.FFront;
  // The origin is in design units and is scaled along with the object: 20 here is 40 canvas
  // pixels.
  side->FOrigin = {20, 20};
  Box* box = AddBox(side, {100, 100, 200, 150}, {}, true);  // canvas (240, 240, 440, 340)
  int extents = 0;
  label.SetOnChange([&extents](TLabelChange kind) { extents += kind == TLabelChange::Extent; });
  side->BeginDrag();
  EXPECT_EQ(box->FDragStartRect, (TRect{240, 240, 440, 340}));
  box->DragTo(ghBody, 360, 300, {340, 290}, false, true);  // 20 canvas pixels = 10 design
  EXPECT_EQ(box->FBounds, (TRect{110, 105, 210, 155}));
  // The odd Y of 401 shows the integer division: 401 x 100 div 200 is 200, less the origin 20
  // gives 180. A rounded-up half would give 181.
  box->DragTo(ghBottomRight, 500, 401, {440, 340}, false, true);
  EXPECT_EQ(box->FBounds, (TRect{110, 105, 230, 180}));  // 500 x 100 div 200 - 20
  EXPECT_EQ(extents, 2) << "the view is told that the object reaches elsewhere";
  side->EndDrag();
  EXPECT_FALSE(box->FDragging);
  // After the drag the start rectangle matches the final bounds, computed back from design units.
  // The bottom is therefore (180 + 20) x 2 = 400 and not the pointer's 401.
  EXPECT_EQ(box->FDragStartRect, (TRect{260, 250, 500, 400}));
}

// A box that fits is shifted without changing its size: a bottom of 470 is 19 too low, so 440 to
// 470 becomes 421 to 451. A box larger than the side is cut to it in that direction, from 510 wide
// to 456, whereas a confined drag keeps the width and lets the left edge stick out. The two
// directions are handled independently.
TEST(ObjectMoveInsideSide, OverflowIsUndoneAndOversizeTakesTheSidesEdges) {
  TCDLabel label;  // front: 456 x 451
  struct Case {
    TRect bounds, expected;
  };
  const Case cases[] = {
      {{10, 10, 60, 60}, {10, 10, 60, 60}},
      {{456, 10, 506, 60}, {406, 10, 456, 60}},      // 50 beyond the right edge
      {{-30, -5, 20, 45}, {0, 0, 50, 50}},
      {{-10, 440, 40, 470}, {0, 421, 50, 451}},
      {{-10, -10, 500, 20}, {0, 0, 456, 30}},         // wider than the side
      {{10, -100, 60, 600}, {10, 0, 60, 451}},        // taller than the side
  };
  for (const Case& k : cases) {
    // The box is not added to the side's list; knowing its side is enough for the confinement.
    Box box(label.FFront, k.bounds);
    box.MoveInsideSide();
    EXPECT_EQ(box.FBounds, k.expected) << k.bounds.Left << "," << k.bounds.Top;
  }
}

// ---- the side's drag with snapping ------------------------------------------------------------

namespace {

// One snapping situation. The two switches and the grid size go into the host's settings, while
// alt is passed to MoveSelection as the state of the key.
struct SnapSetup {
  bool edges, grid, alt;
  int gridSize;
};

// Moves a 50 x 50 box at (100, 100) of the front side so that, unsnapped, its left edge lands
// at left; returns where it lands.
int MoveLeftEdgeTo(const SnapSetup& s, int left, bool* changed = nullptr) {
  FakeHost host;
  // Confinement would hide the snapping result for negative positions: the case that lands at -40
  // would end at 0.
  host.bools["AllowMoveOutside"] = true;
  host.bools["SnapToEdges"] = s.edges;
  host.bools["SnapToGrid"] = s.grid;
  host.ints["GridSize"] = s.gridSize;
  TCDLabel label;
  TCDSide* side = label.FFront;
  Box* box = AddBox(side, {100, 100, 150, 150}, {}, true);
  AddBox(side, {300, 300, 320, 320});  // not selected: stays
  side->BeginDrag();
  // The press point lies 10 inside the box, so a pointer at left + 10 asks for a left edge at
  // left. The pointer's Y does not change, which leaves any vertical shift to the snapping.
  side->MoveSelection(ghBody, left + 10, 110, {110, 110}, false, s.alt);
  side->EndDrag();
  // Read after EndDrag, so the flag has to outlive the end of the drag.
  if (changed) *changed = side->FDragChanged;
  EXPECT_EQ(side->FObjects->GetItem(1)->FBounds, (TRect{300, 300, 320, 320}));
  return box->FBounds.Left;
}

}  // namespace

// At 405 the right edge 455 is within 10 of 456, so edge snapping shifts the box by 1 to 406,
// while the grid alone gives 405 / 40 = 10.1, rounded to 10 steps or 400. At 300 no side edge is
// near, so the grid gets its turn. Alt reverses the settings: it turns edge snapping on when both
// are off, and all snapping off when either is on.
TEST(SideMoveSelection, SnapModesFollowTheSettingsAndAlt) {
  // Grid 40: tolerance 10. Left 405 puts the right edge at 455, one short of the side's 456.
  struct Case {
    SnapSetup s;
    int left, expected;
  };
  const Case cases[] = {
      {{false, false, false, 40}, 405, 405},  // none
      {{false, true, false, 40}, 405, 400},   // grid
      {{true, false, false, 40}, 405, 406},   // edges
      {{true, true, false, 40}, 405, 406},    // edges first ...
      {{true, true, false, 40}, 300, 320},    // ... else grid (7.5 steps rounds to 8)
      {{false, false, true, 40}, 405, 406},   // alt alone: edges
      {{true, false, true, 40}, 405, 405},    // alt with a setting on: none
      {{false, true, true, 40}, 405, 405},
      {{true, true, true, 40}, 405, 405},
  };
  for (const Case& k : cases)
    EXPECT_EQ(MoveLeftEdgeTo(k.s, k.left), k.expected)
        << k.s.edges << k.s.grid << k.s.alt << " left " << k.left;
}

// Ties go to the even step: 50 / 20 = 2.5 gives 2 steps or 40, and 30 / 20 = 1.5 also gives 2
// steps. The edge tolerance is inclusive, so with grid 40 a distance of 10 snaps and 11 does not.
// A grid size of 0 leaves the position as it is.
TEST(SideMoveSelection, GridRoundsHalfToEvenAndEdgeToleranceFollowsTheGrid) {
  struct Case {
    SnapSetup s;
    int left, expected;
  };
  const Case cases[] = {
      {{false, true, false, 20}, 47, 40},  {{false, true, false, 20}, 50, 40},
      {{false, true, false, 20}, 51, 60},  {{false, true, false, 20}, 30, 40},
      {{false, true, false, 20}, -47, -40},
      {{true, false, false, 40}, 10, 0},   {{true, false, false, 40}, 11, 11},   // tolerance 10
      {{true, false, false, 8}, 4, 0},     {{true, false, false, 8}, 5, 5},      // tolerance 4
      {{false, true, false, 0}, 47, 47},   {{true, true, false, 0}, 47, 47},     // no grid
  };
  for (const Case& k : cases)
    EXPECT_EQ(MoveLeftEdgeTo(k.s, k.left), k.expected)
        << "grid " << k.s.gridSize << " left " << k.left;
}

// The change is judged after snapping, so a pointer that moved by 8 can still leave the side
// unmarked, while 112 / 20 = 5.6 rounds to 6 steps and counts as a move. The top edge, 100,
// already lies on the grid.
TEST(SideMoveSelection, SnappingBackToTheStartMarksNothing) {
  bool changed = true;
  // Grid 20: a left edge of 108 rounds back to 100, where the box started.
  EXPECT_EQ(MoveLeftEdgeTo({false, true, false, 20}, 108, &changed), 100);
  EXPECT_FALSE(changed);
  EXPECT_EQ(MoveLeftEdgeTo({false, true, false, 20}, 112, &changed), 120);
  EXPECT_TRUE(changed);
}

TEST(SideMoveSelection, ResizeSnapsThePointerAndKeepAspectLeavesYToTheAspect) {
  FakeHost host;
  host.bools["SnapToEdges"] = false;
  host.bools["SnapToGrid"] = true;
  host.ints["GridSize"] = 20;
  TCDLabel label;
  TCDSide* side = label.FFront;
  Box* box = AddBox(side, {100, 100, 200, 150}, {}, true);
  side->BeginDrag();
  // The pointer is snapped in both directions: 247 / 20 = 12.35 gives 240 and 163 / 20 = 8.15
  // gives 160.
  side->MoveSelection(ghBottomRight, 247, 163, {200, 150}, false, false);
  EXPECT_EQ(box->FBounds, (TRect{100, 100, 240, 160}));
  // Still the same drag, so the aspect is that of the 100 x 50 start rectangle. Taken from the 140
  // x 60 box left by the previous move, it would give a bottom of 160.
  side->MoveSelection(ghBottomRight, 247, 999, {200, 150}, true, false);
  EXPECT_EQ(box->FBounds, (TRect{100, 100, 240, 170}));  // 40 across, 20 down
}

// The pointer travels (10, 20) from the press point, and both boxes move by that offset although
// the press point lies in the first one alone. Snapping is off, so the offset arrives unchanged.
TEST(SideMoveSelection, SeveralSelectedObjectsMoveTogether) {
  FakeHost host;
  host.bools["SnapToEdges"] = false;
  host.bools["SnapToGrid"] = false;
  TCDLabel label;
  TCDSide* side = label.FFront;
  Box* a = AddBox(side, {10, 10, 20, 20}, {}, true);
  Box* b = AddBox(side, {100, 50, 130, 60}, {}, true);
  side->BeginDrag();
  side->MoveSelection(ghBody, 25, 35, {15, 15}, false, false);
  EXPECT_EQ(a->FBounds, (TRect{20, 30, 30, 40}));
  EXPECT_EQ(b->FBounds, (TRect{110, 70, 140, 80}));
  EXPECT_TRUE(side->FDragChanged);
}

// ---- settings read from the program's store ----------------------------------------------------

TEST(ObjectSettings, CheckBoxSettingsAreOnWhenNonZero) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TRegistryCenter center(dir.filePath(QStringLiteral("settings.dat")));
  settings::SetupProgramSettings(center);
  // SetSettings hands back the store that was in use, which is kept so that it can be restored at
  // the end. No FakeHost is created here, so the setting comes from this store.
  TRegistryCenter* previous = SetSettings(&center);
  ASSERT_EQ(GetSettings(), &center);
  struct Case {
    QVariant value;
    bool allowed;
  };
  const Case cases[] = {{QVariant(-1), true}, {QVariant(1), true}, {QVariant(true), true},
                        {QVariant(0), false}, {QVariant(false), false}};
  for (const Case& k : cases) {
    center.Values().SetValue(QStringLiteral("AllowMoveOutside"), k.value);
    TCDLabel label;
    Box* box = AddBox(label.FFront, {100, 100, 200, 150}, {}, true);
    label.FFront->BeginDrag();
    // The pointer moves 250 to the left, so the left edge goes to -150 when the setting is on and
    // is stopped at 0 otherwise.
    box->DragTo(ghBody, -100, 125, {150, 125}, false, false);
    EXPECT_EQ(box->FBounds.Left, k.allowed ? -150 : 0) << k.value.toString().toStdString();
  }
  // The store is a local object, so the global pointer must not keep pointing to it after the
  // test. The next test also expects to start without a store.
  SetSettings(previous);
}

TEST(ObjectSettings, DesignBackgroundFollowsTheStoredColour) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Has to run before SetSettings below, while the default colour still applies.
  EXPECT_EQ(LabelHost().DesignBackgroundColor(), 0xE8D4C5u);  // no store: the default
  TRegistryCenter center(dir.filePath(QStringLiteral("settings.dat")));
  settings::SetupProgramSettings(center);
  center.Values().SetValue(QStringLiteral("BackColor"), 0x203040);
  TRegistryCenter* previous = SetSettings(&center);
  EXPECT_EQ(LabelHost().DesignBackgroundColor(), 0x203040u);
  SetSettings(previous);
}
