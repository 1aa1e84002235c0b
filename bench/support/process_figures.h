#pragma once
// The process's clocks and memory figures, for benchmarks and the peer tools.
#include <time.h>

#include <cstring>
#include <fstream>
#include <string>

namespace benchproc {

// Seconds on a clock (CLOCK_MONOTONIC, CLOCK_PROCESS_CPUTIME_ID).
inline double Seconds(clockid_t clock = CLOCK_MONOTONIC) {
  timespec t;
  clock_gettime(clock, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// A figure of /proc/self/status in MiB ("VmHWM:" the peak, "VmRSS:" the resident size).
inline double StatusMiB(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(f, line))
    if (line.compare(0, n, key) == 0) return std::stod(line.substr(n)) / 1024.0;
  return 0;
}

inline double PeakMiB() { return StatusMiB("VmHWM:"); }

// Resets the peak resident size (Linux), so that the next reading of it is what comes after.
inline void ResetPeak() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
}

}  // namespace benchproc
