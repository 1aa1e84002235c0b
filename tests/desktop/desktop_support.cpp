/*
 * Runs the built program on a virtual X server and drives it with a shell script, for tests. The
 * constructor prepares a throwaway home and an environment; WriteSettings and CopyTemplate fill it
 * before a run. RunScript puts the helper functions in front of the test's own steps, runs them
 * under xvfb-run and returns what was printed, from which Field picks "key=value" lines. During a
 * run the script and the test talk through files in the run folder: click_where leaves a picture
 * and AnswerClicks replies with a point, which works when the whileRunning callback calls it.
 * Setting reads back what the program saved.
 */
#include "tests/desktop/desktop_support.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "core/settings/registry_center.h"
#include "tests/support/test_support.h"

namespace desktoptest {

namespace {

// The helper functions every driving script starts with. Every wait asks for a condition ten
// times a second up to its limit; nothing waits a fixed time for something that can be seen.
const char kPrelude[] = R"SH(
# Every limit below is so many times longer for a slower build of the program (the sanitizer's).
_scale=${QUILLORA_TEST_TIME_SCALE:-1}
# fail TEXT: says what went wrong; with QUILLORA_KEEP_RUN set, the screen is kept beside it.
fail() {
  echo "fail=$*"
  [ -n "$QUILLORA_KEEP_RUN" ] && import -window root "$RUN/fail-$(date +%s%N).png" 2>/dev/null
}
# wait_window REGEX [SECONDS]: the first visible window whose title matches.
wait_window() {
  _limit=$(( ${2:-15} * 10 * _scale )); _i=0
  while [ $_i -lt $_limit ]; do
    _w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    if [ -n "$_w" ]; then echo "$_w"; return 0; fi
    sleep 0.1; _i=$((_i+1))
  done
  return 1
}
# wait_gone REGEX [SECONDS]: until no visible window's title matches.
wait_gone() {
  _limit=$(( ${2:-15} * 10 * _scale )); _i=0
  while [ $_i -lt $_limit ]; do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && return 0
    sleep 0.1; _i=$((_i+1))
  done
  return 1
}
# wait_file PATH [SECONDS]: until the file exists and is not empty.
wait_file() {
  _limit=$(( ${2:-15} * 10 * _scale )); _i=0
  while [ $_i -lt $_limit ]; do
    [ -s "$1" ] && return 0
    sleep 0.1; _i=$((_i+1))
  done
  return 1
}
# wait_exit PID [SECONDS]: until the process has ended.
wait_exit() {
  _limit=$(( ${2:-15} * 10 * _scale )); _i=0
  while [ $_i -lt $_limit ]; do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1; _i=$((_i+1))
  done
  return 1
}
# The virtual server has no window manager: a window gets the keyboard when asked to.
keys_to() { _w="$1"; shift; xdotool windowfocus --sync "$_w" 2>/dev/null; xdotool key --delay 60 "$@"; }
type_to() { xdotool windowfocus --sync "$1" 2>/dev/null; xdotool type --delay 40 "$2"; }
start_program() { "$PROG" "$@" > "$RUN/program.log" 2>&1 & PID=$!; }
# open_menu WINDOW PID KEY: sends KEY and waits (at most 5 s) for one more visible window of the
# program: the popup menu (its title is empty, so only the count tells it).
open_menu() {
  _n=$(xdotool search --onlyvisible --pid "$2" 2>/dev/null | wc -l)
  keys_to "$1" "$3"
  _i=0
  while [ $_i -lt $((50 * _scale)) ]; do
    [ "$(xdotool search --onlyvisible --pid "$2" 2>/dev/null | wc -l)" -gt "$_n" ] && return 0
    sleep 0.1; _i=$((_i+1))
  done
  return 1
}
# click_where WINDOW NAME: a picture of the window goes to $RUN/NAME.png; the test answers the
# point to click in $RUN/NAME.point ("X Y", or "again" for a new picture once the window has
# caught up), and the point is clicked.
click_where() {
  _n=0
  while [ $_n -lt 100 ]; do
    rm -f "$RUN/$2.point"
    import -window "$1" "png:$RUN/$2.part" 2>/dev/null && mv "$RUN/$2.part" "$RUN/$2.png"
    wait_file "$RUN/$2.point" 10 || return 1
    read _x _y < "$RUN/$2.point"
    if [ "$_x" != again ]; then
      xdotool mousemove --window "$1" "$_x" "$_y" click 1
      return 0
    fi
    sleep 0.1; _n=$((_n+1))
  done
  return 1
}
# exit_program WINDOW [PID]: File > Exit; a question to save is answered No. A key that a busy
# program missed is sent again; a program that does not end is killed (and says so).
exit_program() {
  _pid="${2:-$PID}"
  for _attempt in 1 2 3; do
    kill -0 "$_pid" 2>/dev/null || break
    keys_to "$1" Escape
    open_menu "$1" "$_pid" alt+f || continue
    xdotool key x
    _i=0
    while [ $_i -lt $((100 * _scale)) ] && kill -0 "$_pid" 2>/dev/null; do
      _q=$(xdotool search --onlyvisible --name '^Confirm' 2>/dev/null | head -n1)
      [ -n "$_q" ] && keys_to "$_q" alt+n
      sleep 0.1; _i=$((_i+1))
    done
  done
  if kill -0 "$_pid" 2>/dev/null; then echo "still running"; kill "$_pid"; fi
}
)SH";

// Ends the process group a run started (its leader's id), the leader first if still running.
void KillGroup(QProcess& p, qint64 group) {
  // A group of 0 would make the kill below signal the test's own process group.
  if (group <= 0) return;
  ::kill(-static_cast<pid_t>(group), SIGTERM);
  // SIGKILL follows when the leader has not ended 3 s after SIGTERM. When the leader had already
  // ended, the processes it left behind get SIGTERM alone.
  if (p.state() != QProcess::NotRunning && !p.waitForFinished(3000)) ::kill(-static_cast<pid_t>(group), SIGKILL);
  p.waitForFinished(3000);
}

}  // namespace

