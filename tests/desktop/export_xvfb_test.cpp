// File > Export ("Export current", Ctrl+E) on a design opened from the command line: another
// resolution and no bleed chosen in the resolution dialog, a file name typed in the save
// chooser; the written picture has the part's size at that resolution, is marked with it, and
// is handed to the desktop's program for pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>

#include "core/document/cd_label.h"
#include "tests/desktop/desktop_support.h"
#include "tests/support/test_support.h"

namespace {

const char kScript[] = R"SH(
start_program "$1"
w=$(wait_window '^disc\.vrx - Quillora$' 20) || fail "no main window"
keys_to "$w" ctrl+e
r=$(wait_window '^Output resolution' 15) || fail "no resolution dialog"
# The list shows the stored 300 DPI: one entry up is 200 DPI; the bleed box is turned off.
keys_to "$r" Up Tab space Return
c=$(wait_window '^Export side graphic to file' 15) || fail "no save chooser"
# The chooser starts in the program's working folder.
type_to "$c" part.png
keys_to "$c" Return
wait_file "$RUN/part.png" 20 || fail "no picture written"
wait_file "$RUN/opened.txt" 15 || fail "the picture was not handed to the desktop"
wait_gone '^Please wait' 10
exit_program "$w"
wait $PID
echo "exit=$?"
)SH";

// The desktop's opener: notes what it was asked to open.
const char kOpener[] = "#!/bin/sh\necho \"$@\" >> \"$RUN/opened.txt\"\n";

}  // namespace

TEST(ExportUnderX, ThePartIsWrittenAtTheChosenResolution) {
  desktoptest::TDesktopRun run;
  if (const QString why = run.Unavailable(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  if (QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty())
    GTEST_SKIP() << "ImageMagick's identify is missing (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(run.WriteSettings({{QStringLiteral("DefaultDPI"), 300}, {QStringLiteral("ExportBleed"), true}}));
  const QString design = run.CopyTemplate(QStringLiteral("Disc Label.vpz"), QStringLiteral("disc.vrx"));
  ASSERT_FALSE(design.isEmpty());
  {
    QFile opener(run.Path(QStringLiteral("bin/xdg-open")));
    QDir().mkpath(run.Path(QStringLiteral("bin")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write(kOpener);
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  run.SetEnv(QStringLiteral("PATH"), run.Path(QStringLiteral("bin")) + QLatin1Char(':') + qEnvironmentVariable("PATH"));
  TCDLabel label;
  label.LoadFromStream(testsupport::ReadFileBytes(design), false);

  const QString out = run.RunScript(QString::fromLatin1(kScript), {design});
  EXPECT_TRUE(desktoptest::Field(out, QStringLiteral("fail")).isEmpty()) << out.toStdString();
  EXPECT_EQ(desktoptest::Field(out, QStringLiteral("exit")), QStringLiteral("0")) << out.toStdString();

  const QString picture = run.Path(QStringLiteral("part.png"));
  QProcess identify;
  identify.start(QStringLiteral("identify"),
                 {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"), QStringLiteral("-format"),
                  QStringLiteral("%m %w %h %x"), picture});
  ASSERT_TRUE(identify.waitForFinished(30000));
  ASSERT_EQ(identify.exitCode(), 0) << identify.readAllStandardError().toStdString();
  const QStringList info = QString::fromLatin1(identify.readAllStandardOutput()).split(QLatin1Char(' '));
  ASSERT_EQ(info.size(), 4) << info.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(info[0], QStringLiteral("PNG"));
  // The disc without its bleed margin, 200 dots an inch (the rendering zoom rounds to 1 %).
  const double expected = label.FDiscDiameter * 200;
  EXPECT_NEAR(info[1].toDouble(), expected, expected * 0.005) << "width";
  EXPECT_NEAR(info[2].toDouble(), expected, expected * 0.005) << "height";
  EXPECT_NEAR(info[3].toDouble(), 200, 0.5) << "resolution";

  // The desktop was asked to show the written file; the answers are kept for the next export.
  EXPECT_EQ(testsupport::ReadFileBytes(run.Path(QStringLiteral("opened.txt"))).trimmed(),
            QUrl::fromLocalFile(picture).toString().toUtf8());
  EXPECT_EQ(run.Setting(QStringLiteral("DefaultDPI")).toInt(), 200);
  EXPECT_FALSE(run.Setting(QStringLiteral("ExportBleed")).toBool());
}
