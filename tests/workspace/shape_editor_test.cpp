// The shape editor: the preview of every figure and gradient style, the controls that follow
// the figure, OK, Apply and Cancel with their undo steps, through the entry routine.
#include <QLabel>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include "platform/lang/lang.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/editors_support.h"
#include "workspace/editors/frm_edit_shape.h"

using namespace edtest;
using doctest::AddShape;

namespace {

// Find looks a control up by its object name, RunEditor goes through the entry routine with a
// modal dialog, and NonWhite measures what a preview shows. Tests that only look at the controls
// build TfrmEditShape directly instead.
struct ShapeEditorTest : EditorFixture {
  template <class T>
  static T* Find(QWidget* form, const char* name) {
    return testsupport::FindByName<T>(form, name);
  }
  // Runs the entry routine and answers the dialog by clicking one of its buttons.
  bool RunEditor(TCDShape& shape, const char* button, const std::function<void(QDialog&)>& edit = {}) {
    // The answer must stay alive while EditShapeObject runs. It makes the edits first and then
    // clicks the button that ends the dialog; the tests expect true after OK and false after
    // Cancel.
    const testsupport::ScopedModalAnswer<QDialog> answer(
        [&](QDialog& dialog) {
          if (edit) edit(dialog);
          Find<QPushButton>(&dialog, button)->click();
        },
        "shape editor");
    return EditShapeObject(shape, *doc, nullptr);
  }
  // Both ends are included, as QRect's bottom() and right() are its last row and column: a height
  // of 50 from 0 covers rows 0 to 49. The rectangle must lie within the image, since nothing is
  // clipped here.
  static int NonWhite(const QImage& image, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
  }
};

TEST(ShapePreviewTargetTest, ScalesDownWithMarginsAndNeverUp) {
  struct Case {
    QSize image, bitmap;
    QRect expected;
  };
  // A margin of 5 on each side leaves 190 of 200 pixels. A 380 x 190 bitmap is halved to 190 x 95
  // and starts at (200 - 95) / 2 = 52, rounded down. In the last case the height decides: 100 - 10
  // = 90, so the square is 90 wide and starts at (200 - 90) / 2 = 55.
  for (const Case& c : {Case{{200, 200}, {380, 190}, {5, 52, 190, 95}},    // twice as wide: 5 px margins
                        Case{{200, 200}, {100, 50}, {50, 75, 100, 50}},    // small: centred, not enlarged
                        Case{{200, 200}, {190, 190}, {5, 5, 190, 190}},
                        Case{{200, 200}, {0, 0}, {99, 99, 1, 1}},         // a degenerate box counts as 1
                        Case{{200, 100}, {1000, 1000}, {55, 5, 90, 90}}})
    EXPECT_EQ(ShapePreviewTarget(c.image, c.bitmap), c.expected) << c.bitmap.width();
}

TEST_F(ShapeEditorTest, EveryFigureShowsInThePreview) {
  TCDShape* shape = AddShape(Side(), {10, 10, 170, 110}, canvas::MakeColor(0, 128, 255));
  TfrmEditShape form(*shape, doc);
  auto* type = Find<QComboBox>(&form, "cmbShapeType");
  ASSERT_EQ(type->count(), kShapeTypeCount);
  // The shape's bounds are 160 x 100, which fits without scaling, so the target is centred at (20,
  // 50) and the rows 0 to 49 above it must stay white.
  const QRect target = ShapePreviewTarget(QSize(200, 200), QSize(160, 100));
  // Equal images collapse into one entry, so the size at the end tells whether two figures were
  // drawn alike.
  QSet<QByteArray> previews;
  for (int t = 0; t < kShapeTypeCount; ++t) {
    type->setCurrentIndex(t);
    EXPECT_EQ(form.WorkingCopy().FShapeType, t);
    const QImage& p = form.PreviewImage();
    EXPECT_GT(NonWhite(p, target), 0) << t;
    EXPECT_EQ(NonWhite(p, QRect(0, 0, 200, target.top())), 0) << t;  // nothing above the target
    // This constructor copies the pixels, which is needed because the preview is drawn anew for
    // the next figure.
    previews.insert(QByteArray(reinterpret_cast<const char*>(p.constBits()), p.sizeInBytes()));
  }
  EXPECT_EQ(previews.size(), kShapeTypeCount);  // each figure looks different
  EXPECT_EQ(shape->FShapeType, stRectangle);     // the shape itself is untouched until Apply
}

TEST_F(ShapeEditorTest, EveryGradientStyleShowsInThePreviewAndTheList) {
  TCDShape* shape = AddShape(Side(), {10, 10, 170, 110});
  // Set before the form is built, because the form edits a working copy of the shape.
  shape->FBrushColor = canvas::MakeColor(255, 0, 0);
  shape->FSecondColor = canvas::MakeColor(0, 0, 255);
  TfrmEditShape form(*shape, doc);
  Find<QComboBox>(&form, "cmbBrushStyle")->setCurrentIndex(kGradientBrushStyle);
  auto* grad = Find<QComboBox>(&form, "cmbGradType");
  EXPECT_TRUE(grad->isEnabled());
  EXPECT_TRUE(Find<QWidget>(&form, "btnSecondColor")->isEnabled());
  ASSERT_EQ(grad->count(), 23);
  QSet<QByteArray> previews;
  for (int i = 0; i < grad->count(); ++i) {
    grad->setCurrentIndex(i);
    // The list counts from 0 and the stored style from 1, so the 23 entries stand for styles 1 to
    // 23.
    EXPECT_EQ(form.WorkingCopy().FGradType, i + 1);
    const QImage& p = form.PreviewImage();
    // Both colours appear somewhere in the figure.
    bool red = false, blue = false;
    // The figure fills columns 20 to 179 and rows 50 to 149 of the preview; the scan stays 10
    // pixels inside that, away from the outline. An even mix such as (128, 0, 128) counts as
    // neither colour.
    for (int y = 60; y < 140; ++y)
      for (int x = 30; x < 170; ++x) {
        const QRgb c = p.pixel(x, y);
        red = red || (qRed(c) > 200 && qBlue(c) < 60);
        blue = blue || (qBlue(c) > 200 && qRed(c) < 60);
      }
    EXPECT_TRUE(red && blue) << "style " << i + 1;
    previews.insert(QByteArray(reinterpret_cast<const char*>(p.constBits()), p.sizeInBytes()));
  }
  EXPECT_EQ(previews.size(), 23);
  // A plain fill again: the gradient controls go grey.
  Find<QComboBox>(&form, "cmbBrushStyle")->setCurrentIndex(0);
  EXPECT_FALSE(grad->isEnabled());
}

TEST_F(ShapeEditorTest, SliderFollowsTheFigure) {
  TCDShape* shape = AddShape(Side(), {10, 10, 110, 110});
  // Rounding and sides are separate fields that share one slider, so each gets a value of its own
  // to tell them apart.
  shape->FRounded = 30;
  shape->FSides = 6;
  TfrmEditShape form(*shape, doc);
  auto* slider = Find<QSlider>(&form, "slRounded");
  auto* label = Find<QLabel>(&form, "Label3");
  EXPECT_FALSE(slider->isEnabled());
  Find<QComboBox>(&form, "cmbShapeType")->setCurrentIndex(stStar);
  EXPECT_TRUE(slider->isEnabled());
  EXPECT_EQ(slider->minimum(), 4);
  EXPECT_EQ(slider->maximum(), 20);
  EXPECT_EQ(slider->value(), 6);
  EXPECT_EQ(label->text(), QStringLiteral("Sides"));
  slider->setValue(12);
  EXPECT_EQ(form.WorkingCopy().FSides, 12);
  Find<QComboBox>(&form, "cmbShapeType")->setCurrentIndex(stRectangle);
  EXPECT_FALSE(slider->isEnabled());
  // The rounding is shown again, untouched by the 12 set for the sides. As 30 is above the star's
  // maximum of 20, the slider's range has to be widened before its value is set, or the value
  // would be cut to 20.
  EXPECT_EQ(slider->value(), 30);
  EXPECT_EQ(label->text(), QStringLiteral("Round"));
  // A line has no area to fill, so the fill list and its label go grey.
  Find<QComboBox>(&form, "cmbShapeType")->setCurrentIndex(stLineLeft);
  EXPECT_FALSE(Find<QWidget>(&form, "cmbBrushStyle")->isEnabled());
  EXPECT_FALSE(Find<QWidget>(&form, "Label1")->isEnabled());
}

TEST_F(ShapeEditorTest, OkWritesEverythingAsOneUndoStep) {
  TCDShape* shape = AddShape(Side(), {10, 10, 110, 60});
  shape->FTransparency = 25;
  shape->FShadow = {true, 9, 9, 50};
  // Started after the shape has been set up, so that the setup belongs to the first state and not
  // to an undo step.
  doc->StartUndoHistory();
  // Holds the colour that the chooser will return, and must outlive RunEditor, since the chooser
  // opens while the editor is still up.
  testsupport::ScopedChoiceAnswers choose({.colors = {QColor(10, 20, 30)}});
  const bool ok = RunEditor(*shape, "Button1", [&](QDialog& d) {
    // The figure goes first: the slider below means sides only once a figure with sides is chosen.
    Find<QComboBox>(&d, "cmbShapeType")->setCurrentIndex(stPolygon);
    Find<QSlider>(&d, "slRounded")->setValue(8);
    Find<QSpinBox>(&d, "sePenWidth")->setValue(7);
    Find<QPushButton>(&d, "btnPenClear")->click();
    Find<editors::TColorButton>(&d, "btnPenColor")->PickColor(0x0000FF);
    Find<QComboBox>(&d, "cmbBrushStyle")->setCurrentIndex(kGradientBrushStyle);
    Find<editors::TColorButton>(&d, "btnBrushColor")->PickColor(0x00FF00);
    Find<QComboBox>(&d, "cmbGradType")->setCurrentIndex(4);
    // "More Colors..." through the colour chooser.
    auto* second = Find<editors::TColorButton>(&d, "btnSecondColor");
    testsupport::FindByName<QAction>(second->menu(), QStringLiteral("btnSecondColorMoreColors"))->trigger();
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(shape->FShapeType, stPolygon);
  EXPECT_EQ(shape->FSides, 8);
  EXPECT_EQ(shape->FPenWidth, 7);
  EXPECT_EQ(shape->FPenStyle, uint8_t(canvas::PenStyle::Clear));
  EXPECT_EQ(shape->FPenColor, 0x0000FFu);
  EXPECT_EQ(shape->FBrushStyle, kGradientBrushStyle);
  EXPECT_EQ(shape->FBrushColor, 0x00FF00u);
  // Entry 4 of the list is style 5.
  EXPECT_EQ(shape->FGradType, 5);
  EXPECT_EQ(shape->FSecondColor, canvas::MakeColor(10, 20, 30));
  // What the editor does not show stays.
  EXPECT_EQ(shape->FTransparency, 25);
  EXPECT_TRUE(shape->FShadow.Active);
  // The starting state and one step for OK, although nine settings were changed.
  EXPECT_EQ(doc->UndoCount(), 2);
  EXPECT_TRUE(doc->Modified());
}

TEST_F(ShapeEditorTest, CancelKeepsOnlyWhatApplyWrote) {
  TCDShape* shape = AddShape(Side(), {10, 10, 110, 60});
  doc->StartUndoHistory();
  // The whole design as bytes, so a change anywhere in it would be noticed, not just one in the
  // shape.
  const QByteArray before = doc->DesignFileBytes();
  EXPECT_FALSE(RunEditor(*shape, "Button2", [&](QDialog& d) {
    Find<QComboBox>(&d, "cmbShapeType")->setCurrentIndex(stEllipse);
  }));
  EXPECT_EQ(shape->FShapeType, stRectangle);
  EXPECT_EQ(doc->UndoCount(), 1);
  EXPECT_EQ(doc->DesignFileBytes(), before);

  // Apply writes the diamond at once and the circle chosen after it is dropped. The entry routine
  // still returns false, so false does not mean that the shape is unchanged.
  EXPECT_FALSE(RunEditor(*shape, "Button2", [&](QDialog& d) {
    Find<QComboBox>(&d, "cmbShapeType")->setCurrentIndex(stDiamond);
    Find<QPushButton>(&d, "Button3")->click();  // Apply
    Find<QComboBox>(&d, "cmbShapeType")->setCurrentIndex(stCircle);
  }));
  EXPECT_EQ(shape->FShapeType, stDiamond);
  // Apply added one step to the starting state; Cancel neither adds another nor takes that one
  // back.
  EXPECT_EQ(doc->UndoCount(), 2);
}

TEST_F(ShapeEditorTest, ShapesOnOtherPartsLeaveTheDesignAsItWas) {
  // Must come before AddShape, because Side() is then the back inlay and the shape is placed
  // there.
  doc->Label().SetCurrentSide(2);  // the back inlay
  TCDShape* shape = AddShape(Side(), {30, 30, 90, 90});
  const TPoint frontOrigin = doc->Label().GetSide(0)->FOrigin;
  const TPoint backOrigin = Side()->FOrigin;
  {
    // The form lives in a block of its own, so that the checks below also cover what its
    // destructor does.
    TfrmEditShape form(*shape, doc);
    Find<QComboBox>(&form, "cmbShapeType")->setCurrentIndex(stCircle);
  }
  EXPECT_EQ(doc->Label().GetSide(0)->FOrigin, frontOrigin);
  EXPECT_EQ(Side()->FOrigin, backOrigin);
  EXPECT_EQ(shape->FBounds, (TRect{30, 30, 90, 90}));
}

TEST_F(ShapeEditorTest, AZeroSizedShapePreviewsWithoutHarm) {
  // No width and no height: the preview target counts such a box as 1 x 1, and the image keeps its
  // full size.
  TCDShape* shape = AddShape(Side(), {30, 30, 30, 30});
  TfrmEditShape form(*shape, doc);
  EXPECT_EQ(form.PreviewImage().size(), QSize(200, 200));
}

TEST_F(ShapeEditorTest, TextsInBothLanguages) {
  TCDShape* shape = AddShape(Side(), {30, 30, 90, 90});
  // The language holds for the whole process, so it is kept here and put back for the tests that
  // follow.
  const int english = lang::CurrentLanguage();
  lang::SetCurrentLanguage(lang::kSerbian);
  {
    TfrmEditShape form(*shape, doc);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Uređivanje oblika"));
    EXPECT_EQ(Find<QPushButton>(&form, "Button3")->text(), QStringLiteral("&Primeni"));
  }
  // Reached even when a text above is wrong, since EXPECT does not leave the test. The second form
  // is built after this line because the first one was made with Serbian texts.
  lang::SetCurrentLanguage(english);
  TfrmEditShape form(*shape, doc);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Shape"));
}

}  // namespace

TEST_F(ShapeEditorTest, HasADialogBorderOfFixedSize) {
  TCDShape* shape = AddShape(Side(), {10, 10, 170, 110});
  TfrmEditShape form(*shape, doc);
  // Shown and given its events first, so that the sizes compared are those of the window as it
  // appears.
  form.show();
  QApplication::processEvents();
  EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "the user cannot resize the shape editor";
  EXPECT_EQ(form.size(), form.minimumSize());
}