// Starts from the environment of the test process, then removes or replaces what would let the
// user's own settings and desktop reach the program.
TDesktopRun::TDesktopRun() : env_(QProcessEnvironment::systemEnvironment()) {
  // QUILLORA_KEEP_RUN keeps the run's folder (and screens of failed steps) for a look.
  if (qEnvironmentVariableIsSet("QUILLORA_KEEP_RUN")) dir_.setAutoRemove(false);
  QDir(dir_.path()).mkpath(QStringLiteral("home/.config"));
  QDir(dir_.path()).mkpath(QStringLiteral("home/.local/share"));
  QDir(dir_.path()).mkpath(QStringLiteral("home/.cache"));
  QDir(dir_.path()).mkpath(QStringLiteral("runtime"));
  // The XDG rules want the runtime folder open to its owner alone.
  QFile::setPermissions(Path(QStringLiteral("runtime")),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Tests are often run with an offscreen platform set; handed down, it would keep the program's
  // windows off the virtual display, where xdotool looks for them.
  env_.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env_.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
  env_.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
  env_.remove(QStringLiteral("DESKTOP_SESSION"));
  env_.remove(QStringLiteral("XDG_DATA_DIRS"));
  env_.remove(QStringLiteral("XDG_CONFIG_DIRS"));
  env_.insert(QStringLiteral("HOME"), Home());
  env_.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome());
  env_.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
  env_.insert(QStringLiteral("XDG_CACHE_HOME"), Path(QStringLiteral("home/.cache")));
  env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("runtime")));
  // No session bus: nothing may start one (a bus started for the X display would outlive us).
  env_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
              QStringLiteral("unix:path=") + Path(QStringLiteral("runtime/no-bus")));
  env_.insert(QStringLiteral("QUILLORA_SPLASH_MS"), QStringLiteral("300"));
  // LC_ALL and LANGUAGE would take precedence over LANG, so both are removed for this value to
  // count.
  env_.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  env_.remove(QStringLiteral("LANGUAGE"));
  env_.remove(QStringLiteral("LC_ALL"));
}

