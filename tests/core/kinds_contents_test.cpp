// The contents list over the parts of a real label: the parts in flow order, the flow from
// column to column and part to part, and the drawing during a redraw.
#include <gtest/gtest.h>

#include <map>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/cd_label.h"
#include "core/contents/contents_on_parts.h"
#include "core/document/dvd_box.h"
#include "core/document/sleeve.h"
#include "fake_host.h"

namespace {

// The list's items in red, through the label's setter.
void RedItems(TCDLabel& label) {
  TFont item = label.FItemFont;
  item.Color = 0x0000FF;
  label.SetItemFont(item);
}

struct View {
  FakeHost host;
  QImage image;
  canvas::Canvas canvas;
  TCDLabel label;
  explicit View(int w = 1200, int h = 800)
      : image(w, h, QImage::Format_RGB32), canvas(&image), label(&canvas) {
    host.bools["GridDots"] = false;
    label.SetZoom(100);
  }
  TColor At(int x, int y) const { return canvas.Pixel(x, y); }
  // Pixels of a colour inside a canvas rectangle.
  int Count(const TRect& r, TColor color) const {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += At(x, y) == color;
    return n;
  }
};

void Fill(core::TFileList& list, int n) {
  for (int i = 0; i < n; ++i) list.Add(QStringLiteral("Track %1").arg(i + 1));
}

}  // namespace

TEST(KindsContents, PartsOfANewLabelInFlowOrder) {
  View v;
  TCDLabel& label = v.label;
  label.FBooklet->AddPage();
  auto* onFront = new TCDObject(label.FFront);
  onFront->FBounds = {10, 20, 110, 70};
  label.FFront->FObjects->Add(onFront);
  auto* onPage2 = new TCDObject(label.FBooklet);
  onPage2->FBounds = {5, 5, 50, 50};
  label.FBooklet->Page(1)->Add(onPage2);
  label.FInside->SetVisible(false);
  label.FSleeve->SetDrawList(false);

  struct Expected {
    int side, page;
    core::TListPartKind kind;
    bool visible, drawList;
    int width, height, spineRight;
    size_t objects;
  };
  using K = core::TListPartKind;
  const Expected expected[] = {
      {siFront, 0, K::Plain, true, true, 456, 451, 0, 1},
      {siInside, 0, K::Plain, false, true, 456, 451, 0, 0},
      {siBack, 0, K::Back, true, true, 571, 444, 24, 0},
      {siSleeve, 0, K::Sleeve, true, false, 944, 472, 0, 0},
      {siDVDBox, 0, K::DVDBox, true, true, 1002, 692, 516, 0},
      {siBooklet, 0, K::Plain, true, true, 456, 451, 0, 0},
      {siBooklet, 1, K::Plain, true, true, 456, 451, 0, 1},
  };
  for (int zoom : {100, 200}) {
    label.SetZoomOnly(zoom);
    const std::vector<core::TListPart> parts = ListPartsOf(label);
    ASSERT_EQ(parts.size(), std::size(expected));
    for (size_t i = 0; i < parts.size(); ++i) {
      const Expected& e = expected[i];
      const core::TListPart& p = parts[i];
      EXPECT_EQ(p.SideIndex, e.side) << i;
      EXPECT_EQ(p.Page, e.page) << i;
      EXPECT_EQ(p.Kind, e.kind) << i;
      EXPECT_EQ(p.Visible, e.visible) << i;
      EXPECT_EQ(p.DrawList, e.drawList) << i;
      EXPECT_EQ(p.Origin, QPoint(20, 20) * zoom / 100) << i;
      EXPECT_EQ(p.Width, e.width * zoom / 100) << i;
      EXPECT_EQ(p.Height, e.height * zoom / 100) << i;
      EXPECT_EQ(p.SpineRight, e.spineRight * zoom / 100) << i;
      EXPECT_EQ(p.Objects.size(), e.objects) << i;
    }
    const core::TListRect front = parts[0].Objects.at(0);
    EXPECT_EQ(front.Left, 10 * zoom / 100);
    EXPECT_EQ(front.Top, 20 * zoom / 100);
    EXPECT_EQ(front.Right, 110 * zoom / 100);
    EXPECT_EQ(front.Bottom, 70 * zoom / 100);
    EXPECT_EQ(parts[6].Objects.at(0).Right, 50 * zoom / 100);
  }
}

