// The print dialog's rules without a window: the sheet preview's page, zoom and label
// rectangles, attachments, deleting, position modes, the grid tool, the size check and the
// number fields.
#include <gtest/gtest.h>

#include <QLocale>

#include "core/document/cd_label.h"
#include "layout_test_util.h"
#include "printing/print_dialog_rules.h"
#include "printing/print_layout.h"

using namespace printdlg;

namespace {

// The 1 is the orientation. Units 0 are inches and 2 millimetres, so a test that passes 2 gives
// its lengths in millimetres.
std::unique_ptr<TPrintLayout> NewLayout(int units = 0) {
  return TPrintLayout::CreateNew(QStringLiteral("t"), 1, units, layouttest::DefaultKinds());
}

}  // namespace

TEST(PrintDialogRules, PageOfThePreview) {
  const QSizeF printer(8.0, 10.5);
  EXPECT_EQ(PageSizeInches(nullptr, printer), printer);
  auto layout = NewLayout(2);
  layout->SetPrinterPageSize(false);
  layout->SetCustomPageSize(0, 0);
  EXPECT_EQ(PageSizeInches(layout.get(), printer), printer) << "0 x 0 previews the printer's page";
  // One side that counts as 0 is enough to fall back to the printer's page, whatever the other
  // side holds.
  layout->SetCustomPageSize(210, 0.0005);
  EXPECT_EQ(PageSizeInches(layout.get(), printer), printer) << "a length of 0 within 0.001";
  // The width is still 210 after the bad height. Orientation 2 then swaps the sides: 297 / 25.4 =
  // 11.69 inches wide and 210 / 25.4 = 8.27 high.
  layout->SetCustomPageSize(layout->CustomPageWidth(), 297);
  layout->SetOrientation(2);
  const QSizeF landscape = PageSizeInches(layout.get(), printer);
  EXPECT_NEAR(landscape.width(), 297 / 25.4, 1e-9);
  EXPECT_NEAR(landscape.height(), 210 / 25.4, 1e-9);
  // The flag wins over the stored custom size, and the printer's page comes back unturned although
  // the orientation is still 2.
  layout->SetPrinterPageSize(true);
  EXPECT_EQ(PageSizeInches(layout.get(), printer), printer);
}

TEST(PrintDialogRules, ZoomFitsThePageAndNeverDropsBelowOne) {
  // The width is the tighter side: 265 / (4.25 * 96) = 0.65, against 380 / (5.5 * 96) = 0.72. At
  // the expected 60 % the page is about 245 pixels wide, which leaves some 20 pixels of the box
  // free.
  EXPECT_EQ(SheetZoom(QSize(265, 380), QSizeF(4.25, 5.5), 96), 60);
  EXPECT_EQ(SheetZoom(QSize(5, 5), QSizeF(8.5, 11), 96), 1);
  EXPECT_EQ(SheetZoom(QSize(265, 380), QSizeF(0, 0), 96), 1);
  // The page is centred: its corners are equally far from the box's edges (within the
  // truncation of each coordinate).
  const QSize box(400, 400);
  const QSizeF page(4, 2);
  const int zoom = SheetZoom(box, page, 96);
  const QPoint tl = SheetPoint(0, 0, zoom, box, page, 96);
  const QPoint br = SheetPoint(4, 2, zoom, box, page, 96);
  EXPECT_NEAR(tl.x(), box.width() - br.x(), 2);
  EXPECT_NEAR(tl.y(), box.height() - br.y(), 2);
}

