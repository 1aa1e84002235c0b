/*
 * Checks that sizes placed in millimetres reach the label in inches, and that an item without an
 * outer size is refused.
 */
#include "printing/label_layout.h"

#include <gtest/gtest.h>

#include "core/document/round_side.h"
#include "tests/printing/layout_test_util.h"

namespace {

std::unique_ptr<TPrintLayout> MillimetreLayout() {
  return TPrintLayout::CreateNew("sizes", 0, 2, layouttest::DefaultKinds());
}

}  // namespace

TEST(LabelLayout, PlacedSizesReachTheLabelInInches) {
  auto layout = MillimetreLayout();
  layout->AddItem(4, 0, 10, 10, 118.0, 41.0, 0, 0);      // disc: outer and hole diameter
  layout->AddItem(8, 0, 10, 150, 127.0, 270.256, 0, 0);  // sleeve: 10.64 in sheet height
  TCDLabel label;
  // Hidden first, so the last check shows that applying the layout turns the disc on.
  label.FDisc->SetVisible(false);
  ApplyPrintLayout(label, *layout);
  EXPECT_NEAR(label.FDiscDiameter, 118.0 / 25.4, 1e-9);
  EXPECT_NEAR(label.FDiscHoleDiameter, 41.0 / 25.4, 1e-9);
  // More than a unit conversion: 270.256 / 25.4 = 10.64 in of sheet gives 4.92 in.
  EXPECT_NEAR(label.FSleeveHeight, 4.92, 1e-9);
  EXPECT_TRUE(label.FDisc->FVisible);
}

TEST(LabelLayout, PlacedLabelWithoutItsOwnSizeChangesNothing) {
  auto layout = MillimetreLayout();
  // The zero diameter makes the size missing, even though a hole is given.
  layout->AddItem(4, 0, 10, 10, 0.0, 41.0, 0, 0);
  TCDLabel label;
  const double before = label.FDiscDiameter;
  EXPECT_FALSE(ApplyPlacedItemSize(label, *layout->FPlacedItems.front()));
  EXPECT_EQ(label.FDiscDiameter, before);
}
