// Printing designs end to end through a private print scheduler: what the printer receives.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QThread>

#include "core/document/booklet.h"
#include "core/document/custom_fields.h"
#include "core/document/cd_label.h"
#include "core/document/label_host.h"
#include "core/document/round_side.h"
#include "layout_test_util.h"
#include "platform/printer/printer.h"
#include "printing/label_print.h"
#include "printing/preview.h"
#include "print_settings_host.h"
#include "recording_device.h"
#include "tests/core/text_support.h"
#include "tests/cups_scheduler/cups_scheduler.h"
#include "tests/support/test_support.h"

namespace {

QString ShippedLayout(const QString& name) {
  return QStringLiteral(QUILLORA_SOURCE_DIR "/resources/Layouts/") + name + ".xml";
}

// The tests have no event loop to run, so ProcessEvents does nothing. A test that needs progress,
// a cancel or the question about flipping pages adds it to the copy returned here.
TPrintContext Quiet() {
  TPrintContext c;
  c.ProcessEvents = [] {};
  return c;
}

// A job attribute as text; "<missing>" when the job has none of that name.
QString Attr(const cupstest::TJobInfo& job, const char* name) {
  const auto it = job.Attributes.find(QString::fromLatin1(name));
  return it != job.Attributes.end() ? it->second : QStringLiteral("<missing>");
}

// Mean darkness (0 white .. 255 black) of a small square around a point.
int Darkness(const QImage& page, QPointF centre, int half = 2) {
  // The square has 2 * half + 1 pixels a side: 25 pixels for the default of 2, a single one for 0.
  // Pixels beyond the page are left out of the mean.
  int sum = 0;
  int n = 0;
  for (int y = qRound(centre.y()) - half; y <= qRound(centre.y()) + half; ++y)
    for (int x = qRound(centre.x()) - half; x <= qRound(centre.x()) + half; ++x) {
      if (!page.valid(x, y)) continue;
      sum += 255 - qGray(page.pixel(x, y));
      ++n;
    }
  // -1 tells a square wholly off the page from a white one, which gives 0.
  return n > 0 ? sum / n : -1;
}

// Starts a scheduler for each test. Several tests expect an exact number of jobs or read the
// output file straight away, so nothing may carry over from one test to the next.
class PrintThroughScheduler : public testing::Test {
 protected:
  void SetUp() override { QUILLORA_START_CUPS(sched_); }
  cupstest::TCupsScheduler sched_;
};

}  // namespace