TEST(KindsContents, SettingsComeFromTheLabel) {
  TCDLabel label;
  label.SetColumns(4);
  label.SetColumnSeparators(true);
  label.SetZoomOnly(150);
  TFont item = label.FItemFont;
  item.Size = 12;
  item.Color = 0x0000FF;  // red
  label.SetItemFont(item);
  TFont group = label.FGroupFont;
  group.Size = 9;
  label.SetGroupFont(group);
  const core::TListSettings s = ListSettingsOf(label);
  EXPECT_EQ(s.Columns, 4);
  EXPECT_TRUE(s.ColumnSeparators);
  EXPECT_EQ(s.Zoom, 150);
  EXPECT_EQ(s.ListIndent, 10);
  EXPECT_EQ(s.ItemFont.pixelSize(), 16);
  EXPECT_EQ(s.GroupFont.pixelSize(), 12);
  EXPECT_TRUE(s.GroupFont.bold());
  EXPECT_FALSE(s.ItemFont.bold());
  EXPECT_EQ(s.ItemColor, QColor(255, 0, 0));
  EXPECT_EQ(s.GroupColor, QColor(0, 0, 0));
  // Sizes whose pixel height ends in a half are rounded away from zero, as font heights are.
  item.Size = 15;  // 20 px
  label.SetItemFont(item);
  group.Size = 3;  // 4 px
  label.SetGroupFont(group);
  EXPECT_EQ(ListSettingsOf(label).ItemFont.pixelSize(), 20);
  EXPECT_EQ(ListSettingsOf(label).GroupFont.pixelSize(), 4);
}

// A long list runs down the front's three columns, continues on the inside, skips the parts
// closed to it, and ends when the parts run out.
TEST(KindsContents, FlowContinuesFromColumnToColumnAndPartToPart) {
  View v;
  TCDLabel& label = v.label;
  Fill(label.FFileList, 5000);
  label.FBack->SetDrawList(false);
  label.FBooklet->AddPage();
  const std::vector<core::TListPart> parts = ListPartsOf(label);
  const core::TListLayout layout =
      core::LayoutFileList(label.FFileList, parts, ListSettingsOf(label));

  std::map<int, std::vector<const core::TListLine*>> byPart;
  for (const core::TListLine& line : layout.Lines) byPart[line.Part].push_back(&line);
  // Front (0), inside (1), sleeve (3), DVD box (4) and both booklet pages (5, 6); the back (2) is
  // closed to the list.
  EXPECT_EQ(byPart.count(2), 0u);
  for (int p : {0, 1, 3, 4, 5, 6}) EXPECT_GT(byPart[p].size(), 0u) << p;
  EXPECT_GT(layout.EntriesLeftOver, 0);
  EXPECT_EQ(int(layout.Lines.size()) + layout.EntriesLeftOver, 5000);

  // The list keeps its order across parts.
  int previousPart = -1;
  for (const core::TListLine& line : layout.Lines) {
    EXPECT_GE(line.Part, previousPart);
    previousPart = line.Part;
  }
  // On the front: three columns 152 pixels apart, starting 10 pixels inside the part.
  const auto& front = byPart[0];
  EXPECT_EQ(front.front()->X, 30);
  EXPECT_EQ(front.front()->Y, 30);
  EXPECT_EQ(front.front()->Text, "Track 1");
  std::map<int, int> perColumn;
  for (const core::TListLine* l : front) {
    ++perColumn[l->X];
    EXPECT_LE(l->Y + 13, 20 + 451 - 10) << l->Text.toStdString();
  }
  ASSERT_EQ(perColumn.size(), 3u);
  EXPECT_EQ(perColumn.begin()->first, 30);
  EXPECT_EQ(std::next(perColumn.begin())->first, 30 + 152);
  EXPECT_EQ(perColumn.rbegin()->first, 30 + 304);
  // Lines are spaced by the font's height plus 2 pixels.
  EXPECT_EQ(front[1]->Y - front[0]->Y, 15);
  // The inside has the same size, so it takes as many lines, and starts where the front ended.
  EXPECT_EQ(byPart[1].size(), front.size());
  EXPECT_EQ(byPart[1].front()->Text, QStringLiteral("Track %1").arg(front.size() + 1));
  // The second booklet page takes its lines after the first.
  EXPECT_EQ(byPart[6].size(), byPart[5].size());
}

TEST(KindsContents, ObjectsOnAPartPushTheLinesBelowThem) {
  View v;
  TCDLabel& label = v.label;
  Fill(label.FFileList, 20);
  auto* picture = new TCDObject(label.FFront);
  picture->FBounds = {0, 40, 200, 140};
  label.FFront->FObjects->Add(picture);
  const core::TListLayout layout =
      core::LayoutFileList(label.FFileList, ListPartsOf(label), ListSettingsOf(label));
  for (const core::TListLine& line : layout.Lines) {
    if (line.Part != 0 || line.X != 30) continue;
    // No line of the first column runs into the picture (canvas rows 60..160).
    EXPECT_TRUE(line.Y + 13 <= 60 || line.Y > 160) << line.Y;
  }
}

