/*
 * Checks how one side of a label computes sizes, builds its mask, paints itself and renders to a
 * picture. Most painting tests share one path: a View ties an image, a canvas and a label
 * together, the test writes the side's fields directly, calls BuildMask or Redraw, and then reads
 * single pixels back from the image. Settings such as the design background and the grid come from
 * a FakeHost and must be in place before Redraw. The expected numbers assume the front at zoom
 * 100: 456 x 451 pixels with its origin at (20, 20), so it covers x 20..475 and y 20..470.
 */
#include "core/document/cd_side.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "fake_host.h"
#include "platform/canvas/mask.h"

namespace {

// A TColor keeps red in its lowest byte, the reverse of Qt's QRgb, so pixels read from a QImage go
// through canvas::FromQRgb before they are compared with these.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kGreen = 0x00FF00;

// An object that paints its canvas rectangle in one colour through the side's mask.
class SolidObject : public TCDObject {
 public:
  SolidObject(TCDSide* side, TRect bounds, TColor color) : TCDObject(side), color_(color) {
    FBounds = bounds;
  }
  void Draw(canvas::Canvas& canvas, int) override {
    const TRect r = GetCanvasRect();
    QImage pic(r.Width(), r.Height(), QImage::Format_RGB32);
    pic.fill(canvas::ToQColor(color_));
    // The mask is sampled at the same (r.Left, r.Top) the picture is copied to, because mask
    // pixels correspond to canvas positions and not to positions within the object.
    canvas::MaskedCopy(*canvas.Target(), r.Left, r.Top, r.Width(), r.Height(), pic, 0, 0,
                       FSide->FMask, r.Left, r.Top);
  }

 private:
  TColor color_;
};

// Throws in the middle of a rendering, so that a test can see what is left behind when drawing
// unwinds.
class ThrowingObject : public TCDObject {
 public:
  using TCDObject::TCDObject;
  void Draw(canvas::Canvas&, int) override { throw std::runtime_error("drawing failed"); }
};

// Black (below 128) lets the source through and white keeps the canvas. The column is not
// bounds-checked, so callers must stay inside the mask.
bool MaskCopies(const QImage& mask, int x, int y) { return mask.constScanLine(y)[x] < 128; }

// Member order matters: the canvas is built on the image's address and the label on the canvas's,
// so each must be declared after the one it points to.
struct View {
  QImage image;
  canvas::Canvas canvas;
  TCDLabel label;
  explicit View(int width = 700, int height = 600)
      : image(width, height, QImage::Format_RGB32), canvas(&image), label(&canvas) {
    label.SetZoom(100);
  }
  TColor At(int x, int y) { return canvas.Pixel(x, y); }
};

}  // namespace

TEST(Side, BleedPixelsByKindAndZoom) {
  TCDLabel label;
  struct Case {
    int side;
    double zoom;
    int bleed;
  };
  // The base is 12 pixels at zoom 100, scaled with the zoom: 12 x 625 / 100 = 75, and 12 x 104 /
  // 100 = 12.48 gives 12. The booklet and the sleeve have no bleed even while printing over the
  // edge is on.
  const Case cases[] = {
      {siFront, 100, 12}, {siFront, 200, 24}, {siFront, 50, 6}, {siDisc, 625, 75},
      {siBack, 104, 12},  {siBusinessCard, 100, 12}, {siBooklet, 100, 0}, {siSleeve, 300, 0},
  };
  label.SetPrintOverEdge(true);
  for (const Case& k : cases) {
    EXPECT_EQ(label.GetSide(k.side)->BleedPixels(k.zoom), k.bleed) << k.side << " " << k.zoom;
    EXPECT_EQ(label.GetSide(k.side)->HasBleed(), k.bleed > 0) << k.side;
  }
  label.SetPrintOverEdge(false);
  for (const Case& k : cases) EXPECT_EQ(label.GetSide(k.side)->BleedPixels(k.zoom), 0);
}

