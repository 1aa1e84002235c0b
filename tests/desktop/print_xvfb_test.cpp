// Printing a design opened from the command line on the print scheduler's default queue:
// Ctrl+P and Enter print it with the default layout, as exactly one job; and a layout chosen
// with the mouse, one of its labels picked on the sheet and in the label list and its Left
// typed anew prints with that label moved by as much.
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <map>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"
#include "core/document/round_side.h"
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

namespace {

// Chooses the second layout of the list with the mouse, picks its first label on the sheet and
// then in the label list, types its Left anew and prints; the changed layout is printed without
// being saved and the size question is answered with its default (print anyway).
const char kChooseScript[] = R"SH(
start_program "$1"
w=$(wait_window '^disc\.vrx - Quillora$' 20) || fail "no main window"
keys_to "$w" ctrl+p
d=$(wait_window '^Print( [^A-Za-z]|$)' 15) || fail "no print dialog"
click_where "$d" layouts || fail "no layout row to click"
click_where "$d" sheet || fail "no label on the sheet"
click_where "$d" labels || fail "no label row to click"
# From the label list: add, delete, grid, position mode, Left.
keys_to "$d" Tab Tab Tab Tab Tab ctrl+a
type_to "$d" "$2"
keys_to "$d" Return
q=$(wait_window '^Confirm' 15) || fail "no question about the changed layout"
keys_to "$q" alt+n
s=$(wait_window '^Label sizes' 15) || fail "no size warning"
keys_to "$s" Return
wait_gone '^Print( [^A-Za-z]|$)' 15 || fail "the print dialog stayed"
wait_file "$3" 25 || fail "nothing reached the printer"
wait_gone '^Please wait' 10
exit_program "$w"
wait $PID
echo "exit=$?"
)SH";

// The horizontal bands of one colour (a selected row) in the left half of a window, top to
// bottom: a row of the window belongs to a band when 100 or more of its pixels have the band's
// strong colour.
std::vector<QRect> SelectedRows(const QImage& window) {
  std::vector<QRect> bands;
  const QImage img = window.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    std::map<QRgb, int> counts;
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width() / 2; ++x) {
      const QColor c(line[x]);
      if (c.saturation() > 120 && c.value() > 80) ++counts[line[x]];
    }
    QRgb colour = 0;
    int most = 0;
    for (const auto& [rgb, n] : counts)
      if (n > most) {
        colour = rgb;
        most = n;
      }
    if (most < 100) continue;
    int left = 0, right = 0;
    for (int x = 0; x < img.width() / 2; ++x)
      if (line[x] == colour) {
        if (right == 0) left = x;
        right = x;
      }
    if (!bands.empty() && bands.back().bottom() == y - 1) bands.back().setBottom(y);
    else bands.push_back(QRect(left, y, right - left + 1, 1));
  }
  // A focused list's frame is a line or two of the same colour, not a row.
  bands.erase(std::remove_if(bands.begin(), bands.end(), [](const QRect& b) { return b.height() < 8; }), bands.end());
  return bands;
}

// The centre of the dark drawing in the upper half of the sheet's white page (the first label):
// the page lies on the sheet's grey ($808080) in the right half of the dialog.
std::optional<QPoint> FirstLabelOnTheSheet(const QImage& window) {
  const QImage img = window.convertToFormat(QImage::Format_RGB32);
  const QRgb grey = qRgb(0x80, 0x80, 0x80);
  QRect sheet;
  for (int y = 0; y + 10 < img.height(); ++y)
    for (int x = img.width() / 2; x + 10 < img.width(); ++x)
      if (img.pixel(x, y) == grey && img.pixel(x + 10, y) == grey && img.pixel(x, y + 10) == grey)
        sheet |= QRect(x, y, 11, 11);
  QRect page;
  for (int y = sheet.top(); y <= sheet.bottom(); ++y)
    for (int x = sheet.left(); x <= sheet.right(); ++x)
      if (img.pixel(x, y) == qRgb(255, 255, 255)) page |= QRect(x, y, 1, 1);
  if (page.width() < 100 || page.height() < 100) return std::nullopt;
  QRect dark;
  for (int y = page.top() + 3; y < page.center().y(); ++y)
    for (int x = page.left() + 3; x < page.right() - 3; ++x)
      if (qGray(img.pixel(x, y)) < 64) dark |= QRect(x, y, 1, 1);
  if (dark.width() < 20) return std::nullopt;
  return dark.center();
}

