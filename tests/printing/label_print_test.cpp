// The print routine against a recording device: where each label lands, bleed trims, copies
// and passes, booklet order, cut and fold lines, cancel and what is put back.
#include <gtest/gtest.h>

#include <QMap>
#include <array>
#include <QPainter>
#include <cmath>

#include "core/document/back_side.h"
#include "core/document/booklet.h"
#include "core/document/business.h"
#include "core/document/cd_label.h"
#include "core/document/custom_fields.h"
#include "core/document/front_side.h"
#include "core/document/label_host.h"
#include "core/document/round_side.h"
#include "core/objects/cd_image.h"
#include "core/objects/cd_text.h"
#include "platform/imaging/dib_graphic.h"
#include "layout_test_util.h"
#include "printing/label_print.h"
#include "print_settings_host.h"
#include "printing/preview.h"
#include "recording_device.h"
#include "tests/support/scoped_program_settings.h"

using printtest::TFakeProgress;
using printtest::TPrintSettingsHost;
using printtest::TRecordingDevice;

namespace {

std::unique_ptr<TPrintLayout> NewLayout() {
  return TPrintLayout::CreateNew(QStringLiteral("Test"), 1, 0, layouttest::DefaultKinds());
}

void Place(TPrintLayout& layout, int kind, double left, double top, double width = 0,
           double height = 0) {
  layout.AddItem(kind, 0, left, top, width, height, 0, 0);
}

TPrintContext Quiet() {
  TPrintContext c;
  c.ProcessEvents = [] {};
  return c;
}

// Where the job's pictures landed, all together (a label may reach the printer in bands).
QRect DrawnRect(const TRecordingDevice& dev) {
  QRect extent;
  for (const auto& drawn : dev.pictures) extent |= QRect(drawn.At, drawn.Source.size());
  return extent;
}

// At 192 dpi the output zoom is 200: the design margin and bleed of 12 pixels become 24.
constexpr int kDpi = 192;
constexpr int kM = 24;

}  // namespace

TEST(PrintPositions, EachKindLandsWhereTheLayoutPlacesItLessItsMarginOrBleed) {
  struct Case {
    int kind;
    bool bleed;
    int shift;  // subtracted from both coordinates
  } cases[] = {
      {4, false, kM}, {4, true, kM}, {7, false, kM}, {1, true, kM},  {1, false, 0},
      {3, true, kM},  {5, true, kM}, {8, true, 0},   {2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " bleed " << c.bleed);
    TCDLabel label;
    label.SetPrintOverEdge(c.bleed);
    auto layout = NewLayout();
    Place(*layout, c.kind, 1.0, 2.0);
    TRecordingDevice dev;
    dev.offset = {10, 20};
    PrintLabel(label, *layout, 1, 0, dev, Quiet());
    ASSERT_FALSE(dev.pictures.empty());
    EXPECT_EQ(DrawnRect(dev).topLeft(), QPoint(192 - c.shift - 10, 384 - c.shift - 20));
    EXPECT_EQ(dev.events, QStringList({"begin", "end"}));
  }
}

TEST(PrintScale, LabelsPrintAtTheirExactSizeAtEveryResolution) {
  // 300 dpi is a zoom of 312.5 %, which no whole percentage gives.
  for (const int dpi : {300, 600}) {
    for (const double placedWidth : {0.0, 10.75}) {
      SCOPED_TRACE(testing::Message() << dpi << " dpi, placed width " << placedWidth);
      TCDLabel label;
      auto layout = NewLayout();
      Place(*layout, 5, 0.5, 0.5, placedWidth, placedWidth != 0 ? 7.2 : 0);
      TRecordingDevice dev;
      dev.dpi = dpi;
      PrintLabel(label, *layout, 1, 0, dev, Quiet());
      ASSERT_FALSE(dev.pictures.empty());
      const QRect drawn = DrawnRect(dev);
      const double widthInches = placedWidth != 0 ? placedWidth : label.FDVDWidth;
      const double heightInches = placedWidth != 0 ? 7.2 : label.FDVDHeight;
      const double mmPerPixel = 25.4 / dpi;
      EXPECT_NEAR(drawn.width() * mmPerPixel, widthInches * 25.4, 0.1);
      EXPECT_NEAR(drawn.height() * mmPerPixel, heightInches * 25.4, 0.1);
    }
  }
}

TEST(PrintPositions, TheDiscIsDrawnFirstAndOneRenderingServesEveryFront) {
  TCDLabel label;
  auto layout = NewLayout();
  Place(*layout, 1, 0.0, 0.0);
  Place(*layout, 1, 0.0, 5.0);
  Place(*layout, 4, 5.0, 0.0);
  TRecordingDevice dev;
  TFakeProgress progress;
  TPrintContext ctx = Quiet();
  ctx.Progress = &progress;
  PrintLabel(label, *layout, 1, 0, dev, ctx);
  ASSERT_EQ(dev.pictures.size(), 3u);
  EXPECT_EQ(dev.pictures[0].At, QPoint(5 * kDpi - kM, -kM));  // the disc
  EXPECT_EQ(dev.pictures[1].At, QPoint(0, 0));
  EXPECT_EQ(dev.pictures[2].At, QPoint(0, 5 * kDpi));
  // Both fronts share one picture.
  EXPECT_EQ(dev.pictures[1].Picture.cacheKey(), dev.pictures[2].Picture.cacheKey());
  EXPECT_EQ(progress.max, 2);
  EXPECT_EQ(progress.steps, 2);
  EXPECT_EQ(progress.message, QStringLiteral("Printing..."));
  EXPECT_TRUE(progress.hidden);
}