TEST(Side, ColourHelpers) {
  struct Case {
    TColor color;
    double factor;
    TColor darkened;
    TColor dot;
  };
  // Each channel is multiplied by the factor: 0xE8 = 232 x 0.6 = 139.2 gives 139 = 0x8B. The dot
  // is black when 2 x red + 5 x green + blue reaches 1024, otherwise white.
  const Case cases[] = {
      {0x000000, 0.6, 0x303030, canvas::clWhite},  // black is lifted, not kept
      {0xFFFFFF, 0.6, 0x999999, canvas::clBlack},
      {0xE8D4C5, 0.6, 0x8B7F76, canvas::clBlack},  // each channel rounded half to even
      {0x800000, 0.75, 0x600000, canvas::clWhite}, // dark blue
      {0x0A0A0A, 0.25, 0x020202, canvas::clWhite}, // 2.5 rounds to 2
      {0x00FFFF, 0.5, 0x008080, canvas::clBlack},  // yellow: 2*255 + 5*255 >= 1024
      {0x000080, 1.0, 0x000080, canvas::clWhite},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(DarkenColor(k.color, k.factor), k.darkened) << std::hex << k.color;
    EXPECT_EQ(GridDotColor(k.color), k.dot) << std::hex << k.color;
  }
  // The weight threshold itself: 2 * 0 + 5 * 204 + 4 = 1024.
  EXPECT_EQ(GridDotColor(canvas::MakeColor(0, 204, 4)), canvas::clBlack);
  EXPECT_EQ(GridDotColor(canvas::MakeColor(0, 204, 3)), canvas::clWhite);
  // Three percent of the zoom, cut and not rounded: 7.5 gives 7 and 0.99 gives 0.
  EXPECT_EQ(ShadowOffset(100), 3);
  EXPECT_EQ(ShadowOffset(250), 7);
  EXPECT_EQ(ShadowOffset(33), 0);
}

TEST(Side, GridStepAndSnapNeverDivideByZero) {
  struct Step {
    int size, zoom, step;
  };
  // The step is size x zoom / 100, cut to a whole number, so 1 at zoom 99 becomes 0. Zero means no
  // grid, and a negative size also gives 0, not a negative step.
  const Step steps[] = {{20, 100, 20}, {20, 50, 10}, {1, 99, 0}, {0, 100, 0},
                        {-5, 100, 0},  {20, 0, 0},   {3, 250, 7}};
  for (const Step& k : steps) EXPECT_EQ(TCDSide::GridStep(k.size, k.zoom), k.step) << k.size << " " << k.zoom;
  struct Snap {
    int edge, step, offset;
  };
  // The offset moves an edge to the nearest multiple of the step: 47 goes to 40, hence -7. A tie
  // goes to the even multiple: 50 / 20 = 2.5 picks 2 x 20 = 40, while 70 / 20 = 3.5 picks 4 x 20 =
  // 80. A step of zero or less moves nothing.
  const Snap snaps[] = {{47, 20, -7}, {50, 20, -10}, {51, 20, 9}, {70, 20, 10}, {-47, 20, 7},
                        {47, 0, 0},   {47, -3, 0}};
  for (const Snap& k : snaps)
    EXPECT_EQ(TCDSide::GridSnapOffset(k.edge, k.step), k.offset) << k.edge << " " << k.step;
}

// The extent is the far right and bottom that the side needs, origin included, and never less than
// the part itself.
TEST(Side, ExtentCoversObjectsAndTheirOwnShadows) {
  TCDLabel label;
  TCDSide* side = label.FFront;
  side->FOrigin = {20, 20};
  int right = 0, bottom = 0;
  side->GetExtent(right, bottom);
  EXPECT_EQ(right, 20 + 456);
  EXPECT_EQ(bottom, 20 + 451);

  auto* a = new TCDObject(side);
  a->FBounds = {400, 400, 500, 460};
  a->FShadow.Active = true;  // offsets 5, 5
  side->FObjects->Add(a);
  // This small object has the largest shadow. Its own reach is just 30 + 8 + 1, so adding the
  // largest shadow to the largest edge would give 509 instead of 506.
  auto* b = new TCDObject(side);
  b->FBounds = {10, 10, 30, 30};
  b->FShadow = {true, 8, 8, 50};
  side->FObjects->Add(b);
  auto* c = new TCDObject(side);
  c->FBounds = {100, 100, 499, 465};
  c->FShadow = {true, -20, -20, 50};  // a negative offset adds nothing
  side->FObjects->Add(c);
  side->GetExtent(right, bottom);
  // A shadow adds its zoomed offset plus one pixel: 5 + 1 here, and 10 + 1 at zoom 200 below.
  EXPECT_EQ(right, 20 + 500 + 6);
  EXPECT_EQ(bottom, 20 + 460 + 6);  // each shadow counts once, from its own object

  label.SetZoomOnly(200);
  side->GetExtent(right, bottom);
  EXPECT_EQ(right, 40 + 1000 + 11);

  // Values that no picture could hold stay within the cap.
  a->FBounds = {0, 0, 2'000'000'000, 2'000'000'000};
  // The zoom is still 200, so doubling these values already exceeds a 32-bit int. The result must
  // be the cap and not a wrapped, possibly negative number.
  a->FShadow = {true, 2'000'000'000, 2'000'000'000, 50};
  side->GetExtent(right, bottom);
  EXPECT_EQ(right, kMaxCanvasSide);
  EXPECT_EQ(bottom, kMaxCanvasSide);
}

