#pragma once
// Runs the benchmarks the command line asks for, once the program has made its Qt application
// (an offscreen one unless QT_QPA_PLATFORM says otherwise: OffscreenUnlessTold first).
#include <benchmark/benchmark.h>

#include <QtGlobal>

namespace benchrun {

inline void OffscreenUnlessTold() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline int RunBenchmarks(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchrun
