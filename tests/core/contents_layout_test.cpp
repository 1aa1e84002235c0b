// The contents list laid out in columns over the parts that take it.
#include "core/contents/contents_layout.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace core;

namespace {

QFont PixelFont(int px, bool bold = false) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(px);
  f.setBold(bold);
  return f;
}

TListSettings Settings(int columns, int zoom = 100) {
  TListSettings s;
  s.Columns = columns;
  s.Zoom = zoom;
  s.ItemFont = PixelFont(10);
  s.GroupFont = PixelFont(10, true);
  return s;
}

TListPart Part(int side, TListPartKind kind, QPoint origin, int w, int h, int spine = 0) {
  TListPart p;
  p.SideIndex = side;
  p.Kind = kind;
  p.Origin = origin;
  p.Width = w;
  p.Height = h;
  p.SpineRight = spine;
  return p;
}

void FillItems(TFileList& list, int n, const QString& prefix = QStringLiteral("Item ")) {
  for (int i = 0; i < n; ++i) list.Add(prefix + QString::number(i));
}

TEST(ContentsLayout, ColumnsAndSeparatorsPerKindOfPart) {
  struct Case {
    const char* what;
    TListPart part;
    int columns;
    int zoom;
    TListColumns geometry;
    std::vector<int> separatorXs;
    int top, bottom, pen;
  };
  const QPoint o(20, 20);
  const std::vector<Case> cases = {
      {"front, 3 columns", Part(0, TListPartKind::Plain, o, 456, 300), 3, 100, {152, 0, 3},
       {172, 324}, 30, 310, 1},
      {"back between its spines", Part(2, TListPartKind::Back, o, 500, 300, 30), 3, 100,
       {146, 30, 3}, {196, 342}, 30, 310, 1},
      {"DVD box, right half then left", Part(4, TListPartKind::DVDBox, o, 600, 300, 310), 2, 100,
       {145, 310, 2}, {475, 165}, 30, 310, 1},
      {"sleeve, both faces", Part(7, TListPartKind::Sleeve, o, 600, 300), 2, 100, {150, 0, 4},
       {170, 470}, 30, 310, 1},
      {"zero columns taken as one", Part(0, TListPartKind::Plain, o, 456, 300), 0, 100,
       {456, 0, 1}, {}, 30, 310, 1},
      {"zoom 200", Part(1, TListPartKind::Plain, o, 912, 600), 3, 200, {304, 0, 3}, {324, 628},
       40, 600, 2},
      {"spines wider than the back", Part(2, TListPartKind::Back, o, 100, 300, 80), 2, 100,
       {-30, 80, 2}, {}, 30, 310, 1},
  };
  for (const Case& c : cases) {
    const TListColumns g = ListColumnsOf(c.part, c.columns);
    EXPECT_EQ(g.Width, c.geometry.Width) << c.what;
    EXPECT_EQ(g.Offset, c.geometry.Offset) << c.what;
    EXPECT_EQ(g.Count, c.geometry.Count) << c.what;

    TListSettings s = Settings(c.columns, c.zoom);
    s.ColumnSeparators = true;
    TFileList empty;
    const TListLayout layout = LayoutFileList(empty, {c.part}, s);
    std::vector<int> xs;
    for (const TListSeparator& sep : layout.Separators) {
      xs.push_back(sep.X);
      EXPECT_EQ(sep.Top, c.top) << c.what;
      EXPECT_EQ(sep.Bottom, c.bottom) << c.what;
    }
    EXPECT_EQ(xs, c.separatorXs) << c.what;
    EXPECT_EQ(layout.PenWidth, c.pen) << c.what;
    EXPECT_TRUE(layout.Lines.empty());
  }
}

