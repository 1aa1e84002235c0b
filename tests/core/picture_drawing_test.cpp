// Drawing picture objects: stretched and tiled pictures in the design view, tile sizes at the
// zoom, see-through colours through the part's mask, pictures resampled for output, and
// background pictures (with and without the spines of the back inlay).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <set>

#include "core/document/back_side.h"
#include "core/objects/cd_image.h"
#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "fake_host.h"
#include "platform/imaging/dib_graphic.h"

namespace {

constexpr QRgb kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kYellow = 0xFFFF00;
constexpr QRgb kKeyRgb = 0xFA0078;         // the see-through colour of the tests (RGB)
constexpr TColor kKey = 0x007800FA;        // the same as a TColor
constexpr TColor kSideGreen = 0x0000FF00;  // green (symmetric)

// A picture of w x h in four quadrants: red, blue / green, yellow.
std::unique_ptr<imaging::TDibGraphic> Quadrants(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  p.fillRect(0, 0, w / 2, h / 2, QColor::fromRgb(kRed));
  p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor::fromRgb(kBlue));
  p.fillRect(0, h / 2, w / 2, h - h / 2, QColor::fromRgb(kGreen));
  p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor::fromRgb(kYellow));
  p.end();
  auto g = std::make_unique<imaging::TBitmapGraphic>();
  g->SetImage(image);
  return g;
}

std::unique_ptr<imaging::TDibGraphic> FromImage(const QImage& image) {
  auto g = std::make_unique<imaging::TPngGraphic>();
  g->SetImage(image);
  return g;
}

// A label painted on a picture of its own, its front part shown.
struct View {
  QImage image;
  canvas::Canvas canvas;
  TCDLabel label;
  explicit View(int zoom, int side = siFront)
      : image(900, 700, QImage::Format_RGB32), canvas(&image), label(&canvas) {
    label.SetCurrentSide(side);
    label.SetZoom(zoom);
  }
  TCDSide* Side() { return label.CurrentSide(); }
  QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
  TCDImage* Add(TRect bounds, std::unique_ptr<imaging::TDibGraphic> g) {
    auto* picture = new TCDImage(Side());
    picture->SetGraphic(std::move(g));
    picture->FBounds = bounds;
    Side()->FObjects->Add(picture);
    return picture;
  }
};

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST(PictureDrawing, TileSizeFollowsTheZoomAndIsNeverBelowOnePixel) {
  struct Case {
    int w, h, zoom, tw, th;
  };
  const Case cases[] = {
      {50, 40, 50, 25, 20}, {50, 40, 100, 50, 40}, {50, 40, 625, 312, 250},
      {1, 1, 50, 1, 1},     {3, 7, 10, 1, 1},      {101, 99, 150, 151, 148},
  };
  for (const Case& k : cases) {
    TCDImage picture(nullptr);
    picture.SetGraphic(Quadrants(k.w, k.h));
    EXPECT_EQ(picture.TileSize(k.zoom), QSize(k.tw, k.th)) << k.w << "x" << k.h << " @" << k.zoom;
  }
}

TEST(PictureDrawing, StretchedAndTiledPicturesAtZoom100) {
  struct Probe {
    bool tile;
    int x, y;  // inside the box
    QRgb colour;
  };
  const Probe probes[] = {
      // Stretched 50 x 40 over 100 x 80: each quadrant doubled (nearest pixel).
      {false, 0, 0, kRed},
      {false, 49, 39, kRed},
      {false, 50, 0, kBlue},
      {false, 99, 39, kBlue},
      {false, 0, 40, kGreen},
      {false, 99, 79, kYellow},
      // Tiled: the picture repeats at its natural size from the box's top-left corner.
      {true, 24, 19, kRed},
      {true, 25, 0, kBlue},
      {true, 49, 0, kBlue},
      {true, 50, 0, kRed},
      {true, 75, 0, kBlue},
      {true, 0, 20, kGreen},
      {true, 0, 40, kRed},
      {true, 60, 60, kGreen},
      {true, 99, 79, kYellow},
  };
  for (bool tile : {false, true}) {
    View v(100);
    TCDImage* picture = v.Add({10, 10, 110, 90}, Quadrants(50, 40));
    picture->SetTile(tile);
    v.label.Redraw();
    const int x0 = 30, y0 = 30;  // origin 20 + bounds 10
    for (const Probe& p : probes) {
      if (p.tile != tile) continue;
      EXPECT_EQ(v.At(x0 + p.x, y0 + p.y), p.colour) << tile << " " << p.x << "," << p.y;
    }
    // Nothing beyond the box.
    EXPECT_NE(v.At(x0 + 100, y0 + 10), v.At(x0 + 99, y0 + 10));
  }
}