TEST(PrintPositions, ABookletSpreadIsCentredOnTheSheetAndInThePreview) {
  TPrintSettingsHost oneSide;
  TCDLabel label;
  label.FBooklet->AddPage();  // two pages: one sheet, four steps
  auto layout = NewLayout();
  Place(*layout, 6, 3.0, 3.0);

  TRecordingDevice dev;
  dev.offset = {30, 40};
  PrintLabel(label, *layout, 1, 0, dev, Quiet());
  ASSERT_EQ(dev.pictures.size(), 4u);
  const int pageW = dev.pictures[0].Picture.width();
  const int pageH = dev.pictures[0].Picture.height();
  // The sheet taken in landscape: its long side across.
  const double sheetW = 2970 / 254.0 * kDpi;
  const double sheetH = 2100 / 254.0 * kDpi;
  const QPoint left = dev.pictures[0].At + dev.offset;
  EXPECT_NEAR(left.x(), (sheetW - 2 * pageW) / 2, 1.0);
  EXPECT_NEAR(left.y(), (sheetH - pageH) / 2, 1.0);
  // Odd steps print the right page of the spread.
  EXPECT_EQ(dev.pictures[1].At, dev.pictures[0].At + QPoint(pageW, 0));

  // The preview centres it on the same sheet, its pages being the printable area.
  TRecordingDevice preview;
  preview.preview = true;
  preview.dpi = 96;
  preview.pageSize = {1000, 700};
  preview.offset = {3, 4};
  PrintLabel(label, *layout, 1, 0, preview, Quiet());
  ASSERT_EQ(preview.pictures.size(), 4u);
  const QImage& page = preview.pictures[0].Picture;
  const QPoint onSheet = preview.pictures[0].At + preview.offset;
  EXPECT_NEAR(onSheet.x(), (2970 / 254.0 * 96 - 2 * page.width()) / 2, 1.0);
  EXPECT_NEAR(onSheet.y(), (2100 / 254.0 * 96 - page.height()) / 2, 1.0);

  // Without a paper, on the printable area.
  TRecordingDevice noPaper;
  noPaper.devMode.dmPaperLength = 0;
  noPaper.pageSize = {2000, 1500};
  PrintLabel(label, *layout, 1, 0, noPaper, Quiet());
  ASSERT_EQ(noPaper.pictures.size(), 4u);
  EXPECT_EQ(noPaper.pictures[0].At, QPoint((2000 - 2 * pageW) / 2, (1500 - pageH) / 2));
}

TEST(PrintPositions, AScaledDiscLandsAtItsPlacedPosition) {
  TCDLabel label;
  label.FDisc->FBackgroundColor = canvas::clBlack;
  auto layout = NewLayout();
  Place(*layout, 4, 1.0, 1.0, 4.6 * 0.5, 1.6 * 0.5);  // half the design's disc
  TRecordingDevice dev;
  PrintLabel(label, *layout, 1, 0, dev, Quiet());
  ASSERT_EQ(dev.pictures.size(), 1u);
  const QImage pic = dev.pictures[0].Picture.convertToFormat(QImage::Format_RGB32);
  EXPECT_NEAR(pic.width(), InchesToPixels(0, 4.85) * 2 * 0.5, 1);
  // The ring's outer edge on the middle row lies at the placed position.
  const int row = pic.height() / 2;
  int first = -1;
  for (int x = 0; x < pic.width() && first < 0; ++x)
    if (qGray(pic.pixel(x, row)) < 128) first = x;
  ASSERT_GE(first, 0);
  EXPECT_NEAR(dev.pictures[0].At.x() + first, kDpi, 1);
  EXPECT_EQ(label.FDisc->FMargin, InchesToPixels(0, 0.125));  // put back afterwards
}

TEST(PrintPositions, ADiscLeftOfTheSheetLosesItsWhiteMarginAndKeepsItsPlace) {
  TCDLabel label;
  auto layout = NewLayout();
  Place(*layout, 4, 0.05, 1.0);
  Place(*layout, 4, 0.05, 6.0);
  TRecordingDevice dev;
  dev.offset = {0, 0};
  PrintLabel(label, *layout, 1, 0, dev, Quiet());
  ASSERT_EQ(dev.pictures.size(), 2u);
  const int x = std::lround(0.05 * kDpi);
  for (const auto& p : dev.pictures) {
    EXPECT_EQ(p.At.x(), x);
    EXPECT_EQ(p.Source, p.Picture.rect().adjusted(kM, kM, -kM, -kM));
  }
  EXPECT_EQ(dev.pictures[0].At.y(), kDpi);
  EXPECT_EQ(dev.pictures[1].At.y(), 6 * kDpi);
}

// ---- bleed trims ----------------------------------------------------------------------------