TEST(ContentsLayout, SeparatorsOnlyWhenAskedAndOnPartsThatTakeTheList) {
  std::vector<TListPart> parts = {Part(0, TListPartKind::Plain, {0, 0}, 300, 200),
                                  Part(1, TListPartKind::Plain, {0, 300}, 300, 200)};
  parts[1].DrawList = false;
  TFileList list;
  FillItems(list, 3);
  TListSettings s = Settings(3);
  EXPECT_TRUE(LayoutFileList(list, parts, s).Separators.empty());
  s.ColumnSeparators = true;
  const TListLayout layout = LayoutFileList(list, parts, s);
  ASSERT_EQ(layout.Separators.size(), 2u);
  for (const TListSeparator& sep : layout.Separators) EXPECT_EQ(sep.Part, 0);
}

// A long list runs down each column, on to the next column and the next part that takes
// it, and stops where the parts end.
TEST(ContentsLayout, LongListFlowsOverColumnsAndParts) {
  std::vector<TListPart> parts = {Part(0, TListPartKind::Plain, {20, 20}, 456, 100),
                                  Part(1, TListPartKind::Plain, {20, 200}, 456, 100),
                                  Part(2, TListPartKind::Back, {20, 400}, 500, 100, 30)};
  parts[1].DrawList = false;  // skipped
  TFileList list;
  FillItems(list, 50);
  const TListLayout layout = LayoutFileList(list, parts, Settings(3));
  // Lines 12 px apart from 10 px below the top; a line must end 10 px above the bottom:
  // six lines per column, three columns per part, two parts.
  ASSERT_EQ(layout.Lines.size(), 36u);
  EXPECT_EQ(layout.EntriesLeftOver, 14);
  struct Expect {
    int line, part, x, y;
  };
  const Expect expects[] = {
      {0, 0, 30, 30},   {5, 0, 30, 90},   {6, 0, 182, 30},  {12, 0, 334, 30},
      {17, 0, 334, 90}, {18, 2, 60, 410}, {24, 2, 206, 410}, {35, 2, 352, 470},
  };
  for (const Expect& e : expects) {
    const TListLine& l = layout.Lines[size_t(e.line)];
    EXPECT_EQ(l.Part, e.part) << e.line;
    EXPECT_EQ(l.X, e.x) << e.line;
    EXPECT_EQ(l.Y, e.y) << e.line;
    EXPECT_EQ(l.Text, QStringLiteral("Item ") + QString::number(e.line));
  }
  for (const TListLine& l : layout.Lines) {
    const TListPart& p = parts[size_t(l.Part)];
    EXPECT_LE(l.Y + 10, p.Origin.y() + p.Height - 10);
  }
}

TEST(ContentsLayout, DVDBoxRightHalfFirstSleeveBothFaces) {
  std::vector<TListPart> parts = {Part(7, TListPartKind::Sleeve, {0, 0}, 600, 100),
                                  Part(4, TListPartKind::DVDBox, {0, 200}, 600, 100, 310)};
  TFileList list;
  FillItems(list, 6 * 4 + 6 * 2);
  const TListLayout layout = LayoutFileList(list, parts, Settings(1));
  ASSERT_EQ(layout.Lines.size(), 24u);
  const int sleeveColumnXs[] = {10, 310};  // one column per face
  for (int c = 0; c < 2; ++c) EXPECT_EQ(layout.Lines[size_t(6 * c)].X, sleeveColumnXs[c]);
  EXPECT_EQ(layout.Lines[12].Part, 1);
  EXPECT_EQ(layout.Lines[12].X, 10 + 310);  // right of the spine
  EXPECT_EQ(layout.Lines[18].X, 10);        // then the left half
  EXPECT_EQ(layout.Lines[18].Y, 210);
  EXPECT_EQ(layout.EntriesLeftOver, 12);
}