// The bounding box of the dark pixels within a window of the page.
QRect DarkBounds(const QImage& page, const QRect& window) {
  QRect bounds;
  for (int y = std::max(0, window.top()); y <= std::min(page.height() - 1, window.bottom()); ++y)
    for (int x = std::max(0, window.left()); x <= std::min(page.width() - 1, window.right()); ++x)
      if (qGray(page.pixel(x, y)) < 128) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

}  // namespace

TEST(PrintUnderX, ALayoutAndALabelChosenWithTheMouseAndANewLeftPrintTheLabelMoved) {
  desktoptest::TDesktopRun run;
  if (const QString why = run.Unavailable(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) GTEST_SKIP() << "no import (imagemagick)";
  cupstest::TCupsScheduler scheduler;
  QUILLORA_START_CUPS(scheduler);
  ASSERT_TRUE(run.WriteSettings());
  // A black disc, so that its place on the page can be measured.
  const QString design = run.Path(QStringLiteral("disc.vrx"));
  {
    TCDLabel label;
    label.FDisc->FBackgroundColor = canvas::clBlack;
    QFile f(design);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(label.SaveToBytes(false));
  }
  run.SetEnv(QStringLiteral("CUPS_SERVER"), scheduler.Server());
  // The second layout of the list: two 117 mm discs centred at 105 mm, 80 mm and 217 mm down.
  const QString second = QStringLiteral("A4 2 CD labels 117 mm full face, 17 mm hole (Avery L7676)");
  const double newLeft = 85, movedBy = newLeft - 105;

  int layoutRow = -1;  // where the layout was clicked
  const auto where = [&layoutRow](const QString& name, const QImage& window) -> std::optional<QPoint> {
    // A window just shown may not be drawn yet: the dialog is there when its sheet is.
    if (!FirstLabelOnTheSheet(window)) return std::nullopt;
    const std::vector<QRect> rows = SelectedRows(window);
    if (name == QLatin1String("layouts")) {
      // The first layout is selected: the row below it.
      if (rows.empty()) return std::nullopt;
      layoutRow = rows.front().bottom() + rows.front().height() / 2 + 1;
      return QPoint(rows.front().center().x(), layoutRow);
    }
    if (name == QLatin1String("sheet")) return FirstLabelOnTheSheet(window);
    // The label picked on the sheet is the selected row of the label list, below the layouts.
    for (const QRect& row : rows)
      if (row.top() > layoutRow + 40) return row.center();
    return std::nullopt;
  };
  const QString out = run.RunScript(QString::fromLatin1(kChooseScript),
                                    {design, QString::number(newLeft), scheduler.OutputFile()}, 90000,
                                    [&] { run.AnswerClicks({QStringLiteral("layouts"), QStringLiteral("sheet"), QStringLiteral("labels")}, where); });
  EXPECT_TRUE(desktoptest::Field(out, QStringLiteral("fail")).isEmpty()) << out.toStdString();
  EXPECT_EQ(desktoptest::Field(out, QStringLiteral("exit")), QStringLiteral("0")) << out.toStdString();
  ASSERT_TRUE(scheduler.WaitForJobs(30000)) << scheduler.ErrorLogTail().toStdString();
  ASSERT_EQ(scheduler.Jobs().size(), 1u) << out.toStdString();
  EXPECT_EQ(run.Setting(QStringLiteral("LastPrintLayout")).toString(), second);

  constexpr int dpi = 254;  // 10 pixels a millimetre
  const QImage page = cupstest::RasterisePdfPage(scheduler.OutputFile(), 1, dpi).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(page.isNull());
  // Centres, which the bleed around each disc leaves where they are.
  const struct {
    const char* what;
    QPointF centreMm;
  } labels[] = {{"the moved label", QPointF(105 + movedBy, 80)}, {"the other label", QPointF(105, 217)}};
  for (const auto& l : labels) {
    SCOPED_TRACE(l.what);
    const QPointF centre = l.centreMm * 10;
    const QRect bounds = DarkBounds(page, QRect((centre - QPointF(650, 650)).toPoint(), QSize(1300, 1300)));
    ASSERT_FALSE(bounds.isNull());
    EXPECT_NEAR((bounds.left() + bounds.right() + 1) / 2.0, centre.x(), 5);
    EXPECT_NEAR((bounds.top() + bounds.bottom() + 1) / 2.0, centre.y(), 5);
    EXPECT_GE(bounds.width(), 1170 - 5) << "the disc at the layout's size";
  }
}