TEST(BleedTrim, RangesOverlapUnlessTheyOnlyTouch) {
  struct Case {
    double b1, b2, a1, a2;
    bool overlap;
  } cases[] = {
      {0, 1, 1, 2, false},     // touching
      {0, 1, 0, 1, true},      // equal: by their midpoints
      {0, 1, 0.5, 1.5, true},  // partly
      {0.2, 0.8, 0, 1, true},  // nested
      {0, 1, 1.004, 2, false}, // touching once rounded to hundredths
      {0, 1, 2, 3, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LabelRangesOverlap(c.b1, c.b2, c.a1, c.a2), c.overlap)
        << c.b1 << ".." << c.b2 << " / " << c.a1 << ".." << c.a2;
}

TEST(BleedTrim, TouchingEqualNestedAndThreeInARow) {
  constexpr int dpi = 200;
  const QRect five(0, 0, 1000, 1000);  // a 5 in picture: 4.75 in label and its bleed
  struct Case {
    const char* name;
    std::vector<TPlacedRect> before;
    double x, y;
    QRect source;
    QRect expectSource;
    double expectX;
    size_t expectPlaced;
  } cases[] = {
      {"left neighbour", {{0, 0, 5, 5}}, 4.75, 0, five, five.adjusted(25, 0, 0, 0), 4.875, 2},
      {"right neighbour", {{4.75, 0, 9.75, 5}}, 0, 0, five, five.adjusted(0, 0, -25, 0), 0, 2},
      {"corner only", {{0, 0, 5, 5}}, 4.75, 4.75, five, five, 4.75, 2},
      {"equal", {{0, 0, 5, 5}}, 0, 0, five, five, 0, 2},
      {"nested", {{0, 0, 5, 5}}, 1, 1, QRect(0, 0, 200, 200), QRect(), 0, 1},
      {"three in a row", {{0, 0, 5, 5}, {4.875, 0, 9.75, 5}}, 9.5, 0, five,
       five.adjusted(25, 0, 0, 0), 9.625, 3},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TPlacedRect> placed = c.before;
    double x = c.x;
    double y = c.y;
    QRect source = c.source;
    TrimBleed(x, y, source, dpi, placed);
    if (c.expectSource.isNull()) {
      EXPECT_TRUE(source.isEmpty());
    } else {
      EXPECT_EQ(source, c.expectSource);
      EXPECT_DOUBLE_EQ(x, c.expectX);
    }
    EXPECT_EQ(placed.size(), c.expectPlaced);
  }
}

// Trimming against the placed pictures found by where they lie crops every picture as trimming
// against the whole list does: a dense sheet of pictures of three sizes, some over each other,
// some far off the sheet, with bleeds of their own, in pixels and in inches.
TEST(BleedTrim, ThePlacedPicturesAroundOneTrimItAsTheWholeListDoes) {
  constexpr int dpi = 96;
  std::vector<TPlacedRect> list;
  TPlacedRects indexed;
  uint32_t seed = 7;
  const auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  const QSize sizes[] = {{12, 12}, {468, 456}, {40, 900}};
  int cropped = 0;
  for (int i = 0; i < 1500; ++i) {
    const QSize size = sizes[next(3)];
    const double bleed = next(4) * 0.0625;
    int px = i % 40 * 11 + next(7) - 3;
    int py = i / 40 * 11 + next(7) - 3;
    if (i % 97 == 0) px += 100000;  // far off
    QRect a(QPoint(next(3), next(3)), size);
    QRect b = a;
    int qx = px, qy = py;
    TrimBleedPixels(px, py, a, dpi, list, bleed);
    indexed.TrimPixels(qx, qy, b, dpi, bleed);
    ASSERT_EQ(b, a) << i;
    ASSERT_EQ(QPoint(qx, qy), QPoint(px, py)) << i;
    cropped += a.size() != size ? 1 : 0;
    if (i % 5 == 0) {
      double x = i * 0.05, y = 1.0 + next(50) * 0.01;
      double u = x, v = y;
      QRect c(0, 0, 100, 60), d = c;
      TrimBleed(x, y, c, dpi, list, 0.125);
      indexed.Trim(u, v, d, dpi, 0.125);
      ASSERT_EQ(d, c) << i;
      ASSERT_DOUBLE_EQ(u, x) << i;
      ASSERT_DOUBLE_EQ(v, y) << i;
    }
  }
  ASSERT_EQ(indexed.Rects().size(), list.size());
  EXPECT_GT(cropped, 100) << "the sheet is dense enough to crop many pictures";
  // Forgetting the last pictures forgets them for the ones that follow.
  indexed.Truncate(list.size() / 2);
  list.resize(list.size() / 2);
  for (int i = 0; i < 200; ++i) {
    int px = next(440), py = next(400), qx = px, qy = py;
    QRect a(0, 0, 30, 30), b = a;
    TrimBleedPixels(px, py, a, dpi, list, 0.125);
    indexed.TrimPixels(qx, qy, b, dpi, 0.125);
    ASSERT_EQ(b, a) << i;
    ASSERT_EQ(QPoint(qx, qy), QPoint(px, py)) << i;
  }
}

TEST(BleedTrim, TwoFrontsWithBleedSideBySide) {
  TCDLabel label;
  label.SetPrintOverEdge(true);
  auto layout = NewLayout();
  Place(*layout, 1, 0.5, 0.5);
  Place(*layout, 1, 0.5 + label.FFrontWidth, 0.5);
  Place(*layout, 1, 0.5 + 2 * label.FFrontWidth, 0.5);
  TRecordingDevice dev;
  PrintLabel(label, *layout, 1, 0, dev, Quiet());
  ASSERT_EQ(dev.pictures.size(), 3u);
  const QRect whole = dev.pictures[0].Picture.rect();
  EXPECT_EQ(dev.pictures[0].Source, whole);
  for (int i = 1; i < 3; ++i) {
    // The left bleed is gone; the label area stays where it was placed.
    EXPECT_EQ(dev.pictures[i].Source, whole.adjusted(kM, 0, 0, 0)) << i;
    const int placedX = std::lround((0.5 + i * label.FFrontWidth) * kDpi);
    EXPECT_EQ(dev.pictures[i].At.x(), placedX) << i;
  }
}

// ---- copies, passes and merge records -------------------------------------------------------

TEST(PrintCopies, ThePrinterMakesCopiesUnlessRecordsOrItCannot) {
  struct Case {
    bool supportsCopies;
    int records;
    bool preview;
    int deviceCopies;
    int pages;
    int marked;
    int modified;
  } cases[] = {
      {true, 0, false, 3, 1, 0, 1},
      {false, 0, false, 1, 3, 0, 3},
      // Passes end when no unprinted record is left: a further sheet would show field codes.
      {true, 2, false, 1, 2, 2, 2},
      {true, 1, false, 1, 1, 1, 1},
      {false, 1, false, 1, 1, 1, 1},
      {true, 4, false, 1, 3, 3, 3},
      {true, 2, true, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "copies " << c.supportsCopies << " records " << c.records
                                    << " preview " << c.preview);
    TCDLabel label;
    if (c.records > 0) {
      label.FCustomFields->SetFieldCount(1);
      for (int i = 0; i < c.records; ++i)
        label.FCustomFields->AddRecord()->SetValue(0, QStringLiteral("Record %1").arg(i + 1));
    }
    auto layout = NewLayout();
    Place(*layout, 1, 0.5, 0.5);
    TRecordingDevice dev;
    dev.preview = c.preview;
    dev.supportsCopies = c.supportsCopies;
    int modified = 0;
    TPrintContext ctx = Quiet();
    ctx.MarkModified = [&modified] { ++modified; };
    PrintLabel(label, *layout, 3, 0, dev, ctx);
    EXPECT_EQ(dev.copies, c.deviceCopies);
    EXPECT_EQ(dev.page, c.pages);
    EXPECT_EQ(static_cast<int>(dev.pictures.size()), c.pages);
    int marked = 0;
    for (int i = 0; i < label.FCustomFields->RecordCount(); ++i)
      marked += label.FCustomFields->GetRecord(i)->Printed() ? 1 : 0;
    EXPECT_EQ(marked, c.marked);
    EXPECT_EQ(modified, c.modified);
  }
}

TEST(PrintCopies, TheDocumentHearsOfThePassesOnlyOnceItsCurrentPartIsBack) {
  TPrintSettingsHost oneSide;
  // The design shows its front; the layout prints only its disc and its booklet.
  TCDLabel label;
  label.SetCurrentSide(0);
  const int zoom = label.FZoom;
  for (const bool booklet : {false, true}) {
    SCOPED_TRACE(booklet ? "disc and booklet" : "disc");
    auto layout = NewLayout();
    Place(*layout, 4, 0.5, 0.5);
    if (booklet) Place(*layout, 6, 0.5, 5.5);
    TRecordingDevice dev;
    dev.supportsCopies = false;
    std::vector<int> sides;
    TPrintContext ctx = Quiet();
    ctx.MarkModified = [&] {
      sides.push_back(label.FCurrentSide);
      EXPECT_FALSE(label.FPrinting);
      EXPECT_EQ(label.FZoom, zoom);
    };
    PrintLabel(label, *layout, 2, 0, dev, ctx);
    EXPECT_EQ(sides, std::vector<int>({0, 0}));
  }
}

namespace {

// A device whose printer fails or is cancelled at the end of the document.
class TFailingEndDevice : public TRecordingDevice {
 public:
  bool cancel = false;
  void EndDoc() override {
    TRecordingDevice::EndDoc();
    if (cancel) throw printer::PrintCancelled();
    throw printer::PrintError("The printer \"labels\" did not take the job.");
  }
};

}  // namespace

TEST(PrintCopies, MergeRecordsCountAsPrintedOnlyOnceThePrinterTookTheJob) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled while waiting for the printer" : "the printer failed");
    TCDLabel label;
    label.FCustomFields->SetFieldCount(1);
    for (int i = 0; i < 3; ++i)
      label.FCustomFields->AddRecord()->SetValue(0, QStringLiteral("Record %1").arg(i + 1));
    auto layout = NewLayout();
    Place(*layout, 1, 0.5, 0.5);
    TFailingEndDevice dev;
    dev.cancel = cancel;
    TFakeProgress progress;
    TPrintContext ctx = Quiet();
    ctx.Progress = &progress;
    int modified = 0;
    ctx.MarkModified = [&modified] { ++modified; };
    if (cancel)
      EXPECT_NO_THROW(PrintLabel(label, *layout, 3, 0, dev, ctx));
    else
      EXPECT_THROW(PrintLabel(label, *layout, 3, 0, dev, ctx), printer::PrintError);
    EXPECT_EQ(dev.page, 3);  // each pass rendered its own record
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(label.FCustomFields->GetRecord(i)->Printed()) << i;
    EXPECT_EQ(modified, 0);
    EXPECT_TRUE(progress.hidden);
    EXPECT_FALSE(label.FPrinting);
  }
}