TEST_F(PrintThroughScheduler, TwoDiscsOnAShippedA4LayoutLandAtTheirPlaces) {
  auto layout = TPrintLayout::Create(ShippedLayout("A4 2 CD labels 117 mm, 41 mm hole (Avery L6043)"),
                                     layouttest::DefaultKinds());
  ASSERT_EQ(layout->FPlacedItems.size(), 2u);
  TCDLabel label;
  label.SetFileName(QStringLiteral("/tmp/Two discs.vrx"));
  // With a black disc, the hole and the paper around it stay white, so darkness alone tells where
  // the ring lies.
  label.FDisc->FBackgroundColor = canvas::clBlack;
  auto job = printer::CurrentPrinter()->NewJob();
  PrintLabel(label, *layout, 1, 0, *job, Quiet());
  ASSERT_TRUE(sched_.WaitForJobs());
  const auto jobs = sched_.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  // 9 is the IPP job state "completed"; the end of the scheduler's log is shown when the job ended
  // otherwise.
  EXPECT_EQ(jobs[0].State, 9) << sched_.ErrorLogTail().toStdString();
  EXPECT_EQ(Attr(jobs[0], "media"), "iso_a4_210x297mm");
  const cupstest::TPdfInfo info = cupstest::ReadPdfInfo(sched_.OutputFile());
  EXPECT_EQ(info.Pages, 1);
  // PDF points are 1/72 inch: 210 mm / 25.4 * 72 is 595.3, and 297 mm gives 841.9.
  EXPECT_NEAR(info.PageSizePt.width(), 595.3, 1);
  EXPECT_NEAR(info.PageSizePt.height(), 841.9, 1);

  constexpr int dpi = 100;
  const QImage page = cupstest::RasterisePdfPage(sched_.OutputFile(), 1, dpi);
  ASSERT_FALSE(page.isNull());
  const auto px = [](double mm) { return mm / 25.4 * dpi; };
  // Both discs are centred across the sheet, 105 being half of 210 mm. The hole ends 20.5 mm from
  // the centre and the disc at 58.5 mm, so the point at 40 mm is well inside the ring and the one
  // at 62 mm is outside.
  for (double centreY : {80.0, 217.0}) {
    SCOPED_TRACE(centreY);
    const QPointF c(px(105), px(centreY));
    EXPECT_LT(Darkness(page, c), 10) << "the hole";
    EXPECT_GT(Darkness(page, c + QPointF(px(40), 0)), 200) << "the ring";
    EXPECT_GT(Darkness(page, c - QPointF(0, px(40))), 200) << "the ring";
    EXPECT_LT(Darkness(page, c + QPointF(px(62), 0)), 10) << "outside the disc";
    // The ring's outer edge: 58.5 mm from the centre, within a pixel or so.
    EXPECT_GT(Darkness(page, c + QPointF(px(57.5), 0), 0), 128);
    // Only one pixel is read this near the edge. 1 mm is about 3.9 pixels at 100 dpi, and a larger
    // square could come too close to the edge. 128 is the middle between white and black.
    EXPECT_LT(Darkness(page, c + QPointF(px(59.5), 0), 0), 128);
  }
}

TEST_F(PrintThroughScheduler, CopiesPaperSourceAndMediaTypeReachTheScheduler) {
  auto layout = TPrintLayout::Create(ShippedLayout("A4 2 CD labels 117 mm, 41 mm hole (Avery L6043)"),
                                     layouttest::DefaultKinds());
  printer::TPrinter* p = printer::CurrentPrinter();
  const auto& caps = p->Capabilities();
  // The second bin and the third media type are chosen, so a job that ignored the choice and took
  // the first entries would be noticed.
  printer::SetPaperBin(static_cast<int16_t>(caps.Bins[1].Number));
  printer::SetMediaType(caps.MediaTypes[2].Number);
  TCDLabel label;
  auto job = p->NewJob();
  // The bin is handed over as an argument, while the media type has no argument of its own and has
  // to be picked up from the setting made above.
  PrintLabel(label, *layout, 3, printer::CurrentPaperBin(), *job, Quiet());
  ASSERT_TRUE(sched_.WaitForJobs());
  const auto jobs = sched_.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  QStringList keys;
  // Collects all of the job's attributes, so a failed check below shows what was really sent.
  for (const auto& kv : jobs[0].Attributes) keys << kv.first + "=" + kv.second;
  SCOPED_TRACE(keys.join(", ").toStdString());
  EXPECT_EQ(Attr(jobs[0], "copies"), "3");
  EXPECT_EQ(Attr(jobs[0], "media-source"), "manual");
  EXPECT_EQ(Attr(jobs[0], "media-type"), "disc");
  // Without this the scheduler might scale the page to fit the printer's margins, and the labels
  // would miss their places on the sheet.
  EXPECT_EQ(Attr(jobs[0], "print-scaling"), "none");
  EXPECT_EQ(cupstest::ReadPdfInfo(sched_.OutputFile()).Pages, 1);  // the printer copies
}

