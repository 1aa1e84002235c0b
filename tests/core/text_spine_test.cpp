// The spine texts of the back inlay and the DVD box: both strips, each direction from the
// settings, never selected, fold lines only in the design view.
#include <gtest/gtest.h>

#include "core/document/back_side.h"
#include "core/document/dvd_box.h"
#include "fake_host.h"
#include "text_support.h"

using namespace texttest;

namespace {

// The spine's text, red first letter, at a size that fits a strip.
void PrepareSpine(TCDSpine* spine) {
  spine->SetText(QStringLiteral("SPINE"));
  spine->GetRichEdit().SelectAll();
  spine->GetRichEdit().SetSelSize(12);
  spine->GetRichEdit().SetSelColor(0);
  RedFirstCharacter(spine);
}

// +1 when the text in the area reads bottom to top (first letter lowest), -1 top to bottom,
// 0 when the area holds no text.
int Reading(const QImage& img, const TRect& area) {
  const auto red = CentreOf(img, IsRed, area);
  const auto rest = CentreOf(img, IsInk, area);
  if (!red || !rest) return 0;
  return red->y() > rest->y() ? 1 : -1;
}

}  // namespace

TEST(SpineText, BackInlayDrawsBothStripsEachInItsDirection) {
  const struct {
    int left, right;
  } cases[] = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
  for (const auto& k : cases) {
    FakeHost host;
    host.ints[QStringLiteral("SpineDirLeft")] = k.left;
    host.ints[QStringLiteral("SpineDirRight")] = k.right;
    TCDLabel label;
    TCDSpine* spine = label.FBack->FSpine.get();
    ASSERT_EQ(spine->FBounds, (TRect{0, 0, 24, 444}));
    PrepareSpine(spine);
    spine->FSelected = true;
    const QImage img = RenderPart(label, label.FBack, 100);
    EXPECT_EQ(Reading(img, {0, 0, 24, 444}), k.left ? 1 : -1) << k.left << k.right;
    EXPECT_EQ(Reading(img, {547, 0, 571, 444}), k.right ? 1 : -1) << k.left << k.right;
    // Nothing between the strips; bounds and angle as they were; never selected.
    EXPECT_FALSE(BoxOf(img, NotWhite, {24, 0, 547, 444}));
    EXPECT_EQ(spine->FBounds, (TRect{0, 0, 24, 444}));
    EXPECT_EQ(spine->FAngle, 0);
    EXPECT_FALSE(spine->FSelected);
    EXPECT_EQ(spine->FDirLeft, k.left);
    EXPECT_EQ(spine->FDirRight, k.right);
  }
}

TEST(SpineText, DvdSpineTakesItsOwnDirection) {
  for (int dir : {1, 0}) {
    FakeHost host;
    host.ints[QStringLiteral("SpineDirDVD")] = dir;
    host.ints[QStringLiteral("SpineDirLeft")] = 1 - dir;  // not the DVD's setting
    TCDLabel label;
    TDVDSpine* spine = label.FDVDBox->FSpine.get();
    PrepareSpine(spine);
    const TRect strip = spine->FBounds;
    const QImage img = RenderPart(label, label.FDVDBox, 100);
    EXPECT_EQ(Reading(img, strip), dir ? 1 : -1) << dir;
    EXPECT_EQ(spine->FBounds, strip);
    const auto ink = BoxOf(img, NotWhite);
    ASSERT_TRUE(ink);
    EXPECT_GE(ink->Left, strip.Left);
    EXPECT_LE(ink->Right, strip.Right);
  }
}

TEST(SpineText, FoldLinesShowOnlyInTheDesignView) {
  FakeHost host;
  QImage image(700, 560, QImage::Format_RGB32);
  canvas::Canvas canvas(&image);
  TCDLabel label(&canvas);
  label.SetZoom(100);
  label.SetCurrentSide(siBack);
  PrepareSpine(label.FBack->FSpine.get());
  label.Redraw();
  // The back inlay sits at (20, 20); its strips are 24 wide, the part 571 wide.
  const auto darkInColumn = [](const QImage& img, int x, int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y) n += IsInk(img.pixel(x, y));
    return n;
  };
  EXPECT_GT(darkInColumn(image, 20 + 24 - 1, 30, 120), 20);
  EXPECT_GT(darkInColumn(image, 20 + 571 - 24 + 1, 30, 120), 20);
  // The spine text itself is drawn in the design view too.
  EXPECT_TRUE(BoxOf(image, IsRed, {20, 20, 44, 464}));

  const QImage out = RenderPart(label, label.FBack, 100);
  EXPECT_EQ(darkInColumn(out, 24 - 1, 10, 120), 0);
  EXPECT_EQ(darkInColumn(out, 571 - 24 + 1, 10, 120), 0);

  // The fold-line style "no line".
  label.SetFoldLineStyle(5);
  label.Redraw();
  EXPECT_EQ(darkInColumn(image, 20 + 24 - 1, 30, 120), 0);
}
