// The program ties its design files to itself at start (a desktop entry, a MIME package and its
// icon in the user's data folder): afterwards the desktop's opener (xdg-open) starts the program
// on a design, whose name the window's title shows, and icons are looked up without a search
// through the icon folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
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

// The first start writes the association; the second runs under strace while its image browser
// lists a folder of pictures and files of many types, and every icon file the run looked for in
// the user's icon folders and did not find is counted.
const char kIconScript[] = R"SH(
start_program
w=$(wait_window '^Untitled1 - Quillora$' 20) || fail "no main window"
wait_file "$XDG_DATA_HOME/icons/hicolor/48x48/apps/quillora.png" 10 || fail "no icon written"
exit_program "$w"
wait $PID
strace -f -qq -e trace=%file -o "$RUN/trace" "$PROG" > "$RUN/program2.log" 2>&1 & PID=$!
w=$(wait_window '^Untitled1 - Quillora$' 60) || fail "no main window at the second start"
# The browser has listed the folder once a thumbnail of one of its pictures is kept.
_i=0
while [ -z "$(ls "$XDG_DATA_HOME/Veltrane/Thumbnails" 2>/dev/null)" ] && [ $_i -lt $((300 * _scale)) ]; do
  sleep 0.1; _i=$((_i+1))
done
[ -n "$(ls "$XDG_DATA_HOME/Veltrane/Thumbnails" 2>/dev/null)" ] || fail "the folder was not shown"
exit_program "$w" "$(xdotool getwindowpid "$w")"
wait $PID
echo "traced=$(grep -c . "$RUN/trace")"
echo "browsed=$(grep -c "$1" "$RUN/trace")"
# Icon files looked for in the icon folders of the user's data and not found (a theme folder's
# description, looked for once per theme, is no icon).
grep ENOENT "$RUN/trace" | grep "$XDG_DATA_HOME/icons/" | grep -E '\.(png|svg|xpm)"' > "$RUN/missed"
echo "missed=$(grep -c . "$RUN/missed")"
echo "first_missed=$(head -n 1 "$RUN/missed")"
)SH";

}  // namespace

// An icon that the theme does not hold (the type of a file the browser lists, a command's icon)
// is looked up in the index of the icon folder the association writes, not file by file in each
// folder the theme declares: a start after the first looks for no file there that is not there.
TEST(FileAssociationUnderX, AStartAfterTheFirstLooksForNoIconFileThatIsNotThere) {
  desktoptest::TDesktopRun run;
  if (const QString why = run.Unavailable(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
  if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
    GTEST_SKIP() << "strace is missing (scripts/install-deps.sh installs it)";
  const QString folder = run.Path(QStringLiteral("folder"));
  ASSERT_TRUE(QDir().mkpath(folder));
  static const char* const kinds[] = {"txt", "pdf", "html", "c", "py", "sh", "zip", "mp3", "ogg", "xml",
                                      "json", "csv", "log", "odt", "ttf", "svg", "iso", "deb", "md", "css"};
  for (int i = 0; i < 60; ++i) {
    QFile f(QStringLiteral("%1/file%2.%3").arg(folder).arg(i).arg(QLatin1String(kinds[i % 20])));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("content");
  }
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(picture.save(QStringLiteral("%1/photo%2.png").arg(folder).arg(i)));
  ASSERT_TRUE(run.WriteSettings({{QStringLiteral("LastFolder"), folder}}));

  const QString out = run.RunScript(QString::fromLatin1(kIconScript), {folder}, 180000);
  EXPECT_TRUE(desktoptest::Field(out, QStringLiteral("fail")).isEmpty()) << out.toStdString();
  if (desktoptest::Field(out, QStringLiteral("traced")).toInt() == 0)
    GTEST_SKIP() << "strace cannot trace here: " << out.toStdString();
  EXPECT_GT(desktoptest::Field(out, QStringLiteral("browsed")).toInt(), 0) << out.toStdString();
  EXPECT_EQ(desktoptest::Field(out, QStringLiteral("missed")), QStringLiteral("0")) << out.toStdString();
  EXPECT_FALSE(out.contains(QLatin1String("still running"))) << out.toStdString();
}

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