TEST(PrintDialogRules, LabelRectanglesAndPicking) {
  auto layout = NewLayout();
  // AddItem takes kind, position mode (0 absolute, 1 attached, 2 centred), left, top, width,
  // height, AlignWith (the target's index) and AlignTo.
  layout->AddItem(1, 0, 1, 1, 0, 0, 0, 0);        // front, the kind's size (4.75 x 4.7)
  layout->AddItem(4, 0, 1, 1, 2, 0.5, 0, 0);      // disc of its own size: 2 x 2
  layout->AddItem(6, 0, 0.5, 7, 2, 3, 0, 0);      // booklet: two pages wide
  const QSize box(850, 1100);
  const QSizeF page(8.5, 11);
  const int zoom = 100;
  // At zoom 100, 2 inches are 2 * 96 = 192 pixels. A disc's second size is its hole, so the 0.5
  // does not enter the rectangle.
  const QRect disc = LabelSheetRect(*layout->FPlacedItems[1], zoom, box, page, 96);
  EXPECT_EQ(disc.size(), QSize(192, 192));
  const QRect booklet = LabelSheetRect(*layout->FPlacedItems[2], zoom, box, page, 96);
  EXPECT_EQ(booklet.size(), QSize(384, 288));
  // Picking uses the kinds' default sizes; the highest index wins; edges do not count.
  const QPoint corner = SheetPoint(1, 1, zoom, box, page, 96);
  // Front and disc share this corner, so both hold the point and index 1 beats 0. The point lies
  // outside the round disc itself: the bounding rectangle decides.
  EXPECT_EQ(LabelAtPoint(*layout, corner + QPoint(10, 10), zoom, box, page, 96), 1);
  EXPECT_EQ(LabelAtPoint(*layout, corner, zoom, box, page, 96), -1);
  // The front reaches 1 + 4.75 = 5.75 across and 1 + 4.7 = 5.7 down, so 5.6 is still inside it.
  const QPoint frontOnly = SheetPoint(5.6, 5.6, zoom, box, page, 96);
  EXPECT_EQ(LabelAtPoint(*layout, frontOnly, zoom, box, page, 96), 0);
}

TEST(PrintDialogRules, AttachmentTargetsNeverLeadBackAndStopOnCircles) {
  auto layout = NewLayout();
  layout->AddItem(1, 0, 0, 0, 0, 0, 0, 0);  // 0 absolute
  layout->AddItem(1, 1, 0, 0, 0, 0, 0, 0);  // 1 attached to 0
  layout->AddItem(1, 1, 0, 0, 0, 0, 1, 0);  // 2 attached to 1
  // Attaching 0 to 1 would close the circle 0-1-0, and to 2 the longer 0-2-1-0, so the target's
  // whole chain has to be followed.
  EXPECT_FALSE(CanAlignTo(*layout, 0, 1));
  EXPECT_FALSE(CanAlignTo(*layout, 0, 2));
  EXPECT_TRUE(CanAlignTo(*layout, 2, 0));
  EXPECT_TRUE(CanAlignTo(*layout, 2, 1));
  EXPECT_FALSE(CanAlignTo(*layout, 1, 1)) << "never itself";
  // A circle between 3 and 4 that does not pass label 0, and a target outside the list.
  layout->AddItem(1, 1, 0, 0, 0, 0, 4, 0);
  layout->AddItem(1, 1, 0, 0, 0, 0, 3, 0);
  layout->AddItem(1, 1, 0, 0, 0, 0, 99, 0);
  // From 3 the chain runs 4, 3, 4 without meeting 0, so looking for the label's own index is not
  // enough to end the walk.
  EXPECT_FALSE(CanAlignTo(*layout, 0, 3));
  // Label 5 exists but its own target does not, while 17 is itself past the end; both are refused.
  EXPECT_FALSE(CanAlignTo(*layout, 0, 5));
  EXPECT_FALSE(CanAlignTo(*layout, 0, 17));
}

TEST(PrintDialogRules, DeletingRenumbersAttachments) {
  auto layout = NewLayout();
  layout->AddItem(1, 0, 5, 5, 0, 0, 0, 0);
  layout->AddItem(1, 2, 7, 7, 0, 0, 0, 0);   // centred
  layout->AddItem(1, 1, 9, 9, 0, 0, 0, 2);   // attached to 0
  layout->AddItem(1, 1, 3, 3, 0, 0, 1, 1);   // attached to 1
  DeletePlacedLabel(*layout, 0);
  ASSERT_EQ(layout->FPlacedItems.size(), 3u);
  // Its AlignWith is also 0, the deleted index, but a centred label is not attached, so its mode
  // must survive.
  EXPECT_EQ(layout->FPlacedItems[0]->FAligned, 2);
  EXPECT_EQ(layout->FPlacedItems[1]->FAligned, 0) << "its target is gone";
  EXPECT_EQ(layout->FPlacedItems[1]->FAlignTo, 0);
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[1]->GetLeft(), 9) << "back at its stored position";
  EXPECT_EQ(layout->FPlacedItems[2]->FAlignWith, 0) << "its target moved down";
  DeletePlacedLabel(*layout, 7);  // nothing there
  EXPECT_EQ(layout->FPlacedItems.size(), 3u);
}

