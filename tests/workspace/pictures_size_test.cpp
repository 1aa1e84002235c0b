// The picture resize dialog (suggested sizes per resolution, the size fields, the box that
// follows, the refusal of sizes above the picture limits) and the large-picture question (its
// four answers, the remembered answer, the areas pictures are fitted to).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "core/document/holed_side.h"
#include "core/settings/registry_center.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/editors_support.h"
#include "tests/workspace/pictures_support.h"
#include "workspace/pictures/frm_large_picture_ask.h"
#include "workspace/pictures/frm_pic_resize.h"

using testsupport::FindByName;
using testsupport::ScopedMessageAnswers;

namespace {

// Builds a picture whose pixel tells its own position: the column modulo 256 goes to red, the row
// modulo 256 to green, and blue is fixed at 0x40. Pixel (300, 2) is 0x2C0240, since 300 modulo 256
// is 44, or 0x2C.
std::unique_ptr<imaging::TDibGraphic> Picture(int w, int h) {
  return pictest::MakePicture(w, h, [](int x, int y) { return uint32_t(((x % 256) << 16) | ((y % 256) << 8) | 0x40); });
}

TEST(PicResizeTest, ResolutionListEntryOfEachResolution) {
  // Upper bounds belong to their entry and a value just above moves on to the next one: 120 gives
  // 1 and 121 gives 2, 300 gives 3 and 301 gives 4. Zero and negative values fall to entry 0, and
  // everything above 1200 to the last entry, 6.
  const std::pair<int, int> cases[] = {{0, 0},   {-5, 1},  {96, 1},   {120, 1},   {121, 2},  {200, 2},
                                       {300, 3}, {301, 4}, {600, 4},  {1200, 5},  {1201, 6}, {9600, 6}};
  for (auto [dpi, index] : cases) EXPECT_EQ(ResolutionIndexOfDpi(dpi), index) << dpi;
  // The two functions are not inverses at the low end: entry 0 stands for 96 dpi, yet 96 dpi is
  // looked up as entry 1.
  EXPECT_EQ(DpiOfResolutionIndex(0), 96);
  EXPECT_EQ(DpiOfResolutionIndex(3), 300);
  EXPECT_EQ(DpiOfResolutionIndex(6), 2400);
}

TEST(PicResizeTest, SuggestionIsTheBoxAtTheResolutionButNeverLarger) {
  // The expected size is the box times dpi / 96, held to the size of the picture. At 2400 dpi the
  // factor is 25, so a 300 x 200 box would need 7500 x 5000 pixels and the result stays at 3000 x
  // 2000. An empty box still gives 1 x 1, so no side of a suggestion becomes zero.
  const struct {
    QSize Picture, Box;
    int Dpi;
    QSize Expected;
  } cases[] = {
      {{3000, 2000}, {300, 200}, 300, {938, 625}},  // f = 3.125: 937.5 -> 938
      {{3000, 2000}, {300, 200}, 96, {300, 200}},
      {{3000, 2000}, {300, 200}, 2400, {3000, 2000}},
      {{100, 100}, {500, 500}, 96, {100, 100}},
      {{100, 100}, {500, 500}, 2400, {100, 100}},
      {{3000, 2000}, {0, 0}, 300, {1, 1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SuggestedPictureSize(c.Picture, c.Box, c.Dpi), c.Expected) << c.Dpi;
}

// A new fixture is built for each test. The settings are declared before the document context, so
// they exist before it is constructed and are destroyed after it.
struct PicResizeFixture : ::testing::Test {
  edtest::ScopedProgramSettings program;
  pictest::FakeDoc doc;
  TKeyValues& Values() { return program.Center().Values(); }
};

TEST_F(PicResizeFixture, DialogShowsTheSuggestionForTheSavedResolution) {
  auto picture = Picture(3000, 2000);
  // The picture object holds only a 1 x 1 picture here. The dialog must take the original size
  // from its second argument and only the box, 300 x 200, from the object.
  auto image = pictest::MakeImage(doc.Label().GetSide(siFront), Picture(1, 1), TRect{0, 0, 300, 200});
  // Has to be written before the dialog is constructed, because the matching list entry is
  // expected right after construction.
  Values().SetValue(QStringLiteral("DefaultDPI"), 300);
  TfrmPicResize d(*image, *picture);
  EXPECT_EQ(FindByName<QComboBox>(&d, "mbTBXComboBox1")->currentIndex(), 3);
  EXPECT_EQ(d.OriginalSizeText(), QStringLiteral("3000 x 2000 pixels"));
  EXPECT_EQ(d.SuggestedSizeText(), QStringLiteral("938 x 625 pixels"));
  EXPECT_TRUE(d.AcceptEnabled());
  // The new size starts as the original size; the suggestion is shown but not taken over until its
  // button is clicked.
  EXPECT_EQ(d.NewSize(), QSize(3000, 2000));
  // Switched on first so that the check after the click proves that taking the suggestion switches
  // it off again.
  d.SetChangeBoxSize(true);
  d.mbTBXButton4Click();
  EXPECT_EQ(d.NewSize(), QSize(938, 625));
  EXPECT_FALSE(d.ChangeBoxSize());
  // Entry 0 means 96 dpi, a factor of 1, so the suggestion becomes the box itself. The text has to
  // follow the list at once, without another click.
  FindByName<QComboBox>(&d, "mbTBXComboBox1")->setCurrentIndex(0);
  EXPECT_EQ(d.SuggestedSizeText(), QStringLiteral("300 x 200 pixels"));
}

TEST_F(PicResizeFixture, GetFromPrinterSelectsThePrintersResolution) {
  auto picture = Picture(3000, 2000);
  auto image = pictest::MakeImage(doc.Label().GetSide(siFront), Picture(1, 1), TRect{0, 0, 300, 200});
  // The setter hands back the source that was in use. It is put back as soon as the click has read
  // the 600 dpi, so that later tests do not get this value.
  const TPrinterDpiSource previous = SetPrinterDpiSource([] { return 600; });
  TfrmPicResize d(*image, *picture);
  FindByName<QPushButton>(&d, "SpeedButton1")->click();
  SetPrinterDpiSource(previous);
  EXPECT_EQ(FindByName<QComboBox>(&d, "mbTBXComboBox1")->currentIndex(), 4);
  // 600 / 96 = 6.25, and 300 x 6.25 = 1875, 200 x 6.25 = 1250.
  EXPECT_EQ(d.Suggested(), QSize(1875, 1250));
}

TEST_F(PicResizeFixture, APictureSmallerThanItsBoxNeedsNoChange) {
  auto picture = Picture(100, 100);
  auto image = pictest::MakeImage(doc.Label().GetSide(siFront), Picture(1, 1), TRect{0, 0, 500, 500});
  TfrmPicResize d(*image, *picture);
  // Even the lowest resolution asks for 500 x 500 pixels, and higher ones ask for more. The
  // suggestion is therefore held at 100 x 100 each time, which equals the picture, so there is
  // nothing to accept. The value 0 selects entry 0.
  for (int dpi : {0, 120, 600, 2400}) {
    d.SetResolution(dpi);
    EXPECT_EQ(d.SuggestedSizeText(), QStringLiteral("(no change)")) << dpi;
    EXPECT_FALSE(d.AcceptEnabled()) << dpi;
  }
}

TEST_F(PicResizeFixture, SizeFieldsKeepTheRatioAndHalfAndDoubleScaleBoth) {
  auto picture = Picture(200, 100);
  auto image = pictest::MakeImage(doc.Label().GetSide(siFront), Picture(1, 1), TRect{0, 0, 200, 100});
  TfrmPicResize d(*image, *picture);
  auto* width = FindByName<QSpinBox>(&d, "mbTBXSpinEdit1");
  auto* height = FindByName<QSpinBox>(&d, "mbTBXSpinEdit2");
  // The steps below rely on the ratio being kept from the start; without it the second field would
  // not move when the first is set.
  ASSERT_TRUE(d.KeepRatio());
  width->setValue(50);
  EXPECT_EQ(height->value(), 25);
  FindByName<QPushButton>(&d, "mbTBXButton3")->click();  // Double
  EXPECT_EQ(d.NewSize(), QSize(100, 50));
  // The link works in both directions: with a 2:1 picture, a height of 30 sets the width to 60.
  height->setValue(30);
  EXPECT_EQ(width->value(), 60);
  FindByName<QPushButton>(&d, "mbTBXButton2")->click();  // Half
  EXPECT_EQ(d.NewSize(), QSize(30, 15));
  d.SetKeepRatio(false);
  // With the ratio off the height must stay at 15, which leaves a pair of values that does not fit
  // the picture for the next step to correct.
  width->setValue(77);
  EXPECT_EQ(height->value(), 15);
  d.SetKeepRatio(true);  // switching it on makes the height follow the width
  EXPECT_EQ(height->value(), 38);  // 100 x 77 / 200 = 38.5, half to even
}

TEST_F(PicResizeFixture, ScreenIsStoredAsItsResolutionAndComesBackAs120) {
  auto image = pictest::MakeImage(doc.Label().GetSide(siFront), Picture(40, 40), TRect{0, 0, 40, 40});
  auto picture = Picture(40, 40);
  {
    // The callback stands in for the user while the dialog runs modally, and the value it returns
    // is the dialog's result. The block ends the answers before the second dialog is built, which
    // is only constructed and not run.
    testsupport::ScopedModalAnswers<QDialog> dialogs({[](QDialog& dialog) {
      // The cast is unchecked, so the answer is valid only as long as the call under test opens
      // exactly this dialog class.
      auto& d = static_cast<TfrmPicResize&>(dialog);
      FindByName<QComboBox>(&d, "mbTBXComboBox1")->setCurrentIndex(0);
      d.Button1Click();
      return d.result();
    }});
    ASSERT_TRUE(ResizePicture(*image, *picture));
  }
  // OK saves the dpi of the entry and not its index. Entry 0 is stored as 96, and reading 96 back
  // finds the entry that reaches up to 120, which is index 1.
  EXPECT_EQ(Values().GetInt(QStringLiteral("DefaultDPI")), 96);
  TfrmPicResize again(*image, *picture);
  EXPECT_EQ(FindByName<QComboBox>(&again, "mbTBXComboBox1")->currentIndex(), 1);
}

TEST_F(PicResizeFixture, OkResamplesThePictureAndTheBoxFollowsWhenAsked) {
  // Each pass makes a new picture object, but the document context is shared, so its count of
  // changes adds up over both passes.
  for (bool followBox : {false, true}) {
    auto image = pictest::MakeImage(doc.Label().GetSide(siFront), Picture(200, 100), TRect{10, 10, 110, 60});
    // Cleared after the object is set up, so that the flag found at the end can only come from the
    // resize.
    image->FModified = false;
    testsupport::ScopedModalAnswers<QDialog> dialogs({[followBox](QDialog& dialog) {
      auto& d = static_cast<TfrmPicResize&>(dialog);
      d.SetNewSize(QSize(50, 25));
      d.SetChangeBoxSize(followBox);
      d.Button1Click();
      return d.result();
    }});
    ASSERT_TRUE(ExecutePictureResize(doc, *image));
    EXPECT_EQ(QSize(image->Graphic()->Width(), image->Graphic()->Height()), QSize(50, 25));
    // 50 x 100 / 200 = 25; 25 x 50 / 100 = 12.5 -> 12.
    const TRect expected = followBox ? TRect{10, 10, 35, 22} : TRect{10, 10, 110, 60};
    EXPECT_EQ(image->FBounds.Right, expected.Right) << followBox;
    EXPECT_EQ(image->FBounds.Bottom, expected.Bottom) << followBox;
    EXPECT_TRUE(image->FModified);
  }
  EXPECT_EQ(doc.modifiedCalls, 2);  // one undo step each
}

TEST_F(PicResizeFixture, ASizeAboveThePictureLimitsIsRefused) {
  auto image = pictest::MakeImage(doc.Label().GetSide(siFront), Picture(200, 100), TRect{0, 0, 200, 100});
  // Kept to compare the address later: a refused resize must leave the very same picture object in
  // place, not an equal copy.
  const imaging::TDibGraphic* before = image->Graphic();
  // One answer for each refused size. The dialog stays open after a refusal, which is what lets
  // the second size be tried in the same run.
  ScopedMessageAnswers messages({dialogs::mrOk, dialogs::mrOk});
  testsupport::ScopedModalAnswers<QDialog> dialogs({[](QDialog& dialog) {
    auto& d = static_cast<TfrmPicResize&>(dialog);
    d.SetKeepRatio(false);
    // The two sizes are too large in different ways: 40000 x 10 has one very long side but only
    // 400,000 pixels, while 20000 x 20000 has shorter sides but 400 million pixels. Neither is 2:1
    // like the picture, so the ratio is switched off beforehand.
    for (QSize size : {QSize(40000, 10), QSize(20000, 20000)}) {
      d.SetNewSize(size);
      d.Button1Click();
      EXPECT_NE(d.result(), QDialog::Accepted) << size.width();
    }
    // A refusal leaves the dialog open, so it has to be cancelled explicitly for the call to
    // return, with false.
    d.reject();
    return d.result();
  }});
  EXPECT_FALSE(ExecutePictureResize(doc, *image));
  ASSERT_EQ(messages.texts.size(), 2u);
  EXPECT_TRUE(messages.texts[0].startsWith(QStringLiteral("The picture would be too large (40000 x 10 pixels)")));
  EXPECT_EQ(messages.types[0], dialogs::mtError);
  EXPECT_EQ(image->Graphic(), before);
  EXPECT_EQ(doc.modifiedCalls, 0);
}

// ---- the large-picture question ----------------------------------------------------------------

TEST(LargePictureTest, CoverSplitsTheOverflowOverBothEdges) {
  // Cover takes the larger of the two scales, here 500 / 400 = 1.25 against 500 / 1000 = 0.5. The
  // picture becomes 1250 x 500, and the 750 pixels too many are split into 375 on the left and 375
  // on the right.
  EXPECT_EQ(CoverArea(TRect{0, 0, 1000, 400}, TRect{0, 0, 500, 500}), (TRect{-375, 0, 875, 500}));
  // The same scale on a tall picture gives 500 x 1250. The target's own offset counts too: the top
  // is 20 - 375 = -355 and the bottom 520 + 375 = 895.
  EXPECT_EQ(CoverArea(TRect{0, 0, 400, 1000}, TRect{10, 20, 510, 520}), (TRect{10, -355, 510, 895}));
  // A width of zero has no scale, so the source rectangle comes back unchanged.
  EXPECT_EQ(CoverArea(TRect{0, 0, 0, 300}, TRect{0, 0, 500, 500}), (TRect{0, 0, 0, 300}));
}

struct LargePictureFixture : ::testing::Test {
  edtest::ScopedProgramSettings program;
  pictest::FakeDoc doc;
  TKeyValues& Values() { return program.Center().Values(); }
  TCDSide* Front() { return doc.Label().GetSide(siFront); }
  // A picture object larger than the front by 100 x 60, its picture as large as its box.
  std::unique_ptr<TCDImage> TooLarge() {
    // The box starts at (13, 17), away from the corner, so that a test can tell a box that was
    // placed anew from one that was left where it was.
    const TRect part = Front()->FRect;
    const int w = part.Width() + 100, h = part.Height() + 60;
    return pictest::MakeImage(Front(), Picture(w, h), TRect{13, 17, 13 + w, 17 + h});
  }
};

TEST_F(LargePictureFixture, EachAnswerPlacesThePicture) {
  Values().SetValue(QStringLiteral("PrintDiskLabel"), 1);  // no bleed: the part itself
  const TRect part = Front()->FRect;
  const int w = part.Width() + 100, h = part.Height() + 60;
  // Cover and stretch change only the box and keep all the pixels; crop also cuts the picture down
  // to the part. Leave keeps the size but still moves the box from (13, 17) to (0, 0).
  const struct {
    TLargePictureAnswer Answer;
    TRect Box;
    QSize Picture;
  } cases[] = {
      {lpaCover, CoverArea(TRect{0, 0, w, h}, part), {w, h}},
      {lpaStretch, part, {w, h}},
      {lpaCrop, part, {part.Width(), part.Height()}},
      {lpaLeave, TRect{0, 0, w, h}, {w, h}},
  };
  for (const auto& c : cases) {
    // Zero makes the program ask. It is set again for each answer so that no pass depends on the
    // one before.
    Values().SetValue(QStringLiteral("DefaultLargePictureAction"), 0);
    auto image = TooLarge();
    testsupport::ScopedModalAnswers<QDialog> dialogs({[&c](QDialog& dialog) {
      auto& d = static_cast<TfrmLargePictureAsk&>(dialog);
      EXPECT_EQ(d.Answer(), lpaCover);  // the first item is chosen at start
      d.SetAnswer(c.Answer);
      d.Button1Click();
      return d.result();
    }});
    EXPECT_TRUE(CheckLargePicture(*image, *Front()));
    EXPECT_EQ(image->FBounds, c.Box) << c.Answer;
    EXPECT_EQ(QSize(image->Graphic()->Width(), image->Graphic()->Height()), c.Picture) << c.Answer;
    // An answer given without the "always" choice must not be stored, so the next large picture
    // asks again.
    EXPECT_EQ(Values().GetInt(QStringLiteral("DefaultLargePictureAction")), 0) << c.Answer;
  }
}

TEST_F(LargePictureFixture, TheDefaultCoversThePartWithoutAsking) {
  Values().SetValue(QStringLiteral("PrintDiskLabel"), 1);
  auto image = TooLarge();
  // An empty list of answers: no dialog is expected while this object lives. The action setting is
  // deliberately not written in this test, so its default decides.
  testsupport::ScopedModalAnswers<QDialog> none({});
  EXPECT_TRUE(CheckLargePicture(*image, *Front()));
  EXPECT_EQ(image->FBounds, CoverArea(TRect{0, 0, image->Graphic()->Width(), image->Graphic()->Height()}, Front()->FRect));
}

TEST_F(LargePictureFixture, AlwaysRemembersTheAnswerAndAsksNoMore) {
  Values().SetValue(QStringLiteral("PrintDiskLabel"), 1);
  Values().SetValue(QStringLiteral("DefaultLargePictureAction"), 0);
  {
    auto image = TooLarge();
    testsupport::ScopedModalAnswers<QDialog> dialogs({[](QDialog& dialog) {
      auto& d = static_cast<TfrmLargePictureAsk&>(dialog);
      d.SetAnswer(lpaCrop);
      d.SetAlways(true);
      d.Button1Click();
      return d.result();
    }});
    EXPECT_TRUE(CheckLargePicture(*image, *Front()));
  }
  // The answer's own number is stored in place of the 0 that means asking, and the second picture
  // below is then cropped with no dialog.
  EXPECT_EQ(Values().GetInt(QStringLiteral("DefaultLargePictureAction")), int(lpaCrop));
  auto image = TooLarge();
  testsupport::ScopedModalAnswers<QDialog> none({});
  EXPECT_TRUE(CheckLargePicture(*image, *Front()));
  EXPECT_EQ(image->FBounds, Front()->FRect);
  EXPECT_EQ(image->Graphic()->Width(), Front()->FRect.Width());
}

TEST_F(LargePictureFixture, APictureAsLargeAsThePartIsLeftAlone) {
  const TRect part = Front()->FRect;
  // Exactly as large as the part is the limit case: only a larger picture counts. The box is
  // shifted by 5, which shows that its position does not matter, and the false result goes with an
  // untouched box.
  auto image = pictest::MakeImage(Front(), Picture(part.Width(), part.Height()),
                                  TRect{5, 5, 5 + part.Width(), 5 + part.Height()});
  testsupport::ScopedModalAnswers<QDialog> none({});
  EXPECT_FALSE(CheckLargePicture(*image, *Front()));
  EXPECT_EQ(image->FBounds, (TRect{5, 5, 5 + part.Width(), 5 + part.Height()}));
}

TEST_F(LargePictureFixture, TargetAreaFollowsTheBleedAndTheDiscMargin) {
  auto* disc = dynamic_cast<THoledSide*>(doc.Label().GetSide(siDisc));
  ASSERT_NE(disc, nullptr);
  // With a margin of zero the two disc areas below would be equal and the test would prove
  // nothing.
  ASSERT_GT(disc->FMargin, 0);
  const TRect d = disc->FRect;
  // The second argument means printing without bleed. The disc then shrinks by its margin and
  // otherwise uses its full rectangle, while the front uses its rectangle and otherwise grows by
  // the bleed.
  EXPECT_EQ(LargePictureTargetArea(*disc, true), d.Inflate(-disc->FMargin, -disc->FMargin));
  EXPECT_EQ(LargePictureTargetArea(*disc, false), d);
  TCDSide* front = Front();
  const int bleed = front->BleedPixels(100);
  EXPECT_EQ(LargePictureTargetArea(*front, true), front->FRect);
  EXPECT_EQ(LargePictureTargetArea(*front, false), front->FRect.Inflate(bleed, bleed));
}

TEST(LargePictureAskTest, OnlyOkClosesTheQuestion) {
  TfrmLargePictureAsk d;
  // Keeps the window off the real screen while Qt still reports it as visible, which the checks
  // below depend on.
  d.setAttribute(Qt::WA_DontShowOnScreen);
  d.show();
  d.close();
  EXPECT_TRUE(d.isVisible());
  // The Escape key of a QDialog ends in reject() as well, so this covers the keyboard as well as a
  // direct call.
  d.reject();
  EXPECT_TRUE(d.isVisible());
  d.Button1Click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

}  // namespace

// The "x" between the two size fields sits close between them: the gap between the fields is
// no wider than the sign with a layout spacing on each side.
TEST_F(PicResizeFixture, TheSizeFieldsStandCloseAroundTheTimesSign) {
  auto picture = Picture(1200, 800);
  auto image = pictest::MakeImage(doc.Label().GetSide(siFront), Picture(1, 1), TRect{0, 0, 300, 200});
  TfrmPicResize d(*image, *picture);
  d.show();
  // The layout gives the fields their final positions only when the dialog is shown and its
  // pending events are handled; the geometry read below would be meaningless before that.
  QCoreApplication::processEvents();
  auto* width = FindByName<QSpinBox>(&d, "mbTBXSpinEdit1");
  auto* height = FindByName<QSpinBox>(&d, "mbTBXSpinEdit2");
  QLabel* times = nullptr;
  for (QLabel* l : width->parentWidget()->findChildren<QLabel*>())
    if (l->text() == QLatin1String("x")) times = l;
  ASSERT_NE(times, nullptr);
  const int spacing = width->parentWidget()->layout()->spacing();
  // QRect::right() is the last column inside the rectangle, hence the extra 1: a field ending at
  // column 49 and the next one starting at 60 leave 60 - 49 - 1 = 10 free columns.
  const int gap = height->geometry().left() - width->geometry().right() - 1;
  // QLayout::spacing() can be -1 when no single value applies, so at least 6 is allowed on each
  // side. A sign 7 wide with a spacing of 4 may have a gap of up to 7 + 2 x 6 = 19.
  EXPECT_LE(gap, times->sizeHint().width() + 2 * std::max(spacing, 6)) << "dialog " << d.width() << " wide";
}
