// Booklet pages and the sleeve: page operations, the fold and flap of the design view, snap
// lines and the printed sheet.
#include <gtest/gtest.h>

#include <limits>

#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/document/sleeve.h"
#include "fake_host.h"

namespace {

// Marks each page with an object whose left edge is the page's name, so pages can be told apart
// after they move.
void Name(TCDObjectList* page, int name) {
  auto* obj = new TCDObject(nullptr);
  obj->FBounds = {name, 0, name + 1, 1};
  page->Add(obj);
}
std::vector<int> Names(const TBooklet& b) {
  std::vector<int> names;
  for (int i = 0; i < b.PageCount(); ++i) {
    const TCDObjectList* page = b.Page(i);
    names.push_back(page->GetCount() > 0 ? page->GetItem(0)->FBounds.Left : -1);
  }
  return names;
}

// A booklet of pages named 10, 20, 30 with the given page current.
void ThreePages(TBooklet& b, int current) {
  Name(b.Page(0), 10);
  Name(b.Page(b.AddPage()), 20);
  Name(b.Page(b.AddPage()), 30);
  b.SetPageIndex(current);
}

}  // namespace

TEST(KindsBooklet, NewBookletHasOnePage) {
  TCDLabel label;
  TBooklet& b = *label.FBooklet;
  EXPECT_EQ(b.PageCount(), 1);
  EXPECT_EQ(b.FPageIndex, 0);
  EXPECT_EQ(b.FObjects, b.Page(0));
  EXPECT_EQ(b.GetCaption(), "Booklet (Page 1)");
  b.SetPageIndex(0);
  b.AddPage();
  b.SetPageIndex(1);
  EXPECT_EQ(b.GetCaption(), "Booklet (Page 2)");
}

TEST(KindsBooklet, PageOperations) {
  struct Case {
    const char* what;
    int current;
    std::function<void(TBooklet&)> op;
    std::vector<int> names;
    int index;  // current index afterwards
  };
  const std::vector<Case> cases = {
      {"insert in the middle keeps the current page", 1, [](TBooklet& b) { EXPECT_EQ(b.InsertPage(1), 1); },
       {10, -1, 20, 30}, 2},
      {"insert beyond the end appends", 0, [](TBooklet& b) { EXPECT_EQ(b.InsertPage(7), 3); },
       {10, 20, 30, -1}, 0},
      {"insert at a negative index goes first", 2, [](TBooklet& b) { EXPECT_EQ(b.InsertPage(-4), 0); },
       {-1, 10, 20, 30}, 3},
      {"add", 2, [](TBooklet& b) { EXPECT_EQ(b.AddPage(), 3); }, {10, 20, 30, -1}, 2},
      {"delete the last page while current", 2, [](TBooklet& b) { b.DeletePage(2); }, {10, 20}, 1},
      {"delete before the current keeps the index", 1, [](TBooklet& b) { b.DeletePage(0); },
       {20, 30}, 1},
      {"delete beyond the pages does nothing", 1, [](TBooklet& b) { b.DeletePage(3); },
       {10, 20, 30}, 1},
      {"delete a negative index does nothing", 1, [](TBooklet& b) { b.DeletePage(-1); },
       {10, 20, 30}, 1},
      {"delete every page leaves one empty page", 1,
       [](TBooklet& b) {
         b.DeletePage(0);
         b.DeletePage(0);
         b.DeletePage(0);
       },
       {-1}, 0},
      {"move forward, the current page follows", 0, [](TBooklet& b) { b.MovePage(0, 2); },
       {20, 30, 10}, 2},
      {"move backward past the current page", 1, [](TBooklet& b) { b.MovePage(2, 0); },
       {30, 10, 20}, 2},
      {"move out of range does nothing", 1,
       [](TBooklet& b) {
         b.MovePage(0, 3);
         b.MovePage(-1, 0);
         b.MovePage(5, 1);
       },
       {10, 20, 30}, 1},
      {"page index is clamped", 1,
       [](TBooklet& b) {
         b.SetPageIndex(99);
         EXPECT_EQ(b.FPageIndex, 2);
         b.SetPageIndex(std::numeric_limits<int>::min());
       },
       {10, 20, 30}, 0},
  };
  for (const Case& k : cases) {
    TCDLabel label;
    TBooklet& b = *label.FBooklet;
    ThreePages(b, k.current);
    k.op(b);
    EXPECT_EQ(Names(b), k.names) << k.what;
    EXPECT_EQ(b.FPageIndex, k.index) << k.what;
    EXPECT_EQ(b.FObjects, b.Page(b.FPageIndex)) << k.what;
    EXPECT_EQ(b.Page(b.PageCount()), nullptr);
    EXPECT_EQ(b.Page(-1), nullptr);
  }
}

