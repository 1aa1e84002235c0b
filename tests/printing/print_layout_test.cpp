// The layout model: where placed labels end up, unit switches, names.
#include "layout_test_util.h"
#include "printing/print_layout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using layouttest::DefaultKinds;

namespace {

// Tolerance for places that come out of sums and halves in doubles, such as 100 - kDisc / 2.
constexpr double kEps = 1e-9;
constexpr double kMM = 25.4;

// The first eight fields go to AddItem in this order. aligned 0 takes left and top as the corner,
// 2 takes them as the centre, and 1 attaches the label to the one at index alignWith: alignTo 0
// puts it right of that label, 1 below, 2 left, 3 above. For a disc (kind 4) width is the outer
// diameter and height the hole. Zero sizes stand for the size of the kind.
struct Placed {
  int kind;
  int aligned;
  double left, top, width, height;
  int alignWith, alignTo;
  double wantLeft, wantTop;  // resolved, in the layout's unit (mm)
};

// alignWith counts from 0 within labels, so inserting or reordering labels in a case changes what
// the others attach to.
struct PlacementCase {
  const char* what;
  std::vector<Placed> labels;
};

// Front kind: 4.75 x 4.7 in; disc kind: 4.6 in both ways (see DefaultKinds).
const double kFrontW = 4.75 * kMM, kFrontH = 4.7 * kMM, kDisc = 4.6 * kMM;

// Stored positions such as 999 must have no effect on an attached label whose target resolves.
// Below the 120/40 disc at top 10 the label lands at 10 + 120 = 130, not at 50. In the four-label
// chain, label 1 starts at 10 + 20 = 30, label 2 drops to 10 + 50 = 60, and label 3 moves left to
// 30 - 5 = 25. Where no target can be resolved (circle, self, index out of range, unknown edge),
// the stored left and top are the result.
const PlacementCase kPlacementCases[] = {
    {"absolute top-left", {{1, 0, 10, 20, 0, 0, 0, 0, 10, 20}}},
    {"centred disc with its own size: half the outer diameter both ways",
     {{4, 2, 100, 100, 120, 40, 0, 0, 40, 40}}},
    {"centred disc from the design: the kind's diameter both ways",
     {{4, 2, 100, 100, 0, 0, 0, 0, 100 - kDisc / 2, 100 - kDisc / 2}}},
    {"centred front with only a width uses the kind's size",
     {{1, 2, 100, 100, 50, 0, 0, 0, 100 - kFrontW / 2, 100 - kFrontH / 2}}},
    {"centred front with its own size", {{1, 2, 100, 100, 50, 30, 0, 0, 75, 85}}},
    {"below a disc with its own size: the outer diameter, not the hole",
     {{4, 0, 10, 10, 120, 40, 0, 0, 10, 10}, {1, 1, 999, 999, 0, 0, 0, 1, 10, 130}}},
    {"right of a label from the design: the kind's width",
     {{1, 0, 10, 10, 0, 0, 0, 0, 10, 10}, {3, 1, 0, 0, 0, 0, 0, 0, 10 + kFrontW, 10}}},
    {"left of a label: the own width",
     {{1, 0, 200, 10, 0, 0, 0, 0, 200, 10}, {1, 1, 0, 0, 30, 20, 0, 2, 170, 10}}},
    {"above a label: the own height",
     {{1, 0, 10, 200, 0, 0, 0, 0, 10, 200}, {1, 1, 0, 0, 30, 20, 0, 3, 10, 180}}},
    {"above a disc label: its own diameter counts as height",
     {{1, 0, 10, 200, 0, 0, 0, 0, 10, 200}, {4, 1, 0, 0, 117, 41, 0, 3, 10, 83}}},
    {"attached to a centred label",
     {{4, 2, 100, 100, 120, 40, 0, 0, 40, 40}, {1, 1, 0, 0, 10, 10, 0, 0, 160, 40}}},
    {"unknown edge keeps the stored position",
     {{1, 0, 10, 10, 0, 0, 0, 0, 10, 10}, {1, 1, 55, 66, 0, 0, 0, 7, 55, 66}}},
    {"a chain resolves its targets first",
     {{1, 0, 10, 10, 20, 30, 0, 0, 10, 10},
      {1, 1, 0, 0, 40, 50, 0, 0, 30, 10},
      {1, 1, 0, 0, 5, 5, 1, 1, 30, 60},
      {1, 1, 0, 0, 5, 5, 2, 2, 25, 60}}},
    {"a chain written before its root",
     {{1, 1, 0, 0, 5, 5, 1, 1, 10, 40}, {1, 0, 10, 10, 20, 30, 0, 0, 10, 10}}},
    {"a circle of attachments: its labels stay where they are stored",
     {{1, 1, 11, 12, 10, 10, 1, 0, 11, 12}, {1, 1, 21, 22, 10, 10, 0, 1, 21, 22}}},
    {"a label leading into a circle follows the circle's label",
     {{1, 1, 11, 12, 10, 10, 1, 0, 11, 12},
      {1, 1, 21, 22, 10, 10, 0, 1, 21, 22},
      {1, 1, 0, 0, 10, 10, 1, 1, 21, 32}}},
    {"attached to itself", {{1, 1, 7, 8, 0, 0, 0, 1, 7, 8}}},
    {"target index out of range",
     {{1, 1, 7, 8, 0, 0, 5, 0, 7, 8}, {1, 1, 9, 10, 0, 0, -1, 1, 9, 10}}},
    {"a chain ending at an index out of range",
     {{1, 1, 7, 8, 10, 10, 99, 0, 7, 8}, {1, 1, 0, 0, 10, 10, 0, 1, 7, 18}}},
};

// Unit 2 is millimetres, the unit of the expected places. The kinds must lie in 1 to 8, because
// AddItem adds nothing for others and later indices would then shift.
std::unique_ptr<TPrintLayout> LayoutOf(const std::vector<Placed>& labels) {
  auto layout = TPrintLayout::CreateNew("test", 1, 2, DefaultKinds());
  for (const Placed& p : labels)
    layout->AddItem(p.kind, p.aligned, p.left, p.top, p.width, p.height, p.alignWith, p.alignTo);
  return layout;
}

TEST(PrintLayoutPlacement, ResolvesEveryKindOfPosition) {
  for (const PlacementCase& c : kPlacementCases) {
    SCOPED_TRACE(c.what);
    auto layout = LayoutOf(c.labels);
    // Stops the test before the loop indexes past the end if a label was not added.
    ASSERT_EQ(layout->FPlacedItems.size(), c.labels.size());
    // Labels are asked in index order, so in the chain written before its root the dependent label
    // is resolved before its target has been asked for.
    for (size_t i = 0; i < c.labels.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(layout->FPlacedItems[i]->GetLeft(), c.labels[i].wantLeft, kEps);
      EXPECT_NEAR(layout->FPlacedItems[i]->GetTop(), c.labels[i].wantTop, kEps);
    }
  }
}

TEST(PrintLayoutPlacement, LongChainsAndLargeCirclesTerminate) {
  // 5000 labels each right of the next one, the last absolute: no deep recursion.
  constexpr int n = 5000;
  auto chain = TPrintLayout::CreateNew("chain", 1, 2, DefaultKinds());
  // Label i hangs on i + 1, so asking label 0 walks the whole list. Each link adds a width of 1 to
  // the root's left of 3: 3 + 4999 = 5002.
  for (int i = 0; i < n - 1; ++i) chain->AddItem(1, 1, 0, 0, 1, 1, i + 1, 0);
  chain->AddItem(1, 0, 3, 4, 1, 1, 0, 0);
  EXPECT_NEAR(chain->FPlacedItems[0]->GetLeft(), 3 + (n - 1), 1e-6);
  EXPECT_NEAR(chain->FPlacedItems[0]->GetTop(), 4, 1e-6);

  // The same labels closed into one circle stay at their stored positions.
  chain->FPlacedItems.back()->SetAligned(1);
  // Label 0 becomes the target of the last label, which keeps its edge. SetAligned(1) is needed as
  // well, since an absolute label would still end the chain.
  chain->FPlacedItems.back()->SetAttachment(0, chain->FPlacedItems.back()->FAlignTo);
  // 17 differs from the stored left of the other labels (0, or 3 for the last), so the result can
  // only be this label's own stored value. It also shows that an edit counts after places have
  // already been asked for.
  chain->FPlacedItems[17]->SetPosition(17, chain->FPlacedItems[17]->FTop);
  EXPECT_NEAR(chain->FPlacedItems[17]->GetLeft(), 17, kEps);
}

TEST(PrintLayoutPlacement, ResolvesInTheLayoutsUnit) {
  // The same sheet in inches and in centimetres gives the same place.
  auto inches = TPrintLayout::CreateNew("in", 1, 0, DefaultKinds());
  // The disc takes its 4.6 in diameter from the kind, so its corner is at 4.25 - 2.3 = 1.95 and
  // 3.0 - 2.3 = 0.7.
  inches->AddItem(4, 2, 4.25, 3.0, 0, 0, 0, 0);
  inches->AddItem(1, 1, 0, 0, 0, 0, 0, 1);
  auto cm = TPrintLayout::CreateNew("cm", 1, 0, DefaultKinds());
  cm->AddItem(4, 2, 4.25, 3.0, 0, 0, 0, 0);
  cm->AddItem(1, 1, 0, 0, 0, 0, 0, 1);
  // Switched only after the labels are added, so that their stored numbers are converted. The
  // sizes taken from the kinds must follow the new unit too, or the second label would be
  // misplaced.
  cm->SetUnits(1);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(cm->FPlacedItems[i]->GetLeft(), inches->FPlacedItems[i]->GetLeft() * 2.54, 1e-9);
    EXPECT_NEAR(cm->FPlacedItems[i]->GetTop(), inches->FPlacedItems[i]->GetTop() * 2.54, 1e-9);
  }
  // Pins the inch result itself, as the comparison above would also pass if both layouts were
  // wrong alike: 0.7 + 4.6 = 5.3.
  EXPECT_NEAR(inches->FPlacedItems[1]->GetTop(), 3.0 - 2.3 + 4.6, kEps);
}