TEST(KindsContents, RedrawDrawsTheListOnTheShownPartOnly) {
  struct Case {
    int side;
    bool frontTakesList;
    bool expectText;
  };
  const Case cases[] = {
      {siFront, true, true},   {siInside, true, false},  // a short list ends on the front
      {siFront, false, false}, {siInside, false, true},  // the front is skipped
      {siDisc, true, false},   {siBusinessCard, true, false},
  };
  for (const Case& k : cases) {
    View v;
    RedItems(v.label);
    Fill(v.label.FFileList, 10);
    v.label.FFront->SetDrawList(k.frontTakesList);
    v.label.SetCurrentSide(k.side);
    v.label.Redraw();
    const int red = v.Count({20, 20, 20 + 456, 20 + 451}, 0x0000FF);
    EXPECT_EQ(red > 0, k.expectText) << k.side << " " << k.frontTakesList << " " << red;
  }
}

TEST(KindsContents, ObjectsCoverTheList) {
  // The list is drawn after the background and before the objects.
  class Cover : public TCDObject {
   public:
    using TCDObject::TCDObject;
    void Draw(canvas::Canvas& c, int) override {
      c.brush.Style = canvas::BrushStyle::Solid;
      c.brush.Color = 0x00FF00;
      c.FillRect(GetCanvasRect());
    }
  };
  View v;
  RedItems(v.label);
  Fill(v.label.FFileList, 3);
  auto* cover = new Cover(v.label.FFront);
  cover->FBounds = {0, 0, 456, 100};
  v.label.FFront->FObjects->Add(cover);
  v.label.Redraw();
  EXPECT_EQ(v.Count({20, 20, 476, 120}, 0x0000FF), 0);
  EXPECT_GT(v.Count({20, 20, 476, 120}, 0x00FF00), 0);
}

TEST(KindsContents, SeparatorsFollowTheSettingAndRedraw) {
  struct Case {
    int side;
    std::vector<int> xs;  // canvas columns of the separators
  };
  // Front: 456 / 3 = 152; back: spines of 24, (571 - 48) / 3 = 174 from x = 24; sleeve: two
  // faces of 3 columns each, 944 / 6 = 157.
  const Case cases[] = {
      {siFront, {20 + 152, 20 + 304}},
      {siBack, {20 + 24 + 174, 20 + 24 + 348}},
      {siSleeve, {20 + 157, 20 + 314, 20 + 472 + 157, 20 + 472 + 314}},
  };
  for (const Case& k : cases) {
    View v;
    v.label.SetCurrentSide(k.side);
    v.label.Redraw();
    const int bottom = 20 + v.label.GetSide(k.side)->GetZoomedRect().Bottom - 10;
    for (int x : k.xs) EXPECT_NE(v.At(x, 200), canvas::clBlack) << k.side << " " << x;
    v.label.SetColumnSeparators(true);  // redraws at once
    EXPECT_TRUE(v.label.FColumnSeparators);
    for (int x : k.xs) {
      EXPECT_EQ(v.At(x, 30), canvas::clBlack) << k.side << " " << x;
      EXPECT_EQ(v.At(x, 200), canvas::clBlack) << k.side << " " << x;
      EXPECT_EQ(v.At(x, bottom - 1), canvas::clBlack) << k.side << " " << x;
      EXPECT_NE(v.At(x, 28), canvas::clBlack) << k.side << " " << x;
      EXPECT_NE(v.At(x + 1, 200), canvas::clBlack) << k.side << " " << x;
    }
    v.label.SetColumnSeparators(false);
    for (int x : k.xs) EXPECT_NE(v.At(x, 200), canvas::clBlack) << k.side << " " << x;
  }
  // A label without a view only stores the value.
  TCDLabel label;
  label.SetColumnSeparators(true);
  EXPECT_TRUE(label.FColumnSeparators);
}

TEST(KindsContents, BookletPagesShowTheirOwnLines) {
  View v;
  RedItems(v.label);
  for (int i : {siFront, siInside, siBack, siSleeve, siDVDBox}) v.label.GetSide(i)->SetDrawList(false);
  TBooklet& b = *v.label.FBooklet;
  b.AddPage();
  Fill(v.label.FFileList, 100);  // more than the 84 lines of one page
  v.label.SetCurrentSide(siBooklet);
  const TRect page{20, 20, 476, 471};
  b.SetPageIndex(0);
  v.label.Redraw();
  const int first = v.Count(page, 0x0000FF);
  b.SetPageIndex(1);
  v.label.Redraw();
  const int second = v.Count(page, 0x0000FF);
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
  EXPECT_GT(first, second);  // the second page holds only the rest
}
