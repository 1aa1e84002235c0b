/*
 * Checks the label model: its default sizes in inches, the pixel rectangles computed from them,
 * and the setters that guard both. Sizes reach the model through SetSizeValue, ApplyPlacedItemSize
 * or ApplyPrintLayout. After SetSizeValue the tests call UpdateSideSizes before reading FRect,
 * while the other two bring the rectangles up to date themselves. A label built without a canvas
 * works as a plain model, and one built on an image is used to check painting.
 */
#include "core/document/cd_label.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>
#include <utility>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/business.h"
#include "core/document/dvd_box.h"
#include "core/document/front_side.h"
#include "core/document/round_side.h"
#include "core/document/sleeve.h"
#include "fake_host.h"
#include "platform/lang/lang.h"

TEST(CDLabel, NewLabelHasDefaultsAndOriginsFollowTheView) {
  TCDLabel label;
  EXPECT_EQ(label.FZoom, 100);
  EXPECT_EQ(label.FCurrentSide, 0);
  EXPECT_FALSE(label.FPrinting);
  EXPECT_DOUBLE_EQ(label.FDVDWidth, 10.433);
  EXPECT_DOUBLE_EQ(label.FCardCornerDiameter, 0.2);
  EXPECT_EQ(label.FGroupFont.Style, canvas::fsBold);
  EXPECT_EQ(label.FItemFont.Style, 0);
  EXPECT_EQ(label.FItemFont.Name, "Arial");
  for (int i = 0; i < kSideCount; ++i) {
    EXPECT_TRUE(label.GetSide(i)->FVisible) << i;
    EXPECT_TRUE(label.GetSide(i)->FDrawList) << i;
    EXPECT_EQ(label.GetSide(i)->FOrigin, (TPoint{0, 0})) << i;
  }
  // Locals are destroyed in reverse order, so the image outlives the canvas and the canvas
  // outlives the label that uses it.
  QImage image(100, 100, QImage::Format_RGB32);
  canvas::Canvas c(&image);
  TCDLabel viewed(&c);
  for (int i = 0; i < kSideCount; ++i) EXPECT_EQ(viewed.GetSide(i)->FOrigin, (TPoint{20, 20})) << i;
}

TEST(CDLabel, SidesByIndex) {
  TCDLabel label;
  EXPECT_EQ(label.GetSide(siFront), label.FFront);
  EXPECT_EQ(label.GetSide(siSleeve), label.FSleeve);
  EXPECT_EQ(label.GetSide(8), nullptr);
  EXPECT_EQ(label.GetSide(-1), nullptr);
  for (int i = 0; i < kSideCount; ++i) EXPECT_EQ(label.IndexOfSide(label.GetSide(i)), i);
  TCDLabel other;
  // A side of another label and a null pointer both give siDisc, so the result can't tell a caller
  // that the side was not found. GetSide, in contrast, answers a bad index with null.
  EXPECT_EQ(label.IndexOfSide(other.FFront), siDisc);
  EXPECT_EQ(label.IndexOfSide(nullptr), siDisc);
}

TEST(CDLabel, CaptionsFollowTheLanguage) {
  TCDLabel label;
  EXPECT_EQ(label.FSideCaptions[siDisc], "Disk");
  EXPECT_EQ(label.FSideCaptions[siBusinessCard], "Business Card");
  EXPECT_EQ(label.FBooklet->GetCaption(), "Booklet (Page 1)");
  ASSERT_TRUE(lang::SetCurrentLanguage(lang::kSerbian));
  // Captions are stored in the label, so a change of language shows only after this call.
  label.UpdateSideCaptions();
  EXPECT_EQ(label.FSideCaptions[siSleeve], "Omot");
  EXPECT_EQ(label.FBooklet->GetCaption(), QString::fromUtf8("Knjižica (Strana 1)"));
  // The language is shared beyond this label, and the captions expected at the start of the test
  // are English.
  lang::SetCurrentLanguage(lang::kEnglish);
  label.UpdateSideCaptions();
  EXPECT_EQ(label.FFront->GetCaption(), "Front");
}

