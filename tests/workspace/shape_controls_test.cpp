// The binding table of the shape controls that the toolbox and the shape editor share: every row
// carries its own field both ways, and names the control it binds.
#include <QApplication>
#include <QGridLayout>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "controls/themed_controls.h"
#include "core/objects/cd_shape.h"
#include "workspace/editors/editor_widgets.h"
#include "workspace/editors/shape_controls.h"
#include "tests/support/find_by_name.h"

namespace {

using editors::TShapeField;

struct Panel {
  QWidget form;
  QGridLayout* grid = new QGridLayout(&form);
  editors::TShapeControls c = editors::BuildShapeControls(&form, grid, {"lType", "lFrame", "lFill", "lGradient", "lRound"});
};

bool SameShapeFields(const TCDShape& a, const TCDShape& b) {
  return a.FShapeType == b.FShapeType && a.FPenStyle == b.FPenStyle && a.FPenColor == b.FPenColor &&
         a.FPenWidth == b.FPenWidth && a.FBrushStyle == b.FBrushStyle && a.FBrushColor == b.FBrushColor &&
         a.FRounded == b.FRounded && a.FGradType == b.FGradType && a.FSecondColor == b.FSecondColor &&
         a.FSides == b.FSides;
}

// A shape unlike the default in every field the controls show, loaded into the controls and
// stored field by field into a default shape, gives the same shape: no row writes another
// row's field, and none is missing.
TEST(ShapeControls, EveryRowCarriesItsFieldBothWays) {
  struct Case {
    const char* what;
    uint8_t type;
    int slider;  // sides of a star or polygon, else the rounding
  };
  const Case cases[] = {{"star", stStar, 11}, {"rounded rectangle", stRoundRect, 70}, {"polygon", stPolygon, 4}};
  for (const Case& c : cases) {
    TCDShape source(nullptr);
    source.SetShapeType(c.type);
    source.SetPenWidth(17);
    source.SetPenClear(true);
    source.SetPenColor(0x112233);
    source.SetBrushStyle(kGradientBrushStyle);
    source.SetBrushColor(0x445566);
    source.SetGradType(9);
    source.SetSecondColor(0x778899);
    source.SetSliderValue(c.slider);

    Panel p;
    editors::LoadShapeControls(p.c, source, QStringLiteral("ShapeControls"));
    TCDShape target(nullptr);
    // The figure first: the slider's value means sides or rounding by it.
    for (TShapeField field : {TShapeField::ShapeType, TShapeField::PenWidth, TShapeField::PenClear,
                              TShapeField::PenColor, TShapeField::BrushStyle, TShapeField::BrushColor,
                              TShapeField::GradType, TShapeField::SecondColor, TShapeField::Slider})
      EXPECT_TRUE(editors::StoreShapeField(field, p.c, target)) << c.what;
    if (c.type == stRoundRect)
      EXPECT_EQ(target.FRounded, c.slider) << c.what;
    else
      EXPECT_EQ(target.FSides, c.slider) << c.what;
    // The field the slider does not show stays the target's own.
    if (c.type == stRoundRect) target.FSides = source.FSides;
    else target.FRounded = source.FRounded;
    EXPECT_TRUE(SameShapeFields(source, target)) << c.what;
  }
}

// Each row names the control it binds, and the table covers every field once, in field order.
TEST(ShapeControls, RowsNameTheirControls) {
  Panel p;
  int index = 0;
  for (const editors::TShapeBinding& b : editors::ShapeBindings()) {
    EXPECT_EQ(static_cast<int>(b.Field), index++);
    QWidget* named = testsupport::FindByName<QWidget>(p.form, QString::fromLatin1(b.Control));
    ASSERT_NE(named, nullptr) << b.Control;
    EXPECT_EQ(&editors::ShapeBinding(b.Field), &b);
  }
  EXPECT_EQ(index, editors::kShapeFieldCount);
}

// A list with nothing chosen writes nothing: a shape's unknown figure or fill stays as stored.
TEST(ShapeControls, AListWithNothingChosenWritesNothing) {
  TCDShape stored(nullptr);
  stored.FShapeType = 200;   // a figure of a later version
  stored.FBrushStyle = 77;   // a fill of a later version
  Panel p;
  editors::LoadShapeControls(p.c, stored, QStringLiteral("ShapeControls"));
  EXPECT_EQ(p.c.cmbShapeType->currentIndex(), -1);
  EXPECT_EQ(p.c.cmbBrushStyle->currentIndex(), -1);
  EXPECT_FALSE(editors::StoreShapeField(TShapeField::ShapeType, p.c, stored));
  EXPECT_FALSE(editors::StoreShapeField(TShapeField::BrushStyle, p.c, stored));
  EXPECT_EQ(stored.FShapeType, 200);
  EXPECT_EQ(stored.FBrushStyle, 77);
}

}  // namespace
