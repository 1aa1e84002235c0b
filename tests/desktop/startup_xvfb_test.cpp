// The built program started as a user starts it, on a virtual X server: a design named on the
// command line, the language offered and the first-start question answered, File > Exit through
// the keyboard.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/support/test_support.h"

namespace {

// Runs inside the virtual display and reports to the test through printed lines of the form
// key=value. Both helpers print the id of the window they found, so a window that never came
// leaves nothing after the equals sign. The loops count tenths of a second: 150 means about 15
// seconds, or 45 with a scale of 3. A program that outlives the five attempts at File > Exit is
// reported and killed, so the final wait returns its status instead of blocking on a program
// nobody closes.
const char kScript[] = R"SH(#!/bin/sh
prog="$1"; design="$2"
# Limits are so many times longer for a slower build of the program (the sanitizer's).
scale=${QUILLORA_TEST_TIME_SCALE:-1}
"$prog" "$design" & pid=$!
# wait_window REGEX TENTHS: the first visible window whose title matches, asked ten times a second.
wait_window() {
  i=0
  while [ $i -lt $(( $2 * scale )) ]; do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    sleep 0.1; i=$((i+1))
  done
  return 1
}
# answer REGEX KEY: waits for the window and answers it with the key; a busy machine may map the
# window late or drop the key, so it is tried until the window is gone. Prints the window.
answer() {
  a=$(wait_window "$1" 150)
  echo "$a"
  for attempt in 1 2 3 4 5; do
    [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] || break
    xdotool windowfocus --sync "$a" key "$2" 2>/dev/null
    i=0
    while [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && [ $i -lt $((30 * scale)) ]; do
      sleep 0.1; i=$((i+1))
    done
  done
}
# The first start offers the language taken from the locale (Return keeps it), then asks its
# question in that language (Escape answers No).
echo "language=$(answer "^Choose language" Return)"
echo "question=$(answer "^Confirm" Escape)"
w=$(wait_window " - Quillora$" 100)
echo "title=$(xdotool getwindowname "$w")"
# File > Exit from the keyboard: the menu's popup is one more visible window of the program (it
# has no title); a key a busy machine dropped is sent again.
for attempt in 1 2 3 4 5; do
  kill -0 $pid 2>/dev/null || break
  xdotool windowfocus --sync "$w" key Escape
  n=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | wc -l)
  xdotool key alt+f
  i=0
  while [ "$(xdotool search --onlyvisible --pid $pid 2>/dev/null | wc -l)" -le "$n" ] && [ $i -lt $((50 * scale)) ]; do
    sleep 0.1; i=$((i+1))
  done
  xdotool key x
  i=0
  while kill -0 $pid 2>/dev/null && [ $i -lt $((100 * scale)) ]; do sleep 0.1; i=$((i+1)); done
done
if kill -0 $pid 2>/dev/null; then echo "still running"; kill $pid; fi
wait $pid
echo "exit=$?"
)SH";

}  // namespace

TEST(StartupUnderX, OpensTheNamedDesignAndExitsFromTheFileMenu) {
  const QString program = QStringLiteral(QUILLORA_PROGRAM);
  if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "the program is not built";
  if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty() ||
      QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
    GTEST_SKIP() << "xvfb-run or xdotool missing (scripts/install-deps.sh installs them)";
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("drive.sh"));
  {
    // The inner block closes the file before it is run; until then part of the script could still
    // sit in the write buffer.
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kScript);
  }
  // xvfb-run executes the script as a command, so it needs the execute bit as well as its shebang
  // line.
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString design = QStringLiteral(QUILLORA_SOURCE_DIR "/resources/Templates/Jewel Case.vpz");

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // An inherited platform such as offscreen would keep the program from opening X windows, and
  // xdotool would find none.
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  // A home inside the new temporary folder holds no settings yet, which is what makes this a first
  // start. It also keeps the run away from the settings of whoever runs the tests.
  env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home/.local/share")));
  env.insert(QStringLiteral("QUILLORA_SPLASH_MS"), QStringLiteral("300"));
  // The script and the 90 second limit below take the same factor, so both stretch together on a
  // slow build.
  env.insert(QStringLiteral("QUILLORA_TEST_TIME_SCALE"), QString::number(testsupport::TimeScale()));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  // With -a xvfb-run looks for a free display number, so a display already in use is no obstacle.
  // The script receives the program as $1 and the design as $2; the space in the design's name
  // survives because it is one list element here and quoted there.
  p.start(QStringLiteral("xvfb-run"),
          {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x900x24"), script,
           program, design});
  ASSERT_TRUE(p.waitForFinished(90000 * testsupport::TimeScale()));
  const QString out = QString::fromLocal8Bit(p.readAll());
  EXPECT_TRUE(out.contains(QLatin1String("title=Jewel Case.vpz - Quillora"))) << out.toStdString();
  // The newline directly after the equals sign is the case where no window id was printed.
  EXPECT_FALSE(out.contains(QLatin1String("language=\n"))) << "no language offered: " << out.toStdString();
  EXPECT_FALSE(out.contains(QLatin1String("question=\n"))) << "no first-start question: " << out.toStdString();
  EXPECT_TRUE(out.contains(QLatin1String("exit=0"))) << out.toStdString();
  EXPECT_FALSE(out.contains(QLatin1String("still running"))) << out.toStdString();
  // The settings of the run were written at exit, the design's path among the recent files.
  const QByteArray store = [&] {
    // A file that can't be opened gives an empty array, so the check below fails with its message.
    QFile f(dir.filePath(QStringLiteral("home/.config/Veltrane/registry.json")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  EXPECT_TRUE(store.contains("Jewel Case.vpz")) << "recent files not saved";
}