TEST(PrintDialogRules, CentreModeKeepsTheLabelWhereItIs) {
  auto layout = NewLayout();
  layout->AddItem(1, 0, 10, 10, 40, 20, 0, 0);
  layout->AddItem(4, 0, 10, 10, 4, 1.5, 0, 0);  // a disc is as high as it is wide
  // In mode 2 FLeft and FTop hold the centre: 10 + 40 / 2 = 30 and 10 + 20 / 2 = 20. GetLeft turns
  // that back into the edge, 30 - 20 = 10.
  SetPositionMode(*layout, 0, 2);
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[0]->FLeft, 30);
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[0]->FTop, 20);
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[0]->GetLeft(), 10);
  SetPositionMode(*layout, 0, 1);  // attached: no number changes
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[0]->FLeft, 30);
  SetPositionMode(*layout, 0, 0);
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[0]->FLeft, 30) << "from attached, not from centre";
  // SetAligned changes the mode without touching the numbers, so the next call converts from the
  // centre: 30 - 20 = 10 and 20 - 10 = 10.
  layout->FPlacedItems[0]->SetAligned(2);
  SetPositionMode(*layout, 0, 0);
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[0]->FLeft, 10);
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[0]->FTop, 10);
  // Half the width is added, 10 + 4 / 2 = 12; half the stored height, the hole, would give 10.75.
  SetPositionMode(*layout, 1, 2);
  EXPECT_DOUBLE_EQ(layout->FPlacedItems[1]->FTop, 12);
}

TEST(PrintDialogRules, CaptionsCountEachKind) {
  auto layout = NewLayout();
  for (int kind : {1, 4, 1, 1}) layout->AddItem(kind, 0, 0, 0, 0, 0, 0, 0);
  const QString front = PrintKindName(1);
  EXPECT_EQ(LabelCaptions(*layout),
            (QStringList{front, PrintKindName(4), front + " (2)", front + " (3)"}));
}

TEST(PrintDialogRules, GridOfFrontsAndOfDiscs) {
  auto layout = NewLayout();
  // This label is there to be replaced: the grid must leave 2 * 3 = 6 labels, not 7.
  layout->AddItem(3, 0, 0, 0, 0, 0, 0, 0);
  TGridInput in;
  in.SideIndex = 0;
  in.Rows = 2;
  in.Columns = 3;
  in.Left = 0.5;
  in.Top = 0.25;
  in.Width = 4.75;
  in.Height = 4.7;
  in.DistH = 0.1;
  in.DistV = 0.2;
  BuildGrid(*layout, in);
  ASSERT_EQ(layout->FPlacedItems.size(), 6u);
  // A step is size plus gap: 4.75 + 0.1 = 4.85 across and 4.7 + 0.2 = 4.9 down. Labels are placed
  // row by row, so i % 3 is the column and i / 3 the row.
  const double lefts[] = {0.5, 5.35, 10.2};
  const double tops[] = {0.25, 5.15};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const auto& item = *layout->FPlacedItems[static_cast<size_t>(i)];
    EXPECT_EQ(item.FItem->FKind, 1);
    EXPECT_NEAR(item.FLeft, lefts[i % 3], 1e-9);
    EXPECT_NEAR(item.FTop, tops[i / 3], 1e-9);
    EXPECT_DOUBLE_EQ(item.Width(), 4.75);
    EXPECT_DOUBLE_EQ(item.Height(), 4.7);
  }
  EXPECT_TRUE(layout->FGridInfoPresent);
  EXPECT_EQ(layout->FGridID, 1);
  EXPECT_EQ(layout->FGridRows, 2);

  in.SideIndex = 3;  // discs: the row step is the diameter
  in.Rows = 2;
  in.Columns = 1;
  in.Width = 4.6;
  in.Height = 1.6;
  BuildGrid(*layout, in);
  ASSERT_EQ(layout->FPlacedItems.size(), 2u);
  EXPECT_NEAR(layout->FPlacedItems[1]->FTop, 0.25 + 4.8, 1e-9);

  // Negative, non-finite lengths and counts out of range are kept sane.
  in.SideIndex = 0;
  // Rows rise to 1 and columns drop to 99, hence 99 labels; the negative width and the NaN become
  // 0.
  in.Rows = 0;
  in.Columns = 500;
  in.Width = -3;
  in.Left = std::numeric_limits<double>::quiet_NaN();
  BuildGrid(*layout, in);
  EXPECT_EQ(layout->FPlacedItems.size(), 99u);
  EXPECT_EQ(layout->FPlacedItems[0]->Width(), 0);
  EXPECT_EQ(layout->FPlacedItems[0]->FLeft, 0);
}

