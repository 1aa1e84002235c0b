// Which grab handle a point hits, and what a side returns for a click.
#include <gtest/gtest.h>

#include "core/objects/cd_group.h"
#include "fake_host.h"
#include "objects_support.h"

namespace {

struct HitCase {
  int x, y;
  bool hit;
  int handle;  // the handle reported; for a miss, the one left in place
};

void CheckHits(const TCDObject& obj, const char* what, std::initializer_list<HitCase> cases) {
  for (const HitCase& k : cases) {
    TGrabHandle h = ghTopCentre;  // a miss leaves this in place
    const bool hit = obj.HitTest({k.x, k.y}, h);
    EXPECT_EQ(hit, k.hit) << what << " at " << k.x << "," << k.y;
    EXPECT_EQ(static_cast<int>(h), k.handle) << what << " at " << k.x << "," << k.y;
  }
}

}  // namespace

TEST(ObjectHitTest, HandleSizeAtTheDesignResolution) { EXPECT_EQ(GrabHandleSize(), 7); }

TEST(ObjectHitTest, SelectedObjectGrowsByTwoAndReportsItsHandles) {
  TCDLabel label;  // no view: the part sits at (0, 0), zoom 100
  Box box(label.FFront, {100, 100, 200, 150});
  box.FSelected = true;
  // The hit rectangle is (98, 98, 202, 152); bands are 7 wide, centre 150, middle 125.
  CheckHits(box, "selected",
            {
                {98, 98, true, ghTopLeft},       {202, 98, true, ghTopRight},
                {98, 152, true, ghBottomLeft},   {202, 152, true, ghBottomRight},
                {150, 98, true, ghTopCentre},    {150, 152, true, ghBottomCentre},
                {98, 125, true, ghMiddleLeft},   {202, 125, true, ghMiddleRight},
                {105, 105, true, ghTopLeft},     {147, 101, true, ghTopCentre},
                {150, 125, true, ghBody},        {106, 106, true, ghBody},
                // The top and bottom edges between the handles miss the object ...
                {120, 98, false, ghBody},        {180, 150, false, ghBody},
                // ... the left and right edges between the handles hit its body.
                {98, 112, true, ghBody},         {202, 140, true, ghBody},
                {97, 125, false, ghTopCentre},   {203, 125, false, ghTopCentre},
                {150, 97, false, ghTopCentre},   {150, 153, false, ghTopCentre},
            });
}

TEST(ObjectHitTest, UnselectedObjectHasHandlesOnlyOnItsEdgeLines) {
  TCDLabel label;
  Box box(label.FFront, {100, 100, 200, 150});
  CheckHits(box, "unselected",
            {
                {100, 100, true, ghTopLeft},     {200, 150, true, ghBottomRight},
                {150, 100, true, ghTopCentre},   {150, 150, true, ghBottomCentre},
                {100, 125, true, ghMiddleLeft},  {200, 125, true, ghMiddleRight},
                {120, 100, false, ghBody},       {101, 101, true, ghBody},
                {100, 110, true, ghBody},        {150, 125, true, ghBody},
                {99, 125, false, ghTopCentre},   {150, 151, false, ghTopCentre},
            });
}

TEST(ObjectHitTest, TinySelectedObjectsLetTheMiddleHandlesWin) {
  TCDLabel label;
  // 10 x 2: the middle row covers the top band, so the top-left corner is the left handle.
  Box flat(label.FFront, {100, 100, 110, 102});
  flat.FSelected = true;
  CheckHits(flat, "flat", {{98, 98, true, ghMiddleLeft}, {112, 104, true, ghMiddleRight},
                           {106, 103, true, ghMiddleRight}, {97, 98, false, ghTopCentre}});
  // 2 x 2: every band covers everything and the right middle handle is tested last.
  Box dot(label.FFront, {100, 100, 102, 102});
  dot.FSelected = true;
  CheckHits(dot, "dot", {{98, 98, true, ghMiddleRight}, {101, 101, true, ghMiddleRight},
                         {104, 104, true, ghMiddleRight}, {105, 101, false, ghTopCentre}});
}

TEST(ObjectHitTest, FollowsTheZoomAndTheOrigin) {
  TCDLabel label;
  label.SetZoom(200);
  label.FFront->FOrigin = {20, 20};
  Box box(label.FFront, {100, 100, 200, 150});  // canvas (240, 240, 440, 340)
  CheckHits(box, "zoomed", {{240, 240, true, ghTopLeft}, {440, 290, true, ghMiddleRight},
                            {239, 290, false, ghTopCentre}, {300, 300, true, ghBody}});
}