TEST(ContentsLayout, GroupsIndentTheirEntries) {
  TFileList list;
  TFileList* cd = list.AddFolder(QStringLiteral("CD"));
  cd->Add(QStringLiteral("one"));
  cd->AddFolder(QStringLiteral("Extras"))->Add(QStringLiteral("video"));
  list.Add(QStringLiteral("after"));
  TListSettings s = Settings(1);
  s.GroupFont = PixelFont(12, true);
  const TListLayout layout =
      LayoutFileList(list, {Part(0, TListPartKind::Plain, {0, 0}, 400, 400)}, s);
  struct Expect {
    const char* text;
    bool group;
    int level, x, y;
  };
  // Group lines are 12 px high, item lines 10 px, each spaced by 2 more.
  const Expect expects[] = {{"CD", true, 0, 10, 10},    {"one", false, 1, 20, 24},
                            {"Extras", true, 1, 20, 36}, {"video", false, 2, 30, 50},
                            {"after", false, 0, 10, 62}};
  ASSERT_EQ(layout.Lines.size(), std::size(expects));
  for (size_t i = 0; i < std::size(expects); ++i) {
    const TListLine& l = layout.Lines[i];
    EXPECT_EQ(l.Text, QString::fromLatin1(expects[i].text));
    EXPECT_EQ(l.Group, expects[i].group) << i;
    EXPECT_EQ(l.Level, expects[i].level) << i;
    EXPECT_EQ(l.X, expects[i].x) << i;
    EXPECT_EQ(l.Y, expects[i].y) << i;
  }
  EXPECT_EQ(layout.GroupFont.pixelSize(), 12);
  EXPECT_TRUE(layout.GroupFont.bold());
}

// Away from 100 % the fractions of the zoomed line height are carried from line to line.
TEST(ContentsLayout, LineSpacingCarriesFractionsAtOtherZooms) {
  struct Case {
    int zoom;
    int fontPx;
    std::vector<int> ys;
  };
  const Case cases[] = {
      {100, 13, {10, 25, 40, 55, 70}},
      // 13 px at 150 %: 19.5 px, cut to 19; each step adds 0.5 + 3 carried.
      {150, 13, {15, 38, 60, 83, 105}},
      {50, 10, {5, 11, 17, 23, 29}},
  };
  for (const Case& c : cases) {
    TListSettings s = Settings(1, c.zoom);
    s.ItemFont = PixelFont(c.fontPx);
    TFileList list;
    FillItems(list, int(c.ys.size()));
    const TListLayout layout =
        LayoutFileList(list, {Part(0, TListPartKind::Plain, {0, 0}, 1000, 1000)}, s);
    std::vector<int> ys;
    for (const TListLine& l : layout.Lines) ys.push_back(l.Y);
    EXPECT_EQ(ys, c.ys) << c.zoom;
  }
}

TEST(ContentsLayout, LinesAreCutToTheColumn) {
  const QString longText = QStringLiteral("The quick brown fox jumps over the lazy dog");
  TFileList list;
  list.Add(longText);
  list.AddFolder(QStringLiteral("A folder with a long name"))->Add(longText);
  list.Add(QStringLiteral("ok"));
  struct Case {
    int width;  // of the part; one column
    std::vector<bool> empty;
  };
  // Column 100: 100 - 15 px of reserve for the first level, 10 less for the second.
  // Column 30: too narrow for the second level's indent, which leaves an empty line.
  const Case cases[] = {{100, {false, false, false, false}}, {30, {false, false, true, false}}};
  for (const Case& c : cases) {
    const TListSettings s = Settings(1);
    const TListLayout layout =
        LayoutFileList(list, {Part(0, TListPartKind::Plain, {0, 0}, c.width, 400)}, s);
    ASSERT_EQ(layout.Lines.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      const TListLine& l = layout.Lines[i];
      EXPECT_EQ(l.Text.isEmpty(), bool(c.empty[i])) << c.width << " " << i;
      const QFontMetrics fm(l.Group ? layout.GroupFont : layout.ItemFont);
      const int avail = c.width - 10 * l.Level - 15;
      const QString full = i == 0 || i == 2 ? longText
                           : i == 1         ? QStringLiteral("A folder with a long name")
                                            : QStringLiteral("ok");
      ASSERT_TRUE(full.startsWith(l.Text));
      if (!l.Text.isEmpty()) {
        EXPECT_LE(fm.horizontalAdvance(l.Text), avail) << i;
      }
      if (l.Text.size() < full.size() && avail >= 0) {
        EXPECT_GT(fm.horizontalAdvance(full.left(l.Text.size() + 1)), avail) << i;
      }
    }
  }
}

