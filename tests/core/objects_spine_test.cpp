// Clicks in the spine strips of the back inlay and the DVD box, and the parts' snap lines.
#include <gtest/gtest.h>

#include "core/document/back_side.h"
#include "core/document/dvd_box.h"
#include "fake_host.h"
#include "objects_support.h"

namespace {

enum Expect { kNothing, kSide, kSpine, kNarrow, kWide, kSelected };

const char* Name(Expect e) {
  const char* names[] = {"nothing", "side", "spine", "narrow", "wide", "selected"};
  return names[e];
}

struct SpineCase {
  int x, y;
  Expect expect;
};

struct SpineObjects {
  Box* narrow;
  Box* wide;
  Box* selected;
};

void CheckSpineHits(TCDSide* side, TCDSpine* spine, const SpineObjects& objs,
                    std::initializer_list<SpineCase> cases) {
  for (const SpineCase& k : cases) {
    TGrabHandle h = ghMiddleRight;
    const TSideHit hit = side->ObjectAt({k.x, k.y}, h);
    TSideHit::TKind kind = TSideHit::hkObject;
    TCDObject* object = nullptr;
    switch (k.expect) {
      case kNothing: kind = TSideHit::hkNone; break;
      case kSide: kind = TSideHit::hkSide; break;
      case kSpine: kind = TSideHit::hkSpine; object = spine; break;
      case kNarrow: object = objs.narrow; break;
      case kWide: object = objs.wide; break;
      case kSelected: object = objs.selected; break;
    }
    EXPECT_EQ(hit.Kind, kind) << k.x << "," << k.y << " expected " << Name(k.expect);
    EXPECT_EQ(hit.Object, object) << k.x << "," << k.y << " expected " << Name(k.expect);
    if (k.expect == kSpine) {
      EXPECT_EQ(h, ghBody) << k.x << "," << k.y;
    }
  }
}

}  // namespace

TEST(BackSideSpine, ClicksInTheStripsReachTheSpineText) {
  TCDLabel label;  // back inlay 571 x 444, strips 24 wide: zones 0 < x < 24 and 547 < x < 571
  TBackSide* back = label.FBack;
  ASSERT_EQ(back->FRect, (TRect{0, 0, 571, 444}));
  ASSERT_EQ(back->FSpine->FBounds, (TRect{0, 0, 24, 444}));
  const SpineObjects objs{
      AddBox(back, {2, 50, 20, 80}),                 // narrow, inside the strip
      AddBox(back, {2, 200, 51, 260}),               // 49 > 2 x 24: wider than twice the strip
      AddBox(back, {2, 300, 200, 340}, {}, true),    // wide but selected
  };
  AddBox(back, {540, 100, 588, 130});                // exactly twice the strip: not wider
  CheckSpineHits(back, back->FSpine.get(), objs,
                 {
                     {10, 10, kSpine},      // empty space in the left strip
                     {23, 400, kSpine},
                     {0, 10, kSide},        // the outer edge is outside the zone
                     {24, 10, kSide},       // so is the strip's inner edge line
                     {30, 10, kSide},
                     {10, 60, kNarrow},
                     {10, 220, kSpine},
                     {40, 220, kWide},      // the wide object outside the strip
                     {10, 320, kSelected},
                     {560, 10, kSpine},     // the right strip
                     {547, 10, kSide},
                     {571, 10, kSide},
                     {600, 10, kNothing},
                 });
  // The object of exactly twice the strip's width stays itself.
  TGrabHandle h = ghBody;
  const TSideHit twice = back->ObjectAt({560, 110}, h);
  EXPECT_EQ(twice.Kind, TSideHit::hkObject);
  EXPECT_EQ(twice.Object, back->FObjects->GetItem(3));
}