// The mask follows the canvas and not the extent, so an object with absurd bounds cannot make it
// allocate a huge picture.
TEST(Side, MaskIsNoLargerThanTheCanvasWhateverTheObjectsAsk) {
  View v;
  TCDSide* side = v.label.FFront;
  auto* huge = new TCDObject(side);
  huge->FBounds = {0, 0, 2'000'000'000, 2'000'000'000};
  huge->FShadow = {true, 2'000'000'000, 2'000'000'000, 50};
  side->FObjects->Add(huge);
  side->BuildMask();
  EXPECT_EQ(side->FMask.size(), v.image.size());
}

TEST(Side, DesignViewMaskShowsThePatternOutsideAndTheLabelInBlack) {
  View v;
  TCDSide* side = v.label.FFront;
  side->BuildMask();
  const QImage& m = side->FMask;
  EXPECT_EQ(m.size(), v.image.size());
  struct Probe {
    int x, y;
    bool copies;
  };
  // Outside the label the pattern repeats in 4 x 4 tiles counted from the canvas origin, and
  // copies at (0, 0) and (2, 2) of a tile. So (19, 19), which is (3, 3) in its tile, keeps the
  // canvas. The pairs around 475/476 and 470/471 pin the last label pixel and the first one
  // outside.
  const Probe probes[] = {
      {0, 0, true},   {2, 2, true},     {1, 1, false},  {2, 0, false},  {4, 4, true},
      {6, 6, true},   {19, 19, false},  {20, 20, true}, {475, 470, true}, {476, 470, false},
      {300, 471, false}, {300, 472, true},  // (300, 472): pattern row 0 of a tile, column 0
      {600, 500, true}, {601, 500, false},
  };
  for (const Probe& p : probes) EXPECT_EQ(MaskCopies(m, p.x, p.y), p.copies) << p.x << "," << p.y;
}

TEST(Side, OutputMaskIsWhiteOutsideAndGrowsByTheBleed) {
  struct Case {
    bool bleed;
    int side;
    int grow;  // how far the label area reaches beyond the zoomed rectangle
  };
  // The growth is two bleeds, one for each opposite edge: 2 x 12 = 24 for the front. Parts without
  // a bleed keep the canvas's size even when the setting is on.
  const Case cases[] = {{false, siFront, 0}, {true, siFront, 24}, {true, siSleeve, 0},
                        {true, siBooklet, 0}};
  for (const Case& k : cases) {
    // The canvas must be wider than the widest part plus its bleed, or the probes at r.Right +
    // grow would run past the end of a mask row.
    View v(1100, 600);
    v.label.SetPrinting(true);
    v.label.SetPrintOverEdge(k.bleed);
    TCDSide* side = v.label.GetSide(k.side);
    // Built after both settings, since the output mask differs from the design one and depends on
    // the bleed.
    side->BuildMask();
    const QImage& m = side->FMask;
    const TRect r = side->GetZoomedRect();
    EXPECT_EQ(m.width(), 1100 + k.grow) << k.side;
    EXPECT_TRUE(MaskCopies(m, 0, 0));
    EXPECT_TRUE(MaskCopies(m, r.Right + k.grow - 1, r.Bottom + k.grow - 1)) << k.side;
    EXPECT_FALSE(MaskCopies(m, r.Right + k.grow, 10)) << k.side;
    EXPECT_FALSE(MaskCopies(m, 10, r.Bottom + k.grow)) << k.side;
    // No pattern: every pixel outside is white.
    int outsideCopies = 0;
    for (int y = 0; y < m.height(); ++y)
      for (int x = r.Right + k.grow; x < m.width(); ++x) outsideCopies += MaskCopies(m, x, y);
    EXPECT_EQ(outsideCopies, 0) << k.side;
  }
}

