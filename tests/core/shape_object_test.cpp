// A shape as a label object: its defaults, copying, type tag and hit testing.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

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



// The setters the editors use keep every value within the range the editors offer, whatever
// value arrives (a spin box's own range is not the model's guard).
TEST(ShapeObject, SettersKeepValuesWithinTheirBounds) {
  struct Case {
    const char* what;
    std::function<void(TCDShape&, int)> set;
    std::function<int(const TCDShape&)> get;
    int value, expected;
  };
  const auto penWidth = [](TCDShape& s, int v) { s.SetPenWidth(v); };
  const auto brushStyle = [](TCDShape& s, int v) { s.SetBrushStyle(v); };
  const auto gradType = [](TCDShape& s, int v) { s.SetGradType(v); };
  const auto rounded = [](TCDShape& s, int v) { s.SetRounded(v); };
  const auto width = [](const TCDShape& s) { return int(s.FPenWidth); };
  const auto style = [](const TCDShape& s) { return int(s.FBrushStyle); };
  const auto grad = [](const TCDShape& s) { return int(s.FGradType); };
  const auto round = [](const TCDShape& s) { return int(s.FRounded); };
  const Case cases[] = {
      {"pen width 0", penWidth, width, 0, kMinEditedPenWidth},
      {"pen width -7", penWidth, width, -7, 1},
      {"pen width 42", penWidth, width, 42, 42},
      {"pen width 100", penWidth, width, 100, 100},
      {"pen width 101", penWidth, width, 101, kMaxEditedPenWidth},
      {"pen width INT_MAX", penWidth, width, INT_MAX, 100},
      {"brush style -1", brushStyle, style, -1, 0},
      {"brush style 8", brushStyle, style, 8, kGradientBrushStyle},
      {"brush style 9", brushStyle, style, 9, 8},
      {"brush style 264", brushStyle, style, 264, 8},  // not cut to a byte first (264 & 255 = 8)
      {"brush style 263", brushStyle, style, 263, 8},  // 263 & 255 = 7 would be a wrong hatch
      {"gradient 0", gradType, grad, 0, kMinShapeGradType},
      {"gradient 23", gradType, grad, 23, kMaxShapeGradType},
      {"gradient 24", gradType, grad, 24, 23},
      {"gradient 257", gradType, grad, 257, 23},  // 257 & 255 = 1 would be a wrong style
      {"rounded -1", rounded, round, -1, 0},
      {"rounded 55", rounded, round, 55, 55},
      {"rounded 101", rounded, round, 101, kMaxShapeRounded},
  };
  for (const Case& c : cases) {
    TCDShape shape(nullptr);
    c.set(shape, c.value);
    EXPECT_EQ(c.get(shape), c.expected) << c.what;
  }
}

TEST(ShapeObject, PenStyleSettersGiveTheInsideFrameForUnknownStyles) {
  TCDShape shape(nullptr);
  shape.SetPenClear(true);
  EXPECT_EQ(shape.FPenStyle, uint8_t(canvas::PenStyle::Clear));
  EXPECT_TRUE(shape.PenClear());
  shape.SetPenClear(false);
  EXPECT_EQ(shape.FPenStyle, uint8_t(canvas::PenStyle::InsideFrame));
  shape.SetPenStyle(canvas::PenStyle::Dot);
  EXPECT_EQ(shape.FPenStyle, uint8_t(canvas::PenStyle::Dot));
  shape.SetPenStyle(static_cast<canvas::PenStyle>(200));
  EXPECT_EQ(shape.FPenStyle, uint8_t(canvas::PenStyle::InsideFrame));
}

// The slider's value is the number of sides of a star or polygon and the rounding of any other
// figure; each is kept within its own bounds.
TEST(ShapeObject, SliderValueFollowsTheFigure) {
  struct Case {
    uint8_t type;
    int value;
    int sides, rounded;
  };
  const Case cases[] = {
      {stStar, 9, 9, 30},           {stPolygon, 1, kMinShapeSides, 30},
      {stPolygon, 500, kMaxShapeSides, 30}, {stRoundRect, 70, 5, 70},
      {stRectangle, 150, 5, 100},   {stLineTop, -3, 5, 0},
  };
  for (const Case& c : cases) {
    TCDShape shape(nullptr);
    shape.SetShapeType(c.type);
    shape.SetSliderValue(c.value);
    EXPECT_EQ(shape.FSides, c.sides) << int(c.type);
    EXPECT_EQ(shape.FRounded, c.rounded) << int(c.type);
    EXPECT_EQ(shape.SliderValue(), shape.HasSides() ? c.sides : c.rounded) << int(c.type);
  }
}

// The colour setters keep a system colour's high byte (it names the system colour).
TEST(ShapeObject, ColourSettersKeepTheStoredColour) {
  TCDShape shape(nullptr);
  shape.SetPenColor(0x80000005u);
  shape.SetBrushColor(0x00123456u);
  shape.SetSecondColor(0x00ABCDEFu);
  EXPECT_EQ(shape.FPenColor, 0x80000005u);
  EXPECT_EQ(shape.FBrushColor, 0x00123456u);
  EXPECT_EQ(shape.FSecondColor, 0x00ABCDEFu);
}

}  // namespace
