#include "workspace/main/program.h"

#include <QApplication>
#include <QDateTime>
#include <QIcon>
#include <QTimer>
#include <cstdio>

#include "platform/crash/crash.h"
#include "platform/shell/file_association.h"
#include "services/error_reporting.h"
#include "workspace/main/frm_splash.h"
#include "workspace/main/frm_veltrane_main.h"
#include "workspace/main/startup.h"

namespace {

// With QUILLORA_TIMING set, the moments the main window and the design first show are written
// to standard error as milliseconds since the epoch.
void ReportTiming(const char* what) {
  if (qEnvironmentVariableIsSet("QUILLORA_TIMING"))
    std::fprintf(stderr, "quillora-timing %s %lld\n", what,
                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
}

}  // namespace

void SetUpDesktop() {
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
    QIcon::setThemeName(QStringLiteral("Adwaita"));
  QApplication::setWindowIcon(TfrmSplash::ProgramIcon());
  // The design files open with this program from the desktop.
  shell::TFileAssociation association;
  association.Executable = QApplication::applicationFilePath();
  for (int size : {16, 24, 32, 48, 64, 128})
    association.Icons << TfrmSplash::ProgramIcon().pixmap(size, size).toImage();
  shell::RegisterFileType(association);
}

int RunQuillora(int argc, char** argv) {
  QStringList parameters;
  for (int i = 1; i < argc; ++i) parameters << QString::fromLocal8Bit(argv[i]);
  // The uninstaller's switch ends the process before anything is created or read.
  if (startup::IsUninstallSwitch(parameters)) return 0;

  // Exceptions that escape an event handler reach the error-report window instead of ending
  // the program; a fatal signal leaves a report that the next start offers to send.
  TReportingApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillora"));
  QApplication::setApplicationDisplayName(QStringLiteral("Quillora"));
  QApplication::setOrganizationName(QStringLiteral("Mirefold Software"));
  crash::InstallFatalSignalHandler(CrashReportFolder());
  SetUpDesktop();
  bool ok = false;
  const int splashMs = qEnvironmentVariableIntValue("QUILLORA_SPLASH_MS", &ok);
  ShowSplash(ok ? splashMs : 3000);

  // The shell has already split the command line; the parameters are joined again, so a path
  // with blanks arrives whole.
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  auto* window = new TfrmVeltraneMain();
  window->setAttribute(Qt::WA_DeleteOnClose);
  // Named before the window first shows, so that the start-up questions wait for them.
  const QString joined = startup::JoinCommandLine(arguments);
  if (!joined.isEmpty()) window->FStartupFiles << joined;
  QApplication::processEvents();
  ReportTiming("window-shown");
  window->OpenStartupFiles();
  // Only what is posted (layouts, the paint of the design) runs here, not the timer that asks
  // the start-up questions: the design is on the screen when its moment is written.
  QCoreApplication::sendPostedEvents();
  ReportTiming("design-shown");
  return app.exec();
}