TEST(CDLabel, SideRectanglesAtNinetySixPixelsPerInch) {
  TCDLabel label;
  label.UpdateSideSizes();
  struct Case {
    int side;
    int width, height;
  };
  // Each size is inches times 96, rounded: the front's 4.7 gives 451.2, so 451. Disc and business
  // card add a margin of 12 on both sides: 4.6 inches make 442 pixels, and 466 with the margins.
  // The sleeve is twice as wide as its rounded width of 472.
  const Case cases[] = {
      {siFront, 456, 451},   {siInside, 456, 451}, {siBack, 571, 444},
      {siDisc, 466, 466},    {siDVDBox, 1002, 692}, {siBooklet, 456, 451},
      {siBusinessCard, 326, 254}, {siSleeve, 944, 472},
  };
  for (const Case& k : cases) {
    const TRect r = label.GetSide(k.side)->FRect;
    EXPECT_EQ(r, (TRect{0, 0, k.width, k.height})) << k.side;
  }
  EXPECT_EQ(label.FDisc->FMargin, 12);
  EXPECT_EQ(label.FBusinessCard->FMargin, 12);
  EXPECT_EQ(label.FBack->FSpine->FBounds, (TRect{0, 0, 24, 444}));
  // The DVD spine is centred: (1002 - 30) div 2.
  EXPECT_EQ(label.FDVDBox->FSpine->FBounds, (TRect{486, 0, 516, 692}));
  // The hole of the disc at zoom 100.
  EXPECT_EQ(InchesToPixels(0, label.FDiscHoleDiameter), 154);
}

TEST(CDLabel, SleeveWidthIsDoubledAfterRounding) {
  TCDLabel label;
  // Doubling before rounding would give 21, and rounding the half upward would give 22.
  // GetWidthInches reports the single width, 10 pixels, not the doubled rectangle.
  label.SetSizeValue(svSleeveWidth, 1.0 / 96 * 10.5);  // 10.5 px rounds to 10, doubled 20
  label.UpdateSideSizes();
  EXPECT_EQ(label.FSleeve->FRect.Width(), 20);
  EXPECT_DOUBLE_EQ(label.FSleeve->GetWidthInches(), 10.0 / 96);
}

TEST(CDLabel, PlacedItemSizeByKind) {
  struct Case {
    TPlacedSize item;
    TLabelSize width;
    TLabelSize height;
    double w, h;
  };
  // The last field of an item is its unit: 0 for inches, 1 for centimetres (12.065 / 2.54 = 4.75),
  // 2 for millimetres (152.4 / 25.4 = 6). Kinds 1 and 2 both set the front size. For kind 4 the
  // height carries the hole's diameter. For kind 8 the height covers more than one sleeve height:
  // (10.64 - 0.8) / 2 = 4.92.
  const Case cases[] = {
      {{1, 4.5, 4.4, 0}, svFrontWidth, svFrontHeight, 4.5, 4.4},
      {{2, 4.6, 4.3, 0}, svFrontWidth, svFrontHeight, 4.6, 4.3},
      {{3, 6.0, 4.5, 0}, svBackWidth, svBackHeight, 6.0, 4.5},
      {{4, 4.72, 0.59, 0}, svDiscDiameter, svDiscHoleDiameter, 4.72, 0.59},
      {{5, 10.5, 7.1, 0}, svDVDWidth, svDVDHeight, 10.5, 7.1},
      {{6, 4.8, 4.75, 0}, svBookletWidth, svBookletHeight, 4.8, 4.75},
      {{7, 3.3, 2.2, 0}, svCardWidth, svCardHeight, 3.3, 2.2},
      {{8, 4.92, 10.64, 0}, svSleeveWidth, svSleeveHeight, 4.92, 4.92},
      {{1, 12.065, 11.43, 1}, svFrontWidth, svFrontHeight, 4.75, 4.5},
      {{3, 152.4, 114.3, 2}, svBackWidth, svBackHeight, 6.0, 4.5},
  };
  for (const Case& k : cases) {
    TCDLabel label;
    EXPECT_TRUE(label.ApplyPlacedItemSize(k.item)) << k.item.Kind;
    EXPECT_NEAR(label.SizeValue(k.width), k.w, 1e-9) << k.item.Kind;
    EXPECT_NEAR(label.SizeValue(k.height), k.h, 1e-9) << k.item.Kind;
  }
  // The rectangles follow at once.
  TCDLabel label;
  // 3.3 inches are 316.8 pixels, rounded to 317, and 24 is the margin of 12 on both sides.
  label.ApplyPlacedItemSize({7, 3.3, 2.2, 0});
  EXPECT_EQ(label.FBusinessCard->FRect, (TRect{0, 0, 317 + 24, 211 + 24}));
}

