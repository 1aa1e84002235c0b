// Installs the fatal-signal handler with the folder named first on the command line, then
// dies of the fault named second ("segv", "abort" or "overflow", a stack overflow).
#include <QCoreApplication>
#include <csignal>
#include <cstring>

#include "platform/crash/crash.h"

namespace {
[[gnu::noinline]] void FaultyRoutine(volatile int* p) { *p = 42; }

// Recurses until the stack is gone (long before depth could turn negative); the frame's buffer
// and the work after the call keep the compiler from turning it into a loop.
[[gnu::noinline]] int Bottomless(int depth) {
  if (depth < 0) return 0;
  volatile char frame[256];
  frame[depth % 256] = char(depth);
  return Bottomless(depth + 1) + frame[(depth * 7) % 256];
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) return 2;
  crash::InstallFatalSignalHandler(QString::fromLocal8Bit(argv[1]));
  if (std::strcmp(argv[2], "abort") == 0) std::abort();
  if (std::strcmp(argv[2], "overflow") == 0) return Bottomless(0);
  FaultyRoutine(nullptr);
  return 0;
}
