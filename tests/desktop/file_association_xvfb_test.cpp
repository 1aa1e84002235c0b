// The program ties its design files to itself at start (a desktop entry and a MIME package in
// the user's data folder): afterwards the desktop's opener (xdg-open) starts the program on a
// design, whose name the window's title shows.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStandardPaths>

#include "tests/desktop/desktop_support.h"

namespace {

const char kScript[] = R"SH(
start_program
w=$(wait_window '^Untitled1 - Quillora$' 20) || fail "no main window"
# The association is written at start; the MIME database tool runs on its own meanwhile.
wait_file "$XDG_DATA_HOME/applications/quillora.desktop" 10 || fail "no desktop entry"
wait_file "$XDG_DATA_HOME/mime/mime.cache" 15 || fail "no MIME database"
exit_program "$w"
wait $PID
echo "exit=$?"
xdg-mime default quillora.desktop application/x-quillora-document || fail "xdg-mime default failed"
# The generic path of xdg-utils types a file by its content alone (file(1)); the desktop's own
# (gio) reads the XDG MIME database, where the association's extensions are.
export XDG_CURRENT_DESKTOP=GNOME GIO_USE_VFS=local
echo "type=$(xdg-mime query filetype "$1")"
echo "default=$(xdg-mime query default application/x-quillora-document)"
xdg-open "$1" || fail "xdg-open failed"
o=$(wait_window '^design\.qmx - Quillora$' 20) || fail "xdg-open started no window on the design"
echo "title=$(xdotool getwindowname "$o")"
p=$(xdotool getwindowpid "$o")
echo "exe=$(readlink "/proc/$p/exe")"
exit_program "$o" "$p"
)SH";

}  // namespace

TEST(FileAssociationUnderX, XdgOpenStartsTheProgramOnADesign) {
  desktoptest::TDesktopRun run;
  if (const QString why = run.Unavailable(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  for (const char* tool : {"xdg-open", "xdg-mime", "gio", "update-mime-database"})
    if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
      GTEST_SKIP() << tool << " is missing (scripts/install-deps.sh installs it)";
  ASSERT_TRUE(run.WriteSettings());
  const QString design = run.CopyTemplate(QStringLiteral("Disc Label.vpz"), QStringLiteral("design.qmx"));
  ASSERT_FALSE(design.isEmpty());

  const QString out = run.RunScript(QString::fromLatin1(kScript), {design});
  EXPECT_TRUE(desktoptest::Field(out, QStringLiteral("fail")).isEmpty()) << out.toStdString();
  EXPECT_EQ(desktoptest::Field(out, QStringLiteral("exit")), QStringLiteral("0")) << out.toStdString();
  EXPECT_EQ(desktoptest::Field(out, QStringLiteral("type")), QStringLiteral("application/x-quillora-document"))
      << out.toStdString();
  EXPECT_EQ(desktoptest::Field(out, QStringLiteral("default")), QStringLiteral("quillora.desktop")) << out.toStdString();
  EXPECT_EQ(desktoptest::Field(out, QStringLiteral("title")), QStringLiteral("design.qmx - Quillora"))
      << out.toStdString();
  EXPECT_EQ(QFileInfo(desktoptest::Field(out, QStringLiteral("exe"))).canonicalFilePath(),
            QFileInfo(QStringLiteral(QUILLORA_PROGRAM)).canonicalFilePath())
      << out.toStdString();
  EXPECT_FALSE(out.contains(QLatin1String("still running"))) << out.toStdString();
}