TEST(Side, PaintInTheDesignViewHasShadowFrameAndCaption) {
  View v;
  FakeHost host;
  // Painting asks the host for this colour, and the part's shadow is derived from it with
  // DarkenColor.
  host.background = 0xE8D4C5;
  TCDSide* side = v.label.FFront;
  side->FBackgroundColor = kGreen;
  v.label.Redraw();
  const TColor shadow = DarkenColor(0xE8D4C5, 0.6);
  EXPECT_EQ(v.At(5, 5), 0xE8D4C5u);          // the design background
  EXPECT_EQ(v.At(19, 200), canvas::clBlack);  // frame one pixel outside the label
  EXPECT_EQ(v.At(476, 200), canvas::clBlack);
  EXPECT_EQ(v.At(20, 200), kGreen);
  EXPECT_EQ(v.At(475, 21), kGreen);
  // The frame covers column 476, so the shadow shows just beyond it: the label's last column 475
  // moved by 3 is 478, and 480 is plain background again.
  EXPECT_EQ(v.At(478, 200), shadow);  // shadow offset 3 at zoom 100
  EXPECT_EQ(v.At(200, 473), shadow);
  EXPECT_EQ(v.At(480, 200), 0xE8D4C5u);
  // The caption lies under the part, centred, in black over its darker copy.
  int black = 0;
  for (int y = 480; y < 520; ++y)
    for (int x = 150; x < 350; ++x) black += v.At(x, y) == canvas::clBlack;
  // Glyph shapes vary with the installed fonts, so a minimum count of black pixels is checked
  // instead of exact positions.
  EXPECT_GT(black, 20);
}

TEST(Side, BleedFrameIsADottedGreyOutlineInTheDesignViewOnly) {
  for (bool printing : {false, true}) {
    View v;
    v.label.SetPrintOverEdge(true);
    v.label.SetPrinting(printing);
    v.label.Redraw();
    // The front at (20, 20) with 12 pixels of bleed: the frame runs along x = 8 and x = 487.
    int grey = 0;
    for (int y = 20; y < 470; ++y) grey += (v.At(8, y) == canvas::clGray) + (v.At(487, y) == canvas::clGray);
    if (printing) {
      EXPECT_EQ(grey, 0);
    } else {
      // Two columns of 450 rows could give 900 grey pixels if the line were solid. The wide bounds
      // accept different dot patterns but reject both a missing and a solid line.
      EXPECT_GT(grey, 300);
      EXPECT_LT(grey, 800);  // dotted, not solid
    }
  }
}

TEST(Side, PaintForOutputHasNoFrameAndReachesIntoTheBleed) {
  for (bool bleed : {false, true}) {
    View v;
    v.label.SetPrinting(true);
    v.label.SetPrintOverEdge(bleed);
    TCDSide* side = v.label.FFront;
    side->FBackgroundColor = kGreen;
    v.label.Redraw();
    EXPECT_EQ(v.At(20, 20), kGreen);
    EXPECT_EQ(v.At(475, 470), kGreen);
    // Column 476 is where the design view has its black frame. White here without bleed shows that
    // output leaves the frame out. With bleed the fill runs through 475 + 12 = 487 and stops
    // before 488.
    EXPECT_EQ(v.At(476, 200), bleed ? kGreen : canvas::clWhite) << bleed;
    EXPECT_EQ(v.At(487, 200), bleed ? kGreen : canvas::clWhite) << bleed;
    EXPECT_EQ(v.At(488, 200), canvas::clWhite) << bleed;
    EXPECT_EQ(v.At(200, 482), bleed ? kGreen : canvas::clWhite) << bleed;
    EXPECT_EQ(v.At(8, 8), bleed ? kGreen : canvas::clWhite) << bleed;  // 8..19 is bleed
    EXPECT_EQ(v.At(5, 200), canvas::clWhite);
  }
}