// Returns the first reason why a run is impossible, or an empty string when none of these checks
// fails.
QString TDesktopRun::Unavailable() const {
  if (!dir_.isValid()) return QStringLiteral("no temporary folder");
  if (!QFileInfo(QStringLiteral(QUILLORA_PROGRAM)).isExecutable()) return QStringLiteral("the program is not built");
  for (const char* tool : {"xvfb-run", "xdotool"})
    if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
      return QStringLiteral("%1 is missing (scripts/install-deps.sh installs it)").arg(QLatin1String(tool));
  return {};
}

// The argument has to be relative: QTemporaryDir gives an empty string for an absolute path.
QString TDesktopRun::Path(const QString& relative) const { return dir_.filePath(relative); }

// Sets values that keep first-start windows, tutorials and tips from standing in the script's way,
// then the test's own, which can override them because they come later. A value that is refused
// ends the call before anything is saved.
bool TDesktopRun::WriteSettings(const std::vector<std::pair<QString, QVariant>>& values) {
  TRegistryCenter center(SettingsFile());
  settings::SetupProgramSettings(center);
  TKeyValues& v = center.Values();
  v.SetValue(QStringLiteral("FirstStart"), false);
  v.SetValue(QStringLiteral("Language"), QStringLiteral("English"));  // chosen at the first start
  v.SetValue(QStringLiteral("TutStart"), false);
  v.SetValue(QStringLiteral("TutPrint"), false);
  v.SetValue(QStringLiteral("ShowTipOfTheDay"), false);
  for (const auto& [name, value] : values)
    if (!v.SetValue(name, value)) return false;
  try {
    center.SaveValues();
  } catch (const std::exception&) {
    return false;
  }
  // Saving without an exception is not taken as proof; the file has to be there.
  return QFileInfo(SettingsFile()).isFile();
}

// Loads the file into a new registry on each call, so the answer is what is on disk now and not
// what WriteSettings once held in memory.
QVariant TDesktopRun::Setting(const QString& name) const {
  TRegistryCenter center(SettingsFile());
  settings::SetupProgramSettings(center);
  center.LoadValues();
  return center.Values().GetValue(name);
}

// Returns the path of the copy, or an empty string when copying fails.
QString TDesktopRun::CopyTemplate(const QString& templateName, const QString& fileName) const {
  const QString target = Path(fileName);
  // QFile::copy does not overwrite, so a copy from an earlier call has to go first.
  QFile::remove(target);
  if (!QFile::copy(QStringLiteral(QUILLORA_SOURCE_DIR "/resources/Templates/") + templateName, target)) return {};
  // The copy takes over the permissions of its source, which may be read-only; the program must be
  // able to save to it.
  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return target;
}

// The test's half of click_where. One call handles the pictures that are there now and returns, so
// it has to be called repeatedly while the script runs.
void TDesktopRun::AnswerClicks(const QStringList& names, const TClickFinder& where) const {
  QDir run(dir_.path());
  for (const QString& name : names) {
    const QString file = name + QStringLiteral(".png");
    // Nothing to do without a picture, or while the script has not yet removed the last answer.
    if (!run.exists(file) || run.exists(name + QStringLiteral(".point"))) continue;
    const QImage picture(run.filePath(file));
    // An unreadable picture stays where it is and is tried again at the next call.
    if (picture.isNull()) continue;
    const std::optional<QPoint> point = where(name, picture);
    // The picture is out of the way before the answer is there (the script takes a new one only
    // after it); it is kept in seen/ to be looked at.
    run.mkpath(QStringLiteral("seen"));
    // Takes the first free number: with seen/menu-1.png present, the next picture becomes
    // menu-2.png.
    int n = 1;
    while (run.exists(QStringLiteral("seen/%1-%2.png").arg(name).arg(n))) ++n;
    run.rename(file, QStringLiteral("seen/%1-%2.png").arg(name).arg(n));
    // Written under another name and then renamed, because the script reads the .point file as
    // soon as it is not empty and could otherwise get half an answer.
    QFile answer(run.filePath(name + QStringLiteral(".part")));
    if (!answer.open(QIODevice::WriteOnly)) continue;
    // No point found means "again": the script then takes a new picture, up to 100 in all.
    answer.write(point ? QStringLiteral("%1 %2\n").arg(point->x()).arg(point->y()).toLatin1() : QByteArray("again\n"));
    answer.close();
    QFile::rename(answer.fileName(), run.filePath(name + QStringLiteral(".point")));
  }
}

