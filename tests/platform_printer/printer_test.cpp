// The printer layer: device-mode records, and printers, capabilities and jobs of a private
// print scheduler started by the test.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <iostream>

#include "platform/printer/dev_mode.h"
#include "platform/printer/pdf_job.h"
#include "platform/printer/printer.h"
#include "tests/cups_scheduler/cups_scheduler.h"

using namespace printer;

TEST(DevMode, StandardPapersAlwaysFillTheirLengths) {
  TDevMode dm;
  SetCustomPaperSize(dm, 5.0, 7.0);
  EXPECT_EQ(dm.dmPaperSize, 0);
  EXPECT_EQ(dm.dmPaperWidth, 1270);
  EXPECT_EQ(dm.dmPaperLength, 1778);
  EXPECT_EQ(dm.dmFields & 0xF, 0xFu);
  EXPECT_EQ(dm.PageSize().size(QPageSize::Millimeter), QSizeF(127, 177.8));
  // Back to a paper code: the custom lengths do not stay behind.
  SetDevModePaper(dm, 1270, 1778, DMPAPER_LETTER, DMORIENT_PORTRAIT);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(dm.dmPaperWidth, 2159);
  EXPECT_EQ(dm.dmPaperLength, 2794);
  EXPECT_EQ(dm.PageSize().id(), QPageSize::Letter);
  // Lengths beyond the record's range are kept within it.
  SetCustomPaperSize(dm, 1000.0, -3.0);
  EXPECT_EQ(dm.dmPaperWidth, 32767);
  EXPECT_EQ(dm.dmPaperLength, -762);
  EXPECT_EQ(dm.PageSize().id(), QPageSize::A4);  // no usable custom size
}

TEST(MediaTypes, NumbersAreStableAcrossSessions) {
  EXPECT_EQ(MediaTypeNumber("stationery"), 1);
  EXPECT_EQ(MediaTypeNumber("photographic-glossy"), 3);
  const int disc = MediaTypeNumber("disc");
  EXPECT_GE(disc, 256);
  EXPECT_EQ(MediaTypeNumber("DISC"), disc);
  EXPECT_NE(MediaTypeNumber("labels"), disc);
}

class SchedulerTest : public testing::Test {
 protected:
  void SetUp() override { QUILLORA_START_CUPS(sched_); }
  cupstest::TCupsScheduler sched_;
};

