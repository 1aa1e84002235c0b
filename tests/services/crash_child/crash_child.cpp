// Installs the fatal-signal handler with the folder named first on the command line, then
// dies of the fault named second ("segv", "abort" or "overflow", a stack overflow).
#include <sys/mman.h>

#include <QCoreApplication>
#include <csignal>
#include <cstring>

#include "platform/crash/crash.h"

namespace {
[[gnu::noinline]] void FaultyRoutine(volatile int* p) { *p = 42; }

// A page that may not be touched: a store to it is a real memory fault, which a build that
// checks undefined behaviour lets happen (a store through null it stops before the fault).
volatile int* ForbiddenPage() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return page == MAP_FAILED ? nullptr : static_cast<volatile int*>(page);
}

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
  FaultyRoutine(ForbiddenPage());
  return 0;
}