// Returns the output of the script, standard error included. Failures to start and time-outs are
// reported as "fail=" lines like those of the script's fail function, so Field finds them by the
// same key.
QString TDesktopRun::RunScript(const QString& body, const QStringList& args, int timeoutMs,
                               const std::function<void()>& whileRunning) {
  const QString script = Path(QStringLiteral("drive.sh"));
  {
    // The inner block closes the file, and so flushes it, before the shell reads it.
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QStringLiteral("fail=cannot write the script");
    f.write("#!/bin/sh\n");
    f.write(kPrelude);
    f.write(body.toUtf8());
    f.write("\n");
  }
  // A copy, so the values for this run do not stay in env_.
  QProcessEnvironment env = env_;
  env.insert(QStringLiteral("QUILLORA_TEST_TIME_SCALE"), QString::number(testsupport::TimeScale()));
  env.insert(QStringLiteral("PROG"), QStringLiteral(QUILLORA_PROGRAM));
  env.insert(QStringLiteral("RUN"), dir_.path());
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(dir_.path());
  p.setProcessChannelMode(QProcess::MergedChannels);
  // A group of its own: whatever the run started ends with it.
  p.setChildProcessModifier([] { ::setpgid(0, 0); });
  // -a picks a free display number, so runs can go on side by side; -s hands the screen size to
  // the X server.
  QStringList all{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x900x24"),
                  QStringLiteral("sh"), script};
  // These become $1, $2 and so on in the script.
  all << args;
  p.start(QStringLiteral("xvfb-run"), all);
  if (!p.waitForStarted(10000)) return QStringLiteral("fail=xvfb-run did not start");
  // Since the child made itself a group leader, its process id is also the group's id. It is read
  // now because processId() is 0 once the process has ended.
  const qint64 group = p.processId();
  // The script multiplies its own limits by the same scale: with a scale of 3, 60000 ms become
  // 180000.
  timeoutMs *= testsupport::TimeScale();
  bool finished = false;
  if (!whileRunning) {
    finished = p.waitForFinished(timeoutMs);
  } else {
    QElapsedTimer clock;
    clock.start();
    // Waits in slices of 100 ms and calls the test in between; the time spent in the callback
    // counts towards the limit.
    while (!finished && clock.elapsed() < timeoutMs) {
      finished = p.waitForFinished(100);
      if (!finished) whileRunning();
    }
  }
  QString out = QString::fromLocal8Bit(p.readAll());
  if (!finished) {
    KillGroup(p, group);
    // Adds what was still printed while the group was being ended.
    out += QString::fromLocal8Bit(p.readAll()) + QStringLiteral("\nfail=the run did not end in time\n");
  } else {
    KillGroup(p, group);  // whatever the run left behind
  }
  // Automatic removal is off when QUILLORA_KEEP_RUN is set; the output then tells where to look.
  if (!dir_.autoRemove()) out += QStringLiteral("\nrun folder: ") + dir_.path() + QLatin1Char('\n');
  return out;
}

// Gives the first line that starts with the key and "=", trimmed: from "fail=no window" the key
// "fail" gives "no window", while "failed=1" does not match. A missing key and an empty value both
// give an empty string.
QString Field(const QString& output, const QString& key) {
  for (const QString& line : output.split(QLatin1Char('\n')))
    if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1).trimmed();
  return {};
}

}  // namespace desktoptest