TEST(KindsBooklet, SideOperationsSeeTheCurrentPageOnly) {
  TCDLabel label;
  TBooklet& b = *label.FBooklet;
  ThreePages(b, 1);
  // The side's own operations see the current page through FObjects.
  int right = 0, bottom = 0;
  b.Page(1)->GetItem(0)->FBounds = {0, 0, 900, 10};
  b.GetExtent(right, bottom);
  EXPECT_EQ(right, 900);
  b.SetPageIndex(0);
  b.GetExtent(right, bottom);
  EXPECT_EQ(right, b.FRect.Right);
}

TEST(KindsSleeve, SizesInInchesAndSnapLines) {
  TCDLabel label;
  TSleeve& s = *label.FSleeve;
  // 4.92 in faces are 472 pixels at 96 pixels per inch.
  EXPECT_NEAR(s.GetWidthInches(), 4.92, 1.0 / 96);
  EXPECT_NEAR(s.GetHeightInches(), 10.64, 2.0 / 96);
  label.SetPrintOverEdge(true);  // a sleeve has no bleed lines
  struct Case {
    int zoom;
    std::vector<int> lefts, rights, tops, bottoms;
  };
  const Case cases[] = {{100, {0, 472}, {944, 472}, {0}, {472}},
                        {50, {0, 236}, {472, 236}, {0}, {236}}};
  for (const Case& k : cases) {
    label.SetZoomOnly(k.zoom);
    std::vector<int> l, r, t, b;
    s.GetSnapLines(l, r, t, b);
    EXPECT_EQ(l, k.lefts) << k.zoom;
    EXPECT_EQ(r, k.rights) << k.zoom;
    EXPECT_EQ(t, k.tops) << k.zoom;
    EXPECT_EQ(b, k.bottoms) << k.zoom;
  }
}

TEST(KindsSleeve, DesignViewShowsTheFoldAndTheFlapInTheFoldLineStyle) {
  struct Case {
    uint8_t style;
    bool printing;
    bool fold;
  };
  const Case cases[] = {{0, false, true}, {1, false, true}, {5, false, false}, {0, true, false}};
  for (const Case& k : cases) {
    FakeHost host;
    host.bools["GridDots"] = false;
    QImage image(1100, 600, QImage::Format_RGB32);
    canvas::Canvas c(&image);
    TCDLabel label(&c);
    label.SetCurrentSide(siSleeve);
    label.SetFoldLineStyle(k.style);
    label.SetZoom(100);
    label.SetPrinting(k.printing);
    label.Redraw();
    // The fold at x = 20 + 472 from the top to the bottom edge.
    int fold = 0;
    for (int y = 20; y < 492; ++y) fold += c.Pixel(492, y) == canvas::clBlack;
    if (!k.fold) {
      EXPECT_EQ(fold, 0) << int(k.style) << " " << k.printing;
    } else if (k.style == 0) {
      EXPECT_EQ(fold, 472) << int(k.style);
    } else {
      EXPECT_GT(fold, 200) << int(k.style);
    }
    // The flap's slanted edge from (492, 19) to (530, 96): at row 57 it passes x = 511.
    int flap = 0;
    for (int x = 509; x <= 513; ++x) flap += c.Pixel(x, 57) == canvas::clBlack;
    if (k.style == 0 && !k.printing) {
      EXPECT_GE(flap, 1);
    }
    if (!k.fold) {
      EXPECT_EQ(flap, 0);
    }
  }
}

