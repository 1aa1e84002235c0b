// Label > Label Properties on a design opened from the command line: the disc's diameter typed
// in millimetres, OK, Ctrl+S; the saved file holds the new size.
#include <gtest/gtest.h>

#include "core/document/cd_label.h"
#include "core/document/round_side.h"
#include "tests/desktop/desktop_support.h"
#include "tests/support/test_support.h"

namespace {

// The order of the two title waits matters: the title without the star is also the one shown
// before the edit, so only after the starred title was seen does it prove a save. A wait that
// times out prints no "yes" line, and the test then reads an empty field.
const char kScript[] = R"SH(
start_program "$1"
w=$(wait_window '^disc\.vrx - Quillora$' 20) || fail "no main window"
# Label > Label Properties from the keyboard.
open_menu "$w" "$PID" alt+l && xdotool key l
d=$(wait_window '^Label properties' 15) || fail "no label properties dialog"
# The disc's tab is shown (the design's part); its outer diameter is the seventh stop of the
# tab order: presets, three preset buttons, unit, tabs, visible, outer diameter.
keys_to "$d" Tab Tab Tab Tab Tab Tab Tab ctrl+a
type_to "$d" 118
keys_to "$d" Return
wait_gone '^Label properties' 10 || fail "the dialog stayed"
wait_window '^disc\.vrx \* - Quillora$' 10 > /dev/null && echo "modified=yes"
keys_to "$w" ctrl+s
wait_window '^disc\.vrx - Quillora$' 10 > /dev/null && echo "saved=yes"
exit_program "$w"
wait $PID
echo "exit=$?"
)SH";

TEST(LabelPropertiesUnderX, TheDiscDiameterTypedInMillimetresIsSaved) {
  desktoptest::TDesktopRun run;
  if (const QString why = run.Unavailable(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  // The typed 118 has to be taken as millimetres, since the checks divide it by 25.4 to get the
  // inches the label holds.
  ASSERT_TRUE(run.WriteSettings({{QStringLiteral("MeasUnit"), 2}}));
  const QString design = run.CopyTemplate(QStringLiteral("Disc Label.vpz"), QStringLiteral("disc.vrx"));
  ASSERT_FALSE(design.isEmpty());
  TCDLabel before;
  // Read before the run, because Ctrl+S overwrites this same file.
  before.LoadFromStream(testsupport::ReadFileBytes(design), false);
  // Without a real difference the check after the run would pass even if nothing was saved: 118 mm
  // is about 4.646 inches, and a disc of 116.84 mm is 4.6, which leaves 0.046.
  ASSERT_GT(std::abs(before.FDiscDiameter - 118 / 25.4), 0.01) << "the design already has the size";

  const QString out = run.RunScript(QString::fromLatin1(kScript), {design});
  EXPECT_TRUE(desktoptest::Field(out, QStringLiteral("fail")).isEmpty()) << out.toStdString();
  EXPECT_EQ(desktoptest::Field(out, QStringLiteral("modified")), QStringLiteral("yes")) << out.toStdString();
  EXPECT_EQ(desktoptest::Field(out, QStringLiteral("saved")), QStringLiteral("yes")) << out.toStdString();
  EXPECT_EQ(desktoptest::Field(out, QStringLiteral("exit")), QStringLiteral("0")) << out.toStdString();

  TCDLabel after;
  ASSERT_NO_THROW(after.LoadFromStream(testsupport::ReadFileBytes(design), false));
  // The tolerance is in inches, about 0.013 mm.
  EXPECT_NEAR(after.FDiscDiameter, 118 / 25.4, 0.0005);
  // The hole was not edited, so its value must come through the dialog and the save unchanged.
  EXPECT_DOUBLE_EQ(after.FDiscHoleDiameter, before.FDiscHoleDiameter);
  EXPECT_TRUE(after.FDisc->FVisible);
}

}  // namespace