// ---- booklets --------------------------------------------------------------------------------

TEST(BookletOrder, FoldingOrderOnOneOrBothSides) {
  struct Case {
    int pages, copies;
    bool both, reverse;
    std::vector<int> order;
  } cases[] = {
      {6, 1, false, false, {7, 0, 1, 6, 5, 2, 3, 4}},
      {6, 1, true, true, {7, 0, 5, 2, 3, 4, 1, 6}},
      {6, 1, true, false, {7, 0, 5, 2, 1, 6, 3, 4}},
      {4, 1, false, false, {3, 0, 1, 2}},
      {4, 1, true, false, {3, 0, 1, 2}},
      {8, 1, false, false, {7, 0, 1, 6, 5, 2, 3, 4}},
      {8, 1, true, true, {7, 0, 5, 2, 3, 4, 1, 6}},
      {1, 1, false, false, {3, 0, 1, 2}},
      {4, 2, true, false, {3, 0, 3, 0, 1, 2, 1, 2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BookletPageOrder(c.pages, c.copies, c.both, c.reverse), c.order)
        << c.pages << " pages, both " << c.both << ", reverse " << c.reverse;
}

// Without a settings store the print routine follows the same settings as from a fresh store:
// no read has a default of its own.
TEST(BookletPrint, WithoutAStoreTheSettingsAreThoseOfAFreshStore) {
  TCDLabel label;
  for (int i = 1; i < 4; ++i) label.FBooklet->AddPage();
  auto layout = NewLayout();
  Place(*layout, 6, 1, 1);
  const auto printed = [&] {
    TRecordingDevice dev;
    int flips = 0;
    TPrintContext ctx = Quiet();
    ctx.AskFlipPages = [&](const QString&) { return ++flips > 0; };
    PrintLabel(label, *layout, 1, 0, dev, ctx);
    QStringList numbers;
    for (const auto& t : dev.texts) numbers << t.Text;
    return std::tuple{dev.events.join(' ').toStdString(), flips, numbers.join(' ').toStdString()};
  };
  ASSERT_EQ(GetSettings(), nullptr);
  const auto bare = printed();
  testsupport::ScopedProgramSettings fresh;
  EXPECT_EQ(printed(), bare);
}

TEST(BookletPrint, SixPagesOnOneSideInSheetOrderWithBlankFillers) {
  TPrintSettingsHost host;
  host.flags["PrintPageNumbers"] = true;
  TCDLabel label;
  for (int i = 1; i < 6; ++i) label.FBooklet->AddPage();
  label.FBooklet->SetPageIndex(3);
  auto layout = NewLayout();
  Place(*layout, 6, 1, 1);
  TRecordingDevice dev;
  PrintLabel(label, *layout, 1, 0, dev, Quiet());
  EXPECT_EQ(dev.events, QStringList({"begin", "page", "page", "page", "end"}));
  ASSERT_EQ(dev.pictures.size(), 8u);
  // Filler pages 8 and 7 (steps 0 and 3) print white and without numbers.
  QStringList numbers;
  for (const auto& t : dev.texts) numbers << t.Text;
  EXPECT_EQ(numbers, QStringList({"1", "2", "6", "3", "4", "5"}));
  EXPECT_EQ(dev.texts[0].Page, 1);
  EXPECT_EQ(label.FBooklet->FPageIndex, 3);
}

TEST(BookletPrint, BothSidesIsTwoJobsWithTheFlipQuestionBetween) {
  TPrintSettingsHost host;
  host.flags["PrintBothSides"] = true;
  TCDLabel label;
  for (int i = 1; i < 6; ++i) label.FBooklet->AddPage();
  auto layout = NewLayout();
  Place(*layout, 6, 1, 1);

  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    TRecordingDevice dev;
    QStringList asked;
    TPrintContext ctx = Quiet();
    ctx.AskFlipPages = [&](const QString& q) {
      asked << q;
      EXPECT_EQ(dev.events.last(), "end");  // the fronts are printed already
      return ok;
    };
    if (ok) {
      PrintLabel(label, *layout, 1, 0, dev, ctx);
      EXPECT_EQ(dev.events, QStringList({"begin", "page", "end", "begin", "page", "end"}));
      EXPECT_EQ(dev.pictures.size(), 8u);
    } else {
      EXPECT_THROW(PrintLabel(label, *layout, 1, 0, dev, ctx), EPrintAborted);
      EXPECT_EQ(dev.events, QStringList({"begin", "page", "end"}));
    }
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Flip printed pages and feed them to the printer again.\r"
                                       "Press OK when ready"));
  }

  // The preview never asks and shows all eight steps on four pages.
  TRecordingDevice preview;
  preview.preview = true;
  preview.dpi = 96;
  TPrintContext ctx = Quiet();
  ctx.AskFlipPages = [](const QString&) -> bool {
    ADD_FAILURE() << "the preview asked";
    return false;
  };
  PrintLabel(label, *layout, 1, 0, preview, ctx);
  EXPECT_EQ(preview.page, 4);
}

