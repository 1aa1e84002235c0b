// The printer layer: device-mode records, and printers, capabilities and jobs of a private
// print scheduler started by the test.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <iostream>

#include "platform/printer/dev_mode.h"
#include "platform/printer/pdf_job.h"
#include "platform/printer/printer.h"
#include "tests/cups_scheduler/cups_scheduler.h"
#include "tests/support/test_support.h"

using namespace printer;

// Paper lengths are in tenths of a millimetre, so inches are multiplied by 254: 5.0 gives 1270 and
// 7.0 gives 1778. A custom size is marked by paper code 0.
TEST(DevMode, StandardPapersAlwaysFillTheirLengths) {
  TDevMode dm;
  SetCustomPaperSize(dm, 5.0, 7.0);
  EXPECT_EQ(dm.dmPaperSize, 0);
  EXPECT_EQ(dm.dmPaperWidth, 1270);
  EXPECT_EQ(dm.dmPaperLength, 1778);
  // The low four bits of dmFields stand for orientation, paper size, length and width. All four
  // must be set, or a reader of the record may ignore the lengths.
  EXPECT_EQ(dm.dmFields & 0xF, 0xFu);
  EXPECT_EQ(dm.PageSize().size(QPageSize::Millimeter), QSizeF(127, 177.8));
  // Back to a paper code: the custom lengths do not stay behind.
  SetDevModePaper(dm, 1270, 1778, DMPAPER_LETTER, DMORIENT_PORTRAIT);
  // The paper code wins over the lengths passed with it: 1270 x 1778 goes in, and Letter's own 8.5
  // x 11 inches (2159 x 2794) comes out.
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(dm.dmPaperWidth, 2159);
  EXPECT_EQ(dm.dmPaperLength, 2794);
  EXPECT_EQ(dm.PageSize().id(), QPageSize::Letter);
  // Lengths beyond the record's range are kept within it.
  SetCustomPaperSize(dm, 1000.0, -3.0);
  // 1000 inches would be 254000, beyond a signed 16-bit field, so it stops at 32767. The width of
  // -3 inches becomes -762, which fits and is stored as it is; PageSize() then refuses the pair
  // and falls back to A4.
  EXPECT_EQ(dm.dmPaperWidth, 32767);
  EXPECT_EQ(dm.dmPaperLength, -762);
  EXPECT_EQ(dm.PageSize().id(), QPageSize::A4);  // no usable custom size
}

// Known media keywords have small fixed numbers. Other names get numbers from 256 up, the range
// that Windows device modes leave to driver-defined media, and letter case makes no difference to
// the number.
TEST(MediaTypes, NumbersAreStableAcrossSessions) {
  EXPECT_EQ(MediaTypeNumber("stationery"), 1);
  EXPECT_EQ(MediaTypeNumber("photographic-glossy"), 3);
  const int disc = MediaTypeNumber("disc");
  EXPECT_GE(disc, 256);
  EXPECT_EQ(MediaTypeNumber("DISC"), disc);
  EXPECT_NE(MediaTypeNumber("labels"), disc);
}

// GoogleTest builds a new fixture object for each test, so every test has a scheduler of its own
// and job lists start empty.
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
  // Both start at -1, which is neither a list position nor the expected number, so the values
  // checked below can only come from the call.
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
  // A null list asks just for the current selection: index and bin are still filled in.
  ListPaperBins(nullptr, index, bin);
  EXPECT_EQ(index, 2);
  // 999 is not the number of a source of this printer; after it the current bin reads 0 instead of
  // keeping the label tray.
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
  // Points become dots by dpi / 72: 12 pt is 12 / 72 * 600 = 100 dots and 18 pt is 150. Landscape
  // swaps the two, as checked below.
  EXPECT_EQ(p->PrintingOffset(600), QPoint(100, 150));
  p->DevMode().dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(p->PrintingOffset(600), QPoint(150, 100));
}

