// The disc and the business card: masks, painting for the view and for output, background
// bounds and snap lines.
#include <gtest/gtest.h>

#include "core/document/business.h"
#include "core/document/cd_label.h"
#include "core/document/round_side.h"
#include "fake_host.h"

namespace {

constexpr TColor kGreen = 0x00FF00;
constexpr TColor kDesign = 0xE8D4C5;

bool Copies(const QImage& mask, int x, int y) { return mask.constScanLine(y)[x] < 128; }

// A label painted on a picture of its own.
struct View {
  QImage image;
  canvas::Canvas canvas;
  TCDLabel label;
  explicit View(int side, int w = 700, int h = 600)
      : image(w, h, QImage::Format_RGB32), canvas(&image), label(&canvas) {
    label.SetCurrentSide(side);
    label.SetZoom(100);
  }
  TColor At(int x, int y) const { return canvas.Pixel(x, y); }
};

// Records the bounds a background picture is given.
class RecordingPicture : public TCDImage {
 public:
  using TCDImage::TCDImage;
  void Draw(canvas::Canvas&, int) override { drawn = FBounds; }
  TRect drawn;
};

// The run of pixels of one colour along a row, around x.
int RunAround(const View& v, int x, int y, TColor color) {
  if (v.At(x, y) != color) return 0;
  int l = x, r = x;
  while (v.At(l - 1, y) == color) --l;
  while (v.At(r + 1, y) == color) ++r;
  return r - l + 1;
}

}  // namespace

// Default disc at 96 pixels per inch: a 466-pixel square, margin 12, so the disc runs 12..454;
// its 154-pixel hole is 156..310. Positions (1, 1) of every 4 x 4 tile are white in the outside
// pattern, (0, 0) and (2, 2) black.
TEST(KindsMask, DiscProbes) {
  struct Probe {
    const char* what;
    int x, y;
    bool design, printed, printedWithBleed;
  };
  const Probe probes[] = {
      {"ring", 233, 60, true, true, true},
      {"ring left", 30, 233, true, true, true},
      {"hole centre (pattern white)", 233, 233, false, false, true},
      {"hole (pattern black)", 232, 232, true, false, true},
      {"hole near its edge", 161, 233, false, false, true},
      {"margin beside the disc", 5, 233, false, false, true},
      {"corner of the square (pattern white)", 1, 1, false, false, false},
      {"corner of the square (pattern black)", 4, 4, true, false, false},
  };
  for (int mode = 0; mode < 3; ++mode) {
    TCDLabel label;
    label.SetPrinting(mode > 0);
    label.SetPrintOverEdge(mode == 2);
    label.FDisc->BuildMask();
    const QImage& m = label.FDisc->FMask;
    ASSERT_EQ(m.size(), QSize(466, 466));
    for (const Probe& p : probes) {
      const bool expected = mode == 0 ? p.design : mode == 1 ? p.printed : p.printedWithBleed;
      EXPECT_EQ(Copies(m, p.x, p.y), expected) << p.what << " mode " << mode;
    }
  }
}

// Default card: 326 x 254 with margin 12, the card 12..314 by 12..242; the cut disc has the
// card's width (radius 151 around (163, 127)); the 57-pixel hole is 134..191 by 98..155.
TEST(KindsMask, BusinessCardProbes) {
  struct Probe {
    const char* what;
    int shape;
    int x, y;
    bool design, printed, printedWithBleed;
  };
  const Probe probes[] = {
      {"card top middle", 0, 163, 20, true, true, true},
      {"card left middle", 0, 17, 127, true, true, true},
      {"corner cut off the disc", 0, 13, 29, false, false, false},
      {"same point on the rounded card", 1, 13, 29, true, true, true},
      {"rounded corner itself", 1, 13, 13, false, false, true},
      {"hole centre", 0, 161, 125, false, false, true},
      {"hole, rounded card", 1, 161, 125, false, false, true},
      {"margin", 0, 161, 5, false, false, true},
      {"outside even with bleed", 0, 1, 1, false, false, false},
  };
  for (int mode = 0; mode < 3; ++mode) {
    for (const Probe& p : probes) {
      TCDLabel label;
      label.SetPrinting(mode > 0);
      label.SetPrintOverEdge(mode == 2);
      label.FBusinessCard->SetCardShape(p.shape);
      label.FBusinessCard->BuildMask();
      const QImage& m = label.FBusinessCard->FMask;
      ASSERT_EQ(m.size(), QSize(326, 254));
      const bool expected = mode == 0 ? p.design : mode == 1 ? p.printed : p.printedWithBleed;
      EXPECT_EQ(Copies(m, p.x, p.y), expected) << p.what << " mode " << mode;
    }
  }
}

// Printed at the canvas origin: without bleed the disc and its hole have their set sizes; with
// bleed the disc covers its margin and the hole is smaller by twice the margin.
TEST(KindsPaint, PrintedDiscAndCardHoleAndBleed) {
  struct Case {
    int side;
    bool bleed;
    int centreY;
    int hole;   // white run through the centre (a clear-pen fill is one pixel smaller)
    int label;  // extent of the printed surface along the centre row
  };
  const Case cases[] = {
      {siDisc, false, 233, 153, 441},         {siDisc, true, 233, 129, 465},
      {siBusinessCard, false, 127, 56, 301},  {siBusinessCard, true, 127, 32, 325},
  };
  for (const Case& k : cases) {
    View v(k.side);
    TCDSide* side = v.label.GetSide(k.side);
    side->FOrigin = {0, 0};
    side->FBackgroundColor = kGreen;
    v.label.SetPrinting(true);
    v.label.SetPrintOverEdge(k.bleed);
    v.label.Redraw();
    const int cx = side->GetZoomedRect().Width() / 2;
    const int hole = RunAround(v, cx, k.centreY, canvas::clWhite);
    EXPECT_NEAR(hole, k.hole, 1) << k.side << " " << k.bleed;
    int first = -1, last = -1;
    for (int x = 0; x < 700; ++x)
      if (v.At(x, k.centreY) == kGreen) {
        if (first < 0) first = x;
        last = x;
      }
    EXPECT_NEAR(last - first + 1, k.label, 1) << k.side << " " << k.bleed;
  }
}