TEST(PictureDrawing, ABoxReachingOffTheCanvasKeepsItsPlacement) {
  // The box (-25, -15, 75, 65) on the canvas: only its visible part is rendered, and what is
  // drawn there is what the whole box would show (probes inside the part, from (20, 20)).
  struct Probe {
    bool tile;
    int x, y;
    QRgb colour;
  };
  const Probe probes[] = {
      {false, 20, 20, kRed},    {false, 25, 20, kBlue},  {false, 20, 25, kGreen},
      {false, 25, 25, kYellow}, {true, 20, 25, kBlue},   {true, 25, 25, kRed},
      {true, 25, 20, kGreen},   {true, 50, 20, kYellow}, {true, 74, 64, kYellow},
  };
  for (bool tile : {false, true}) {
    View v(100);
    TCDImage* picture = v.Add({-45, -35, 55, 45}, Quadrants(50, 40));
    picture->SetTile(tile);
    v.label.Redraw();
    for (const Probe& p : probes)
      if (p.tile == tile) {
        EXPECT_EQ(v.At(p.x, p.y), p.colour) << tile << " " << p.x << "," << p.y;
      }
  }
}

TEST(PictureDrawing, AnAbsurdBoxRendersOnlyWhatTheCanvasShows) {
  // Bounds from a damaged design: far beyond any picture that could be allocated.
  const std::set<QRgb> quadrants = {kRed, kBlue, kGreen, kYellow};
  for (bool tile : {false, true}) {
    for (int zoom : {100, 150}) {
      View v(zoom);
      TCDImage* picture =
          v.Add({-2'000'000'000, -2'000'000'000, 2'000'000'000, 2'000'000'000}, Quadrants(50, 40));
      picture->SetTile(tile);
      v.label.Redraw();
      const QRgb inside = v.At(300, 300);  // on the part
      if (tile && zoom != 100)
        EXPECT_NE(inside, 0xFFFFFFu) << "resampled tiles @" << zoom;
      else
        EXPECT_TRUE(quadrants.count(inside)) << tile << " @" << zoom << " " << inside;
    }
  }
}

TEST(PictureDrawing, TilesAtZoom50AreHalfTheNaturalSize) {
  View v(50);
  TCDImage* picture = v.Add({0, 0, 200, 160}, Quadrants(50, 40));
  picture->SetTile(true);
  v.label.Redraw();
  const int x0 = 10, y0 = 10;  // origin 20 at 50 %
  // Quadrant centres of every 25 x 20 tile (resampled, so a little blur is allowed).
  for (int ty = 0; ty < 4; ++ty) {
    for (int tx = 0; tx < 4; ++tx) {
      const int bx = x0 + 25 * tx, by = y0 + 20 * ty;
      EXPECT_TRUE(Near(v.At(bx + 6, by + 5), kRed, 12)) << tx << "," << ty;
      EXPECT_TRUE(Near(v.At(bx + 18, by + 5), kBlue, 12)) << tx << "," << ty;
      EXPECT_TRUE(Near(v.At(bx + 6, by + 15), kGreen, 12)) << tx << "," << ty;
      EXPECT_TRUE(Near(v.At(bx + 18, by + 15), kYellow, 12)) << tx << "," << ty;
    }
  }

  // A one-pixel picture at 50 % gives one-pixel tiles: the whole box in its colour.
  View one(50);
  QImage dot(1, 1, QImage::Format_RGB32);
  dot.fill(QColor(10, 120, 230));
  TCDImage* tiny = one.Add({0, 0, 40, 30}, FromImage(dot));
  tiny->SetTile(true);
  one.label.Redraw();
  for (int y = 10; y < 25; ++y)
    for (int x = 10; x < 30; ++x)
      ASSERT_EQ(one.At(x, y), qRgb(10, 120, 230) & 0xFFFFFFu) << x << "," << y;
}