TEST(PrintLayoutUnits, SetUnitsConvertsPlacedLabelsAndGridButNotThePage) {
  struct Case {
    int from, to;
    double value, want;
  };
  // Units 0, 1 and 2 are inches, centimetres and millimetres. An unknown unit such as 9 counts
  // with the factor of inches, so 0 to 9 leaves 5.0 alone and 9 to 2 multiplies by 25.4.
  const Case cases[] = {
      {0, 2, 1.0, 25.4}, {0, 1, 1.0, 2.54}, {2, 0, 25.4, 1.0}, {1, 2, 3.0, 30.0},
      {2, 2, 7.0, 7.0},  {0, 9, 5.0, 5.0},  {9, 2, 1.0, 25.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    auto layout = TPrintLayout::CreateNew("u", 1, c.from, DefaultKinds());
    layout->SetCustomPageSize(8.5, 11);
    // Four different multiples, so that a mix-up between left, top, width and height shows.
    layout->AddItem(1, 0, c.value, 2 * c.value, 3 * c.value, 4 * c.value, 0, 0);
    layout->SetGridInfo(1, 2, 3, c.value, c.value, c.value, c.value, c.value, c.value);
    layout->SetUnits(c.to);
    EXPECT_EQ(layout->FUnits, c.to);
    const TPlacedPrintItem& p = *layout->FPlacedItems[0];
    EXPECT_NEAR(p.FLeft, c.want, 1e-12);
    EXPECT_NEAR(p.FTop, 2 * c.want, 1e-12);
    EXPECT_NEAR(p.Width(), 3 * c.want, 1e-12);
    EXPECT_NEAR(p.Height(), 4 * c.want, 1e-12);
    for (double g : {layout->FGridLeft, layout->FGridTop, layout->FGridWidth, layout->FGridHeight,
                     layout->FGridDistH, layout->FGridDistV})
      EXPECT_NEAR(g, c.want, 1e-12);
    // Compared exactly: the page size keeps its numbers through a switch of unit.
    EXPECT_EQ(layout->CustomPageWidth(), 8.5);
    EXPECT_EQ(layout->CustomPageHeight(), 11);
    // The physical length must survive the switch: 3 cm became 30 mm, and both are 3 / 2.54 =
    // 1.181 in.
    EXPECT_NEAR(layout->ToInches(c.want), c.value / LayoutUnitFactor(c.from), 1e-12);
    EXPECT_NEAR(layout->FromInches(layout->ToInches(c.want)), c.want, 1e-12);
  }
}

TEST(PrintLayoutModel, CreationAndAddItem) {
  auto kinds = DefaultKinds();
  auto layout = TPrintLayout::CreateNew("Name", 2, 1, kinds);
  EXPECT_EQ(layout->FName, "Name");
  EXPECT_EQ(layout->FOrientation, 2);
  EXPECT_EQ(layout->FUnits, 1);
  EXPECT_TRUE(layout->FPrinterPageSize);
  EXPECT_FALSE(layout->FGridInfoPresent);
  EXPECT_TRUE(layout->FFileName.isEmpty());
  EXPECT_EQ(layout->FItems, kinds);  // shared, not copied

  // Kinds are numbered from 1 to 8; a number on either side of that range is ignored without
  // adding a label.
  layout->AddItem(9, 0, 1, 2, 3, 4, 0, 0);
  layout->AddItem(0, 0, 1, 2, 3, 4, 0, 0);
  EXPECT_TRUE(layout->FPlacedItems.empty());

  // Target 5 and edge 6 do not exist here, yet they are stored as given; they matter only when the
  // place is resolved.
  layout->AddItem(4, 2, 1, 2, 3, 4, 5, 6);
  ASSERT_EQ(layout->FPlacedItems.size(), 1u);
  const TPlacedPrintItem& p = *layout->FPlacedItems[0];
  // Kind 4 is entry 3 of the list, and the label points at the shared object itself.
  EXPECT_EQ(p.FItem, kinds[3].get());
  EXPECT_EQ(p.FLayout, layout.get());
  EXPECT_TRUE(p.FEnabled);
  EXPECT_TRUE(p.FPreview.isNull());
  EXPECT_EQ(p.FAligned, 2);
  EXPECT_EQ(p.FAlignWith, 5);
  EXPECT_EQ(p.FAlignTo, 6);

  // A layout read for the toolbox owns eight kinds of its own, named as the parts.
  auto own = TPrintLayout::CreateFromFile(QString());
  ASSERT_EQ(own->FItems.size(), 8u);
  EXPECT_EQ(own->FItems[4]->FName, "DVD Box");
  EXPECT_EQ(own->FItems[6]->FName, "Business Card");
  EXPECT_EQ(own->FItems[6]->FKind, 7);
  EXPECT_EQ(own->FItems[6]->FWidth, 0);
}

TEST(PrintLayoutNames, KindAndElementNames) {
  const char* const names[] = {"Front", "Inside", "Back", "Disk", "DVDBox", "Booklet", "Bus.Card", "Sleeve"};
  // The numbers start at 1 while the array starts at 0; 0 and 9 give an empty name.
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(PrintKindName(k), names[k - 1]);
  EXPECT_TRUE(PrintKindName(0).isEmpty());
  EXPECT_TRUE(PrintKindName(9).isEmpty());

  // A dot, a space, a digit and a letter outside ASCII each become one underscore, so the length
  // stays the same: "Label 2" ends in two.
  const struct {
    QString in, out;
  } cases[] = {
      {"Bus.Card", "Bus_Card"},
      {"DVD Box", "DVD_Box"},
      {"Label 2", "Label__"},
      {QString::fromUtf8("Unutrašnja"), "Unutra_nja"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(XmlElementName(c.in), c.out) << c.in.toStdString();
}

TEST(PrintLayoutNames, UniqueLayoutFileName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path() + '/';

  // Characters file names cannot hold are dropped; other characters stay.
  EXPECT_EQ(UniqueLayoutFileName(folder, "A4: 2/3 \"discs\" <*?|\\>", false), "A4 23 discs .xml");
  EXPECT_EQ(UniqueLayoutFileName(folder, QString::fromUtf8("Čaša ±"), true), QString::fromUtf8("Čaša ±.xml"));
  // Control characters go as well, and so does half of a surrogate pair, which is no valid
  // character by itself.
  EXPECT_EQ(UniqueLayoutFileName(folder, QString("tab\there\x01") + QChar(0xD800), false), "tabhere.xml");

  ASSERT_TRUE(layouttest::WriteFile(folder + "name.xml", "x"));
  // With false as the last argument a file of that name does not matter; with true the first free
  // number from 2 on is added.
  EXPECT_EQ(UniqueLayoutFileName(folder, "name", false), "name.xml");
  // The search for a free name uses the cleaned name: "na:me" becomes "name", which is taken.
  EXPECT_EQ(UniqueLayoutFileName(folder, "na:me", true), "name (2).xml");
  ASSERT_TRUE(layouttest::WriteFile(folder + "name (2).xml", "x"));
  EXPECT_EQ(UniqueLayoutFileName(folder, "name", true), "name (3).xml");
  // The folder may be given without its trailing slash.
  EXPECT_EQ(UniqueLayoutFileName(dir.path(), "name", true), "name (3).xml");

  // An empty name never gives the bare ".xml".
  EXPECT_EQ(UniqueLayoutFileName(folder, "", true), " (2).xml");
  // A name made only of dropped characters is treated like an empty one.
  EXPECT_EQ(UniqueLayoutFileName(folder, "::", true), " (2).xml");
  ASSERT_TRUE(layouttest::WriteFile(folder + " (2).xml", "x"));
  EXPECT_EQ(UniqueLayoutFileName(folder, "", true), " (3).xml");

  // A very long name still makes a file name the file system accepts.
  const QString longName = QString(300, QChar(0x0416));
  // The letter takes two bytes in UTF-8, so the name would need 600 bytes. The limit of 255 is on
  // bytes, not characters.
  const QString file = UniqueLayoutFileName(folder, longName, true);
  EXPECT_LE(file.toUtf8().size(), 255);
  EXPECT_TRUE(layouttest::WriteFile(folder + file, "x"));
  // The first file now exists, so a number is needed. Room for it must come from the name, as the
  // ending has to stay whole.
  const QString second = UniqueLayoutFileName(folder, longName, true);
  EXPECT_TRUE(second.endsWith(" (2).xml"));
  EXPECT_TRUE(layouttest::WriteFile(folder + second, "x"));
}

}  // namespace