TEST(Side, ObjectsShowFaintlyOutsideTheLabelOnlyInTheDesignView) {
  for (bool printing : {false, true}) {
    View v;
    TCDSide* side = v.label.FFront;
    // Output draws the part at the canvas origin.
    if (printing) side->FOrigin = {0, 0};
    // The object straddles the right edge at 456: 36 columns lie on the label and 44 outside it.
    side->FObjects->Add(new SolidObject(side, {420, 100, 500, 140}, kRed));
    v.label.SetPrinting(printing);
    // The mask has to match the origin and the printing mode, so it is built after both are set.
    side->BuildMask();
    v.label.Redraw();
    const TPoint o = side->FOrigin;
    int redOutside = 0;
    for (int y = o.Y + 100; y < o.Y + 140; ++y)
      for (int x = o.X + 456; x < o.X + 500; ++x) redOutside += v.At(x, y) == kRed;
    EXPECT_EQ(v.At(o.X + 430, o.Y + 120), kRed);
    // Design view: two pixels of every 4 x 4 tile over 44 x 40 pixels.
    EXPECT_EQ(redOutside, printing ? 0 : 220) << printing;
  }
}

TEST(Side, GridDotsFollowTheSettingsAndNeverRunWithoutAStep) {
  struct Case {
    bool dots;
    int gridSize;
    int zoom;
    int expectedDots;  // along the first grid row inside the front
  };
  // Dots start one step inside the edge: 20, 40 and so on up to 440 make 22 within 456 pixels, and
  // a step of 40 makes 11. Size 1 at zoom 50 gives step 0 and therefore no dots.
  const Case cases[] = {{true, 20, 100, 22}, {false, 20, 100, 0}, {true, 0, 100, 0},
                        {true, 1, 50, 0},    {true, 40, 100, 11}};
  for (const Case& k : cases) {
    FakeHost host;
    host.bools["GridDots"] = k.dots;
    host.ints["GridSize"] = k.gridSize;
    View v;
    v.label.SetZoom(k.zoom);
    v.label.Redraw();
    const TPoint o = v.label.FFront->GetZoomedOrigin();
    const int step = TCDSide::GridStep(k.gridSize, k.zoom);
    int dots = 0;
    // Without a step there is no grid row, so an ordinary row inside the part is scanned to show
    // that it stays empty.
    const int y = o.Y + (step > 0 ? step : 20);
    // GetZoomedRect starts at 0, so its Right is the width. The scan stays within the part and
    // does not count the black frame just outside it.
    for (int x = o.X; x < o.X + v.label.FFront->GetZoomedRect().Right; ++x)
      dots += v.At(x, y) == canvas::clBlack;
    EXPECT_EQ(dots, k.expectedDots) << k.gridSize << " " << k.zoom;
  }
}

TEST(RenderSide, PicturesHaveThePartsOutputSize) {
  TCDLabel label;
  struct Case {
    int side, zoom, width, height;
  };
  // The booklet is two pages wide, 2 x 456 = 912, and the sleeve's sheet is 77 + 2 x 472 = 1021
  // high.
  const Case cases[] = {
      {siFront, 100, 456, 451},  {siDisc, 100, 442, 442},   {siBusinessCard, 100, 302, 230},
      {siBooklet, 100, 912, 451}, {siDVDBox, 100, 1002, 692}, {siFront, 200, 912, 902},
      {siSleeve, 100, 472, 1021},  // the sheet: flap 77 and two faces
  };
  for (const Case& k : cases) {
    QImage out;
    label.RenderSide(label.GetSide(k.side), out, k.zoom);
    EXPECT_EQ(out.size(), QSize(k.width, k.height)) << k.side << " " << k.zoom;
  }
}