TEST_F(PrintThroughScheduler, ATwoSidedBookletIsTwoJobs) {
  printtest::TPrintSettingsHost host;
  host.flags["PrintBothSides"] = true;
  auto layout = TPrintLayout::Create(ShippedLayout("A4 CD booklet pages (plain paper)"), layouttest::DefaultKinds());
  TCDLabel label;
  for (int i = 1; i < 6; ++i) label.FBooklet->AddPage();
  printer::TPrinter* p = printer::CurrentPrinter();
  // A copy taken before printing, to compare with the printer's settings once the layout's paper
  // has been used.
  const printer::TDevMode before = p->DevMode();
  auto job = p->NewJob();
  int asked = 0;
  TPrintContext ctx = Quiet();
  // Stands in for the user, who agrees to go on with the other side. Two jobs have one turn of the
  // paper between them, so the question may come only once.
  ctx.AskFlipPages = [&](const QString&) {
    ++asked;
    return true;
  };
  PrintLabel(label, *layout, 1, 0, *job, ctx);
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(sched_.WaitForJobs());
  const auto jobs = sched_.Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  for (const auto& j : jobs) EXPECT_EQ(j.State, 9);
  // The second job's sheets: two spreads on two pages, landscape A4.
  const cupstest::TPdfInfo info = cupstest::ReadPdfInfo(sched_.OutputFile());
  EXPECT_EQ(info.Pages, 2);
  // The longer side is compared, so it does not matter which way round the landscape page is
  // stored.
  EXPECT_NEAR(std::max(info.PageSizePt.width(), info.PageSizePt.height()), 841.9, 1);
  // The layout's paper applied for the job only.
  EXPECT_EQ(p->DevMode().dmPaperSize, before.dmPaperSize);
  EXPECT_EQ(p->DevMode().dmPaperLength, before.dmPaperLength);
}

TEST_F(PrintThroughScheduler, CancelLeavesNoJob) {
  auto layout = TPrintLayout::Create(ShippedLayout("A4 2 CD labels 117 mm, 41 mm hole (Avery L6043)"),
                                     layouttest::DefaultKinds());
  TCDLabel label;
  auto job = printer::CurrentPrinter()->NewJob();
  printtest::TFakeProgress progress;
  progress.cancelAfter = 1;
  TPrintContext ctx = Quiet();
  ctx.Progress = &progress;
  PrintLabel(label, *layout, 1, 0, *job, ctx);
  // A cancel is no error: PrintLabel returns normally, and the outcome shows only in the job, in
  // the scheduler's list and in the absence of an output file.
  EXPECT_FALSE(job->Printing());
  EXPECT_TRUE(sched_.WaitForJobs());
  EXPECT_TRUE(sched_.Jobs().empty());
  EXPECT_FALSE(QFile::exists(sched_.OutputFile()));
}

TEST_F(PrintThroughScheduler, ThePreviewShowsWhatThePrinterReceives) {
  auto layout = TPrintLayout::Create(ShippedLayout("A4 2 CD labels 117 mm, 41 mm hole (Avery L6043)"),
                                     layouttest::DefaultKinds());
  TCDLabel label;
  // Its three channels differ, so swapped red and blue would show: 0xC0 - 0x30 is 144, and two
  // such channels add up to 288, well above the 90 allowed below.
  label.FDisc->FBackgroundColor = canvas::TColor(0x3070C0);
  printer::TPrinter* p = printer::CurrentPrinter();
  TPreview preview(p);
  // The preview takes the place of the job in the same call, with the same design and layout, so
  // differences can come only from the two targets.
  PrintLabel(label, *layout, 1, 0, preview, Quiet());
  ASSERT_EQ(preview.PageCount(), 1);
  auto job = p->NewJob();
  PrintLabel(label, *layout, 1, 0, *job, Quiet());
  ASSERT_TRUE(sched_.WaitForJobs());
  // Rasterised at the preview's resolution, so that one pixel of the print answers to one pixel of
  // the preview.
  const QImage printed = cupstest::RasterisePdfPage(sched_.OutputFile(), 1, ScreenPPI);
  ASSERT_FALSE(printed.isNull());
  // The preview's page is the printable area: the sheet less the printer's margins.
  const QImage shown = preview.Page(0);
  const QPoint corner = p->PrintingOffset(ScreenPPI);
  // The corner is taken off twice because the margins on the left and the right are expected to be
  // equal.
  EXPECT_NEAR(shown.width(), printed.width() - 2 * corner.x(), 2);
  EXPECT_EQ(preview.PrintingOffset(), corner);
  int differing = 0;
  int compared = 0;
  for (int y = 0; y < shown.height(); y += 2)
    for (int x = 0; x < shown.width(); x += 2) {
      // A preview pixel counts from the printable area and a printed one from the sheet, hence the
      // shift by the corner.
      const QPoint q(x + corner.x(), y + corner.y());
      if (!printed.valid(q)) continue;
      ++compared;
      const QRgb a = shown.pixel(x, y);
      const QRgb b = printed.pixel(q);
      // The sum over three channels can reach 765; up to 90, such as 30 in each channel, passes as
      // rounding.
      if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
              std::abs(qBlue(a) - qBlue(b)) > 90)
        ++differing;
    }
  // Guards against an empty success: if the two pictures hardly overlapped, few pixels could
  // differ.
  ASSERT_GT(compared, 100000);
  // Only edge pixels may round differently.
  EXPECT_LT(differing, compared / 100) << differing << " of " << compared;
}