// The ring is filled however small the disc: the fill follows the shape, not a seed point.
TEST(KindsPaint, DesignViewFillsTheRingOfSmallAndLargeDiscs) {
  struct Case {
    double diameter, hole;
  };
  const Case cases[] = {{4.6, 1.6}, {1.0, 0.6}, {1.3, 0.2}, {2.0, 1.6}};
  for (const Case& k : cases) {
    FakeHost host;
    host.background = kDesign;
    host.bools["GridDots"] = false;
    View v(siDisc, 600, 600);
    v.label.SetSizeValue(svDiscDiameter, k.diameter);
    v.label.SetSizeValue(svDiscHoleDiameter, k.hole);
    v.label.UpdateSideSizes();
    v.label.FDisc->FBackgroundColor = kGreen;
    v.label.Redraw();
    const int side = InchesToPixels(0, k.diameter + 0.25);
    const int c = 20 + side / 2;
    const int discR = InchesToPixels(0, k.diameter) / 2;
    const int holeR = InchesToPixels(0, k.hole) / 2;
    const int mid = (discR + holeR) / 2;
    EXPECT_EQ(v.At(c, c - mid), kGreen) << k.diameter;
    EXPECT_EQ(v.At(c - mid, c), kGreen) << k.diameter;
    EXPECT_EQ(v.At(c + mid, c + 3), kGreen) << k.diameter;
    EXPECT_EQ(v.At(c, c), kDesign) << "hole " << k.diameter;
    int outline = 0;
    for (int y = c - discR - 2; y <= c - discR + 1; ++y) outline += v.At(c, y) == canvas::clBlack;
    EXPECT_GE(outline, 1) << "outline " << k.diameter;
    EXPECT_EQ(v.At(21, 21), kDesign) << "outside " << k.diameter;
    // Nothing outside the disc is flooded.
    int outside = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 600; ++x) {
        const int dx = x - c, dy = y - c;
        if (dx * dx + dy * dy > (discR + 2) * (discR + 2)) outside += v.At(x, y) == kGreen;
      }
    EXPECT_EQ(outside, 0) << k.diameter;
  }
}

TEST(KindsPaint, DesignViewCardShapesAndBleedFrame) {
  for (int shape : {0, 1}) {
    FakeHost host;
    host.background = kDesign;
    host.bools["GridDots"] = false;
    View v(siBusinessCard);
    v.label.FBusinessCard->SetCardShape(shape);
    v.label.FBusinessCard->FBackgroundColor = kGreen;
    v.label.SetPrintOverEdge(true);
    v.label.Redraw();
    // Origin 20: the card's corner region and the hole.
    EXPECT_EQ(v.At(20 + 13, 20 + 29), shape == 0 ? kDesign : kGreen) << shape;
    EXPECT_EQ(v.At(20 + 163, 20 + 40), kGreen) << shape;
    EXPECT_EQ(v.At(20 + 161, 20 + 125), kDesign) << shape;
    // The dotted bleed frame runs around the card, 12 pixels out.
    int grey = 0;
    for (int x = 20 + 100; x < 20 + 220; ++x) grey += v.At(x, 20) == canvas::clGray;
    EXPECT_GT(grey, 20) << shape;
  }
}

TEST(KindsGeometry, BackgroundBoundsAndSnapLines) {
  struct Case {
    int side;
    bool bleed;
    int zoom;
    TRect background;
    std::vector<int> lefts, rights, tops, bottoms;
  };
  const std::vector<Case> cases = {
      {siDisc, false, 100, {12, 12, 454, 454}, {12}, {454}, {12}, {454}},
      {siDisc, true, 100, {0, 0, 466, 466}, {12, 0}, {454, 466}, {12, 0}, {454, 466}},
      {siDisc, false, 200, {12, 12, 454, 454}, {24}, {908}, {24}, {908}},
      {siBusinessCard, false, 100, {12, 12, 314, 242}, {12}, {314}, {12}, {242}},
      {siBusinessCard, true, 150, {0, 0, 326, 254}, {18, 0}, {471, 489}, {18, 0}, {363, 381}},
  };
  for (const Case& k : cases) {
    TCDLabel label;
    label.SetPrintOverEdge(k.bleed);
    label.SetZoomOnly(k.zoom);
    TCDSide* side = label.GetSide(k.side);
    auto* picture = new RecordingPicture(side);
    side->SetBackground(std::unique_ptr<TCDImage>(picture));
    QImage image(10, 10, QImage::Format_RGB32);
    canvas::Canvas c(&image);
    side->DrawBackground(c, k.zoom);
    EXPECT_EQ(picture->drawn, k.background) << k.side << " " << k.bleed;
    std::vector<int> l, r, t, b;
    if (k.side == siDisc)
      label.FDisc->GetSnapLines(l, r, t, b);
    else
      label.FBusinessCard->GetSnapLines(l, r, t, b);
    EXPECT_EQ(l, k.lefts) << k.side << " " << k.bleed << " " << k.zoom;
    EXPECT_EQ(r, k.rights) << k.side << " " << k.bleed << " " << k.zoom;
    EXPECT_EQ(t, k.tops) << k.side << " " << k.bleed << " " << k.zoom;
    EXPECT_EQ(b, k.bottoms) << k.side << " " << k.bleed << " " << k.zoom;
  }
}