// ---- cut and fold lines -----------------------------------------------------------------------

namespace {

int LineSegments(const QPainterPath& path) {
  int n = 0;
  for (int i = 0; i < path.elementCount(); ++i)
    if (path.elementAt(i).type == QPainterPath::LineToElement) ++n;
  return n;
}

}  // namespace

TEST(CutLines, EachKindGetsItsOutline) {
  TCDLabel label;
  const auto O = [](double in) { return InchesToPixels(0, 2 * in); };  // zoom 200
  {
    SCOPED_TRACE("front");
    auto layout = NewLayout();
    Place(*layout, 1, 1, 1);
    TRecordingDevice dev;
    PrintLabel(label, *layout, 1, 0, dev, Quiet());
    ASSERT_EQ(dev.outlines.size(), 1u);
    const int w = dev.pictures[0].Picture.width();
    const int h = dev.pictures[0].Picture.height();
    EXPECT_EQ(dev.outlines[0].Path.boundingRect(), QRectF(kDpi - 1, kDpi - 1, w + 2, h + 2));
    EXPECT_EQ(LineSegments(dev.outlines[0].Path), 4);
  }
  {
    SCOPED_TRACE("back: outline and two spine folds");
    auto layout = NewLayout();
    Place(*layout, 3, 1, 1);
    TRecordingDevice dev;
    PrintLabel(label, *layout, 1, 0, dev, Quiet());
    ASSERT_EQ(dev.outlines.size(), 2u);
    EXPECT_EQ(dev.outlines[1].Style, printer::lsDash);  // the design's fold style
    const QRectF folds = dev.outlines[1].Path.boundingRect();
    EXPECT_EQ(folds.left(), kDpi + O(label.FBackSpineWidth));
    EXPECT_EQ(folds.right(), kDpi + O(label.FBackWidth - label.FBackSpineWidth));
  }
  {
    SCOPED_TRACE("disc rings");
    auto layout = NewLayout();
    Place(*layout, 4, 1, 1);
    TRecordingDevice dev;
    PrintLabel(label, *layout, 1, 0, dev, Quiet());
    ASSERT_EQ(dev.outlines.size(), 1u);
    const QRectF ring = dev.outlines[0].Path.boundingRect();
    EXPECT_EQ(ring.topLeft(), QPointF(kDpi, kDpi));
    EXPECT_NEAR(ring.width(), O(label.FDiscDiameter) - 1, 0.01);
  }
  {
    SCOPED_TRACE("sleeve: flap, glue tabs and the fold");
    auto layout = NewLayout();
    Place(*layout, 8, 1, 1);
    TRecordingDevice dev;
    PrintLabel(label, *layout, 1, 0, dev, Quiet());
    ASSERT_EQ(dev.outlines.size(), 2u);
    EXPECT_EQ(LineSegments(dev.outlines[0].Path), 12);
    EXPECT_EQ(dev.outlines[1].Path.boundingRect().top(), kDpi + O(0.8) - 1);
  }
}

TEST(CutLines, DiscRingsAreLeftOffPaperWithBleedButShownInThePreview) {
  TCDLabel label;
  label.SetPrintOverEdge(true);
  auto layout = NewLayout();
  Place(*layout, 4, 1, 1);
  Place(*layout, 7, 1, 6);
  TRecordingDevice paper;
  PrintLabel(label, *layout, 1, 0, paper, Quiet());
  EXPECT_TRUE(paper.outlines.empty());
  TRecordingDevice preview;
  preview.preview = true;
  preview.dpi = 96;
  PrintLabel(label, *layout, 1, 0, preview, Quiet());
  EXPECT_EQ(preview.outlines.size(), 2u);
}

TEST(CutLines, StyleNoneDropsCutLinesAndPageNumbersButKeepsFolds) {
  TPrintSettingsHost host;
  host.flags["PrintPageNumbers"] = true;
  TCDLabel label;
  label.SetCutLineStyle(5);
  label.FBooklet->AddPage();
  auto layout = NewLayout();
  Place(*layout, 6, 1, 1);
  Place(*layout, 3, 1, 6);
  TRecordingDevice dev;
  PrintLabel(label, *layout, 1, 0, dev, Quiet());
  EXPECT_TRUE(dev.texts.empty());
  // The back's two folds once, the booklet's middle fold on each right page (steps 1 and 3).
  ASSERT_EQ(dev.outlines.size(), 3u);
  for (const auto& o : dev.outlines) EXPECT_EQ(o.Style, printer::lsDash);
}