namespace {

// A design with three merge records, printed three times (one pass per record).
void AddThreeRecords(TCDLabel& label) {
  label.FCustomFields->SetFieldCount(1);
  for (int i = 0; i < 3; ++i)
    label.FCustomFields->AddRecord()->SetValue(0, QStringLiteral("Record %1").arg(i + 1));
}

// Counts the marks PrintLabel leaves on the records. The tests use it to see that records are
// marked after a successful job and stay unmarked when a job fails or is cancelled.
int PrintedRecords(const TCDLabel& label) {
  int n = 0;
  for (int i = 0; i < label.FCustomFields->RecordCount(); ++i)
    n += label.FCustomFields->GetRecord(i)->Printed() ? 1 : 0;
  return n;
}

}  // namespace

TEST_F(PrintThroughScheduler, CopiesByRecordsEndWhenNoUnprintedRecordIsLeft) {
  // "Copy n of m" on the front; each record prints one sheet, and a sheet more would read
  // "Copy %%FIELD_1%% of %%FIELD_2%%".
  struct Case {
    int records;
    int copies;
    int pages;
  } cases[] = {{1, 2, 1}, {2, 3, 2}, {3, 2, 2}};
  // The pages expected are the smaller of records and copies: 2 records with 3 copies end after 2
  // sheets, and 3 records with 2 copies leave one record unprinted.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.records << " records, " << c.copies << " copies");
    TCDLabel label;
    label.FCustomFields->SetFieldCount(2);
    for (int i = 0; i < c.records; ++i) {
      TCustomRecord* record = label.FCustomFields->AddRecord();
      // The fields hold the record's own number and the total, so the second of three records
      // reads "Copy 2 of 3".
      record->SetValue(0, QString::number(i + 1));
      record->SetValue(1, QString::number(c.records));
    }
    texttest::AddText(label.FFront, {10, 10, 400, 80}, QStringLiteral("Copy %%FIELD_1%% of %%FIELD_2%%"));
    auto layout = TPrintLayout::CreateNew(QStringLiteral("Front"), 1, 0, layouttest::DefaultKinds());
    layout->AddItem(1, 0, 0.5, 0.5, 0, 0, 0, 0);
    // The cases share one scheduler, so its jobs are counted from here. However many records are
    // printed, they must make up one job.
    const int jobsBefore = static_cast<int>(sched_.Jobs().size());
    auto job = printer::CurrentPrinter()->NewJob();
    PrintLabel(label, *layout, c.copies, 0, *job, Quiet());
    ASSERT_TRUE(sched_.WaitForJobs());
    ASSERT_EQ(static_cast<int>(sched_.Jobs().size()), jobsBefore + 1);
    EXPECT_EQ(PrintedRecords(label), std::min(c.records, c.copies));
    const cupstest::TPdfInfo pdf = cupstest::ReadPdfInfo(sched_.OutputFile());
    // Skipping leaves the whole test, so the remaining cases are not run either.
    if (pdf.Pages == 0) GTEST_SKIP() << "poppler's pdfinfo is missing";
    EXPECT_EQ(pdf.Pages, c.pages);
  }
}

