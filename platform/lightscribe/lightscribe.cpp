#include "platform/lightscribe/lightscribe.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStringList>
#include <map>
#include <string>

#include "platform/registry/registry_store.h"

namespace lightscribe {
namespace {

using LaunchFn = int (*)(const wchar_t*);
using HaveDriveFn = int (*)();

struct State {
  bool loaded = false;
  LaunchFn launchPrintOptions = nullptr;
  HaveDriveFn haveLSDrive = nullptr;
  std::map<std::string, void*> libraries;  // loaded here; kept until the program ends
};

State& TheState() {
  static State state;
  return state;
}
QMutex& TheMutex() {
  static QMutex mutex;
  return mutex;
}

// The address of procName in libName, loading the library once; nullptr when either is missing.
void* GetLibraryProc(State& state, const QString& libName, const char* procName) {
  const std::string path = QFile::encodeName(libName).toStdString();
  void*& handle = state.libraries[path];
  if (!handle) handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    state.libraries.erase(path);
    return nullptr;
  }
  return dlsym(handle, procName);
}

}  // namespace

QString MachineStoreFile() {
  QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
  QString first = dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts).value(0);
  if (first.isEmpty()) first = QStringLiteral("/etc/xdg");
  return QDir(first).filePath(QStringLiteral("Veltrane/registry.json"));
}

bool LoadLightScribe(const QString& storeFile) {
  QMutexLocker lock(&TheMutex());
  State& state = TheState();
  if (state.loaded) return true;
  state.loaded = true;
  registry::Store store(storeFile.isEmpty() ? MachineStoreFile() : storeFile);
  if (store.Load() != registry::LoadStatus::Loaded) return true;
  const QString path =
      store.ReadString(QStringLiteral("SOFTWARE\\LightScribe"), QStringLiteral("LsPrintLauncher"))
          .value_or(QString());
  if (path.isEmpty()) return true;
  state.launchPrintOptions =
      reinterpret_cast<LaunchFn>(GetLibraryProc(state, path, "launchPrintOptions"));
  if (state.launchPrintOptions)
    state.haveLSDrive = reinterpret_cast<HaveDriveFn>(GetLibraryProc(state, path, "haveLSDrive"));
  return true;
}

bool HaveLightScribeDrive() {
  QMutexLocker lock(&TheMutex());
  const State& state = TheState();
  if (!state.launchPrintOptions || !state.haveLSDrive) return false;
  return state.haveLSDrive() != 0;
}

std::wstring LaunchCommandLine(const QString& fileName) {
  return L"--filename \"" + fileName.toStdWString() + L"\" --deleteImageFile 1";
}

bool LaunchLightScribe(const QString& fileName) {
  LaunchFn launch;
  {
    QMutexLocker lock(&TheMutex());
    launch = TheState().launchPrintOptions;
  }
  if (!launch) return false;
  const std::wstring commandLine = LaunchCommandLine(fileName);
  return launch(commandLine.c_str()) == 0;
}

void ResetForTesting() {
  QMutexLocker lock(&TheMutex());
  State& state = TheState();
  state.loaded = false;
  state.launchPrintOptions = nullptr;
  state.haveLSDrive = nullptr;
}

}  // namespace lightscribe