TEST(BackSideSpine, ZonesFollowTheZoomAndTheOrigin) {
  TCDLabel label;
  label.SetZoom(200);
  TBackSide* back = label.FBack;
  back->FOrigin = {20, 20};  // canvas origin 40; strip 48: zone 40 < x < 88
  const SpineObjects none{nullptr, nullptr, nullptr};
  CheckSpineHits(back, back->FSpine.get(), none,
                 {{41, 100, kSpine}, {87, 100, kSpine}, {88, 100, kSide}, {40, 100, kSide},
                  {39, 100, kNothing}, {40 + 1142 - 1, 100, kSpine}, {40 + 1142 - 48, 100, kSide}});
}

TEST(DVDBoxSpine, ClicksInTheMiddleStripReachTheSpineText) {
  TCDLabel label;  // 1002 x 692, strip 30 wide from 486 to 516
  TDVDBox* box = label.FDVDBox;
  ASSERT_EQ(box->FSpine->FBounds, (TRect{486, 0, 516, 692}));
  const SpineObjects objs{
      AddBox(box, {490, 50, 510, 80}),
      AddBox(box, {400, 200, 600, 260}),
      AddBox(box, {400, 300, 600, 340}, {}, true),
  };
  CheckSpineHits(box, box->FSpine.get(), objs,
                 {{500, 10, kSpine}, {487, 10, kSpine}, {515, 10, kSpine}, {486, 10, kSide},
                  {516, 10, kSide}, {500, 60, kNarrow}, {500, 220, kSpine}, {450, 220, kWide},
                  {500, 320, kSelected}, {1100, 10, kNothing}});
}

TEST(SideSnapLines, EdgesBleedAndSpineEdges) {
  struct Case {
    int side;
    int zoom;
    bool bleed;
    TArrayOfInteger lefts, rights, tops, bottoms;
  };
  const Case cases[] = {
      {siFront, 100, false, {0}, {456}, {0}, {451}},
      {siFront, 100, true, {0, -12}, {456, 468}, {0, -12}, {451, 463}},
      {siFront, 50, true, {0, -6}, {228, 234}, {0, -6}, {226, 232}},
      {siBooklet, 100, true, {0}, {456}, {0}, {451}},  // no bleed on the booklet
      {siSleeve, 100, true, {0, 472}, {944, 472}, {0}, {472}},  // nor on the sleeve; its fold
      {siBack, 100, false, {0, 24, 547}, {571, 24, 547}, {0}, {444}},
      {siBack, 200, true, {0, -24, 48, 1094}, {1142, 1166, 48, 1094}, {0, -24}, {888, 912}},
      {siDVDBox, 100, false, {0, 486, 516}, {1002, 486, 516}, {0}, {692}},
      {siDVDBox, 50, false, {0, 243, 258}, {501, 243, 258}, {0}, {346}},
  };
  for (const Case& k : cases) {
    TCDLabel label;
    label.SetZoom(k.zoom);
    label.SetPrintOverEdge(k.bleed);
    TArrayOfInteger lefts, rights, tops, bottoms;
    label.GetSide(k.side)->GetSnapLines(lefts, rights, tops, bottoms);
    EXPECT_EQ(lefts, k.lefts) << k.side << " at " << k.zoom;
    EXPECT_EQ(rights, k.rights) << k.side << " at " << k.zoom;
    EXPECT_EQ(tops, k.tops) << k.side << " at " << k.zoom;
    EXPECT_EQ(bottoms, k.bottoms) << k.side << " at " << k.zoom;
  }
}

TEST(SideSnapLines, MovingNearASpineEdgeSnapsToIt) {
  FakeHost host;
  host.bools["SnapToEdges"] = true;
  host.bools["SnapToGrid"] = false;
  host.ints["GridSize"] = 40;
  TCDLabel label;
  TBackSide* back = label.FBack;
  Box* box = AddBox(back, {100, 100, 150, 150}, {}, true);
  back->BeginDrag();
  back->MoveSelection(ghBody, 30, 110, {100, 110}, false, false);  // left edge at 30
  EXPECT_EQ(box->FBounds.Left, 24);  // the left strip's inner edge
}
