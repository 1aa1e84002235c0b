// Ctrl+P and Enter on a design opened from the command line: the design is printed on the
// print scheduler's default queue with the default layout, as exactly one job.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "tests/cups_scheduler/cups_scheduler.h"
#include "tests/desktop/desktop_support.h"

namespace {

const char kScript[] = R"SH(
start_program "$1"
w=$(wait_window '^disc\.vrx - Quillora$' 20) || fail "no main window"
keys_to "$w" ctrl+p
# The window's title is "Print" (and the program's name after a dash).
d=$(wait_window '^Print( [^A-Za-z]|$)' 15) || fail "no print dialog"
keys_to "$d" Return
# The first layout's discs are 116 mm, the design's 116.84 mm: the warning's default prints the
# design scaled to the layout.
s=$(wait_window '^Label sizes' 15) || fail "no size warning"
keys_to "$s" Return
wait_gone '^Print( [^A-Za-z]|$)' 15 || fail "the print dialog stayed"
# The queue's device is a file: it is there when the scheduler has printed the job.
wait_file "$2" 25 || fail "nothing reached the printer"
wait_gone '^Please wait' 10
exit_program "$w"
wait $PID
echo "exit=$?"
)SH";

}  // namespace

TEST(PrintUnderX, CtrlPAndEnterPrintOneJobOnTheDefaultQueue) {
  desktoptest::TDesktopRun run;
  if (const QString why = run.Unavailable(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  cupstest::TCupsScheduler scheduler;
  QUILLORA_START_CUPS(scheduler);  // its queue "labels" is the scheduler's default
  // Another queue, first by name: the job must still go to the default one.
  ASSERT_TRUE(scheduler.AddQueue(QStringLiteral("a-other"))) << scheduler.Error().toStdString();
  ASSERT_TRUE(run.WriteSettings());
  const QString design = run.CopyTemplate(QStringLiteral("Disc Label.vpz"), QStringLiteral("disc.vrx"));
  ASSERT_FALSE(design.isEmpty());
  run.SetEnv(QStringLiteral("CUPS_SERVER"), scheduler.Server());

  const QString out = run.RunScript(QString::fromLatin1(kScript), {design, scheduler.OutputFile()});
  EXPECT_TRUE(desktoptest::Field(out, QStringLiteral("fail")).isEmpty()) << out.toStdString();
  EXPECT_EQ(desktoptest::Field(out, QStringLiteral("exit")), QStringLiteral("0")) << out.toStdString();

  ASSERT_TRUE(scheduler.WaitForJobs(30000)) << scheduler.ErrorLogTail().toStdString();
  const std::vector<cupstest::TJobInfo> jobs = scheduler.Jobs();
  ASSERT_EQ(jobs.size(), 1u) << out.toStdString();
  const cupstest::TJobInfo& job = jobs.front();
  EXPECT_EQ(job.State, 9) << "completed; the scheduler says: " << scheduler.ErrorLogTail().toStdString();
  const auto printer = job.Attributes.find(QStringLiteral("job-printer-uri"));
  ASSERT_NE(printer, job.Attributes.end());
  EXPECT_TRUE(printer->second.endsWith(QLatin1String("/printers/") + scheduler.QueueName()))
      << printer->second.toStdString();
  // The layout first in the list was used and is remembered; the queue received one A4 sheet.
  EXPECT_TRUE(run.Setting(QStringLiteral("LastPrintLayout")).toString().startsWith(QLatin1String("A4 2 CD labels 116 mm")))
      << run.Setting(QStringLiteral("LastPrintLayout")).toString().toStdString();
  if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
    const cupstest::TPdfInfo pdf = cupstest::ReadPdfInfo(scheduler.OutputFile());
    EXPECT_EQ(pdf.Pages, 1);
    EXPECT_NEAR(pdf.PageSizePt.width(), 595, 1);
    EXPECT_NEAR(pdf.PageSizePt.height(), 842, 1);
  }
}