TEST(CDLabel, PlacedSizesThatMakeNoLabelAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Besides zero, negative, infinite, NaN and oversized values, this covers sizes that fail only
  // for their kind: a sleeve height of 0.8 or less leaves nothing after the deduction, and a
  // disc's hole must be smaller than the disc. Kinds 0 and 9 don't exist.
  const TPlacedSize refused[] = {
      {1, 0.0, 4.0, 0},   {1, 4.0, 0.0, 0},  {1, -4.0, 4.0, 0}, {1, 4.0, -0.1, 0},
      {1, inf, 4.0, 0},   {1, 4.0, nan, 0},  {1, 100.5, 4.0, 0}, {3, 4.0, 3000.0, 1},
      {8, 4.92, 0.8, 0},  {8, 4.92, 0.5, 0}, {4, 4.6, 4.6, 0},  {4, 1.0, 2.0, 0},
      {9, 4.0, 4.0, 0},   {0, 4.0, 4.0, 0},
  };
  for (const TPlacedSize& item : refused) {
    TCDLabel label;
    label.FFront->FMask = QImage();  // shows whether masks were rebuilt
    EXPECT_FALSE(label.ApplyPlacedItemSize(item)) << item.Kind << " " << item.Width << " " << item.Height;
    // Refusal is all or nothing: in several rows one dimension is valid, yet it must not be stored
    // either.
    EXPECT_DOUBLE_EQ(label.FFrontWidth, 4.75);
    EXPECT_DOUBLE_EQ(label.FFrontHeight, 4.7);
    EXPECT_DOUBLE_EQ(label.FSleeveHeight, 4.92);
    EXPECT_DOUBLE_EQ(label.FDiscDiameter, 4.6);
    EXPECT_DOUBLE_EQ(label.FBackHeight, 4.625);
    EXPECT_TRUE(label.FFront->FMask.isNull()) << "nothing is recomputed";
  }
}

TEST(CDLabel, PrintLayoutStoresValidSizesAndShowsItsKinds) {
  TCDLabel label;
  // With every side hidden first, a side found visible afterwards was shown by the layout.
  for (int i = 0; i < kSideCount; ++i) label.GetSide(i)->SetVisible(false);
  label.ApplyPrintLayout({{1, 4.5, 4.5, 0}, {8, 4.92, 10.64, 0}, {4, 0, 0, 0}, {3, -1, 4, 0},
                          {12, 1, 1, 0}});
  EXPECT_DOUBLE_EQ(label.FFrontWidth, 4.5);
  EXPECT_NEAR(label.FSleeveHeight, 4.92, 1e-12);
  EXPECT_DOUBLE_EQ(label.FBackWidth, 5.95);
  EXPECT_DOUBLE_EQ(label.FDiscDiameter, 4.6);
  // Showing a side doesn't depend on its size being accepted: disc and back appear although their
  // sizes were refused and kept their old values. Kind 12 matches no side and is passed over.
  const bool visible[kSideCount] = {true, false, true, true, false, false, false, true};
  for (int i = 0; i < kSideCount; ++i) EXPECT_EQ(label.GetSide(i)->FVisible, visible[i]) << i;
  EXPECT_EQ(label.FFront->FRect.Width(), 432);
}

