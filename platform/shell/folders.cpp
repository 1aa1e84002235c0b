/*
 * Works out the program's data, configuration and resource folders and opens addresses with the
 * desktop. Each folder function asks its test override first, then the environment, then a
 * default, and returns a path ending in a slash. The overrides and the OpenUrl hook are
 * process-wide state without a lock.
 */
#include "platform/shell/folders.h"

#include <functional>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace shell {
namespace {

// Empty means no override.
QString g_userDataOverride;
QString g_programOverride;

QString WithSlash(QString s) {
  if (!s.endsWith('/')) s += '/';
  return s;
}

QString XdgBase(const char* var, const char* fallbackUnderHome) {
  const QString v = qEnvironmentVariable(var);
  // A relative value is ignored, as the XDG rules ask.
  if (!v.isEmpty() && QDir::isAbsolutePath(v)) return v;
  return QDir::homePath() + '/' + fallbackUnderHome;
}

QString Ensure(const QString& folder) {
  QDir().mkpath(folder);
  return WithSlash(folder);
}

}  // namespace

QString UserDataFolder() {
  if (!g_userDataOverride.isEmpty()) return Ensure(g_userDataOverride);
  return Ensure(XdgBase("XDG_DATA_HOME", ".local/share") + "/Veltrane");
}

QString UserConfigFolder() {
  // Under an override the configuration sits inside the data folder: /tmp/t gives /tmp/t/config/.
  if (!g_userDataOverride.isEmpty()) return Ensure(g_userDataOverride + "/config");
  return Ensure(XdgBase("XDG_CONFIG_HOME", ".config") + "/Veltrane");
}

// Looks for CMake's cache beside the executable and up to two folders above. Without an
// application object the location is unknown and the answer is true.
bool RunningFromBuildTree() {
  const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                      : QString();
  return exeDir.isEmpty() || QFileInfo::exists(exeDir + "/CMakeCache.txt") ||
         QFileInfo::exists(exeDir + "/../CMakeCache.txt") ||
         QFileInfo::exists(exeDir + "/../../CMakeCache.txt");
}

QString ProgramFolder() {
  if (!g_programOverride.isEmpty()) return WithSlash(g_programOverride);
  const QString env = qEnvironmentVariable("QUILLORA_RESOURCES");
  if (!env.isEmpty()) return WithSlash(env);
  if (QCoreApplication::instance()) {
    const QString installed =
        QCoreApplication::applicationDirPath() + "/../share/quillora";
    if (QFileInfo(installed).isDir()) return WithSlash(QDir(installed).absolutePath());
  }
  // The source path is fixed at compile time and serves when no installed folder is found.
  return WithSlash(QStringLiteral(QUILLORA_SOURCE_DIR "/resources"));
}

void SetUserDataFolderForTesting(const QString& folder) { g_userDataOverride = folder; }
void SetProgramFolderForTesting(const QString& folder) { g_programOverride = folder; }

namespace {
std::function<bool(const QString&)>& OpenUrlHook() {
  static std::function<bool(const QString&)> hook;
  return hook;
}
}  // namespace

std::function<bool(const QString&)> SetOpenUrlHook(std::function<bool(const QString&)> hook) {
  // After the swap, the parameter holds the previous hook, so a test can pass the returned value
  // back to restore it.
  std::swap(OpenUrlHook(), hook);
  return hook;
}

bool OpenUrl(const QString& address) {
  // The hook receives the address as given, before any parsing or validity check.
  if (OpenUrlHook()) return OpenUrlHook()(address);
  const QUrl url = QUrl::fromUserInput(address);
  if (!url.isValid()) return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace shell