// The cut is the longest start of the text that the text engine measures within the
// column, for plain, accented and composed texts, at several zooms and widths.
TEST(ContentsLayout, CutMatchesTheTextEngine) {
  const QStringList texts = {
      QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789"),
      QStringLiteral("Éléphant à l'école, naïve façade œuvre"),
      QStringLiteral("WWWWWWWWWWiiiiiiiiiiiiiiiiii....,,,,,,mmmmmmmm"),
      QStringLiteral("e\u0301e\u0301 combining marks and 漢字 and \U0001F3B5 notes"),
  };
  for (int zoom : {100, 150, 625}) {
    for (int width : {60, 97, 150, 251}) {
      TFileList list;
      for (const QString& t : texts) list.Add(t);
      TListSettings s = Settings(1, zoom);
      s.ItemFont = PixelFont(13);
      const int columnWidth = width * zoom / 100;
      const TListLayout layout = LayoutFileList(
          list, {Part(0, TListPartKind::Plain, {0, 0}, columnWidth, 100000)}, s);
      ASSERT_EQ(layout.Lines.size(), size_t(texts.size()));
      const QFontMetrics fm(layout.ItemFont);
      const int avail = columnWidth - 10 * zoom * 3 / 200;
      for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& cut = layout.Lines[size_t(i)].Text;
        ASSERT_TRUE(texts[i].startsWith(cut));
        EXPECT_LE(fm.horizontalAdvance(cut), avail) << zoom << " " << width << " " << i;
        if (cut.size() < texts[i].size()) {
          qsizetype next = cut.size() + 1;
          if (texts[i].at(next - 1).isHighSurrogate()) ++next;
          EXPECT_GT(fm.horizontalAdvance(texts[i].left(next)), avail)
              << zoom << " " << width << " " << i;
        }
      }
    }
  }
}

TEST(ContentsLayout, LinesJumpBelowObjectsInTheirWay) {
  struct Case {
    const char* what;
    int columns;
    std::vector<TListRect> objects;
    std::vector<std::pair<int, int>> lineYs;  // line index, y
  };
  const std::vector<Case> cases = {
      {"no objects", 1, {}, {{0, 10}, {1, 22}, {2, 34}, {3, 46}}},
      // The line at 34 would run into the object at 40: it goes below it (40 + 60 + 1).
      {"across the column", 1, {{50, 40, 150, 100}}, {{0, 10}, {1, 22}, {2, 101}, {3, 113}}},
      {"above the lines", 1, {{0, 0, 300, 5}}, {{0, 10}, {1, 22}, {2, 34}}},
      // Inside an object the line moves down by the object's whole height.
      {"line starts inside", 1, {{0, 5, 300, 30}}, {{0, 36}, {1, 48}}},
      // In the second column only: the first column is untouched, the second jumps.
      {"in the next column", 2, {{200, 40, 250, 100}},
       {{0, 10}, {2, 34}, {22, 274}, {23, 10}, {24, 22}, {25, 101}}},
      {"reversed rectangle", 1, {{50, 40, 150, 20}}, {{0, 10}, {1, 22}}},
  };
  for (const Case& c : cases) {
    TListPart part = Part(0, TListPartKind::Plain, {0, 0}, 300, 300);
    part.Objects = c.objects;
    TFileList list;
    FillItems(list, 30);
    const TListLayout layout = LayoutFileList(list, {part}, Settings(c.columns));
    for (const auto& [index, y] : c.lineYs) {
      ASSERT_LT(size_t(index), layout.Lines.size()) << c.what;
      EXPECT_EQ(layout.Lines[size_t(index)].Y, y) << c.what << " line " << index;
      EXPECT_EQ(layout.Lines[size_t(index)].Text, QStringLiteral("Item ") + QString::number(index));
    }
  }
}