namespace {

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00,
               kMagenta = 0xFFFF00FF, kWhite = 0xFFFFFFFF;

// Both faces side by side, each quadrant of the picture in its own colour, and a magenta mark
// in the second face's lower half near its left edge.
QImage Quadrants(int w, int h) {
  QImage p(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(p.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      line[x] = right ? (bottom ? kYellow : kBlue) : (bottom ? kGreen : kRed);
    }
  }
  for (int y = 300; y < 310; ++y)
    for (int x = w / 2 + 10; x < w / 2 + 20; ++x) p.setPixel(x, y, kMagenta);
  return p;
}

}  // namespace

TEST(KindsSleeve, MakeSheetFoldsBothFacesAndTheFlapIntoOneSheet) {
  TCDLabel label;  // sleeve faces 4.92 in high
  QImage picture = Quadrants(1000, 500);
  label.FSleeve->MakeSheet(picture);
  // Flap 500 x 0.8 / 4.92 = 81.3 -> 81 rows.
  ASSERT_EQ(picture.size(), QSize(500, 1081));
  struct Probe {
    const char* what;
    int x, y;
    QRgb color;
  };
  const Probe probes[] = {
      {"first face upright, top", 10, 81 + 10, kRed},
      {"first face upright, bottom", 10, 81 + 400, kGreen},
      {"first face's last column", 499, 81 + 10, kRed},
      {"second face turned: its bottom comes first", 250, 581 + 10, kYellow},
      {"second face turned: its top comes last", 250, 1080, kBlue},
      {"second face's mark, turned", 485, 1080 - 305, kMagenta},
      {"flap: the second face's top strip", 250, 40, kBlue},
      {"flap next to the first face, full width", 1, 80, kBlue},
      {"flap next to the first face, full width (right)", 498, 80, kBlue},
      {"flap outer edge, left corner cut", 30, 0, kWhite},
      {"flap outer edge, right corner cut", 470, 0, kWhite},
      {"flap outer edge inside the cuts", 45, 0, kBlue},
      {"flap outer edge inside the cuts (right)", 455, 0, kBlue},
  };
  for (const Probe& p : probes)
    EXPECT_EQ(picture.pixel(p.x, p.y), p.color) << p.what;
  // The cut grows towards the outer edge: half the flap (40 columns) at its outer row.
  int cut = 0;
  while (cut < 500 && picture.pixel(cut, 0) == kWhite) ++cut;
  EXPECT_NEAR(cut, 40, 1);
}

TEST(KindsSleeve, MakeSheetStaysInsideThePicture) {
  struct Case {
    double faceHeight;
    int w, h;
    QSize sheet;
  };
  const Case cases[] = {
      {0.5, 1000, 500, {500, 1500}},  // flap taller than the face: kept to the face's height
      {0.0, 1000, 500, {500, 1000}},  // no size: no flap
      {4.92, 1001, 500, {500, 1081}},  // odd widths: the sheet is W / 2 rounded half to even
      {4.92, 1003, 500, {502, 1081}},
      {4.92, 3, 1, {2, 2}},
      {4.92, 1, 500, {1, 500}},        // too narrow to fold: unchanged
  };
  for (const Case& k : cases) {
    TCDLabel label;
    label.SetSizeValue(svSleeveHeight, k.faceHeight);
    QImage picture = Quadrants(k.w, k.h);
    label.FSleeve->MakeSheet(picture);
    EXPECT_EQ(picture.size(), k.sheet) << k.faceHeight << " " << k.w;
  }
  // A picture of another format gives a 32-bit sheet.
  TCDLabel label;
  QImage rgb888 = Quadrants(1000, 500).convertToFormat(QImage::Format_RGB888);
  label.FSleeve->MakeSheet(rgb888);
  EXPECT_EQ(rgb888.format(), QImage::Format_RGB32);
  EXPECT_EQ(rgb888.pixel(10, 91), kRed);
}