TEST(PictureDrawing, ScaledPicturesFollowChangesOfThePictureAndTheBox) {
  View v(100);
  TCDImage* picture = v.Add({10, 10, 110, 90}, Quadrants(50, 40));
  v.label.Redraw();
  EXPECT_EQ(v.At(30, 30), kRed);
  // An effect writes into the picture directly.
  picture->Graphic()->MutableImage().fill(QColor::fromRgb(kBlue));
  v.label.Redraw();
  EXPECT_EQ(v.At(30, 30), kBlue);
  // A new size and a new picture.
  picture->FBounds = {10, 10, 60, 50};
  picture->SetGraphic(Quadrants(50, 40));
  v.label.Redraw();
  EXPECT_EQ(v.At(30 + 24, 30), kRed);
  EXPECT_EQ(v.At(30 + 25, 30), kBlue);
  // Tiles follow the zoom.
  picture->SetTile(true);
  picture->FBounds = {10, 10, 110, 90};
  v.label.SetZoom(200);
  v.label.Redraw();
  EXPECT_TRUE(Near(v.At(60 + 90, 60 + 10), kBlue, 12));  // tile 100 wide: blue from 50
  EXPECT_TRUE(Near(v.At(60 + 110, 60 + 10), kRed, 12));  // the second tile
}

// A picture of 40 x 20: the left half in the see-through colour, the right half red.
QImage HalfKeyed() {
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(kKeyRgb));
  QPainter p(&image);
  p.fillRect(20, 0, 20, 20, QColor::fromRgb(kRed));
  return image;
}

TEST(PictureDrawing, TransparentColourShowsThePartThroughTheMask) {
  struct Case {
    bool shadow;
    bool tile;
  };
  for (const Case k : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    View v(100);
    v.Side()->FBackgroundColor = kSideGreen;
    TCDImage* picture = v.Add({10, 10, 50, 30}, FromImage(HalfKeyed()));
    picture->SetTransparentColor(kKey);
    picture->SetTile(k.tile);
    picture->FShadow.Active = k.shadow;
    const QImage maskBefore = v.Side()->FMask.copy();
    v.label.Redraw();
    EXPECT_EQ(v.At(35, 35), kGreen) << k.shadow << k.tile;  // a see-through pixel
    EXPECT_EQ(v.At(60, 35), kRed) << k.shadow << k.tile;
    EXPECT_EQ(v.Side()->FMask, maskBefore) << k.shadow << k.tile;
  }
  // Without a transparent colour the same pixels are the picture's.
  View v(100);
  v.Side()->FBackgroundColor = kSideGreen;
  v.Add({10, 10, 50, 30}, FromImage(HalfKeyed()));
  v.label.Redraw();
  EXPECT_EQ(v.At(35, 35), kKeyRgb);
}

// The colours found inside a rectangle of a picture.
std::set<QRgb> ColoursIn(const QImage& image, QRect r) {
  std::set<QRgb> out;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) out.insert(image.pixel(x, y) & 0xFFFFFF);
  return out;
}

TEST(PictureDrawing, OutputResamplesWithoutBlurringTheTransparentColour) {
  // 20 x 20 in blocks of 5: the see-through colour, red and blue.
  QImage image(20, 20, QImage::Format_RGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const int bx = x / 5, by = y / 5;
      image.setPixel(x, y, (bx + by) % 2 == 0 ? kKeyRgb : (bx % 2 == 0 ? kRed : kBlue));
    }
  for (bool keyed : {true, false}) {
    TCDLabel label;
    TCDSide* side = label.GetSide(siFront);
    side->FBackgroundColor = kSideGreen;
    auto* picture = new TCDImage(side);
    picture->SetGraphic(FromImage(image));
    picture->FBounds = {10, 10, 30, 30};
    if (keyed) picture->SetTransparentColor(kKey);
    side->FObjects->Add(picture);
    QImage out;
    label.RenderSide(side, out, 625);  // 600 dots per inch
    ASSERT_FALSE(out.isNull());
    const QRect box(63, 63, 124, 124);  // (10, 10, 30, 30) at 625 %, edges left out
    const std::set<QRgb> colours = ColoursIn(out, box);
    if (keyed) {
      // Only the picture's own colours and, where it is see-through, the part.
      EXPECT_EQ(colours, (std::set<QRgb>{kRed, kBlue, kGreen}));
    } else {
      EXPECT_TRUE(colours.count(kKeyRgb));
      EXPECT_FALSE(colours.count(kGreen));
      EXPECT_GT(colours.size(), 10u);  // Lanczos blends the block edges
      // Away from the edges the blocks keep their colour (within the filter's ringing).
      EXPECT_TRUE(Near(out.pixel(62 + 16, 62 + 47), kRed, 4));
    }
    EXPECT_FALSE(label.FPrinting);  // output mode ends with the rendering
  }
}