// Values a damaged design can hold never stall or break the layout.
TEST(ContentsLayout, DamagedSettingsEndQuickly) {
  struct Case {
    const char* what;
    TListPart part;
    int columns;
    int zoom;
  };
  TListPart narrowBack = Part(2, TListPartKind::Back, {0, 0}, 100, 300, 80);
  narrowBack.Objects = {{150, 50, 200, 90}, {0, 10, 300, 5}, {-50, 0, -10, 400}};
  TListPart inverted = Part(0, TListPartKind::Plain, {0, 0}, 300, 300);
  inverted.Objects = {{0, 290, 300, -10000}, {0, 0, 300, 300}};
  const std::vector<Case> cases = {
      {"no columns", Part(0, TListPartKind::Plain, {0, 0}, 300, 300), 0, 100},
      {"negative columns", Part(0, TListPartKind::Plain, {0, 0}, 300, 300), -7, 100},
      {"many columns", Part(7, TListPartKind::Sleeve, {0, 0}, 300, 300), 100000, 100},
      {"negative column width with objects", narrowBack, 3, 100},
      {"objects covering the part", inverted, 2, 100},
      {"zero zoom", Part(0, TListPartKind::Plain, {0, 0}, 300, 300), 3, 0},
      {"flat part", Part(0, TListPartKind::Plain, {0, 0}, 300, 0), 3, 100},
      {"empty part", Part(4, TListPartKind::DVDBox, {0, 0}, 0, 0, 0), 3, 100},
  };
  TFileList list;
  for (int i = 0; i < 200; ++i) FillItems(*list.AddFolder(QStringLiteral("F")), 5);
  for (const Case& c : cases) {
    QElapsedTimer t;
    t.start();
    TListSettings s = Settings(c.columns, c.zoom);
    s.ColumnSeparators = true;
    const TListLayout layout = LayoutFileList(list, {c.part}, s);
    EXPECT_LT(t.elapsed(), 3000) << c.what;
    EXPECT_EQ(int(layout.Lines.size()) + layout.EntriesLeftOver, list.TotalCount()) << c.what;
  }
}

int DarkPixels(const QImage& img, const QRect& r) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) n += qGray(line[x]) < 128;
  }
  return n;
}

TEST(ContentsLayout, DrawsOnlyThePartAsked) {
  std::vector<TListPart> parts = {Part(0, TListPartKind::Plain, {20, 20}, 300, 200),
                                  Part(5, TListPartKind::Plain, {400, 20}, 300, 200),
                                  Part(5, TListPartKind::Plain, {400, 20}, 300, 200)};
  parts[2].Page = 1;  // the booklet's second page, at the same place on the canvas
  TListSettings s = Settings(2);
  s.ColumnSeparators = true;
  TFileList list;
  FillItems(list, 60);  // 15 lines per column: front, first page and half the second
  const TListLayout layout = LayoutFileList(list, parts, s);
  const QRect front(20, 20, 300, 200), booklet(400, 20, 300, 200);
  struct Case {
    int side, page;
    bool frontInk, bookletInk;
  };
  const Case cases[] = {{0, 0, true, false}, {5, 0, false, true}, {5, 1, false, true}, {3, 0, false, false}};
  int pageInk[2] = {0, 0};
  for (const Case& c : cases) {
    QImage img(760, 260, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    DrawFileList(p, layout, parts, c.side, c.page);
    p.end();
    EXPECT_EQ(DarkPixels(img, front) > 0, c.frontInk) << c.side << " " << c.page;
    EXPECT_EQ(DarkPixels(img, booklet) > 0, c.bookletInk) << c.side << " " << c.page;
    if (c.side == 0) {
      // The separator between the two columns, from the margin down.
      EXPECT_EQ(qGray(img.pixel(20 + 150, 20 + 100)), 0);
      EXPECT_EQ(qGray(img.pixel(20 + 150, 20 + 5)), 255);
    }
    if (c.side == 5) pageInk[c.page] = DarkPixels(img, QRect(400, 20, 300, 200));
  }
  EXPECT_GT(pageInk[0], pageInk[1]);  // the second page holds half as many lines
}

}  // namespace