TEST(CutLines, ABookletSpreadLeavesOutItsInnerEdge) {
  TPrintSettingsHost oneSide;
  TCDLabel label;
  label.FBooklet->AddPage();
  label.SetFoldLineStyle(5);
  auto layout = NewLayout();
  Place(*layout, 6, 1, 1);
  TRecordingDevice dev;
  PrintLabel(label, *layout, 1, 0, dev, Quiet());
  ASSERT_EQ(dev.outlines.size(), 4u);
  const int pageW = dev.pictures[0].Picture.width();
  for (int step = 0; step < 4; ++step) {
    const QPainterPath& path = dev.outlines[step].Path;
    EXPECT_EQ(LineSegments(path), 3) << step;
    // Left pages lack their right edge, right pages their left edge: the lines never cross
    // the middle of the spread.
    const int middle = dev.pictures[0].At.x() + pageW;
    for (int i = 0; i + 1 < path.elementCount(); ++i) {
      const auto a = path.elementAt(i);
      const auto b = path.elementAt(i + 1);
      if (b.type == QPainterPath::LineToElement && a.x == b.x) {
        EXPECT_NE(std::abs(a.x - middle) <= 1, true) << "step " << step;
      }
    }
  }
}

// ---- cancel, abort and what is put back -------------------------------------------------------

TEST(PrintCancel, CancelAfterTheFirstEntryAbortsAndPutsEverythingBack) {
  QImage view(400, 300, QImage::Format_RGB32);
  canvas::Canvas canvas(&view);
  TCDLabel label(&canvas);
  label.FBooklet->AddPage();
  label.FBooklet->SetPageIndex(1);
  label.SetCurrentSide(siBack);
  label.SetZoom(150);
  const TPoint discOrigin = label.FDisc->FOrigin;
  const TPoint frontOrigin = label.FFront->FOrigin;
  auto layout = NewLayout();
  layout->SetPrinterPageSize(false);
  layout->SetCustomPageSize(8, 10);
  Place(*layout, 1, 0.5, 0.5);
  Place(*layout, 4, 0.5, 5.5);
  Place(*layout, 6, 1, 1);

  TRecordingDevice dev;
  dev.devMode.SetPaperCode(printer::DMPAPER_LETTER);
  const printer::TDevMode before = dev.devMode;
  printer::TDevMode during;
  TFakeProgress progress;
  progress.cancelAfter = 1;
  TPrintContext ctx = Quiet();
  ctx.Progress = &progress;
  int modified = 0;
  ctx.MarkModified = [&modified] { ++modified; };
  ctx.ProcessEvents = [&] { during = dev.devMode; };
  PrintLabel(label, *layout, 2, 0, dev, ctx);

  EXPECT_EQ(dev.events, QStringList({"begin", "abort"}));
  EXPECT_EQ(dev.pictures.size(), 1u);
  EXPECT_EQ(modified, 0);
  EXPECT_TRUE(progress.hidden);
  // The layout's paper while printing, the printer's own afterwards.
  EXPECT_EQ(during.dmPaperSize, 0);
  EXPECT_EQ(during.dmPaperWidth, 2032);
  EXPECT_EQ(during.dmPaperLength, 2540);
  EXPECT_EQ(dev.devMode, before);
  EXPECT_FALSE(label.FPrinting);
  EXPECT_EQ(label.FCanvas, &canvas);
  EXPECT_EQ(label.FZoom, 150);
  EXPECT_EQ(label.FCurrentSide, siBack);
  EXPECT_EQ(label.FBooklet->FPageIndex, 1);
  EXPECT_EQ(label.FDisc->FOrigin, discOrigin);
  EXPECT_EQ(label.FFront->FOrigin, frontOrigin);
  EXPECT_EQ(label.FDisc->FMargin, InchesToPixels(0, 0.125));
}

TEST(PrintCancel, ALayoutWithoutEnabledLabelsAbortsSilently) {
  TCDLabel label;
  auto layout = NewLayout();
  Place(*layout, 1, 0.5, 0.5);
  layout->FPlacedItems[0]->SetEnabled(false);
  TRecordingDevice dev;
  EXPECT_THROW(PrintLabel(label, *layout, 1, 0, dev, Quiet()), EPrintAborted);
  EXPECT_EQ(dev.events, QStringList({"begin", "abort"}));
  EXPECT_FALSE(label.FPrinting);
}

TEST(PrintPaper, ACustomSizeWithAZeroSideLeavesThePrintersPaper) {
  TCDLabel label;
  auto layout = NewLayout();
  layout->SetPrinterPageSize(false);
  layout->SetCustomPageSize(0, 5);
  layout->SetOrientation(2);
  Place(*layout, 1, 0.5, 0.5);
  TRecordingDevice dev;
  printer::TDevMode during;
  TPrintContext ctx = Quiet();
  ctx.ProcessEvents = [&] { during = dev.devMode; };
  PrintLabel(label, *layout, 1, 0, dev, ctx);
  EXPECT_EQ(during.dmPaperSize, printer::DMPAPER_A4);
  EXPECT_EQ(during.dmOrientation, printer::DMORIENT_LANDSCAPE);
}

namespace {

// A device that fails while drawing lines.
class TFailingDevice : public TRecordingDevice {
 public:
  void DrawOutline(const QPainterPath&, printer::TLineStyle) override {
    throw std::runtime_error("out of paper");
  }
};

}  // namespace

TEST(PrintCancel, AFailureDropsTheJobAndPutsEverythingBack) {
  TCDLabel label;
  label.SetCurrentSide(siDisc);
  auto layout = NewLayout();
  layout->SetPrinterPageSize(false);
  layout->SetCustomPageSize(5, 7);
  Place(*layout, 1, 0.5, 0.5);
  TFailingDevice dev;
  const printer::TDevMode before = dev.devMode;
  TFakeProgress progress;
  TPrintContext ctx = Quiet();
  ctx.Progress = &progress;
  EXPECT_THROW(PrintLabel(label, *layout, 1, 0, dev, ctx), std::runtime_error);
  // Nothing half-printed reaches the printer.
  EXPECT_EQ(dev.events, QStringList({"begin", "abort"}));
  EXPECT_EQ(dev.devMode, before);
  EXPECT_TRUE(progress.hidden);
  EXPECT_FALSE(label.FPrinting);
  EXPECT_EQ(label.FZoom, 100);
  EXPECT_EQ(label.FCurrentSide, siDisc);
}