TEST_F(PrintThroughScheduler, MergeRecordsStayUnprintedWhenTheSchedulerIsGone) {
  auto layout = TPrintLayout::Create(ShippedLayout("A4 2 CD labels 117 mm, 41 mm hole (Avery L6043)"),
                                     layouttest::DefaultKinds());
  TCDLabel label;
  AddThreeRecords(label);
  auto job = printer::CurrentPrinter()->NewJob();
  // Killed after the job object is made and before printing, so the failure has to surface from
  // within PrintLabel.
  sched_.Kill();
  TPrintContext ctx = Quiet();
  int modified = 0;
  ctx.MarkModified = [&modified] { ++modified; };
  try {
    PrintLabel(label, *layout, 3, 0, *job, ctx);
    ADD_FAILURE() << "no error";
  } catch (const printer::PrintError& e) {
    // The message has to name the server that could not be reached.
    EXPECT_TRUE(QString::fromStdString(e.what()).contains(sched_.Server())) << e.what();
  }
  // A record marked without having been printed would be passed over by the next run, so a failed
  // job may mark none, nor report the design as modified.
  EXPECT_EQ(PrintedRecords(label), 0);
  EXPECT_EQ(modified, 0);
}

// A temporary folder too full for the spool file: the job stops with a message before it
// reaches the printer, and no merge record counts as printed.
TEST_F(PrintThroughScheduler, MergeRecordsStayUnprintedWhenTheSpoolFileCannotBeWritten) {
  auto layout = TPrintLayout::Create(ShippedLayout("A4 2 CD labels 117 mm, 41 mm hole (Avery L6043)"),
                                     layouttest::DefaultKinds());
  TCDLabel label;
  AddThreeRecords(label);
  label.FFront->SetBackgroundColor(0x00336699);
  auto job = printer::CurrentPrinter()->NewJob();
  const size_t jobsBefore = sched_.Jobs().size();
  TPrintContext ctx = Quiet();
  int modified = 0;
  ctx.MarkModified = [&modified] { ++modified; };
  QString message;
  {
    // The limit ends with this block, so the scheduler is queried below without it.
    testsupport::FileSizeLimit full(16 * 1024);
    // Without a working limit the print would succeed and the test would prove nothing about a
    // full folder.
    ASSERT_TRUE(full.Active());
    try {
      PrintLabel(label, *layout, 3, 0, *job, ctx);
    } catch (const printer::PrintError& e) {
      message = QString::fromStdString(e.what());
    }
  }
  // Also catches the case that nothing was thrown, since the message is then still empty.
  EXPECT_TRUE(message.startsWith("Cannot write the print spool file")) << message.toStdString();
  EXPECT_EQ(PrintedRecords(label), 0);
  EXPECT_EQ(modified, 0);
  EXPECT_EQ(sched_.Jobs().size(), jobsBefore);
}