TEST_F(SchedulerTest, TheQueueWithItsSourcesMediaTypesAndMargins) {
  EXPECT_TRUE(PrinterNames().contains("labels"));
  TPrinter* p = CurrentPrinter();
  ASSERT_EQ(p->Name(), "labels");
  const TPrinterCapabilities& caps = p->Capabilities();
  EXPECT_TRUE(caps.Copies);
  EXPECT_EQ(caps.Resolution, 600);
  std::vector<TNamedNumber> bins;
  int index = -1;
  int bin = -1;
  ListPaperBins(&bins, index, bin);
  ASSERT_EQ(bins.size(), 3u);
  EXPECT_EQ(bins[0].Name, "Main Tray");
  EXPECT_EQ(bins[2].Name, "Label Tray");
  EXPECT_EQ(bin, bins[0].Number);  // the printer's default source
  EXPECT_EQ(index, 0);
  SetPaperBin(static_cast<int16_t>(bins[2].Number));
  EXPECT_EQ(CurrentPaperBin(), bins[2].Number);
  ListPaperBins(nullptr, index, bin);
  EXPECT_EQ(index, 2);
  SetPaperBin(999);
  EXPECT_EQ(CurrentPaperBin(), 0);

  std::vector<TNamedNumber> media;
  int mediaType = -1;
  ListMediaTypes(&media, index, mediaType);
  ASSERT_EQ(media.size(), 3u);
  EXPECT_EQ(media[0].Name, "Plain Paper");
  EXPECT_EQ(media[1].Name, "Glossy Labels");
  EXPECT_EQ(media[2].Name, "Printable Disc");
  EXPECT_EQ(mediaType, 0);  // none selected yet
  SetMediaType(media[2].Number);
  ListMediaTypes(nullptr, index, mediaType);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(mediaType, media[2].Number);

  // A4 with the PPD's imageable area: 12 pt left, 18 pt top.
  EXPECT_EQ(p->DevMode().dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(p->PrintingOffset(600), QPoint(100, 150));
  p->DevMode().dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(p->PrintingOffset(600), QPoint(150, 100));
}

TEST_F(SchedulerTest, AJobReachesThePrinterOnlyAtTheEndWithItsOptions) {
  TPrinter* p = CurrentPrinter();
  const TPrinterCapabilities& caps = p->Capabilities();
  SetPaperBin(static_cast<int16_t>(caps.Bins[2].Number));
  SetMediaType(caps.MediaTypes[1].Number);
  auto job = p->NewJob();
  job->SetTitle("/home/user/My label.vrx");
  job->SetCopies(2);
  job->BeginDoc();
  EXPECT_EQ(job->Dpi(), 600);
  EXPECT_EQ(job->PrintingOffset(), QPoint(100, 150));
  QImage black(600, 300, QImage::Format_RGB32);
  black.fill(Qt::black);
  job->DrawPicture({0, 0}, black, black.rect());
  job->NewPage();
  job->DrawPicture({600, 600}, black, black.rect());
  EXPECT_TRUE(sched_.Jobs().empty());  // nothing before the end of the document
  const QString spool = static_cast<TPdfJobDevice*>(job.get())->SpoolFileName();
  EXPECT_TRUE(QFile::exists(spool));
  job->EndDoc();
  EXPECT_FALSE(QFile::exists(spool));
  ASSERT_TRUE(sched_.WaitForJobs());
  const auto jobs = sched_.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].Id, p->LastJobId());
  EXPECT_EQ(jobs[0].State, 9) << sched_.ErrorLogTail().toStdString();
  const auto& attr = jobs[0].Attributes;
  EXPECT_EQ(attr.at("media"), "iso_a4_210x297mm");
  EXPECT_EQ(attr.at("orientation-requested"), "portrait");
  EXPECT_EQ(attr.at("copies"), "2");
  EXPECT_EQ(attr.at("media-source"), "label-tray");
  EXPECT_EQ(attr.at("media-type"), "photographic-glossy");
  EXPECT_EQ(attr.at("print-scaling"), "none");
  const cupstest::TPdfInfo info = cupstest::ReadPdfInfo(sched_.OutputFile());
  EXPECT_EQ(info.Pages, 2);
  EXPECT_NEAR(info.PageSizePt.width(), 595.3, 1);
  EXPECT_NEAR(info.PageSizePt.height(), 841.9, 1);
  // The first picture's corner sits at the printable corner: 12 pt, 18 pt.
  const QImage page = cupstest::RasterisePdfPage(sched_.OutputFile(), 1, 72);
  ASSERT_FALSE(page.isNull());
  EXPECT_EQ(qGray(page.pixel(13, 19)), 0);
  EXPECT_EQ(qGray(page.pixel(10, 16)), 255);
}

TEST_F(SchedulerTest, AnAbortedJobLeavesNothingBehind) {
  auto job = CurrentPrinter()->NewJob();
  job->BeginDoc();
  QImage white(60, 60, QImage::Format_RGB32);
  white.fill(Qt::white);
  job->DrawPicture({0, 0}, white, white.rect());
  const QString spool = static_cast<TPdfJobDevice*>(job.get())->SpoolFileName();
  job->Abort();
  EXPECT_FALSE(job->Printing());
  EXPECT_FALSE(QFile::exists(spool));
  EXPECT_TRUE(sched_.Jobs().empty());
  EXPECT_FALSE(QFile::exists(sched_.OutputFile()));
}

TEST(PdfFilePrinter, WithoutAnySchedulerQueueDocumentsGoToAFile) {
  cupstest::TCupsScheduler sched;
  QUILLORA_START_CUPS(sched);
  sched.Stop();  // a scheduler that is gone: no queue at all
  // (Stop points the layer back at the default scheduler; this one is unreachable.)
  SetPrintServer("127.0.0.1:1");
  ASSERT_EQ(PrinterNames(), QStringList({PdfFilePrinterName()}));
  TPrinter* p = CurrentPrinter();
  EXPECT_TRUE(p->IsPdfFile());
  EXPECT_FALSE(p->Capabilities().Copies);
  QTemporaryDir dir;
  p->OutputFileName = dir.filePath("out.pdf");
  auto job = p->NewJob();
  job->BeginDoc();
  EXPECT_EQ(job->PrintingOffset(), QPoint(0, 0));
  job->EndDoc();
  EXPECT_EQ(p->LastOutputFile(), p->OutputFileName);
  EXPECT_EQ(cupstest::ReadPdfInfo(p->OutputFileName).Pages, 1);
  SetPrintServer(QString());
}
