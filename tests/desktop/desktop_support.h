#pragma once
// The built program run as a user runs it, on a virtual X server (xvfb-run) driven by xdotool:
// a private home with its own XDG folders and settings store per run, a driving script whose
// waits are conditions (a window shows, a file appears) with a time limit, and the script's
// "key=value" lines read back by the test.
#include <QImage>
#include <QPoint>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace desktoptest {

class TDesktopRun {
 public:
  TDesktopRun();

  // Why the program cannot be driven here (no xvfb-run, xdotool or built program); empty when
  // it can.
  QString Unavailable() const;
  // A path inside the run's own folder.
  QString Path(const QString& relative) const;
  QString Home() const { return Path(QStringLiteral("home")); }
  QString ConfigHome() const { return Path(QStringLiteral("home/.config")); }
  QString DataHome() const { return Path(QStringLiteral("home/.local/share")); }
  // The per-user settings store of the program.
  QString SettingsFile() const { return ConfigHome() + QStringLiteral("/Veltrane/registry.json"); }

  // Writes the program's settings store before it starts: the program's defaults with the
  // first-start question answered and the tutorials seen, then values over them.
  bool WriteSettings(const std::vector<std::pair<QString, QVariant>>& values = {});
  // A setting as the program left it in its store.
  QVariant Setting(const QString& name) const;
  // Copies a design of the program's templates into the run's folder under a new name.
  QString CopyTemplate(const QString& templateName, const QString& fileName) const;

  // An extra variable of the environment the program and the script see.
  void SetEnv(const QString& name, const QString& value) { env_.insert(name, value); }
  void UnsetEnv(const QString& name) { env_.remove(name); }

  // Runs body (shell, after the helper functions below) under xvfb-run in the run's folder, with
  // PROG = the program, RUN = the run's folder and args as $1...; the script and every
  // process it started end by timeoutMs at the latest. Returns everything the script printed.
  //
  // Helpers: start_program ARGS (in the background; PID), wait_window REGEX [SECONDS] (prints the
  // first visible window whose title matches), wait_gone REGEX [SECONDS], wait_file PATH
  // [SECONDS], wait_exit PID [SECONDS], keys_to WINDOW KEYS... (focuses the window first: there
  // is no window manager), type_to WINDOW TEXT, open_menu WINDOW PID KEY (true once the popup
  // shows), exit_program WINDOW [PID] (File > Exit, a question to save answered No; kills the
  // program when it will not go and prints "still running"), fail TEXT (prints "fail=TEXT"),
  // click_where WINDOW NAME (a picture of the window goes to NAME.png in the run's folder and
  // the point the test answers in NAME.point is clicked; see AnswerClicks).
  //
  // whileRunning, when given, is called about ten times a second while the script runs.
  QString RunScript(const QString& body, const QStringList& args = {}, int timeoutMs = 60000,
                    const std::function<void()>& whileRunning = {});

  // The test's side of click_where: for every picture NAME.png of the names that the script
  // left unanswered, where(NAME, picture) gives the point to click in the window (nullopt: not
  // there yet; the script then takes a new picture, for ten seconds at most).
  using TClickFinder = std::function<std::optional<QPoint>(const QString& name, const QImage& window)>;
  void AnswerClicks(const QStringList& names, const TClickFinder& where) const;

 private:
  QTemporaryDir dir_;
  QProcessEnvironment env_;
};

// The value of the first "key=value" line of a script's output; empty when there is none.
QString Field(const QString& output, const QString& key);

}  // namespace desktoptest