TEST(RenderSide, BookletShowsEachPageOnItsHalfWithItsBackground) {
  TCDLabel label;
  TBooklet* booklet = label.FBooklet;
  booklet->FBackgroundColor = kGreen;
  booklet->FObjects->Add(new SolidObject(booklet, {10, 10, 50, 50}, kRed));
  QImage one;
  label.RenderSide(booklet, one, 100);
  // One page: the same page on both halves.
  EXPECT_EQ(canvas::FromQRgb(one.pixel(30, 30)), kRed);
  EXPECT_EQ(canvas::FromQRgb(one.pixel(456 + 30, 30)), kRed);
  EXPECT_EQ(canvas::FromQRgb(one.pixel(200, 300)), kGreen);
  EXPECT_EQ(canvas::FromQRgb(one.pixel(456 + 200, 300)), kGreen);

  booklet->AddPage();
  // The page must be selected first, because FObjects then refers to that page's list. The next
  // object therefore lands on the second page alone.
  booklet->SetPageIndex(1);
  booklet->FObjects->Add(new SolidObject(booklet, {100, 100, 150, 150}, 0xFF0000));
  QImage two;
  label.RenderSide(booklet, two, 100);
  EXPECT_EQ(canvas::FromQRgb(two.pixel(30, 30)), kRed);
  // The second page is green although no background was set after it was added.
  EXPECT_EQ(canvas::FromQRgb(two.pixel(456 + 30, 30)), kGreen);
  EXPECT_EQ(canvas::FromQRgb(two.pixel(456 + 120, 120)), 0xFF0000u);
  EXPECT_EQ(canvas::FromQRgb(two.pixel(120, 120)), kGreen);
  EXPECT_EQ(canvas::FromQRgb(two.pixel(911, 450)), kGreen);
  EXPECT_EQ(booklet->FPageIndex, 1);  // the current page is kept
}

TEST(RenderSide, RestoresEveryStateAlsoWhenDrawingThrows) {
  QImage image(300, 300, QImage::Format_RGB32);
  canvas::Canvas c(&image);
  TCDLabel label(&c);
  // Rendering below uses zoom 100, so a zoom that was not restored would show up against this 150.
  label.SetZoom(150);
  label.SetPrintOverEdge(true);
  TBooklet* booklet = label.FBooklet;
  booklet->AddPage();
  booklet->SetPageIndex(1);
  booklet->FObjects->Add(new ThrowingObject(booklet));
  label.FFront->FObjects->Add(new ThrowingObject(label.FFront));
  // The front's mask size serves for the booklet as well, because a design view mask has the
  // canvas's size whatever the side.
  const QSize viewMask = label.FFront->FMask.size();
  // The casts give both elements one type, which the braced list needs. The second pass also
  // starts from whatever the first failure left in the label.
  for (TCDSide* side : {static_cast<TCDSide*>(label.FFront), static_cast<TCDSide*>(booklet)}) {
    QImage out;
    EXPECT_THROW(label.RenderSide(side, out, 100), std::runtime_error);
    EXPECT_FALSE(label.FPrinting);
    EXPECT_EQ(label.FZoom, 150);
    EXPECT_EQ(label.FCanvas, &c);
    EXPECT_TRUE(label.FPrintOverEdge);
    EXPECT_EQ(side->FOrigin, (TPoint{20, 20}));
    EXPECT_EQ(booklet->FPageIndex, 1);
    EXPECT_EQ(side->FMask.size(), viewMask) << "the view's mask is back";
  }
}

TEST(Side, SnapLinesAreTheEdgesAndTheBleed) {
  TCDLabel label;
  label.SetZoomOnly(200);
  struct Case {
    int side;
    bool bleed;
    TArrayOfInteger lefts, rights, tops, bottoms;
  };
  // Lines are in zoomed pixels relative to the part, without its origin: 456 x 2 = 912, and the
  // bleed adds -24 and 912 + 24 = 936. The fold at 944 is in both lefts and rights, so either edge
  // of an object can meet it. The booklet snaps to one page, not to the double width it renders.
  // Order counts in the comparison: the part's own edges come first.
  const Case cases[] = {
      {siFront, false, {0}, {912}, {0}, {902}},
      {siFront, true, {0, -24}, {912, 936}, {0, -24}, {902, 926}},
      {siSleeve, true, {0, 944}, {1888, 944}, {0}, {944}},  // and its fold
      {siBooklet, true, {0}, {912}, {0}, {902}},
  };
  for (const Case& k : cases) {
    label.SetPrintOverEdge(k.bleed);
    TArrayOfInteger l, r, t, b;
    label.GetSide(k.side)->GetSnapLines(l, r, t, b);
    EXPECT_EQ(l, k.lefts) << k.side;
    EXPECT_EQ(r, k.rights) << k.side;
    EXPECT_EQ(t, k.tops) << k.side;
    EXPECT_EQ(b, k.bottoms) << k.side;
  }
}