// A picture's output resampling is freed once its label is drawn unless a later pass draws the
// label again: one copy, the passes of a printer that cannot make copies, and a second job
// after the first freed it all print the same label to the pixel.
TEST(PrintPictures, EveryPassAndEveryJobPrintsThePictureTheSame) {
  QImage image(150, 120, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(x * 255 / 149, y * 255 / 119, (x * y) % 256));
  TCDLabel label;
  auto* picture = new TCDImage(label.FDisc);
  auto graphic = std::make_unique<imaging::TPngGraphic>();
  graphic->SetImage(image);
  picture->SetGraphic(std::move(graphic));
  picture->FBounds = {40, 30, 290, 230};
  label.FDisc->FObjects->Add(picture);
  auto layout = NewLayout();
  Place(*layout, 4, 0.5, 0.5);  // the disc

  const auto print = [&](int copies, bool supportsCopies) {
    TRecordingDevice dev;
    dev.supportsCopies = supportsCopies;
    PrintLabel(label, *layout, copies, 0, dev, Quiet());
    std::vector<QImage> pages;
    for (const auto& drawn : dev.pictures) pages.push_back(drawn.Picture.copy());
    return pages;
  };
  const std::vector<QImage> first = print(1, true);
  ASSERT_EQ(first.size(), 1u);
  const QImage& page = first[0];
  const std::vector<QImage> passes = print(2, false);
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_TRUE(passes[0] == page);
  EXPECT_TRUE(passes[1] == page);
  const std::vector<QImage> again = print(1, true);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_TRUE(again[0] == page);
  // Against a label without the picture: the picture is printed.
  label.FDisc->FObjects->Clear();
  const std::vector<QImage> blank = print(1, true);
  ASSERT_EQ(blank.size(), 1u);
  EXPECT_FALSE(blank[0] == page);
}

// The preview's page of a sheet of several labels is the page it has always been (the pictures
// kept beside the tests): labels whose bleeds meet (two fronts side by side, three cards in an L,
// two discs over each other) with solid cut lines, and backs and discs with dotted and dashed
// lines, one of them cut by the page's edge.
struct TKeptPage {
  const char* file;
  uint8_t cutStyle;
  uint8_t foldStyle;
  std::vector<std::array<double, 3>> labels;  // kind, left, top (inches)
};

class PrintPreviewPage : public ::testing::TestWithParam<TKeptPage> {};

TEST_P(PrintPreviewPage, IsThePageItHasAlwaysBeen) {
  const TKeptPage& c = GetParam();
  TCDLabel label;
  label.SetPrintOverEdge(true);
  label.SetCutLineStyle(c.cutStyle);
  label.SetFoldLineStyle(c.foldStyle);
  label.FFront->SetBackgroundColor(0x3050C0);
  label.FBack->SetBackgroundColor(0x30A0C0);
  label.FBusinessCard->SetBackgroundColor(0x40A040);
  label.FDisc->SetBackgroundColor(0xC06020);
  auto layout = NewLayout();
  layout->SetPrinterPageSize(false);
  layout->SetCustomPageSize(16, 12);
  for (const auto& [kind, left, top] : c.labels) Place(*layout, static_cast<int>(kind), left, top);
  printer::TDevMode dm;
  TPreview preview(dm, QMarginsF(5, 5, 5, 5));
  PrintLabel(label, *layout, 1, 0, preview, Quiet());
  ASSERT_EQ(preview.PageCount(), 1);
  const QImage page = preview.Page(0).convertToFormat(QImage::Format_RGB32);
  const QImage kept(QStringLiteral(QUILLORA_SOURCE_DIR "/tests/fixtures/print-preview/") + QString::fromLatin1(c.file));
  ASSERT_FALSE(kept.isNull()) << c.file;
  EXPECT_TRUE(page == kept.convertToFormat(QImage::Format_RGB32)) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, PrintPreviewPage,
    ::testing::Values(
        TKeptPage{"several-labels.png", printer::lsSolid, printer::lsDash,
                  {{1, 0.5, 0.5},
                   {1, 0.5 + label_defaults::FrontWidth, 0.5},
                   {7, 10.5, 0.5},
                   {7, 10.5 + label_defaults::CardWidth, 0.5},
                   {7, 10.5, 0.5 + label_defaults::CardHeight},
                   {4, 0.5, 6.0},
                   {4, 0.5 + label_defaults::DiscDiameter - 0.5, 6.3}}},
        TKeptPage{"dashed-lines.png", printer::lsDashDot, printer::lsDot,
                  {{3, 0.5, 0.5},
                   {3, 0.5 + label_defaults::BackWidth, 0.5},
                   {3, 12.0, 0.5},
                   {4, 0.5, 6.0},
                   {4, 5.5, 6.0},
                   {4, 13.0, 7.0}}}),
    [](const auto& info) {
      std::string name = info.param.file;
      return name.substr(0, name.find('.')) == "several-labels" ? std::string("SeveralLabels") : std::string("DashedLines");
    });

namespace {

// The pictures a job drew, put together where they landed (relative to the first one's
// corner), and the tallest of them.
struct TAssembled {
  QImage Picture;
  int Pieces = 0;
  int TallestPiece = 0;
};

TAssembled Assemble(const TRecordingDevice& dev) {
  TAssembled out;
  const QRect extent = DrawnRect(dev);
  out.Picture = QImage(extent.size(), QImage::Format_RGB32);
  out.Picture.fill(Qt::magenta);
  QPainter painter(&out.Picture);
  for (const auto& drawn : dev.pictures) {
    painter.drawImage(drawn.At - extent.topLeft(), drawn.Picture, drawn.Source);
    ++out.Pieces;
    out.TallestPiece = std::max(out.TallestPiece, drawn.Source.height());
  }
  return out;
}

// The label printed at 600 dpi on an A4 sheet (in bands where it may be), and the preview of
// the same job (each label drawn whole). TakesPixels: the printer takes a copy of each
// picture's pixels as it is drawn and keeps no share of it.
struct TPrintedAndPreviewed {
  TRecordingDevice printed, preview;
};
TPrintedAndPreviewed PrintAt600Dpi(TCDLabel& label, const TPrintLayout& layout,
                                   bool takesPixels = false) {
  TPrintedAndPreviewed out;
  out.printed.dpi = 600;
  out.printed.pageSize = {4961, 7016};
  out.printed.takesPixels = takesPixels;
  out.preview = out.printed;
  out.preview.preview = true;
  PrintLabel(label, layout, 1, 0, out.printed, Quiet());
  PrintLabel(label, layout, 1, 0, out.preview, Quiet());
  return out;
}

}  // namespace