TEST(PrintDialogRules, GridTypeEntriesAndSides) {
  // Side 3, the disc, is listed after 4 and 5, so an entry number cannot stand in for a side
  // index. The two conversions must undo each other.
  const int sides[] = {0, 1, 2, 4, 5, 3, 6};
  for (int entry = 0; entry < 7; ++entry) {
    EXPECT_EQ(GridEntrySideIndex(entry), sides[entry]);
    EXPECT_EQ(GridEntryOfSide(sides[entry]), entry);
  }
  EXPECT_EQ(GridEntryOfSide(7), 6) << "the sleeve reopens as business card";
  EXPECT_EQ(GridEntryOfSide(-1), 6);
}

TEST(PrintDialogRules, SizeMismatchFromAThousandth) {
  TCDLabel label;  // front 4.75 x 4.7, disc 4.6 / 1.6
  // Sizes are in the layout's unit and so is the tolerance: 0.001 mm too much is a mismatch,
  // although it is just 0.00004 inch.
  struct Case {
    int units;
    int kind;
    double w, h;
    bool mismatch;
  } cases[] = {
      {0, 1, 0, 0, false},                    // the design's size
      {0, 1, 4.75, 4.7, false},               // equal, although the part is whole pixels
      {0, 1, 4.7509, 4.7, false},             // within 0.0009
      {0, 1, 4.751, 4.7, true},               // 0.001
      {0, 4, 4.6, 1.6, false},                // disc: diameter and hole
      {0, 4, 4.6, 1.5, true},
      {2, 1, 4.75 * 25.4, 4.7 * 25.4, false},  // millimetres
      {2, 1, 4.75 * 25.4 + 0.001, 4.7 * 25.4, true},
      {0, 8, 4.92, 2 * 4.92 + 0.8, false},     // a sleeve is its whole sheet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.w << " x " << c.h);
    auto layout = NewLayout(c.units);
    // This label has no size of its own and so matches in each case; a mismatch must be reported
    // as index 1, the label under test.
    layout->AddItem(1, 0, 0, 0, 0, 0, 0, 0);
    layout->AddItem(c.kind, 0, 0, 0, c.w, c.h, 0, 0);
    EXPECT_EQ(FindSizeMismatch(*layout, label), c.mismatch ? 1 : -1);
  }
}

TEST(PrintDialogRules, NumberFieldKeysAndText) {
  // The separator is a comma here and fits in once; a minus goes in at position 0 if there is none
  // yet. A typed point is refused, although ParseNumber reads one.
  struct Case {
    const char* text;
    int cursor;
    char ch;
    bool accepted;
  } cases[] = {{"", 0, '5', true},   {"1,5", 3, ',', false}, {"15", 2, ',', true},
               {"15", 0, '-', true}, {"15", 1, '-', false},  {"-15", 0, '-', false},
               {"15", 2, 'a', false}, {"15", 2, '.', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " + " << c.ch);
    EXPECT_EQ(NumberCharAccepted(QString::fromLatin1(c.text), c.cursor, QChar(c.ch), QChar(',')),
              c.accepted);
  }
  const QLocale comma(QLocale::German);
  EXPECT_EQ(FormatNumber(215.9, comma), QStringLiteral("215,900"));
  // No thousands separator is written: in German it would be a point, which ParseNumber takes as a
  // decimal one.
  EXPECT_EQ(FormatNumber(1234.5, comma), QStringLiteral("1234,500"));
  EXPECT_EQ(FormatNumber(8.5, QLocale::c()), QStringLiteral("8.500"));
  double v = 0;
  EXPECT_TRUE(ParseNumber(QStringLiteral("12,25"), &v, comma));
  EXPECT_DOUBLE_EQ(v, 12.25);
  EXPECT_TRUE(ParseNumber(QStringLiteral("12.25"), &v, comma)) << "a point is read too";
  EXPECT_DOUBLE_EQ(v, 12.25);
  for (const char* bad : {"", "-", ",", "inf", "nan", "1e999"})
    EXPECT_FALSE(ParseNumber(QString::fromLatin1(bad), &v, comma)) << bad;
}
