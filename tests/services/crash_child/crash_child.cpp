// Installs the fatal-signal handler with the folder named first on the command line, then
// dies of the signal named second ("segv" or "abort").
#include <QCoreApplication>
#include <csignal>
#include <cstring>

#include "platform/crash/crash.h"

namespace {
[[gnu::noinline]] void FaultyRoutine(volatile int* p) { *p = 42; }
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  crash::InstallFatalSignalHandler(QString::fromLocal8Bit(argv[1]));
  if (std::strcmp(argv[2], "abort") == 0) std::abort();
  FaultyRoutine(nullptr);
  return 0;
}