// The bands of a label are drawn one after another in the same memory, and each reaches the
// printer as a picture of its own: through a device that takes the pixels as they are drawn
// (as the spool does), the bands put together are the picture the preview draws whole (no
// band keeps pixels of the band before it), and a band is one picture at both places it is
// printed while two bands never are (the spool stores a picture once, found by its key): an
// enlarged picture, texts across the seams between bands, one sized to its text.
TEST(PrintPictures, BandsDrawnInTheSameMemoryReachThePrinterAsPicturesOfTheirOwn) {
  QImage image(150, 120, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb((x * 5 + y) % 256, y * 255 / 119, (x * 7 + y * 13) % 256));
  TCDLabel label;
  TCDSide* disc = label.FDisc;
  auto* picture = new TCDImage(disc);
  auto graphic = std::make_unique<imaging::TPngGraphic>();
  graphic->SetImage(image);
  picture->SetGraphic(std::move(graphic));
  picture->FBounds = {-10, 60, 500, 420};  // beyond the disc's edge, where its mask ends it
  disc->FObjects->Add(picture);
  // At 600 dpi the bands of the disc are 352 rows, 56.32 design pixels: the texts cross seams.
  const auto addText = [disc](TRect bounds, const QString& text, bool autoSize) {
    auto* t = new TCDText(disc);
    t->FBounds = bounds;
    t->SetText(text);
    t->SetAutoSize(autoSize);
    TObjectShadow shadow;
    shadow.Active = true;
    t->SetShadow(shadow);
    disc->FObjects->Add(t);
  };
  addText({100, 40, 380, 80}, QStringLiteral("Summer Sessions"), false);
  addText({150, 100, 300, 120}, QStringLiteral("Side A\nSide B"), true);
  auto layout = NewLayout();
  Place(*layout, 4, 0.5, 0.5);
  Place(*layout, 4, 0.5, 5.5);

  const TPrintedAndPreviewed job = PrintAt600Dpi(label, *layout, true);
  const TAssembled bands = Assemble(job.printed);
  const TAssembled whole = Assemble(job.preview);
  ASSERT_EQ(whole.Pieces, 2);
  ASSERT_GT(bands.Pieces, 6);
  ASSERT_EQ(bands.Picture.size(), whole.Picture.size());
  EXPECT_TRUE(bands.Picture == whole.Picture);
  // Each band at the first place, then at the second.
  const auto& drawn = job.printed.pictures;
  ASSERT_EQ(drawn.size() % 2, 0u);
  for (size_t i = 0; i < drawn.size(); i += 2) {
    SCOPED_TRACE(testing::Message() << "band " << i / 2);
    EXPECT_EQ(drawn[i].Key, drawn[i + 1].Key);
    EXPECT_EQ(drawn[i].Memory, drawn[0].Memory);
    for (size_t j = 0; j < i; j += 2) EXPECT_NE(drawn[i].Key, drawn[j].Key) << "band " << j / 2;
  }
}

// At 600 dpi the printer gets a label in bands of rows, none the whole picture, and the bands
// put together are the picture the preview draws whole: a picture enlarged with its filter,
// one with a see-through colour, a shadowed text, on a disc, a front with bleed and a back.
TEST(PrintPictures, TheBandsOfALabelMeetToThePictureDrawnWhole) {
  QImage image(150, 120, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      image.setPixel(x, y, qRgb(x * 255 / 149, y * 255 / 119, (x * 7 + y * 13) % 256));
  const auto addPicture = [&](TCDSide* side, TRect bounds, TColor seeThrough) {
    auto* picture = new TCDImage(side);
    auto graphic = std::make_unique<imaging::TPngGraphic>();
    graphic->SetImage(image);
    picture->SetGraphic(std::move(graphic));
    picture->FBounds = bounds;
    picture->FTransparentColor = seeThrough;
    side->FObjects->Add(picture);
  };
  const auto addText = [](TCDSide* side, TRect bounds) {
    auto* text = new TCDText(side);
    text->FBounds = bounds;
    text->SetText(QStringLiteral("Summer Sessions"));
    TObjectShadow shadow;
    shadow.Active = true;
    text->SetShadow(shadow);
    side->FObjects->Add(text);
  };
  struct TCase {
    const char* name;
    int kind;
    bool overEdge;
  };
  for (const TCase c : {TCase{"disc", 4, false}, TCase{"front with bleed", 1, true},
                        TCase{"back and its spines", 3, false}}) {
    SCOPED_TRACE(c.name);
    TCDLabel label;
    label.SetPrintOverEdge(c.overEdge);
    TCDSide* side = label.GetSide(c.kind - 1);
    addPicture(side, {0, 0, 480, 480}, TCDImage::kNoTransparentColor);
    addPicture(side, {100, 290, 250, 410}, 0x000000);  // black, the picture's corner
    addText(side, {120, 95, 360, 140});
    auto layout = NewLayout();
    Place(*layout, c.kind, 0.5, 0.5);

    const TPrintedAndPreviewed job = PrintAt600Dpi(label, *layout);
    const TAssembled bands = Assemble(job.printed);
    const TAssembled whole = Assemble(job.preview);
    ASSERT_EQ(whole.Pieces, 1);
    EXPECT_GT(bands.Pieces, 3);
    EXPECT_LT(bands.TallestPiece, whole.Picture.height() / 3);
    ASSERT_EQ(bands.Picture.size(), whole.Picture.size());
    EXPECT_TRUE(bands.Picture == whole.Picture);
  }
}
