// The clipboard between two Quillora processes and with another program, on a virtual X
// server: objects copied in one process and pasted in a second, a picture pasted by another
// program, and a PNG offered by another program pasted as a picture.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/support/test_support.h"

namespace {

const char kScript[] = R"SH(#!/bin/sh
peer="$1"; dir="$2"
# Limits are so many times longer for a slower build of the program (the sanitizer's).
scale=${QUILLORA_TEST_TIME_SCALE:-1}
export QT_QPA_PLATFORM=xcb
# Starts "peer copy <what>" serving the clipboard until fd 3 closes; waits for it to be ready.
start_copy() {
  rm -f "$dir/in" "$dir/copy.out"; mkfifo "$dir/in"
  "$peer" copy "$1" < "$dir/in" > "$dir/copy.out" 2> "$dir/copy.err" & cp=$!
  exec 3> "$dir/in"
  i=0
  while ! grep -q ready "$dir/copy.out" 2>/dev/null && [ $i -lt $((150 * scale)) ]; do sleep 0.1; i=$((i+1)); done
}
stop_copy() { exec 3>&-; wait $cp; }

start_copy all
echo "copy1=$(cat "$dir/copy.out")"
echo "paste1=$("$peer" paste 2>/dev/null)"
stop_copy

start_copy picture
echo "copy2=$(cat "$dir/copy.out")"
xclip -o -selection clipboard -t image/png > "$dir/out.png" 2>/dev/null
echo "paste2=$("$peer" paste 2>/dev/null)"
stop_copy

xclip -quiet -selection clipboard -t image/png -i "$dir/in.png" > /dev/null 2>&1 & xp=$!
# Until xclip owns the clipboard and offers the picture.
i=0
while ! xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q image/png && [ $i -lt $((150 * scale)) ]; do
  sleep 0.1; i=$((i+1))
done
echo "paste3=$("$peer" paste 2>/dev/null)"
kill $xp 2>/dev/null; wait $xp 2>/dev/null
echo "done"
)SH";

QString Field(const QString& output, const QString& key) {
  for (const QString& line : output.split(QLatin1Char('\n')))
    if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1).trimmed();
  return {};
}

}  // namespace

TEST(ClipboardUnderX, BetweenTwoProcessesAndWithAnotherProgram) {
  if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
    GTEST_SKIP() << "xvfb-run is missing (scripts/install-deps.sh installs it)";
  if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
    GTEST_SKIP() << "xclip is missing (scripts/install-deps.sh installs it)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString script = dir.filePath(QStringLiteral("clipboard.sh"));
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kScript);
  }
  QImage png(30, 20, QImage::Format_RGB32);
  png.fill(qRgb(200, 10, 10));
  ASSERT_TRUE(png.save(dir.filePath(QStringLiteral("in.png"))));

  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("xvfb-run"),
          {QStringLiteral("-a"), QStringLiteral("sh"), script, QStringLiteral(QUILLORA_CLIPBOARD_PEER), dir.path()});
  ASSERT_TRUE(p.waitForFinished(180000 * testsupport::TimeScale())) << "the script did not end";
  const QString out = QString::fromUtf8(p.readAll());
  ASSERT_TRUE(out.contains(QLatin1String("done"))) << out.toStdString();

  // Objects copied in one process arrive in the other with their kinds, places and pixels.
  const QString copy1 = Field(out, QStringLiteral("copy1"));
  ASSERT_TRUE(copy1.startsWith(QLatin1String("ready "))) << out.toStdString();
  const QString sig1 = copy1.mid(6);
  EXPECT_EQ(sig1.count(QLatin1Char(';')), 2) << sig1.toStdString();
  EXPECT_EQ(Field(out, QStringLiteral("paste1")), QStringLiteral("pasted ") + sig1) << out.toStdString();

  // One picture: another program reads it as a PNG; our paste still takes the private block
  // (the picture keeps its place).
  const QString sig2 = Field(out, QStringLiteral("copy2")).mid(6);
  EXPECT_TRUE(sig2.startsWith(QLatin1String("0 10,12,74,60 64x48 "))) << out.toStdString();
  EXPECT_EQ(Field(out, QStringLiteral("paste2")), QStringLiteral("pasted ") + sig2) << out.toStdString();
  const QImage exported(dir.filePath(QStringLiteral("out.png")));
  EXPECT_EQ(exported.size(), QSize(64, 48));

  // A PNG offered by another program becomes a picture at the top left at its size.
  const QString paste3 = Field(out, QStringLiteral("paste3"));
  EXPECT_TRUE(paste3.startsWith(QLatin1String("pasted 0 0,0,30,20 30x20 "))) << out.toStdString();
}
