// The print dialog's tool bar as the pointer leaves it: a command whose menu item opened a
// window, and the compact dialog left again with the pointer on its command, show no hover
// look once the pointer rests elsewhere in the dialog.
#include <gtest/gtest.h>

#include <QImage>
#include <QStandardPaths>
#include <optional>
#include <vector>

#include "tests/desktop/desktop_support.h"

namespace {

const char kScript[] = R"SH(
start_program "$1"
w=$(wait_window '^disc\.vrx - Quillora$' 20) || fail "no main window"
keys_to "$w" ctrl+p
d=$(wait_window '^Print( [^A-Za-z]|$)' 15) || fail "no print dialog"
height() { xdotool getwindowgeometry --shell "$d" | sed -n 's/^HEIGHT=//p'; }
# The pointer rests in the middle of the dialog, away from its tool bar.
rest() {
  _g=$(xdotool getwindowgeometry --shell "$d")
  _w=$(echo "$_g" | sed -n 's/^WIDTH=//p'); _h=$(echo "$_g" | sed -n 's/^HEIGHT=//p')
  xdotool mousemove --window "$d" $((_w / 2)) $((_h / 2))
}
rest
full=$(height)
# "Exchange layouts with others", then the first item of its menu, just below it: a file chooser.
click_where "$d" rest || fail "no tool bar at rest"
xdotool mousemove_relative 0 25 click 1
c=$(wait_window '^Open' 15) || fail "no file chooser from the menu"
keys_to "$c" Escape
wait_gone '^Open' 15 || fail "the file chooser stayed"
# "Compact dialog" and back: the dialog changes its size under the pointer, which stays on the
# command.
click_where "$d" compact || fail "no compact command"
_i=0; while [ "$(height)" = "$full" ] && [ $_i -lt $((100 * _scale)) ]; do sleep 0.1; _i=$((_i+1)); done
click_where "$d" full || fail "no compact command in the compact dialog"
_i=0; while [ "$(height)" != "$full" ] && [ $_i -lt $((100 * _scale)) ]; do sleep 0.1; _i=$((_i+1)); done
[ "$(height)" = "$full" ] || fail "the dialog did not get its height back"
rest
click_where "$d" after || fail "the tool bar kept a hover look"
keys_to "$d" Escape
wait_gone '^Print( [^A-Za-z]|$)' 15 || fail "the print dialog stayed"
exit_program "$w"
wait $PID
echo "exit=$?"
)SH";

// The dialog's first tool bar: the top rows of the window.
constexpr int kBarRows = 44;

// The commands of the first tool bar, left to right: the column ranges of dark text (enabled
// captions and arrows) separated by 8 or more columns without any.
std::vector<QRect> Commands(const QImage& window) {
  const QImage img = window.convertToFormat(QImage::Format_RGB32);
  std::vector<QRect> commands;
  int gap = 1000;
  for (int x = 0; x < img.width(); ++x) {
    QRect ink;
    for (int y = 0; y < std::min(kBarRows, img.height()); ++y)
      if (qGray(img.pixel(x, y)) < 96) ink |= QRect(x, y, 1, 1);
    if (ink.isNull()) {
      ++gap;
      continue;
    }
    if (gap >= 8 || commands.empty()) commands.push_back(ink);
    else commands.back() |= ink;
    gap = 0;
  }
  return commands;
}

QImage Bar(const QImage& window) { return window.copy(0, 0, window.width(), kBarRows).convertToFormat(QImage::Format_RGB32); }

}  // namespace

TEST(HoverUnderX, TheToolBarShowsNoHoverOnceThePointerRestsElsewhere) {
  desktoptest::TDesktopRun run;
  if (const QString why = run.Unavailable(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty()) GTEST_SKIP() << "no import (imagemagick)";
  ASSERT_TRUE(run.WriteSettings());
  const QString design = run.CopyTemplate(QStringLiteral("Disc Label.vpz"), QStringLiteral("disc.vrx"));
  ASSERT_FALSE(design.isEmpty());

  QImage atRest;
  QPoint compact, middle;
  int differing = -1;  // pixels of the tool bar that differ from its look at rest, last seen
  const auto where = [&](const QString& name, const QImage& window) -> std::optional<QPoint> {
    const std::vector<QRect> commands = Commands(window);
    if (name == QLatin1String("rest")) {
      // Compact dialog, New, Delete, Exchange layouts with others (Save is disabled).
      if (commands.size() != 4) return std::nullopt;
      atRest = Bar(window);
      compact = commands.front().center();
      middle = QPoint(window.width() / 2, window.height() / 2);
      return commands.back().center();
    }
    if (name == QLatin1String("compact")) return compact;
    if (name == QLatin1String("full")) {
      // The compact dialog: Compact dialog, Exchange layouts with others.
      if (commands.size() != 2) return std::nullopt;
      return commands.front().center();
    }
    if (atRest.isNull() || window.width() != atRest.width()) return std::nullopt;
    const QImage bar = Bar(window);
    differing = 0;
    for (int y = 0; y < bar.height(); ++y)
      for (int x = 0; x < bar.width(); ++x)
        if (bar.pixel(x, y) != atRest.pixel(x, y)) ++differing;
    if (differing > 0) return std::nullopt;
    return middle;
  };
  const QString out = run.RunScript(QString::fromLatin1(kScript), {design}, 90000, [&] {
    run.AnswerClicks({QStringLiteral("rest"), QStringLiteral("compact"), QStringLiteral("full"), QStringLiteral("after")},
                     where);
  });
  EXPECT_TRUE(desktoptest::Field(out, QStringLiteral("fail")).isEmpty())
      << out.toStdString() << " (tool bar pixels unlike at rest: " << differing << ")";
  EXPECT_EQ(desktoptest::Field(out, QStringLiteral("exit")), QStringLiteral("0")) << out.toStdString();
}