TEST(ObjectHitTest, GroupIsAlwaysHitOnItsBody) {
  TCDLabel label;
  TCDSide* side = label.FFront;
  AddBox(side, {100, 100, 150, 120}, "A", true);
  AddBox(side, {160, 130, 200, 150}, "B", true);
  auto* group = new TCDObjectGroup(side);
  group->GroupSelected();
  side->FObjects->Add(group);
  group->FSelected = true;
  CheckHits(*group, "group", {{98, 98, true, ghBody}, {202, 152, true, ghBody},
                              {202, 125, true, ghBody}, {120, 98, false, ghTopCentre},
                              {203, 125, false, ghTopCentre}});
}

TEST(SideObjectAt, SelectedObjectsWinOverUnselectedOnesAboveThem) {
  TCDLabel label;
  TCDSide* side = label.FFront;  // 456 x 451
  Box* low = AddBox(side, {100, 100, 200, 200}, "low", true);
  Box* high = AddBox(side, {150, 150, 300, 300}, "high");
  Box* top = AddBox(side, {280, 280, 320, 320}, "top");
  struct Case {
    int x, y;
    TSideHit::TKind kind;
    TCDObject* object;
    int handle;
  };
  const Case cases[] = {
      {175, 175, TSideHit::hkObject, low, ghBody},     // overlap: the selected one below
      {250, 250, TSideHit::hkObject, high, ghBody},    // only the unselected one
      {290, 290, TSideHit::hkObject, top, ghBody},     // frontmost of two unselected
      {98, 98, TSideHit::hkObject, low, ghTopLeft},    // a handle of the selected one
      {400, 400, TSideHit::hkSide, nullptr, ghBody},   // empty part of the side
      {456, 451, TSideHit::hkSide, nullptr, ghBody},   // its edge
      {457, 100, TSideHit::hkNone, nullptr, ghBody},   // outside
  };
  for (const Case& k : cases) {
    TGrabHandle h = ghBottomRight;
    const TSideHit hit = label.ObjectAt({k.x, k.y}, h);
    EXPECT_EQ(hit.Kind, k.kind) << k.x << "," << k.y;
    EXPECT_EQ(hit.Object, k.object) << k.x << "," << k.y;
    EXPECT_EQ(static_cast<int>(h), k.handle) << k.x << "," << k.y;
    if (hit) {
      EXPECT_EQ(hit.Side, side);
    }
  }
}

TEST(SideSelection, RubberBandSelectsWholeObjectsOnly) {
  TCDLabel label;
  TCDSide* side = label.FFront;
  Box* inside = AddBox(side, {10, 10, 50, 50});
  Box* edge = AddBox(side, {50, 50, 100, 100});
  Box* half = AddBox(side, {80, 80, 160, 120}, {}, true);
  side->SelectInRect({0, 0, 100, 100});
  EXPECT_TRUE(inside->FSelected);
  EXPECT_TRUE(edge->FSelected);  // edges included
  EXPECT_FALSE(half->FSelected);
  EXPECT_EQ(label.SelectedCount(), 2);
  EXPECT_EQ(side->FirstSelected(), inside);

  side->LockSelected(true);
  EXPECT_TRUE(inside->FLocked && edge->FLocked);
  EXPECT_FALSE(half->FLocked);

  side->DeselectAll();
  EXPECT_EQ(side->FirstSelected(), nullptr);
  side->SelectAll();
  EXPECT_EQ(label.SelectedCount(), 3);
  half->FSelected = false;
  side->DeleteSelected();
  ASSERT_EQ(side->FObjects->GetCount(), 1);
  EXPECT_EQ(side->FObjects->GetItem(0), half);
}

TEST(ObjectSelectionMarks, LockedObjectsShowTheFrameButNoHandles) {
  struct Case {
    bool locked, printing, frame, handles;
  };
  const Case cases[] = {{false, false, true, true},
                        {true, false, true, false},
                        {false, true, false, false}};
  for (const Case& k : cases) {
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    canvas::Canvas canvas(&image);
    TCDLabel label(&canvas);  // parts at (20, 20)
    Box* box = AddBox(label.FFront, {50, 50, 150, 100}, {}, true);  // canvas (70, 70, 170, 120)
    box->FLocked = k.locked;
    label.SetPrinting(k.printing);
    box->DrawSelection(canvas);
    int grey = 0;
    for (int x = 70; x < 170; ++x)
      if (canvas.Pixel(x, 70) == canvas::clGray) ++grey;
    EXPECT_EQ(grey > 0, k.frame) << k.locked << k.printing;
    // Handles: the top-left square (66..72) and the right middle one (167..173, 92..98).
    EXPECT_EQ(canvas.Pixel(68, 68) == canvas::clBlack, k.handles) << k.locked << k.printing;
    EXPECT_EQ(canvas.Pixel(170, 95) == canvas::clBlack, k.handles) << k.locked << k.printing;
    EXPECT_EQ(canvas.Pixel(120, 95), canvas::clWhite);  // the inside stays untouched
  }
}