TEST_F(SchedulerTest, AJobReachesThePrinterOnlyAtTheEndWithItsOptions) {
  TPrinter* p = CurrentPrinter();
  const TPrinterCapabilities& caps = p->Capabilities();
  // Index 2 is the label tray and index 1 the glossy labels; they must come back as "label-tray"
  // and "photographic-glossy" in the job's attributes.
  SetPaperBin(static_cast<int16_t>(caps.Bins[2].Number));
  SetMediaType(caps.MediaTypes[1].Number);
  auto job = p->NewJob();
  job->SetTitle("/home/user/My label.vrx");
  job->SetCopies(2);
  job->BeginDoc();
  EXPECT_EQ(job->Dpi(), 600);
  EXPECT_EQ(job->PrintingOffset(), QPoint(100, 150));
  // At 600 dpi this picture is 72 pt wide and 36 pt high. Drawn at {0, 0} it covers 12 to 84 pt
  // across and 18 to 54 pt down on the first page.
  QImage black(600, 300, QImage::Format_RGB32);
  black.fill(Qt::black);
  job->DrawPicture({0, 0}, black, black.rect());
  job->NewPage();
  job->DrawPicture({600, 600}, black, black.rect());
  EXPECT_TRUE(sched_.Jobs().empty());  // nothing before the end of the document
  // The spool file's name is known to the PDF job device alone, so the cast relies on NewJob()
  // returning that type.
  const QString spool = static_cast<TPdfJobDevice*>(job.get())->SpoolFileName();
  EXPECT_TRUE(QFile::exists(spool));
  job->EndDoc();
  EXPECT_FALSE(QFile::exists(spool));
  // The scheduler processes the job on its own after EndDoc() has handed it over, so its state and
  // output can be read only after this wait.
  ASSERT_TRUE(sched_.WaitForJobs());
  const auto jobs = sched_.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].Id, p->LastJobId());
  // 9 is the IPP job state "completed"; the log's tail is printed when the job ended otherwise.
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
  // At 72 dpi one pixel is one point. (13, 19) lies just inside the picture's corner at (12, 18),
  // and (10, 16) is still in the blank margin.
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
  // Abort() takes the place of EndDoc(): the spool file goes and neither a job nor any output
  // appears.
  job->Abort();
  EXPECT_FALSE(job->Printing());
  EXPECT_FALSE(QFile::exists(spool));
  EXPECT_TRUE(sched_.Jobs().empty());
  EXPECT_FALSE(QFile::exists(sched_.OutputFile()));
}

// The PDF file printer, the scheduler gone; put back when the test ends.
class PdfFileOnly : public testing::Test {
 protected:
  void SetUp() override {
    QUILLORA_START_CUPS(sched_);
    sched_.Stop();  // a scheduler that is gone: no queue at all
    // (Stop points the layer back at the default scheduler; this one is unreachable.)
    SetPrintServer("127.0.0.1:1");
    // A fatal failure here keeps the test body from running, so no test goes on with a real queue;
    // TearDown() still runs.
    ASSERT_EQ(PrinterNames(), QStringList({PdfFilePrinterName()}));
    ASSERT_TRUE(CurrentPrinter()->IsPdfFile());
  }
  void TearDown() override {
    // The name is cleared while the PDF printer is still the current one; after the server
    // changes, CurrentPrinter() could be another printer.
    CurrentPrinter()->OutputFileName.clear();
    SetPrintServer(QString());
  }
  cupstest::TCupsScheduler sched_;
};

