// The image effects dialog: its thumbnail, live preview, the question about an effect that was
// previewed but not applied, OK and Cancel against the caller's picture, and the picture
// object's box and undo step after the dialog.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QStackedWidget>

#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"
#include "tests/workspace/pictures_support.h"
#include "platform/imaging/effects.h"
#include "platform/lang/lang.h"
#include "workspace/pictures/frm_img_transform.h"

using testsupport::FindByName;
using testsupport::ScopedMessageAnswers;

namespace {

// The value is 100 in all three channels, so expected pixels can be worked out by hand: the
// negative is 255 - 100 = 155, that is 0x9B in each channel.
constexpr uint32_t kGrey100 = 0x646464;

std::unique_ptr<imaging::TDibGraphic> GreyPicture(int w = 20, int h = 10) {
  return pictest::MakePicture(w, h, [](int, int) { return kGrey100; });
}

// Red follows x, green follows y and blue their product, so neighbouring pixels differ and a wrong
// kernel or a swapped axis shows up in a comparison. Pixel (1, 2) is 41, 46, 14, that is 0x292E0E.
std::unique_ptr<imaging::TDibGraphic> VariedPicture(int w, int h) {
  return pictest::MakePicture(w, h, [](int x, int y) {
    return uint32_t((((x * 41) % 256) << 16) | (((y * 23) % 256) << 8) | ((x * y * 7) % 256));
  });
}

// Goes through setValue, so the dialog reacts as it does to a moved slider; Qt sends no
// valueChanged when the slider already has that value. The Latin-1 bytes are a temporary that
// lives until the end of the statement, long enough for the lookup.
void SetSlider(TfrmImgTransform& d, int tag, int value) {
  FindByName<QSlider>(&d, QStringLiteral("JvxSlider%1").arg(tag).toLatin1().constData())->setValue(value);
}

// The page's enum value doubles as its index in the combo box, so the two orders must stay the
// same. With a previewed effect pending, this call raises the question whether to apply it, and a
// test must have an answer ready.
void ShowPage(TfrmImgTransform& d, TEffectPage page) { FindByName<QComboBox>(&d, "ComboBox1")->setCurrentIndex(page); }

// Calls the OK handler directly and returns the dialog's result, which is not Accepted when the
// question was cancelled. The cast is unchecked: the dialog passed in must be the effects dialog.
int ClickOk(QDialog& dialog) {
  auto& d = static_cast<TfrmImgTransform&>(dialog);
  d.Button1Click();
  return d.result();
}

TEST(ImgTransformTest, ThumbnailIs150OnTheLongerSideAndNeverVanishes) {
  // The longer side becomes 150, also for pictures that have to be enlarged, and the other side
  // follows in proportion but never drops below 1: for 29990 x 20 it would be 20 x 150 / 29990,
  // about 0.1.
  const struct {
    int W, H, TW, TH;
  } cases[] = {
      {40, 20, 150, 75}, {100, 300, 50, 150}, {150, 150, 150, 150}, {3000, 2000, 150, 100},
      {1, 400, 1, 150},  {400, 1, 150, 1},    {1, 1, 150, 150},     {29990, 20, 150, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(EffectThumbnailSize(c.W, c.H), QSize(c.TW, c.TH)) << c.W << " x " << c.H;
  TfrmImgTransform d;
  d.SetPicture(*GreyPicture(40, 20));
  EXPECT_EQ(QSize(d.Thumbnail().Width(), d.Thumbnail().Height()), QSize(150, 75));
  EXPECT_EQ(QSize(d.Picture().Width(), d.Picture().Height()), QSize(40, 20));
}

TEST(ImgTransformTest, AMovedSliderIsPreviewedOnTheThumbnailOnly) {
  TfrmImgTransform d;
  d.SetPicture(*GreyPicture());
  SetSlider(d, 1, 50);
  EXPECT_EQ(FindByName<QLabel>(&d, "lbJvxSlider1Value")->text(), QStringLiteral("50%"));
  EXPECT_FALSE(d.Applied());
  // 50% of 255 is 127.5, rounded up to 128; 100 + 128 = 228 = 0xE4.
  EXPECT_EQ(d.PreviewPicture().PixelRgb(0, 0), 0xE4E4E4u);  // 100 + 128
  EXPECT_EQ(d.Thumbnail().PixelRgb(0, 0), kGrey100);
  EXPECT_EQ(d.Picture().PixelRgb(0, 0), kGrey100);
  // This slider counts in tenths: 20 is shown as 2.0.
  SetSlider(d, 3, 20);
  EXPECT_EQ(FindByName<QLabel>(&d, "lbJvxSlider3Value")->text(), QStringLiteral("2.0"));
}

// Brightness moved, then OK: the question, and what each answer gives the caller.
TEST(ImgTransformTest, OkWithAPreviewedEffectAsksAndFollowsTheAnswer) {
  // Ok is whether the dialog was accepted, not whether the picture changed: No returns true with
  // the old pixels, because the preview is dropped and the dialog still closes.
  const struct {
    int Answer;
    bool Ok;
    uint32_t Pixel;
  } cases[] = {
      {dialogs::mrYes, true, 0xE4E4E4},
      {dialogs::mrNo, true, kGrey100},
      {dialogs::mrCancel, false, kGrey100},
  };
  for (const auto& c : cases) {
    auto picture = GreyPicture();
    bool stayedOpen = false;
    ScopedMessageAnswers messages({c.Answer});
    {
      testsupport::ScopedModalAnswers<QDialog> dialogs({[&](QDialog& dialog) {
        auto& d = static_cast<TfrmImgTransform&>(dialog);
        SetSlider(d, 1, 50);
        const int r = ClickOk(d);
        // After Cancel the effect must still be pending as well, so that the user can go on from
        // the same state.
        stayedOpen = r != QDialog::Accepted && !d.Applied();
        return r;
      }});
      EXPECT_EQ(EditPictureEffects(*picture), c.Ok) << c.Answer;
    }
    // Read after the dialog has ended, since the caller's picture is what counts here, not the
    // dialog's copy.
    EXPECT_EQ(picture->PixelRgb(3, 3), c.Pixel) << c.Answer;
    EXPECT_EQ(stayedOpen, c.Answer == dialogs::mrCancel);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], QStringLiteral("Current effect is not applied to the original. Do you want to apply it now?"));
    EXPECT_EQ(messages.types[0], dialogs::mtConfirmation);
  }
}

TEST(ImgTransformTest, CancelLeavesTheCallersPictureWhateverWasApplied) {
  auto picture = GreyPicture();
  testsupport::ScopedModalAnswers<QDialog> dialogs({[](QDialog& dialog) {
    auto& d = static_cast<TfrmImgTransform&>(dialog);
    ShowPage(d, epNegative);
    // Apply changes the dialog's own full-size copy; the caller's picture is written only when the
    // dialog is accepted.
    d.Button3Click();
    EXPECT_EQ(d.Picture().PixelRgb(0, 0), 0x9B9B9Bu);
    d.reject();
    return d.result();
  }});
  EXPECT_FALSE(EditPictureEffects(*picture));
  EXPECT_EQ(picture->PixelRgb(0, 0), kGrey100);
}

TEST(ImgTransformTest, ApplyingOnAPageWithNothingChosenRunsItsLastEffect) {
  // What Apply gives the full-size copy, against the effect run here on the same picture.
  const struct {
    const char* Name;
    TEffectPage Page;
    std::function<void(imaging::TDibGraphic&)> Expected;
  } cases[] = {
      {"blur: motion blur", epBlur, [](imaging::TDibGraphic& g) { ConvolveEffect(g, imaging::MotionBlurKernel()); }},
      {"misc: directional more", epMisc,
       [](imaging::TDibGraphic& g) { FilterEffect(g, imaging::TFilter::DirectionalMore); }},
      {"emboss: dark", epEmboss, [](imaging::TDibGraphic& g) { FilterEffect(g, imaging::TFilter::EmbossDark); }},
      {"sharpen: unsharp mask", epSharpen,
       [](imaging::TDibGraphic& g) { FilterEffect(g, imaging::TFilter::UnsharpMask); }},
  };
  for (const auto& c : cases) {
    auto source = VariedPicture(31, 17);
    TfrmImgTransform d;
    d.SetPicture(*source);
    ShowPage(d, c.Page);
    d.Button3Click();
    // A separate copy of the same source, so the effect runs once on each side from identical
    // pixels and the whole images can be compared.
    imaging::TDibGraphic expected(*source);
    c.Expected(expected);
    EXPECT_EQ(d.Picture().Image(), expected.Image()) << c.Name;
    EXPECT_TRUE(d.Applied()) << c.Name;
  }
}

TEST(ImgTransformTest, BlackAndWhiteEndsAsGreys) {
  TfrmImgTransform d;
  d.SetPicture(*VariedPicture(40, 30));
  ShowPage(d, epReduceColors);
  // Choosing the format only previews it, which leaves the effect pending until Apply.
  FindByName<QRadioButton>(&d, "rbFormatBW")->click();
  EXPECT_FALSE(d.Applied());
  d.Button3Click();
  QSet<uint32_t> colours;
  for (int y = 0; y < d.Picture().Height(); ++y)
    for (int x = 0; x < d.Picture().Width(); ++x) colours.insert(d.Picture().PixelRgb(x, y));
  // An empty difference means no colour other than black and white is left; the count of 2 then
  // proves that both occur, so an all-black result would fail.
  EXPECT_TRUE((colours - QSet<uint32_t>{0, 0xFFFFFF}).isEmpty());
  EXPECT_EQ(colours.size(), 2);
}

TEST(ImgTransformTest, SkewShowsHalfItsValueAndShearsByIt) {
  TfrmImgTransform d;
  d.SetPicture(*GreyPicture(40, 20));
  ShowPage(d, epSkew);
  SetSlider(d, 6, -45);
  // Half of -45 is -22.5, and the label drops the fraction towards zero. The shear itself takes
  // the full slider value, as the next check shows on the 150 x 75 thumbnail.
  EXPECT_EQ(FindByName<QLabel>(&d, "lbJvxSlider6Value")->text(), QStringLiteral("-22°"));
  EXPECT_EQ(d.PreviewPicture().Width(), imaging::ShearedWidth(150, 75, -45));
  EXPECT_FALSE(d.Applied());
  // Back at 0 nothing runs: the preview is the thumbnail and the state is left as it was.
  ScopedMessageAnswers messages({dialogs::mrNo});
  // Answering No settles the pending skew first. Otherwise Applied() would still be false from the
  // earlier move and the check after the return to 0 would say nothing.
  ASSERT_TRUE(d.ConfirmPending());
  SetSlider(d, 6, 0);
  EXPECT_TRUE(d.Applied());
  EXPECT_EQ(d.PreviewPicture().Image(), d.Thumbnail().Image());
}

TEST(ImgTransformTest, ChangingThePageWithAPreviewedEffectAsksFirst) {
  TfrmImgTransform d;
  d.SetPicture(*GreyPicture());
  auto* combo = FindByName<QComboBox>(&d, "ComboBox1");
  auto* pages = FindByName<QStackedWidget>(&d, "PageControl1");
  SetSlider(d, 1, 30);
  {
    ScopedMessageAnswers messages({dialogs::mrCancel});
    combo->setCurrentIndex(epNegative);
  }
  // The combo box has already moved when the question comes, so Cancel has to set it back;
  // otherwise it would name one page while another is shown.
  EXPECT_EQ(combo->currentIndex(), epBrightness);
  EXPECT_EQ(pages->currentIndex(), epBrightness);
  EXPECT_FALSE(d.Applied());
  {
    // Yes applies the brightness to the full-size copy before the page changes.
    ScopedMessageAnswers messages({dialogs::mrYes});
    combo->setCurrentIndex(epNegative);
  }
  EXPECT_EQ(pages->currentIndex(), epNegative);
  EXPECT_TRUE(d.Applied());
  EXPECT_EQ(d.Picture().PixelRgb(0, 0), 0xB1B1B1u);  // 100 + 255 x 30 / 100 (76.5 -> 77)
}

TEST(ImgTransformTest, AnEffectTooLargeForTheFullPictureLeavesBothCopiesInStep) {
  TfrmImgTransform d;
  // At slider 90, shown as 45 degrees, a shear widens a picture by about its height: some 20
  // pixels here but about 1 on the thumbnail. So the effect can work on the thumbnail and still
  // fail on the full picture.
  d.SetPicture(*GreyPicture(29990, 20));
  ASSERT_EQ(d.Thumbnail().Height(), 1);
  ShowPage(d, epSkew);
  SetSlider(d, 6, 90);
  ScopedMessageAnswers messages({dialogs::mrOk});
  d.Button3Click();
  ASSERT_EQ(messages.types.size(), 1u);
  EXPECT_EQ(messages.types[0], dialogs::mtError);
  // Both copies must keep their old widths, or later previews would no longer match the picture.
  // The dialog must also be enabled again after the error.
  EXPECT_EQ(d.Picture().Width(), 29990);
  EXPECT_EQ(d.Thumbnail().Width(), 150);
  EXPECT_TRUE(d.isEnabled());
}

// The toolbox's effects on a picture object: the box keeps its scale on each axis, also when a
// rotation turned the picture; one undo step on OK, none on Cancel.
TEST(ImgTransformTest, ThePictureObjectKeepsItsScaleThroughARotation) {
  // The 80 x 20 box shows the 40 x 20 picture at 2 across and 1 down. A quarter turn carries these
  // scales along with the sides: the new width is 20 x 1 = 20, the new height 40 x 2 = 80. A half
  // turn leaves the box as it was.
  const struct {
    int Angle;
    QSize Picture, Box;
  } cases[] = {
      {90, {20, 40}, {20, 80}},
      {-90, {20, 40}, {20, 80}},
      {180, {40, 20}, {80, 20}},
  };
  for (const auto& c : cases) {
    pictest::FakeDoc doc;
    auto image = pictest::MakeImage(doc.Label().GetSide(siFront),
                                    pictest::MakePicture(40, 20, [](int, int) { return 0xFF0000u; }), TRect{5, 7, 85, 27});
    testsupport::ScopedModalAnswers<QDialog> dialogs({[&](QDialog& dialog) {
      auto& d = static_cast<TfrmImgTransform&>(dialog);
      ShowPage(d, epRotate);
      SetSlider(d, 5, c.Angle);
      d.Button3Click();
      return ClickOk(d);
    }});
    ASSERT_TRUE(ExecuteImageEffects(doc, *image)) << c.Angle;
    EXPECT_EQ(QSize(image->Graphic()->Width(), image->Graphic()->Height()), c.Picture) << c.Angle;
    // The box grows or shrinks from its top left corner, which stays in place.
    EXPECT_EQ(image->FBounds.Left, 5);
    EXPECT_EQ(image->FBounds.Top, 7);
    EXPECT_EQ(QSize(image->FBounds.Width(), image->FBounds.Height()), c.Box) << c.Angle;
    EXPECT_EQ(doc.modifiedCalls, 1) << c.Angle;
    EXPECT_EQ(doc.changeNotices, 1) << c.Angle;
  }
}

TEST(ImgTransformTest, CancelOnAPictureObjectChangesNothing) {
  pictest::FakeDoc doc;
  auto image = pictest::MakeImage(doc.Label().GetSide(siFront), GreyPicture(), TRect{0, 0, 40, 20});
  // Kept only to compare addresses: after Cancel the object must still hold the very same graphic,
  // not an equal copy.
  const imaging::TDibGraphic* before = image->Graphic();
  testsupport::ScopedModalAnswers<QDialog> dialogs({[](QDialog& dialog) {
    auto& d = static_cast<TfrmImgTransform&>(dialog);
    ShowPage(d, epNegative);
    d.Button3Click();
    d.reject();
    return d.result();
  }});
  EXPECT_FALSE(ExecuteImageEffects(doc, *image));
  EXPECT_EQ(image->Graphic(), before);
  EXPECT_EQ(image->Graphic()->PixelRgb(0, 0), kGrey100);
  EXPECT_EQ(image->FBounds.Right, 40);
  EXPECT_EQ(doc.modifiedCalls, 0);
}

}  // namespace