TEST_F(PrintThroughScheduler, CancelEndsTheWaitForAStalledScheduler) {
  auto layout = TPrintLayout::Create(ShippedLayout("A4 2 CD labels 117 mm, 41 mm hole (Avery L6043)"),
                                     layouttest::DefaultKinds());
  TCDLabel label;
  AddThreeRecords(label);
  auto job = printer::CurrentPrinter()->NewJob();
  // Paused, not killed: the scheduler is still there but does not answer, so PrintLabel has to
  // wait instead of failing at once.
  sched_.Pause();
  // Whatever happens, the scheduler runs again after a while (15 s, longer for a slower build):
  // a wait without end fails the test instead of hanging it.
  std::atomic<bool> finished{false};
  std::atomic<bool> resumed{false};
  QThread* resumer = QThread::create([&] {
    // 300 sleeps of 50 ms make the 15 s, multiplied by TimeScale(). Setting finished ends the loop
    // within one sleep.
    for (int i = 0; i < 300 * testsupport::TimeScale() && !finished; ++i) QThread::msleep(50);
    // Set before Resume(), so that a wait ended by the scheduler's return already finds it true.
    resumed = true;
    sched_.Resume();
  });
  resumer->start();
  printtest::TFakeProgress progress;
  TPrintContext ctx = Quiet();
  ctx.Progress = &progress;
  int waits = 0;
  // Calls are counted only from the third progress step on, and the 20th asks for the cancel. The
  // later check for exactly 20 also shows that the wait did not go on calling after that.
  ctx.ProcessEvents = [&] {
    // The user presses Cancel while the printer is being waited for.
    if (progress.steps >= 3 && ++waits == 20) progress.cancelAfter = 0;
  };
  int modified = 0;
  ctx.MarkModified = [&modified] { ++modified; };
  EXPECT_NO_THROW(PrintLabel(label, *layout, 3, 0, *job, ctx));
  // The wait ended at Cancel, not when the scheduler ran again.
  const bool endedByResume = resumed;
  // Set only after resumed has been read: the thread sets resumed on its way out in either case,
  // so the other order could look like a wait ended by the scheduler.
  finished = true;
  // The thread uses locals of this test by reference and still has to resume the scheduler, so it
  // must end before they go.
  resumer->wait();
  delete resumer;
  EXPECT_EQ(waits, 20);
  EXPECT_FALSE(endedByResume);
  EXPECT_EQ(PrintedRecords(label), 0);
  EXPECT_EQ(modified, 0);
  // The progress display must be taken down after a cancel as well.
  EXPECT_TRUE(progress.hidden);
  EXPECT_FALSE(job->Printing());
}

// Needs no scheduler and no printer: the paper and the margins are given to the preview directly.
TEST(Preview, ATwoPageBookletGivesTwoPagesOfThePrintableArea) {
  printer::TDevMode dm;  // A4
  dm.dmOrientation = printer::DMORIENT_LANDSCAPE;
  TPreview preview(dm, QMarginsF(5, 5, 5, 5));
  auto layout = TPrintLayout::Create(ShippedLayout("A4 CD booklet pages (plain paper)"), layouttest::DefaultKinds());
  TCDLabel label;
  label.FBooklet->AddPage();
  PrintLabel(label, *layout, 1, 0, preview, Quiet());
  ASSERT_EQ(preview.PageCount(), 2);
  EXPECT_EQ(preview.FPageNumber, 2);
  EXPECT_FALSE(preview.Printing());
  // Landscape A4 less 5 mm all round, at 96 dots per inch.
  EXPECT_NEAR(preview.Page(0).width(), (297 - 10) / 25.4 * 96, 1);
  // The expected page is about 1085 by 756 pixels: 287 mm and 200 mm, each divided by 25.4 and
  // multiplied by 96.
  EXPECT_NEAR(preview.Page(0).height(), (210 - 10) / 25.4 * 96, 1);
  // The layout's paper was applied for the preview only.
  EXPECT_EQ(preview.DevMode()->dmPaperSize, printer::DMPAPER_A4);
  // Pages are cleared when a preview is cancelled.
  printtest::TFakeProgress progress;
  // The preview still holds the two pages of the first run, so the cancelled second run has to
  // remove those too and not merely add none.
  progress.cancelAfter = 1;
  TPrintContext ctx = Quiet();
  ctx.Progress = &progress;
  PrintLabel(label, *layout, 1, 0, preview, ctx);
  EXPECT_EQ(preview.PageCount(), 0);
  EXPECT_EQ(preview.FPageNumber, 0);
  // With no pages left, the current page is a null image instead of an access outside the list.
  EXPECT_TRUE(preview.CurrentPage().isNull());
}