TEST_F(PdfFileOnly, WithoutAnySchedulerQueueDocumentsGoToAFile) {
  TPrinter* p = CurrentPrinter();
  EXPECT_FALSE(p->Capabilities().Copies);
  QTemporaryDir dir;
  p->OutputFileName = dir.filePath("out.pdf");
  auto job = p->NewJob();
  job->BeginDoc();
  EXPECT_EQ(job->PrintingOffset(), QPoint(0, 0));
  job->EndDoc();
  EXPECT_EQ(p->LastOutputFile(), p->OutputFileName);
  // Nothing was drawn and NewPage() was not called, yet there is one page: BeginDoc() opens the
  // first.
  EXPECT_EQ(cupstest::ReadPdfInfo(p->OutputFileName).Pages, 1);
}

// ---- a scheduler that is gone, refuses or stalls ---------------------------------------------

namespace {

// A job with one small picture, ended (handed to the printer) by the caller.
std::unique_ptr<TPrintDevice> SmallJob() {
  // The printer is looked up and the document begun here, so tests call this before they stop or
  // stall the scheduler. What fails afterwards is then the submission in EndDoc().
  auto job = CurrentPrinter()->NewJob();
  job->SetTitle("/home/user/Disc.vrx");
  job->BeginDoc();
  QImage black(200, 100, QImage::Format_RGB32);
  black.fill(Qt::black);
  job->DrawPicture({0, 0}, black, black.rect());
  return job;
}

// The message of the PrintError that ending the job throws; "<none>" when it throws none.
QString EndDocError(TPrintDevice& job) {
  try {
    // Cancelling is caught first and gets its own marker, so it cannot be taken for an error
    // message. Exceptions of other types pass through to the test.
    job.EndDoc();
  } catch (const PrintCancelled&) {
    return "<cancelled>";
  } catch (const PrintError& e) {
    return QString::fromStdString(e.what());
  }
  return "<none>";
}

// Resumes a stalled scheduler after a while whatever the test does, so that a call that waits
// without end fails the test instead of hanging it.
class TResumeLater {
 public:
  // The default of 12 seconds is well above the 5 second bounds in the tests, so a call released
  // only by this resume still fails them. The scheduler must outlive this object, as the thread
  // holds a reference to it.
  explicit TResumeLater(cupstest::TCupsScheduler& sched, int ms = 12000)
      : done_(std::async(std::launch::async, [&sched, ms, this] {
          std::unique_lock<std::mutex> lock(m_);
          // Returns when the time is up or when stop_ is set. The result does not matter, since
          // the scheduler is resumed either way.
          cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
          sched.Resume();
        })) {}
  ~TResumeLater() {
    {
      // stop_ changes under the mutex, so the change cannot slip in between the thread's check and
      // its sleep and leave it waiting for the full time.
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    // Waiting here means Resume() has finished, and the thread no longer uses the members, before
    // they are destroyed.
    done_.wait();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  // Must stay the last member: members are initialised in the order of declaration, and the thread
  // started here uses the mutex, the condition variable and stop_ at once.
  std::future<void> done_;
};

// Sets the scheduler time limit for one scope and puts the earlier one back, also when a failed
// assertion leaves the test early. The old value is read in the initialiser, before the new one is
// set.
class TTimeoutGuard {
 public:
  explicit TTimeoutGuard(int ms) : old_(SchedulerTimeoutMs()) { SetSchedulerTimeoutMs(ms); }
  ~TTimeoutGuard() { SetSchedulerTimeoutMs(old_); }

 private:
  int old_;
};

}  // namespace

// A spool file cut short by a full disc (here the process's file size limit) stops the job with
// a message before anything is handed on: no PDF file is written from it.
TEST_F(PdfFileOnly, ASpoolFileThatCannotBeWrittenInFullEndsTheJobWithAMessage) {
  QTemporaryDir dir;
  TPrinter* p = CurrentPrinter();
  p->OutputFileName = dir.filePath("out.pdf");
  auto job = p->NewJob();
  job->BeginDoc();
  QImage noise(600, 600, QImage::Format_RGB32);
  quint32 seed = 1;
  for (int y = 0; y < noise.height(); ++y) {
    auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
    // Noise hardly compresses: 600 x 600 pixels of 4 bytes are about 1.4 MB, far beyond the 64 KiB
    // limit below. The unsigned arithmetic wraps, which is defined, and gives the same picture on
    // each run.
    for (int x = 0; x < noise.width(); ++x) line[x] = seed = seed * 1664525u + 1013904223u;
  }
  job->DrawPicture({0, 0}, noise, noise.rect());
  const QString spool = static_cast<TPdfJobDevice*>(job.get())->SpoolFileName();
  QString message;
  {
    // The limit covers the whole process, so it is held around EndDoc() alone and is lifted before
    // the results are checked.
    testsupport::FileSizeLimit full(64 * 1024);
    ASSERT_TRUE(full.Active());
    message = EndDocError(*job);
  }
  EXPECT_TRUE(message.startsWith("Cannot write the print spool file")) << message.toStdString();
  EXPECT_TRUE(message.contains("File too large")) << message.toStdString();
  EXPECT_FALSE(QFile::exists(p->OutputFileName));
  EXPECT_FALSE(QFile::exists(spool));
  EXPECT_FALSE(job->Printing());
}

// Without a file name the PDF goes to the documents folder, made where the home has none.
TEST_F(PdfFileOnly, TheDocumentsFolderIsMadeWhereItIsMissing) {
  QTemporaryDir home;
  const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", QFile::encodeName(home.path()));
  // Qt looks up the documents folder through user-dirs.dirs in the configuration folder. Without
  // this, the settings of whoever runs the test could point outside the temporary home.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
  auto job = CurrentPrinter()->NewJob();
  job->SetTitle("/elsewhere/Disc.vrx");
  job->BeginDoc();
  // EndDocError() turns print errors into text, so a failing job does not skip the lines that
  // restore the environment.
  const QString message = EndDocError(*job);
  qputenv("HOME", oldHome);
  // qgetenv() returns an empty array for a variable that is not set, so such a variable is removed
  // again rather than set to nothing.
  if (oldConfig.isEmpty())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", oldConfig);
  EXPECT_EQ(message.toStdString(), "<none>");
  // The file is named after the title without its folder and extension: "/elsewhere/Disc.vrx"
  // gives "Disc.pdf".
  EXPECT_EQ(CurrentPrinter()->LastOutputFile(), home.filePath("Documents/Disc.pdf"));
  EXPECT_EQ(cupstest::ReadPdfInfo(home.filePath("Documents/Disc.pdf")).Pages, 1);
}

TEST_F(SchedulerTest, AFailedSubmissionSaysWhatFailedInTheSchedulersWords) {
  enum What { kKilled, kQueueRemoved, kStalled };
  struct Case {
    What what;
    const char* expected;
  };
  // The order matters: all cases share one scheduler, and a killed one is not started again, so
  // that case comes last. The pause is undone at the end of its round.
  const Case cases[] = {
      {kQueueRemoved, "has no printer named \"labels\""},
      {kStalled, "did not answer within 2 seconds"},
      {kKilled, "cannot be reached (nothing accepted the connection)"},
  };
  // 2000 ms is also the "2 seconds" expected in the stalled case's message; change both together.
  TTimeoutGuard timeout(2000);
  // Asked while the queue still exists, since the first case removes it and the later ones still
  // begin jobs for "labels".
  CurrentPrinter()->Capabilities();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto job = SmallJob();
    if (c.what == kKilled) sched_.Kill();
    if (c.what == kQueueRemoved) {
      ASSERT_TRUE(sched_.RemoveQueue()) << sched_.Error().toStdString();
    }
    if (c.what == kStalled) sched_.Pause();
    QString message;
    {
      TResumeLater resume(sched_);
      message = EndDocError(*job);
    }
    sched_.Resume();
    EXPECT_TRUE(message.startsWith("The printer \"labels\" did not take the job: ")) << message.toStdString();
    EXPECT_TRUE(message.contains(c.expected)) << message.toStdString();
    EXPECT_TRUE(message.contains(sched_.Server())) << message.toStdString();
    // These are general system or library error texts, which would tell the user nothing true
    // about why the job was refused.
    EXPECT_FALSE(message.contains("Success")) << message.toStdString();
    EXPECT_FALSE(message.contains("No such file")) << message.toStdString();
    EXPECT_FALSE(message.contains("Host is down")) << message.toStdString();
    EXPECT_FALSE(job->Printing());
  }
}

TEST_F(SchedulerTest, AStalledSchedulerNeverHoldsACallerBeyondItsTimeLimit) {
  TTimeoutGuard timeout(1500);
  auto job = SmallJob();
  sched_.Pause();
  TResumeLater resume(sched_);
  QElapsedTimer clock;
  clock.start();
  const QString submitted = EndDocError(*job);
  // restart() returns the time so far and begins again at zero, so submitting and listing are
  // measured separately.
  const qint64 submitMs = clock.restart();
  // Makes the list be asked for anew, so that PrinterNames() meets the stalled scheduler too; what
  // remains is the PDF file printer.
  RefreshPrinters();
  const QStringList names = PrinterNames();
  const qint64 listMs = clock.restart();
  EXPECT_TRUE(submitted.contains("did not answer")) << submitted.toStdString();
  EXPECT_LT(submitMs, 5000);
  EXPECT_EQ(names, QStringList({PdfFilePrinterName()}));
  EXPECT_LT(listMs, 5000);
}

TEST_F(SchedulerTest, WaitingForTheSchedulerRunsTheCallersWaitAndCancelEndsIt) {
  // The limit of 20 seconds is far beyond the 5 seconds allowed below, so only the cancel can end
  // the wait in time.
  TTimeoutGuard timeout(20000);
  auto job = SmallJob();
  const QString spool = static_cast<TPdfJobDevice*>(job.get())->SpoolFileName();
  sched_.Pause();
  TResumeLater resume(sched_);
  int polls = 0;
  bool onCallingThread = true;
  QThread* const caller = QThread::currentThread();
  TSchedulerWait wait([&] {
    onCallingThread = onCallingThread && QThread::currentThread() == caller;
    // True goes on waiting and false cancels. Calls 1 to 9 return true and the tenth false; the
    // count of exactly 10 below also shows that the callback is not asked again after that.
    return ++polls < 10;  // the user presses Cancel after a while
  });
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(EndDocError(*job), "<cancelled>");
  EXPECT_LT(clock.elapsed(), 5000);
  EXPECT_EQ(polls, 10);
  EXPECT_TRUE(onCallingThread);
  EXPECT_FALSE(QFile::exists(spool));
  EXPECT_FALSE(job->Printing());
}

TEST(SchedulerCalls, AServerThatNeverAnswersCostsOneTimeLimitPerCall) {
  // A listening socket that takes connections and never answers.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port is still 0 from the initialiser, so the system picks a free one; getsockname() then
  // reads it back for the server address.
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // accept() is never called. The kernel completes connections into the backlog by itself, so
  // clients connect and then wait for an answer that does not come.
  ASSERT_EQ(::listen(s, 16), 0);
  ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0);
  TTimeoutGuard timeout(1000);
  SetPrintServer(QStringLiteral("127.0.0.1:%1").arg(ntohs(a.sin_port)));
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(PrinterNames(), QStringList({PdfFilePrinterName()}));
  EXPECT_LT(clock.restart(), 4000);
  // Names the queue directly, since the list above could not offer it.
  auto queue = TPrinter::Cups("labels");
  EXPECT_EQ(queue->Capabilities().Resolution, 600);  // the defaults
  EXPECT_LT(clock.restart(), 4000);
  // The server setting outlives this test, so it is put back before the socket closes.
  SetPrintServer(QString());
  ::close(s);
}