TEST(PictureDrawing, OutputOfPicturesTooLargeToKeepScalesOnlyTheVisiblePart) {
  struct Probe {
    int x, y;
    QRgb colour;
  };
  struct Case {
    const char* what;
    bool tile;
    int pw, ph;
    TRect bounds;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      // Tiles of 5000 x 3750 at 625 %: the first one ends at x 1250 and y 938 of the output.
      {"tiles",
       true,
       800,
       600,
       {-600, -450, 456, 451},
       {{1200, 900, kYellow}, {1300, 900, kGreen}, {1200, 1000, kBlue}, {1300, 1000, kRed}}},
      // A box of 15350 x 15319 output pixels whose quadrants meet at (1425, 1410).
      {"stretched",
       false,
       200,
       160,
       {-1000, -1000, 1456, 1451},
       {{1300, 1300, kRed}, {1550, 1300, kBlue}, {1300, 1550, kGreen}, {1550, 1550, kYellow}}},
  };
  for (const Case& k : cases) {
    TCDLabel label;
    TCDSide* side = label.GetSide(siFront);
    auto* picture = new TCDImage(side);
    picture->SetGraphic(Quadrants(k.pw, k.ph));
    picture->FBounds = k.bounds;
    picture->SetTile(k.tile);
    side->FObjects->Add(picture);
    QImage out;
    label.RenderSide(side, out, 625);
    ASSERT_FALSE(out.isNull());
    for (const Probe& p : k.probes)
      EXPECT_TRUE(Near(out.pixel(p.x, p.y) & 0xFFFFFF, p.colour, 10))
          << k.what << " " << p.x << "," << p.y << " " << std::hex << out.pixel(p.x, p.y);
  }
}

// ---- backgrounds
// ---------------------------------------------------------------------------------

QImage Solid(int w, int h, QRgb rgb) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(rgb));
  return image;
}

TEST(PictureDrawing, BackgroundCoversThePartOrOnlyTheAreaBetweenTheSpines) {
  struct Case {
    int side;
    bool skipSpines;
    int x;  // inside the part
    QRgb colour;
  };
  const int back = InchesToPixels(0, label_defaults::BackWidth);
  const int spine = InchesToPixels(0, label_defaults::BackSpineWidth);
  const Case cases[] = {
      {siBack, false, 5, kRed},
      {siBack, true, 5, kGreen},
      {siBack, true, spine - 2, kGreen},  // the strip's last column holds the fold line
      {siBack, true, spine, kRed},
      {siBack, true, back - spine - 1, kRed},
      {siBack, true, back - spine, kGreen},
      {siBack, true, back - 3, kGreen},
      {siFront, true, 5, kRed},  // only the back inlay has spines
  };
  for (const Case& k : cases) {
    View v(100, k.side);
    v.Side()->FBackgroundColor = kSideGreen;
    auto* picture = v.Add({0, 0, 10, 10}, FromImage(Solid(8, 8, kRed)));
    ASSERT_TRUE(picture->SetAsBackground(k.skipSpines));
    v.label.Redraw();
    EXPECT_EQ(v.At(20 + k.x, 20 + 150), k.colour) << k.side << " " << k.skipSpines << " " << k.x;
  }
}

TEST(PictureDrawing, BackgroundIsStretchedOverThePart) {
  View v(100);
  TCDSide* side = v.Side();
  auto* picture = v.Add({0, 0, 10, 10}, Quadrants(50, 40));
  ASSERT_TRUE(picture->SetAsBackground(false));
  v.label.Redraw();
  const TRect r = side->FRect;
  EXPECT_EQ(v.At(20 + 2, 20 + 2), kRed);
  EXPECT_EQ(v.At(20 + r.Right - 3, 20 + 2), kBlue);
  EXPECT_EQ(v.At(20 + 2, 20 + r.Bottom - 3), kGreen);
  EXPECT_EQ(v.At(20 + r.Right - 3, 20 + r.Bottom - 3), kYellow);
  EXPECT_EQ(picture->FBounds, r);
}

}  // namespace
