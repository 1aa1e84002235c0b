// A shape as a label object: its defaults, copying, type tag and hit testing.
#include <gtest/gtest.h>

#include "core/document/cd_label.h"
#include "core/objects/cd_shape.h"
#include "core/document/front_side.h"

namespace {

class Plain : public TCDObject {
 public:
  using TCDObject::TCDObject;
};

TEST(ShapeObject, NewShapeDefaults) {
  TCDLabel label;
  TCDShape shape(label.GetSide(siFront));
  EXPECT_EQ(shape.FSide, label.GetSide(siFront));
  EXPECT_EQ(shape.FBounds, (TRect{0, 0, 100, 50}));
  EXPECT_EQ(shape.FShapeType, stRectangle);
  EXPECT_EQ(shape.FPenStyle, 6);  // inside frame
  EXPECT_EQ(shape.FPenColor, 0u);
  EXPECT_EQ(shape.FPenWidth, 3);
  EXPECT_EQ(shape.FBrushStyle, 0);  // solid
  EXPECT_EQ(shape.FBrushColor, 0xFFFFFFu);
  EXPECT_EQ(shape.FRounded, 30);
  EXPECT_EQ(shape.FGradType, 1);
  EXPECT_EQ(shape.FSecondColor, 0u);
  EXPECT_EQ(shape.FSides, 5);
  EXPECT_FALSE(shape.FLocked);
  EXPECT_EQ(shape.FTransparency, 0);
  EXPECT_EQ(shape.FShadow, TObjectShadow{});
  EXPECT_EQ(shape.TypeTag(), otShape);
}

TEST(ShapeObject, AssignCopiesEveryFieldOnlyFromAShape) {
  TCDLabel label;
  TCDShape source(label.GetSide(siBack));
  source.FBounds = {7, 8, 90, 120};
  source.FShapeType = stStar;
  source.FPenStyle = 5;
  source.FPenColor = 0x123456;
  source.FPenWidth = 17;
  source.FBrushStyle = kGradientBrushStyle;
  source.FBrushColor = 0x654321;
  source.FRounded = 80;
  source.FGradType = 22;
  source.FSecondColor = 0xABCDEF;
  source.FSides = 9;

  TCDShape copy(label.GetSide(siFront));
  copy.Assign(source);
  EXPECT_EQ(copy.FSide, label.GetSide(siBack));
  EXPECT_EQ(copy.FBounds, source.FBounds);
  EXPECT_EQ(copy.FShapeType, stStar);
  EXPECT_EQ(copy.FPenStyle, 5);
  EXPECT_EQ(copy.FPenColor, 0x123456u);
  EXPECT_EQ(copy.FPenWidth, 17);
  EXPECT_EQ(copy.FBrushStyle, kGradientBrushStyle);
  EXPECT_EQ(copy.FBrushColor, 0x654321u);
  EXPECT_EQ(copy.FRounded, 80);
  EXPECT_EQ(copy.FGradType, 22);
  EXPECT_EQ(copy.FSecondColor, 0xABCDEFu);
  EXPECT_EQ(copy.FSides, 9);

  // Another kind of object changes nothing, not even the bounds or the side.
  Plain other(label.GetSide(siDisc));
  other.FBounds = {1, 2, 3, 4};
  copy.Assign(other);
  EXPECT_EQ(copy.FSide, label.GetSide(siBack));
  EXPECT_EQ(copy.FBounds, source.FBounds);
  EXPECT_EQ(copy.FShapeType, stStar);
}

// A shape is hit anywhere in its box, also where its figure leaves the box empty.
TEST(ShapeObject, HitTestCoversTheWholeBox) {
  TCDLabel label;
  TCDShape shape(label.GetSide(siFront));
  shape.FShapeType = stEllipse;
  shape.FBounds = {20, 20, 120, 80};
  TGrabHandle handle = ghTopCentre;
  EXPECT_TRUE(shape.HitTest({22, 24}, handle));  // a corner of the box, outside the ellipse
  EXPECT_EQ(handle, ghBody);
  EXPECT_FALSE(shape.HitTest({121, 50}, handle));
}

}  // namespace
