// The main program of every benchmark: an offscreen Qt application (fonts and painting work as
// in the program), then Google Benchmark.
#include <QGuiApplication>

#include "bench/support/bench_run.h"

int main(int argc, char** argv) {
  benchrun::OffscreenUnlessTold();
  QGuiApplication app(argc, argv);
  return benchrun::RunBenchmarks(argc, argv);
}