// Code outside the model reads the design's fields by name but can write them only through
// the setters.
template <class T>
constexpr bool kWritable = std::is_assignable_v<T, std::remove_cvref_t<T>>;
// The double parentheses matter: they make decltype yield a reference that carries the constness
// of the access. With single ones an int field would give plain int, which is never assignable,
// and the check would pass for any such field.
static_assert(!kWritable<decltype((std::declval<TCDLabel&>().FCurrentSide))>);
static_assert(!kWritable<decltype((std::declval<TCDLabel&>().FFrontWidth))>);
static_assert(!kWritable<decltype((std::declval<TCDLabel&>().FSleeveHeight))>);
static_assert(!kWritable<decltype((std::declval<TCDLabel&>().FFileName))>);
static_assert(!kWritable<decltype((std::declval<TCDLabel&>().FZoom))>);
static_assert(!kWritable<decltype((std::declval<TCDLabel&>().FCanvas))>);
static_assert(!kWritable<decltype((std::declval<TCDLabel&>().FViewOffset))>);
static_assert(!kWritable<decltype((std::declval<TCDLabel&>().FOnChange))>);
static_assert(!kWritable<decltype((std::declval<TCDLabel&>().FPrinting))>);
static_assert(!kWritable<decltype((std::declval<TCDLabel&>().FOutputOffset))>);
static_assert(!kWritable<decltype((std::declval<TCDLabel&>().FOutputInBands))>);
static_assert(!kWritable<decltype((std::declval<TCDLabel&>().FColumnSeparators))>);
static_assert(!kWritable<decltype((std::declval<TCDSide&>().FVisible))>);
static_assert(!kWritable<decltype((std::declval<TCDSide&>().FDrawList))>);
static_assert(!kWritable<decltype((std::declval<TCDSide&>().FBackgroundSkipsSpines))>);
static_assert(kWritable<decltype((std::declval<TCDSide&>().FBackgroundColor))>,
              "the check itself sees a writable field");

TEST(CDLabel, CurrentSideOutOfRangeIsRefusedAndALabelWithoutViewDoesNotPaint) {
  TCDLabel label;
  label.SetCurrentSide(siBack);
  // A refused index leaves the side chosen before, here the back, instead of falling back to a
  // default.
  for (int refused : {-1, 8, 9, 200}) {
    label.SetCurrentSide(refused);
    EXPECT_EQ(label.CurrentSide(), label.FBack) << refused;
  }
  label.Redraw();  // no canvas: nothing happens
  label.FFront->SetBackgroundColor(0x00FF00);  // ends in a redraw
  EXPECT_EQ(label.FFront->FBackgroundColor, 0x00FF00u);

  QImage image(600, 600, QImage::Format_RGB32);
  canvas::Canvas c(&image);
  TCDLabel viewed(&c);
  viewed.SetCurrentSide(siDisc);
  viewed.SetZoom(100);
  viewed.Redraw();
  // The disc's ring lies inside its 466-pixel square at (20, 20); the square's corner and the
  // hole show the design background.
  EXPECT_EQ(c.Pixel(20 + 12 + 20, 20 + 233), canvas::clWhite);
  EXPECT_EQ(c.Pixel(25, 25), 0xE8D4C5u);
  EXPECT_EQ(c.Pixel(20 + 233, 20 + 233), 0xE8D4C5u);
}

TEST(CDLabel, ZoomStaysPositiveAndBounded) {
  TCDLabel label;
  // Unlike the current side, a zoom out of range is not refused but moved to the nearer limit.
  const std::pair<int, int> cases[] = {{0, kMinZoom}, {-50, kMinZoom}, {250, 250},
                                        {1000000, kMaxZoom}};
  for (const auto& [in, out] : cases) {
    label.SetZoom(in);
    EXPECT_EQ(label.FZoom, out) << in;
  }
}
