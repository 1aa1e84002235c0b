#include <gtest/gtest.h>

#include "controls/rulers.h"
#include "controls/themed_controls.h"

// The radio group keeps its checked item through a change of its items and columns.
TEST(ThemedFamily, RadioGroupKeepsItsItemThroughARebuild) {
  TmbTBXRadioGroup group;
  group.SetItems({"A", "B", "C"});
  EXPECT_EQ(group.ItemIndex(), -1);
  group.SetItemIndex(2);
  group.SetColumns(2);
  EXPECT_EQ(group.ItemIndex(), 2);
  group.SetItemIndex(-1);
  EXPECT_EQ(group.ItemIndex(), -1);
}

TEST(ThemedFamily, RulerZoomBelowOneIsStoredAsOne) {
  TmbTBXHorizontalRuler ruler;
  ruler.SetZoomPercent(0);
  EXPECT_EQ(ruler.ZoomPercent(), 1);
}
